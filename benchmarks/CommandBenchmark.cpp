// Time of a timeline document's undoable commands on a project of 100 tracks of 50 clips each:
// inserting the longest cue of the full demo library through the sound-file registry, from the
// call to the stored undo step, beside the bare model insertion of the same file; deleting 50
// selected clips; and the undo snapshot alone, which is the share of the bracket.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "app/commands/SQVRCommandController.h"
#include "app/commands/SUndoStep.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "assembly/sound/SStretchSettings.h"
#include "demo_library/SDemoLibrary.h"
#include "demo_library/SDemoScore.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/system/SLocation.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"
#include "DemoEnvironment.h"

namespace
{
using bench::Env;
constexpr int kTracks = 100;
constexpr int kClipsPerTrack = 50;
// One clip is taken from each track, so this must not exceed kTracks.
constexpr int kDeleted = 50;

/** A timeline document of kTracks audio tracks with kClipsPerTrack one-second clips each. */
struct Document
{
    // The controller is given the project's address, so `project` has to stay declared before
    // `controller`: it is then built first and destroyed last.
    Document() : controller(&project)
    {
        controller.Initialize();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        // Starts from no audio tracks, so that the loop below alone decides how many there are.
        command->DeleteAllAudioTracks();
        SSeqTrack& root = *project.GetRootTrack();
        for (int t = 0; t < kTracks; ++t)
        {
            auto track = std::dynamic_pointer_cast<SSeqTrack>(
                root.CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend));
            track->SetNameToDefault();
            // Clips start every two seconds and last one: clip 0 covers 0 to 1 s, clip 25 covers
            // 50 to 51 s. BareDelete relies on this spacing when it puts the middle clip back at
            // kClipsPerTrack seconds.
            for (int c = 0; c < kClipsPerTrack; ++c)
                track->InsertSoundFile(Env().clip, SRangeTime(c * 2.0, c * 2.0 + 1.0));
        }
        // Delivers what building 5,000 clips left waiting, so that the first timed step does not
        // pay for it.
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    SDocumentData project;
    SQVRProjectController controller;
    SQVRCommandController* command = nullptr;
};

// Only InsertCue() is timed. The undo and its messages run with the clock stopped and take the
// insertion back, so that the project does not grow from one iteration to the next.
void BM_InsertCue(benchmark::State& state)
{
    if (!Env().ready)
    {
        state.SkipWithError("the demo library could not be made");
        return;
    }
    Document document;
    for (auto _ : state)
    {
        const bool inserted = document.command->InsertCue(Env().cue, SStretchSettings(), true, nullptr, STime(120.0),
                                                          STime(Env().length), false, nullptr, SSoundFileFlags());
        state.PauseTiming();
        if (!inserted)
        {
            // After SkipWithError() the loop must be left by hand, hence the break here and in the
            // loops below.
            state.SkipWithError("the cue was not inserted");
            break;
        }
        document.controller.UndoCommand();
        SBroadcast::Get()->BroadcastAllWaiting();
        state.ResumeTiming();
    }
    // Reports the cue's length beside the time, as the inserted range depends on it.
    state.counters["cue_s"] = Env().length;
}

// The counterpart of BM_InsertCue without command, undo step or registry lookup in the timed part:
// the file is opened once before the loop, and each pass makes a track, attaches it and inserts
// the file at the same 120 s.
void BM_BareModelInsert(benchmark::State& state)
{
    if (!Env().ready)
    {
        state.SkipWithError("the demo library could not be made");
        return;
    }
    Document document;
    SSoundFile* file = nullptr;
    if (SSoundFileMgr::Get()->OpenCue(Env().cue, &file, SSoundFileMgr::eLayerModeAll, SSoundFileFlags(), SStretchSettings(),
                                      nullptr, nullptr) != 0 ||
        file == nullptr)
    {
        state.SkipWithError("the cue did not open");
        return;
    }
    // A file with layers needs a group track tied to it, with its layer tracks made before the
    // insertion; any other file goes on a plain audio track.
    const bool layered = file->IsMultiLayerParentFile();
    SSeqTrack& root = *document.project.GetRootTrack();
    for (auto _ : state)
    {
        // The track the landing rules make, and the model's insertion over the range.
        auto track = std::make_shared<SSeqTrack>(layered ? SSeqTrackBase::eUsageGroup : SSeqTrackBase::eUsageAudio,
                                                 layered ? file : nullptr);
        root.AddChildTrack(track, SSeqTrack::kAppend);
        if (layered)
            track->CreateLayerTracks();
        benchmark::DoNotOptimize(track->InsertSoundFile(*file, SRangeTime(120.0, 120.0 + Env().length)));
        state.PauseTiming();
        // The track is detached and released, and the messages are delivered, while the clock is
        // stopped, so each pass meets the same 100 tracks.
        root.DetachChildTrack(track);
        track.reset();
        SBroadcast::Get()->BroadcastAllWaiting();
        state.ResumeTiming();
    }
}

// Times the making of an undo step. The step goes out of scope after ResumeTiming(), so its
// destruction is in the figure too, while the check and Abandon() are not.
void BM_Snapshot(benchmark::State& state)
{
    if (!Env().ready)
    {
        state.SkipWithError("the demo library could not be made");
        return;
    }
    Document document;
    for (auto _ : state)
    {
        SUndoStep step(*document.command, SString(u"Edit"));
        state.PauseTiming();
        if (!step.HasSnapshot())
        {
            state.SkipWithError("no snapshot");
            break;
        }
        // Abandoned in each pass, as no edit was made that the step could undo.
        step.Abandon();
        state.ResumeTiming();
    }
}

void BM_DeleteElement(benchmark::State& state)
{
    if (!Env().ready)
    {
        state.SkipWithError("the demo library could not be made");
        return;
    }
    Document document;
    // One clip on each of the first 50 tracks; an undo brings them back selected.
    const auto& tracks = document.project.GetRootTrack()->GetChildTrackList();
    // Stops the selection at kDeleted, though twice as many tracks would qualify.
    int selected = 0;
    for (const auto& child : tracks)
        if (auto* track = dynamic_cast<SSeqTrack*>(child.get());
            track != nullptr && track->IsUsage(SSeqTrackBase::eUsageAudio) && selected < kDeleted)
        {
            // Index 25, the clip in the middle of its track, so that the removal is neither at the
            // front nor at the end of the list.
            track->GetElementList()[kClipsPerTrack / 2]->SetSelected(true);
            ++selected;
        }
    SBroadcast::Get()->BroadcastAllWaiting();
    for (auto _ : state)
    {
        const bool deleted = document.command->DeleteElement();
        state.PauseTiming();
        if (!deleted)
        {
            state.SkipWithError("nothing was deleted");
            break;
        }
        document.controller.UndoCommand();
        SBroadcast::Get()->BroadcastAllWaiting();
        // The next pass deletes whatever is selected now. Fewer than 50 clips would make it
        // cheaper without notice, so the run ends with an error instead.
        if (document.project.GetSelectedElements().size() != static_cast<size_t>(kDeleted))
        {
            state.SkipWithError("the undo did not bring the selection back");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["deleted"] = kDeleted;
}

/**
    The 50 clips' bare removal from their tracks, without the command's bracket; with
    `delivered`, the delivery of the changes to the document's listeners (its sound controller
    above all) is timed too, as the stored step does it.
*/
void BareDelete(benchmark::State& state, bool delivered)
{
    // Each pass has three parts: choosing the clips (untimed), detaching them (timed), and
    // restoring the project (untimed).
    if (!Env().ready)
    {
        state.SkipWithError("the demo library could not be made");
        return;
    }
    Document document;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Chosen anew in every pass, because the clips put back at the end are new elements and
        // the old pointers no longer belong to a track.
        std::vector<SElementPtr> chosen;
        for (const auto& child : document.project.GetRootTrack()->GetChildTrackList())
            if (auto* track = dynamic_cast<SSeqTrack*>(child.get());
                track != nullptr && track->IsUsage(SSeqTrackBase::eUsageAudio) && chosen.size() < kDeleted)
                chosen.push_back(track->GetElementList()[kClipsPerTrack / 2]);
        state.ResumeTiming();
        for (const SElementPtr& element : chosen)
            element->GetTrack()->DetachElement(element);
        // Without `delivered` the same messages wait for the call further down, which runs with
        // the clock stopped; the difference between the two benchmarks is therefore the cost of
        // delivery.
        if (delivered)
            SBroadcast::Get()->BroadcastAllWaiting();
        state.PauseTiming();
        for (const SElementPtr& element : chosen)
            benchmark::DoNotOptimize(element.get());
        // The chosen pointers are let go only here, so that whatever releasing the clips costs
        // stays out of the figure.
        chosen.clear();
        SBroadcast::Get()->BroadcastAllWaiting();
        // Put back what went: each track gets its middle clip again.
        for (const auto& child : document.project.GetRootTrack()->GetChildTrackList())
            if (auto* track = dynamic_cast<SSeqTrack*>(child.get());
                track != nullptr && track->IsUsage(SSeqTrackBase::eUsageAudio) &&
                track->GetElementList().size() < static_cast<size_t>(kClipsPerTrack))
                track->InsertSoundFile(Env().clip, SRangeTime(kClipsPerTrack, kClipsPerTrack + 1.0));
        // Also delivers the messages of the restoring, which would otherwise fall into the next
        // pass's timed delivery.
        SBroadcast::Get()->BroadcastAllWaiting();
        state.ResumeTiming();
    }
}

void BM_BareDelete(benchmark::State& state) { BareDelete(state, false); }
void BM_BareDeleteDelivered(benchmark::State& state) { BareDelete(state, true); }

/** The closing of files no element uses, which every stored step ends with. */
void BM_CloseFilesNoLongerReferenced(benchmark::State& state)
{
    if (!Env().ready)
    {
        state.SkipWithError("the demo library could not be made");
        return;
    }
    // Not used by name, but it must live through the loop: its clips are what keeps their file in
    // use while the registry is searched.
    Document document;
    for (auto _ : state)
        SSoundFileMgr::Get()->CloseFilesNoLongerReferenced();
}

BENCHMARK(BM_InsertCue)->Unit(benchmark::kMillisecond);
// The iterations are fixed where untimed rebuilding is large beside the timed part. The library
// counts only timed work when it chooses a number itself, and could go on for very long.
BENCHMARK(BM_BareDelete)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_BareDeleteDelivered)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_CloseFilesNoLongerReferenced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareModelInsert)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_DeleteElement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Declared first so that JUCE is up before any benchmark makes a document and is shut down
    // after the managers below are destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The managers are destroyed explicitly, after the last benchmark has returned and its
    // Document is gone, and before JUCE closes at the end of main.
    SSoundFileMgr::Destroy();
    SLibraryMgr::Destroy();
    CDeviceManager::Destroy();
    return 0;
}
