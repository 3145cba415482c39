/*
 * Tests the text prompt SJuceAskStringDlg, and at the end the drawn look of that prompt and of the
 * tell-once message box. Each test sets an answerer before Show; Show blocks and hands it the open
 * dialog, where it types, presses and reads. A return of 1 accepts the dialog, while -1 leaves the
 * result to the key or button already used. What the answerer sees is stored in locals of the test
 * and checked once Show has returned.
 */
#include "ui/UiFixture.h"

#include "ui/dialogs/SModalBox.h"

#include "support/Screenshot.h"

namespace
{
using SJuceAskStringDlgTest = UiTest;

// Both conditions are needed: a dialog may have no window at all, and a window whose modal state
// has ended no longer counts as open.
bool IsOpen(SJuceAskStringDlg& dlg)
{
    juce::DialogWindow* window = SModalBox::WindowOf(dlg);
    return window != nullptr && window->isCurrentlyModal();
}

TEST_F(SJuceAskStringDlgTest, ReturnAcceptsLikeDoneAndEscapeDoesNothing)
{
    SKIP_WITHOUT_DISPLAY();
    bool openAfterEscape = false;
    juce::String title, done, cancel, message;
    SJuceAskStringDlg::SetAnswerer([&](SJuceAskStringDlg& dlg) {
        title = SModalBox::WindowOf(dlg)->getName();
        done = dlg.GetDoneButton().getButtonText();
        cancel = dlg.GetCancelButton().getButtonText();
        message = dlg.GetMessage();
        juce::TextEditor& editor = dlg.GetEditor();
        // With the preset "Verse" selected, the inserted text replaces it; otherwise the two would
        // be joined.
        editor.selectAll();
        editor.insertTextAtCaret("Chorus");
        editor.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        // Read between the two keys, because after Return the dialog has ended and could no longer
        // show that Escape left it open.
        openAfterEscape = IsOpen(dlg);
        editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        return -1; // the return key has ended it
    });
    SJuceAskStringDlg dlg;
    dlg.SetTitle("Rename Marker");
    dlg.SetMessage("New name of the marker:");
    dlg.SetAskValue("Verse");
    // The answerer returned -1, so this true comes from the Return key.
    EXPECT_TRUE(dlg.Show(nullptr));
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(dlg.GetAskValue(), "Chorus");
    EXPECT_EQ(title, "Rename Marker");
    EXPECT_EQ(message, "New name of the marker:");
    // The label is compared with the string table first and then with the literal, so a changed
    // table entry fails here as well.
    EXPECT_EQ(done, Text("Common Strings", "BUTTON_DONE"));
    EXPECT_EQ(done, "Done");
    EXPECT_EQ(cancel, "Cancel");
}

TEST_F(SJuceAskStringDlgTest, TheAnswerIsLimitedToItsLength)
{
    SKIP_WITHOUT_DISPLAY();
    struct Case
    {
        int maximum, typed, kept;
    };
    // A maximum of 0 means the default of 100: of 101 characters 100 stay. With 20, a 21st is
    // dropped, and 5 stay 5.
    for (const Case c : {Case{0, 101, 100}, Case{20, 21, 20}, Case{20, 5, 5}})
    {
        SJuceAskStringDlg::SetAnswerer([&](SJuceAskStringDlg& dlg) {
            // The text goes in as one piece, so what is too long is cut to fit, not turned away
            // whole.
            dlg.GetEditor().insertTextAtCaret(juce::String::repeatedString("x", c.typed));
            return 1;
        });
        SJuceAskStringDlg dlg;
        dlg.SetMaxAnswerLength(c.maximum);
        EXPECT_TRUE(dlg.Show(nullptr));
        EXPECT_EQ(dlg.GetAskValue().length(), c.kept) << c.maximum;
    }
}

TEST_F(SJuceAskStringDlgTest, TypingPastTheMaximumShowsTheRefusalUnderTheAnswer)
{
    SKIP_WITHOUT_DISPLAY();
    const ProgramLook look;
    // This strip lies below the editor, which fills y 80 to 100, and ends at x 255, left of the
    // Cancel button at 265. Anything drawn in it is the refusal.
    const juce::Rectangle<int> refusalArea(20, 120, 235, 25);
    struct Case
    {
        int maximum;
        juce::String typed, kept;
        bool refused;
    };
    const juce::String hundred = juce::String::repeatedString("y", 100);
    // The cases sit on both sides of the limit: a fourth key at maximum 3 is refused, while text
    // that exactly fills it is not. The 101st key meets the default of 100, and "Verse 2 take" has
    // exactly 12 characters.
    for (const Case& c : {Case{3, "abcd", "abc", true}, Case{3, "abc", "abc", false},
                          Case{0, hundred + "z", hundred, true}, Case{12, "Verse 2 take", "Verse 2 take", false}})
    {
        bool shown = false;
        int drawnBefore = -1, drawnAfter = -1, drawnOnNextKey = -1;
        juce::String refusal, refusalOnNextKey, kept;
        SJuceAskStringDlg::SetAnswerer([&](SJuceAskStringDlg& dlg) {
            juce::TextEditor& editor = dlg.GetEditor();
            drawnBefore = Drawn(Snapshot(dlg), refusalArea);
            // The keys are sent one by one, so the last one meets an editor that is already full:
            // for "abcd" at maximum 3, "d" arrives when "abc" is there.
            for (const juce::juce_wchar key : c.typed)
                editor.keyPressed(juce::KeyPress(key, 0, key));
            kept = editor.getText();
            shown = dlg.GetRefusal().isShowing();
            refusal = dlg.GetRefusal().getText();
            drawnAfter = Drawn(Snapshot(dlg), refusalArea);
            // A key that fits again (after a Backspace) takes the refusal away.
            editor.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
            // Backspace has freed one place, so this key fits even at the limit.
            editor.keyPressed(juce::KeyPress('q', 0, 'q'));
            refusalOnNextKey = dlg.GetRefusal().getText();
            drawnOnNextKey = Drawn(Snapshot(dlg), refusalArea);
            return 1;
        });
        SJuceAskStringDlg dlg;
        dlg.SetMaxAnswerLength(c.maximum);
        EXPECT_TRUE(dlg.Show(nullptr));
        EXPECT_EQ(kept, c.kept) << c.typed;
        EXPECT_EQ(drawnBefore, 0) << c.typed;
        // The label is showing in the cases without a refusal too; its text, not its visibility,
        // tells whether a key was refused.
        EXPECT_TRUE(shown) << c.typed;
        if (c.refused)
        {
            EXPECT_EQ(refusal.toStdString(), "Exceeded maximum number of characters") << c.typed;
            EXPECT_GT(drawnAfter, 100) << c.typed;
        }
        else
        {
            EXPECT_TRUE(refusal.isEmpty()) << refusal << c.typed;
            EXPECT_EQ(drawnAfter, 0) << c.typed;
        }
        EXPECT_TRUE(refusalOnNextKey.isEmpty()) << refusalOnNextKey << c.typed;
        EXPECT_EQ(drawnOnNextKey, 0) << c.typed;
        // Backspace drops the last kept character and "q" takes its place: "abc" becomes "ab" and
        // then "abq".
        EXPECT_EQ(dlg.GetAskValue(), c.kept.dropLastCharacters(1) + "q") << c.typed;
    }
}

TEST_F(SJuceAskStringDlgTest, CancelAndTheCloseButtonRefuseButKeepWhatWasTyped)
{
    SKIP_WITHOUT_DISPLAY();
    for (const bool closeButton : {false, true})
    {
        SJuceAskStringDlg::SetAnswerer([&](SJuceAskStringDlg& dlg) {
            // Moving the caret clears any selection, so the text is added after "Old" and does not
            // replace it.
            dlg.GetEditor().moveCaretToEnd();
            dlg.GetEditor().insertTextAtCaret(" typed");
            if (closeButton)
                static_cast<juce::DocumentWindow*>(SModalBox::WindowOf(dlg))->closeButtonPressed();
            else
                dlg.buttonClicked(&dlg.GetCancelButton());
            return -1;
        });
        SJuceAskStringDlg dlg;
        dlg.SetAskValue("Old");
        EXPECT_FALSE(dlg.Show(nullptr)) << closeButton;
        // The typed text is in the value although the dialog was refused, so a caller has to go by
        // the result of Show.
        EXPECT_EQ(dlg.GetAskValue(), "Old typed");
    }
}
} // namespace

