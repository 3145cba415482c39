// Time of saving and opening a project of 1,000 elements on 40 tracks (each with a few volume
// points), against parsing the same file with `xmllint --noout` alone, and against libxml2's
// bare parse in this process. The elements are markers: of the element kinds the factory
// makes, they are the ones that read and write their whole node without a library behind them.
// Then ours (this program's one-open child) and xmllint run as whole processes pinned to one
// core (TW_BENCH_CORE), alternately: medians of TW_BENCH_RUNS runs (default 9), with peak memory.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ProcessTiming.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/xml/SXMLDatabase.h"
#include "ProjectFixture.h"
#include "platform/process/Process.h"
#include "project/document/SProjectData.h"

namespace
{
const std::string& Folder()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("tw-bench-project-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

const std::string& SavedFile()
{
    static const std::string path = [] {
        const std::string file = Folder() + "/large.seq";
        bench::MakeProject()->Save(SFileSpec::FromNativePath(file), false, nullptr, nullptr);
        return file;
    }();
    return path;
}

/** One open of the project file, as the program opens a document. */
bool OpenOnce(const std::string& path)
{
    SProjectData project;
    SRunModeInfo silent;
    silent.m_bSilent = true;
    SProjectData::eProjectSaveType type = SProjectData::eSaveTypeNone;
    const bool opened = project.Open(SFileSpec::FromNativePath(path), SBitFlags(0), type, &silent, nullptr) == 0;
    project.Destroy();
    SBroadcast::Get()->BroadcastAllWaiting();
    return opened;
}

void BM_SaveProject(benchmark::State& state)
{
    const std::unique_ptr<SProjectData> project = bench::MakeProject();
    const SFileSpec file = SFileSpec::FromNativePath(Folder() + "/saved.seq");
    for (auto _ : state)
        if (project->Save(file, false, nullptr, nullptr) != 0)
        {
            state.SkipWithError("the save failed");
            break;
        }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file.GetNativePath()));
}

void BM_OpenProject(benchmark::State& state)
{
    const SFileSpec file = SFileSpec::FromNativePath(SavedFile());
    SRunModeInfo silent;
    silent.m_bSilent = true;
    for (auto _ : state)
    {
        SProjectData project;
        SProjectData::eProjectSaveType type = SProjectData::eSaveTypeNone;
        if (project.Open(file, SBitFlags(0), type, &silent, nullptr) != 0)
        {
            state.SkipWithError("the open failed");
            break;
        }
        state.PauseTiming();
        project.Destroy();
        SBroadcast::Get()->BroadcastAllWaiting();
        state.ResumeTiming();
    }
}

void BM_XmllintNoout(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string output;
        std::string errors;
        if (!platform::RunProgram("/usr/bin/xmllint", {"--noout", SavedFile()}, &output, &errors) || !errors.empty())
        {
            state.SkipWithError("xmllint did not run cleanly");
            break;
        }
    }
}

void BM_Libxml2Parse(benchmark::State& state)
{
    for (auto _ : state)
    {
        xmlDocPtr document = xmlReadFile(SavedFile().c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        if (document == nullptr)
        {
            state.SkipWithError("libxml2 did not parse");
            break;
        }
        xmlFreeDoc(document);
    }
}
} // namespace

BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Libxml2Parse)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // The measured child: one open of the file, nothing else.
    if (argc == 3 && std::string(argv[1]) == "--once")
    {
        SXMLDatabase::InitializeXMLFramework();
        const bool opened = OpenOnce(argv[2]);
        SXMLDatabase::TerminateXMLFramework();
        return opened ? 0 : 1;
    }

    benchmark::Initialize(&argc, argv);
    SXMLDatabase::InitializeXMLFramework();
    SavedFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Both as whole processes on one core: our open's process against xmllint's parse.
    const int runs = bench::BenchRuns(9);
    bench::PrintComparisonHeader("open of a project of 1,000 elements on 40 tracks (peer: xmllint --noout)", runs);
    bench::CompareProcesses("open", {bench::SelfPath(), "--once", SavedFile()}, {"/usr/bin/xmllint", "--noout", SavedFile()},
                            runs);
    SXMLDatabase::TerminateXMLFramework();
    std::filesystem::remove_all(Folder());
    return 0;
}
