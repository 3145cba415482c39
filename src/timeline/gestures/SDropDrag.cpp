// A drag from another window over the lanes.

#include "timeline/gestures/SDropDrag.h"

#include <algorithm>

#include "app/controllers/SQVRViewController.h"
#include "timeline/framework/STimelineDrawHelper.h"
#include "timeline/lanes/STimelineViewElements.h"
#include "timeline/lanes/STrackItem.h"
#include "ui/look/SColorMgr.h"

void SDropDrag::OnStart(const SPoint&)
{
    // A drag from outside moves the playhead without leaving a ghost of it on the ruler.
    if (SQVRViewController* view = m_Pane.GetViewController())
        view->SetElementDrag(true);
}

bool SDropDrag::OnMotion(const SPoint& p)
{
    SetHasPlace(m_Pane.SLanesPaneBase::IsValidDropAtPos(p, GetFlags()));
    return HasPlace();
}

void SDropDrag::OnFinish(const SPoint&)
{
    m_Pane.EndCarry(*this);
}

void SDropDrag::OnAbort()
{
    m_Pane.EndCarry(*this);
    m_Pane.ClearLocalData();
}

void SDropDrag::DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const
{
    if (row != nullptr)
    {
        DrawCarried(draw, row, clip);
        return;
    }
    if (!IsShowingBlocks())
        return;
    const SRect view = m_Pane.GetViewRect();
    const SColorMgr& colors = SColorMgr::Get();
    for (const SMoveTimes& record : GetCarried().m_Records)
    {
        SRect block = m_Pane.GetMoveBlockRect(record);
        STimelineDrawHelper::AdjustMaxDrawRect(view, block);
        STimelineDrawHelper::DrawMoveBlock(draw, block, colors.m_ElementOutlineSelected, colors.m_ElementFill);
    }
}

bool SDropDrag::MayLandOn(SSeqTrack* target, const SQVRViewController& view) const
{
    if (m_pCue != nullptr)
        return view.IsValidInsertElements(m_pCue, target);
    if (m_pSoundFile != nullptr)
        return view.IsValidInsertElements(m_pSoundFile, target);
    if (m_pTrack != nullptr)
        return view.IsValidInsertElements(m_pTrack, target, false);
    return false;
}

bool SDropDrag::Land(const SPoint& p)
{
    SQVRViewController* view = m_Pane.GetViewController();
    const std::optional<STime>& dropTime = GetDropTime();
    if (view == nullptr || !dropTime || dropTime->GetSeconds() < -STime::kTolerance)
        return false;
    const STrackItem* targetLane = GetTarget();
    const std::shared_ptr<SSeqTrackBase> target =
        targetLane != nullptr && targetLane->GetHeader() != nullptr ? targetLane->GetTrack() : nullptr;
    const std::shared_ptr<SSeqTrackBase> position = m_Pane.GetPositionTrack(p);
    if (m_pCue != nullptr)
        return view->InsertCueIntoTrack(m_pCue, target, *dropTime, STime(-1.0), position);
    if (m_pSoundFile != nullptr)
        return view->InsertSoundFileIntoTrack(m_pSoundFile, target, *dropTime, STime(-1.0), position);
    if (m_pTrack == nullptr)
        return false;
    // The insertion places the track's elements from its own 0 on. Below the lanes the drop
    // time is that 0; a lane that took the blocks showed the first element at the drop time,
    // so its 0 lies that element's start earlier (never before the start).
    STime origin = *dropTime;
    if (targetLane != nullptr && GetCarried().GetAnchor() != nullptr)
        origin = std::max(STime(0.0), origin - GetCarried().GetAnchor()->m_Start);
    return view->InsertTrackIntoTrack(m_pTrack, target, origin, false, true, true, position, m_bFlag);
}
