/*
 * The base's package install goes straight to the content updater.
 */
#include "app/shell/store/SShellStore.h"

#include "store/update/SUpdateMgr.h"

bool SShellStore::InstallFile(const SFileSpec& package)
{
    return SUpdateMgr::Get()->InstallFile(package, SUpdateMgr::eHandlingNone, nullptr);
}
