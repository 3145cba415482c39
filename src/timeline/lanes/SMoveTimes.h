#pragma once
// One moving or dropped block of a drag, kept in double-ended queues by the lanes pane and the
// track lanes while elements move.

#include <deque>

#include "foundation/time/STime.h"

struct SMoveTimes
{
    /** The block's start and end before the move (for a dropped block, relative to the drop time). */
    STime m_Start{0.0};
    STime m_End{0.0};
    /** Start and end after the current move offset. */
    STime m_MovedStart{0.0};
    STime m_MovedEnd{0.0};
    /** The snap point the block last snapped to; −1 when none. */
    STime m_SnappedTime{-1.0};
    /** The block's own snap times, as offsets from its start. */
    std::deque<STime> m_InnerTimes;
    /** A counter kept with the record; 0 for dropped blocks. */
    unsigned long m_ulNumber = 0;
};
