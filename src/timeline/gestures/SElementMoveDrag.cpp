// The move of the selected elements, within the lanes or across them.

#include "timeline/gestures/SElementMoveDrag.h"

#include <algorithm>

#include "app/controllers/SQVRViewController.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackItem.h"

SElementMoveDrag::SElementMoveDrag(STrackItem& lane) : SLaneDrag(lane, {kThreshold, eAxes::kEither}) {}

void SElementMoveDrag::SetUp(STime& time)
{
    STrackItem& lane = GetLane();
    SLanesPaneBase* pane = GetPane();
    if (pane != nullptr && pane->IsMultiTrackElementsMove(lane.GetTrack()))
    {
        m_bAcross = true;
        m_bSetUp = lane.SetUpMoveElements(GetPressPoint(), time, true, m_lGrab);
    }
    else if (lane.SetUpMoveElements(GetPressPoint(), time, false, m_lGrab))
    {
        m_bSetUp = true;
        if (pane != nullptr)
            pane->SetUpMoveElementsSameTrack(&lane);
    }
    // Nothing under the press moves: the gesture does nothing more.
    m_bInert = !m_bSetUp;
}

void SElementMoveDrag::Step(const SPoint& p, bool first, STime& time)
{
    if (first)
    {
        SetUp(time);
        return;
    }
    if (m_bInert)
        return;
    SLanesPaneBase* pane = GetPane();
    if (m_bAcross)
    {
        if (pane != nullptr)
            pane->IsValidDropAtPos(p, GetFlags());
        return;
    }
    GetLane().MoveElementsSameTrack(p, time, GetFlags(), m_lGrab, m_Offset);
    if (pane != nullptr)
        pane->MoveTooltip(p);
}

void SElementMoveDrag::FinishAcross(const SPoint& p)
{
    SLanesPaneBase* pane = GetPane();
    if (pane == nullptr)
        return;
    const SPoint at(std::max(p.x, 0L), p.y);
    const SRect view = pane->GetViewRect();
    const bool outside =
        !view.IsEmpty() && !SRect(view.Left(), view.Top(), view.Right() + 1, view.Bottom() + 1).PtInRect(at);
    if (outside || !pane->FinishElementMove(GetFlags()))
    {
        // Released outside the visible lanes, or nowhere to land: the move is cancelled.
        GetLane().Invalidate();
        pane->OnInvalidEvent(at);
        return;
    }
    pane->CleanUpMoveElementsSameTrack();
    pane->SetShiftClickAnchor(p);
}

void SElementMoveDrag::OnFinish(const SPoint& p)
{
    STrackItem& lane = GetLane();
    SLanesPaneBase* pane = GetPane();
    if (m_bInert || lane.GetHeader() == nullptr)
    {
        lane.ClearLocalData();
        return;
    }
    if (m_bAcross && m_bSetUp)
    {
        FinishAcross(p);
        lane.ClearLocalData();
        return;
    }
    if (!lane.m_MoveTimes.empty() && m_Offset.has_value() && lane.m_bShowAtNewPos)
    {
        if (pane != nullptr)
            pane->SaveMoveElementsSameTrack(GetFlags(), *m_Offset);
        else if (SQVRViewController* view = lane.GetViewController())
        {
            view->SlideSelectedElements(*m_Offset);
            lane.CleanUpMoveElementsSameTrack();
        }
    }
    else if (pane != nullptr)
        pane->CleanUpMoveElementsSameTrack();
    else
        lane.CleanUpMoveElementsSameTrack();
    if (pane != nullptr)
        pane->SetShiftClickAnchor(p);
    lane.ClearLocalData();
}

void SElementMoveDrag::OnAbort()
{
    STrackItem& lane = GetLane();
    lane.Invalidate();
    if (SLanesPaneBase* pane = GetPane())
    {
        pane->CleanUpMoveElementsSameTrack();
        pane->ClearLocalData();
    }
    else
        lane.CleanUpMoveElementsSameTrack();
}
