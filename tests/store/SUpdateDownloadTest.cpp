#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/system/SLocation.h"
#include "store/SUpdateMgr.h"
#include "store/UpdateFixture.h"
#include "support/LoopbackServer.h"
#include "support/ZipFixture.h"

namespace {

/** The configured hosts for one test. */
class ScopedHosts
{
public:
    ScopedHosts() : m_Saved(SLocation::Get()->GetWebHosts())
    {
        SWebHosts hosts;
        hosts.shipping = U8("store.test");
        hosts.backend = U8("backend.test");
        SLocation::Get()->SetWebHosts(hosts);
    }
    ~ScopedHosts() { SLocation::Get()->SetWebHosts(m_Saved); }

private:
    SWebHosts m_Saved;
};

std::string Zip(const UpdateFixture& fixture, const std::vector<ZipEntry>& entries)
{
    const std::string path = fixture.m_Tree.Path("served.zip");
    WriteZip(path, entries);
    return TempTree::Read(path);
}

const char* kList = R"(<?xml version="1.0"?>
<Updates>
  <Update version="7"><File mode="Replace" location="News" SubFolder="2026">today.html</File><Source>https://backend.test/n/today.html</Source></Update>
  <Update platform="WIN"><Message lang="en">for the other platform</Message></Update>
  <Update><File mode="Install" location="InstallDir">tunewright</File></Update>
</Updates>
)";

} // namespace

TEST(SUpdateDownload, OnlyHttpsAddressesOfTheConfiguredHostsAreFetched)
{
    UpdateFixture fixture;
    ScopedHosts hosts;
    const std::vector<std::pair<const char*, bool>> addresses = {
        {"https://backend.test/updatesystem5.zip", true},
        {"HTTPS://Backend.Test/updatesystem5.zip", true},
        {"https://store.test", true},
        {"http://backend.test/updatesystem5.zip", false},
        {"https://evil.test/updatesystem5.zip", false},
        {"https://backend.test.evil.test/x.zip", false},
        {"https://backend.test@evil.test/x.zip", false},
        {"file:///etc/passwd", false},
        {"backend.test/x.zip", false},
        {"", false},
    };
    for (const auto& [address, allowed] : addresses)
        EXPECT_EQ(allowed, fixture.m_Manager->SUpdateMgr::IsAllowedAddress(U8(address))) << address;

    const std::vector<std::pair<const char*, const char*>> names = {
        {"https://backend.test/a/updatesystem5.zip?session=1#x", "updatesystem5.zip"},
        {"https://backend.test/", "download"},
        {"https://backend.test", "download"},
        {"https://backend.test/a/..", "download"},
        {"https://backend.test/a/.?q=/etc/passwd", "download"},
        {"https://backend.test/a%2F..%2Fb", "a%2F..%2Fb"},
    };
    for (const auto& [address, name] : names)
        EXPECT_EQ(name, Str(SUpdateMgr::CleanDownloadName(U8(address)))) << address;
}

TEST(SUpdateDownload, TheListIsFetchedUnpackedAndFilteredToSafeTargets)
{
    UpdateFixture fixture;
    ScopedHosts hosts;
    LoopbackServer server;
    server.Add("/updatesystem5.zip", {200, Zip(fixture, {{"updatesystem.xml", kList}, {"readme.txt", "ignored"}})});
    fixture.m_Manager->m_Address = server.URL("/updatesystem5.zip");
    fixture.m_Manager->m_AllowLoopback = true;
    fixture.m_Tree.Write("common/updatesystem.xml", "<Updates><Update><Message lang=\"en\">stale</Message></Update></Updates>");

    std::vector<SUpdateInfo> list;
    ASSERT_TRUE(fixture.m_Manager->GetUpdates(list, false));
    EXPECT_EQ(kList, TempTree::Read(fixture.m_Tree.Path("common/updatesystem.xml"))) << "a fresh list, not the one lying there";
    EXPECT_FALSE(TempTree::Exists(fixture.m_Tree.Path("common/readme.txt"))) << "only the list leaves the private folder";
    EXPECT_FALSE(TempTree::Exists(fixture.m_Tree.Path("common/updatesystem5.zip")));
    ASSERT_EQ(1u, list.size()) << "the other platform's entry and the program file are left out";
    std::vector<SFileSpec> targets;
    fixture.m_Manager->DetermineFileLocations(list[0], targets);
    ASSERT_EQ(1u, targets.size());
    EXPECT_EQ(fixture.m_Tree.Path("news/2026/today.html"), targets[0].GetNativePath());
    fixture.m_Manager->Close();
    fixture.m_Manager->DeleteDatabase();
    EXPECT_FALSE(TempTree::Exists(fixture.m_Tree.Path("common/updatesystem.xml"))) << "the fetched list is removed after the check";
}

TEST(SUpdateDownload, AnArchiveThatFailsAnyCheckWritesNothing)
{
    std::vector<std::pair<const char*, std::vector<ZipEntry>>> archives = {
        {"a name leading out", {{"updatesystem.xml", kList}, {"../escaped.xml", "x"}}},
        {"an absolute name", {{"updatesystem.xml", kList}, {"/tmp/absolute.xml", "x"}}},
        {"a symbolic link", {{"updatesystem.xml", kList}, {"link", "/etc/passwd", false, true}}},
        {"too many entries", {}},
    };
    for (int i = 0; i < 17; ++i)
        archives.back().second.push_back({i == 0 ? std::string("updatesystem.xml") : "f" + std::to_string(i), kList});
    for (const auto& [why, entries] : archives)
    {
        UpdateFixture fixture;
        ScopedHosts hosts;
        LoopbackServer server;
        server.Add("/list.zip", {200, Zip(fixture, entries)});
        fixture.m_Manager->m_Address = server.URL("/list.zip");
        fixture.m_Manager->m_AllowLoopback = true;
        const std::vector<std::string> before = TempTree::Entries(fixture.m_Tree.Path("common"));
        EXPECT_FALSE(fixture.m_Manager->DownloadUpdateFile().IsValid()) << why;
        EXPECT_EQ(before, TempTree::Entries(fixture.m_Tree.Path("common"))) << why;
        EXPECT_FALSE(TempTree::Exists(fixture.m_Tree.Path("escaped.xml"))) << why;
    }
}

TEST(SUpdateDownload, AnAddressOutsideTheStoreIsNotFetched)
{
    UpdateFixture fixture;
    ScopedHosts hosts;
    LoopbackServer server;
    server.Add("/list.zip", {200, Zip(fixture, {{"updatesystem.xml", kList}})});
    fixture.m_Manager->m_Address = server.URL("/list.zip");
    std::vector<SUpdateInfo> list;
    EXPECT_FALSE(fixture.m_Manager->GetUpdates(list, false)) << "plain http to an unconfigured host";
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(TempTree::Exists(fixture.m_Tree.Path("common/updatesystem.xml")));
}
