// A timeline document's volume points, the step from point to point, the toggles at the
// playhead (a volume point, or a mix change in an assembled cue: the mix razor), timing control
// of the selected assembled cue, and the audition that follows these edits.

#include "app/commands/SQVRCommandController.h"

#include "app/controllers/SUndoAction.h"
#include "foundation/prefs/SUserPrefs.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/groups/SElementGroup.h"

namespace
{
// Serves as the usage filter when ClearVolumeTrack collects the selected tracks; the cast is
// needed because a plain integer does not convert to the enum.
const auto kQVRCommandControllerVolumeGroupOrAudio = static_cast<SSeqTrackBase::eTrackUsage>(3);

/** What a volume edit plays: from the point to this long after it (before the audition's own margins). */
constexpr double kVolumeAuditionLength = 3.0;
/** How far the audition starts before the edited place and, from a stopped transport, stops after it. */

bool IsMixTrack(const SSeqTrackBase* track) { return track != nullptr && track->IsUsage(SSeqTrackBase::eUsageMix); }

/** The mix track of the element that owns the automation track; null when there is none. */
SParamTrackBase* OwnersMixTrack(const SParamTrackBase* track)
{
    // An owner that is not an SElementGroup fails the cast, so its automation track counts as
    // having no mix track.
    const auto* owner = track != nullptr ? dynamic_cast<const SElementGroup*>(track->GetOwnerElement()) : nullptr;
    return owner != nullptr ? owner->GetMixTrack() : nullptr;
}

/** t lies after the start and before the end, each by more than the tolerance. */
bool StrictlyInside(const STime& t, const STime& start, const STime& end) { return start < t && t < end; }
} // namespace

// Selecting goes through SelectParamBase, while deselecting only clears the flag of the point
// itself and accepts a null one. Elements, markers and mixes are deselected in both cases, so a
// volume point does not share the selection with them.
void SQVRCommandController::SelectVolumePoint(const std::shared_ptr<SParamBase>& point, bool selected)
{
    if (selected)
        SelectParamBase(point, true);
    else if (point != nullptr)
        point->SetSelected(false);
    DeselectAllElements();
    DeselectAllMarkers();
    DeselectAllMixes();
}

// ----- volume points -----

bool SQVRCommandController::IsEnabledClearVolumeTrack() const
{
    // The lock state is 0 only when none of the selected tracks is locked; one locked track among
    // several gives 1 and already disables the command.
    return GetNumSelectedGroupOrAudioTracks() > 0 && GetTracksLockState() == 0;
}

bool SQVRCommandController::ClearVolumeTrack()
{
    if (m_pProject == nullptr)
        return false;
    // The snapshot has to be prepared before the loop, because undo returns to the state it holds.
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_VOLUME_CLEAR"));
    SSeqTrack::TrackList tracks;
    m_pProject->GetTracks(tracks, kQVRCommandControllerVolumeGroupOrAudio, SSeqTrackBase::eTrackSearchSelected);
    for (const std::shared_ptr<SSeqTrackBase>& base : tracks)
        if (auto* track = dynamic_cast<SSeqTrack*>(base.get()))
            track->ClearVolumeTrack();
    return PostProjectUndo(action);
}

// Creates a point with its value held inside the track's range and selects it: in a range from 0
// to 1, for instance, 1.4 becomes 1 and -0.2 becomes 0. The result is null when the track is not
// an SParamTrack or no point was created. No undo step is opened here; the caller brings one, as
// AddVolumePoint does.
std::shared_ptr<SParam> SQVRCommandController::AddVolumeParam(SSeqTrackBase* volumeTrack, const STime& time,
                                                              float value)
{
    auto* track = dynamic_cast<SParamTrack*>(volumeTrack);
    if (track == nullptr)
        return nullptr;
    const SRangeFloat& range = track->GetValueRange();
    const float clamped = value < range.GetStart() ? range.GetStart() : value > range.GetEnd() ? range.GetEnd() : value;
    std::shared_ptr<SParam> point = track->CreateParam(time, clamped, false);
    if (point != nullptr)
        SelectVolumePoint(point, true);
    return point;
}

bool SQVRCommandController::AddVolumePoint(SSeqTrackBase* volumeTrack, const STime& time, float value)
{
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_VOLUME_CHANGE"));
    AddVolumeParam(volumeTrack, time, value);
    DeselectAllElements();
    DeselectAllMarkers();
    DeselectAllMixes();
    const bool stored = PostProjectUndo(action);
    // Starts after the step is posted. A point at 10 s is heard from 10 to 13 s.
    AutoAudition(time, time + STime(kVolumeAuditionLength), true);
    return stored;
}

