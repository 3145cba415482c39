#pragma once

#include <memory>
#include <vector>

#include "assembly/kelo/KELO_New.h"

/**
    The versions of a cue for one target length: one arrangement per beginning block, in
    block order, keeping those whose search succeeds.
*/
class KeloVersions
{
public:
    KeloVersions() = default;
    KeloVersions(const KeloVersions&) = delete;
    KeloVersions& operator=(const KeloVersions&) = delete;
    virtual ~KeloVersions() = default;

    /** Rebuilds the versions and returns their number; an upper bound of 0 means target + 0.5 s. */
    long GetVersions(const SCueBlockingInfo* blocking, STime target, STime upper);
    /** Version i (0-based); null when there is none. The set keeps ownership. */
    KELO* ReturnVersion(long i) const;
    /** The name of version i's first block; empty when there is no such version. */
    SString VersionName(long i) const;
    void KillVersions() { m_Versions.clear(); }
    long GetCount() const { return static_cast<long>(m_Versions.size()); }

    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }

private:
    std::vector<std::unique_ptr<KELO>> m_Versions;
    bool m_Loop = false;
};
