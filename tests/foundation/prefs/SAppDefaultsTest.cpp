/*
 * Checks how an XML defaults file is read and what of it is passed on to the preferences. Open
 * parses the file, the getters then answer from that file, and the purchase settings and the date
 * of the first run go into the SAppPrefs given to the constructor. Values already stored there win
 * over later files, so the tests open several SAppDefaults on the same preferences and compare the
 * two sides.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "support/TempTree.h"
#include "foundation/prefs/SAppDefaults.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/files/SFileSpec.h"

namespace fs = std::filesystem;

namespace
{
class SAppDefaultsTest : public testing::Test
{
protected:
    // The file has the same name at each call, so a second call overwrites the first file. The
    // stream is a temporary that closes at the end of its statement, so the text is on disk before
    // the path is returned.
    SFileSpec WriteDefaults(const char* body)
    {
        const fs::path file = m_Tree.Root() / "Data.def";
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << body;
        return SFileSpec::FromNativePath(file.string());
    }

    // Declared before the preferences, because their initializer needs its root folder.
    TempTree m_Tree;
    std::unique_ptr<SAppPrefs> m_Prefs =
        std::make_unique<SAppPrefs>(m_Tree.Root() / "Preferences" / "shared.plist", nullptr);
};

// Day, month and year without leading zeros, as in 5.3.2014. The library counts months from 0 and
// years from 1900, hence the two additions.
std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    ::localtime_r(&now, &local);
    return std::to_string(local.tm_mday) + "." + std::to_string(local.tm_mon + 1) + "." +
           std::to_string(local.tm_year + 1900);
}
} // namespace

TEST_F(SAppDefaultsTest, ReadsTheElementsAndStoresThePurchaseSettingsOnce)
{
    SAppDefaults defaults(m_Prefs.get());
    const SFileSpec first = WriteDefaults("<AppDefaults><UpdateURL>https://updates.example/list.xml</UpdateURL>"
                                                "<Purchase><Affiliate>AFF1</Affiliate>"
                                                "<ConsumerAppType>TRUE</ConsumerAppType></Purchase></AppDefaults>");
    ASSERT_TRUE(defaults.Open(&first));
    EXPECT_EQ("https://updates.example/list.xml", Utf8(defaults.GetUpdateSystemURL()));
    const auto purchase = defaults.GetAppPurchaseInfo();
    ASSERT_NE(nullptr, purchase);
    EXPECT_EQ("AFF1", Utf8(purchase->GetAffiliate()));
    EXPECT_TRUE(purchase->IsConsumerApp());
    EXPECT_EQ("AFF1", Utf8(m_Prefs->GetAffiliate()));
    EXPECT_EQ(Today(), Utf8(m_Prefs->GetDateFirstRun()));
    EXPECT_TRUE(m_Prefs->GetConsumerApp());

    // Later starts keep what the first stored, whatever the file says now.
    m_Prefs->SetDateFirstRun(U8("5.3.2014"));
    SAppDefaults later(m_Prefs.get());
    const SFileSpec second = WriteDefaults("<AppDefaults><Purchase><Affiliate>AFF2</Affiliate></Purchase></AppDefaults>");
    ASSERT_TRUE(later.Open(&second));
    EXPECT_EQ("AFF1", Utf8(m_Prefs->GetAffiliate()));
    EXPECT_EQ("5.3.2014", Utf8(m_Prefs->GetDateFirstRun()));
    // The second file has no ConsumerAppType element, and the stored flag stays true all the same.
    EXPECT_TRUE(m_Prefs->GetConsumerApp());
}

TEST_F(SAppDefaultsTest, AMissingOrBrokenFileGivesTheDefaults)
{
    // The null entry means a file that does not exist; the other text breaks off inside an element
    // and is not well-formed.
    for (const char* body : {static_cast<const char*>(nullptr), "<AppDefaults><UpdateURL>"})
    {
        // Without the reset, the second pass would find the affiliate that the first one stored
        // and prove nothing.
        m_Prefs->ResetAffiliate();
        SAppDefaults defaults(m_Prefs.get());
        const SFileSpec file =
            body != nullptr ? WriteDefaults(body) : SFileSpec::FromNativePath((m_Tree.Root() / "none.def").string());
        ASSERT_TRUE(defaults.Open(&file));
        EXPECT_TRUE(defaults.GetUpdateSystemURL().IsEmpty());
        // Null tells a missing Purchase element from an empty one, which gives an object with
        // empty values as in the next test.
        EXPECT_EQ(nullptr, defaults.GetAppPurchaseInfo());
        EXPECT_EQ("Tunewright", Utf8(m_Prefs->GetAffiliate()));
        EXPECT_FALSE(m_Prefs->GetConsumerApp());
        EXPECT_EQ(Today(), Utf8(m_Prefs->GetDateFirstRun()));
    }
}

TEST_F(SAppDefaultsTest, EmptyElementsReadAsEmptyAndTheShippedFileIsReadable)
{
    SAppDefaults defaults(m_Prefs.get());
    // Called without a path, Open reads the shipped file.
    ASSERT_TRUE(defaults.Open());
    EXPECT_TRUE(defaults.GetUpdateSystemURL().IsEmpty());
    const auto purchase = defaults.GetAppPurchaseInfo();
    ASSERT_NE(nullptr, purchase) << "the shipped Data.def has a Purchase element";
    EXPECT_TRUE(purchase->GetAffiliate().IsEmpty());
    EXPECT_FALSE(purchase->IsConsumerApp());
    // An empty affiliate in the file is not stored as it is; the preferences get the default name.
    EXPECT_EQ("Tunewright", Utf8(m_Prefs->GetAffiliate()));
}
