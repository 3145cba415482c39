// bench_startup: how long the installed program takes from exec to the first paint of its main
// window after the window's start-up (the search panel focused) on the full demo library, under
// the X server of $DISPLAY (run it under xvfb-run), beside a bare JUCE program that opens one
// window. Each is started 10 times (after one start that is not counted: the program's first
// start builds the catalogue); the median, the ratio of the medians and the peak memory (largest
// resident size) of each are printed.
// Then, with a peer (Debian's audacity, when installed) started the same way: exec until the main
// window is mapped (xdotool asked again and again for a visible window of that name), for the
// peer, the program and the bare window, 5 starts each, cold (a fresh home folder each start) and
// warm (the same home folder after a start not counted); the program also to its first paint.
// Last, the main window's steps: one more start with the log on, traced by strace (-ttt, its
// writes), gives each "Main window ..." line's time to the microsecond (the log's own stamps are
// whole seconds) and so the time from each step to the next.
// The mapped medians of the program over the peer's are printed beside the goal (at most 0.5).
// Usage: bench_startup [runs]; pinned to two cores (taskset -c A,B) the programs run on A alone and
// xdotool asks from B. The benchmark runs itself on a session bus of its own (dbus-run-session),
// as it runs the programs in a home folder of their own: a copy of the program that already runs
// on the machine's bus would otherwise be handed the start and answer for it.
// The build is installed into a temporary prefix first (cmake --install), the full demo library
// written into a temporary folder; both are removed at the end (TW_BENCH_KEEP=1 keeps them).

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
long long NowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Start
{
    double milliseconds = -1.0;
    long peakKilobytes = 0;
};

void PinToProgramCore();

/** Starts the program with the environment added (on the first core); the time to its "first paint" line. */
Start Run(const std::string& program, const std::vector<std::string>& environment)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    const long long before = NowMicroseconds();
    const pid_t child = fork();
    if (child == 0)
    {
        PinToProgramCore();
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Start start;
    start.peakKilobytes = usage.ru_maxrss;
    const std::size_t at = text.find("(at ");
    if (at == std::string::npos || !WIFEXITED(status))
    {
        std::fprintf(stderr, "bench_startup: %s did not report its first paint:\n%s\n", program.c_str(), text.c_str());
        return start;
    }
    start.milliseconds = static_cast<double>(std::atoll(text.c_str() + at + 4) - before) / 1000.0;
    return start;
}

/** A start timed to the moment a visible window of that name exists (and its first-paint line, if any). */
struct Mapped
{
    double mapped = -1.0;
    double painted = -1.0;
    long peakKilobytes = 0;
};

