// A timeline document's track commands: add, delete, rename, enable, solo, lock, move and
// select tracks, each edit one undo step, and the header column's expand, size and height
// requests passed to the view controller.

#include "app/commands/concerns/SQVRCommandTracks.h"

#include "app/commands/SQVRCommandController.h"
#include "app/commands/SUndoStep.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "foundation/messaging/SBroadcast.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SViewExtras.h"

namespace
{
// Edits, selects and marks the group and audio tracks of a project. An edit checks that it has a
// track, opens an undo step, changes the model and commits; the menu edits work on the selected
// tracks, the others on a track handed in. The three-way states decide both what a toggle does and
// what the caller sees, and locking drops the element selection before the flag is set. Expanding
// and sizing leave the model alone and go to the owner's view controller.
const auto kQVRCommandControllerTracksGroupOrAudio = static_cast<SSeqTrackBase::eTrackUsage>(3);
const auto kQVRCommandControllerTracksAudioAndMarkers = static_cast<SElementBase::eElementType>(15);

bool IsGroupOrAudio(const SSeqTrackBase& track)
{
    return track.IsUsage(kQVRCommandControllerTracksGroupOrAudio);
}

/** 0 when none of the tracks has the mark (or there are none), 2 when all have it, else 1. */
template <typename Mark> int TriState(const SSeqTrack::TrackList& tracks, Mark mark)
{
    // Of three tracks with two marked the result is 1, with three marked 2. The zero test comes
    // first, since an empty list would otherwise match its own size and count as all.
    size_t marked = 0;
    for (const auto& track : tracks)
        marked += mark(*track) ? 1 : 0;
    if (marked == 0)
        return 0;
    return marked == tracks.size() ? 2 : 1;
}

// Clears the selected state of the track's own elements only; child tracks need a call of their
// own, as SetLocked makes for a group.
void DeselectElementsOf(const SSeqTrackBase& track)
{
    SElementList elements;
    track.GetElements(elements, kQVRCommandControllerTracksAudioAndMarkers, SElementBase::eSearchSelected);
    for (const SElementPtr& element : elements)
        element->SetSelected(false);
}

// A missing project gives an empty list, so the callers' test for no tracks covers both cases.
SSeqTrack::TrackList SelectedGroupOrAudio(SProjectData* project)
{
    SSeqTrack::TrackList tracks;
    if (project != nullptr)
        project->GetTracks(tracks, kQVRCommandControllerTracksGroupOrAudio, SSeqTrackBase::eTrackSearchSelected);
    return tracks;
}
} // namespace

// ----- undoable edits -----

