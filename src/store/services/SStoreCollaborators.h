#pragma once

#include <memory>
#include <vector>

#include "foundation/text/SString.h"
#include "store/account/SPurchaseItemInfo.h"

namespace juce
{
class Component;
}

/**
    What the store client asks of the windows and of the updater that sit outside it: the
    login and store-connect dialogs, the updater's installs and pending-download list, and the
    message boxes of a store run. This base answers as a program without those parts does:
    every dialog is cancelled, nothing installs, the pending list is declined, and messages go
    to the application's message box. Those parts, and tests, install their own.
*/
class SStoreCollaborators
{
public:
    /** The choice of the pending-download list that installs the items now. */
    static constexpr int kInstallNow = 2;

    virtual ~SStoreCollaborators() = default;

    /** The login dialog with the stored name, password and remember flag; true when it ended logged in. */
    virtual bool ShowLoginDialog(const SString& /*user*/, const SString& /*password*/, bool /*remember*/,
                                 bool /*closeOnSuccess*/, bool /*fetchLicensesAndDownloads*/)
    {
        return false;
    }
    /** Whether the start-up store-connect dialog should show. */
    virtual bool ShouldShowStoreConnect() { return false; }
    /** The start-up store-connect dialog, modal. */
    virtual void ShowStoreConnect(juce::Component* /*parent*/) {}

    /** Installs the purchase behind a listing address; true when it was installed. */
    virtual bool InstallFromURL(const SString& /*listingURL*/) { return false; }
    /** The scan after installs. */
    virtual void AfterInstallScan() {}
    /** Offers the pending items; the user's choice (kInstallNow installs them). */
    virtual int DisplayPendingList(const std::vector<SPurchaseItemInfo>& /*items*/, juce::Component* /*parent*/)
    {
        return 0;
    }

    /** Whether a host plug-in is active, so that the store action button sends instead of inserting. */
    virtual bool IsHostPluginActive() { return false; }

    /** A message of the store client's string pack with up to two parameters (type 1: OK only). */
    virtual void ShowMessage(const char* key, const SString& a = SString(), const SString& b = SString());
    /** Asks whether new purchases are downloaded now; true for OK. */
    virtual bool AskDownloadPurchases();

    /** The installed collaborators; this base until others are installed. */
    static SStoreCollaborators& Get();
    /** Installs collaborators (null restores the base). */
    static void Set(std::shared_ptr<SStoreCollaborators> collaborators);
};
