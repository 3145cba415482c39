/*
 * Answers the store client by forwarding its calls to the plug-in manager and the content updater,
 * keeping no state of its own.
 */
#include "app/shell/store/SProgramStoreCollaborators.h"

#include "app/host/SPluginManager.h"
#include "store/update/SUpdateMgr.h"

bool SProgramStoreCollaborators::IsHostPluginActive()
{
    // Asked without making the manager: before any link there is none to be active.
    SPluginManagerSubBase* plugins = SPluginManagerSubBase::GetExistingInstance();
    // No manager gives false, the same answer as a manager without an active plug-in.
    return plugins != nullptr && plugins->IsPluginActive();
}

bool SProgramStoreCollaborators::InstallFromURL(const SString& listingURL)
{
    return SUpdateMgr::Get()->InstallFromURL(listingURL, true, nullptr);
}

void SProgramStoreCollaborators::AfterInstallScan()
{
    SUpdateMgr::AfterInstallScan();
}

int SProgramStoreCollaborators::DisplayPendingList(const std::vector<SPurchaseItemInfo>& items,
                                                   juce::Component* parent)
{
    return SUpdateMgr::Get()->DisplayPendingList(items, parent);
}