namespace
{
using DialogScreenshots = UiTest;

TEST_F(DialogScreenshots, PromptAndTellOnceBox)
{
    SKIP_WITHOUT_DISPLAY();
    const ProgramLook look;
    juce::Image prompt;
    juce::Rectangle<int> window;
    SJuceAskStringDlg::SetAnswerer([&](SJuceAskStringDlg& dlg) {
        // The picture is taken while the dialog is open and laid out; the checks on it wait until
        // Show has returned.
        prompt = Snapshot(dlg);
        if (auto* dialog = SModalBox::WindowOf(dlg))
            window = dialog->getLocalBounds();
        return 1;
    });
    SJuceAskStringDlg dlg;
    dlg.SetTitle("Rename Marker");
    dlg.SetMessage("New name of the marker:");
    dlg.SetAskValue("Verse 2");
    ASSERT_TRUE(dlg.Show(nullptr));
    ASSERT_TRUE(prompt.isValid());
    Save(prompt, "ask-string.png");
    // Shown at exactly its layout's size, in a window whose inside is that size.
    EXPECT_EQ(prompt.getWidth(), 500);
    EXPECT_EQ(prompt.getHeight(), 160);
    EXPECT_EQ(window, juce::Rectangle<int>(0, 0, 500, 160));
    EXPECT_GT(Drawn(prompt, {20, 15, 460, 50}), 50);     // the message
    EXPECT_GT(Drawn(prompt, {20, 80, 460, 20}), 5000);   // the editor's light field
    EXPECT_GT(Drawn(prompt, {265, 120, 100, 25}), 1000); // Cancel
    EXPECT_GT(Drawn(prompt, {380, 120, 100, 25}), 1000); // Done

    juce::Image once;
    SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
        // Ticked before the picture is taken, so that the check mark is in it.
        box.SetDontShowTicked(true);
        once = Snapshot(box);
        if (auto* dialog = SModalBox::WindowOf(box))
            window = dialog->getLocalBounds();
        return 1;
    });
    SMessageDialog::Get()->ShowMessageOnce("ERR_DISK_FULL", SMessageDialogBase::kTellMixTrackReset);
    ASSERT_TRUE(once.isValid());
    Save(once, "message-once.png");
    EXPECT_EQ(once.getWidth(), 500);
    EXPECT_EQ(once.getHeight(), 145);
    // The variable still held the prompt's 160 pixel height before this box opened, so the check
    // also fails if the box had no window.
    EXPECT_EQ(window, juce::Rectangle<int>(0, 0, 500, 145));
    EXPECT_GT(Drawn(once, {20, 105, 16, 16}), 50);   // the ticked check box
    EXPECT_GT(Drawn(once, {36, 105, 200, 14}), 50);  // its label
    EXPECT_EQ(Drawn(once, {260, 100, 100, 25}), 0);  // no Cancel
}
} // namespace
