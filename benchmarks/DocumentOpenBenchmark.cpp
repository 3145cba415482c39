// Opening the project of 1,000 elements on 40 tracks in a document tab, from the tab's making
// to the end of its first paint (the open, message 2 building the panes, the lanes, headers
// and ruler drawn into a 1600 × 1000 picture), beside the bare SProjectData::Open of the same
// file. The goal: under 300 ms and at most twice the bare open. The same for a project of 100
// audio tracks of 50 clips of one sound file on disk ("fixture" 1). Under load: 1,000 audio tracks
// of 5 clips (2) and 100 tracks of 1,000 clips, 100,000 in all (3), opened, and one page of
// scrolling of the opened tab, painted (no goal: the figures are reported).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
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
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/AudioFixture.h"

namespace
{
/** The audio fixtures: tracks × clips per track. */
struct ClipsShape
{
    int tracks;
    int clipsPerTrack;
};
constexpr ClipsShape kClipShapes[] = {{100, 50}, {1000, 5}, {100, 1000}};

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        const auto made = std::filesystem::temp_directory_path() / ("tw-bench-open-" + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return folder;
}

/** The saved project of 1,000 markers on 40 tracks. */
const std::string& MarkersFile()
{
    static const std::string path = [] {
        const std::string file = (Folder() / "large.seq").string();
        bench::MakeProject()->Save(SFileSpec::FromNativePath(file), false, nullptr, nullptr);
        SBroadcast::Get()->BroadcastAllWaiting();
        return file;
    }();
    return path;
}

/** The ten-second sound file the audio fixtures' clips play. */
const std::string& SoundFile()
{
    static const std::string path = [] {
        const std::string sound = (Folder() / "ten-seconds.wav").string();
        if (!WriteAudioFile(sound, AudioFileKind::Wav, 48000.0, 2, 480000, SineSignal(48000.0, 440.0)))
            return std::string();
        return sound;
    }();
    return path;
}

/** A saved project of audio tracks of two-second clips of one sound file, side by side. */
std::string MakeClipsFile(const ClipsShape& shape, const std::string& name)
{
    const std::string file = (Folder() / name).string();
    SSoundFile clip;
    if (SoundFile().empty() || clip.Open(SFileSpec::FromNativePath(SoundFile())) != 0)
        return std::string();
    SProjectData project;
    SSeqTrack& root = *project.GetRootTrack();
    for (int t = 0; t < shape.tracks; ++t)
    {
        auto track = std::dynamic_pointer_cast<SSeqTrack>(root.CreateChildTrack(
            SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend));
        track->SetNameToDefault();
        for (int c = 0; c < shape.clipsPerTrack; ++c)
            track->InsertSoundFile(clip, SRangeTime(c * 2.4 + (t % 5) * 0.1, c * 2.4 + (t % 5) * 0.1 + 2.0));
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    project.Save(SFileSpec::FromNativePath(file), false, nullptr, nullptr);
    SBroadcast::Get()->BroadcastAllWaiting();
    project.Destroy();
    SBroadcast::Get()->BroadcastAllWaiting();
    return file;
}

const std::string& SavedFile(const benchmark::State& state)
{
    static std::string clips[std::size(kClipShapes)];
    const auto fixture = static_cast<std::size_t>(state.range(0));
    if (fixture == 0)
        return MarkersFile();
    std::string& file = clips[fixture - 1];
    if (file.empty())
        file = MakeClipsFile(kClipShapes[fixture - 1], "clips-" + std::to_string(fixture) + ".seq");
    return file;
}

void BM_BareOpen(benchmark::State& state)
{
    if (SavedFile(state).empty())
    {
        state.SkipWithError("the project could not be made");
        return;
    }
    const SFileSpec file = SFileSpec::FromNativePath(SavedFile(state));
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
    if (SavedFile(state).empty())
    {
        state.SkipWithError("the project could not be made");
        return;
    }
    const SFileSpec file = SFileSpec::FromNativePath(SavedFile(state));
    long rows = 0;
    // Where the time goes, summed over the runs: the tab made, the file read, message 2
    // delivered (the panes built), the first paint.
    double made = 0.0, read = 0.0, built = 0.0, painted = 0.0;
    for (auto _ : state)
    {
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        auto tab = std::make_unique<SJuceTimelineView>();
        tab->setSize(SJuceTimelineView::kHeaderWidth + 1600, SJuceTimelineView::kRulerHeight + 1000);
        const double t1 = juce::Time::getMillisecondCounterHiRes();
        if (!tab->OpenDocument(file))
        {
            state.SkipWithError("the open failed");
            break;
        }
        const double t2 = juce::Time::getMillisecondCounterHiRes();
        SBroadcast::Get()->BroadcastAllWaiting();
        const double t3 = juce::Time::getMillisecondCounterHiRes();
        juce::Image image(juce::Image::ARGB, tab->getWidth(), tab->getHeight(), true);
        {
            juce::Graphics g(image);
            tab->paintEntireComponent(g, true);
        }
        benchmark::DoNotOptimize(image.getPixelAt(300, 100));
        const double t4 = juce::Time::getMillisecondCounterHiRes();
        made += t1 - t0;
        read += t2 - t1;
        built += t3 - t2;
        painted += t4 - t3;
        state.PauseTiming();
        rows = tab->GetLanesHost().GetPane().GetItemCount();
        tab->PreDestroy();
        tab.reset();
        SBroadcast::Get()->BroadcastAllWaiting();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["lanes"] = static_cast<double>(rows);
    state.counters["made_ms"] = made / runs;
    state.counters["read_ms"] = read / runs;
    state.counters["built_ms"] = built / runs;
    state.counters["paint_ms"] = painted / runs;
}

/** One page of scrolling down (then up) of the opened tab, its lanes painted as the window would. */
void BM_PageScrollOpened(benchmark::State& state)
{
    if (SavedFile(state).empty())
    {
        state.SkipWithError("the project could not be made");
        return;
    }
    auto tab = std::make_unique<SJuceTimelineView>();
    tab->setSize(SJuceTimelineView::kHeaderWidth + 1600, SJuceTimelineView::kRulerHeight + 1000);
    if (!tab->OpenDocument(SFileSpec::FromNativePath(SavedFile(state))))
    {
        state.SkipWithError("the open failed");
        return;
    }
    SBroadcast::Get()->BroadcastAllWaiting();
    juce::Viewport& viewport = tab->GetLanesViewport();
    SJuceTimelineViewElements& lanes = tab->GetLanesHost();
    juce::Image image(juce::Image::ARGB, viewport.getWidth(), viewport.getHeight(), true);
    bool down = true;
    for (auto _ : state)
    {
        lanes.keyPressed(juce::KeyPress(down ? juce::KeyPress::pageDownKey : juce::KeyPress::pageUpKey), &lanes);
        down = !down;
        {
            juce::Graphics g(image);
            viewport.paintEntireComponent(g, true);
        }
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
    state.counters["lanes"] = static_cast<double>(lanes.GetPane().GetItemCount());
    tab->PreDestroy();
    tab.reset();
    SBroadcast::Get()->BroadcastAllWaiting();
}

double Median(const std::vector<double>& runs)
{
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}
} // namespace

BENCHMARK(BM_BareOpen)
    ->ArgName("fixture")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ComputeStatistics("med", Median)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenTabUntilPainted)
    ->ArgName("fixture")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ComputeStatistics("med", Median)
    ->ReportAggregatesOnly(true);
// The projects under load: each open is long, so one open per repetition.
BENCHMARK(BM_BareOpen)
    ->ArgName("fixture")
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("med", Median)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenTabUntilPainted)
    ->ArgName("fixture")
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("med", Median)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PageScrollOpened)
    ->ArgName("fixture")
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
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
    std::filesystem::remove_all(Folder());
    SSoundFileMgr::Destroy();
    STrackGroup::StaticPurge();
    SImage::Destroy();
    SUserPrefs::Delete();
    SColorMgr::Destroy();
    config.deleteRecursively();
    return 0;
}
