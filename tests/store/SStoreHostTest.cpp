// Which host an address names, for the store's pages, its cookies and the updater's downloads:
// as libcurl will reach it, never by a folding of Unicode case that libcurl does not make.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "foundation/system/SLocation.h"
#include "foundation/text/FileText.h"
#include "store/transport/SBrowserCookie.h"
#include "store/requests/SPurchaseBrowser.h"
#include "store/transport/SStoreHost.h"
#include "store/UpdateFixture.h"

namespace
{
SString Text(const std::string& text)
{
    return FileText::FromUTF8(text);
}

class ScopedStoreHosts
{
public:
    ScopedStoreHosts(const char* shipping, const char* backend) : m_Saved(SLocation::Get()->GetWebHosts())
    {
        SWebHosts hosts;
        hosts.shipping = Text(shipping);
        hosts.backend = Text(backend);
        SLocation::Get()->SetWebHosts(hosts);
    }
    ~ScopedStoreHosts() { SLocation::Get()->SetWebHosts(m_Saved); }

private:
    SWebHosts m_Saved;
};

/** libcurl turns an international name into punycode from the text of the process's locale. */
class ScopedCharacterLocale
{
public:
    explicit ScopedCharacterLocale(const char* name) : m_Saved(std::setlocale(LC_CTYPE, nullptr))
    {
        m_Set = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~ScopedCharacterLocale() { std::setlocale(LC_CTYPE, m_Saved.c_str()); }
    bool IsSet() const { return m_Set; }

private:
    std::string m_Saved;
    bool m_Set = false;
};
} // namespace

TEST(SStoreHost, EveryRoadComparesHostsAsLibcurlReachesThem)
{
    UpdateFixture fixture;
    ScopedStoreHosts hosts("basstore.test", "xn--bckend-bta.test");
    ScopedCharacterLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.IsSet());
    struct Case
    {
        const char* address;
        bool store;      // the store's pages and the session cookie's host
        bool configured; // the updater's downloads: any configured host
    };
    const Case cases[] = {
        {"https://basstore.test/store/qvr/cart", true, true},
        {"HTTPS://BassTore.TEST/x", true, true},
        {"https://basstore.test:443/x", true, true},
        {"https://basstore.test:8443/x", false, false},
        // Full Unicode case folding would take "ß" for "ss"; libcurl reaches xn--batore-cta.test.
        {"https://ba\xC3\x9Ftore.test/x", false, false},
        // The long s is mapped to "s" by IDNA itself: libcurl reaches basstore.test.
        {"https://bas\xC5\xBFtore.test/x", true, true},
        {"https://xn--batore-cta.test/x", false, false},
        // The back end is named in its punycode form: its Unicode spelling reaches the same host.
        {"https://xn--bckend-bta.test/updatesystem5.zip", false, true},
        {"https://b\xC3\x9F" "ckend.test/updatesystem5.zip", false, true},
        {"http://basstore.test/x", false, false},
        {"https://user@basstore.test/x", false, false},
        {"https://:secret@basstore.test/x", false, false},
        {"https://basstore.test.evil.test/x", false, false},
        {"basstore.test/x", false, false},
        {"", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(c.store, SPurchaseBrowserBase::IsStoreAddress(Text(c.address)));
        EXPECT_EQ(c.configured, fixture.m_Manager->SUpdateMgr::IsAllowedAddress(Text(c.address)));
    }

    // The session cookie belongs to the store host only as libcurl names it.
    EXPECT_TRUE(SBrowserCookie::IsLoginCookieLine("basstore.test\tFALSE\t/\tTRUE\t0\tPHPSESSID\tv"));
    EXPECT_FALSE(SBrowserCookie::IsLoginCookieLine("ba\xC3\x9Ftore.test\tFALSE\t/\tTRUE\t0\tPHPSESSID\tv"));

    // Where the locale gives libcurl no way to read an international name, it reaches no host
    // by it, and no road takes it.
    ScopedCharacterLocale plain("C");
    EXPECT_FALSE(SPurchaseBrowserBase::IsStoreAddress(Text("https://bas\xC5\xBFtore.test/x")));
    EXPECT_TRUE(SPurchaseBrowserBase::IsStoreAddress(Text("https://basstore.test/x")));
}

TEST(SStoreHost, AStoreHostWithAnInternationalNameIsReachedByItsPunycodeForm)
{
    ScopedStoreHosts hosts("ba\xC3\x9Ftore.test:8443", "");
    ScopedCharacterLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.IsSet());
    EXPECT_EQ("xn--batore-cta.test:8443", SStoreHost::AuthorityOfHost(SLocation::Get()->GetWebHost()));
    EXPECT_EQ("xn--batore-cta.test", SStoreHost::NameOfHost(SLocation::Get()->GetWebHost()));
    EXPECT_TRUE(SPurchaseBrowserBase::IsStoreAddress(Text("https://xn--batore-cta.test:8443/store")));
    EXPECT_TRUE(SPurchaseBrowserBase::IsStoreAddress(Text("https://BA\xC3\x9FTORE.test:8443/store")));
    EXPECT_FALSE(SPurchaseBrowserBase::IsStoreAddress(Text("https://basstore.test:8443/store")));
    EXPECT_TRUE(SBrowserCookie::IsLoginCookieLine("xn--batore-cta.test\tFALSE\t/\tTRUE\t0\tPHPSESSID\tv"));
}
