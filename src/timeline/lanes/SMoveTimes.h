#pragma once
// One moving or dropped block of a drag, and the records of one lane's blocks that a move
// gesture carries while elements or markers move.

#include <cstddef>
#include <deque>
#include <map>
#include <optional>

#include "foundation/time/STime.h"

class STrackItem;

struct SMoveTimes
{
    /** The block's start and end before the move (for a dropped block, relative to the drop time). */
    STime m_Start{0.0};
    STime m_End{0.0};
    /** Start and end after the current move offset. */
    STime m_MovedStart{0.0};
    STime m_MovedEnd{0.0};
    /** The snap point the block last snapped to; none when it did not snap. */
    std::optional<STime> m_SnappedTime;
    /** The block's own snap times, as offsets from its start. */
    std::deque<STime> m_InnerTimes;
    /** A counter kept with the record; 0 for dropped blocks. */
    unsigned long m_ulNumber = 0;
};

/** The blocks of one lane that a move carries, the one the pointer holds, and where they show. */
struct SMoveRecords
{
    std::deque<SMoveTimes> m_Records;
    /** The index of the held block; none until one is held. */
    std::optional<std::size_t> m_Anchor;
    /** The blocks show at their moved place (the pointer is in the band), else at their own. */
    bool m_bShowMoved = true;

    bool IsEmpty() const noexcept { return m_Records.empty(); }
    SMoveTimes* GetAnchor() noexcept { return m_Anchor ? &m_Records[*m_Anchor] : nullptr; }
    const SMoveTimes* GetAnchor() const noexcept { return m_Anchor ? &m_Records[*m_Anchor] : nullptr; }
    /** The last record added becomes the held one. */
    void HoldLast() noexcept { m_Anchor = m_Records.size() - 1; }
    void Clear() noexcept
    {
        m_Records.clear();
        m_Anchor.reset();
        m_bShowMoved = true;
    }
};

/** The records of every lane whose selected elements a move within the lanes carries. */
using SLaneMoveRecords = std::map<const STrackItem*, SMoveRecords>;
