#pragma once

#include "foundation/messaging/SChanges.h"

/**
    Raises the change-suspend counter of the change records for a scope and lowers it again at
    its end, on every path: bulk rebuilds and copies announce nothing while it lives. Main
    thread only.
*/
class SStSuspendChanges
{
public:
    SStSuspendChanges() { ++SChanges::m_ulSuspendChanges; }
    ~SStSuspendChanges() { --SChanges::m_ulSuspendChanges; }
    SStSuspendChanges(const SStSuspendChanges&) = delete;
    SStSuspendChanges& operator=(const SStSuspendChanges&) = delete;
};
