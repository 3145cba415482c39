#pragma once

#include "app/shell/SShellStore.h"

/**
    The shell's store side in the real program: the start-up connection is the store account's
    start-up sequence (SAccountMgr::StartupStoreConnect, with no parent window), whose silent
    login takes the user name from the preferences and the password only from the credential
    store; the end of the run marks the account side terminated. The updater's calls keep the
    stand-in's answers until the updater takes them. Main thread.
*/
class SShellStoreClient : public SShellStore
{
public:
    void StartupStoreConnect() override;
    void CancelRequests() override;
    void SetAppTerminated() override;
};
