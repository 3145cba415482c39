#pragma once
// Timing of whole programs: each run is its own process, pinned to one core, under
// `/usr/bin/time -v`, so that ours and a peer's command are measured the same way.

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

/** This program's own path, to run it again as a child. */
std::string SelfPath();
} // namespace bench
