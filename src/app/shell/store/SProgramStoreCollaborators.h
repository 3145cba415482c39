#pragma once

#include <vector>

#include "store/services/SStoreCollaborators.h"

/**
    What the program answers the store client: whether a host plug-in waits for music (the
    plug-in manager's link, so the store's action button sends instead of inserting), and the
    purchases handed to the content updater (install, the scan after it, the pending-download
    list). The dialogs keep the base's answers; the store's windows derive from this class.
*/
class SProgramStoreCollaborators : public SStoreCollaborators
{
public:
    bool IsHostPluginActive() override;
    bool InstallFromURL(const SString& listingURL) override;
    void AfterInstallScan() override;
    int DisplayPendingList(const std::vector<SPurchaseItemInfo>& items, juce::Component* parent) override;
};
