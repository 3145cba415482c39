// The Go To and Project Settings dialogs, answered in their real windows: the maximum check
// and its message, Return confirming from the time field, a focus loss only storing the time,
// Cancel, the escape key, the layouts and their pictures.
#include "ui/UiFixture.h"

#include <functional>
#include <vector>

#include "foundation/time/STimeParser.h"
#include "support/Screenshot.h"
#include "ui/dialogs/SGoToDlg.h"
#include "ui/dialogs/SJuceProjectSettingsDlg.h"
#include "ui/dialogs/SModalBox.h"

namespace
{
/** Delivers what the fields posted to themselves (Return, focus loss), in order. */
void TimeDialogsDrain()
{
    // The flag is set by a message queued behind those already posted, so the loop ends only after
    // they were delivered. The lambda may hold the flag by reference because the function does not
    // return before the lambda has run.
    bool reached = false;
    juce::MessageManager::callAsync([&reached] { reached = true; });
    while (!reached)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

// False for content that is in no window, and for a window that is still there but whose modal
// state has ended. The tests read it within their steps to tell a dialog that stayed open from one
// that was confirmed.
bool TimeDialogsIsOpen(juce::Component& content)
{
    juce::DialogWindow* window = SModalBox::WindowOf(content);
    return window != nullptr && window->isCurrentlyModal();
}

// Inserting over a selection replaces it, so nothing of the old entry is left. Neither Return nor
// a focus loss is involved, so the entry is still unconfirmed afterwards.
void TimeDialogsTypeOver(STimeEdit& field, const juce::String& text)
{
    field.selectAll();
    field.insertTextAtCaret(text);
}

// Runs the real dialogs without a user: message boxes are answered at once and recorded, and
// AnswerWith supplies the steps for the dialog under test. The frame rate is fixed at 30, on which
// the frame counts in the cases depend.
class TimeDialogsTest : public UiTest
{
protected:
    TimeDialogsTest()
    {
        // The rate belongs to the parser as a whole, not to a dialog, so it is read before it is
        // changed and put back by the destructor.
        m_Rate = STimeParser::GetActualFrameRate();
        STimeParser::SetActualFrameRate(30);
        // The buttons are recorded as the OK text, a bar and the Cancel text. A box without Cancel
        // gives "OK|", with nothing after the bar.
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Messages.push_back(box.GetMessageText());
            m_MessageButtons.push_back(box.GetOkText() + "|" + (box.IsCancelShown() ? box.GetCancelText() : ""));
            return 1;
        });
    }
    ~TimeDialogsTest() override
    {
        // The steps hold locals of the test body by reference, and those are gone by now.
        SCrossPlatformDlg::SetAnswerer(nullptr);
        STimeParser::SetActualFrameRate(m_Rate);
    }

    /** Answers the next dialog with the steps; each sees the content and may end it. */
    template <class Dialog>
    void AnswerWith(std::function<int(Dialog&)> steps)
    {
        // The steps are copied into the answerer, which outlives this call. Content of another
        // type is answered with 0. In these tests 0 goes with Show returning false and 1 with
        // true, while -1 is returned where a button or Return has already settled the result.
        SCrossPlatformDlg::SetAnswerer([steps](juce::Component& content) {
            auto* dialog = dynamic_cast<Dialog*>(&content);
            return dialog != nullptr ? steps(*dialog) : 0;
        });
    }

    long m_Rate = 30;
    std::vector<juce::String> m_Messages;
    std::vector<juce::String> m_MessageButtons;
};

