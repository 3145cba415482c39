// A timeline document's volume points, the step from point to point, and the toggles at the
// playhead (a volume point, or a mix change in an assembled cue: the mix razor).

#include "app/commands/concerns/SQVRCommandVolume.h"

#include "app/commands/SQVRCommandController.h"
#include "app/commands/SUndoStep.h"
#include "foundation/prefs/SUserPrefs.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/groups/SElementGroup.h"

namespace
{
// Creates, moves, toggles and visits the points of volume and mix tracks. Direct edits take a
// track or point from the caller, while the playhead commands first find the track, from the
// selected track, mixes or elements, and then share one toggle and one stepping method. Edits are
// wrapped in an undo step, and those that set a time and value commit it before the audition
// starts. Selection is kept to one kind of item by deselecting the others after an edit or a step.
const auto kQVRCommandControllerVolumeGroupOrAudio = static_cast<SSeqTrackBase::eTrackUsage>(3);

/** What a volume edit plays: from the point to this long after m_Commands.it(before the audition's own margins). */
constexpr double kVolumeAuditionLength = 3.0;
/** How far the audition starts before the edited place and, from a stopped transport, stops after it. */

bool IsMixTrack(const SSeqTrackBase* track)
{
    return track != nullptr && track->IsUsage(SSeqTrackBase::eUsageMix);
}

/** The mix track of the element that owns the automation track; null when there is none. */
SParamTrackBase* OwnersMixTrack(const SParamTrackBase* track)
{
    // Null passes through: no track, no owning element or an owner that is not an SElementGroup
    // all end in a null result.
    const auto* owner = track != nullptr ? dynamic_cast<const SElementGroup*>(track->GetOwnerElement()) : nullptr;
    return owner != nullptr ? owner->GetMixTrack() : nullptr;
}

/** t lies after the start and before the end, each by more than the tolerance. */
bool StrictlyInside(const STime& t, const STime& start, const STime& end)
{
    return start < t && t < end;
}
} // namespace

// Elements, markers and mixes are deselected in both directions, also when the point itself is
// only being deselected. Null is harmless when deselecting.
void SQVRCommandVolume::SelectVolumePoint(const std::shared_ptr<SParamBase>& point, bool selected)
{
    if (selected)
        m_Commands.SelectParamBase(point, true);
    else if (point != nullptr)
        point->SetSelected(false);
    m_Commands.DeselectAllElements();
    m_Commands.DeselectAllMarkers();
    m_Commands.DeselectAllMixes();
}

// ----- volume points -----

bool SQVRCommandVolume::IsEnabledClearVolumeTrack() const
{
    // A lock state other than 0 withholds the command, as with deleting tracks.
    return m_Commands.GetNumSelectedGroupOrAudioTracks() > 0 && m_Commands.GetTracksLockState() == 0;
}

