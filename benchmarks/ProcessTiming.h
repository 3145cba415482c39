#pragma once
// Timing of whole programs: each run is its own process, pinned to one core, under
// `/usr/bin/time -v`, so that ours and a peer's command are measured the same way.

#include <functional>
#include <string>
#include <vector>

namespace bench
{
/** One run of a program: wall seconds around the process, processor seconds, peak memory. */
struct Measure
{
    double seconds = -1.0;
    double cpuSeconds = -1.0;
    double megabytes = -1.0;
    std::string output; // what the program wrote to its standard output
    bool ok() const { return seconds >= 0.0; }
};

/** The core the programs are pinned to: TW_BENCH_CORE, else 0. */
int BenchCore();
/** How many times each program runs: TW_BENCH_RUNS, else the given default. */
int BenchRuns(int fallback);

/** Runs the program (args[0] is its path) pinned to BenchCore() under /usr/bin/time -v. */
Measure RunPinned(const std::vector<std::string>& args);

/** The medians of a series of runs; the peak memory is the largest seen. */
struct Summary
{
    double seconds = -1.0;
    double cpuSeconds = -1.0;
    double megabytes = -1.0;
};
Summary Summarise(const std::vector<Measure>& runs);

double Median(std::vector<double> values);

/** The header of the lines CompareProcesses prints. */
void PrintComparisonHeader(const std::string& what, int runs);
/**
    Runs ours and the peer's command alternately, runs times each, each pinned to BenchCore(),
    and prints one line: wall medians, ours' processor median, peak memory of each and ours ÷
    peer. prepare runs before every run of either (to remove an output, say).
*/
void CompareProcesses(const std::string& title, const std::vector<std::string>& ours,
                      const std::vector<std::string>& peer, int runs, const std::function<void()>& prepare = {});

/** This program's own path, to run it again as a child. */
std::string SelfPath();
} // namespace bench
