#pragma once
// The status record and the run-mode record that long operations take.

/** The status of an operation, filled by the callee: 0 means no error. */
struct SResult
{
    SResult() noexcept = default;
    explicit SResult(long code) noexcept : m_lErrorCode(code) {}

    /** Whether an error code is set. */
    bool IsError() const noexcept { return m_lErrorCode != 0; }

    long m_lErrorCode = 0;
};

/**
    How an operation may interact with the user. A null SRunModeInfo* means neither flag.
*/
struct SRunModeInfo
{
    /** The application was started by a host plug-in: start-up failures go to the plug-in manager. */
    bool m_bPlugInLaunch = false;
    /** Show no message boxes: operations that would ask or warn return their error instead. */
    bool m_bSilent = false;

    /** Whether message boxes may be shown for the given run mode (null allows them). */
    static bool AllowsMessages(const SRunModeInfo* mode) noexcept { return mode == nullptr || !mode->m_bSilent; }
};
