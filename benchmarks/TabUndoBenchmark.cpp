// Ctrl+Z in the document tab over a project of 100 audio tracks of 50 clips: from the key
// press handed to the command manager to the end of the repaint of the visible lanes
// (1600 × 1000), beside the snapshot restore alone (the undo controller putting the root
// track back), whose share of the whole the two give. Each iteration first deletes a clip
// (untimed), so there is always one step to undo. The tracks an undo replaces are destroyed
// between the iterations, untimed, where the message loop destroys them in the program.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include "JuceHeader.h"
#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRUndoController.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SViewExtras.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/document/STimelineCommandTable.h"
#include "timeline/lanes/STrackGroup.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

#include "NoiseLoader.h"
#include "TabProject.h"
#include "TimelineBenchmarkMain.h"

namespace
{
struct Project : bench::TabProject
{
    juce::ApplicationCommandManager commands;

    Project()
    {
        commands.registerAllCommandsForTarget(tab.get());
        commands.setFirstCommandTarget(tab.get());
    }
    ~Project() { commands.setFirstCommandTarget(nullptr); }

    /** Deletes the first clip of a track in view: one step to undo. */
    bool DeleteOne()
    {
        auto* track = dynamic_cast<SSeqTrack*>(tab->GetDocument().GetRootTrack()->GetChildTrackList().front().get());
        SQVRCommandController* command = tab->GetCommandController();
        if (track == nullptr || command == nullptr || track->GetNumElements() == 0)
            return false;
        command->SelectElement(track->GetElement(0), true);
        SBroadcast::Get()->BroadcastAllWaiting();
        const bool deleted = command->DeleteElement();
        SBroadcast::Get()->BroadcastAllWaiting();
        Paint();
        return deleted;
    }

    /** Ctrl+Z as the key mappings hand it on, delivered and painted. */
    bool KeyUndo()
    {
        const juce::KeyPress key('z', juce::ModifierKeys::commandModifier, 0);
        const juce::CommandID id = commands.getKeyMappings()->findCommandForKeyPress(key);
        juce::ApplicationCommandTarget::InvocationInfo info(id);
        info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
        info.keyPress = key;
        info.isKeyDown = true;
        if (id != STimelineCommandTable::kUndo || !commands.invoke(info, false))
            return false;
        SBroadcast::Get()->BroadcastAllWaiting();
        Paint();
        return true;
    }

    void Paint() { PaintLanes(); }

    /** The message loop's turn between two keys: what the last edit and undo left goes. */
    void ReleaseDroppedSteps() { tab->GetController().GetUndoController().ReleaseDroppedSteps(); }
};

void BM_CtrlZKeyToRepaint(benchmark::State& state)
{
    Project project;
    for (auto _ : state)
    {
        state.PauseTiming();
        project.ReleaseDroppedSteps();
        const bool ready = project.DeleteOne();
        state.ResumeTiming();
        if (!ready || !project.KeyUndo())
        {
            state.SkipWithError("no step to undo");
            break;
        }
    }
}

void BM_SnapshotRestoreOnly(benchmark::State& state)
{
    Project project;
    for (auto _ : state)
    {
        state.PauseTiming();
        project.ReleaseDroppedSteps();
        const bool ready = project.DeleteOne();
        state.ResumeTiming();
        if (!ready || !project.tab->GetController().UndoCommand())
        {
            state.SkipWithError("no step to undo");
            break;
        }
        state.PauseTiming();
        SBroadcast::Get()->BroadcastAllWaiting();
        project.Paint();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(BM_CtrlZKeyToRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SnapshotRestoreOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(9)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::RunTimelineBenchmarks(argc, argv);
}
