/*
 * Runs the edits that span several lanes of a timeline pane: the rubber band selection, and moves
 * of elements carried from one lane to another or in from outside. The state of such an edit lives
 * in the active drag held by GetDrags(), and the accessors here read it from there on each call.
 * IsValidDropAtPos drives a carry by offering the point to the lanes and recording in the drag
 * which one accepted, or where blocks show below the rows. ClearLocalData ends an edit, so event
 * handlers let the base class act first, while removal of rows clears first.
 */
#include "timeline/lanes/SLanesPaneBase.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/snap/SSnapMgr.h"
#include "foundation/prefs/SUserPrefs.h"
#include "sequence/tracks/SSeqTrack.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/gestures/SCarryingDrag.h"
#include "timeline/gestures/SRubberBandDrag.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/lanes/STrackItem.h"

SLanesPaneBase::SLanesPaneBase() : m_bShowWave(SUserPrefs::Get()->GetShowWave()) {}

SLanesPaneBase::~SLanesPaneBase()
{
    // Aborted in the destructor body, while this class's part of the object still exists for a
    // drag that refers back to the pane.
    GetDrags().Abort();
}

void SLanesPaneBase::OnShowWaveData()
{
    // The member is a copy taken at construction, so a changed preference takes effect only
    // through this call.
    m_bShowWave = SUserPrefs::Get()->GetShowWave();
    Invalidate();
}

void SLanesPaneBase::WaveDataLoaded(SSoundFile* file)
{
    if (file == nullptr)
        return;
    ForEachTrackLane([&](STrackItem& lane) { lane.WaveDataLoaded(file); });
}

// Visits group and audio rows that really are STrackItem objects and skips the rest. The loop goes
// by index over the live list, so act must not add or remove rows.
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
    // Null when there is no controller or it is of another type; FindMovePoint passes that null on
    // to the drag's snapping.
    auto* controller = dynamic_cast<SQVRProjectController*>(GetController());
    return controller != nullptr ? &controller->GetSnapMgr() : nullptr;
}

bool SLanesPaneBase::FindMovePoint(unsigned long snapID, const SBitFlags& flags, STime& t) const
{
    return STimelineDrag::Snap(GetSnapMgr(), this, snapID, flags, t);
}

// True when the view controller finds no selected elements on other audio tracks, and also true
// without a view controller.
bool SLanesPaneBase::IsMultiTrackElementsMove(const std::shared_ptr<SSeqTrackBase>& track) const
{
    const SQVRViewController* view = GetViewController();
    return view == nullptr || !view->DoOtherAudioTracksHaveSelElem(track);
}

bool SLanesPaneBase::IsValidInsertElements(SSeqTrack* target) const
{
    const SQVRViewController* view = GetViewController();
    const SCarryingDrag* carry = GetCarryingDrag();
    // Without a view controller or a carry under way, no track is a valid target.
    return view != nullptr && carry != nullptr && carry->MayLandOn(target, *view);
}

void SLanesPaneBase::CleanUpMoveElementsSameTrack()
{
    // The drag goes first, then each track lane is cleared, including those the drag never
    // touched.
    GetDrags().Abort();
    ForEachTrackLane([](STrackItem& lane) { lane.ClearLocalData(); });
}

std::vector<STrackItem*> SLanesPaneBase::GetTrackLanes() const
{
    std::vector<STrackItem*> lanes;
    ForEachTrackLane([&](STrackItem& lane) { lanes.push_back(&lane); });
    return lanes;
}

void SLanesPaneBase::SelectElementsInRect(const SRect& rect)
{
    ForEachTrackLane([&](STrackItem& lane) { lane.SelectElementsInRect(rect); });
}

void SLanesPaneBase::DrawSelectRect(bool on, const SPoint& anchor)
{
    // Switching on starts a band without modifier flags. Switching off aborts only a drag that has
    // no item, so a drag belonging to a row carries on.
    if (on)
        GetDrags().Begin(std::make_unique<SRubberBandDrag>(*this), anchor, SBitFlags());
    else if (const STimelineDrag* drag = GetDrags().GetActive(); drag != nullptr && drag->GetItem() == nullptr)
        GetDrags().Abort();
}

void SLanesPaneBase::SetPlayheadPosElemDrag(const STime& time)
{
    // Times slightly below zero, within the tolerance, still pass; anything earlier leaves the
    // playhead alone.
    if (time.GetSeconds() < -STime::kTolerance)
        return;
    if (SQVRViewController* view = GetViewController())
        view->SetPlayheadPosElemDrag(time);
}

// ----- a move carried across lanes -----

