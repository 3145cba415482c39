// Edits in the document tab over a project of 100 audio tracks of 50 clips of a sound file on
// disk, under the sound engine on the Virtual device: each from the key press handed to the
// command manager (the call, for the cue, which no key inserts) to the end of the repaint of the
// visible lanes (1600 × 1000). Inserting the longest cue of the full demo library, deleting 50
// selected clips (one on each of the first 50 tracks) with the Delete key, and nudging the same
// 50 one frame with the nudge keys. The lanes keep their picture, as in a window that has been
// scrolled, and the paint after an edit clips to the parts repainted, as the window's does
// ("painted": the share of the view drawn again in the last paint). The steps an edit pushes
// out of the history are destroyed after the repaint, outside the timing, where the message
// loop destroys them in the program. Wall time far above the CPU time is waiting.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "JuceHeader.h"
#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRUndoController.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/document/STimelineCommandTable.h"
#include "timeline/lanes/STrackGroup.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

#include "DemoEnvironment.h"
#include "TabProject.h"

namespace
{
constexpr int kSelectedClips = 50;
constexpr int kSelectedClip = 2; // in view at the start

/** The ten-second sound file on disk the clips play. */
const SFileSpec& ClipFile()
{
    static const SFileSpec file = [] {
        const std::string path = (bench::Env().root / "ten-seconds.wav").string();
        WriteAudioFile(path, AudioFileKind::Wav, 48000.0, 2, 480000, SineSignal(48000.0, 440.0));
        return SFileSpec::FromNativePath(path);
    }();
    return file;
}

struct Project : bench::TabProject
{
    juce::ApplicationCommandManager commands;

    Project() : bench::TabProject(&ClipFile())
    {
        commands.registerAllCommandsForTarget(tab.get());
        commands.setFirstCommandTarget(tab.get());
        Paint();
        KeepLanesPicture();
    }
    ~Project() { commands.setFirstCommandTarget(nullptr); }

    SQVRCommandController& Command() { return *tab->GetCommandController(); }

    /** One clip in view on each of the first 50 tracks selected, the rest not. */
    bool SelectFifty()
    {
        SQVRCommandController& command = Command();
        command.DeselectAllElements();
        int selected = 0;
        for (const auto& child : tab->GetDocument().GetRootTrack()->GetChildTrackList())
            if (auto* track = dynamic_cast<SSeqTrack*>(child.get());
                track != nullptr && selected < kSelectedClips && track->GetNumElements() > kSelectedClip)
            {
                command.AddToSelectionElement(track->GetElement(kSelectedClip), true);
                ++selected;
            }
        SBroadcast::Get()->BroadcastAllWaiting();
        return tab->GetDocument().GetSelectedElements().size() == static_cast<size_t>(kSelectedClips);
    }

    /** The key as the key mappings hand it on, when it is bound to the command. */
    bool Key(const juce::KeyPress& key, juce::CommandID expected)
    {
        const juce::CommandID id = commands.getKeyMappings()->findCommandForKeyPress(key);
        juce::ApplicationCommandTarget::InvocationInfo info(id);
        info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
        info.keyPress = key;
        info.isKeyDown = true;
        return id == expected && commands.invoke(info, false);
    }

    /** The changes delivered and the lanes they changed painted, as the window would next. */
    void DeliverAndPaint()
    {
        SBroadcast::Get()->BroadcastAllWaiting();
        PaintChangedLanes();
    }

    void Paint() { PaintLanes(); }

    /** The message loop's turn after the edit: the steps it pushed out of the history go. */
    void ReleaseDroppedSteps() { tab->GetController().GetUndoController().ReleaseDroppedSteps(); }

    bool Undo()
    {
        const bool undone = tab->GetController().UndoCommand();
        DeliverAndPaint();
        return undone;
    }
};

bool Ready(benchmark::State& state)
{
    if (bench::Env().ready && ClipFile().Exists())
        return true;
    state.SkipWithError("the demo library or the clip file could not be made");
    return false;
}

void BM_InsertCueCallToRepaint(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Project project;
    double painted = 0.0;
    for (auto _ : state)
    {
        const bool inserted = project.Command().InsertCue(bench::Env().cue, SStretchSettings(), true, nullptr,
                                                          STime(3.0), STime(bench::Env().length), false, nullptr,
                                                          SSoundFileFlags());
        project.DeliverAndPaint();
        state.PauseTiming();
        project.ReleaseDroppedSteps();
        painted = project.PaintedShare();
        if (!inserted || !project.Undo())
        {
            state.SkipWithError("the cue was not inserted and undone");
            break;
        }
        project.KeepLanesPicture();
        state.ResumeTiming();
    }
    state.counters["cue_s"] = bench::Env().length;
    state.counters["painted"] = painted;
}

void BM_DeleteFiftyKeyToRepaint(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Project project;
    double painted = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const bool ready = project.SelectFifty();
        project.Paint();
        project.KeepLanesPicture();
        state.ResumeTiming();
        const bool deleted = ready && project.Key(juce::KeyPress(juce::KeyPress::deleteKey), STimelineCommandTable::kDelete);
        project.DeliverAndPaint();
        state.PauseTiming();
        project.ReleaseDroppedSteps();
        painted = project.PaintedShare();
        if (!deleted || !project.Undo())
        {
            state.SkipWithError("the 50 clips were not deleted and undone");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["painted"] = painted;
}

void BM_NudgeFiftyKeyToRepaint(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Project project;
    if (!project.SelectFifty())
    {
        state.SkipWithError("the 50 clips were not selected");
        return;
    }
    project.Paint();
    bool forward = true;
    for (auto _ : state)
    {
        // Forth and back by a frame, so that the clips stay where they were.
        const bool moved = forward ? project.Key(juce::KeyPress(']'), STimelineCommandTable::kNudgeForwardFrame)
                                   : project.Key(juce::KeyPress('['), STimelineCommandTable::kNudgeBackFrame);
        project.DeliverAndPaint();
        state.PauseTiming();
        project.ReleaseDroppedSteps(); // the history is full: each nudge pushes its oldest step out
        state.ResumeTiming();
        if (!moved)
        {
            state.SkipWithError("the nudge key did not move the clips");
            break;
        }
        forward = !forward;
    }
    state.counters["painted"] = project.PaintedShare();
}
} // namespace

BENCHMARK(BM_InsertCueCallToRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DeleteFiftyKeyToRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_NudgeFiftyKeyToRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(9)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    bench::Env();
    SColorMgr::Get().BuildColors();
    SQVRProjectController::SetDeferredCall([](int, std::function<void()>) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    STrackGroup::StaticPurge();
    SSoundFileMgr::Destroy();
    SLibraryMgr::Destroy();
    CDeviceManager::Destroy();
    SImage::Destroy();
    SUserPrefs::Delete();
    SColorMgr::Destroy();
    return 0;
}
