/*
 * Tests the time code field and its formatter, which turn seconds into minutes, seconds and frames
 * and back. The formatter remembers the last value shown as a base time, and an entry starting
 * with "+" is added to it when the edit is committed. All the expected texts assume 30 frames a
 * second, a setting the fixture makes in STimeParser. The remaining tests cover refused typing,
 * the space bar and the look of the link variant.
 */
#include <gtest/gtest.h>

#include "foundation/time/STimeParser.h"
#include "ui/controls/text/MTimeCodeTextField.h"

namespace
{
void Pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
}

// Types over the whole text, as a user who clicked into the field would.
void TypeOver(juce::TextEditor& field, const juce::String& text)
{
    field.selectAll();
    field.insertTextAtCaret(text);
}

class MTimeCodeTextFieldTest : public testing::Test
{
protected:
    // The frame rate is shared by the whole program, so the old one is saved here and put back in
    // TearDown; otherwise later tests would run at 30.
    void SetUp() override
    {
        m_Rate = STimeParser::GetActualFrameRate();
        STimeParser::SetActualFrameRate(30);
    }
    void TearDown() override { STimeParser::SetActualFrameRate(m_Rate); }
    long m_Rate = 30;
};

TEST_F(MTimeCodeTextFieldTest, RelativeEntriesCountFromTheValueShown)
{
    MTimeCodeTextField field;
    field.SetTime(STime(10.0));
    EXPECT_EQ(field.getText(), "00:10:00");
    EXPECT_DOUBLE_EQ(field.GetFormatter().GetBaseTime(), 10.0);

    // "+5" means five frames, not seconds: at 30 frames a second that is 10 + 5/30, or about
    // 10.167 seconds, shown as 00:10:05. Until the commit the field keeps the text as typed.
    TypeOver(field, "+5");
    EXPECT_EQ(field.getText(), "+5");
    ASSERT_TRUE(field.CommitEdit());
    EXPECT_NEAR(field.GetTime().GetSeconds(), 10.0 + 5.0 / 30.0, 1e-9);
    EXPECT_EQ(field.getText(), "00:10:05");

    // With format type 1 the hours show.
    field.GetFormatter().SetFormatType(1);
    field.SetTime(STime(75.0));
    EXPECT_EQ(field.getText(), "00:01:15:00");
}

// Overrides the beep so that a test can count refusals without making a sound.
struct CountingFormatter : MTimeCodeFormatter
{
    int beeps = 0;
    void Beep() override { ++beeps; }
};

TEST_F(MTimeCodeTextFieldTest, FormatterJudgesValuesAndTypedText)
{
    CountingFormatter formatter;
    // Half a second is 15 frames, hence 00:02:15. Formatting also stores the value as the base
    // time, which the next lines read back.
    EXPECT_EQ(formatter.StringForObjectValue(juce::var("2.5")), "00:02:15");
    EXPECT_DOUBLE_EQ(formatter.GetBaseTime(), 2.5);
    // Called for its effect on the base time alone: a negative time is stored as 0.
    formatter.StringForObjectValue(-3.0);
    EXPECT_DOUBLE_EQ(formatter.GetBaseTime(), 0.0);
    EXPECT_EQ(formatter.StringForObjectValue(juce::var(juce::Array<juce::var>{1, 2})), "");
    // Texts read as numbers the way the rest of the program reads them, long exponents too.
    const struct { const char* text; double base; } texts[] = {
        {" 75", 75.0}, {"1.5e1", 15.0}, {"abc", 0.0}, {"4e-0004444400444444", 0.0}, {"2e-4444400444444444444", 0.0}};
    for (const auto& c : texts)
    {
        formatter.StringForObjectValue(juce::var(c.text));
        EXPECT_DOUBLE_EQ(formatter.GetBaseTime(), c.base) << c.text;
    }

    formatter.SetBaseTime(-1.0);
    EXPECT_DOUBLE_EQ(formatter.GetBaseTime(), 0.0);
    const struct { const char* text; bool valid; } partials[] = {{"", true}, {"12", true}, {"1:2", true}, {"+5", true}, {"1a", false}, {"x", false}};
    for (const auto& c : partials)
    {
        // The counter runs on through the loop, so each row looks at the difference: one beep for
        // a refused text and none for a valid one.
        const int beeps = formatter.beeps;
        EXPECT_EQ(formatter.IsPartialStringValid(c.text, nullptr), c.valid) << c.text;
        EXPECT_EQ(formatter.beeps - beeps, c.valid ? 0 : 1) << c.text;
    }

    juce::var value;
    EXPECT_FALSE(formatter.GetObjectValue(value, "abc", nullptr));
    // Three groups are minutes, seconds and frames, so "1:00:00" is one minute, or 60 seconds.
    ASSERT_TRUE(formatter.GetObjectValue(value, "1:00:00", nullptr));
    EXPECT_DOUBLE_EQ(static_cast<double>(value), 60.0);
}

