// The keys of the boxes and dialogs, pressed as the window's peer hands them on: Return presses
// the default button, Escape the cancel button (or a box's only one), Space the focused button
// or else the default one; a box that Escape must not end stays open; Escape in a text field
// cancels; the progress box's Escape is its Cancel. Pictures of the boxes as they wait.
#include "ui/UiFixture.h"

#include <functional>
#include <vector>

#include "support/Screenshot.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SGoToDlg.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/dialogs/SProgressBox.h"

namespace
{
/** Delivers what the key posted (a button's click comes as a message of its own). */
void DialogKeysDrain()
{
    for (int i = 0; i < 3; ++i)
    {
        bool reached = false;
        juce::MessageManager::callAsync([&reached] { reached = true; });
        while (!reached)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
}

bool DialogKeysIsOpen(juce::Component& content)
{
    juce::DialogWindow* window = SModalBox::WindowOf(content);
    return window != nullptr && window->isCurrentlyModal();
}

/** A key as the box's window hands it to whatever has the keyboard focus there. */
void DialogKeysPress(juce::Component& content, int key)
{
    juce::DialogWindow* window = SModalBox::WindowOf(content);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->getPeer(), nullptr);
    window->getPeer()->handleKeyPress(juce::KeyPress(key, juce::ModifierKeys(), key == ' ' ? ' ' : 0));
}

using DialogKeysTest = UiTest;

const int kReturn = juce::KeyPress::returnKey;
const int kEscape = juce::KeyPress::escapeKey;
const int kSpace = juce::KeyPress::spaceKey;
} // namespace

TEST_F(DialogKeysTest, MessageBoxesTakeReturnEscapeAndSpaceAsTheDesktopsBoxesDo)
{
    SKIP_WITHOUT_DISPLAY();
    const juce::String noStore = "No store is set up, so store previews, purchases and updates are off.";
    const struct
    {
        const char* what;
        std::function<int()> open;
        int key;
        int answer; ///< what the box answered; -1: the key left it open
    } cases[] = {
        {"OK only, Return", [&] { return int(SMessageDialog::Get()->ShowMessage(noStore, "OK", "")); }, kReturn, 1},
        {"OK only, Space", [&] { return int(SMessageDialog::Get()->ShowMessage(noStore, "OK", "")); }, kSpace, 1},
        {"OK only, Escape", [&] { return int(SMessageDialog::Get()->ShowMessage(noStore, "OK", "")); }, kEscape, 1},
        {"OK and Cancel, Return", [] { return int(SMessageDialog::Get()->ShowMessage("Go on?", "OK", "Cancel")); },
         kReturn, 1},
        {"OK and Cancel, Escape", [] { return int(SMessageDialog::Get()->ShowMessage("Go on?", "OK", "Cancel")); },
         kEscape, 0},
        {"save question, Return",
         [] { return SMessageDialog::Get()->Ask("Cuesmith Pro", "Save changes to Spot?", "Yes", "No", "Cancel"); },
         kReturn, SMessageDialog::kAnswerYes},
        {"save question, Space",
         [] { return SMessageDialog::Get()->Ask("Cuesmith Pro", "Save changes to Spot?", "Yes", "No", "Cancel"); },
         kSpace, SMessageDialog::kAnswerYes},
        {"save question, Escape",
         [] { return SMessageDialog::Get()->Ask("Cuesmith Pro", "Save changes to Spot?", "Yes", "No", "Cancel"); },
         kEscape, SMessageDialog::kAnswerCancel},
        {"yes or no, Escape answers neither",
         [] { return SMessageDialog::Get()->Ask("Cuesmith Pro", "Replace it?", "Yes", "No", ""); }, kEscape, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool openAfter = false;
        bool pictured = false;
        SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
            if (!pictured)
            {
                const juce::String name = juce::String("dialog_keys_") +
                                          juce::String(c.what).retainCharacters(
                                              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") +
                                          ".png";
                Save(Snapshot(box), name.toRawUTF8());
                pictured = true;
            }
            DialogKeysPress(box, c.key);
            DialogKeysDrain();
            openAfter = DialogKeysIsOpen(box);
            return openAfter ? 2 : -1; // left open: ended as No, so the case goes on
        });
        const int answer = c.open();
        SMessageDialog::SetAnswerer(nullptr);
        if (c.answer < 0)
        {
            EXPECT_TRUE(openAfter) << "the key left the box open";
            EXPECT_EQ(answer, SMessageDialog::kAnswerNo);
        }
        else
        {
            EXPECT_FALSE(openAfter) << "the key ended the box";
            EXPECT_EQ(answer, c.answer);
        }
    }
}

