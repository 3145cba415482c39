// The edge trim of one element.

#include "timeline/gestures/SEdgeTrimDrag.h"

#include <algorithm>

#include "app/controllers/SQVRViewController.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackItem.h"

SEdgeTrimDrag::SEdgeTrimDrag(STrackItem& lane, SElementPtr element, bool left)
    : SLaneDrag(lane, {kThreshold, eAxes::kHorizontal}), m_pElement(std::move(element)), m_bLeft(left)
{
}

void SEdgeTrimDrag::Step(const SPoint& p, bool, STime& time)
{
    // The lane works out the edge's place and leaves it in m_Shown; while that is empty, nothing
    // is drawn and the release makes no edit.
    GetLane().SizeElement(p, time, GetFlags(), m_pElement, m_bLeft, m_Shown);
}

void SEdgeTrimDrag::DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const
{
    if (!IsOwnLane(row) || !m_Shown)
        return;
    // Beyond the left edge or short of the right one the element grows.
    const STrackItem& lane = GetLane();
    const STime shown = *m_Shown;
    const STime edge = m_bLeft ? m_pElement->GetStart() : m_pElement->GetEnd();
    // The range runs from the smaller time to the larger, and the last argument is true when the
    // element grows. For an element from 4 s to 10 s, a left edge at 3 s gives 3 to 4 and true; a
    // right edge at 8 s gives 8 to 10 and false.
    const bool drawn = shown < edge ? lane.DrawSizeBlock(draw, clip, SRangeTime(shown, edge), m_bLeft)
                                    : lane.DrawSizeBlock(draw, clip, SRangeTime(edge, shown), !m_bLeft);
    if (const SLanesPaneBase* pane = drawn ? GetPane() : nullptr)
        pane->DrawTooltipElement(m_pElement->GetStart(), shown - m_pElement->GetStart());
}

void SEdgeTrimDrag::OnFinish(const SPoint&)
{
    STrackItem& lane = GetLane();
    if (m_Shown && lane.GetHeader() != nullptr)
    {
        const STime shown = *m_Shown;
        SQVRViewController* view = lane.GetViewController();
        if (m_bLeft)
        {
            // The min keeps the range in order should the shown edge lie past the end; the max
            // below does so for the start.
            lane.InvalidateRange(SRangeTime(std::min(shown, m_pElement->GetEnd()), m_pElement->GetEnd()), 1, 1);
            // An edge back at its old place makes no edit. The controller gets the signed
            // distance: a start moved from 4 s to 3 s sends -1 s.
            if (m_pElement->GetStart() != shown && view != nullptr)
                view->ElementExtendLeft(m_pElement, shown - m_pElement->GetStart());
        }
        else
        {
            lane.InvalidateRange(SRangeTime(m_pElement->GetStart(), std::max(shown, m_pElement->GetStart())), 1, 1);
            if (m_pElement->GetEnd() != shown && view != nullptr)
                view->ElementExtendRight(m_pElement, shown - m_pElement->GetEnd());
        }
    }
    lane.ClearLocalData();
}

void SEdgeTrimDrag::OnAbort()
{
    STrackItem& lane = GetLane();
    lane.Invalidate();
    lane.ClearLocalData();
}
