/*
 * Hands a package file to the updater and returns its answer.
 */
#include "app/shell/SShellStore.h"

#include "store/SUpdateMgr.h"

bool SShellStore::InstallFile(const SFileSpec& package)
{
    return SUpdateMgr::Get()->InstallFile(package, SUpdateMgr::eHandlingNone, nullptr);
}
