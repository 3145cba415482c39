#include <gtest/gtest.h>

#include "foundation/text/SText.h"
#include "media/movie/SQuickTime.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
/** Stops the framework after each test so that the next one starts it again. */
class SQuickTimeTest : public testing::Test
{
protected:
    void TearDown() override
    {
        SQuickTime::Terminate_QuickTime();
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::Destroy();
        SText::Get()->Close();
    }
};
} // namespace

TEST_F(SQuickTimeTest, StartsOnceAndStopsAgain)
{
    EXPECT_GE(SQuickTime::FrameworkVersion(), SQuickTime::kMinimumFrameworkVersion);
    EXPECT_TRUE(SQuickTime::Initialize_QuickTime(true));
    EXPECT_TRUE(SQuickTime::IsInitialized());
    // Started already: a minimum no framework meets is not looked at again.
    EXPECT_TRUE(SQuickTime::Initialize_QuickTime(true, 0x7fffffff));
    SQuickTime::Terminate_QuickTime();
    EXPECT_FALSE(SQuickTime::IsInitialized());
}

TEST_F(SQuickTimeTest, AnOlderFrameworkThanTheMinimumStaysStoppedAndSaysSoWhenAllowed)
{
    int shown = 0;
    juce::String text;
    SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
        ++shown;
        text = box.GetMessageText();
        return 1;
    });
    const long tooNew = SQuickTime::FrameworkVersion() + 1;
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl")));

    EXPECT_FALSE(SQuickTime::Initialize_QuickTime(false, tooNew));
    EXPECT_FALSE(SQuickTime::IsInitialized());
    EXPECT_EQ(0, shown);

    EXPECT_FALSE(SQuickTime::Initialize_QuickTime(true, tooNew));
    EXPECT_FALSE(SQuickTime::IsInitialized());
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: the message box cannot open";
    EXPECT_EQ(1, shown);
    EXPECT_TRUE(text.contains("FFmpeg")) << text;
    EXPECT_TRUE(text.contains("202 OLQT")) << text;
}