// Moves a point and changes its value as one undo step. Returns false, with nothing posted, when
// the point has no SParamTrack as its parent or when neither its start nor its value ends up
// different.
bool SQVRCommandController::SetVolumePoint(const std::shared_ptr<SParamBase>& point, const STime& time, float value)
{
    auto* valued = dynamic_cast<SParam*>(point.get());
    auto* track = valued != nullptr ? dynamic_cast<SParamTrack*>(valued->GetParentTrack()) : nullptr;
    if (track == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_VOLUME_CHANGE"));
    // Kept so that the check at the end compares what the track accepted with what was there
    // before, not with what was asked for.
    const STime oldStart = point->GetStart(false);
    const float oldValue = valued->GetValue();

    // Works out the place inside the limits beforehand, only to look for another point there;
    // SlideParam still receives the time as given.
    STime target = track->GetTrackPos(time, false);
    track->AdjTimeToLimits(target);
    // The slide takes a point off its track when another one already sits at the new place:
    // such a drag keeps the point where it was.
    const SParamPtr there = track->GetParam(target, SParamTrackBase::eParamAt, true);
    // Finding the dragged point itself at the target does not block the slide, only a different
    // one does. A blocked slide still lets the value change below go through.
    if (target != point->GetStart(true) && (there == nullptr || there == point))
        track->SlideParam(point, time, false);
    track->ChangeParamValue(*valued, value);

    const bool changed = point->GetStart(false) != oldStart || valued->GetValue() != oldValue;
    // The action goes out of scope unposted, so a drag that ends where it began adds nothing to
    // the history.
    if (!changed)
        return false;
    PostProjectUndo(action);
    AutoAudition(time, time + STime(kVolumeAuditionLength), true);
    return true;
}

// ----- the toggles at the playhead -----

bool SQVRCommandController::ToggleParamBaseAtPlayhead(SParamTrackBase* track)
{
    if (track == nullptr || track->IsLocked())
        return false;
    // Read once, so that the search for a point and the toggle work on the same time even while
    // the playhead moves.
    const STime t = GetPlayheadTime();
    // Has to be asked before the toggle, which reverses the answer: it decides whether the undo
    // name speaks of a removal.
    const bool present = track->GetParam(t, SParamTrackBase::eParamAt, false) != nullptr;
    const bool mix = IsMixTrack(track);
    if (mix)
        DeselectAllVolumePoints();
    else
        DeselectAllMixes();
    // On a mix track without a point at the playhead this gives UNDO_MIX_ADD. A new volume point
    // goes under the general UNDO_VOLUME_CHANGE.
    const char* key = mix ? (present ? "UNDO_MIX_REMOVE" : "UNDO_MIX_ADD")
                          : (present ? "UNDO_VOLUME_DELETE" : "UNDO_VOLUME_CHANGE");
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName(key));
    // When the track refuses the toggle, the prepared action is dropped without being posted.
    if (!track->ToggleParam(t, false))
        return false;
    // Repeated after the toggle, so that the other kind of point is deselected whatever the toggle
    // did to the selection.
    if (mix)
        DeselectAllVolumePoints();
    else
        DeselectAllMixes();
    DeselectAllElements();
    DeselectAllMarkers();
    PostProjectUndo(action);
    return true;
}

bool SQVRCommandController::IsEnabledInsertVolumeAtPlayhead() const
{
    // Exactly one, because InsertVolumeAtPlayhead works on the first selected track alone.
    return GetNumSelectedMainGroupOrAudioTracks() == 1;
}

bool SQVRCommandController::InsertVolumeAtPlayhead()
{
    SSeqTrack* track = GetFirstSelectedMainGroupOrAudioTrack();
    if (track == nullptr)
        return false;
    // A volume track that is missing or of another type arrives as null, which the toggle answers
    // with false.
    return ToggleParamBaseAtPlayhead(dynamic_cast<SParamTrackBase*>(track->GetVolumeTrackSP().get()));
}

// Finds the mix track to cut at t. Selected mixes take precedence over selected elements, and
// among several candidates the first that fits wins. IsEnabledRazorMixAtPlayhead and
// RazorMixAtPlayhead both ask here, so the offer and the command follow the same rule.
SParamTrackBase* SQVRCommandController::RazorMixTrack(const STime& t)
{
    if (m_pProject == nullptr)
        return nullptr;
    const std::vector<std::shared_ptr<const SParamBase>> mixes = m_pProject->GetSelectedMixes();
    if (!mixes.empty())
    {
        // A mix from 10 to 20 fits at 15 but not at 10 or 20, where its own edges lie.
        for (const std::shared_ptr<const SParamBase>& point : mixes)
            if (point->GetParentTrack() != nullptr && StrictlyInside(t, point->GetStart(false), point->GetEnd(false)))
                if (SParamTrackBase* track = OwnersMixTrack(point->GetParentTrack()))
                    return track;
        // With mixes selected but none around t, the search ends here; the selected elements are
        // not tried.
        return nullptr;
    }
    const SElementList elements = m_pProject->GetSelectedElements();
    for (const SElementPtr& element : elements)
    {
        // The cue must be an SElementGroup, and the track it lies on must be selected too, not
        // just the cue.
        const auto* group = dynamic_cast<const SElementGroup*>(element.get());
        if (group == nullptr || group->GetTrack() == nullptr || !group->GetTrack()->IsSelected())
            continue;
        // Tolerant at both edges: a cue that starts or ends at the playhead still qualifies.
        if (group->GetStart() <= t && t <= group->GetEnd())
            if (SParamTrackBase* track = group->GetMixTrack())
                return track;
    }
    return nullptr;
}

