// The move of the selected elements, within the lanes or across them.

#include "timeline/gestures/SElementMoveDrag.h"

#include <algorithm>
#include <vector>

#include "app/controllers/SQVRViewController.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackItem.h"
#include "timeline/lanes/STrackItemPainter.h"

namespace
{
/** The lane's track as an editable track; null without one. */
const SSeqTrackEdit* EditOf(const STrackItem& lane)
{
    // The cast gives null both for a lane without a track and for a track of another kind, so
    // callers need one check.
    return dynamic_cast<const SSeqTrackEdit*>(lane.GetTrack().get());
}

/** A record of an element's range as it stands, not yet moved. */
SMoveTimes RecordOf(const SRangeTime& range)
{
    SMoveTimes record;
    // The moved times begin equal to the original ones, so a block drawn as moved before any step
    // still stands in its place.
    record.m_Start = record.m_MovedStart = range.GetStart();
    record.m_End = record.m_MovedEnd = range.GetEnd();
    return record;
}
} // namespace

SElementMoveDrag::SElementMoveDrag(STrackItem& lane) : SLaneDrag(lane, {kThreshold, eAxes::kEither}) {}

const SMoveRecords* SElementMoveDrag::GetLaneRecords(const STrackItem& lane) const
{
    // Looks the lane up with find, since operator[] would add an entry for a lane that moves
    // nothing.
    const auto found = m_Moves.find(&lane);
    return found != m_Moves.end() && !found->second.IsEmpty() ? &found->second : nullptr;
}

// ----- the set-up -----

void SElementMoveDrag::SetUp(STime& time)
{
    STrackItem& lane = GetLane();
    SLanesPaneBase* pane = GetPane();
    if (pane != nullptr && pane->IsMultiTrackElementsMove(lane.GetTrack()))
    {
        // This must be set before TakeUpPressed, which reads it to decide whether to hand the
        // blocks over to be carried. The records then go to GetCarried() and m_Moves stays empty.
        m_bAcross = true;
        m_bSetUp = TakeUpPressed(GetCarried(), time);
    }
    else if (TakeUpPressed(m_Moves[&lane], time))
    {
        m_bSetUp = true;
        // The other lanes are taken up only once the pressed lane has a held block, because that
        // block sets the offset for them all.
        for (STrackItem* other : pane != nullptr ? pane->GetTrackLanes() : std::vector<STrackItem*>())
        {
            if (other == &lane)
                continue;
            SMoveRecords& records = m_Moves[other];
            TakeUpOther(*other, records);
            // Entries without blocks are dropped, so the loops over m_Moves meet only lanes that
            // take part in the move.
            if (records.IsEmpty())
                m_Moves.erase(other);
        }
    }
    else
        m_Moves.erase(&lane);
    // Nothing under the press moves: the gesture does nothing more.
    m_bInert = !m_bSetUp;
}

bool SElementMoveDrag::TakeUpPressed(SMoveRecords& records, STime& time)
{
    STrackItem& lane = GetLane();
    const SSeqTrackEdit* track = EditOf(lane);
    if (track == nullptr)
        return false;
    const long press = GetPressPoint().x;
    std::optional<std::size_t> held;
    for (const SElementPtr& element : track->GetElementList())
    {
        if (!element->IsSelected())
            continue;
        const SRangeTime range = element->GetRange();
        lane.InvalidateRange(range, 1, 1);
        SMoveTimes record = RecordOf(range);
        for (const SParticle& particle : element->GetParticles())
            if (particle.m_bFirst)
                record.m_InnerTimes.push_back(particle.m_Time);
        records.m_Records.push_back(std::move(record));
        KeepLeftMost(range.GetStart());
        KeepRightMost(range.GetEnd());
        const SRect r = lane.RangeToMargin(range);
        // Both edges count as a hit. If several selected blocks lie under the press, the last one
        // in the list is held, as each hit overwrites the one before.
        if (r.Left() <= press && press <= r.Right())
        {
            held = records.m_Records.size() - 1;
            // The grab offset is in pixels from the block's left edge: a press at x 130 on a block
            // starting at x 100 gives 30.
            m_lGrab = press - r.Left();
        }
    }
    if (!held)
    {
        // Without a held block the records are emptied again, so a press beside the selected
        // elements moves nothing.
        records.Clear();
        lane.ClearLocalData();
        return false;
    }
    records.m_Anchor = held;
    if (m_bAcross)
    {
        SetGrabOffset(m_lGrab);
        lane.SetupMovingInfo();
        SetSource(&lane);
        SetMovingAcross(true);
    }
    // Reports the held block's unmoved start as the step's time, the same value StepWithin gives
    // when the blocks return to their places.
    time = records.m_Records[*held].m_Start;
    lane.RefreshSnapPoints();
    return true;
}

