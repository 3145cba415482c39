// Times the music search on a generated catalogue of 50,000 cues in 400 libraries (other sizes by
// TW_BENCH_CUES and TW_BENCH_LIBRARIES, e.g. 500000 and 4000): a one-word and a
// three-word text search and a two-level category search (a style and an instrument), plus
// the first-level list of the whole scope, through SLibSQLDatabase. Afterwards the exact
// statements each search ran (bound values written in) are run by the sqlite3 shell on the
// same file with ".timer on" and the connection's memory map, and a table compares the
// medians, so the share of the wrapper shows as a ratio: reading the ids from the statement
// and its case-folding LIKE (the statements order by title and list each cue once themselves,
// so the shell does that work too). Run it pinned to one core (taskset -c N): the shell
// inherits the pinning.
//
// Then, with a display (run it under xvfb-run), the search panel's cue table on the screen: a
// one-, two- and three-word search in one go (the statement, the rows from the cue list, the
// table refreshed and sorted by name, its first page painted) beside the shell running the same
// statements; the same searches in two parts, as the panel runs them in its title order (the
// first page painted from the title index, then the whole result painted); the table's sort of
// all the cues by each column beside std::stable_sort of the same keys; and a page of scrolling
// beside a table of as many rows with a trivial model.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SearchCatalogue.h"
#include "SearchTableTiming.h"
#include "library/database/SLibSQLDatabase.h"
#include "library/search/SCueTextSearch.h"
#include "mainwindow/search/SStoreTableModel.h"
#include "platform/process/Process.h"

namespace {

namespace fs = std::filesystem;

constexpr long kCueCount = 50000;
constexpr long kLibraryCount = 400;

/** A positive count from the environment, or the fallback. */
long CountFromEnvironment(const char* name, long fallback)
{
    const char* value = std::getenv(name);
    const long count = value != nullptr ? std::atol(value) : 0;
    return count > 0 ? count : fallback;
}
/** Rounds of the comparison (one run of each side per round), as many as the benchmark's repetitions. */
constexpr int kComparisonRuns = 9;
/** The memory map SLibSQLDatabase gives its connection. */
constexpr long long kCatalogueMapBytes = 256LL * 1024 * 1024;

/** A library database that can record the statements it runs, with their bound values written in. */
class STracedDatabase : public SLibSQLDatabase
{
public:
    void StartTrace()
    {
        m_Statements.clear();
        sqlite3_trace_v2(GetConnection(), SQLITE_TRACE_STMT, &Trace, this);
    }
    /** Every cue id of the catalogue, in order. */
    std::list<long> AllCueIds() const
    {
        std::list<long> ids;
        const auto add = [](void* list, int, char** values, char**) {
            static_cast<std::list<long>*>(list)->push_back(std::atol(values[0]));
            return 0;
        };
        sqlite3_exec(GetConnection(), "SELECT CueID FROM Cues ORDER BY CueID", add, &ids, nullptr);
        return ids;
    }
    std::vector<std::string> StopTrace()
    {
        sqlite3_trace_v2(GetConnection(), 0, nullptr, nullptr);
        return std::move(m_Statements);
    }

private:
    static int Trace(unsigned, void* context, void* statement, void*)
    {
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement)))
        {
            static_cast<STracedDatabase*>(context)->m_Statements.emplace_back(sql);
            sqlite3_free(sql);
        }
        return 0;
    }

    std::vector<std::string> m_Statements;
};

struct SCatalogue
{
    fs::path folder;
    std::string file;
    SearchCatalogueFacts facts;
    STracedDatabase database;

    ~SCatalogue()
    {
        database.Close();
        std::error_code error;
        if (!std::getenv("TW_BENCH_KEEP"))
            fs::remove_all(folder, error);
    }
};

