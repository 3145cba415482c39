// The move of the selected elements, within the lanes or across them.

#include "timeline/gestures/SElementMoveDrag.h"

#include <algorithm>

#include "app/controllers/SQVRViewController.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackItem.h"

SElementMoveDrag::SElementMoveDrag(STrackItem& lane) : SLaneDrag(lane, {kThreshold, eAxes::kEither}) {}

const SMoveRecords* SElementMoveDrag::GetLaneRecords(const STrackItem& lane) const
{
    const auto found = m_Moves.find(&lane);
    return found != m_Moves.end() && !found->second.IsEmpty() ? &found->second : nullptr;
}

void SElementMoveDrag::SetUp(STime& time)
{
    STrackItem& lane = GetLane();
    SLanesPaneBase* pane = GetPane();
    if (pane != nullptr && pane->IsMultiTrackElementsMove(lane.GetTrack()))
    {
        m_bAcross = true;
        m_bSetUp = lane.SetUpMoveElements(GetPressPoint(), time, nullptr, m_lGrab);
    }
    else if (lane.SetUpMoveElements(GetPressPoint(), time, &m_Moves, m_lGrab))
    {
        m_bSetUp = true;
        if (pane != nullptr)
            pane->SetUpMoveElementsSameTrack(&lane, m_Moves);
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
    GetLane().MoveElementsSameTrack(p, time, GetFlags(), m_lGrab, m_Offset, m_Moves);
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
    pane->EndCarry(*this);
    if (outside || !pane->FinishElementMove(GetFlags(), *this))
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
        // The lanes that moved blocks show them at their places again.
        if (pane != nullptr && !m_Moves.empty())
            pane->CleanUpMoveElementsSameTrack(m_Moves);
        lane.ClearLocalData();
        return;
    }
    if (m_bAcross && m_bSetUp)
    {
        FinishAcross(p);
        lane.ClearLocalData();
        return;
    }
    SMoveRecords& own = m_Moves[&lane];
    if (!own.IsEmpty() && m_Offset.has_value() && own.m_bShowMoved)
    {
        if (pane != nullptr)
            pane->SaveMoveElementsSameTrack(GetFlags(), *m_Offset, m_Moves);
        else if (SQVRViewController* view = lane.GetViewController())
        {
            view->SlideSelectedElements(*m_Offset);
            lane.CleanUpMoveElementsSameTrack(own);
        }
    }
    else if (pane != nullptr)
        pane->CleanUpMoveElementsSameTrack(m_Moves);
    else
        lane.CleanUpMoveElementsSameTrack(own);
    m_Moves.clear();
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
        pane->CleanUpMoveElementsSameTrack(m_Moves);
        pane->EndCarry(*this);
        pane->ClearLocalData();
    }
    else
        lane.CleanUpMoveElementsSameTrack(m_Moves[&lane]);
    m_Moves.clear();
}
