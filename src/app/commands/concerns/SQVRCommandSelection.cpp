// A timeline document's element selection from the menus, keys and timeline, and the nudges
// that move the selection by a frame or a second as one undo step.

#include "app/commands/concerns/SQVRCommandSelection.h"

#include <algorithm>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/commands/SUndoStep.h"
#include "foundation/time/STimeParser.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParamBase.h"
#include "sequence/automation/SParamTrackBase.h"

namespace
{
// SelectToEnd, IsEnabledSelectToEnd and SelectAllElementsExclusive all hand this value to
// GetTracks, so they search the same set of tracks; a change here shifts the menu's enabled state
// together with the commands.
const auto kElementTracks = static_cast<SSeqTrackBase::eTrackUsage>(7);
const auto kQVRCommandControllerSelectionAudioAndMarkers = static_cast<SElementBase::eElementType>(15);
/** The rate a frame nudge uses when no frame rate is chosen: the time parser's own default. */
constexpr long kFallbackFrameRate = 30;
} // namespace

// A rate of zero or below falls back to 30, which also keeps the division from dividing by zero.
// At a rate of 25 the result is 0.04 s; with no usable rate it is 1/30, about 0.033 s.
STime SQVRCommandSelection::FrameLength()
{
    const long rate = STimeParser::GetActualFrameRate();
    return STime(1.0 / static_cast<double>(rate > 0 ? rate : kFallbackFrameRate));
}

// The selection methods call this last, after the elements have their new state. It leaves the
// elements alone, so a new element selection does not share the document with points or markers
// selected earlier.
void SQVRCommandSelection::DeselectOtherKinds()
{
    m_Commands.DeselectAllMarkers();
    m_Commands.DeselectAllMixes();
    m_Commands.DeselectAllVolumePoints();
}

// ----- selection -----

void SQVRCommandSelection::SelectAll()
{
    m_Commands.SelectAllElements(true);
    DeselectOtherKinds();
}

bool SQVRCommandSelection::IsEnabledDeselectAll() const
{
    return Project() != nullptr && !Project()->GetSelectedElements().empty();
}

void SQVRCommandSelection::SelectToEnd()
{
    if (Project() == nullptr)
        return;
    SSeqTrack::TrackList tracks;
    Project()->GetTracks(tracks, kElementTracks, SSeqTrackBase::eTrackSearchAny);
    for (const auto& track : tracks)
        m_Commands.SelectElementsToEnd(track.get(), false);
}

// True when some track has an unselected element listed after a selected one, so that extending
// the selection would add something. The walk stops at the first such element.
bool SQVRCommandSelection::IsEnabledSelectToEnd() const
{
    if (Project() == nullptr || Project()->GetSelectedElements().empty())
        return false;
    SSeqTrack::TrackList tracks;
    Project()->GetTracks(tracks, kElementTracks, SSeqTrackBase::eTrackSearchAny);
    for (const auto& track : tracks)
    {
        SElementList elements;
        track->GetElements(elements, kQVRCommandControllerSelectionAudioAndMarkers, SElementBase::eSearchAny);
        // Starts afresh for each track, since a selection on one track says nothing about the
        // others. With the states unselected, selected, unselected, the second element sets the
        // flag and the third returns true; with unselected, selected the track adds nothing.
        bool after = false;
        for (const SElementPtr& element : elements)
        {
            if (after && !element->IsSelected())
                return true;
            after = after || element->IsSelected();
        }
    }
    return false;
}

void SQVRCommandSelection::SelectElement(const SElementPtr& element, bool selected)
{
    // Clicking an element of a multiple selection keeps the selection: only a change of the
    // element's own state replaces it.
    if (element != nullptr && element->IsSelected() != selected)
    {
        // Clearing has to come before setting, or the element would lose the state it was just
        // given. When a selected element is passed with false, nothing stays selected.
        m_Commands.DeselectAllElements();
        element->SetSelected(selected);
    }
    DeselectOtherKinds();
}

void SQVRCommandSelection::AddToSelectionElement(const SElementPtr& element, bool selected)
{
    if (element != nullptr)
        element->SetSelected(selected);
    DeselectOtherKinds();
}

void SQVRCommandSelection::ToggleSelectionElement(const SElementPtr& element)
{
    if (element != nullptr)
        element->SetSelected(!element->IsSelected());
    DeselectOtherKinds();
}

void SQVRCommandSelection::SelectAllElements(const std::shared_ptr<SSeqTrackBase>& track)
{
    m_Commands.SelectAllElements(track, true);
    DeselectOtherKinds();
}

