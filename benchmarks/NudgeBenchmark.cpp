// Time of a nudge of 50 selected elements in a timeline document of 100 tracks × 50 elements,
// from the command until its change messages have reached the panes (counting stand-ins
// behind the view controller) and the sound controller; and, on the same document, the undo
// snapshot alone, the nudge's share of which is its first step. The goal is a frame at 60 Hz.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/commands/SQVRCommandController.h"
#include "app/commands/SUndoStep.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/controllers/SViewPanes.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/xml/SXMLDatabase.h"
#include "sequence/tracks/SSeqTrack.h"

#include "JuceHeader.h"

namespace
{
// In the one-track layout the selection takes the first kSelected clips of track 0, which with 50
// of 50 is the whole track. kSelected may therefore exceed neither kTracks nor kElementsPerTrack,
// or fewer clips get selected and BM_NudgeElements skips with an error.
constexpr int kTracks = 100;
constexpr int kElementsPerTrack = 50;
constexpr int kSelected = 50;

/** Panes that only count what reaches them. */
struct CountingPanes : SViewCornerPane, SViewHeaderPane, SViewRulerPane, SViewLanesPane
{
    // Mutable because Invalidate and BringPtIntoView are const yet have to count. One object
    // stands in for all four panes, so this is their sum.
    mutable long calls = 0;
    void Invalidate() const override { ++calls; }
    void Initialize() override { ++calls; }
    void RemoveAll() override { ++calls; }
    void OnDocumentChanged(const SBitFlags&) override { ++calls; }
    // Counts the call and returns false in one expression, since the count never drops below zero.
    bool TrackChanged(const SSeqTrackBase*, const SBitFlags&) override { return ++calls < 0; }
    void PlayheadPosChange(const STime&) override { ++calls; }
    void ExpandSubTracks(bool) override {}
    long GetSubTracksExpandState() const override { return 0; }
    void SizeTrack(bool) override {}
    long GetTrackSizeState() const override { return 0; }
    void AdjustTrackHeight() override {}
    void OnRefVideoChanged() override {}
    bool MarkerExistsAt(const STime&) const override { return false; }
    void SetCurrAsPlayheadGhostPos() override {}
    void ErasePlayheadGhost() override {}
    void AdjustTimelineStartEnd(const SBitFlags&) override { ++calls; }
    void SetShowWave(bool) override {}
    void WaveDataLoaded(SSoundFile*) override {}
    // A fixed scale of 100 positions a second, so a nudge of 0.04 s spans 4 positions.
    long TimeToPos(const STime& time) const override { return static_cast<long>(time.GetSeconds() * 100.0); }
    unsigned long CalcZoomForRange(const STime&, const STime&) const override { return 50; }
    STime GetMaxStartTime() const override { return STime(0.0); }
    STime SetTimelineOffset(const STime& offset) override { return offset; }
    void BringPtIntoView(long, long) const override { ++calls; }
    void BringSelectionIntoView(const STime&) override { ++calls; }
    void InsertHitFile(const SString&, const SString&, const SPoint&) override {}
    void InsertSoundFile(SSoundFile*, const SPoint&) override {}
};

/** A timeline document of kTracks × kElementsPerTrack two-second clips under its controllers. */
struct Document
{
    /** spread: one selected element on each of kSelected tracks; otherwise kSelected on one track. */
    explicit Document(bool spread) : controller(&project)
    {
        SSeqTrack& root = *project.GetRootTrack();
        for (int t = 0; t < kTracks; ++t)
        {
            auto track = std::dynamic_pointer_cast<SSeqTrack>(
                root.CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend));
            track->SetNameToDefault();
            for (int e = 0; e < kElementsPerTrack; ++e)
            {
                // Starts lie 5 s apart and clips last 2 s, leaving 3 s gaps that a 0.04 s nudge
                // cannot close. Each track is shifted by 10 ms: clip 25 starts at 135.00 s on
                // track 0 and at 135.49 s on track 49.
                const SElementPtr clip = track->CreateElement(SElementBase::eElementFile, STime(10.0 + e * 5.0 + t * 0.01));
                clip->SetDuration(STime(2.0));
                clip->SetLength(STime(2.0));
                // Spread picks clip 25 on tracks 0 to 49; otherwise clips 0 to 49 of track 0 are
                // picked. Both give 50 elements, so the two runs differ only in how many tracks
                // the selection touches.
                if (spread ? (t < kSelected && e == kElementsPerTrack / 2) : (t == 0 && e < kSelected))
                    clip->SetSelected(true);
            }
            // Delivers the messages of building before any pane is attached, so they are neither
            // counted nor left over for the first timed nudge.
            SBroadcast::Get()->BroadcastAllWaiting();
        }
        controller.Initialize();
        SBroadcast::Get()->Broadcast(kMsgDocumentOpened, false, &controller, nullptr, nullptr);
        SQVRViewController& view = *controller.GetViewController();
        view.SetCornerPane(&panes);
        view.SetHeaderPane(&panes);
        view.SetRulerPane(&panes);
        view.SetLanesPane(&panes);
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
    }
    ~Document()
    {
        // Members are destroyed in reverse order, so panes goes before controller. Detaching here
        // keeps the view controller from holding pointers to a dead object while it is torn down.
        SQVRViewController& view = *controller.GetViewController();
        view.SetCornerPane(nullptr);
        view.SetHeaderPane(nullptr);
        view.SetRulerPane(nullptr);
        view.SetLanesPane(nullptr);
    }
    // Must stay declared before controller, which is constructed with its address and has to be
    // destroyed first.
    SDocumentData project;
    SQVRProjectController controller;
    CountingPanes panes;
    SQVRCommandController* command = nullptr;
};