SCatalogue& Catalogue()
{
    static const std::unique_ptr<SCatalogue> catalogue = [] {
        auto made = std::make_unique<SCatalogue>();
        std::error_code error;
        const fs::path root = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        made->folder = root / ("tw-search-bench-" + std::to_string(::getpid()));
        fs::create_directories(made->folder);
        made->file = (made->folder / "Local.twdb").string();
        const auto start = std::chrono::steady_clock::now();
        made->facts = MakeSearchCatalogue(made->file, CountFromEnvironment("TW_BENCH_CUES", kCueCount),
                                          CountFromEnvironment("TW_BENCH_LIBRARIES", kLibraryCount));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "catalogue: %ld cues, %ld libraries, %ld words, %ld contributors in %s (%.1f s)\n",
                     made->facts.cues, made->facts.libraries, made->facts.words, made->facts.contributors,
                     made->file.c_str(), took.count());
        SFileSpec file;
        file.SetPath(FromUtf8(made->file));
        made->database.SetThreadMode(false);
        if (made->database.Open(file) != 0)
        {
            std::fprintf(stderr, "cannot open %s\n", made->file.c_str());
            std::exit(1);
        }
        return made;
    }();
    return *catalogue;
}

/** The scope of the Curator's default switches: owned and store, multi- and single-layer music. */
const std::list<long> kScope = {1, 2, 3, 4};

struct SSearch
{
    const char* name;
    std::function<long(const SLibSQLDatabase&, std::list<long>&)> run;
};

const std::vector<SSearch>& Searches()
{
    static const std::vector<SSearch> searches = {
        {"text/one_word",
         [](const SLibSQLDatabase& db, std::list<long>& cues) {
             return db.QueryCuesByString(cues, u"piano", kScope);
         }},
        {"text/three_words",
         [](const SLibSQLDatabase& db, std::list<long>& cues) {
             return db.QueryCuesByString(cues, u"dark epic strings", kScope);
         }},
        {"category/two_levels",
         [](const SLibSQLDatabase& db, std::list<long>& cues) {
             const SString style(Catalogue().facts.styleWordId);
             const SString instrument(Catalogue().facts.instrumentWordId);
             return db.QueryCuesBy(cues, kScope, eQueryStyle, &style, nullptr, eQueryInstrument, &instrument,
                                   nullptr);
         }},
        {"category/whole_scope",
         [](const SLibSQLDatabase& db, std::list<long>& cues) {
             return db.QueryCuesBy(cues, kScope, eQueryUnset, nullptr, nullptr, eQueryUnset, nullptr, nullptr);
         }},
    };
    return searches;
}