// Clears the volume track of each selected group or audio track in one step, so a single undo
// restores them together.
bool SQVRCommandVolume::ClearVolumeTrack()
{
    if (Project() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_VOLUME_CLEAR");
    SSeqTrack::TrackList tracks;
    Project()->GetTracks(tracks, kQVRCommandControllerVolumeGroupOrAudio, SSeqTrackBase::eTrackSearchSelected);
    for (const std::shared_ptr<SSeqTrackBase>& base : tracks)
        if (auto* track = dynamic_cast<SSeqTrack*>(base.get()))
            track->ClearVolumeTrack();
    return step.Commit();
}

// Opens no undo step, so a caller that wants the point undoable must hold one, as AddVolumePoint
// does. Returns null when the track is not a SParamTrack or refuses the point, and the selection
// then stays as it was.
std::shared_ptr<SParam> SQVRCommandVolume::AddVolumeParam(SSeqTrackBase* volumeTrack, const STime& time, float value)
{
    auto* track = dynamic_cast<SParamTrack*>(volumeTrack);
    if (track == nullptr)
        return nullptr;
    // Values outside the range are moved to its nearer end: with a range of 0 to 2, 2.5 becomes 2
    // and -1 becomes 0.
    const SRangeFloat& range = track->GetValueRange();
    const float clamped = value < range.GetStart() ? range.GetStart() : value > range.GetEnd() ? range.GetEnd() : value;
    std::shared_ptr<SParam> point = track->CreateParam(time, clamped, false);
    if (point != nullptr)
        SelectVolumePoint(point, true);
    return point;
}

bool SQVRCommandVolume::AddVolumePoint(SSeqTrackBase* volumeTrack, const STime& time, float value)
{
    SUndoStep step(m_Commands, "UNDO_VOLUME_CHANGE");
    AddVolumeParam(volumeTrack, time, value);
    // AddVolumeParam deselects these only when it made a point; repeated here, they are cleared in
    // either case.
    m_Commands.DeselectAllElements();
    m_Commands.DeselectAllMarkers();
    m_Commands.DeselectAllMixes();
    const bool stored = step.Commit();
    // For a point at 10 the audition is asked to cover 10 to 13. It comes after the commit, so the
    // step is closed before playback.
    m_Commands.AutoAudition(time, time + STime(kVolumeAuditionLength), true);
    return stored;
}

bool SQVRCommandVolume::SetVolumePoint(const std::shared_ptr<SParamBase>& point, const STime& time, float value)
{
    // A null point, a point without a value or one whose parent is not a SParamTrack falls through
    // these casts to a null track and is refused before a step is opened.
    auto* valued = dynamic_cast<SParam*>(point.get());
    auto* track = valued != nullptr ? dynamic_cast<SParamTrack*>(valued->GetParentTrack()) : nullptr;
    if (track == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_VOLUME_CHANGE");
    // Kept for the comparison at the end: limits, a taken place or the value's range may leave the
    // point as it was.
    const STime oldStart = point->GetStart(false);
    const float oldValue = valued->GetValue();

    // The target is the track's own position for the time, held within its limits, so it is
    // compared with GetStart(true). The slide gets the time as it was passed in.
    STime target = track->GetTrackPos(time, false);
    track->AdjTimeToLimits(target);
    // The slide takes a point off its track when another one already sits at the new place:
    // such a drag keeps the point where it was.
    const SParamPtr there = track->GetParam(target, SParamTrackBase::eParamAt, true);
    if (target != point->GetStart(true) && (there == nullptr || there == point))
        track->SlideParam(point, time, false);
    // The value is set even when the slide was skipped, so a drag onto another point can still
    // change the level.
    track->ChangeParamValue(*valued, value);

    // Judged by what the point holds now and not by what was asked for. A drag onto another point
    // at an unchanged level returns false, with no commit and no audition.
    const bool changed = point->GetStart(false) != oldStart || valued->GetValue() != oldValue;
    if (!changed)
        return false;
    step.Commit();
    m_Commands.AutoAudition(time, time + STime(kVolumeAuditionLength), true);
    return true;
}

// ----- the toggles at the playhead -----

bool SQVRCommandVolume::ToggleParamBaseAtPlayhead(SParamTrackBase* track)
{
    // A locked track is refused before the selection is touched.
    if (track == nullptr || track->IsLocked())
        return false;
    const STime t = m_Commands.GetPlayheadTime();
    // Has to be read before the toggle, which reverses it; it only picks the name of the undo
    // step.
    const bool present = track->GetParam(t, SParamTrackBase::eParamAt, false) != nullptr;
    const bool mix = IsMixTrack(track);
    if (mix)
        m_Commands.DeselectAllVolumePoints();
    else
        m_Commands.DeselectAllMixes();
    const char* key =
        mix ? (present ? "UNDO_MIX_REMOVE" : "UNDO_MIX_ADD") : (present ? "UNDO_VOLUME_DELETE" : "UNDO_VOLUME_CHANGE");
    SUndoStep step(m_Commands, key);
    if (!track->ToggleParam(t, false))
        return false;
    // Repeated after the toggle, so that points of the other kind are deselected whatever the
    // toggle did to the selection.
    if (mix)
        m_Commands.DeselectAllVolumePoints();
    else
        m_Commands.DeselectAllMixes();
    m_Commands.DeselectAllElements();
    m_Commands.DeselectAllMarkers();
    step.Commit();
    return true;
}

// Exactly one main track must be selected: with two it would be unclear which one gets the point.
bool SQVRCommandVolume::IsEnabledInsertVolumeAtPlayhead() const
{
    return m_Commands.GetNumSelectedMainGroupOrAudioTracks() == 1;
}

bool SQVRCommandVolume::InsertVolumeAtPlayhead()
{
    SSeqTrack* track = m_Commands.GetFirstSelectedMainGroupOrAudioTrack();
    if (track == nullptr)
        return false;
    // A track without a volume track gives null here, which the toggle answers with false.
    return ToggleParamBaseAtPlayhead(dynamic_cast<SParamTrackBase*>(track->GetVolumeTrackSP().get()));
}

SParamTrackBase* SQVRCommandVolume::RazorMixTrack(const STime& t)
{
    if (Project() == nullptr)
        return nullptr;
    const std::vector<std::shared_ptr<const SParamBase>> mixes = Project()->GetSelectedMixes();
    // Selected mixes take precedence and end the search. If none of them contains the time the
    // result is null, even when a selected element does.
    if (!mixes.empty())
    {
        // A mix from 10 to 12 qualifies at 11 but not at 10 or 12, where there is nothing to
        // divide.
        for (const std::shared_ptr<const SParamBase>& point : mixes)
            if (point->GetParentTrack() != nullptr && StrictlyInside(t, point->GetStart(false), point->GetEnd(false)))
                if (SParamTrackBase* track = OwnersMixTrack(point->GetParentTrack()))
                    return track;
        return nullptr;
    }
    const SElementList elements = Project()->GetSelectedElements();
    for (const SElementPtr& element : elements)
    {
        const auto* group = dynamic_cast<const SElementGroup*>(element.get());
        // The element being selected is not enough: its track must be selected as well.
        if (group == nullptr || group->GetTrack() == nullptr || !group->GetTrack()->IsSelected())
            continue;
        // Tolerant at both edges: a cue that starts or ends at the playhead still qualifies.
        if (group->GetStart() <= t && t <= group->GetEnd())
            if (SParamTrackBase* track = group->GetMixTrack())
                return track;
    }
    return nullptr;
}

// Runs the same search as RazorMixAtPlayhead, so both agree on the track. A locked track still
// shows as enabled here and is refused by the toggle.
bool SQVRCommandVolume::IsEnabledRazorMixAtPlayhead()
{
    return RazorMixTrack(m_Commands.GetPlayheadTime()) != nullptr;
}

bool SQVRCommandVolume::RazorMixAtPlayhead()
{
    SParamTrackBase* track = RazorMixTrack(m_Commands.GetPlayheadTime());
    return track != nullptr && ToggleParamBaseAtPlayhead(track);
}

// ----- stepping from point to point -----

SParamTrackBase* SQVRCommandVolume::NavigationTrack() const
{
    // A selected track is required even for stepping through mixes. With mixes selected, the first
    // one decides whose mix track is used; otherwise it is the volume track of the selected track.
    SSeqTrack* track = m_Commands.GetFirstSelectedMainGroupOrAudioTrack();
    if (track == nullptr || Project() == nullptr)
        return nullptr;
    const std::vector<std::shared_ptr<const SParamBase>>& mixes = Project()->GetSelectedMixes();
    if (mixes.empty())
        return dynamic_cast<SParamTrackBase*>(track->GetVolumeTrackSP().get());
    return OwnersMixTrack(mixes.front()->GetParentTrack());
}

void SQVRCommandVolume::MoveToParamBase(SParamTrackBase* track, bool previous)
{
    if (track == nullptr)
        return;
    const STime t = m_Commands.GetPlayheadTime();
    const SParamPtr point =
        track->GetParam(t, previous ? SParamTrackBase::eParamBefore : SParamTrackBase::eParamAfter, false);
    // Past the last point, or before the first, nothing happens and the present selection stays.
    if (point == nullptr)
        return;
    // Points of the same kind are deselected before the new one is selected; the reverse order
    // would deselect it again.
    if (IsMixTrack(track))
        m_Commands.DeselectAllMixes();
    else
        m_Commands.DeselectAllVolumePoints();
    track->SetOnlyParamSelected(point);
    // While the project plays the playhead stays where it is.
    m_Commands.PlayheadLocateAbsolute(point->GetStart(false), false, true);
    m_Commands.DeselectAllElements();
    m_Commands.DeselectAllMarkers();
}

void SQVRCommandVolume::MoveToPreviousParamBase(SParamTrackBase* track)
{
    MoveToParamBase(track, true);
}

void SQVRCommandVolume::MoveToNextParamBase(SParamTrackBase* track)
{
    MoveToParamBase(track, false);
}

// The track is looked up anew at each step, so a changed selection takes effect at once. A null
// track makes the step do nothing.
void SQVRCommandVolume::MoveToPreviousParam()
{
    MoveToPreviousParamBase(NavigationTrack());
}

void SQVRCommandVolume::MoveToNextParam()
{
    MoveToNextParamBase(NavigationTrack());
}

// Tells only that one main track is selected, not that a point lies in that direction; without
// one, MoveToParamBase returns with nothing changed.
bool SQVRCommandVolume::IsEnabledMoveToPreviousParam() const
{
    return m_Commands.GetNumSelectedMainGroupOrAudioTracks() == 1;
}

bool SQVRCommandVolume::IsEnabledMoveToNextParam() const
{
    return m_Commands.GetNumSelectedMainGroupOrAudioTracks() == 1;
}
