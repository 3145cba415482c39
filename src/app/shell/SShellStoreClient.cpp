/*
 * Forwards the shell's store calls to the updater, the account manager and the purchase browser.
 */
#include "app/shell/SShellStoreClient.h"

#include "store/SAccountMgr.h"
#include "store/SPurchaseBrowser.h"
#include "store/SUpdateMgr.h"

void SShellStoreClient::StartupUpdateCheck()
{
    SUpdateMgr::Get()->StartupUpdateCheck(false, nullptr);
}

void SShellStoreClient::StartupStoreConnect()
{
    SAccountMgr::Get()->StartupStoreConnect(nullptr);
}

void SShellStoreClient::CancelRequests()
{
    // The request running ends now, its page reported as cancelled.
    SPurchaseBrowserBase::CancelAsyncInstances();
}

void SShellStoreClient::SetAppTerminated()
{
    // A static flag, so setting it needs no account manager instance.
    SAccountMgr::s_bAppTerminated = true;
}
