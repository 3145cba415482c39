// bench_catalogue_check: what each check of the working database's pages costs on a catalogue
// of 50,000 generated cues (TW_BENCH_CUES to change it), as the start runs it before the first
// paint: SQLite's quick check, which misses an index out of step with its table, and its full
// integrity check, which finds it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "SearchCatalogue.h"
#include "library/database/SLibSQLDatabase.h"

namespace
{
namespace fs = std::filesystem;

struct CheckedCatalogue
{
    CheckedCatalogue()
    {
        std::error_code error;
        const fs::path root = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        folder = root / ("tw-catalogue-check-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const std::string file = (folder / "Local.twdb").string();
        const char* count = std::getenv("TW_BENCH_CUES");
        MakeSearchCatalogue(file, count != nullptr ? std::atol(count) : 50000);
        ready = database.Open(SFileSpec::FromNativePath(file)) == 0;
    }
    ~CheckedCatalogue()
    {
        database.Close();
        std::error_code error;
        fs::remove_all(folder, error);
    }

    fs::path folder;
    SLibSQLDatabase database;
    bool ready = false;
};

CheckedCatalogue& Catalogue()
{
    static const std::unique_ptr<CheckedCatalogue> catalogue = std::make_unique<CheckedCatalogue>();
    return *catalogue;
}

void Run(benchmark::State& state, const char* statement)
{
    if (!Catalogue().ready)
    {
        state.SkipWithError("the catalogue could not be made");
        return;
    }
    for (auto _ : state)
    {
        SString verdict;
        if (Catalogue().database.Execute(statement, verdict, 0) != 0 || verdict != SString(u"ok"))
        {
            state.SkipWithError("the check failed");
            break;
        }
    }
}

void BM_QuickCheck(benchmark::State& state)
{
    Run(state, "PRAGMA quick_check(1)");
}
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond);

void BM_IntegrityCheck(benchmark::State& state)
{
    Run(state, "PRAGMA integrity_check(1)");
}
BENCHMARK(BM_IntegrityCheck)->Unit(benchmark::kMillisecond);

void BM_CheckOfTheOpening(benchmark::State& state)
{
    if (!Catalogue().ready)
    {
        state.SkipWithError("the catalogue could not be made");
        return;
    }
    for (auto _ : state)
        if (Catalogue().database.QuickCheck() != 0)
        {
            state.SkipWithError("the check failed");
            break;
        }
}
BENCHMARK(BM_CheckOfTheOpening)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
