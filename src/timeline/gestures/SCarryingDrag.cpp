// The placing of carried or moving blocks under the pointer.

#include "timeline/gestures/SCarryingDrag.h"

#include "timeline/framework/STimelineView.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackItem.h"
#include "timeline/lanes/STrackItemPainter.h"

// Works in offsets from the held block's own start. If it starts at 4 and the pointer less the
// grab gives 6, the offset is 2; a left edge of 4 then tries 6, and a snap to 6.5 makes the offset
// 2.5.
STime SCarryingDrag::SnappedOffset(const STrackItem& lane, const SPoint& p, const SBitFlags& flags, long grab,
                                   SMoveTimes& held, bool inner) const
{
    const STime t0 = lane.GetTime(p.x - grab);
    STime offset = t0 - held.m_Start;
    // Cleared first, so a step that snaps nowhere does not keep the point of the step before.
    held.m_SnappedTime.reset();
    const auto* pane = dynamic_cast<const SLanesPaneBase*>(lane.GetView());
    if (pane == nullptr)
        return offset;
    const auto trySnap = [&](const STime& candidate) {
        STime snapped = candidate;
        if (!pane->FindMovePoint(lane.GetSnapID(), flags, snapped))
            return false;
        held.m_SnappedTime = snapped;
        offset += snapped - candidate;
        return true;
    };
    const STime left = m_LeftMost.value_or(STime(0.0));
    const STime right = m_RightMost.value_or(STime(0.0));
    // The order is the priority, and the first hit ends the search. Inner times count from the
    // block's start, hence t0 + at.
    if (!trySnap(left + offset) && !trySnap(right + offset) && inner)
        for (const STime& at : held.m_InnerTimes)
            if (trySnap(t0 + at))
                break;
    return offset;
}

void SCarryingDrag::HoldToStart(const STimelineView* view, const std::deque<SMoveTimes>& records, STime& offset)
{
    const STime earliest = view != nullptr ? view->GetMaxStartTime() : STime(0.0);
    // The offset can only rise, so blocks already checked stay within the limit. Starts 2 and 5
    // with offset −3 and limit 0 give −2, placing them at 0 and 3.
    for (const SMoveTimes& record : records)
        if (record.m_Start + offset < earliest)
            offset = earliest - record.m_Start;
}

void SCarryingDrag::InvalidateBlock(const STrackItem& lane, const SMoveTimes& record, bool moved)
{
    lane.InvalidateRange(moved ? SRangeTime(record.m_MovedStart, record.m_MovedEnd) : SRangeTime(record.m_Start, record.m_End),
                         1, 1);
}

std::optional<STime> SCarryingDrag::PlaceOn(const STrackItem& lane, const SPoint& p, const SBitFlags& flags)
{
    SMoveTimes* held = m_Carried.GetAnchor();
    if (held == nullptr)
        return std::nullopt;
    // A single block offers its own snap times as well.
    STime offset = SnappedOffset(lane, p, flags, m_lGrabOffset, *held, m_Carried.m_Records.size() == 1);
    // Runs after the snapping, so the start limit wins over a snap point.
    HoldToStart(lane.GetView(), m_Carried.m_Records, offset);
    m_DropTime = held->m_Start + offset;
    // A lane that takes carried blocks always shows them where they would land.
    for (SMoveTimes& record : m_Carried.m_Records)
    {
        // Repainted before and after the change, to clear the old place and show the new one. One
        // shared offset keeps the blocks' spacing.
        InvalidateBlock(lane, record, true);
        record.m_MovedStart = record.m_Start + offset;
        record.m_MovedEnd = record.m_End + offset;
        InvalidateBlock(lane, record, true);
    }
    return held->m_MovedStart;
}

void SCarryingDrag::InvalidateOn(const STrackItem& lane) const
{
    for (const SMoveTimes& record : m_Carried.m_Records)
        InvalidateBlock(lane, record, true);
}

void SCarryingDrag::DrawCarried(SDraw& draw, const STimelineItem* row, const SRect& clip) const
{
    if (row == nullptr)
        return;
    // One lane can be both source and target; the old places are then drawn first and the new ones
    // over them.
    if (row == m_pSource)
        m_pSource->Painter().DrawOldMoveBlocks(draw, clip);
    if (row == m_pTarget)
        m_pTarget->Painter().DrawNewMoveBlocks(draw, clip, m_Carried, true);
}
