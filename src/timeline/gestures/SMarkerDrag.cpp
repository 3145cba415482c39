// The drag of the selected markers.

#include "timeline/gestures/SMarkerDrag.h"

#include "app/controllers/SQVRViewController.h"
#include "timeline/titles/SElementsMarkersItem.h"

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
    if (t < STime(0.0))
        return answer;
    if (SQVRViewController* view = m_Lane.GetViewController())
        view->SetPlayheadPosElemDrag(t);
    return true;
}

bool SMarkerDrag::OnThresholdPassed(const SPoint&)
{
    STime t(-1.0);
    const bool answer = m_Lane.SetUpMoveElements(GetPressPoint(), t, m_lGrab, m_Carried);
    // The press held no selected marker: the gesture does nothing more.
    m_bInert = !answer;
    return Follow(t, answer);
}

bool SMarkerDrag::OnMotion(const SPoint& p)
{
    if (m_bInert)
        return false;
    STime t(-1.0);
    const bool answer = m_Lane.MoveElementsSameTrack(p, t, GetFlags(), m_lGrab, m_Offset, m_Carried);
    return Follow(t, answer);
}

void SMarkerDrag::OnFinish(const SPoint& p)
{
    if (!m_bInert && m_Offset.has_value() && m_Carried.m_bShowMoved && m_Lane.InBand(p) && *m_Offset != STime(0.0))
        if (SQVRViewController* view = m_Lane.GetViewController())
            view->MoveMarkersBy(*m_Offset);
    m_Lane.EndDrag(!m_bInert, m_Carried);
    m_Carried.Clear();
}

void SMarkerDrag::OnAbort()
{
    m_Lane.EndDrag(!m_bInert, m_Carried);
    m_Carried.Clear();
}
