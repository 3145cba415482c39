#include "app/shell/SShellStoreClient.h"

#include "store/SAccountMgr.h"

void SShellStoreClient::StartupStoreConnect()
{
    SAccountMgr::Get()->StartupStoreConnect(nullptr);
}

void SShellStoreClient::SetAppTerminated()
{
    SAccountMgr::s_bAppTerminated = true;
}