bool SQVRCommandController::IsEnabledRazorMixAtPlayhead()
{
    return RazorMixTrack(GetPlayheadTime()) != nullptr;
}

bool SQVRCommandController::RazorMixAtPlayhead()
{
    SParamTrackBase* track = RazorMixTrack(GetPlayheadTime());
    return track != nullptr && ToggleParamBaseAtPlayhead(track);
}

// ----- stepping from point to point -----

SParamTrackBase* SQVRCommandController::NavigationTrack() const
{
    SSeqTrack* track = GetFirstSelectedMainGroupOrAudioTrack();
    if (track == nullptr || m_pProject == nullptr)
        return nullptr;
    // Selected mixes switch the stepping from the volume track to the mix track of the first mix's
    // owner. A selected main track is required in both cases, although the mix track is not taken
    // from it.
    const std::vector<std::shared_ptr<const SParamBase>>& mixes = m_pProject->GetSelectedMixes();
    if (mixes.empty())
        return dynamic_cast<SParamTrackBase*>(track->GetVolumeTrackSP().get());
    return OwnersMixTrack(mixes.front()->GetParentTrack());
}

// Steps to the nearest point before or after the playhead. Since the search starts at the playhead
// and a stopped transport then moves to the point found, repeated calls walk along the track.
void SQVRCommandController::MoveToParamBase(SParamTrackBase* track, bool previous)
{
    if (track == nullptr)
        return;
    const STime t = GetPlayheadTime();
    const SParamPtr point =
        track->GetParam(t, previous ? SParamTrackBase::eParamBefore : SParamTrackBase::eParamAfter, false);
    // Past the first or last point nothing changes, so the present selection survives.
    if (point == nullptr)
        return;
    // Clears the track's own kind of point, where ToggleParamBaseAtPlayhead clears the other kind:
    // SetOnlyParamSelected is called on this one track, and points selected on other tracks have
    // to go as well.
    if (IsMixTrack(track))
        DeselectAllMixes();
    else
        DeselectAllVolumePoints();
    track->SetOnlyParamSelected(point);
    // While the project plays the playhead stays where it is.
    PlayheadLocateAbsolute(point->GetStart(false), false, true);
    DeselectAllElements();
    DeselectAllMarkers();
}

void SQVRCommandController::MoveToPreviousParamBase(SParamTrackBase* track)
{
    MoveToParamBase(track, true);
}

void SQVRCommandController::MoveToNextParamBase(SParamTrackBase* track)
{
    MoveToParamBase(track, false);
}

void SQVRCommandController::MoveToPreviousParam()
{
    MoveToPreviousParamBase(NavigationTrack());
}

void SQVRCommandController::MoveToNextParam()
{
    MoveToNextParamBase(NavigationTrack());
}

bool SQVRCommandController::IsEnabledMoveToPreviousParam() const
{
    return GetNumSelectedMainGroupOrAudioTracks() == 1;
}

bool SQVRCommandController::IsEnabledMoveToNextParam() const
{
    return GetNumSelectedMainGroupOrAudioTracks() == 1;
}

// ----- timing control of the selected assembled cue -----

SSeqElementSmart* SQVRCommandController::GetSelectedSmartElement() const
{
    // Null when nothing or more than one element is selected, or when the single one is not an
    // SSeqElementSmart. SetTimingControl then does nothing, and both queries below answer false.
    if (m_pProject == nullptr)
        return nullptr;
    const SElementList& selected = m_pProject->GetSelectedElements();
    return selected.size() == 1 ? dynamic_cast<SSeqElementSmart*>(selected.front().get()) : nullptr;
}

void SQVRCommandController::SetTimingControl(bool on)
{
    if (SSeqElementSmart* element = GetSelectedSmartElement())
        SetCustomizedOnElement(*element, on);
}

bool SQVRCommandController::IsTimingControlOn() const
{
    const SSeqElementSmart* element = GetSelectedSmartElement();
    return element != nullptr && element->IsTimingControlEnabled();
}

bool SQVRCommandController::IsTimingControlAllowed() const
{
    const SSeqElementSmart* element = GetSelectedSmartElement();
    return element != nullptr && element->IsTimingControlAllowed();
}
