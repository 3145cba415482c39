#include "timeline/lanes/SLanesPaneBase.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/shell/SApplicationController.h"
#include "app/snap/SSnapMgr.h"
#include "foundation/prefs/SUserPrefs.h"
#include "sequence/tracks/SSeqTrack.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/gestures/SCarryingDrag.h"
#include "timeline/gestures/SElementMoveDrag.h"
#include "timeline/gestures/SRubberBandDrag.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/lanes/STrackItem.h"

SLanesPaneBase::SLanesPaneBase() : m_bShowWave(SUserPrefs::Get()->GetShowWave()) {}

SLanesPaneBase::~SLanesPaneBase()
{
    GetDrags().Abort();
}

void SLanesPaneBase::OnShowWaveData()
{
    m_bShowWave = SUserPrefs::Get()->GetShowWave();
    Invalidate();
}

void SLanesPaneBase::WaveDataLoaded(SSoundFile* file)
{
    if (file == nullptr)
        return;
    ForEachTrackLane([&](STrackItem& lane) { lane.WaveDataLoaded(file); });
}

template <typename Act> void SLanesPaneBase::ForEachTrackLane(Act act) const
{
    for (long i = 0; i < GetItemCount(); ++i)
    {
        STimelineItem* item = GetItemFromPos(i);
        if (item->GetType() != kTimelineItemGroup && item->GetType() != kTimelineItemAudio)
            continue;
        if (auto* lane = dynamic_cast<STrackItem*>(item))
            act(*lane);
    }
}

// ----- the lanes' mouse editing -----

bool SLanesPaneBase::IsSnapOn(const SBitFlags& flags)
{
    return STimelineDrag::IsSnapOn(flags);
}

SSnapMgr* SLanesPaneBase::GetSnapMgr() const
{
    auto* controller = dynamic_cast<SQVRProjectController*>(GetController());
    return controller != nullptr ? &controller->GetSnapMgr() : nullptr;
}

bool SLanesPaneBase::FindMovePoint(unsigned long snapID, const SBitFlags& flags, STime& t) const
{
    return STimelineDrag::Snap(GetSnapMgr(), this, snapID, flags, t);
}

bool SLanesPaneBase::IsMultiTrackElementsMove(const std::shared_ptr<SSeqTrackBase>& track) const
{
    const SQVRViewController* view = GetViewController();
    return view == nullptr || !view->DoOtherAudioTracksHaveSelElem(track);
}

bool SLanesPaneBase::IsValidInsertElements(SSeqTrack* target) const
{
    const SQVRViewController* view = GetViewController();
    if (view == nullptr || m_pMoveSourceItem == nullptr)
        return false;
    auto* source = dynamic_cast<SSeqTrack*>(m_pMoveSourceItem->GetTrack().get());
    return source != nullptr && view->IsValidInsertElements(source, target, true);
}

void SLanesPaneBase::SetUpMoveElementsSameTrack(const STrackItem* except, SLaneMoveRecords& moves)
{
    ForEachTrackLane([&](STrackItem& lane) {
        if (&lane == except)
            return;
        SMoveRecords& records = moves[&lane];
        lane.SetUpMoveElementsSameTrack(records);
        if (records.IsEmpty())
            moves.erase(&lane);
    });
}

void SLanesPaneBase::CheckMoveElementsSameTrack(const STrackItem* except, STime& offset, const SLaneMoveRecords& moves)
{
    for (const auto& [lane, records] : moves)
        if (lane != except)
            lane->CheckMoveElementsSameTrack(offset, records);
}

void SLanesPaneBase::MoveElementsSameTrack(const STrackItem* except, const STime& offset, bool showMoved,
                                           SLaneMoveRecords& moves)
{
    ForEachTrackLane([&](STrackItem& lane) {
        if (&lane == except)
            return;
        if (const auto found = moves.find(&lane); found != moves.end())
            lane.MoveElementsSameTrack(offset, showMoved, found->second);
    });
}

void SLanesPaneBase::RestoreMoveElementsToOrg(SLaneMoveRecords& moves)
{
    ForEachTrackLane([&](STrackItem& lane) {
        if (const auto found = moves.find(&lane); found != moves.end())
            lane.RestoreMoveElementsToOrg(found->second);
    });
}

void SLanesPaneBase::SaveMoveElementsSameTrack(const SBitFlags&, const STime& offset, SLaneMoveRecords& moves)
{
    if (SQVRViewController* view = GetViewController())
        view->SlideSelectedElements(offset);
    CleanUpMoveElementsSameTrack(moves);
}

void SLanesPaneBase::CleanUpMoveElementsSameTrack(SLaneMoveRecords& moves)
{
    static const SMoveRecords none;
    ForEachTrackLane([&](STrackItem& lane) {
        const auto found = moves.find(&lane);
        lane.CleanUpMoveElementsSameTrack(found != moves.end() ? found->second : none);
    });
    moves.clear();
}

