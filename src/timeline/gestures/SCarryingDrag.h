#pragma once
// What a drag that carries blocks across the lanes offers the lanes pane: the records of the
// blocks, which the pane's and the lanes' steps place and the lanes draw while the drag is
// live. A move that left its lane and a drag from another window carry blocks.

#include "timeline/lanes/SMoveTimes.h"

class SCarryingDrag
{
public:
    SCarryingDrag() = default;
    SCarryingDrag(const SCarryingDrag&) = delete;
    SCarryingDrag& operator=(const SCarryingDrag&) = delete;

    /** The carried blocks; empty while none are set up. */
    SMoveRecords& GetCarried() noexcept { return m_Carried; }
    const SMoveRecords& GetCarried() const noexcept { return m_Carried; }

protected:
    ~SCarryingDrag() = default;

private:
    SMoveRecords m_Carried;
};
