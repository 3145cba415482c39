// bench_library_open: the start's open of the working database on the full demo library (seven
// library databases beside Local.twdb, nothing to merge), as SLibraryMgr::OpenDatabase does it
// on the main thread before the first paint; its parts alone (the check for anything to merge,
// the check of the tables); and the parse of a database date.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_library/SDemoLibrary.h"
#include "foundation/system/SLocation.h"
#include "foundation/time/SDateTime.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/database/SLibSQLDatabase.h"
#include "library/manager/SLibraryMgr.h"

namespace
{
namespace fs = std::filesystem;

/** The full demo library in a private folder, its working database built by a first open. */
struct Library
{
    Library()
    {
        root = fs::temp_directory_path() / ("tw-bench-library-open-" + std::to_string(::getpid()));
        for (const char* folder : {"common", "home", "config", "data"})
            fs::create_directories(root / folder);
        ::setenv("TW_COMMON_FOLDER", (root / "common").c_str(), 1);
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        SXMLDatabase::InitializeXMLFramework();
        SLocation::Get()->InitializeFolders();
        SString error;
        ready = SDemoLibrary::Make(SFileSpec::FromNativePath((root / "common").string(), true), error, nullptr, {},
                                   eDemoSet::kFull) &&
                SLibraryMgr::Get()->Initialize();
        local = SLocation::Get()->GetFolder(eLibrariesFolder);
        local.SetFileName(ksLocalDatabaseFileName);
        local.SetFileNameExtension(ksDatabaseExtension);
    }
    ~Library()
    {
        SLibraryMgr::Destroy();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path root;
    SFileSpec local;
    bool ready = false;
};

Library* g_Library = nullptr;

Library& TheLibrary()
{
    return *g_Library;
}

void BM_OpenWorkingDatabase(benchmark::State& state)
{
    if (!TheLibrary().ready)
    {
        state.SkipWithError("the demo library could not be made");
        return;
    }
    for (auto _ : state)
        if (!SLibraryMgr::Get()->OpenDatabase(false))
        {
            state.SkipWithError("the open failed");
            break;
        }
}
BENCHMARK(BM_OpenWorkingDatabase)->Unit(benchmark::kMicrosecond);

/** A connection of its own to the built working database, as the start's open leaves it. */
bool OpenLocal(SLibSQLDatabase& database)
{
    bool changed = false;
    return TheLibrary().ready && database.OpenAndCheckStructure(TheLibrary().local, changed) && !changed;
}

void BM_MergeCheck(benchmark::State& state)
{
    SLibSQLDatabase database;
    if (!OpenLocal(database))
    {
        state.SkipWithError("the working database could not be opened");
        return;
    }
    std::vector<SFileSpec> files;
    database.GetDatabasesInFolder(TheLibrary().local.GetSpecNoFileName(), files);
    for (auto _ : state)
    {
        std::vector<SFileSpec> candidates = files;
        if (database.NeedToUpdateDatabase(candidates) || candidates.size() != files.size())
        {
            state.SkipWithError("the check found something to merge");
            break;
        }
    }
    state.counters["libraries"] = static_cast<double>(files.size());
}
BENCHMARK(BM_MergeCheck)->Unit(benchmark::kMicrosecond);

void BM_VerifyTables(benchmark::State& state)
{
    SLibSQLDatabase database;
    if (!OpenLocal(database))
    {
        state.SkipWithError("the working database could not be opened");
        return;
    }
    for (auto _ : state)
        if (!database.VerifyTables())
        {
            state.SkipWithError("a table did not verify");
            break;
        }
}
BENCHMARK(BM_VerifyTables)->Unit(benchmark::kMicrosecond);


void BM_SetDBDate(benchmark::State& state)
{
    const SString text(u"2016-03-27");
    SDateTime date;
    for (auto _ : state)
    {
        date.SetDBDate(text);
        benchmark::DoNotOptimize(date);
    }
}
BENCHMARK(BM_SetDBDate);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Library library;
    g_Library = &library;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_Library = nullptr;
    return library.ready ? 0 : 1;
}
