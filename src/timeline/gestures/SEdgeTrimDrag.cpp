// The edge trim of one element.

#include "timeline/gestures/SEdgeTrimDrag.h"

#include <algorithm>

#include "app/controllers/SQVRViewController.h"
#include "timeline/lanes/STrackItem.h"

SEdgeTrimDrag::SEdgeTrimDrag(STrackItem& lane, SElementPtr element, bool left)
    : SLaneDrag(lane, {kThreshold, eAxes::kHorizontal}), m_pElement(std::move(element)), m_bLeft(left)
{
}

void SEdgeTrimDrag::Step(const SPoint& p, bool, STime& time)
{
    GetLane().SizeElement(p, time, GetFlags(), m_pElement, m_bLeft, m_Shown);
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
            lane.InvalidateRange(SRangeTime(std::min(shown, m_pElement->GetEnd()), m_pElement->GetEnd()), 1, 1);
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
