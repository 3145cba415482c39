// A timeline document's track commands: add, delete, rename, enable, solo, lock, move and
// select tracks, each edit one undo step, and the header column's expand, size and height
// requests passed to the view controller.

#include "app/commands/SQVRCommandController.h"

#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/controllers/SUndoAction.h"
#include "foundation/messaging/SBroadcast.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SViewExtras.h"

namespace
{
// Runs the track commands against the project's selected group and audio tracks. An edit prepares
// an undo action, changes the tracks and then posts the action; the mark commands post only when
// something changed. The group toggles first ask a three-way state query and switch the mark on
// unless the whole selection has it. Locking goes through SetLocked, which clears element
// selections first and opens no step itself, as do the plain selection calls. Expand, size and
// height requests bypass undo and go to the view controller.
const auto kQVRCommandControllerTracksGroupOrAudio = static_cast<SSeqTrackBase::eTrackUsage>(3);
// Both searches for selected elements use this value, so what locking deselects matches what
// DoOtherAudioTracksHaveSelElem reports.
const auto kQVRCommandControllerTracksAudioAndMarkers = static_cast<SElementBase::eElementType>(15);

bool IsGroupOrAudio(const SSeqTrackBase& track)
{
    return track.IsUsage(kQVRCommandControllerTracksGroupOrAudio);
}

/** 0 when none of the tracks has the mark (or there are none), 2 when all have it, else 1. */
template <typename Mark> int TriState(const SSeqTrack::TrackList& tracks, Mark mark)
{
    size_t marked = 0;
    for (const auto& track : tracks)
        marked += mark(*track) ? 1 : 0;
    // This test has to come first: for an empty list the count equals the size, and the comparison
    // below would answer 2. With three tracks of which two are marked, the result is 1.
    if (marked == 0)
        return 0;
    return marked == tracks.size() ? 2 : 1;
}

void DeselectElementsOf(const SSeqTrackBase& track)
{
    // The elements are gathered into a list first and deselected afterwards, so the search is over
    // before any selection changes.
    SElementList elements;
    track.GetElements(elements, kQVRCommandControllerTracksAudioAndMarkers, SElementBase::eSearchSelected);
    for (const SElementPtr& element : elements)
        element->SetSelected(false);
}

// Returns a list of its own, so callers can change selection or marks while looping over it.
// Without a project it is empty, which the commands treat as nothing to do.
SSeqTrack::TrackList SelectedGroupOrAudio(SProjectData* project)
{
    SSeqTrack::TrackList tracks;
    if (project != nullptr)
        project->GetTracks(tracks, kQVRCommandControllerTracksGroupOrAudio, SSeqTrackBase::eTrackSearchSelected);
    return tracks;
}
} // namespace

// ----- undoable edits -----