void SElementMoveDrag::TakeUpOther(STrackItem& lane, SMoveRecords& records)
{
    const SSeqTrackEdit* track = EditOf(lane);
    if (lane.GetHeader() == nullptr || track == nullptr || lane.GetTrack()->IsLocked() || !records.IsEmpty())
        return;
    for (const SElementPtr& element : track->GetElementList())
    {
        if (!element->IsSelected())
            continue;
        const SRangeTime range = element->GetRange();
        lane.InvalidateRange(range, 1, 1);
        // No inner times are collected here: snapping is worked out from the pressed lane's held
        // block alone.
        records.m_Records.push_back(RecordOf(range));
        KeepLeftMost(range.GetStart());
        KeepRightMost(range.GetEnd());
    }
    if (records.IsEmpty())
    {
        lane.ClearLocalData();
        return;
    }
    records.m_Anchor = 0;
}

// ----- the steps -----

void SElementMoveDrag::Step(const SPoint& p, bool first, STime& time)
{
    // The first step only sets the move up and places nothing. A release straight after it finds
    // no m_Offset, so no slide is made.
    if (first)
    {
        SetUp(time);
        return;
    }
    if (m_bInert)
        return;
    if (m_bAcross)
    {
        if (SLanesPaneBase* pane = GetPane())
            pane->IsValidDropAtPos(p, GetFlags());
        return;
    }
    StepWithin(p, time);
    if (SLanesPaneBase* pane = GetPane())
        pane->MoveTooltip(p);
}

void SElementMoveDrag::StepWithin(const SPoint& p, STime& time)
{
    STrackItem& lane = GetLane();
    SMoveRecords& own = m_Moves[&lane];
    if (lane.IsInDragBand(p))
    {
        // PlaceWithin has to run before the flag below is set: it repaints each block where it
        // showed until now, which on the first step is its original place.
        if (const std::optional<STime> placed = PlaceWithin(p, time))
            m_Offset = placed;
        own.m_bShowMoved = true;
        return;
    }
    // The blocks are already back at their places, so there is nothing to repaint until the
    // pointer returns to the band.
    if (!own.m_bShowMoved)
        return;
    // Beyond the band every lane shows its blocks back at their places.
    for (auto& [other, records] : m_Moves)
    {
        for (const SMoveTimes& record : records.m_Records)
        {
            // Both places need a repaint: the original one, where the block shows again, and the
            // moved one, which it leaves.
            InvalidateBlock(*other, record, false);
            InvalidateBlock(*other, record, true);
        }
        // The moved times and m_Offset keep their last values; this flag is what stops
        // FinishWithin from sliding when the release comes outside the band.
        records.m_bShowMoved = false;
    }
    if (const SMoveTimes* held = own.GetAnchor())
        time = held->m_Start;
}

