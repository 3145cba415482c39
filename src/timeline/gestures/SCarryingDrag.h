#pragma once
// What a drag that carries blocks across the lanes offers the lanes pane: the records of the
// blocks, which the pane's and the lanes' steps place and the lanes draw while the drag is
// live, and where they come from and go: the lane the move started in, the lane that takes
// them, where the held block's start lands and whether they show below the lowest lane. A
// move that left its lane and a drag from another window carry blocks; a move within the
// lanes keeps here only the span of what it moves, which its snapping uses.

#include <optional>

#include "timeline/lanes/SMoveTimes.h"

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

protected:
    ~SCarryingDrag() = default;

private:
    SMoveRecords m_Carried;
    STrackItem* m_pSource = nullptr;
    STrackItem* m_pTarget = nullptr;
    bool m_bMovingAcross = false;
    long m_lGrabOffset = 0;
    std::optional<STime> m_DropTime;
    bool m_bShowingBlocks = false;
    std::optional<STime> m_LeftMost;
    std::optional<STime> m_RightMost;
};