/** Whether xdotool finds a visible window whose name matches. */
bool WindowShown(const std::string& name)
{
    const std::string command = "xdotool search --onlyvisible --name '" + name + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/**
    The cores this process may use: the first runs the program timed to mapped, the others (when
    there are) the asking, so that asking takes no time from the program.
*/
struct Cores
{
    cpu_set_t program{};
    cpu_set_t watcher{};
    bool separate = false;
};

Cores SplitCores()
{
    Cores cores;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    CPU_ZERO(&cores.program);
    CPU_ZERO(&cores.watcher);
    bool first = true;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
        {
            if (first)
                CPU_SET(cpu, &cores.program);
            else
            {
                CPU_SET(cpu, &cores.watcher);
                cores.separate = true;
            }
            first = false;
        }
    if (!cores.separate)
        cores.watcher = cores.program;
    return cores;
}

void PinToProgramCore()
{
    static const Cores cores = SplitCores();
    sched_setaffinity(0, sizeof cores.program, &cores.program);
}

/**
    Starts the program with the environment added and times exec until a visible window of that
    name is mapped; the program is ended then. The program runs on the first core of this
    process; xdotool asks from the others, or every 5 ms when there is only one.
*/
Mapped RunMapped(const std::vector<std::string>& command, const std::vector<std::string>& environment,
                 const std::string& windowName)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    static const Cores cores = SplitCores();
    const long long before = NowMicroseconds();
    const pid_t child = fork();
    if (child == 0)
    {
        sched_setaffinity(0, sizeof cores.program, &cores.program);
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> arguments;
        for (const std::string& a : command)
            arguments.push_back(const_cast<char*>(a.c_str()));
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        _exit(127);
    }
    close(out[1]);
    cpu_set_t own;
    sched_getaffinity(0, sizeof own, &own);
    sched_setaffinity(0, sizeof cores.watcher, &cores.watcher);
    Mapped result;
    const long long deadline = before + 60'000'000;
    while (NowMicroseconds() < deadline)
    {
        if (WindowShown(windowName))
        {
            result.mapped = static_cast<double>(NowMicroseconds() - before) / 1000.0;
            break;
        }
        if (!cores.separate)
            usleep(5000);
    }
    sched_setaffinity(0, sizeof own, &own);
    std::string text;
    kill(child, SIGTERM);
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    result.peakKilobytes = usage.ru_maxrss;
    if (const std::size_t at = text.find("(at "); at != std::string::npos)
        result.painted = static_cast<double>(std::atoll(text.c_str() + at + 4) - before) / 1000.0;
    return result;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

int System(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

struct Series
{
    std::vector<double> times;
    long peak = 0;
    /** The start before the counted ones (the program's first builds the catalogue). */
    Start first;
};

Series Measure(const std::string& program, const std::vector<std::string>& environment, int runs)
{
    Series series;
    series.first = Run(program, environment); // not counted
    for (int i = 0; i < runs; ++i)
    {
        const Start start = Run(program, environment);
        if (start.milliseconds < 0)
            std::exit(1);
        series.times.push_back(start.milliseconds);
        series.peak = std::max(series.peak, start.peakKilobytes);
    }
    return series;
}
/** A "Main window ..." log line and when strace saw it written, in seconds since the epoch. */
struct WindowStep
{
    double at = 0.0;
    std::string text;
};

/** The "Main window ..." lines of an strace -ttt record of writes, in order. */
std::vector<WindowStep> WindowSteps(const fs::path& trace)
{
    std::vector<WindowStep> steps;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
    {
        const std::size_t at = line.find("Main window ");
        if (at == std::string::npos || line.find("write(") == std::string::npos)
            continue;
        std::istringstream fields(line);
        std::string first, second;
        fields >> first >> second;
        // With -f each line begins with the thread's id; the time follows.
        const std::string& time = first.find('.') != std::string::npos ? first : second;
        std::string text = line.substr(at);
        for (const char* end : {"\\r", "\\n"})
            if (const std::size_t cut = text.find(end); cut != std::string::npos)
                text.resize(cut);
        if (const std::size_t quote = text.find('"'); quote != std::string::npos)
            text.resize(quote);
        if (text.size() > 100)
            text = text.substr(0, 97) + "...";
        steps.push_back({std::atof(time.c_str()), text});
    }
    return steps;
}

/** One start with the log on under strace, to its first paint; prints the time of each window step. */
void ReportWindowSteps(const std::string& program, const fs::path& library, const fs::path& home, const fs::path& work)
{
    if (System("command -v strace > /dev/null") != 0)
    {
        std::printf("\nno strace: the window's steps are not timed\n");
        return;
    }
    const fs::path options = library / "debugoptions.txt";
    std::ofstream(options) << "logging=on\n";
    const fs::path trace = work / "startup.strace";
    const std::string command = "env TW_REPORT_STARTUP=1 TW_NO_MESSAGE_BOXES=1 TW_AUDIO_DEVICE=Virtual TW_COMMON_FOLDER=\"" +
                                library.string() + "\" HOME=\"" + home.string() + "\" XDG_CONFIG_HOME=\"" +
                                (home / ".config").string() + "\" XDG_DATA_HOME=\"" + (home / ".local/share").string() +
                                "\" strace -f -ttt -e trace=write -s 300 -o \"" + trace.string() + "\" \"" + program +
                                "\" > /dev/null 2>&1";
    const long long before = NowMicroseconds();
    const int status = System(command);
    fs::remove(options);
    const std::vector<WindowStep> steps = WindowSteps(trace);
    if (status != 0 || steps.empty())
    {
        std::printf("\nthe traced start logged no window steps\n");
        return;
    }
    std::printf("\nthe main window's steps (one warm start with the log on, traced by strace: slower than the "
                "timed starts)\n%-12s %-12s %s\n", "from exec", "step", "log line");
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        const double fromExec = steps[i].at * 1000.0 - static_cast<double>(before) / 1000.0;
        char step[32] = "-";
        if (i + 1 < steps.size())
            std::snprintf(step, sizeof step, "%.1f ms", (steps[i + 1].at - steps[i].at) * 1000.0);
        std::printf("%9.1f ms %-12s %s\n", fromExec, step, steps[i].text.c_str());
    }
    std::printf("from the first step to the last: %.1f ms\n", (steps.back().at - steps.front().at) * 1000.0);
}
} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr, "bench_startup: needs an X server; run it under xvfb-run\n");
        return 2;
    }
    constexpr const char* kOwnBus = "TW_BENCH_OWN_BUS";
    if (std::getenv(kOwnBus) == nullptr)
    {
        // Again, on a bus of its own that ends with it.
        setenv(kOwnBus, "1", 1);
        std::vector<char*> arguments{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        std::fprintf(stderr, "bench_startup: needs dbus-run-session (Debian's dbus) for a bus of its own\n");
        return 2;
    }
    char pattern[] = "/tmp/tw-bench-startup-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const fs::path work = pattern;
    const fs::path prefix = work / "prefix";
    const fs::path library = work / "DemoLibrary";
    const fs::path home = work / "home";
    fs::create_directories(home);

    std::printf("bench_startup: installing into %s and writing the full demo library\n", prefix.c_str());
    std::fflush(stdout);
    if (System("\"" TW_CMAKE_COMMAND "\" --install \"" TW_BUILD_DIR "\" --prefix \"" + prefix.string() + "\" > /dev/null") != 0 ||
        System("\"" + (prefix / "bin" / "make_demo_library").string() + "\" \"" + library.string() + "\" > /dev/null") != 0)
        return 1;

    const std::vector<std::string> environment = {"TW_REPORT_STARTUP=1", "TW_NO_MESSAGE_BOXES=1",
                                                  "TW_AUDIO_DEVICE=Virtual", "TW_COMMON_FOLDER=" + library.string(),
                                                  "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                                  "XDG_DATA_HOME=" + (home / ".local/share").string()};
    const Series program = Measure((prefix / "bin" / "tunewright").string(), environment, runs);
    const Series bare = Measure(TW_BARE_WINDOW, environment, runs);

    const double programMedian = Median(program.times);
    const double bareMedian = Median(bare.times);
    std::printf("\n%-34s %10s %10s %10s %12s\n", "exec to first paint", "median", "min", "max", "peak memory");
    std::printf("%-34s %8.1f ms %7.1f ms %7.1f ms %9.1f MB\n", "tunewright (full demo library)", programMedian,
                *std::min_element(program.times.begin(), program.times.end()),
                *std::max_element(program.times.begin(), program.times.end()), program.peak / 1024.0);
    std::printf("%-34s %8.1f ms %7.1f ms %7.1f ms %9.1f MB\n", "bare JUCE one-window program", bareMedian,
                *std::min_element(bare.times.begin(), bare.times.end()),
                *std::max_element(bare.times.begin(), bare.times.end()), bare.peak / 1024.0);
    std::printf("ratio of the medians: %.2f (runs: %d each; goal: under 1000 ms)\n", programMedian / bareMedian, runs);
    std::printf("first start, not counted (the catalogue is built): tunewright %.1f ms, %.1f MB\n",
                program.first.milliseconds, program.first.peakKilobytes / 1024.0);

    // Exec until mapped, beside the peer, cold and warm.
    constexpr int kMappedRuns = 5;
    struct Contender
    {
        const char* label;
        std::vector<std::string> command;
        std::string window;
        bool reports;
    };
    std::vector<Contender> contenders = {
        {"tunewright", {(prefix / "bin" / "tunewright").string()}, "^Cuesmith Pro$", true},
        {"bare JUCE window", {TW_BARE_WINDOW}, "^Bare$", true}};
    if (System("command -v xdotool > /dev/null") != 0)
        std::printf("\nno xdotool: exec to mapped not measured\n");
    else
    {
        if (System("command -v audacity > /dev/null") == 0)
            contenders.push_back({"audacity (peer)", {"audacity"}, "^Audacity$", false});
        else
            std::printf("\nno audacity: the peer is not measured\n");
        std::printf("\n%-22s %6s %14s %14s %12s\n", "exec to mapped", "", "mapped median", "paint median",
                    "peak memory");
        // The mapped medians, cold and warm, of each contender measured.
        std::vector<std::array<double, 2>> medians(contenders.size(), {-1.0, -1.0});
        for (std::size_t ci = 0; ci < contenders.size(); ++ci)
            for (const bool cold : {true, false})
            {
                const Contender& c = contenders[ci];
                std::vector<double> mapped;
                std::vector<double> painted;
                long peak = 0;
                const fs::path own = work / (std::string("home-") + (cold ? "cold" : "warm"));
                for (int i = cold ? 0 : -1; i < kMappedRuns; ++i)
                {
                    if (cold)
                        fs::remove_all(own);
                    fs::create_directories(own);
                    std::vector<std::string> env = {"TW_NO_MESSAGE_BOXES=1", "TW_AUDIO_DEVICE=Virtual",
                                                    "TW_COMMON_FOLDER=" + library.string(), "HOME=" + own.string(),
                                                    "XDG_CONFIG_HOME=" + (own / ".config").string(),
                                                    "XDG_DATA_HOME=" + (own / ".local/share").string()};
                    // Timed to mapped, then ended; a program that reports its first paint is
                    // started once more (on a fresh home folder again when cold) for that.
                    const Mapped m = RunMapped(c.command, env, c.window);
                    Start paintStart;
                    if (c.reports)
                    {
                        if (cold)
                        {
                            fs::remove_all(own);
                            fs::create_directories(own);
                        }
                        std::vector<std::string> reporting = env;
                        reporting.emplace_back("TW_REPORT_STARTUP=1");
                        paintStart = Run(c.command.front(), reporting);
                    }
                    if (i < 0)
                        continue; // the warm series' first start fills its home folder
                    if (m.mapped < 0)
                    {
                        std::fprintf(stderr, "bench_startup: no window of %s was mapped\n", c.label);
                        break;
                    }
                    mapped.push_back(m.mapped);
                    if (paintStart.milliseconds >= 0)
                        painted.push_back(paintStart.milliseconds);
                    peak = std::max(peak, m.peakKilobytes);
                }
                if (mapped.empty())
                    continue;
                char paint[32] = "-";
                if (!painted.empty())
                    std::snprintf(paint, sizeof paint, "%.1f ms", Median(painted));
                medians[ci][cold ? 0 : 1] = Median(mapped);
                std::printf("%-22s %6s %11.1f ms %14s %9.1f MB\n", c.label, cold ? "cold" : "warm", Median(mapped),
                            paint, peak / 1024.0);
            }
        if (contenders.size() > 2)
            for (const int at : {0, 1})
                if (medians[0][at] > 0.0 && medians[2][at] > 0.0)
                    std::printf("tunewright over the peer, %s, to mapped: %.2f (goal: at most 0.5)\n",
                                at == 0 ? "cold" : "warm", medians[0][at] / medians[2][at]);
    }

    ReportWindowSteps((prefix / "bin" / "tunewright").string(), library, home, work);

    const char* keep = std::getenv("TW_BENCH_KEEP");
    if (keep == nullptr || std::strcmp(keep, "1") != 0)
        fs::remove_all(work);
    else
        std::printf("kept %s\n", work.c_str());
    return 0;
}
