#include "app/controllers/SUndoAction.h"

#include <algorithm>
#include <vector>

#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRUndoController.h"
#include "app/controllers/SSoundController.h"
#include "foundation/messaging/SStSuspendChanges.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackBase.h"

SUndoAction::SUndoAction(const SQVRUndoController& controller, eUndoType type)
    : SAction(const_cast<SQVRUndoController*>(&controller), false, type),
      m_Controller(controller),
      m_eType(type),
      m_ulSerial(controller.NextSerial())
{
}

SUndoAction::~SUndoAction()
{
    CloseChanges();
}

void SUndoAction::OpenChanges()
{
    if (m_bChangesOpen)
        return;
    if (SQVRProjectController* owner = m_Controller.GetOwner())
    {
        owner->BeginStepChanges();
        m_bChangesOpen = true;
    }
}

void SUndoAction::CloseChanges()
{
    if (!m_bChangesOpen)
        return;
    m_bChangesOpen = false;
    if (SQVRProjectController* owner = m_Controller.GetOwner())
        owner->EndStepChanges();
}

namespace
{
/** The preview track among a tree's children, with its place; none when there is none. */
struct UndoActionPreview
{
    std::shared_ptr<SSeqTrackBase> track;
    long place = -1;
};

bool UndoActionIsPreview(const SSeqTrackBase& track)
{
    return (track.GetUsage() & SSeqTrackBase::eUsagePreview) != 0;
}

/** Takes the preview tracks out of a tree; returns them with their places, in order. */
std::vector<UndoActionPreview> UndoActionTakePreviews(SSeqTrack& tree)
{
    std::vector<UndoActionPreview> previews;
    const SSeqTrack::TrackList children = tree.GetChildTrackList();
    for (long i = 0; i < static_cast<long>(children.size()); ++i)
        if (UndoActionIsPreview(*children[static_cast<size_t>(i)]))
            previews.push_back({children[static_cast<size_t>(i)], i});
    for (const UndoActionPreview& preview : previews)
        tree.DetachChildTrack(preview.track);
    return previews;
}
} // namespace

SUndoTrackAction::SUndoTrackAction(const SQVRUndoController& controller) : SUndoAction(controller, kUndoTypeTrack) {}

bool SUndoTrackAction::SetTrackForAction(const std::shared_ptr<SSeqTrackBase>& track)
{
    SProjectData* project = m_Controller.GetProjectData();
    if (track == nullptr || project == nullptr)
        return false;
    std::shared_ptr<SSeqTrackBase> copy;
    {
        // The copy is no change of the model: its records announce nothing. The preview track
        // is no edit of the user's: no step holds it.
        SStSuspendChanges suspend;
        copy = track->MakeCopy();
        if (auto* tree = dynamic_cast<SSeqTrack*>(copy.get()))
            UndoActionTakePreviews(*tree);
    }
    const long index = project->FindTrackIndex(track.get());
    if (index == -1 || copy == nullptr)
        return false;
    m_lTrackIndex = index;
    m_pSnapshot = std::move(copy);
    m_bHasSnapshot = true;
    return true;
}

bool SUndoTrackAction::Swap()
{
    SProjectData* project = m_Controller.GetProjectData();
    if (project == nullptr || m_pSnapshot == nullptr || m_lTrackIndex < 0)
        return false;
    const std::shared_ptr<SSeqTrackBase> live = project->FindTrack(static_cast<unsigned long>(m_lTrackIndex));
    if (live == nullptr)
        return false;
    std::shared_ptr<SSeqTrackBase> current;
    {
        SStSuspendChanges suspend;
        current = live->MakeCopy();
        if (auto* tree = dynamic_cast<SSeqTrack*>(current.get()))
            UndoActionTakePreviews(*tree);
    }
    // The snapshot is this action's own and is replaced next: its tree moves into the live
    // track instead of being copied once more. The tree it replaces, detached, is destroyed
    // after the step has been shown, with the steps an edit pushes out of the history.
    if (auto* tree = dynamic_cast<SSeqTrack*>(live.get()))
    {
        // The live preview track stays what it is, where it is: it leaves the tree for the swap
        // and comes back to its place.
        const std::vector<UndoActionPreview> previews = UndoActionTakePreviews(*tree);
        SSeqTrack::TrackList replaced;
        tree->TakeInternally(*m_pSnapshot, replaced);
        for (const UndoActionPreview& preview : previews)
        {
            const long count = static_cast<long>(tree->GetChildTrackList().size());
            tree->AddChildTrack(preview.track, static_cast<unsigned long>(std::min(preview.place, count)));
        }
        // The step's controller is its owner (the action's base holds it as one).
        const_cast<SQVRUndoController&>(m_Controller).ReleaseLater(std::move(replaced));
    }
    else
    {
        live->TakeInternally(*m_pSnapshot);
    }
    m_pSnapshot = std::move(current);
    // The playhead goes back to where it stood when the step was made, unless playback runs.
    if (SSoundController* sound = m_Controller.GetSoundController(); sound != nullptr && !sound->IsPlaying())
        sound->SetTime(m_PlayheadTime, true);
    // The default-track counter goes with the tree: an undo puts back the count from before
    // the step, a redo the count after it, so a redone default track's name is never handed
    // out a second time and an undo followed by a redo leaves the project as it was.
    const unsigned long counter = project->GetLastDefaultTrackNum();
    project->SetLastDefaultTrackNum(m_ulDefaultTrackCounter);
    m_ulDefaultTrackCounter = counter;
    return true;
}

void SUndoTrackAction::Undo()
{
    Swap();
    SAction::Undo();
}

void SUndoTrackAction::Redo()
{
    Swap();
    SAction::Redo();
}

void SUndoVideoAction::SetOtherVideo(const SFileSpec& file, const SRangeTime& range, float volume)
{
    m_File = file;
    m_Range = range;
    m_fVolume = volume;
}

void SUndoVideoAction::Undo()
{
    SUndoTrackAction::Undo();
    SwapVideo();
}

void SUndoVideoAction::Redo()
{
    SUndoTrackAction::Redo();
    SwapVideo();
}

void SUndoVideoAction::SwapVideo()
{
    SProjectData* project = m_Controller.GetProjectData();
    if (project == nullptr)
        return;
    const SFileSpec file = project->GetRefVideo();
    const SRangeTime range = project->GetRefVideoRange();
    const float volume = project->GetVideoVolume();
    if (m_File.IsValid())
        project->SetVideoInfo(&m_File, &m_Range, &m_fVolume);
    else
        project->SetVideoInfo(nullptr, nullptr, nullptr);
    m_File = file;
    m_Range = range;
    m_fVolume = volume;
}