bool SQVRCommandController::AddTrack()
{
    // Without a master track there is nowhere to put a new one, so the command ends before
    // preparing a step.
    SSeqTrack* master = GetTheMasterTrack();
    if (master == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_TRACK_ADD"));
    auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    bool added = false;
    if (SSeqTrack* selected = GetFirstSelectedGroupOrAudioTrack())
    {
        // After a layer the new track goes after its layered cue's group, never inside it; a
        // track with a file of its own right under the master has no group to go after.
        SSeqTrack* anchor = selected;
        if (selected->IsLayerTrack() && selected->GetParentTrack() != nullptr && selected->GetParentTrack() != master)
            anchor = selected->GetParentTrack();
        added = anchor->AddSiblingTrack(track, true);
    }
    else
        added = master->AddChildTrack(track, SSeqTrack::kAppend);
    // A refused insertion leaves before the action is posted and before the selection is touched.
    if (!added)
        return false;
    // The old selection is cleared only now, because the place of the new track was derived from
    // it above. Selection and default name are settled before the step is posted.
    SelectAll(false);
    DeselectAllMarkers();
    DeselectAllMixes();
    DeselectAllVolumePoints();
    track->SetSelected(true);
    track->SetNameToDefault();
    PostProjectUndo(action);
    return true;
}

bool SQVRCommandController::DeleteTrack()
{
    // Only the first selected track is deleted, however many are selected.
    const SSeqTrack::TrackList tracks = SelectedGroupOrAudio(m_pProject);
    if (tracks.empty())
        return false;
    // This shared pointer keeps the track alive after the base has taken it out of its parent.
    const std::shared_ptr<SSeqTrackBase> track = tracks.front();
    SSeqTrack* parent = track->GetParentTrack();
    if (parent == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_TRACK_DELETE"));
    // Has to be read before the deletion, while the parent still lists the track; the choice of
    // the next selection depends on it.
    const long index = parent->GetChildLocalIndex(track.get());
    // Remembered because the solo is cleared before the deletion, and a failed deletion must know
    // whether there is something to restore.
    const bool soloed = track->IsSolo();
    if (soloed)
    {
        // The engine and the panes drop the solo before the track goes, so no other track
        // stays muted by it.
        track->SetSolo(false);
        if (SBroadcast* broadcast = SBroadcast::GetIfExists())
            broadcast->BroadcastAllWaiting();
    }
    // Calls the base's deletion by its qualified name, with the step already open around it.
    if (!SCommandController::DeleteTrack(track))
    {
        // If the solo was dropped above, the project has already changed and the prepared action
        // is used to take that back. Otherwise this method has altered nothing.
        if (soloed)
            RollBack(action);
        return false;
    }
    // Read after the deletion, so the positions have closed up: the track that followed the
    // deleted one now stands at its old index.
    const SSeqTrack::TrackList& children = parent->GetChildTrackList();
    if (!children.empty())
    {
        // The one before, else (a marker or automation track there) the one after.
        const size_t before = index > 0 ? static_cast<size_t>(index - 1) : 0;
        // From A, B, C, deleting B (index 1) tries position 0, A, and then position 1, which is
        // now C. Deleting A (index 0) tries position 0, now B, and then position 1, C.
        const size_t after = index > 0 ? static_cast<size_t>(index) : 1;
        std::shared_ptr<SSeqTrackBase> next = before < children.size() ? children[before] : nullptr;
        if (next != nullptr && !IsGroupOrAudio(*next))
            next = after < children.size() ? children[after] : nullptr;
        // If neither neighbour is a group or audio track, nothing is selected in place of the
        // deleted track.
        if (next != nullptr && IsGroupOrAudio(*next))
            next->SetSelected(true);
    }
    PostProjectUndo(action);
    return true;
}

bool SQVRCommandController::RenameTrack(const SString& name)
{
    // The track is looked up before the step, so a call without a suitable selection leaves no
    // action behind.
    SSeqTrack* track = GetFirstSelectedMainAudioTrack();
    if (track == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_TRACK_RENAME"));
    track->SetName(name);
    PostProjectUndo(action);
    return true;
}

bool SQVRCommandController::EnableTracks()
{
    const SSeqTrack::TrackList tracks = SelectedGroupOrAudio(m_pProject);
    if (tracks.empty())
        return false;
    // A mixed selection is brought to one state first: with one of three tracks enabled the state
    // is 1 and all three are enabled. The next call sees 2 and disables them. SoloTracks and
    // LockTracks toggle by the same rule.
    const bool enable = GetTracksEnableState() != 2;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_TRACK_ENABLE"));
    bool changed = false;
    for (const auto& track : tracks)
        changed = track->SetEnabled(enable) || changed;
    // Posts only after a real change. The result is also false when posting fails.
    return changed && PostProjectUndo(action);
}

bool SQVRCommandController::SoloTracks()
{
    const SSeqTrack::TrackList tracks = SelectedGroupOrAudio(m_pProject);
    if (tracks.empty())
        return false;
    // The state is taken once, before the loop. Asking again inside it would see tracks already
    // changed and could flip the direction halfway.
    const bool solo = GetTracksSoloState() != 2;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_TRACK_SOLO"));
    bool changed = false;
    for (const auto& track : tracks)
        changed = track->SetSolo(solo) || changed;
    return changed && PostProjectUndo(action);
}

bool SQVRCommandController::LockTracks()
{
    const SSeqTrack::TrackList tracks = SelectedGroupOrAudio(m_pProject);
    if (tracks.empty())
        return false;
    const bool lock = GetTracksLockState() != 2;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_TRACK_LOCK"));
    bool changed = false;
    // Goes through SetLocked and not the track's own setter, so that elements are deselected
    // before the lock closes.
    for (const auto& track : tracks)
        changed = SetLocked(track, lock) || changed;
    return changed && PostProjectUndo(action);
}

bool SQVRCommandController::SetTrackEnabled(const std::shared_ptr<SSeqTrackBase>& track, bool enabled)
{
    if (track == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_TRACK_ENABLE"));
    // The && keeps an unchanged track from posting an empty step. SetTrackSolo and SetTrackLocked
    // rely on the same order.
    return track->SetEnabled(enabled) && PostProjectUndo(action);
}

bool SQVRCommandController::SetTrackSolo(const std::shared_ptr<SSeqTrackBase>& track, bool solo)
{
    if (track == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_TRACK_SOLO"));
    return track->SetSolo(solo) && PostProjectUndo(action);
}

bool SQVRCommandController::SetTrackLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked)
{
    if (track == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_TRACK_LOCK"));
    return SetLocked(track, locked) && PostProjectUndo(action);
}

bool SQVRCommandController::MoveTrack(const std::shared_ptr<SSeqTrackBase>& track,
                                      const std::shared_ptr<SSeqTrackBase>& target, bool after)
{
    if (track == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_TRACK_MOVE"));
    SSeqTrack* parent = track->GetParentTrack();
    // The move is made by the parent, so a track without one cannot be moved and the result is
    // false.
    const bool moved = parent != nullptr && parent->MoveChildTrack(track, target, after);
    PostProjectUndo(action);
    return moved;
}

// ----- enabling queries -----

bool SQVRCommandController::IsEnabledDeleteTrack() const
{
    // State 0 means that none of the selected tracks is locked. A single locked one among several
    // gives 1 and already disables the command.
    return GetNumSelectedMainGroupOrAudioTracks() > 0 && GetTracksLockState() == 0;
}

bool SQVRCommandController::IsEnabledRenameTrack() const
{
    SSeqTrack::TrackList audio;
    if (m_pProject != nullptr)
        m_pProject->GetTracks(audio, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchSelected);
    // Renaming needs exactly one selected audio track; none or several disable it. Layer tracks
    // are ruled out below.
    if (audio.size() != 1)
        return false;
    const auto* track = dynamic_cast<const SSeqTrack*>(audio.front().get());
    return track != nullptr && !track->IsLayerTrack();
}

bool SQVRCommandController::IsEnabledEnableTracks() const
{
    return GetNumSelectedGroupOrAudioTracks() > 0;
}

bool SQVRCommandController::IsEnabledSoloTracks() const
{
    return GetNumSelectedGroupOrAudioTracks() > 0;
}

bool SQVRCommandController::IsEnabledLockTracks() const
{
    return GetNumSelectedGroupOrAudioTracks() > 0;
}

bool SQVRCommandController::IsEnabledSizeTrack() const
{
    return GetNumSelectedGroupOrAudioTracks() > 0;
}

bool SQVRCommandController::IsEnabledExpandSubTracks() const
{
    SSeqTrack::TrackList groups;
    if (m_pProject != nullptr)
        m_pProject->GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchSelected);
    // One selected group with a group or audio child is enough. Groups holding only other kinds of
    // track have nothing to expand.
    for (const auto& base : groups)
        if (const auto* group = dynamic_cast<const SSeqTrack*>(base.get());
            group != nullptr && group->GetNumChildTracks(kQVRCommandControllerTracksGroupOrAudio, false) > 0)
            return true;
    return false;
}

// ----- marks and selection without an undo step -----

bool SQVRCommandController::SetLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked)
{
    // No step is opened here: LockTracks and SetTrackLocked prepare theirs before calling.
    if (track == nullptr)
        return false;
    if (locked)
    {
        // A locked track's elements refuse selection changes: they are deselected first.
        DeselectElementsOf(*track);
        // For a group, the elements on its direct group and audio children are deselected as well.
        // The cast is needed because the child list belongs to SSeqTrack, not to the base type.
        if (const auto* group = dynamic_cast<const SSeqTrack*>(track.get()); group != nullptr && track->IsUsage(SSeqTrackBase::eUsageGroup))
            for (const auto& child : group->GetChildTrackList())
                if (IsGroupOrAudio(*child))
                    DeselectElementsOf(*child);
    }
    return track->SetLocked(locked);
}

bool SQVRCommandController::SelectTrack(const std::shared_ptr<SSeqTrackBase>& track, bool selected)
{
    return track != nullptr && track->SetSelected(selected);
}

// Leaves the excepted track as it is: if it was not selected before, it is not selected
// afterwards.
void SQVRCommandController::UnselectAllTracksExcept(const std::shared_ptr<SSeqTrackBase>& track)
{
    for (const auto& other : SelectedGroupOrAudio(m_pProject))
        if (other != track)
            other->SetSelected(false);
}

void SQVRCommandController::SelectTrackExclusive(const std::shared_ptr<SSeqTrackBase>& track)
{
    // The others are cleared first and the track is selected after. A null track clears the whole
    // group and audio selection and selects nothing.
    UnselectAllTracksExcept(track);
    if (track != nullptr)
        track->SetSelected(true);
}

void SQVRCommandController::UnselectAllTracks()
{
    // No listed track equals null, so the exception matches none of them.
    UnselectAllTracksExcept(nullptr);
}

int SQVRCommandController::GetTracksEnableState() const
{
    // Without a project or a selection the list is empty and the state is 0.
    return TriState(SelectedGroupOrAudio(m_pProject), [](const SSeqTrackBase& t) { return t.IsEnabled(); });
}

int SQVRCommandController::GetTracksSoloState() const
{
    return TriState(SelectedGroupOrAudio(m_pProject), [](const SSeqTrackBase& t) { return t.IsSolo(); });
}

bool SQVRCommandController::DoOtherAudioTracksHaveSelElem(const std::shared_ptr<SSeqTrackBase>& track) const
{
    SSeqTrack::TrackList tracks;
    // Searches the tracks whether selected or not, because a track can hold selected elements
    // without being selected itself.
    if (m_pProject != nullptr)
        m_pProject->GetTracks(tracks, kQVRCommandControllerTracksGroupOrAudio, SSeqTrackBase::eTrackSearchAny);
    for (const auto& other : tracks)
    {
        // The given track is left out, since the question is about the others. With a null track
        // nothing is left out.
        if (other == track)
            continue;
        SElementList selected;
        other->GetElements(selected, kQVRCommandControllerTracksAudioAndMarkers, SElementBase::eSearchSelected);
        if (!selected.empty())
            return true;
    }
    return false;
}

// ----- the header column, through the view controller -----

void SQVRCommandController::ExpandSubTracks()
{
    if (SQVRProjectController* owner = GetQVROwner())
    {
        SQVRViewController* view = owner->GetViewController();
        // State 0 asks the view to expand; any other state, a partly expanded one included, asks
        // it to collapse.
        view->ExpandSubTracks(view->GetSubTracksExpandState() == 0);
    }
}

long SQVRCommandController::GetSubTracksExpandState() const
{
    SQVRProjectController* owner = GetQVROwner();
    // Without an owner the answer is 0, the same value that makes ExpandSubTracks expand.
    return owner != nullptr ? owner->GetViewController()->GetSubTracksExpandState() : 0;
}

void SQVRCommandController::SizeTrack()
{
    if (SQVRProjectController* owner = GetQVROwner())
    {
        SQVRViewController* view = owner->GetViewController();
        // States 0 and 1 pass true and only 2 passes false, so a mixed state is evened out first,
        // as with the enable, solo and lock toggles.
        view->SizeTrack(view->GetTrackSizeState() != 2);
    }
}

long SQVRCommandController::GetTrackSizeState() const
{
    SQVRProjectController* owner = GetQVROwner();
    return owner != nullptr ? owner->GetViewController()->GetTrackSizeState() : 0;
}

void SQVRCommandController::SetTrackHeight(eTimelineItemSetHeight type)
{
    if (SQVRProjectController* owner = GetQVROwner())
        owner->GetViewController()->SetTrackHeight(type);
}

eTimelineItemSetHeight SQVRCommandController::GetTrackHeight() const
{
    // Read from a static member and not from the view controller, so it answers even without an
    // owner and the value is shared between documents.
    return static_cast<eTimelineItemSetHeight>(SViewExtras::m_eHeightType);
}
