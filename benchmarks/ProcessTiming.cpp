/*
 * Runs a command as a child process on one core, reads its processor time and peak memory out of
 * the text `time -v` leaves on standard error, and boils repeated runs down to medians.
 * CompareProcesses drives it: RunPinned yields a Measure for each run, Summarise folds each
 * side's, and one table row is printed. A figure of -1 means "not measured" throughout, and Median
 * leaves such values out.
 */
#include "ProcessTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/process/Process.h"

namespace bench
{
namespace
{
// Gives -1 when the label is absent; otherwise atof reads the number right behind its first
// occurrence and stops at the first character that doesn't fit.
double ValueAfter(const std::string& text, const std::string& label)
{
    const auto at = text.find(label);
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + label.size());
}

int EnvironmentInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && std::atoi(value) >= 0 ? std::atoi(value) : fallback;
}
} // namespace

int BenchCore()
{
    return EnvironmentInt("TW_BENCH_CORE", 0);
}

int BenchRuns(int fallback)
{
    // At least one run: TW_BENCH_RUNS=0 gives 1.
    return std::max(1, EnvironmentInt("TW_BENCH_RUNS", fallback));
}

Measure RunPinned(const std::vector<std::string>& args)
{
    std::vector<std::string> command{"-c", std::to_string(BenchCore()), "/usr/bin/time", "-v"};
    command.insert(command.end(), args.begin(), args.end());
    std::string out, err;
    // The wall time spans the start of taskset and time as well, on both sides of a comparison.
    const auto start = std::chrono::steady_clock::now();
    const bool ran = platform::RunProgram("/usr/bin/taskset", command, &out, &err);
    Measure measure;
    measure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.output = out;
    // The exit status is taken from time's report, so a missing report counts as failure too.
    if (!ran || err.find("Exit status: 0") == std::string::npos)
    {
        std::fprintf(stderr, "%s failed:\n%s\n", args.empty() ? "?" : args[0].c_str(), err.c_str());
        measure.seconds = -1.0;
    }
    const double user = ValueAfter(err, "User time (seconds): ");
    const double system = ValueAfter(err, "System time (seconds): ");
    if (user >= 0.0 && system >= 0.0)
        measure.cpuSeconds = user + system;
    const double kilobytes = ValueAfter(err, "Maximum resident set size (kbytes): ");
    if (kilobytes >= 0.0)
        measure.megabytes = kilobytes / 1024.0;
    return measure;
}

// Takes a copy because it filters and sorts: {3, -1, 1, 2} gives 2, {1, 2, 4, 10} gives 3, and
// nothing left gives -1.
double Median(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0.0; }), values.end());
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

Summary Summarise(const std::vector<Measure>& runs)
{
    std::vector<double> seconds, cpu;
    Summary summary;
    for (const Measure& run : runs)
    {
        seconds.push_back(run.seconds);
        cpu.push_back(run.cpuSeconds);
        summary.megabytes = std::max(summary.megabytes, run.megabytes);
    }
    summary.seconds = Median(seconds);
    summary.cpuSeconds = Median(cpu);
    return summary;
}

void PrintComparisonHeader(const std::string& what, int runs)
{
    std::printf("\n%s: ours and the peer each as a whole process on core %d, medians of %d alternate runs\n",
                what.c_str(), BenchCore(), runs);
    std::printf("%-28s %9s %9s %9s | %9s %9s | %8s\n", "", "ours s", "ours cpu", "ours MB", "peer s", "peer MB",
                "ours/peer");
}

void CompareProcesses(const std::string& title, const std::vector<std::string>& ours,
                      const std::vector<std::string>& peer, int runs, const std::function<void()>& prepare)
{
    std::vector<Measure> mine, theirs;
    for (int run = 0; run < runs; ++run)
    {
        // An empty std::function throws when called, hence the test.
        if (prepare)
            prepare();
        mine.push_back(RunPinned(ours));
        if (prepare)
            prepare();
        theirs.push_back(RunPinned(peer));
    }
    const Summary a = Summarise(mine);
    const Summary b = Summarise(theirs);
    // The ratio prints as 0.00 unless both medians are positive; 0.5 s against 2.0 s gives 0.25.
    std::printf("%-28s %9.3f %9.3f %9.1f | %9.3f %9.1f | %8.2f\n", title.c_str(), a.seconds, a.cpuSeconds, a.megabytes,
                b.seconds, b.megabytes, a.seconds > 0 && b.seconds > 0 ? a.seconds / b.seconds : 0.0);
    std::fflush(stdout);
}

std::string SelfPath()
{
    // Resolved here because in a child the link would point to that child's own executable.
    return std::filesystem::canonical("/proc/self/exe").string();
}
} // namespace bench