SCarryingDrag* SLanesPaneBase::GetCarryingDrag() const
{
    // Null both when no drag is active and when the active one carries nothing. The accessors
    // below turn that into null, false, no time or an empty list.
    STimelineDrag* drag = GetDrags().GetActive();
    return drag != nullptr ? drag->GetCarrying() : nullptr;
}

const STrackItem* SLanesPaneBase::GetMoveSourceItem() const
{
    const SCarryingDrag* carry = GetCarryingDrag();
    return carry != nullptr ? carry->GetSource() : nullptr;
}

const STrackItem* SLanesPaneBase::GetDropTargetItem() const
{
    const SCarryingDrag* carry = GetCarryingDrag();
    return carry != nullptr ? carry->GetTarget() : nullptr;
}

bool SLanesPaneBase::IsMovingElements() const
{
    const SCarryingDrag* carry = GetCarryingDrag();
    return carry != nullptr && carry->IsMovingAcross();
}

bool SLanesPaneBase::IsShowMoveBlocks() const
{
    const SCarryingDrag* carry = GetCarryingDrag();
    return carry != nullptr && carry->IsShowingBlocks();
}

std::optional<STime> SLanesPaneBase::GetDropTime() const
{
    const SCarryingDrag* carry = GetCarryingDrag();
    return carry != nullptr ? carry->GetDropTime() : std::nullopt;
}

SMoveRecords* SLanesPaneBase::GetCarried() const
{
    SCarryingDrag* drag = GetCarryingDrag();
    return drag != nullptr ? &drag->GetCarried() : nullptr;
}

const std::deque<SMoveTimes>& SLanesPaneBase::GetMoveTimes() const
{
    // The static empty list gives the returned reference something to bind to without a carry.
    // Otherwise it refers to the drag's own records and must not be kept beyond the drag.
    static const std::deque<SMoveTimes> none;
    const SMoveRecords* carried = GetCarried();
    return carried != nullptr ? carried->m_Records : none;
}

const SMoveTimes* SLanesPaneBase::GetMoveAnchor() const
{
    const SMoveRecords* carried = GetCarried();
    return carried != nullptr ? carried->GetAnchor() : nullptr;
}

// Takes the carry as an argument instead of looking up the active drag. The areas are invalidated
// before the lanes drop their local data.
void SLanesPaneBase::EndCarry(const SCarryingDrag& carry) const
{
    STrackItem* target = carry.GetTarget();
    STrackItem* source = carry.GetSource();
    if (target != nullptr)
        carry.InvalidateOn(*target);
    InvalidateMovePosArea(carry);
    if (target != nullptr)
        target->ClearLocalData();
    // A move within one lane has the same source and target, which is then cleared once only.
    if (source != nullptr && source != target)
        source->ClearLocalData();
}

bool SLanesPaneBase::IsValidDropAtPos(const SPoint& p, const SBitFlags& flags)
{
    SCarryingDrag* carry = GetCarryingDrag();
    // Must come before the flag is switched off: once blocks are not showing, this call
    // invalidates nothing and the old blocks would stay on screen.
    InvalidateMovePosArea();
    if (carry != nullptr)
        carry->SetShowingBlocks(false);
    // A point left of the range counts as its start, so x = -15 becomes 0.
    const SPoint at(std::max(p.x, 0L), p.y);
    for (long i = 0; i < GetItemCount(); ++i)
    {
        STimelineItem* item = GetItemFromPos(i);
        if (!item->IsShown() || !item->IsInside(at.y))
            continue;
        auto* lane = dynamic_cast<STrackItem*>(item);
        STrackItem* target = carry != nullptr ? carry->GetTarget() : nullptr;
        // A row that is not a track lane gives a null lane, which also differs from the target, so
        // the former target is cleaned up there too.
        if (target != nullptr && target != lane)
            target->CleanUpMoveElementsMultiTrack();
        if (lane != nullptr && lane->MoveElementsMultiTrack(at, flags))
        {
            if (carry != nullptr)
                carry->SetTarget(lane);
            return true;
        }
    }
    // Reached when no lane accepted the point, so the last target must not keep its feedback or
    // stay recorded.
    if (STrackItem* target = carry != nullptr ? carry->GetTarget() : nullptr)
    {
        target->CleanUpMoveElementsMultiTrack();
        carry->SetTarget(nullptr);
    }
    // Only a carry without a source lane, and with an anchor record, shows blocks below the rows.
    if (carry != nullptr && carry->GetSource() == nullptr && GetMoveAnchor() != nullptr)
    {
        // Empty space and group or audio rows that refused the move go on to the blocks; a row of
        // another type is the one case answered with false.
        const STimelineItem* item = GetItemFromPoint(at);
        if (item != nullptr && item->GetType() != kTimelineItemGroup && item->GetType() != kTimelineItemAudio)
            return false;
        STime drop = PosToTime(at.x);
        // The result is ignored: drop is used as it comes back, snapped or not.
        FindMovePoint(m_ulSnapID, flags, drop);
        // Flag and drop time must both be set before the invalidation below, which does nothing if
        // either is missing.
        carry->SetShowingBlocks(true);
        carry->SetDropTime(drop);
        SetPlayheadPosElemDrag(drop);
        InvalidateMovePosArea();
        SQVRViewController* view = GetViewController();
        if (SQVRCommandController* commands = view != nullptr ? view->GetCommandController() : nullptr)
            commands->UnselectAllTracks();
    }
    return true;
}