TEST_F(TimeDialogsTest, GoToRefusesOnlyATimeBeyondItsMaximum)
{
    SKIP_WITHOUT_DISPLAY();
    // Twelve hours in seconds: 12 * 3600.
    const double longest = 43200.0;
    struct Case
    {
        double maximum;
        const char* typed;
        bool taken;
        double time;
    };
    // The limit itself is accepted and one frame more, 1/30 s, is refused. Short entries fill up
    // from the frames, so "10:00" is ten seconds and no frames, exactly the maximum of 10.0.
    const Case cases[] = {
        {longest, "12:00:00:00", true, longest},
        {longest, "12:00:00:01", false, longest + 1.0 / 30.0}, // one frame later
        {longest, "+1", false, longest + 1.0 / 30.0},       // one frame after the time shown
        {0.0, "99:00:00:00", true, 99.0 * 3600.0},             // no maximum
        {10.0, "10:00", true, 10.0},
    };
    for (const Case& c : cases)
    {
        m_Messages.clear();
        bool openAfterRefusal = false;
        AnswerWith<SGoToDlg>([&](SGoToDlg& dlg) {
            // An entry with a plus counts from the time shown, so the field is first put at the
            // maximum. "+1" then lands one frame beyond it.
            if (c.typed[0] == '+')
                dlg.GetTimeEdit().SetTime(STime(longest));
            TimeDialogsTypeOver(dlg.GetTimeEdit(), c.typed);
            dlg.buttonClicked(&dlg.GetOkButton());
            openAfterRefusal = TimeDialogsIsOpen(dlg);
            return c.taken ? -1 : 0; // a refused time leaves it open: the user gives up
        });
        SGoToDlg dlg(nullptr);
        dlg.SetMaxTime(STime(c.maximum));
        EXPECT_EQ(dlg.Show(nullptr, nullptr), c.taken) << c.typed;
        // A refused time is still the one the dialog holds: after "+1" it reads 43200 + 1/30, not
        // the maximum.
        EXPECT_NEAR(dlg.GetTime().GetSeconds(), c.time, 1e-9) << c.typed;
        if (c.taken)
        {
            EXPECT_TRUE(m_Messages.empty()) << c.typed;
            continue;
        }
        EXPECT_TRUE(openAfterRefusal) << c.typed;
        // Fatal on a mismatch, because the lines below read the first entry.
        ASSERT_EQ(m_Messages.size(), 1u) << c.typed;
        EXPECT_EQ(m_Messages[0], "Time entered exceeded the permitted maximum 12:00:00:00");
        EXPECT_EQ(m_MessageButtons[0], "OK|");
    }
}

// The times add up through the steps: 5 s at the start, "+2:00" stored as 7 s by the focus loss,
// then "+1:00" confirmed by Return as 8 s.
TEST_F(TimeDialogsTest, ReturnConfirmsAndLeavingTheFieldOnlyStoresTheTime)
{
    SKIP_WITHOUT_DISPLAY();
    bool openAfterFocusLoss = false, openAfterEscape = false;
    double storedAfterFocusLoss = -1.0;
    AnswerWith<SGoToDlg>([&](SGoToDlg& dlg) {
        TimeDialogsTypeOver(dlg.GetTimeEdit(), "+2:00");
        // The handler is called directly, so no real focus change is needed. What the field posts
        // to itself in response arrives only with the drain, so the dialog is examined after it.
        dlg.GetTimeEdit().focusLost(juce::Component::focusChangedDirectly);
        TimeDialogsDrain();
        openAfterFocusLoss = TimeDialogsIsOpen(dlg);
        storedAfterFocusLoss = dlg.GetTime().GetSeconds();
        // Escape goes to the window and to the field, since either could be the one that receives
        // the key. The dialog has to stay open after both.
        static_cast<juce::Component*>(SModalBox::WindowOf(dlg))->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        dlg.GetTimeEdit().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        TimeDialogsDrain();
        openAfterEscape = TimeDialogsIsOpen(dlg);
        TimeDialogsTypeOver(dlg.GetTimeEdit(), "+1:00");
        dlg.GetTimeEdit().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        return -1; // Return ends it once its message arrives
    });
    SGoToDlg dlg(nullptr);
    dlg.SetTime(STime(5.0));
    dlg.SetMaxTime(STime(43200.0));
    EXPECT_TRUE(dlg.Show(nullptr, nullptr));
    EXPECT_TRUE(openAfterFocusLoss);
    EXPECT_NEAR(storedAfterFocusLoss, 7.0, 1e-9);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_NEAR(dlg.GetTime().GetSeconds(), 8.0, 1e-9);
    EXPECT_EQ(dlg.GetTimeEdit().getText(), "00:00:08:00");
}