void SLanesPaneBase::CleanUpMoveElementsSameTrack()
{
    if (GetDrags().GetActiveAs<SElementMoveDrag>() != nullptr)
        GetDrags().Abort();
    SLaneMoveRecords none;
    CleanUpMoveElementsSameTrack(none);
}

void SLanesPaneBase::SelectElementsInRect(const SRect& rect)
{
    ForEachTrackLane([&](STrackItem& lane) { lane.SelectElementsInRect(rect); });
}

void SLanesPaneBase::DrawSelectRect(bool on, const SPoint& anchor)
{
    if (on)
        GetDrags().Begin(std::make_unique<SRubberBandDrag>(*this), anchor, SBitFlags());
    else if (GetDrags().GetActiveAs<SRubberBandDrag>() != nullptr)
        GetDrags().Abort();
}

bool SLanesPaneBase::IsSelectRect() const
{
    return GetDrags().GetActiveAs<SRubberBandDrag>() != nullptr;
}

const SRect& SLanesPaneBase::GetSelectRect() const
{
    static const SRect none;
    const SRubberBandDrag* band = GetDrags().GetActiveAs<SRubberBandDrag>();
    return band != nullptr ? band->GetRect() : none;
}

void SLanesPaneBase::SetPlayheadPosElemDrag(const STime& time)
{
    if (time.GetSeconds() < -STime::kTolerance)
        return;
    if (SQVRViewController* view = GetViewController())
        view->SetPlayheadPosElemDrag(time);
}

void SLanesPaneBase::SetLeftMostMovePos(const STime& t)
{
    if (m_LeftMostMovePos == STime(-1.0) || t < m_LeftMostMovePos)
        m_LeftMostMovePos = t;
}

void SLanesPaneBase::SetRightMostMovePos(const STime& t)
{
    if (m_RightMostMovePos == STime(-1.0) || t > m_RightMostMovePos)
        m_RightMostMovePos = t;
}

// ----- a move carried across lanes -----

SMoveRecords* SLanesPaneBase::GetCarried() const
{
    // A move within the lanes carries no blocks across them: its records are its lanes'.
    if (const SElementMoveDrag* move = GetDrags().GetActiveAs<SElementMoveDrag>(); move != nullptr && !move->IsAcross())
        return nullptr;
    SCarryingDrag* drag = GetDrags().GetActiveAs<SCarryingDrag>();
    return drag != nullptr ? &drag->GetCarried() : nullptr;
}

const std::deque<SMoveTimes>& SLanesPaneBase::GetMoveTimes() const
{
    static const std::deque<SMoveTimes> none;
    const SMoveRecords* carried = GetCarried();
    return carried != nullptr ? carried->m_Records : none;
}

const SMoveTimes* SLanesPaneBase::GetMoveAnchor() const
{
    const SMoveRecords* carried = GetCarried();
    return carried != nullptr ? carried->GetAnchor() : nullptr;
}

void SLanesPaneBase::EndCarry(const SMoveRecords& carried) const
{
    if (m_pDropTargetItem != nullptr)
        m_pDropTargetItem->InvalidateCarried(carried);
    InvalidateMovePosArea(carried);
}

bool SLanesPaneBase::IsValidDropAtPos(const SPoint& p, const SBitFlags& flags)
{
    InvalidateMovePosArea();
    m_bShowMoveBlocks = false;
    const SPoint at(std::max(p.x, 0L), p.y);
    for (long i = 0; i < GetItemCount(); ++i)
    {
        STimelineItem* item = GetItemFromPos(i);
        if (!item->IsShown() || !item->IsInside(at.y))
            continue;
        auto* lane = dynamic_cast<STrackItem*>(item);
        if (m_pDropTargetItem != nullptr && m_pDropTargetItem != lane)
            m_pDropTargetItem->CleanUpMoveElementsMultiTrack();
        if (lane != nullptr && lane->MoveElementsMultiTrack(at, flags))
        {
            m_pDropTargetItem = lane;
            return true;
        }
    }
    if (m_pDropTargetItem != nullptr)
    {
        m_pDropTargetItem->CleanUpMoveElementsMultiTrack();
        m_pDropTargetItem = nullptr;
    }
    if (m_pMoveSourceItem == nullptr && GetMoveAnchor() != nullptr)
    {
        const STimelineItem* item = GetItemFromPoint(at);
        if (item != nullptr && item->GetType() != kTimelineItemGroup && item->GetType() != kTimelineItemAudio)
            return false;
        m_bShowMoveBlocks = true;
        m_DropTime = PosToTime(at.x);
        FindMovePoint(m_ulSnapID, flags, m_DropTime);
        SetPlayheadPosElemDrag(m_DropTime);
        InvalidateMovePosArea();
        SQVRViewController* view = GetViewController();
        if (SQVRCommandController* commands = view != nullptr ? view->GetCommandController() : nullptr)
            commands->UnselectAllTracks();
    }
    return true;
}