bool SQVRCommandTracks::AddTrack()
{
    // The master track is needed even when a track is selected, to tell a real group from the
    // master. Without it the method ends before an undo step is opened.
    SSeqTrack* master = m_Commands.GetTheMasterTrack();
    if (master == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_TRACK_ADD");
    auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    bool added = false;
    if (SSeqTrack* selected = m_Commands.GetFirstSelectedGroupOrAudioTrack())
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
    if (!added)
        return false;
    // The old selection goes before the new track is selected; the other way round this call would
    // deselect the new track too.
    m_Commands.SelectAll(false);
    m_Commands.DeselectAllMarkers();
    m_Commands.DeselectAllMixes();
    m_Commands.DeselectAllVolumePoints();
    track->SetSelected(true);
    track->SetNameToDefault();
    step.Commit();
    return true;
}

// Deletes only the first selected track; further selected tracks stay. The track must have a
// parent, from whose children the next selection is chosen.
bool SQVRCommandTracks::DeleteTrack()
{
    const SSeqTrack::TrackList tracks = SelectedGroupOrAudio(Project());
    if (tracks.empty())
        return false;
    const std::shared_ptr<SSeqTrackBase> track = tracks.front();
    SSeqTrack* parent = track->GetParentTrack();
    if (parent == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_TRACK_DELETE");
    // Taken before the deletion, because afterwards the parent can no longer find the track among
    // its children.
    const long index = parent->GetChildLocalIndex(track.get());
    const bool soloed = track->IsSolo();
    if (soloed)
    {
        // The engine and the panes drop the solo before the track goes, so no other track
        // stays muted by it.
        track->SetSolo(false);
        if (SBroadcast* broadcast = SBroadcast::GetIfExists())
            broadcast->BroadcastAllWaiting();
    }
    // The qualified name calls the operation of SCommandController; this class has a DeleteTrack
    // of its own that would otherwise be in the way.
    if (!m_Commands.SCommandController::DeleteTrack(track))
    {
        // The solo was already switched off above, so a refused deletion has to roll back to
        // restore it.
        if (soloed)
            step.RollBack();
        return false;
    }
    const SSeqTrack::TrackList& children = parent->GetChildTrackList();
    if (!children.empty())
    {
        // The one before, else (a marker or automation track there) the one after.
        const size_t before = index > 0 ? static_cast<size_t>(index - 1) : 0;
        // The list is already one shorter here. Deleting index 2 of A, B, C, D leaves A, B, D: B
        // at 1 is tried first, then D at 2. For index 0 the track that moved up to 0 is tried,
        // then the one at 1. If neither is a group or audio track, none is selected.
        const size_t after = index > 0 ? static_cast<size_t>(index) : 1;
        std::shared_ptr<SSeqTrackBase> next = before < children.size() ? children[before] : nullptr;
        if (next != nullptr && !IsGroupOrAudio(*next))
            next = after < children.size() ? children[after] : nullptr;
        if (next != nullptr && IsGroupOrAudio(*next))
            next->SetSelected(true);
    }
    step.Commit();
    return true;
}

// Applies to the first selected main audio track and returns true once there is one, even if the
// name is the one it already had.
bool SQVRCommandTracks::RenameTrack(const SString& name)
{
    SSeqTrack* track = m_Commands.GetFirstSelectedMainAudioTrack();
    if (track == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_TRACK_RENAME");
    track->SetName(name);
    step.Commit();
    return true;
}

bool SQVRCommandTracks::EnableTracks()
{
    const SSeqTrack::TrackList tracks = SelectedGroupOrAudio(Project());
    if (tracks.empty())
        return false;
    // Only a selection that is enabled throughout gets disabled. With one of three enabled the
    // state is 1, so all three end up enabled, and the next call disables them.
    const bool enable = GetTracksEnableState() != 2;
    SUndoStep step(m_Commands, "UNDO_TRACK_ENABLE");
    bool changed = false;
    // The setter stands before the || on purpose: the other way round, the first change would
    // short-circuit the rest and leave those tracks untouched.
    for (const auto& track : tracks)
        changed = track->SetEnabled(enable) || changed;
    return step.Commit(changed);
}

// Works as EnableTracks does: a mixed selection is first soloed throughout, and only a fully
// soloed one is cleared.
bool SQVRCommandTracks::SoloTracks()
{
    const SSeqTrack::TrackList tracks = SelectedGroupOrAudio(Project());
    if (tracks.empty())
        return false;
    const bool solo = GetTracksSoloState() != 2;
    SUndoStep step(m_Commands, "UNDO_TRACK_SOLO");
    bool changed = false;
    for (const auto& track : tracks)
        changed = track->SetSolo(solo) || changed;
    return step.Commit(changed);
}

// Sets the flag through SetLocked rather than on the track, so that elements are deselected before
// their track locks. The state that picks the direction comes from m_Commands.
bool SQVRCommandTracks::LockTracks()
{
    const SSeqTrack::TrackList tracks = SelectedGroupOrAudio(Project());
    if (tracks.empty())
        return false;
    const bool lock = m_Commands.GetTracksLockState() != 2;
    SUndoStep step(m_Commands, "UNDO_TRACK_LOCK");
    bool changed = false;
    for (const auto& track : tracks)
        changed = SetLocked(track, lock) || changed;
    return step.Commit(changed);
}

// Acts on the given track whatever is selected. Whether the flag really changed is passed to
// Commit, whose answer is returned.
bool SQVRCommandTracks::SetTrackEnabled(const std::shared_ptr<SSeqTrackBase>& track, bool enabled)
{
    if (track == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_TRACK_ENABLE");
    return step.Commit(track->SetEnabled(enabled));
}

bool SQVRCommandTracks::SetTrackSolo(const std::shared_ptr<SSeqTrackBase>& track, bool solo)
{
    if (track == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_TRACK_SOLO");
    return step.Commit(track->SetSolo(solo));
}

// Uses SetLocked for the same reason as LockTracks: the element selection must go before the lock.
bool SQVRCommandTracks::SetTrackLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked)
{
    if (track == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_TRACK_LOCK");
    return step.Commit(SetLocked(track, locked));
}

// The track's present parent does the move, so a track without one cannot be moved and gives
// false.
bool SQVRCommandTracks::MoveTrack(const std::shared_ptr<SSeqTrackBase>& track,
                                  const std::shared_ptr<SSeqTrackBase>& target, bool after)
{
    if (track == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_TRACK_MOVE");
    SSeqTrack* parent = track->GetParentTrack();
    const bool moved = parent != nullptr && parent->MoveChildTrack(track, target, after);
    // Committed whether or not the move succeeded; the return value alone tells the caller if the
    // track moved.
    step.Commit();
    return moved;
}

// ----- enabling queries -----

bool SQVRCommandTracks::IsEnabledDeleteTrack() const
{
    // Any lock state but 0 withholds deletion, so one locked track in a mixed selection is enough
    // to disable the command.
    return m_Commands.GetNumSelectedMainGroupOrAudioTracks() > 0 && m_Commands.GetTracksLockState() == 0;
}

// Needs exactly one selected audio track that is not a layer. Groups are not searched for, so a
// group selected alone does not enable renaming.
bool SQVRCommandTracks::IsEnabledRenameTrack() const
{
    SSeqTrack::TrackList audio;
    if (Project() != nullptr)
        Project()->GetTracks(audio, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchSelected);
    if (audio.size() != 1)
        return false;
    const auto* track = dynamic_cast<const SSeqTrack*>(audio.front().get());
    return track != nullptr && !track->IsLayerTrack();
}

// Only the number of selected tracks counts here; unlike deletion, a lock does not withhold the
// command.
bool SQVRCommandTracks::IsEnabledEnableTracks() const
{
    return m_Commands.GetNumSelectedGroupOrAudioTracks() > 0;
}

bool SQVRCommandTracks::IsEnabledSoloTracks() const
{
    return m_Commands.GetNumSelectedGroupOrAudioTracks() > 0;
}

// Must stay enabled for locked tracks, since LockTracks is also the way to unlock them.
bool SQVRCommandTracks::IsEnabledLockTracks() const
{
    return m_Commands.GetNumSelectedGroupOrAudioTracks() > 0;
}

bool SQVRCommandTracks::IsEnabledSizeTrack() const
{
    return m_Commands.GetNumSelectedGroupOrAudioTracks() > 0;
}

// One selected group with a group or audio child is enough; a group that holds only other kinds of
// tracks does not count.
bool SQVRCommandTracks::IsEnabledExpandSubTracks() const
{
    SSeqTrack::TrackList groups;
    if (Project() != nullptr)
        Project()->GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchSelected);
    for (const auto& base : groups)
        if (const auto* group = dynamic_cast<const SSeqTrack*>(base.get());
            group != nullptr && group->GetNumChildTracks(kQVRCommandControllerTracksGroupOrAudio, false) > 0)
            return true;
    return false;
}

// ----- marks and selection without an undo step -----

bool SQVRCommandTracks::SetLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked)
{
    if (track == nullptr)
        return false;
    // Unlocking skips this block and leaves the selection as it is. No undo step is opened here:
    // LockTracks and SetTrackLocked open one before they call.
    if (locked)
    {
        // A locked track's elements refuse selection changes: they are deselected first.
        DeselectElementsOf(*track);
        // Goes one level down, to the group's direct children, and skips those that are neither
        // group nor audio tracks.
        if (const auto* group = dynamic_cast<const SSeqTrack*>(track.get());
            group != nullptr && track->IsUsage(SSeqTrackBase::eUsageGroup))
            for (const auto& child : group->GetChildTrackList())
                if (IsGroupOrAudio(*child))
                    DeselectElementsOf(*child);
    }
    return track->SetLocked(locked);
}

bool SQVRCommandTracks::SelectTrack(const std::shared_ptr<SSeqTrackBase>& track, bool selected)
{
    return track != nullptr && track->SetSelected(selected);
}

// Walks a list collected beforehand, so deselecting a track does not disturb the loop. The
// excepted track keeps its state; it is not selected here.
void SQVRCommandTracks::UnselectAllTracksExcept(const std::shared_ptr<SSeqTrackBase>& track)
{
    for (const auto& other : SelectedGroupOrAudio(Project()))
        if (other != track)
            other->SetSelected(false);
}

// Null is allowed and leaves no group or audio track selected.
void SQVRCommandTracks::SelectTrackExclusive(const std::shared_ptr<SSeqTrackBase>& track)
{
    UnselectAllTracksExcept(track);
    if (track != nullptr)
        track->SetSelected(true);
}

// Null equals none of the listed tracks, so no track is spared.
void SQVRCommandTracks::UnselectAllTracks()
{
    UnselectAllTracksExcept(nullptr);
}

int SQVRCommandTracks::GetTracksEnableState() const
{
    return TriState(SelectedGroupOrAudio(Project()), [](const SSeqTrackBase& t) { return t.IsEnabled(); });
}

int SQVRCommandTracks::GetTracksSoloState() const
{
    return TriState(SelectedGroupOrAudio(Project()), [](const SSeqTrackBase& t) { return t.IsSolo(); });
}

// Looks through all group and audio tracks, selected or not, and stops at the first with a
// selected element. Null excludes no track.
bool SQVRCommandTracks::DoOtherAudioTracksHaveSelElem(const std::shared_ptr<SSeqTrackBase>& track) const
{
    SSeqTrack::TrackList tracks;
    if (Project() != nullptr)
        Project()->GetTracks(tracks, kQVRCommandControllerTracksGroupOrAudio, SSeqTrackBase::eTrackSearchAny);
    for (const auto& other : tracks)
    {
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

void SQVRCommandTracks::ExpandSubTracks()
{
    // A partial state counts as expanded here: only 0 expands, while 1 and 2 collapse.
    if (SQVRProjectController* owner = m_Commands.GetQVROwner())
    {
        SQVRViewController* view = owner->GetViewController();
        view->ExpandSubTracks(view->GetSubTracksExpandState() == 0);
    }
}

// Without an owner there is no view to ask, and the answer is 0.
long SQVRCommandTracks::GetSubTracksExpandState() const
{
    SQVRProjectController* owner = m_Commands.GetQVROwner();
    return owner != nullptr ? owner->GetViewController()->GetSubTracksExpandState() : 0;
}

void SQVRCommandTracks::SizeTrack()
{
    if (SQVRProjectController* owner = m_Commands.GetQVROwner())
    {
        SQVRViewController* view = owner->GetViewController();
        // A partial state counts the other way from ExpandSubTracks: 0 and 1 enlarge, and only 2
        // shrinks.
        view->SizeTrack(view->GetTrackSizeState() != 2);
    }
}

long SQVRCommandTracks::GetTrackSizeState() const
{
    SQVRProjectController* owner = m_Commands.GetQVROwner();
    return owner != nullptr ? owner->GetViewController()->GetTrackSizeState() : 0;
}

void SQVRCommandTracks::SetTrackHeight(eTimelineItemSetHeight type)
{
    if (SQVRProjectController* owner = m_Commands.GetQVROwner())
        owner->GetViewController()->SetTrackHeight(type);
}

// Read from a static value and not from the view controller, so it needs no owner and is the same
// for every document.
eTimelineItemSetHeight SQVRCommandTracks::GetTrackHeight() const
{
    return static_cast<eTimelineItemSetHeight>(SViewExtras::m_eHeightType);
}
