/*
 * Connects the library's store interface to the store classes. InstallStoreServices registers an
 * adapter without state of its own, whose methods forward to the account and update singletons,
 * the cookie functions or a store browser.
 */
#include "store/SStoreInstaller.h"

#include <memory>

#include "library/manager/SStoreServices.h"
#include "store/SAccountMgr.h"
#include "store/SBrowserCookie.h"
#include "store/SPurchaseBrowser.h"
#include "store/SUpdateMgr.h"

namespace {

/** The library's store interface answered by the account, a store browser per action, the updater and the cookie. */
class SStoreServicesOfStore : public SStoreServices
{
public:
    bool IsAccountLoggedIn() const override { return SAccountMgr::Get()->IsLoggedIn(); }
    void GetCartCueIDs(std::list<long>& cueIds) const override
    {
        // The cart fills a local list, whose nodes splice then moves behind the caller's entries:
        // a caller's 7 and a cart of 3 and 4 give 7, 3, 4.
        std::list<long> ids;
        SAccountMgr::Get()->GetShoppingCart().GetCueIDs(ids);
        cueIds.splice(cueIds.end(), ids);
    }
    long AddCueToCart(const SCueInfo& cue, juce::Component* window) override
    {
        return SPurchaseBrowserBase::Make()->AddCueToCart(cue, window);
    }
    long UpgradeCue(const SCueInfo& cue, juce::Component* window) override
    {
        return SPurchaseBrowserBase::Make()->UpgradeCue(cue, window);
    }
    void GetAllMusicLicenses() override { SPurchaseBrowserBase::Make()->GetAllMusicLicenses(); }
    bool InstallFile(const SFileSpec& package, int handling, juce::Component* window) override
    {
        // The plain int is cast without a range check, so callers must pass values that
        // SUpdateMgr::EHandling defines.
        return SUpdateMgr::Get()->InstallFile(package, static_cast<SUpdateMgr::EHandling>(handling), window);
    }
    long PerformStartupUpdate() override { return SUpdateMgr::Get()->PerformStartupUpdate(); }
    bool IsLoginCookiePresent() const override { return SBrowserCookie::IsCookiePresent(); }
    void DeleteLoginCookie() override { SBrowserCookie::DeleteLoginCookie(); }
};

} // namespace

void InstallStoreServices()
{
    SetStoreServices(std::make_shared<SStoreServicesOfStore>());
}