void SQVRCommandSelection::SelectAllElementsExclusive(const std::shared_ptr<SSeqTrackBase>& track)
{
    // A null track or one that is not an SSeqTrackEdit leaves before anything is deselected, so
    // the existing selection survives.
    if (dynamic_cast<SSeqTrackEdit*>(track.get()) == nullptr || Project() == nullptr)
        return;
    SSeqTrack::TrackList tracks;
    Project()->GetTracks(tracks, kElementTracks, SSeqTrackBase::eTrackSearchAny);
    for (const auto& other : tracks)
    {
        if (other == track)
            continue;
        SElementList selected;
        other->GetElements(selected, kQVRCommandControllerSelectionAudioAndMarkers, SElementBase::eSearchSelected);
        for (const SElementPtr& element : selected)
            element->SetSelected(false);
    }
    m_Commands.SelectAllElements(track, true);
    DeselectOtherKinds();
}

// ----- nudging -----

bool SQVRCommandSelection::IsNudgeEnabled() const
{
    // Selected mix points do not count, as NudgeElements has no branch for them. Its last branch
    // takes the first volume point without a check and depends on this test having found one of
    // the three lists filled.
    return Project() != nullptr &&
           (!Project()->GetSelectedElements().empty() || !Project()->GetSelectedMarkers().empty() ||
            !Project()->GetSelectedVolumes().empty());
}

bool SQVRCommandSelection::NudgeBackFrame()
{
    return NudgeElements(STime(0.0) - FrameLength());
}

bool SQVRCommandSelection::NudgeForwardFrame()
{
    return NudgeElements(FrameLength());
}

bool SQVRCommandSelection::NudgeBackHalfSecond()
{
    return NudgeElements(STime(-1.0));
}

bool SQVRCommandSelection::NudgeForwardHalfSecond()
{
    return NudgeElements(STime(1.0));
}

namespace
{
/**
    The offset that keeps a selection starting at start from going before 0: a nudge past 0
    stops there, and a selection already at 0 does not move (false).
*/
bool ClampAtZero(const STime& start, STime& offset)
{
    // With a start of 0.5 and an offset of -1.0 the sum is -0.5, so the offset becomes -0.5 and
    // the selection lands on 0. With a start of 2.0 the same offset passes unchanged.
    if (!(start + offset < STime(0.0)))
        return true;
    if (start == STime(0.0))
        return false;
    offset = STime(0.0) - start;
    return true;
}
} // namespace

bool SQVRCommandSelection::NudgeElements(const STime& offset)
{
    if (!IsNudgeEnabled())
        return false;
    // Opened before the first move. The returns after a refused clamp leave without reaching
    // Commit.
    SUndoStep step(m_Commands, "UNDO_NUDGE");
    STime d = offset;
    // The project's lists belong to its selection summary, which the moves rebuild: copies.
    const SElementList elements = Project()->GetSelectedElements();
    if (!elements.empty())
    {
        // One clamped offset serves the whole selection, so the elements keep their distances when
        // the nudge is cut short at 0.
        if (!ClampAtZero(Project()->GetAudioSelectionStart(), d))
            return false;
        SElementList moving;
        std::vector<SSeqTrackEdit*> tracks;
        for (const SElementPtr& element : elements)
        {
            SSeqTrackEdit* track = element->GetTrack();
            if (track == nullptr)
                continue;
            moving.push_back(element);
            // Each track is listed once, because SlideElementGroup runs once per track with the
            // full list: three elements on two tracks make two calls, not three.
            if (std::find(tracks.begin(), tracks.end(), track) == tracks.end())
                tracks.push_back(track);
        }
        for (SSeqTrackEdit* track : tracks)
            track->SlideElementGroup(moving, d);
        // Read after the slide, so the playhead goes to the element's new start.
        m_Commands.PlayheadLocateAbsolute(elements.front()->GetStart(), false, true);
    }
    else if (const SElementList markers = Project()->GetSelectedMarkers(); !markers.empty())
    {
        // The limit and the track both come from the first marker, and a single call slides the
        // whole list.
        if (!ClampAtZero(markers.front()->GetStart(), d))
            return false;
        if (SSeqTrackEdit* track = markers.front()->GetTrack())
            track->SlideElementGroup(markers, d);
        m_Commands.PlayheadLocateAbsolute(markers.front()->GetStart(), false, true);
    }
    else
    {
        const std::vector<std::shared_ptr<const SParamBase>> points = Project()->GetSelectedVolumes();
        if (!ClampAtZero(points.front()->GetStart(false), d))
            return false;
        std::vector<const SParamBase*> moved;
        for (const std::shared_ptr<const SParamBase>& point : points)
        {
            // The target is computed from the point's current start, so a point listed twice would
            // move twice: from 3.0 with an offset of 1.0 it would end at 5.0 instead of 4.0.
            if (std::find(moved.begin(), moved.end(), point.get()) != moved.end())
                continue;
            moved.push_back(point.get());
            // A point its track refuses to move stays where it is.
            if (SParamTrackBase* track = point->GetParentTrack())
                track->SlideParam(std::const_pointer_cast<SParamBase>(point), point->GetStart(false) + d, false);
        }
    }
    // Reached even when a point was refused or an element had no track, so true means the nudge
    // was carried out, not that everything moved.
    step.Commit();
    return true;
}
