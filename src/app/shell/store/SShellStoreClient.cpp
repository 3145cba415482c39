#include "app/shell/store/SShellStoreClient.h"

#include "foundation/log/SLogFile.h"
#include "foundation/system/SLocation.h"
#include "store/account/SAccountMgr.h"
#include "store/requests/SPurchaseBrowser.h"
#include "store/update/SUpdateMgr.h"

void SShellStoreClient::StartupUpdateCheck()
{
    SUpdateMgr::Get()->StartupUpdateCheck(false, nullptr);
}

void SShellStoreClient::PerformUpdateIfRequired()
{
    SUpdateMgr::Get()->PerformUpdateIfRequired(nullptr);
}

bool SShellStoreClient::IsStoreSetUp()
{
    return !SLocation::Get()->GetURL(eUrlWebHost).IsEmpty();
}

void SShellStoreClient::StartupStoreConnect()
{
    if (!IsStoreSetUp())
    {
        SLogFile::Get()->LogDate("Store: no store is set up; no login at start");
        return;
    }
    SAccountMgr::Get()->StartupStoreConnect(nullptr);
}

void SShellStoreClient::CancelRequests()
{
    // The request running ends now, its page reported as cancelled. Its completion would be
    // delivered after the broadcaster is gone, so the listener lets go of it now, while the
    // parts it reports to still live: nothing of the request outlives the quit.
    SPurchaseBrowserBase::CancelAsyncInstances();
    SPurchaseBrowserBase::DestroyListener();
}

void SShellStoreClient::SetAppTerminated()
{
    SAccountMgr::s_bAppTerminated = true;
}