TEST_F(TimeDialogsTest, CancelAnswersFalseInBothDialogs)
{
    SKIP_WITHOUT_DISPLAY();
    AnswerWith<SGoToDlg>([](SGoToDlg& dlg) {
        TimeDialogsTypeOver(dlg.GetTimeEdit(), "1:00:00");
        dlg.buttonClicked(&dlg.GetCancelButton());
        return -1;
    });
    SGoToDlg goTo(nullptr);
    goTo.SetTime(STime(3.0));
    EXPECT_FALSE(goTo.Show(nullptr, nullptr));

    // The same check for the other dialog: one hour is typed and Cancel pressed, and Show has to
    // return false.
    AnswerWith<SJuceProjectSettingsDlg>([](SJuceProjectSettingsDlg& dlg) {
        TimeDialogsTypeOver(dlg.GetTimeEdit(), "1:00:00:00");
        dlg.buttonClicked(&dlg.GetCancelButton());
        return -1;
    });
    SJuceProjectSettingsDlg settings;
    settings.SetOffsetTime(STime(3600.0));
    EXPECT_FALSE(settings.Show(nullptr));
    EXPECT_TRUE(m_Messages.empty());
}

TEST_F(TimeDialogsTest, ProjectSettingsChecksItsMaximumOnOkAndReturn)
{
    SKIP_WITHOUT_DISPLAY();
    struct Case
    {
        double maximum;
        const char* typed;
        bool byReturn;
        bool taken;
    };
    // Here 0 is a real limit and only a negative maximum means none, unlike the Go To dialog,
    // where 0 lifts the limit. With a maximum of 5 s, "00:00:05:00" is taken and one frame more is
    // refused.
    const Case cases[] = {
        {-1.0, "10:00:00:00", false, true}, // no maximum
        {0.0, "00:00:00:01", false, false}, // content at 0: nothing later is accepted
        {0.0, "00:00:00:00", true, true},
        {5.0, "00:00:05:01", true, false},
        {5.0, "00:00:05:00", false, true},
    };
    for (const Case& c : cases)
    {
        m_Messages.clear();
        AnswerWith<SJuceProjectSettingsDlg>([&](SJuceProjectSettingsDlg& dlg) {
            TimeDialogsTypeOver(dlg.GetTimeEdit(), c.typed);
            if (c.byReturn)
            {
                dlg.GetTimeEdit().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
                // Return takes effect through a posted message, whereas the OK click has done its
                // work when the call returns. Without the drain the dialog would still look open.
                TimeDialogsDrain();
            }
            else
                dlg.buttonClicked(&dlg.GetOkButton());
            return TimeDialogsIsOpen(dlg) ? 0 : -1;
        });
        SJuceProjectSettingsDlg dlg;
        dlg.SetMaximum(STime(c.maximum));
        EXPECT_EQ(dlg.Show(nullptr), c.taken) << c.typed;
        EXPECT_EQ(dlg.GetTimeEdit().getText(), c.typed) << "the entry stays for the user to correct";
        EXPECT_EQ(m_Messages.size(), c.taken ? 0u : 1u) << c.typed;
        // The size check before it is not fatal, so an empty list must not be indexed here.
        if (!c.taken && !m_Messages.empty())
        {
            // The expected limit is formatted at the actual frame rate, as the message gives it.
            // This message ends in a full stop, the Go To dialog's does not.
            const SString limit = STimeParser::GetString(STime(c.maximum), eTimeParserConvActualFrameRate, true, false);
            EXPECT_EQ(m_Messages[0], "Time entered exceeded the permitted maximum " + limit.GetJuceString() + ".");
        }
    }
}