SRect SLanesPaneBase::GetMoveBlockRect(const SMoveTimes& record) const
{
    return MoveBlockRectAt(record, GetDropTime());
}

// Record times are offsets from the drop. With a drop at 10 s, a record from 2 s to 5 s spans the
// positions of 12 s and 15 s; if the last row has top 120 and height 40, the block starts at y =
// 160. Without rows y is 1, and without a drop time the rectangle is empty.
SRect SLanesPaneBase::MoveBlockRectAt(const SMoveTimes& record, const std::optional<STime>& drop) const
{
    if (!drop)
        return SRect();
    const long count = GetItemCount();
    const STimelineItem* last = count > 0 ? GetItemFromPos(count - 1) : nullptr;
    const long y = last != nullptr ? last->GetTop() + last->GetHeight() : 1;
    const long x1 = TimeToPos(*drop + record.m_Start);
    const long x2 = TimeToPos(*drop + record.m_End);
    return SRect(x1, y, x2, y + kMoveBlockHeight);
}

void SLanesPaneBase::InvalidateMovePosArea() const
{
    if (GetCarried() != nullptr)
        InvalidateMovePosArea(*GetCarryingDrag());
}

void SLanesPaneBase::InvalidateMovePosArea(const SCarryingDrag& carry) const
{
    if (!carry.IsShowingBlocks() || !carry.GetDropTime())
        return;
    for (const SMoveTimes& record : carry.GetCarried().m_Records)
    {
        // From the lowest lane's last row, two rows more than the block, and a pixel around.
        SRect r = MoveBlockRectAt(record, carry.GetDropTime());
        // For a block at y = 160 with height H this gives 159 to 161 + H, and the inflation makes
        // it 158 to 162 + H.
        r.Set(r.Left(), r.Top() - 1, r.Right(), r.Top() - 1 + kMoveBlockHeight + 2);
        r.InflateRect(1, 1);
        Invalidate(r);
    }
}

bool SLanesPaneBase::ShouldScroll() const
{
    // A move across lanes that has records allows scrolling whatever the base class would answer.
    if (IsMovingElements() && !GetMoveTimes().empty())
        return true;
    return STimelineViewBase::ShouldScroll();
}

// ----- the rubber band -----

bool SLanesPaneBase::OnLButtonDown(const SPoint& p, const SBitFlags& flags)
{
    // Only a press the base class leaves unhandled clears the selection and starts a band; the
    // modifiers do not alter the deselection.
    if (STimelineViewBase::OnLButtonDown(p, flags))
        return true;
    if (SQVRViewController* view = GetViewController())
        view->DeselectAllElements(true);
    GetDrags().Begin(std::make_unique<SRubberBandDrag>(*this), p, flags);
    return true;
}

bool SLanesPaneBase::OnLButtonUp(const SPoint& p, const SBitFlags& flags)
{
    // The base class sees the release first so that the drag can finish; clearing earlier would
    // abort it instead.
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
    // Clears the lanes' own data as well, which ClearLocalData alone does not do; that call then
    // resets the playhead.
    CleanUpMoveElementsSameTrack();
    ClearLocalData();
    return answer;
}

void SLanesPaneBase::ClearLocalData()
{
    // The drag's abort takes its feedback away and lets the lanes it touched go.
    GetDrags().Abort();
    // Done even if no drag was active.
    if (SQVRViewController* view = GetViewController())
        view->ResetPlayheadElemDrag();
}

std::unique_ptr<STimelineItem> SLanesPaneBase::RemoveItem(STimelineItem* item, bool destroy)
{
    // A carry holds plain pointers to its source and target lanes, so it has to end before a row
    // can be destroyed. This ends the active drag whichever row is removed.
    ClearLocalData();
    return STimelineViewBase::RemoveItem(item, destroy);
}

void SLanesPaneBase::RemoveAll()
{
    // As in RemoveItem, the drag must let go of its lanes before they disappear.
    ClearLocalData();
    STimelineViewBase::RemoveAll();
}
