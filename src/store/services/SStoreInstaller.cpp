#include "store/services/SStoreInstaller.h"

#include <memory>

#include "library/manager/SStoreServices.h"
#include "store/account/SAccountMgr.h"
#include "store/transport/SBrowserCookie.h"
#include "store/requests/SPurchaseBrowser.h"
#include "store/update/SUpdateMgr.h"

namespace {

/** The library's store interface answered by the account, a store browser per action, the updater and the cookie. */
class SStoreServicesOfStore : public SStoreServices
{
public:
    // An account not made yet has not logged in and holds no cart: asking must not make it,
    // which would read the credential store (the core asks at quit).
    bool IsAccountLoggedIn() const override
    {
        const SAccountMgr* account = SAccountMgr::GetExisting();
        return account != nullptr && account->IsLoggedIn();
    }
    void GetCartCueIDs(std::list<long>& cueIds) const override
    {
        const SAccountMgr* account = SAccountMgr::GetExisting();
        if (account == nullptr)
            return;
        std::list<long> ids;
        account->GetShoppingCart().GetCueIDs(ids);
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
