// Time of a snapshot for undo (a deep copy of the root track with its index) on the project of
// the project benchmarks, against writing the same project as XML, in memory and to a file;
// the memory that a full history of 20 steps holds; and a snap search among 10,000 points.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ProjectFixture.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRUndoController.h"
#include "app/controllers/SUndoAction.h"
#include "app/snap/SSnapMgr.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"

namespace
{
// Each benchmark builds its project or snap manager ahead of its loop, so that setup stays out of
// the measured time. The snapshot, saving and history benchmarks work on a project from
// bench::MakeProject, while the snap search uses points drawn from a fixed seed. The history
// figure is the difference between two readings of glibc's uordblks count, taken around the making
// of the steps. The XML framework is started before the runs and ended after them.
std::size_t Allocated()
{
    return mallinfo2().uordblks;
}

void BM_PrepareUndo(benchmark::State& state)
{
    const std::unique_ptr<SDocumentData> project = bench::MakeProject<SDocumentData>();
    SQVRUndoController undo(project.get());
    for (auto _ : state)
    {
        std::shared_ptr<SUndoAction> step = undo.PrepareUndo(project->GetRootTrackSP(), SString(u"Edit"));
        // A missing snapshot ends the run with an error, since timing an empty step would pass for
        // a very fast copy.
        if (step == nullptr || !step->HasSnapshot())
        {
            state.SkipWithError("no snapshot");
            break;
        }
        benchmark::DoNotOptimize(step.get());
        // The step is dropped while the clock stands still; left to the end of the body, its
        // release would count as part of making it.
        state.PauseTiming();
        step.reset();
        state.ResumeTiming();
    }
}

void BM_SaveToXmlInMemory(benchmark::State& state)
{
    const std::unique_ptr<SDocumentData> project = bench::MakeProject<SDocumentData>();
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        // A new document for each pass keeps one pass's tree out of the next. Its destruction at
        // the end of the body is timed too.
        SXMLDatabase document;
        if (project->PrepareProjectForSave(document) != 0)
        {
            state.SkipWithError("the XML was not made");
            break;
        }
        SDataBlock block;
        document.ExportXMLString(block);
        bytes = block.GetSize();
        benchmark::DoNotOptimize(block.GetPtr());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_SaveToFile(benchmark::State& state)
{
    const std::unique_ptr<SDocumentData> project = bench::MakeProject<SDocumentData>();
    // The process id in the name keeps two runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("tw-bench-undo-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const SFileSpec file = SFileSpec::FromNativePath((folder / "saved.seq").string());
    for (auto _ : state)
        if (project->Save(file, false, nullptr, nullptr) != 0)
        {
            state.SkipWithError("the save failed");
            break;
        }
    // A failed save leaves the loop by break, so the folder is removed in that case as well.
    std::filesystem::remove_all(folder);
}

void BM_HistoryOfTwentySteps(benchmark::State& state)
{
    const std::unique_ptr<SDocumentData> project = bench::MakeProject<SDocumentData>();
    double held = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto undo = std::make_unique<SQVRUndoController>(project.get());
        // Read after the controller is built, so its own construction is not counted, only what
        // the steps add.
        const std::size_t before = Allocated();
        state.ResumeTiming();
        // Each local step pointer goes at the end of its turn, so what remains afterwards is what
        // the controller keeps.
        for (long k = 0; k < SQVRUndoController::kMaximumDepth; ++k)
        {
            std::shared_ptr<SUndoAction> step = undo->PrepareUndo(project->GetRootTrackSP(), SString(u"Edit"));
            undo->PostUndo(step);
        }
        state.PauseTiming();
        // Must be read before the reset below, which lets the history go. Each pass overwrites the
        // value, so the counters show the last one.
        held = static_cast<double>(Allocated() - before);
        undo.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_held"] = held;
    state.counters["bytes_per_step"] = held / static_cast<double>(SQVRUndoController::kMaximumDepth);
}

void BM_FindSnap(benchmark::State& state)
{
    // 10,000 points: the markers in the global map, four lanes in the general one.
    SSnapMgr snap;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> time(0.0, 1800.0);
    const unsigned long owners[] = {1, 2, 3, 4, 5};
    snap.Register(kSnapGlobal, owners[0]);
    for (int k = 1; k < 5; ++k)
        snap.Register(kSnapGeneral, owners[k]);
    // The remainder deals the points out evenly, 2,000 to each owner: i = 7 gives owners[2], which
    // is owner 3 in the general map.
    for (int i = 0; i < 10000; ++i)
    {
        SSnapItem item;
        item.m_lKind = 1;
        item.m_Time = STime(time(random));
        snap.Add(owners[i % 5], item);
    }
    // Drawn beforehand so that the random generator is not timed with the search.
    std::vector<STime> queries;
    for (int i = 0; i < 1024; ++i)
        queries.emplace_back(time(random));
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(snap.FindSnap(queries[i], kSnapAll, owners[2], STime(0.5)));
        // The mask wraps the index because 1024 is a power of two: 1023 + 1 = 1024, and 1024 &
        // 1023 = 0.
        i = (i + 1) & 1023;
    }
}
} // namespace

BENCHMARK(BM_PrepareUndo)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveToXmlInMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HistoryOfTwentySteps)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
// Without UseRealTime, CPU time decides how many iterations are run.
BENCHMARK(BM_FindSnap)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SXMLDatabase::InitializeXMLFramework();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SXMLDatabase::TerminateXMLFramework();
    return 0;
}