std::optional<STime> SElementMoveDrag::PlaceWithin(const SPoint& p, STime& time)
{
    STrackItem& lane = GetLane();
    SMoveRecords& own = m_Moves[&lane];
    SMoveTimes* held = own.GetAnchor();
    if (held == nullptr)
        return std::nullopt;
    STime offset = SnappedOffset(lane, p, GetFlags(), m_lGrab, *held, false);
    // No lane's block may start before the timeline.
    for (const auto& [other, records] : m_Moves)
        HoldToStart(other->GetView(), records.m_Records, offset);
    // The offset is settled for all lanes before any block is placed, so the blocks keep their
    // distances. It is added to the original times, not to the last moved ones, so steps do not
    // add up: at 1.5 s, a block from 4 s to 6 s shows from 5.5 s to 7.5 s, however often this
    // runs.
    const auto place = [&](const STrackItem& at, SMoveRecords& records) {
        for (SMoveTimes& record : records.m_Records)
        {
            // The old place must be repainted before the moved times are overwritten, as it can no
            // longer be found afterwards.
            InvalidateBlock(at, record, records.m_bShowMoved);
            record.m_MovedStart = record.m_Start + offset;
            record.m_MovedEnd = record.m_End + offset;
            InvalidateBlock(at, record, true);
        }
    };
    place(lane, own);
    time = held->m_MovedStart;
    for (auto& [other, records] : m_Moves)
        if (other != &lane)
        {
            place(*other, records);
            records.m_bShowMoved = true;
        }
    return offset;
}

// ----- what the lanes show -----

void SElementMoveDrag::DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const
{
    if (IsMovingAcross())
    {
        DrawCarried(draw, row, clip);
        return;
    }
    const auto* lane = dynamic_cast<const STrackItem*>(row);
    if (const SMoveRecords* records = lane != nullptr ? GetLaneRecords(*lane) : nullptr)
    {
        // The old places are drawn first, so that the moving blocks lie on top where the two
        // overlap.
        lane->Painter().DrawOldMoveBlocks(draw, clip);
        lane->Painter().DrawNewMoveBlocks(draw, clip, *records, records->m_bShowMoved);
    }
}

bool SElementMoveDrag::IsMovingContentsOf(const STimelineItem& row) const
{
    const SMoveRecords* records = IsOwnLane(&row) ? GetLaneRecords(GetLane()) : nullptr;
    return records != nullptr && records->m_bShowMoved;
}

STimelineDrag::eRowCursor SElementMoveDrag::GetRowCursor(const STimelineItem& row, const SPoint&) const
{
    const auto* lane = dynamic_cast<const STrackItem*>(&row);
    if (IsMovingAcross() || (lane != nullptr && GetLaneRecords(*lane) != nullptr))
        return eRowCursor::kOpenHand;
    return eRowCursor::kRow;
}

bool SElementMoveDrag::MayLandOn(SSeqTrack* target, const SQVRViewController& view) const
{
    const STrackItem* lane = GetSource();
    auto* source = lane != nullptr ? dynamic_cast<SSeqTrack*>(lane->GetTrack().get()) : nullptr;
    return source != nullptr && view.IsValidInsertElements(source, target, true);
}

// ----- the release and the abort -----

void SElementMoveDrag::ReleaseLanes()
{
    const SLanesPaneBase* pane = GetPane();
    for (STrackItem* lane : pane != nullptr ? pane->GetTrackLanes() : std::vector<STrackItem*>{&GetLane()})
    {
        // Lanes without records skip the repaint but still have their local data cleared. The
        // records are read here, before the final clear() drops the places to repaint.
        if (const auto found = m_Moves.find(lane); found != m_Moves.end())
            for (const SMoveTimes& record : found->second.m_Records)
                InvalidateBlock(*lane, record, found->second.m_bShowMoved);
        lane->ClearLocalData();
    }
    m_Moves.clear();
}