SRect SLanesPaneBase::GetMoveBlockRect(const SMoveTimes& record) const
{
    const long count = GetItemCount();
    const STimelineItem* last = count > 0 ? GetItemFromPos(count - 1) : nullptr;
    const long y = last != nullptr ? last->GetTop() + last->GetHeight() : 1;
    const long x1 = TimeToPos(m_DropTime + record.m_Start);
    const long x2 = TimeToPos(m_DropTime + record.m_End);
    return SRect(x1, y, x2, y + kMoveBlockHeight);
}

void SLanesPaneBase::InvalidateMovePosArea() const
{
    if (const SMoveRecords* carried = GetCarried())
        InvalidateMovePosArea(*carried);
}

void SLanesPaneBase::InvalidateMovePosArea(const SMoveRecords& carried) const
{
    if (!m_bShowMoveBlocks)
        return;
    for (const SMoveTimes& record : carried.m_Records)
    {
        // From the lowest lane's last row, two rows more than the block, and a pixel around.
        SRect r = GetMoveBlockRect(record);
        r.Set(r.Left(), r.Top() - 1, r.Right(), r.Top() - 1 + kMoveBlockHeight + 2);
        r.InflateRect(1, 1);
        Invalidate(r);
    }
}

bool SLanesPaneBase::ShouldScroll() const
{
    if (m_bMovingElements && !GetMoveTimes().empty())
        return true;
    return STimelineViewBase::ShouldScroll();
}

// ----- the rubber band -----

bool SLanesPaneBase::OnLButtonDown(const SPoint& p, const SBitFlags& flags)
{
    if (STimelineViewBase::OnLButtonDown(p, flags))
        return true;
    if (SQVRViewController* view = GetViewController())
        view->DeselectAllElements(true);
    GetDrags().Begin(std::make_unique<SRubberBandDrag>(*this), p, flags);
    return true;
}

bool SLanesPaneBase::FinishElementMove(const SBitFlags& flags, const SMoveRecords& carried)
{
    SQVRViewController* view = GetViewController();
    const std::shared_ptr<SSeqTrackBase> source =
        m_pMoveSourceItem != nullptr ? m_pMoveSourceItem->GetTrack() : nullptr;
    const SMoveTimes* anchor = carried.GetAnchor();
    if (view == nullptr || source == nullptr || m_pDropTargetItem == nullptr || anchor == nullptr)
        return false;
    const std::shared_ptr<SSeqTrackBase> target = m_pDropTargetItem->GetTrack();
    if (target == nullptr)
        return false;
    STime earliest(-1.0);
    for (const SMoveTimes& record : carried.m_Records)
        if (earliest.GetSeconds() < -STime::kTolerance || record.m_MovedStart < earliest)
            earliest = record.m_MovedStart;
    const bool copy = (flags.m_Flags & kMouseFlagAlt) != 0;
    if (m_pDropTargetItem == m_pMoveSourceItem)
    {
        if (!copy)
            view->SlideElements(source, m_DropTime - anchor->m_Start);
        else
            view->InsertAndCutTrackElemIntoTrack(source, source, source, earliest, false);
        return true;
    }
    view->InsertAndCutTrackElemIntoTrack(source, target, target, earliest, !copy);
    return true;
}

bool SLanesPaneBase::OnLButtonUp(const SPoint& p, const SBitFlags& flags)
{
    const bool answer = STimelineViewBase::OnLButtonUp(p, flags);
    ClearLocalData();
    return answer;
}

bool SLanesPaneBase::OnRButtonDown(const SPoint& p, const SBitFlags& flags)
{
    const bool answer = STimelineViewBase::OnRButtonDown(p, flags);
    ClearLocalData();
    return answer;
}

bool SLanesPaneBase::OnInvalidEvent(const SPoint& p)
{
    const bool answer = STimelineViewBase::OnInvalidEvent(p);
    CleanUpMoveElementsSameTrack();
    ClearLocalData();
    return answer;
}

void SLanesPaneBase::ClearLocalData()
{
    GetDrags().Abort();
    m_bMovingElements = false;
    if (m_pDropTargetItem != nullptr)
    {
        m_pDropTargetItem->CleanUpMoveElementsMultiTrack();
        m_pDropTargetItem->ClearLocalData();
    }
    if (m_pMoveSourceItem != nullptr && m_pMoveSourceItem != m_pDropTargetItem)
        m_pMoveSourceItem->ClearLocalData();
    InvalidateMovePosArea();
    m_lMoveGrabOffset = 0;
    m_DropTime = -1.0;
    m_LeftMostMovePos = -1.0;
    m_RightMostMovePos = -1.0;
    m_bShowMoveBlocks = false;
    m_pDropTargetItem = nullptr;
    m_pMoveSourceItem = nullptr;
    if (SQVRViewController* view = GetViewController())
        view->ResetPlayheadElemDrag();
}

std::unique_ptr<STimelineItem> SLanesPaneBase::RemoveItem(STimelineItem* item, bool destroy)
{
    ClearLocalData();
    return STimelineViewBase::RemoveItem(item, destroy);
}

void SLanesPaneBase::RemoveAll()
{
    ClearLocalData();
    STimelineViewBase::RemoveAll();
}
