/*
 * Checks the settings that are kept in one shared property list file. Each SAppPrefs takes the
 * path of that file and, optionally, a user-level store. Reads and writes go to the file each
 * time, so two objects on the same path see each other's changes. Keys missing from the file read
 * as defaults, except that a key held only by the user store is moved over. The tests often open
 * the file again with no user store, which proves that a value is really in it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/TempTree.h"
#include "foundation/prefs/SAppPrefs.h"

namespace fs = std::filesystem;

namespace
{
class SAppPrefsTest : public testing::Test
{
protected:
    // Passes the user store as a plain pointer while the fixture goes on owning it, so the
    // returned object must not outlive the fixture.
    std::unique_ptr<SAppPrefs> Open() { return std::make_unique<SAppPrefs>(m_SharedFile, m_User.get()); }

    TempTree m_Tree;
    const fs::path m_SharedFile = m_Tree.Root() / "common" / "Preferences" / "shared.plist";
    std::unique_ptr<SPrefs> m_User = std::make_unique<SPrefs>(ePrefDomainUser, m_Tree.Root() / "user.plist");
};
} // namespace

TEST_F(SAppPrefsTest, DefaultsWhenNothingIsStoredAndReadingWritesNothing)
{
    auto prefs = Open();
    EXPECT_TRUE(prefs->GetFirstRun());
    EXPECT_TRUE(prefs->GetStrictExportNaming());
    EXPECT_TRUE(prefs->GetEmbedProjectDataInExportedFiles());
    EXPECT_TRUE(prefs->GetAffiliate().IsEmpty());
    EXPECT_TRUE(prefs->GetDateFirstRun().IsEmpty());
    EXPECT_FALSE(prefs->GetConsumerApp());
    EXPECT_FALSE(prefs->GetBlacklistedDriver());
    // Neither the file nor its folder may appear through reading alone; the first set creates
    // them.
    EXPECT_FALSE(fs::exists(m_SharedFile));
    EXPECT_FALSE(fs::exists(m_SharedFile.parent_path()));
}

TEST_F(SAppPrefsTest, EverySettingIsKeptInTheSharedFile)
{
    {
        // Each setter gets a value that differs from its default, so a write that was lost would
        // show up when the file is read again.
        auto prefs = Open();
        EXPECT_TRUE(prefs->SetFirstRun(false));
        EXPECT_TRUE(prefs->SetStrictExportNaming(false));
        EXPECT_TRUE(prefs->SetEmbedProjectDataInExportedFiles(false));
        EXPECT_TRUE(prefs->SetAffiliate(U8("ABC")));
        EXPECT_TRUE(prefs->SetDateFirstRun(U8("5.3.2014")));
        EXPECT_TRUE(prefs->SetConsumerApp(true));
        EXPECT_TRUE(prefs->SetBlacklistedDriver(true));
    }
    // Created with private modes, folders included.
    struct stat info = {};
    ASSERT_EQ(0, ::stat(m_SharedFile.c_str(), &info));
    // The mask strips the file type and keeps the permission bits: 0600 lets only the owner read
    // and write, and 0700 does the same for the folder, entry included.
    EXPECT_EQ(0600u, info.st_mode & 07777u);
    ASSERT_EQ(0, ::stat(m_SharedFile.parent_path().c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 07777u);

    // With no user store behind it, these values can come only from the shared file.
    SAppPrefs prefs(m_SharedFile, nullptr);
    EXPECT_FALSE(prefs.GetFirstRun());
    EXPECT_FALSE(prefs.GetStrictExportNaming());
    EXPECT_FALSE(prefs.GetEmbedProjectDataInExportedFiles());
    EXPECT_EQ("ABC", Utf8(prefs.GetAffiliate()));
    EXPECT_EQ("5.3.2014", Utf8(prefs.GetDateFirstRun()));
    EXPECT_TRUE(prefs.GetConsumerApp());
    EXPECT_TRUE(prefs.GetBlacklistedDriver());
    const auto stored = SPropertyList::ReadFile(m_SharedFile);
    ASSERT_TRUE(stored.has_value());
    // Reads the raw file to pin the key names. The getters would still agree with the setters if a
    // key were renamed, but files written earlier would lose that setting.
    for (const char* key : {"is_first_run", "strict_export_naming", "embed_project_data_in_exported_files", "affiliate",
                            "date_first_run", "is_consumer_app", "is_driver_blacklisted"})
        EXPECT_EQ(1u, stored->count(key)) << key;

    ASSERT_TRUE(prefs.Purge());
    EXPECT_TRUE(prefs.GetFirstRun());
    EXPECT_TRUE(prefs.GetStrictExportNaming());
    EXPECT_TRUE(prefs.GetEmbedProjectDataInExportedFiles());
    EXPECT_TRUE(prefs.GetAffiliate().IsEmpty());
    EXPECT_TRUE(prefs.GetDateFirstRun().IsEmpty());
    EXPECT_TRUE(prefs.GetConsumerApp()) << "purge leaves the consumer flag";
    EXPECT_FALSE(prefs.GetBlacklistedDriver());
}

TEST_F(SAppPrefsTest, AKeyOnlyTheUserHoldsMovesIntoTheSharedFile)
{
    // Written straight into the user store while the shared file does not exist yet. Once the
    // value has been read through the first object, a second one without a user store must find it
    // too.
    m_User->SetStringValue(U8("affiliate"), U8("OLD"));
    auto prefs = Open();
    EXPECT_EQ("OLD", Utf8(prefs->GetAffiliate()));
    SAppPrefs alone(m_SharedFile, nullptr);
    EXPECT_EQ("OLD", Utf8(alone.GetAffiliate()));
}

TEST_F(SAppPrefsTest, EveryAccessGoesToTheFile)
{
    // Both objects exist before anything is written, so a value cached at opening would be stale
    // and fail the checks.
    auto first = Open();
    auto second = Open();
    first->SetAffiliate(U8("ONE"));
    EXPECT_EQ("ONE", Utf8(second->GetAffiliate()));
    second->SetFirstRun(false);
    EXPECT_FALSE(first->GetFirstRun());
    EXPECT_EQ("ONE", Utf8(first->GetAffiliate())) << "a set keeps the other keys";
}

TEST_F(SAppPrefsTest, AFileThatIsNotADictionaryIsReplacedAtTheNextSet)
{
    fs::create_directories(m_SharedFile.parent_path());
    // A property list whose root is an array. It reads as if nothing were stored, and the next set
    // succeeds and puts a dictionary in its place.
    std::ofstream(m_SharedFile) << "<plist><array/></plist>";
    auto prefs = Open();
    EXPECT_TRUE(prefs->GetFirstRun());
    EXPECT_TRUE(prefs->SetFirstRun(false));
    EXPECT_FALSE(prefs->GetFirstRun());
}
