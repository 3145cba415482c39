/*
 * Checks how the QuickTime layer starts and stops, how it refuses a framework below a minimum
 * version, and how its progress callback drives a registered box. The framework state, the
 * message-box answerer and the open string database are shared by the whole process, so the
 * fixture resets them after each test, also when a test fails or skips.
 */
#include <gtest/gtest.h>

#include "foundation/text/SText.h"
#include "media/movie/SQuickTime.h"
#include "support/FakeProgressBox.h"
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
        // The answerer refers to locals of a test body that has ended by now, so it must go before
        // anything can call it again.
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
    // One above the installed version, so the check fails whatever framework the machine has.
    const long tooNew = SQuickTime::FrameworkVersion() + 1;
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl")));

    EXPECT_FALSE(SQuickTime::Initialize_QuickTime(false, tooNew));
    EXPECT_FALSE(SQuickTime::IsInitialized());
    EXPECT_EQ(0, shown);

    EXPECT_FALSE(SQuickTime::Initialize_QuickTime(true, tooNew));
    EXPECT_FALSE(SQuickTime::IsInitialized());
    // The refusal itself needs no display and is checked first; only the expectations on the box
    // are skipped.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: the message box cannot open";
    EXPECT_EQ(1, shown);
    EXPECT_TRUE(text.contains("FFmpeg")) << text;
    EXPECT_TRUE(text.contains("202 OLQT")) << text;
}

TEST_F(SQuickTimeTest, TheProgressProcedureReportsToTheRegisteredBox)
{
    EXPECT_EQ(0, SQuickTime::CustomProgressProc(SQuickTime::kProgressOpen, 0)) << "no box: nothing to do";
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl")));
    FakeProgressBox box(2);
    SQuickTime::RegisterProgressBox(&box);
    SQuickTime::SetProgressString(SString());
    EXPECT_EQ(0, SQuickTime::CustomProgressProc(SQuickTime::kProgressOpen, 0));
    EXPECT_EQ(1, box.begun);
    EXPECT_EQ(100, box.maximum);
    EXPECT_EQ("Working…", box.task.GetJuceString().toStdString()) << "the default message";
    // Progress is a fixed-point fraction with 0x10000 as the whole: 0x8000 * 100 / 0x10000 gives
    // 50 on the box's scale, and 0x10000 gives 100.
    EXPECT_EQ(0, SQuickTime::CustomProgressProc(SQuickTime::kProgressUpdate, 0x8000));
    EXPECT_EQ(-128, SQuickTime::CustomProgressProc(SQuickTime::kProgressUpdate, 0x10000)) << "cancelled";
    EXPECT_EQ((std::vector<long>{50, 100}), box.values);
    EXPECT_EQ(0, SQuickTime::CustomProgressProc(SQuickTime::kProgressClose, 0));
    EXPECT_EQ(1, box.finished);

    SQuickTime::SetProgressString(SString(u"Converting"));
    SQuickTime::CustomProgressProc(SQuickTime::kProgressOpen, 0);
    EXPECT_EQ("Converting", box.task.GetJuceString().toStdString());
    // Called here although TearDown does it too: the box is a local and dies before TearDown, so
    // its pointer is dropped while it still lives.
    SQuickTime::Terminate_QuickTime();
    EXPECT_EQ(nullptr, SQuickTime::GetProgressBox()) << "forgotten at shut-down";
}
