// The drag of the selected markers.

#include "timeline/gestures/SMarkerDrag.h"

#include "app/controllers/SQVRViewController.h"
#include "app/snap/SSnapMgr.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/framework/STimelineView.h"
#include "timeline/titles/SElementsMarkersItem.h"
#include "timeline/titles/SElementsRulerItem.h"

// Moves the selected markers together, using records of their original and moved times. Passing
// the threshold fills the records through TakeUp without moving anything; later motions go through
// Step to Place, which computes one offset from the held marker and applies it to every record.
// The m_bShowMoved flag decides which of the two times is drawn and repainted. The release passes
// the stored offset to the view controller, and both endings clear the records through LetGo.
STimelineItem* SMarkerDrag::GetItem() const noexcept
{
    return &m_Lane;
}

bool SMarkerDrag::IsHoldingContentsOf(const STimelineItem& row) const
{
    return &row == &m_Lane && !m_Carried.IsEmpty();
}

bool SMarkerDrag::IsMovingContentsOf(const STimelineItem& row) const
{
    return IsHoldingContentsOf(row) && m_Carried.m_bShowMoved;
}

void SMarkerDrag::DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const
{
    if (row != &m_Lane)
        return;
    for (const SMoveTimes& record : m_Carried.m_Records)
    {
        SRect image;
        m_Lane.GetImageRect(m_Carried.m_bShowMoved ? record.m_MovedStart : record.m_Start, image);
        m_Lane.DrawMarker(draw, static_cast<long>(record.m_ulNumber), true, clip, image, true);
    }
}

bool SMarkerDrag::Follow(const STime& t, bool answer) const
{
    // A negative time means that the step reported none, so its own answer stands. A reported time
    // makes the motion count as used, even for the step that leaves the band and answers false.
    if (t < STime(0.0))
        return answer;
    if (SQVRViewController* view = m_Lane.GetViewController())
        view->SetPlayheadPosElemDrag(t);
    return true;
}

bool SMarkerDrag::OnThresholdPassed(const SPoint&)
{
    STime t(-1.0);
    const bool answer = TakeUp(t);
    // The press held no selected marker: the gesture does nothing more.
    m_bInert = !answer;
    return Follow(t, answer);
}

bool SMarkerDrag::OnMotion(const SPoint& p)
{
    if (m_bInert)
        return false;
    STime t(-1.0);
    const bool answer = Step(p, t);
    return Follow(t, answer);
}

void SMarkerDrag::OnFinish(const SPoint& p)
{
    // The offset outlives a step beyond the band, so it is applied only while the moved places
    // show. It comes from the last placement and is not computed again from the release point.
    if (!m_bInert && m_Offset.has_value() && m_Carried.m_bShowMoved && m_Lane.InBand(p) && *m_Offset != STime(0.0))
        if (SQVRViewController* view = m_Lane.GetViewController())
            view->MoveMarkersBy(*m_Offset);
    LetGo();
}

void SMarkerDrag::OnAbort()
{
    LetGo();
}

void SMarkerDrag::LetGo()
{
    // This also holds for a press that never passed the threshold. Only a gesture that found no
    // selected marker under the press skips the playhead reset.
    const bool pressed = !m_bInert || !m_Carried.IsEmpty();
    for (const SMoveTimes& record : m_Carried.m_Records)
        m_Lane.InvalidateRect(m_Lane.FlagArea(m_Carried.m_bShowMoved ? record.m_MovedStart : record.m_Start));
    if (pressed)
        if (SQVRViewController* view = m_Lane.GetViewController())
            view->ResetPlayheadElemDrag();
    m_Carried.Clear();
}

// ----- the move -----

bool SMarkerDrag::TakeUp(STime& t)
{
    const SSeqTrackEdit* track = m_Lane.GetEditTrack();
    if (track == nullptr)
        return false;
    const long press = GetPressPoint().x;
    for (const SElementPtr& marker : track->GetElementList())
    {
        if (!marker->IsSelected())
            continue;
        SRect image;
        m_Lane.GetImageRect(marker->GetStart(), image);
        m_Lane.InvalidateRect(m_Lane.FlagArea(marker->GetStart()));
        SMoveTimes record;
        record.m_Start = record.m_MovedStart = marker->GetStart();
        record.m_End = record.m_MovedEnd = marker->GetEnd();
        // The number holds the marker's type, which DrawFeedback hands to DrawMarker.
        record.m_ulNumber = static_cast<unsigned long>(SElementsMarkersItem::TypeOf(*marker));
        m_Carried.m_Records.push_back(record);
        // Both edges of the flag count, and the first selected marker that matches stays the held
        // one where flags overlap. With the flag's left edge at 200, a press at 206 gives a grab
        // of 6.
        if (!m_Carried.m_Anchor && press >= image.Left() && press <= image.Left() + image.Width())
        {
            m_Carried.HoldLast();
            m_lGrab = press - image.Left();
        }
    }
    if (!m_Carried.m_Anchor)
    {
        m_Carried.Clear();
        return false;
    }
    t = m_Carried.GetAnchor()->m_Start;
    return true;
}

