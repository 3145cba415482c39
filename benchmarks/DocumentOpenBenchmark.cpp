// Opening the project of 1,000 elements on 40 tracks in a document tab, from the tab's making
// to the end of its first paint (the open, message 2 building the panes, the lanes, headers
// and ruler drawn into a 1600 × 1000 picture), beside the bare SProjectData::Open of the same
// file. The goal: under 300 ms and at most twice the bare open.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "ProjectFixture.h"
#include "app/controllers/SQVRProjectController.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/xml/SXMLDatabase.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/lanes/STrackGroup.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
const std::string& SavedFile()
{
    static const std::string path = [] {
        const auto folder = std::filesystem::temp_directory_path() / ("tw-bench-open-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const std::string file = (folder / "large.seq").string();
        bench::MakeProject()->Save(SFileSpec::FromNativePath(file), false, nullptr, nullptr);
        SBroadcast::Get()->BroadcastAllWaiting();
        return file;
    }();
    return path;
}

void BM_BareOpen(benchmark::State& state)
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

void BM_OpenTabUntilPainted(benchmark::State& state)
{
    const SFileSpec file = SFileSpec::FromNativePath(SavedFile());
    long rows = 0;
    for (auto _ : state)
    {
        auto tab = std::make_unique<SJuceTimelineView>();
        tab->setSize(SJuceTimelineView::kHeaderWidth + 1600, SJuceTimelineView::kRulerHeight + 1000);
        if (!tab->OpenDocument(file))
        {
            state.SkipWithError("the open failed");
            break;
        }
        SBroadcast::Get()->BroadcastAllWaiting();
        juce::Image image(juce::Image::ARGB, tab->getWidth(), tab->getHeight(), true);
        {
            juce::Graphics g(image);
            tab->paintEntireComponent(g, true);
        }
        benchmark::DoNotOptimize(image.getPixelAt(300, 100));
        state.PauseTiming();
        rows = tab->GetLanesHost().GetPane().GetItemCount();
        tab->PreDestroy();
        tab.reset();
        SBroadcast::Get()->BroadcastAllWaiting();
        state.ResumeTiming();
    }
    state.counters["lanes"] = static_cast<double>(rows);
}

double Median(const std::vector<double>& runs)
{
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}
} // namespace

BENCHMARK(BM_BareOpen)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ComputeStatistics("med", Median)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenTabUntilPainted)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ComputeStatistics("med", Median)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File config = juce::File::createTempFile("tw-bench-config");
    config.createDirectory();
    ::setenv("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    SXMLDatabase::InitializeXMLFramework();
    SColorMgr::Get().BuildColors();
    // The closing of the last document schedules work on a message loop this program does not run.
    SQVRProjectController::SetDeferredCall([](int, std::function<void()>) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(std::filesystem::path(SavedFile()).parent_path());
    STrackGroup::StaticPurge();
    SImage::Destroy();
    SUserPrefs::Delete();
    SColorMgr::Destroy();
    config.deleteRecursively();
    return 0;
}