TEST_F(TimeDialogsTest, LayoutsAndPictures)
{
    SKIP_WITHOUT_DISPLAY();
    const ProgramLook look;
    juce::Image goToPicture;
    // The title and the Cancel flag start with values the test does not expect, so the checks on
    // them fail if the steps did not run.
    juce::String goToTitle = "unset", message, prefix;
    juce::Rectangle<int> goToWindow;
    bool cancelShown = true;
    AnswerWith<SGoToDlg>([&](SGoToDlg& dlg) {
        // The picture and the window's bounds are taken inside the steps, while the dialog is in
        // its window.
        goToPicture = Snapshot(dlg);
        goToWindow = SModalBox::WindowOf(dlg)->getLocalBounds();
        goToTitle = SModalBox::WindowOf(dlg)->getName();
        message = dlg.GetMessageLabel().getText();
        prefix = dlg.GetPrefixLabel().getText();
        cancelShown = dlg.GetCancelButton().isVisible();
        return 1;
    });
    SGoToDlg goTo(nullptr);
    goTo.SetMessage(SString(u"Move playhead to time:"));
    goTo.SetPrefix(SString(u"Time:"));
    goTo.SetTime(STime(83.5));
    goTo.SetShowCancel(false);
    ASSERT_TRUE(goTo.Show(nullptr, nullptr));
    ASSERT_TRUE(goToPicture.isValid());
    Save(goToPicture, "goto-dialog.png");
    EXPECT_EQ(goToWindow, juce::Rectangle<int>(0, 0, 300, 130));
    EXPECT_EQ(goToTitle, "");
    EXPECT_EQ(message, "Move playhead to time:");
    EXPECT_EQ(prefix, "Time:");
    EXPECT_FALSE(cancelShown);
    // 83.5 s at 30 frames is 1 minute, 23 seconds and 15 frames.
    EXPECT_EQ(goTo.GetTimeEdit().getText(), "00:01:23:15");
    EXPECT_GT(Drawn(goToPicture, {20, 15, 260, 16}), 50);   // the message
    EXPECT_GT(Drawn(goToPicture, {100, 50, 85, 20}), 1000); // the field
    EXPECT_EQ(Drawn(goToPicture, {100, 90, 80, 25}), 0);    // no Cancel
    EXPECT_GT(Drawn(goToPicture, {200, 90, 80, 25}), 1000); // OK

    juce::Image settingsPicture;
    juce::Rectangle<int> settingsWindow;
    AnswerWith<SJuceProjectSettingsDlg>([&](SJuceProjectSettingsDlg& dlg) {
        settingsPicture = Snapshot(dlg);
        settingsWindow = SModalBox::WindowOf(dlg)->getLocalBounds();
        return 1;
    });
    SJuceProjectSettingsDlg settings;
    settings.SetOffsetTime(STime(3600.0));
    ASSERT_TRUE(settings.Show(nullptr));
    ASSERT_TRUE(settingsPicture.isValid());
    Save(settingsPicture, "project-settings-dialog.png");
    EXPECT_EQ(settingsWindow, juce::Rectangle<int>(0, 0, 500, 190));
    EXPECT_NEAR(settings.GetOffsetTime().GetSeconds(), 3600.0, 1e-9);
    EXPECT_EQ(settings.GetHeadingLabel().getText(), "Settings");
    EXPECT_TRUE(settings.GetHeadingLabel().getFont().isBold());
    EXPECT_EQ(settings.GetFieldLabel().getText(), "Starting Timecode:");
    EXPECT_EQ(settings.GetOkButton().getButtonText(), Text("Common Strings", "BUTTON_OK"));
    EXPECT_EQ(settings.GetCancelButton().getButtonText(), Text("Common Strings", "BUTTON_CANCEL"));
    EXPECT_EQ(settings.GetTimeEdit().getText(), "01:00:00:00");
    EXPECT_GT(Drawn(settingsPicture, {20, 50, 460, 50}), 300);   // the explanation
    EXPECT_GT(Drawn(settingsPicture, {170, 115, 85, 20}), 1000); // the field
    EXPECT_GT(Drawn(settingsPicture, {265, 150, 100, 25}), 1000); // Cancel
    EXPECT_GT(Drawn(settingsPicture, {380, 150, 100, 25}), 1000); // OK
}
} // namespace
