/*
 * Drives the time field and the time label as a user would and checks three things after each
 * edit: the text shown, the time held, and what the listener was told. The field posts its
 * reactions to itself, so each helper that types, presses Return or drops the focus runs the
 * message loop before it returns; an expectation placed right after a helper sees the settled
 * state. The fixture fixes the frame rate at 25, which the expected numbers rest on: one frame is
 * 0.04 s.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/time/STimeParser.h"
#include "ui/controls/text/STimeEdit.h"
#include "ui/look/SColorMgr.h"

namespace
{
/** Delivers what the fields posted to themselves (text changes, Return, focus loss), in order. */
void Drain()
{
    // The marker is queued behind what is already posted, so once it has run, those messages have
    // been delivered. It writes to a local through a reference, which holds because the loop below
    // cannot end before it has run.
    bool reached = false;
    juce::MessageManager::callAsync([&reached] { reached = true; });
    while (!reached)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

/** Types the text key by key at the caret, as a user would. */
void Type(STimeEdit& field, const juce::String& text)
{
    for (const juce::juce_wchar c : text)
    {
        // Key code 0 with a character makes this plain text input. The queue is drained after each
        // key so that the field has dealt with one character before the next arrives.
        field.keyPressed(juce::KeyPress(0, juce::ModifierKeys(), c));
        Drain();
    }
}

// Replaces the whole text in one insertion, as a paste would, unlike the key-by-key typing above.
// An empty text just deletes the selection and leaves the field empty.
void TimeEditTypeOver(STimeEdit& field, const juce::String& text)
{
    field.selectAll();
    field.insertTextAtCaret(text);
    Drain();
}

void PressReturn(STimeEdit& field)
{
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    Drain();
}

void LoseFocus(STimeEdit& field)
{
    // The handler is called directly, so no window and no real keyboard focus are needed.
    field.focusLost(juce::Component::focusChangedDirectly);
    Drain();
}

struct EditCall
{
    double seconds;
    bool returnPressed;
};

class TimeEditEditRecorder : public STimeEdit::Listener
{
public:
    void TimeChanged(STimeEdit*, const STime& time, bool returnPressed) override
    {
        // Keeps the seconds as a plain number, so a report still shows the time it was made with
        // after the field has moved on.
        calls.push_back({time.GetSeconds(), returnPressed});
    }
    std::vector<EditCall> calls;
};

class LabelRecorder : public STimeLabel::Listener
{
public:
    void TimeChanged(STimeLabel*, const STime& time) override { times.push_back(time.GetSeconds()); }
    void MouseDown(const juce::MouseEvent&) override { ++downs; }
    std::vector<double> times;
    int downs = 0;
};

/** A label whose edits end as the toolkit ends them, without a window to focus the editor in. */
class TestLabel : public STimeLabel
{
public:
    /** The label's editor closed with the text typed. */
    void EndEdit(const juce::String& typed)
    {
        // The text is set silently, so it is the call to textWasEdited() alone that makes the
        // label read it.
        setText(typed, juce::dontSendNotification);
        textWasEdited();
    }
};

class STimeEditTest : public testing::Test
{
protected:
    // The frame rate is static and outlives the test, so the old one is kept here and put back in
    // TearDown(). The field is built before the rate changes; each test therefore calls SetTime()
    // before it looks at the text.
    void SetUp() override
    {
        m_Rate = STimeParser::GetActualFrameRate();
        STimeParser::SetActualFrameRate(25);
        m_Field.SetListener(&m_Recorder);
    }
    void TearDown() override { STimeParser::SetActualFrameRate(m_Rate); }

    long m_Rate = 30;
    TimeEditEditRecorder m_Recorder;
    // Declared after the recorder so that it is destroyed first and never holds a listener that is
    // gone.
    STimeEdit m_Field;
};

TEST_F(STimeEditTest, RefusesWhatCannotBeATimeAndKeepsTheLastAcceptableText)
{
    struct Case
    {
        const char* typed;
        const char* shown;
    };
    // A refused character is dropped and typing goes on: in "1:2:3:4:5" the last colon is lost and
    // the 5 joins the 4, giving "1:2:3:45".
    const Case cases[] = {
        {"12a3", "123"},                // letters are not taken
        {"1:2:3:4:5", "1:2:3:45"},      // the fourth colon would make five fields
        {"1:2:3:4:", "1:2:3:4"},
        {"123456789", "12345678"},      // nine digits are five two-digit fields
        {"00:00:10:001", "00:00:10:00"}, // the twelfth character
        {"+-1", "+1"},                  // one sign only, first
        {"1.2;3,4", "1.234"},           // the field takes "." and ":" as separators only
    };
    for (const Case& c : cases)
    {
        m_Field.SetTime(STime(0.0));
        // SetTime() fills the field with an eleven-character time code; it is emptied so that the
        // typed keys stand alone.
        m_Field.selectAll();
        m_Field.insertTextAtCaret({});
        Drain();
        Type(m_Field, c.typed);
        EXPECT_EQ(m_Field.getText(), c.shown) << c.typed;
        EXPECT_EQ(m_Field.GetLastAcceptedText(), c.shown) << c.typed;
    }
    EXPECT_TRUE(m_Recorder.calls.empty()) << "typing alone reports nothing";
}

TEST_F(STimeEditTest, ReturnReadsAbsoluteAndRelativeTimeCodeAtTwentyFiveFrames)
{
    struct Case
    {
        // The time held before typing: the base for a signed entry and what an empty one falls
        // back to.
        double before;
        const char* typed;
        const char* shown;
        double seconds;
    };
    // Bare digits are read in pairs from the right, frames first: "12310" is 1 min 23 s 10 frames,
    // 83 + 10/25 = 83.4 s. Too large a field carries over, so "30" is 30 frames, 1 s and 5 frames.
    // A trailing colon leaves the frames empty, making "10:" ten seconds.
    const Case cases[] = {
        {0.0, "1210", "00:00:12:10", 12.4},
        {0.0, "12310", "00:01:23:10", 83.4},
        {0.0, "10:", "00:00:10:00", 10.0},
        {0.0, ":10", "00:00:00:10", 0.4},
        {0.0, "0:90:0", "00:01:30:00", 90.0},
        {0.0, "30", "00:00:01:05", 1.2},
        {10.0, "+10", "00:00:10:10", 10.4},
        {0.4, "-20", "00:00:00:00", 0.0},   // below zero becomes zero
        {75.0, "", "00:01:15:00", 75.0},    // empty keeps the time held
        {75.0, "-", "00:01:15:00", 75.0},   // so does a sign alone
    };
    for (const Case& c : cases)
    {
        m_Field.SetTime(STime(c.before));
        m_Recorder.calls.clear();
        TimeEditTypeOver(m_Field, c.typed);
        PressReturn(m_Field);
        EXPECT_EQ(m_Field.getText(), c.shown) << c.typed;
        EXPECT_EQ(m_Field.GetLastAcceptedText(), c.shown) << c.typed;
        EXPECT_NEAR(m_Field.GetTime().GetSeconds(), c.seconds, 1e-9) << c.typed;
        // Exactly one report per Return, even where the time did not change. It must be an ASSERT,
        // as the next lines index the first call.
        ASSERT_EQ(m_Recorder.calls.size(), 1u) << c.typed;
        EXPECT_NEAR(m_Recorder.calls[0].seconds, c.seconds, 1e-9) << c.typed;
        EXPECT_TRUE(m_Recorder.calls[0].returnPressed) << c.typed;
    }
}

TEST_F(STimeEditTest, LeavingTheFieldReportsWithoutReturnAndSetTimeNeverReports)
{
    // Both values of the second argument are tried, and neither may cause a report.
    m_Field.SetTime(STime(10.0), true);
    m_Field.SetTime(STime(20.0), false);
    EXPECT_EQ(m_Field.getText(), "00:00:20:00");
    EXPECT_TRUE(m_Recorder.calls.empty());

    // One second and no frames on top of the 20 s held gives 21 s.
    TimeEditTypeOver(m_Field, "+1:00");
    LoseFocus(m_Field);
    ASSERT_EQ(m_Recorder.calls.size(), 1u);
    EXPECT_FALSE(m_Recorder.calls[0].returnPressed);
    EXPECT_NEAR(m_Recorder.calls[0].seconds, 21.0, 1e-9);
    EXPECT_EQ(m_Field.getText(), "00:00:21:00");

    // An unchanged, empty text still ends the edit with a call.
    TimeEditTypeOver(m_Field, "");
    LoseFocus(m_Field);
    ASSERT_EQ(m_Recorder.calls.size(), 2u);
    EXPECT_FALSE(m_Recorder.calls[1].returnPressed);
    EXPECT_NEAR(m_Recorder.calls[1].seconds, 21.0, 1e-9);
    EXPECT_EQ(m_Field.getText(), "00:00:21:00");
}

TEST_F(STimeEditTest, ATextLeftAsShownKeepsTheTimeBetweenTwoFrames)
{
    // 1.25 s at 25 frames a second shows as frame 31 (1.24 s): leaving the field or pressing
    // Return without typing keeps 1.25 s, and a typed time is read as typed.
    for (const bool viaReturn : {false, true})
    {
        m_Field.SetTime(STime(1.25));
        m_Recorder.calls.clear();
        EXPECT_EQ(m_Field.getText(), "00:00:01:06");
        if (viaReturn)
            PressReturn(m_Field);
        else
            LoseFocus(m_Field);
        EXPECT_NEAR(m_Field.GetTime().GetSeconds(), 1.25, 1e-9) << viaReturn;
        ASSERT_EQ(m_Recorder.calls.size(), 1u) << viaReturn;
        EXPECT_NEAR(m_Recorder.calls[0].seconds, 1.25, 1e-9) << viaReturn;
        EXPECT_EQ(m_Recorder.calls[0].returnPressed, viaReturn);
        EXPECT_EQ(m_Field.getText(), "00:00:01:06");
    }
    // Typing the very text that is shown counts as no change, so the quarter frame survives.
    TimeEditTypeOver(m_Field, "00:00:01:06");
    LoseFocus(m_Field);
    EXPECT_EQ(m_Field.getText(), "00:00:01:06");
    EXPECT_NEAR(m_Field.GetTime().GetSeconds(), 1.25, 1e-9) << "the same text as shown";
    // Same frame, different text: it is read afresh as 31 frames, 31/25 = 1.24 s, and the extra
    // 0.01 s is lost.
    TimeEditTypeOver(m_Field, "106");
    LoseFocus(m_Field);
    EXPECT_NEAR(m_Field.GetTime().GetSeconds(), 1.24, 1e-9) << "a typed time is read as typed";
}

TEST_F(STimeEditTest, TheLabelClampsToItsMaximumAndReportsTheStoredTime)
{
    struct Case
    {
        double maximum;
        const char* shown;
        double seconds;
    };
    // "2:00:00" is two minutes. A maximum of 60 s cuts it to one; a maximum of zero means no
    // limit, so all 120 s stay.
    for (const Case c : {Case{60.0, "00:01:00:00", 60.0}, Case{0.0, "00:02:00:00", 120.0}})
    {
        TestLabel label;
        LabelRecorder recorder;
        label.SetListener(&recorder);
        label.SetEditable(STimeLabel::kEditOnSingleClick);
        label.SetMaximum(STime(c.maximum));
        label.EndEdit("2:00:00");
        EXPECT_EQ(label.getText(), c.shown);
        EXPECT_NEAR(label.GetTime().GetSeconds(), c.seconds, 1e-9);
        ASSERT_EQ(recorder.times.size(), 1u);
        EXPECT_NEAR(recorder.times[0], c.seconds, 1e-9);
    }
}

TEST_F(STimeEditTest, TheLabelRestoresItsTimeAfterLettersAndShowsHoursByTheSwitch)
{
    TestLabel label;
    LabelRecorder recorder;
    label.SetListener(&recorder);
    EXPECT_EQ(label.getText(), "00:00:00:00");
    EXPECT_FALSE(label.isEditable());
    // The text colour tells whether the label can be edited: plain while it cannot, the link
    // colour once SetEditable() allows it.
    EXPECT_EQ(label.findColour(juce::Label::textColourId), kTextColor);

    label.SetEditable(STimeLabel::kEditOnDoubleClick);
    EXPECT_TRUE(label.isEditableOnDoubleClick());
    EXPECT_FALSE(label.isEditableOnSingleClick());
    EXPECT_FALSE(label.doesLossOfFocusDiscardChanges());
    EXPECT_EQ(label.findColour(juce::Label::textColourId), kHyperlinkColor);

    label.SetTime(STime(5.0));
    // Nothing in "ten" can be read as a time, so the label shows its 5 s again and the listener
    // hears nothing.
    label.EndEdit("ten");
    EXPECT_EQ(label.getText(), "00:00:05:00");
    EXPECT_NEAR(label.GetTime().GetSeconds(), 5.0, 1e-9);
    EXPECT_TRUE(recorder.times.empty());

    label.SetUseHours(false);
    label.SetTime(STime(30.0));
    EXPECT_EQ(label.getText(), "00:30:00");
    // 3720 s is 1 h 2 min: the hours appear although they are switched off, since the time cannot
    // be shown without them.
    label.SetTime(STime(3720.0));
    EXPECT_EQ(label.getText(), "01:02:00:00");
    label.SetTime(STime(30.0));
    // The switch alone redraws the time held; no new SetTime() is needed.
    label.SetUseHours(true);
    EXPECT_EQ(label.getText(), "00:00:30:00");
    // A negative time shows as dashes, with as many fields as the hours switch asks for.
    label.SetTime(STime(-1.0));
    EXPECT_EQ(label.getText(), "--:--:--:--");
    label.SetUseHours(false);
    EXPECT_EQ(label.getText(), "--:--:--");

    // Without hours a typed time reads from the seconds up.
    label.SetTime(STime(0.0));
    label.EndEdit("1:30:00");
    EXPECT_EQ(label.getText(), "01:30:00");
    ASSERT_EQ(recorder.times.size(), 1u);
    EXPECT_NEAR(recorder.times[0], 90.0, 1e-9);

    // A hand-made press with the label as its target, passed straight to mouseDown() to show that
    // the label hands it on to its listener.
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &label, &label, juce::Time(), {}, juce::Time(), 1, false);
    label.mouseDown(press);
    EXPECT_EQ(recorder.downs, 1);
}
} // namespace
