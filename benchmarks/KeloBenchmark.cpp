// Time of the assembly engine's versions for generated cues of several sizes and targets.
// Each iteration builds every version of the cue (one core search per beginning block); the
// "per_search" counter gives the time of one core search.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "support/BlxFixture.h"
#include "assembly/kelo/KeloVersions.h"
#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/SLibraryBlocking.h"
#include "assembly/blocking/XName.h"

namespace
{
/**
    A cue of n blocks in sections of five: each block may be followed by the next two and by
    the start of its section; every fifth block ends, every seventh may fade, every tenth begins.
*/
BlxCue GeneratedCue(long n)
{
    BlxCue cue(n, "Generated " + std::to_string(n));
    cue.Tempo(120, 4, 16);
    for (long i = 1; i <= n; ++i)
    {
        std::string flags;
        if (i == 1 || i % 10 == 0)
            flags += "B";
        if (i % 5 == 0 || i == n)
            flags += "E";
        if (i % 7 == 0)
            flags += "F";
        std::vector<long> next;
        if (i < n)
            next.push_back(i + 1);
        if (i + 1 < n)
            next.push_back(i + 2);
        next.push_back(((i - 1) / 5) * 5 + 1);
        const double length = 2.0 + static_cast<double>((i * 7) % 5);
        cue.Block("Section" + std::to_string((i - 1) / 5) + " " + std::to_string(i), length, flags, next);
    }
    return cue;
}

struct LoadedCue
{
    std::unique_ptr<SLibraryBlocking> file;
    std::unique_ptr<SCueBlockingInfo> blocking;
};

SCueBlockingInfo* Cue(long n)
{
    static std::map<long, LoadedCue> cues;
    LoadedCue& loaded = cues[n];
    if (!loaded.blocking)
    {
        const auto path = std::filesystem::temp_directory_path() / ("tw_bench_" + std::to_string(n) + ".blx");
        WriteBlx(path.string(), {GeneratedCue(n)});
        const SFileSpec file = SFileSpec::FromNativePath(path.string());
        loaded.file = std::make_unique<SLibraryBlocking>(&file);
        loaded.file->Open(&file);
        loaded.blocking = loaded.file->GetBlocking(n);
        std::filesystem::remove(path);
    }
    return loaded.blocking.get();
}

void BM_Versions(benchmark::State& state)
{
    SCueBlockingInfo* blocking = Cue(state.range(0));
    const STime target(static_cast<double>(state.range(1)));
    KeloVersions versions;
    long searches = 0;
    long found = 0;
    for (auto _ : state)
    {
        found = versions.GetVersions(blocking, target, STime(0.0));
        benchmark::DoNotOptimize(found);
    }
    for (long i = 1; i <= blocking->GetBlockCount(); ++i)
        if (blocking->Get(static_cast<unsigned long>(i))->IsBeginning())
            ++searches;
    state.counters["versions"] = static_cast<double>(found);
    state.counters["per_search"] = benchmark::Counter(static_cast<double>(state.iterations() * searches),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_Versions)
    ->ArgsProduct({{10, 40, 120}, {10, 30, 60, 120, 300, 600}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