void SElementMoveDrag::FinishWithin(const SPoint& p)
{
    STrackItem& lane = GetLane();
    // This reference points into m_Moves, which ReleaseLanes empties, so it must not be used after
    // that call.
    const SMoveRecords& own = m_Moves[&lane];
    // The blocks were placed since the set-up and show at their moved place: one slide of them all.
    if (!own.IsEmpty() && m_Offset.has_value() && own.m_bShowMoved)
        if (SQVRViewController* view = lane.GetViewController())
            view->SlideSelectedElements(*m_Offset);
    ReleaseLanes();
    if (SLanesPaneBase* pane = GetPane())
        pane->SetShiftClickAnchor(p);
}

bool SElementMoveDrag::Land(const SPoint&)
{
    SQVRViewController* view = GetLane().GetViewController();
    const STrackItem* sourceLane = GetSource();
    const STrackItem* targetLane = GetTarget();
    const std::shared_ptr<SSeqTrackBase> source = sourceLane != nullptr ? sourceLane->GetTrack() : nullptr;
    const SMoveTimes* held = GetCarried().GetAnchor();
    // Everything the landing needs is checked before any controller call, so a false return means
    // that nothing was edited.
    if (view == nullptr || source == nullptr || targetLane == nullptr || held == nullptr || !GetDropTime())
        return false;
    const std::shared_ptr<SSeqTrackBase> target = targetLane->GetTrack();
    if (target == nullptr)
        return false;
    // The negative start value stands for "none yet" and is replaced by the first record. Moved
    // starts of 3 s, 1.5 s and 4 s take it from -1 to 3, then to 1.5, where it stays.
    STime earliest(-1.0);
    for (const SMoveTimes& record : GetCarried().m_Records)
        if (earliest.GetSeconds() < -STime::kTolerance || record.m_MovedStart < earliest)
            earliest = record.m_MovedStart;
    const bool copy = (GetFlags().m_Flags & kMouseFlagAlt) != 0;
    // Insertions take the earliest moved start as their place, and the last argument is true when
    // the source is to be cut. A plain move in its own lane is a slide by a distance instead: a
    // held block from 4 s dropped at 6.5 s slides by 2.5 s.
    if (targetLane != sourceLane)
        view->InsertAndCutTrackElemIntoTrack(source, target, target, earliest, !copy);
    else if (copy)
        view->InsertAndCutTrackElemIntoTrack(source, source, source, earliest, false);
    else
        view->SlideElements(source, *GetDropTime() - held->m_Start);
    return true;
}

void SElementMoveDrag::FinishAcross(const SPoint& p)
{
    SLanesPaneBase* pane = GetPane();
    if (pane == nullptr)
        return;
    // Only x is held to 0, so a release left of that still counts as one at the edge, while one
    // above or below the view cancels the move.
    const SPoint at(std::max(p.x, 0L), p.y);
    const SRect view = pane->GetViewRect();
    const bool outside =
        !view.IsEmpty() && !SRect(view.Left(), view.Top(), view.Right() + 1, view.Bottom() + 1).PtInRect(at);
    // Land reads the source, target, drop time and blocks after this call, so EndCarry has to
    // leave them in the drag.
    pane->EndCarry(*this);
    if (outside || !Land(p))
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
    // An inert move must be caught first: m_bAcross may be set although the set-up failed, and the
    // last branch would also set the shift-click anchor.
    if (m_bInert || lane.GetHeader() == nullptr)
    {
        // The lanes that moved blocks show them at their places again.
        if (!m_Moves.empty())
            ReleaseLanes();
    }
    else if (m_bAcross && m_bSetUp)
        FinishAcross(p);
    else
        FinishWithin(p);
    lane.ClearLocalData();
}

void SElementMoveDrag::OnAbort()
{
    STrackItem& lane = GetLane();
    lane.Invalidate();
    // Both kinds of move are ended here without asking which one ran: ReleaseLanes drops the
    // blocks held per lane, EndCarry ends the carrying.
    ReleaseLanes();
    if (SLanesPaneBase* pane = GetPane())
    {
        pane->EndCarry(*this);
        pane->ClearLocalData();
    }
}
