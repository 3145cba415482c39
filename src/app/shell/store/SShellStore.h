#pragma once

#include "foundation/files/SFileSpec.h"

/**
    What the shell asks of the store and its content updater: the delayed start-up actions,
    the download window, package installs, and the end of the run. The product's store puts
    its objects behind it; until then the stand-in does nothing. A start-up store login takes
    the saved password only from the credential store, never from the preferences. Main thread.
*/
class SShellStore
{
public:
    virtual ~SShellStore() = default;

    /** The updater's start-up pass: pending updates and package files found locally. */
    virtual void StartupUpdateCheck() {}
    /** Checks for updates when automatic updates are on and the next update time has passed. */
    virtual void PerformUpdateIfRequired() {}
    /** The start-up store sequence: a silent login with the saved credentials, then its follow-ups. */
    virtual void StartupStoreConnect() {}
    /** Shows the download window when background updates run or are paused. */
    virtual void ShowDownloadsIfRunning() {}
    /** The download window's tick. */
    virtual void OnDownloadMonitorPeriodicalAction() {}
    /** Installs a content package ("twup" or "twdl"); false when it was not installed. */
    virtual bool InstallFile(const SFileSpec& package);
    /**
        The run's end begins: a store request still running is cancelled and its transfer
        stopped, while the store's parts are still there. First of the end's steps.
    */
    virtual void CancelRequests() {}
    /** The run ends: the store account side stops. */
    virtual void SetAppTerminated() {}
};
