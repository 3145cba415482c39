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
        SAccountMgr::Get()->GetShoppingCart().GetCueIDs(cueIds);
    }
    long AddCueToCart(const SCueInfo& cue, juce::Component* window) override
    {
        return SPurchaseBrowser().AddCueToCart(cue, window);
    }
    long UpgradeCue(const SCueInfo& cue, juce::Component* window) override
    {
        return SPurchaseBrowser().UpgradeCue(cue, window);
    }
    void GetAllMusicLicenses() override { SPurchaseBrowser().GetAllMusicLicenses(); }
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