TEST_F(MTimeCodeTextFieldTest, ALetterIsRefusedAndAClickSelectsEverything)
{
    MTimeCodeTextField field;
    field.SetTime(STime(3.0));
    field.moveCaretToEnd();
    field.insertTextAtCaret("q");
    EXPECT_EQ(field.getText(), "00:03:00");
    EXPECT_EQ(field.GetFormatter().GetLastError(), "");

    // Text that is no time code gives way to the value shown before.
    field.setText("abc", false);
    EXPECT_FALSE(field.CommitEdit());
    EXPECT_EQ(field.getText(), "00:03:00");

    // A click selects everything, so typing replaces the time.
    field.setSize(200, 24);
    // The event is built by hand, a single press without a drag at (5, 5), so the field needs no
    // window on the desktop.
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {}, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &field, &field, juce::Time::getCurrentTime(), {5.0f, 5.0f},
                                 juce::Time::getCurrentTime(), 1, false);
    field.mouseDown(click);
    EXPECT_EQ(field.getHighlightedRegion(), juce::Range<int>(0, field.getTotalNumChars()));
}

// A window that counts the space bar.
struct SpaceWindow : juce::Component
{
    SpaceWindow()
    {
        addAndMakeVisible(field);
        field.setBounds(0, 0, 120, 24);
        setSize(200, 60);
    }
    bool keyPressed(const juce::KeyPress& key) override
    {
        if (key.getKeyCode() != juce::KeyPress::spaceKey)
            return false;
        ++spaces;
        return true;
    }
    MTimeCodeTextField field;
    int spaces = 0;
};

TEST_F(MTimeCodeTextFieldTest, ASpaceEndsTheEditAndReachesTheWindow)
{
    SpaceWindow window;
    window.field.SetTime(STime(10.0));
    TypeOver(window.field, "+15");
    window.field.moveCaretToEnd();
    // The space is not added to the text. It commits "+15", which is 15 frames or half a second,
    // and is handed on to the window, where it is counted after the loop has run.
    window.field.insertTextAtCaret(" ");
    EXPECT_EQ(window.field.getText(), "+15");
    Pump();
    EXPECT_EQ(window.spaces, 1);
    EXPECT_NEAR(window.field.GetTime().GetSeconds(), 10.5, 1e-9);
}

TEST_F(MTimeCodeTextFieldTest, LinkFieldLooksLikeALinkOnlyWhileEnabled)
{
    MTimeCodeWithLinkTextField field;
    field.SetTime(STime(1.0));
    auto& formatter = field.GetFormatter();
    const juce::Font font(13.0f);
    // The same formatter is asked twice, so its style has to follow the field's state at the time
    // of the call. Both times the green passed in gives way, to blue with an underline or to plain
    // black.
    for (bool enabled : {true, false})
    {
        field.setEnabled(enabled);
        const juce::AttributedString text = formatter.AttributedStringForObjectValue(1.0, font, juce::Colours::green);
        ASSERT_EQ(text.getNumAttributes(), 1);
        EXPECT_EQ(text.getAttribute(0).font.isUnderlined(), enabled);
        EXPECT_EQ(text.getAttribute(0).colour, enabled ? juce::Colours::blue : juce::Colours::black);
        EXPECT_EQ(text.getText(), "00:01:00");
    }

    // The plain formatter keeps the field's own style.
    MTimeCodeFormatter plain;
    const juce::AttributedString text = plain.AttributedStringForObjectValue(1.0, font, juce::Colours::green);
    EXPECT_EQ(text.getAttribute(0).colour, juce::Colours::green);
    EXPECT_FALSE(text.getAttribute(0).font.isUnderlined());
}
} // namespace