TEST_F(DialogKeysTest, ADialogsDefaultAndCancelButtonsAnswerTheKeysFromWhereverTheFocusIs)
{
    SKIP_WITHOUT_DISPLAY();
    // A dialog of the toolkit's dialog base: a text field, a check box, Cancel and OK.
    struct Content : SQueryDlgBase
    {
        Content()
        {
            field.setBounds(20, 20, 200, 24);
            addAndMakeVisible(field);
            AddCheckbox(box, {20, 55, 16, 16});
            AddButton(cancel, {20, 90, 90, 25}, "Cancel");
            AddButton(ok, {130, 90, 90, 25}, "OK");
            SetKeyButtons(&ok, &cancel);
            setSize(240, 130);
        }
        void buttonClicked(juce::Button* b) override
        {
            if (b == &ok)
                EndWith(1);
            else if (b == &cancel)
                EndWith(0);
        }
        juce::TextEditor field;
        juce::DrawableButton box{"box", juce::DrawableButton::ImageFitted};
        juce::TextButton cancel, ok;
    };
    const auto run = [](std::function<void(Content&)> focus, int key, bool& openAfter, bool& ticked) {
        Content content;
        SCrossPlatformDlg::SetAnswerer([&](juce::Component&) {
            focus(content);
            DialogKeysPress(content, key);
            DialogKeysDrain();
            openAfter = DialogKeysIsOpen(content);
            ticked = content.box.getToggleState();
            return openAfter ? 7 : -1;
        });
        const int result = SCrossPlatformDlg::RunModal(content, "Keys", nullptr);
        SCrossPlatformDlg::SetAnswerer(nullptr);
        return result;
    };
    const struct
    {
        const char* what;
        std::function<void(Content&)> focus;
        int key;
        int result;
        bool ticked;
    } steps[] = {
        {"Return, nothing focused", [](Content&) {}, kReturn, 1, false},
        {"Escape, nothing focused", [](Content&) {}, kEscape, 0, false},
        {"Space, nothing focused", [](Content&) {}, kSpace, 1, false},
        // A text field keeps its Return (a dialog gives it its meaning; this one gives none).
        {"Return in the text field", [](Content& c) { c.field.grabKeyboardFocus(); }, kReturn, 7, false},
        {"Escape in the text field", [](Content& c) { c.field.grabKeyboardFocus(); }, kEscape, 0, false},
        {"Space on the focused Cancel", [](Content& c) { c.cancel.grabKeyboardFocus(); }, kSpace, 0, false},
        {"Space on the focused check box ticks it and leaves the dialog open",
         [](Content& c) { c.box.grabKeyboardFocus(); }, kSpace, 7, true},
        // Return is the default button's wherever the focus is: a focused button does not take it.
        {"Return on the focused Cancel is OK", [](Content& c) { c.cancel.grabKeyboardFocus(); }, kReturn, 1, false},
        {"Return on the focused check box is OK and leaves it as it was",
         [](Content& c) { c.box.grabKeyboardFocus(); }, kReturn, 1, false},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.what);
        bool openAfter = false, ticked = false;
        const int result = run(s.focus, s.key, openAfter, ticked);
        EXPECT_EQ(result, s.result);
        EXPECT_EQ(ticked, s.ticked);
        EXPECT_EQ(openAfter, s.result == 7);
    }
}

TEST_F(DialogKeysTest, GoToTakesReturnAndKeepsEscapeFromEndingIt)
{
    SKIP_WITHOUT_DISPLAY();
    bool openAfterEscape = false;
    SCrossPlatformDlg::SetAnswerer([&](juce::Component& content) {
        DialogKeysPress(content, kEscape);
        DialogKeysDrain();
        openAfterEscape = DialogKeysIsOpen(content);
        DialogKeysPress(content, kReturn);
        return -1;
    });
    SGoToDlg dlg(nullptr);
    dlg.SetTime(STime(5.0));
    dlg.SetMaxTime(STime(43200.0));
    EXPECT_TRUE(dlg.Show(nullptr, nullptr)) << "Return is OK";
    SCrossPlatformDlg::SetAnswerer(nullptr);
    EXPECT_TRUE(openAfterEscape);
}

// The Go To dialog opens for its time: typing goes there at once, without a click, and Return
// then goes to the typed time.
TEST_F(DialogKeysTest, GoToTakesTypingInItsFieldAtOnce)
{
    SKIP_WITHOUT_DISPLAY();
    juce::String focusedAtOpen;
    SCrossPlatformDlg::SetAnswerer([&](juce::Component& content) {
        auto& dialog = dynamic_cast<SGoToDlg&>(content);
        juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
        focusedAtOpen = focused == &dialog.GetTimeEdit() ? "the time field"
                        : focused == nullptr                ? "nothing"
                                                            : focused->getName() + " (not the time field)";
        juce::DialogWindow* window = SModalBox::WindowOf(content);
        for (const juce::juce_wchar c : juce::String("00:00:10:00"))
            window->getPeer()->handleKeyPress(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
        DialogKeysDrain();
        Save(Snapshot(content), "dialog_keys_goto_typed.png");
        DialogKeysPress(content, kReturn);
        return -1;
    });
    SGoToDlg dlg(nullptr);
    dlg.SetTitle(SString(u"Go To"));
    dlg.SetTime(STime(5.0));
    dlg.SetMaxTime(STime(43200.0));
    EXPECT_TRUE(dlg.Show(nullptr, nullptr));
    SCrossPlatformDlg::SetAnswerer(nullptr);
    EXPECT_EQ(focusedAtOpen, "the time field");
    EXPECT_NEAR(dlg.GetTime().GetSeconds(), 10.0, 1e-6) << "the typed time";
}

TEST_F(DialogKeysTest, EscapeInTheProgressBoxIsItsCancel)
{
    SKIP_WITHOUT_DISPLAY();
    SProgressBox progress(nullptr, true);
    progress.SetTitle(SString(u"Cuesmith Pro"));
    progress.Begin();
    progress.SetTaskMessage(SString(u"Exporting \"Spot.wav\"..."));
    progress.SetMaximumValue(100);
    progress.SetCurrentValue(30);
    SJuceProgressBox& box = progress.GetBox();
    ASSERT_TRUE(box.IsOpen());
    ASSERT_NE(box.GetWindow()->getPeer(), nullptr);
    box.GetWindow()->getPeer()->handleKeyPress(juce::KeyPress(kEscape));
    // The job sees the Cancel at its next updates.
    for (int i = 0; i < 20 && !progress.IsCancelled(); ++i)
        progress.SetCurrentValue(31 + i);
    EXPECT_TRUE(progress.IsCancelled());
    progress.Finish();
}
