#pragma once

class SCueBlockingInfo;
class SCueInfo;

/**
 * The process-wide cache in front of the libraries' blocking files: it hands out each cue's
 * blocking prepared for use.
 */
class SBlockingMgr
{
public:
    /** The singleton, created on first use. */
    static SBlockingMgr* Get();
    /** Deletes the singleton. */
    static void Destroy();

    /** The cue's prepared blocking, owned by the manager; null when the cue has none. */
    SCueBlockingInfo* LoadBlockingFile(const SCueInfo& cue) const;
};
