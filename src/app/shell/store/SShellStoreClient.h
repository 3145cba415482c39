#pragma once

#include "app/shell/store/SShellStore.h"

/**
    The shell's store side in the real program: the start-up connection is the store account's
    start-up sequence (SAccountMgr::StartupStoreConnect, with no parent window), whose silent
    login takes the user name from the preferences and the password only from the credential
    store; the end of the run marks the account side terminated. The updater's start-up pass
    processes the updates found locally (pending ones, package files); the automatic update
    check fetches the back end's list when automatic updates are on and the next update time
    has passed, on a thread of its own while the message loop turns, and shows the update
    window when the list offers something. An installation with no store set up (no store
    address) makes no start-up connection: there is nobody to log in to. Main thread.
*/
class SShellStoreClient : public SShellStore
{
public:
    /** Whether this installation has a store to talk to: its store address is set. */
    static bool IsStoreSetUp();

    void StartupUpdateCheck() override;
    void PerformUpdateIfRequired() override;
    void StartupStoreConnect() override;
    void CancelRequests() override;
    void SetAppTerminated() override;
};