void BM_Search(benchmark::State& state, const SSearch* search)
{
    SCatalogue& catalogue = Catalogue();
    std::list<long> cues;
    for (auto _ : state)
    {
        if (search->run(catalogue.database, cues) != 0)
            state.SkipWithError("search failed");
        benchmark::DoNotOptimize(cues);
    }
    state.counters["cues"] = static_cast<double>(cues.size());
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
    {
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

/** Medians of a side, in ms: wall time and processor time (user and system). */
struct STimes
{
    double wall = -1;
    double cpu = -1;
};

/** The processor time the calling thread has used, in ms. */
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

/**
    One run of the statements in a sqlite3 shell of its own, after a first run that brings the
    mapped file into the new process (its first touch of each page costs a fault).
*/
STimes ShellRun(const std::string& shell, const std::string& file, const std::vector<std::string>& statements)
{
    const fs::path script = fs::path(file).parent_path() / "timed.sql";
    {
        std::ofstream out(script);
        // The same memory map as the program's catalogue connection.
        out << ".output /dev/null\nPRAGMA mmap_size = " << kCatalogueMapBytes << ";\n";
        for (const std::string& statement : statements)
            out << statement << "\n";
        out << ".timer on\n";
        for (const std::string& statement : statements)
            out << statement << "\n";
    }
    std::string output, errors;
    if (!platform::RunProgram(shell, {"-batch", file, ".read " + script.string()}, &output, &errors))
        return {};
    if (!errors.empty())
        std::fprintf(stderr, "sqlite3: %s\n", errors.c_str());
    STimes times{0, 0};
    std::istringstream lines(output);
    std::string line;
    size_t timed = 0;
    while (std::getline(lines, line))
    {
        double real = 0, user = 0, sys = 0;
        if (std::sscanf(line.c_str(), "Run Time: real %lf user %lf sys %lf", &real, &user, &sys) != 3)
            continue;
        times.wall += real * 1000.0;
        times.cpu += (user + sys) * 1000.0;
        ++timed;
    }
    return timed == statements.size() ? times : STimes{};
}

void CompareWithShell()
{
    SCatalogue& catalogue = Catalogue();
    const std::string shell = FindProgram("sqlite3");
    // Wall time, and the processor time of each side, which other programs on a shared core
    // do not lengthen. The sides take turns, one run each per round, so that a change in the
    // machine's load meets both.
    std::printf("\n%-22s %8s %11s %11s %7s %11s %11s %7s\n", "search", "cues", "ours ms", "sqlite3 ms", "ratio",
                "ours cpu", "sqlite3 cpu", "ratio");
    for (const SSearch& search : Searches())
    {
        std::list<long> cues;
        catalogue.database.StartTrace();
        search.run(catalogue.database, cues);
        const std::vector<std::string> statements = catalogue.database.StopTrace();

        std::vector<double> walls, cpus, shellWalls, shellCpus;
        for (int round = 0; round < kComparisonRuns; ++round)
        {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ThreadCpuMs();
            search.run(catalogue.database, cues);
            cpus.push_back(ThreadCpuMs() - cpuStart);
            walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (shell.empty())
                continue;
            const STimes theirs = ShellRun(shell, catalogue.file, statements);
            shellWalls.push_back(theirs.wall);
            shellCpus.push_back(theirs.cpu);
        }
        const STimes ours{Median(walls), Median(cpus)};
        const STimes theirs{shell.empty() ? -1 : Median(shellWalls), shell.empty() ? -1 : Median(shellCpus)};
        std::printf("%-22s %8zu %11.2f %11.2f %7.2f %11.2f %11.2f %7.2f\n", search.name, cues.size(), ours.wall,
                    theirs.wall, theirs.wall > 0 ? ours.wall / theirs.wall : 0.0, ours.cpu, theirs.cpu,
                    theirs.cpu > 0 ? ours.cpu / theirs.cpu : 0.0);
        if (std::getenv("TW_BENCH_SHOW_SQL"))
            for (const std::string& statement : statements)
                std::printf("    %s\n", statement.c_str());
    }
    if (shell.empty())
        std::printf("(no sqlite3 shell on the search path)\n");
}

/** A line's number of kB from /proc/self/status ("VmHWM", "RssAnon", ...), in MB; -1 without it. */
double StatusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string wanted = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(wanted, 0) == 0)
            return std::atof(line.c_str() + wanted.size()) / 1024.0;
    return -1;
}

/**
    The peak resident memory, in MB, of a sqlite3 shell of its own running the statements once
    on the file with the program's memory map; -1 when it could not run. The shell reports its
    own peak at the end: a child's resource usage from wait4 counts the memory of the process
    it was started from (the spawn shares that process's memory until the program is loaded).
*/
double ShellPeakMegabytes(const std::string& shell, const std::string& file, const std::vector<std::string>& statements)
{
    const fs::path script = fs::path(file).parent_path() / "memory.sql";
    {
        std::ofstream out(script);
        out << ".output /dev/null\nPRAGMA mmap_size = " << kCatalogueMapBytes << ";\n";
        for (const std::string& statement : statements)
            out << statement << (statement.empty() || statement.back() != ';' ? ";\n" : "\n");
        out << ".output stdout\n.system grep VmHWM /proc/$PPID/status\n";
    }
    std::string output, errors;
    if (!platform::RunProgram(shell, {"-batch", file, ".read " + script.string()}, &output, &errors))
        return -1;
    const size_t at = output.find("VmHWM:");
    return at == std::string::npos ? -1 : std::atof(output.c_str() + at + 6) / 1024.0;
}

/** The size of the panel's table in a window of the usual size. */
constexpr int kTableWidth = 900;
constexpr int kTableHeight = 560;
/** Pages scrolled on each table. */
constexpr int kScrollPages = 120;

