#pragma once

#include <atomic>

/**
 * The body of the library scan thread: with a library manager and database connection of its
 * own it brings the blocking files of the shared locations up to date, records where each
 * cue's files lie, and sets SLibraryMgr::s_bThreadWorkComplete when it ends (also when it was
 * stopped), which the main thread's timer turns into a reload of the cue list.
 */
class SLibMgrThrd
{
public:
    /** @param run the user-interface manager's run flag; the scan goes on while it holds. */
    explicit SLibMgrThrd(const std::atomic<bool>* run) : m_pRun(run) {}

    /** The thread body. */
    void Run() const;
    void operator()() const { Run(); }

    /**
     * Whether scans run at the lowest time-sharing priority (the default). Tests on a machine
     * kept busy by other work turn it off, or a scan would take many times its own time.
     */
    static void SetLowestPriority(bool lowest) { s_bLowestPriority = lowest; }

private:
    static inline std::atomic<bool> s_bLowestPriority{true};

    const std::atomic<bool>* m_pRun;
};
