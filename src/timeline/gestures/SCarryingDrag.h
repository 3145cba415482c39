#pragma once
// What a drag that carries blocks across the lanes offers the lanes pane: the records of the
// blocks, which the drags' steps place and the lanes draw while the drag is
// live, and where they come from and go: the lane the move started in, the lane that takes
// them, where the held block's start lands and whether they show below the lowest lane. A
// move that left its lane and a drag from another window carry blocks; a move within the
// lanes keeps here only the span of what it moves, which its snapping uses. The placing of
// blocks under the pointer is the same for both and lives here: the offset that brings the
// held block under the pointer, snapped, and never before the timeline.

#include <deque>
#include <optional>

#include "foundation/types/SBitFlags.h"
#include "foundation/types/SRect.h"
#include "timeline/lanes/SMoveTimes.h"

class SDraw;
class SQVRViewController;
class SSeqTrack;
class STimelineItem;
class STimelineView;
class STrackItem;

class SCarryingDrag
{
public:
    SCarryingDrag() = default;
    SCarryingDrag(const SCarryingDrag&) = delete;
    SCarryingDrag& operator=(const SCarryingDrag&) = delete;

    /** The carried blocks; empty while none are set up. */
    SMoveRecords& GetCarried() noexcept { return m_Carried; }
    const SMoveRecords& GetCarried() const noexcept { return m_Carried; }

    /** The lane the move started in (none for a drag from another window); not owned. */
    STrackItem* GetSource() const noexcept { return m_pSource; }
    void SetSource(STrackItem* lane) noexcept { m_pSource = lane; }
    /** The lane that currently takes the blocks; none while no lane does. Not owned. */
    STrackItem* GetTarget() const noexcept { return m_pTarget; }
    void SetTarget(STrackItem* lane) noexcept { m_pTarget = lane; }
    /** The blocks were taken up to move across the lanes. */
    bool IsMovingAcross() const noexcept { return m_bMovingAcross; }
    void SetMovingAcross(bool moving) noexcept { m_bMovingAcross = moving; }
    /** Pixels from the held block's left to the press. */
    long GetGrabOffset() const noexcept { return m_lGrabOffset; }
    void SetGrabOffset(long offset) noexcept { m_lGrabOffset = offset; }
    /** Where the held block's start lands; none until a step places it. */
    const std::optional<STime>& GetDropTime() const noexcept { return m_DropTime; }
    void SetDropTime(const STime& t) noexcept { m_DropTime = t; }
    /** Whether the last step found a place for the blocks (a drag from another window asks). */
    bool HasPlace() const noexcept { return m_bHasPlace; }
    void SetHasPlace(bool placed) noexcept { m_bHasPlace = placed; }
    /** The blocks are previewed below the lowest lane. */
    bool IsShowingBlocks() const noexcept { return m_bShowingBlocks; }
    void SetShowingBlocks(bool show) noexcept { m_bShowingBlocks = show; }
    /** The earliest start and the latest end of the moving blocks; none before the first block. */
    const std::optional<STime>& GetLeftMost() const noexcept { return m_LeftMost; }
    const std::optional<STime>& GetRightMost() const noexcept { return m_RightMost; }
    void KeepLeftMost(const STime& t) noexcept
    {
        if (!m_LeftMost || t < *m_LeftMost)
            m_LeftMost = t;
    }
    void KeepRightMost(const STime& t) noexcept
    {
        if (!m_RightMost || t > *m_RightMost)
            m_RightMost = t;
    }

    /**
        Places the carried blocks on the lane where the pointer, less the grab offset, puts the
        held block (snapped, never before the timeline's start); the drop time follows and the
        blocks are repainted where they showed and where they show now. Answers the held
        block's new start; none without a held block.
    */
    std::optional<STime> PlaceOn(const STrackItem& lane, const SPoint& p, const SBitFlags& flags);
    /** Repaints, one pixel wider, where the carried blocks show on the lane. */
    void InvalidateOn(const STrackItem& lane) const;
    /** On the lane the move started in, the old places of its selected elements; on the lane that takes them, the blocks where they would land. */
    void DrawCarried(SDraw& draw, const STimelineItem* row, const SRect& clip) const;

    /** Whether the carried blocks may go into the target track, as the view controller answers; false by default. */
    virtual bool MayLandOn(SSeqTrack*, const SQVRViewController&) const { return false; }
    /** The release's one edit where the blocks show; whether it was made. Nothing by default. */
    virtual bool Land(const SPoint&) { return false; }

protected:
    virtual ~SCarryingDrag() = default;

    /**
        The offset that brings the held block's start to the pointer less the grab offset on
        the lane, snapped: the first candidate that snaps wins (the earliest start of the moving
        blocks, their latest end, then with inner set the held block's own snap times at the
        pointer); the held block notes the snap point it took.
    */
    STime SnappedOffset(const STrackItem& lane, const SPoint& p, const SBitFlags& flags, long grab, SMoveTimes& held,
                        bool inner) const;
    /** The offset raised so that none of the blocks starts before the view's start. */
    static void HoldToStart(const STimelineView* view, const std::deque<SMoveTimes>& records, STime& offset);
    /** Repaints, one pixel wider, one block on the lane at its moved place or its own. */
    static void InvalidateBlock(const STrackItem& lane, const SMoveTimes& record, bool moved);

private:
    SMoveRecords m_Carried;
    STrackItem* m_pSource = nullptr;
    STrackItem* m_pTarget = nullptr;
    bool m_bMovingAcross = false;
    long m_lGrabOffset = 0;
    std::optional<STime> m_DropTime;
    bool m_bShowingBlocks = false;
    bool m_bHasPlace = false;
    std::optional<STime> m_LeftMost;
    std::optional<STime> m_RightMost;
};
