/*
 * Checks a settings store that keeps its values in one shared property-list file and can fall back
 * on a user's own preferences. The fixture gives each test a fresh temporary folder holding paths
 * for both, and Open() ties a store to the two. Tests write through one store and read through
 * another, or look at the file itself, so a value held only in memory would show up as a failure.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "foundation/SAppPrefs.h"

namespace fs = std::filesystem;

namespace
{
SString Key(const char* ascii)
{
    SString text;
    text.AssignCString(ascii);
    return text;
}

class SAppPrefsTest : public testing::Test
{
protected:
    SAppPrefsTest()
    {
        // mkdtemp overwrites the X's in place, so the pattern has to be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/tw_appprefs_XXXXXX";
        m_Folder = ::mkdtemp(pattern);
        m_SharedFile = m_Folder / "common" / "Preferences" / "shared.plist";
        m_User = std::make_unique<SPrefs>(ePrefDomainUser, m_Folder / "user.plist");
    }
    ~SAppPrefsTest() override { fs::remove_all(m_Folder); }

    // The store gets a bare pointer to m_User, which the fixture owns, so it must not outlive the
    // test body.
    std::unique_ptr<SAppPrefs> Open() { return std::make_unique<SAppPrefs>(m_SharedFile, m_User.get()); }

    fs::path m_Folder;
    fs::path m_SharedFile;
    std::unique_ptr<SPrefs> m_User;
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
    EXPECT_FALSE(fs::exists(m_SharedFile));
    EXPECT_FALSE(fs::exists(m_SharedFile.parent_path()));
}

// The values set here are the opposite of the defaults or non-empty, so a setting that was never
// written would read back as its default and fail.
TEST_F(SAppPrefsTest, EverySettingIsKeptInTheSharedFile)
{
    {
        auto prefs = Open();
        EXPECT_TRUE(prefs->SetFirstRun(false));
        EXPECT_TRUE(prefs->SetStrictExportNaming(false));
        EXPECT_TRUE(prefs->SetEmbedProjectDataInExportedFiles(false));
        EXPECT_TRUE(prefs->SetAffiliate(Key("ABC")));
        EXPECT_TRUE(prefs->SetDateFirstRun(Key("5.3.2014")));
        EXPECT_TRUE(prefs->SetConsumerApp(true));
        EXPECT_TRUE(prefs->SetBlacklistedDriver(true));
    }
    // Created with private modes, folders included.
    struct stat info = {};
    // The mask 07777 drops the file-type bits from st_mode and leaves the permissions to compare.
    ASSERT_EQ(0, ::stat(m_SharedFile.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 07777u);
    ASSERT_EQ(0, ::stat(m_SharedFile.parent_path().c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 07777u);

    // With no user preferences behind it, this store can only answer from the shared file.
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

// The second store has no user domain, so "OLD" can reach it only if the first one wrote it to the
// shared file.
TEST_F(SAppPrefsTest, AKeyOnlyTheUserHoldsMovesIntoTheSharedFile)
{
    m_User->SetStringValue(Key("affiliate"), Key("OLD"));
    auto prefs = Open();
    EXPECT_EQ("OLD", Utf8(prefs->GetAffiliate()));
    SAppPrefs alone(m_SharedFile, nullptr);
    EXPECT_EQ("OLD", Utf8(alone.GetAffiliate()));
}

TEST_F(SAppPrefsTest, EveryAccessGoesToTheFile)
{
    // Both stores exist before the first set, so a copy cached at construction would give a stale
    // answer.
    auto first = Open();
    auto second = Open();
    first->SetAffiliate(Key("ONE"));
    EXPECT_EQ("ONE", Utf8(second->GetAffiliate()));
    second->SetFirstRun(false);
    EXPECT_FALSE(first->GetFirstRun());
    EXPECT_EQ("ONE", Utf8(first->GetAffiliate())) << "a set keeps the other keys";
}

TEST_F(SAppPrefsTest, AFileThatIsNotADictionaryIsReplacedAtTheNextSet)
{
    fs::create_directories(m_SharedFile.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // store opens.
    std::ofstream(m_SharedFile) << "<plist><array/></plist>";
    auto prefs = Open();
    EXPECT_TRUE(prefs->GetFirstRun());
    EXPECT_TRUE(prefs->SetFirstRun(false));
    EXPECT_FALSE(prefs->GetFirstRun());
}