void CompareTableOnScreen()
{
    SCatalogue& catalogue = Catalogue();
    const std::string shell = FindProgram("sqlite3");
    // As the test programs start the toolkit: no application object, the display opened in full.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    const juce::ScopedJuceInitialiser_GUI gui;
    // Every statement of the table's part, for the shell's memory beside the program's.
    std::vector<std::string> memoryStatements;
    catalogue.database.StartTrace();
    const auto loadStart = std::chrono::steady_clock::now();
    bench::SearchTableBench table(catalogue.database, kTableWidth, kTableHeight);
    const double loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
    memoryStatements = catalogue.database.StopTrace();
    if (!table.Ready())
    {
        std::printf("\nthe cue table did not come up\n");
        return;
    }
    std::printf("\nthe search panel's table (%d x %d) on the screen, %ld cues in the cue list (loaded and shown in "
                "%.0f ms)\n",
                kTableWidth, kTableHeight, table.CueCount(), loadMs);

    // Typed searches: the panel's work once the typing stops, against the shell's statements.
    // Processor time beside the wall time, as in the statements' table: ours is this thread's
    // (the X server's painting of the result is not in it).
    std::printf("\n%-26s %8s %11s %11s %7s %11s %11s %7s\n", "search as you type", "cues", "ours ms", "sqlite3 ms",
                "ratio", "ours cpu", "sqlite3 cpu", "ratio");
    const std::pair<const char*, const char16_t*> typed[] = {
        {"typed/one_word", u"piano"}, {"typed/two_words", u"dark epic"}, {"typed/three_words", u"dark epic strings"}};
    for (const auto& [name, text] : typed)
    {
        size_t found = 0;
        catalogue.database.StartTrace();
        table.TypedSearch(SString(text), kScope, found);
        const std::vector<std::string> statements = catalogue.database.StopTrace();
        memoryStatements.insert(memoryStatements.end(), statements.begin(), statements.end());
        std::vector<double> ours, theirs, oursCpu, theirsCpu;
        for (int round = 0; round < kComparisonRuns; ++round)
        {
            const double cpuStart = ThreadCpuMs();
            ours.push_back(table.TypedSearch(SString(text), kScope, found));
            oursCpu.push_back(ThreadCpuMs() - cpuStart);
            if (shell.empty())
                continue;
            const STimes shellTimes = ShellRun(shell, catalogue.file, statements);
            theirs.push_back(shellTimes.wall);
            theirsCpu.push_back(shellTimes.cpu);
        }
        const double a = Median(ours);
        const double b = shell.empty() ? -1 : Median(theirs);
        const double aCpu = Median(oursCpu);
        const double bCpu = shell.empty() ? -1 : Median(theirsCpu);
        std::printf("%-26s %8zu %11.2f %11.2f %7.2f %11.2f %11.2f %7.2f\n", name, found, a, b, b > 0 ? a / b : 0.0,
                    aCpu, bCpu, bCpu > 0 ? aCpu / bCpu : 0.0);
    }

    // The same searches as the panel runs them in its title order: the first page painted from
    // the title index's first cues, then the whole result painted; beside the shell running the
    // first page's statements stopped after as many rows, and those followed by the whole
    // result's statements.
    std::printf("\n%-26s %8s %11s %11s %7s %8s %11s %11s %7s\n", "search in two parts", "page", "first ms",
                "sqlite3 ms", "ratio", "cues", "whole ms", "sqlite3 ms", "ratio");
    for (const auto& [name, text] : typed)
    {
        // The statements of each part, as the shell is to run them.
        std::vector<std::string> firstStatements, wholeStatements;
        {
            SCueTextSearch traced(catalogue.database, SString(text), kScope);
            catalogue.database.StartTrace();
            const bool whole = traced.FindFirst(table.FirstPageRows());
            firstStatements = catalogue.database.StopTrace();
            // The shell stops where the program stops: after the first page's rows.
            for (std::string& statement : firstStatements)
            {
                while (!statement.empty() && (statement.back() == ';' || statement.back() == ' '))
                    statement.pop_back();
                statement += " LIMIT " + std::to_string(table.FirstPageRows()) + ";";
            }
            // The whole part runs the text search's statements on a connection of its own.
            catalogue.database.StartTrace();
            std::list<long> all;
            if (!whole)
                catalogue.database.QueryCuesByString(all, SString(text), kScope);
            wholeStatements = catalogue.database.StopTrace();
            wholeStatements.insert(wholeStatements.begin(), firstStatements.begin(), firstStatements.end());
        }
        table.TypedSearchInParts(SString(text), kScope);
        std::vector<double> first, whole, shellFirst, shellWhole;
        bench::TypedTimes times;
        for (int round = 0; round < kComparisonRuns; ++round)
        {
            times = table.TypedSearchInParts(SString(text), kScope);
            first.push_back(times.firstPageMs);
            whole.push_back(times.wholeMs);
            if (shell.empty())
                continue;
            shellFirst.push_back(ShellRun(shell, catalogue.file, firstStatements).wall);
            shellWhole.push_back(ShellRun(shell, catalogue.file, wholeStatements).wall);
        }
        const double a = Median(first);
        const double b = shell.empty() ? -1 : Median(shellFirst);
        const double c = Median(whole);
        const double d = shell.empty() ? -1 : Median(shellWhole);
        std::printf("%-26s %8zu %11.2f %11.2f %7.2f %8zu %11.2f %11.2f %7.2f\n", name, times.firstRows, a, b,
                    b > 0 ? a / b : 0.0, times.found, c, d, d > 0 ? c / d : 0.0);
    }

    // Sorting every cue of the catalogue by each column, against std::stable_sort of the column's keys.
    const std::list<long> all = catalogue.database.AllCueIds();
    if (!table.ShowAll(all))
    {
        std::printf("\nthe whole scope did not show\n");
        return;
    }
    std::printf("\n%-26s %8s %11s %11s %11s %7s\n", "sort of the table", "rows", "sort ms", "painted ms",
                "keys ms", "ratio");
    const std::pair<const char*, int> columns[] = {{"sort/icon", SStoreTableModel::kColumnIcon},
                                                   {"sort/favourite", SStoreTableModel::kColumnFavorite},
                                                   {"sort/name", SStoreTableModel::kColumnName},
                                                   {"sort/album", SStoreTableModel::kColumnAlbum},
                                                   {"sort/intensity", SStoreTableModel::kColumnIntensity},
                                                   {"sort/tempo", SStoreTableModel::kColumnTempo}};
    for (const auto& [name, column] : columns)
    {
        std::vector<double> sorts, painted, keys;
        for (int round = 0; round < kComparisonRuns; ++round)
        {
            const bench::SortTimes times = table.Sort(column, true);
            sorts.push_back(times.sortMs);
            painted.push_back(times.paintedMs);
            keys.push_back(table.SortKeys(column, true));
        }
        const double a = Median(sorts);
        const double floor = Median(keys);
        std::printf("%-26s %8zu %11.2f %11.2f %11.2f %7.2f\n", name, all.size(), a, Median(painted), floor,
                    floor > 0 ? a / floor : 0.0);
    }

    // The memory with every cue in the table, beside the shell's for the same statements (the
    // cue list, the typed searches, every cue id); the catalogue's memory map counts on both
    // sides as far as each touched it.
    table.ShowAll(all);
    memoryStatements.emplace_back("SELECT CueID FROM Cues ORDER BY CueID;");
    const double shellPeak = shell.empty() ? -1 : ShellPeakMegabytes(shell, catalogue.file, memoryStatements);
    std::printf("\n%-26s %11s %11s %11s %11s %11s\n", "memory, table full", "peak MB", "now MB", "anon MB",
                "mapped MB", "sqlite3 MB");
    std::printf("%-26s %11.0f %11.0f %11.0f %11.0f %11.0f\n", "memory/resident", StatusMegabytes("VmHWM"),
                StatusMegabytes("VmRSS"), StatusMegabytes("RssAnon"),
                StatusMegabytes("RssFile") + StatusMegabytes("RssShmem"), shellPeak);

    // A page of scrolling, the two tables taking turns.
    std::vector<double> ours, trivial;
    for (int page = 0; page < kScrollPages; ++page)
    {
        ours.push_back(table.ScrollPage(false));
        trivial.push_back(table.ScrollPage(true));
    }
    const double a = Median(ours);
    const double b = Median(trivial);
    std::printf("\n%-26s %8s %11s %11s %7s\n", "scrolling", "pages", "ours ms", "trivial ms", "ratio");
    std::printf("%-26s %8d %11.2f %11.2f %7.2f\n", "scroll/one_page", kScrollPages, a, b, b > 0 ? a / b : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    for (const SSearch& search : Searches())
        benchmark::RegisterBenchmark(search.name, BM_Search, &search)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    CompareWithShell();
    if (std::getenv("DISPLAY") != nullptr)
        CompareTableOnScreen();
    else
        std::printf("\n(no display: the table's figures need one, run it under xvfb-run)\n");
    benchmark::Shutdown();
    return 0;
}