void BM_NudgeElements(benchmark::State& state)
{
    Document document(state.range(0) != 0);
    if (document.project.GetSelectedElements().size() != static_cast<size_t>(kSelected))
    {
        state.SkipWithError("the selection is not 50 elements");
        return;
    }
    bool forward = true;
    long calls = 0;
    for (auto _ : state)
    {
        // Reset on each pass, so pane_calls reports the last completed nudge and not a total that
        // grows with the iteration count.
        document.panes.calls = 0;
        // Forth and back by a frame, so the selection never reaches 0.
        if (!document.command->NudgeElements(STime(forward ? 0.04 : -0.04)))
        {
            state.SkipWithError("the nudge did not move");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        // Part of the timed region on purpose: the nudge only counts as done once its waiting
        // messages are delivered.
        SBroadcast::Get()->BroadcastAllWaiting();
        calls = document.panes.calls;
        forward = !forward;
    }
    state.counters["pane_calls"] = static_cast<double>(calls);
}

void BM_NudgeSnapshot(benchmark::State& state)
{
    Document document(state.range(0) != 0);
    const SString name(u"Nudge");
    for (auto _ : state)
    {
        // Made afresh on each pass, so its constructor is what gets timed. Abandon runs with the
        // clock paused, but the destructor runs at the end of the loop body, after timing has
        // resumed.
        SUndoStep step(*document.command, name);
        benchmark::DoNotOptimize(step.IsOpen());
        state.PauseTiming();
        step.Abandon();
        state.ResumeTiming();
    }
}
} // namespace

// Wall-clock time is used, so waiting and work on other threads count as well. Compare the result
// with 1000 / 60, about 16.7 ms a frame.
BENCHMARK(BM_NudgeElements)->ArgName("spread")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_NudgeSnapshot)->ArgName("spread")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // The user's own preferences and audio settings stay out of it: a folder of its own, and
    // the Virtual device, so no sound card is opened.
    const auto home = std::filesystem::temp_directory_path() / ("tw-bench-command-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    // The variables are set before the framework starts and before any document exists, so
    // whatever looks up these folders later finds the private ones.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName, 1);
    CVirtualDeviceConfig device;
    device.realTime = false;
    CVirtualAudioIODeviceType::setDevices({device});
    // Replaces the deferred call with one that drops its function, so work put off this way never
    // runs during a benchmark.
    SQVRProjectController::SetDeferredCall([](int, std::function<void()>) {});

    // Lives until main returns, so JUCE is still up while the preferences and the device manager
    // are taken down below.
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    SXMLDatabase::InitializeXMLFramework();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes after the runs, when each benchmark has already destroyed its own Document.
    SXMLDatabase::TerminateXMLFramework();
    SUserPrefs::Delete();
    CDeviceManager::Destroy();
    // Last, because HOME and the XDG folders point into it until the singletons are gone.
    std::filesystem::remove_all(home);
    return 0;
}