bool SMarkerDrag::Step(const SPoint& p, STime& t)
{
    if (m_Lane.InBand(p))
    {
        Place(p, t);
        m_Carried.m_bShowMoved = true;
        return true;
    }
    // Only the step that leaves the band repaints both places and sends the playhead back to the
    // held marker's start. Further motions outside change nothing.
    if (m_Carried.m_bShowMoved)
    {
        for (const SMoveTimes& record : m_Carried.m_Records)
        {
            m_Lane.InvalidateRect(m_Lane.FlagArea(record.m_MovedStart));
            m_Lane.InvalidateRect(m_Lane.FlagArea(record.m_Start));
        }
        if (const SMoveTimes* held = m_Carried.GetAnchor())
            t = held->m_Start;
    }
    m_Carried.m_bShowMoved = false;
    return false;
}

bool SMarkerDrag::Place(const SPoint& p, STime& t)
{
    const STimelineView* view = m_Lane.GetView();
    SMoveTimes* held = m_Carried.GetAnchor();
    if (view == nullptr || held == nullptr)
        return false;
    // The grab offset is measured from the flag's left edge; the marker's time lies kFlagLeft
    // further right, so the marker stays where it was under the pointer.
    STime at = m_Lane.GetTime(p.x - m_lGrab + SElementsMarkersItem::kFlagLeft);
    if (IsSnapOn(GetFlags()))
    {
        SSnapMgr* snaps = m_Lane.GetSnapMgr();
        // A snap point of another kind leaves the time as it was, and the lane's own points are
        // tried next. They are also tried when there is no snap manager.
        const SSnapItem* snap = snaps != nullptr
                                    ? snaps->FindSnap(at, kSnapAll, m_Lane.GetSnapID(), view->PixelToTime(kSnapPixels))
                                    : nullptr;
        // Of the project's snap points only the playhead's ghost draws a marker.
        if (snap != nullptr && snap->m_lKind == SElementsRulerItem::kGhostSnapKind)
            at = snap->m_Time;
        else
            SnapToLane(at);
    }
    STime offset = at - held->m_Start;
    // The offset is raised until no marker lies before the limit, which keeps the distances
    // between them. With the limit at 0 and markers at 2 s and 5 s, pulling the second to 1 s
    // gives -4 s, raised to -2 s, so they land at 0 and 3 s.
    for (const SMoveTimes& record : m_Carried.m_Records)
        if (record.m_Start + offset < view->GetMaxStartTime())
            offset = view->GetMaxStartTime() - record.m_Start;
    m_Offset = offset;
    // An unchanged place needs no repaint and reports no time. After a return into the band the
    // flags still show at their original places, so the loop must run even for the same offset.
    if (m_Carried.m_bShowMoved && held->m_MovedStart == held->m_Start + offset)
        return false;
    for (SMoveTimes& record : m_Carried.m_Records)
    {
        // The area where the flag shows now must be repainted before the moved start is
        // overwritten, or the old flag would remain on screen.
        m_Lane.InvalidateRect(m_Lane.FlagArea(m_Carried.m_bShowMoved ? record.m_MovedStart : record.m_Start));
        record.m_MovedStart = record.m_Start + offset;
        record.m_MovedEnd = record.m_End + offset;
        SRect image;
        m_Lane.GetImageRect(record.m_MovedStart, image);
        m_Lane.InvalidateRect(image);
        m_Lane.InvalidateRect(m_Lane.FlagArea(record.m_MovedStart));
    }
    t = held->m_MovedStart;
    return true;
}

bool SMarkerDrag::SnapToLane(STime& t) const
{
    const STimelineView* view = m_Lane.GetView();
    const SMoveTimes* held = m_Carried.GetAnchor();
    if (view == nullptr || held == nullptr)
        return false;
    const STime tolerance = view->PixelToTime(kSnapPixels);
    const auto near = [&](const STime& point) {
        const STime d = point > t ? point - t : t - point;
        return d < tolerance;
    };
    const SQVRViewController* controller = m_Lane.GetViewController();
    const SProjectData* project = controller != nullptr ? controller->GetProjectData() : nullptr;
    // The video's end is tested first and wins even when the marker's own start is nearer. With a
    // tolerance of 0.5 s and a time of 10.2 s, an end at 10.6 s is taken over a start at 10.1 s.
    if (project != nullptr && project->GetRefVideoRange().GetEnd() >= STime(0.0) && near(project->GetRefVideoRange().GetEnd()))
    {
        t = project->GetRefVideoRange().GetEnd();
        return true;
    }
    if (near(held->m_Start))
    {
        t = held->m_Start;
        return true;
    }
    return false;
}
