/*
 * Tests three text controls: the note window that places itself above a point, the field that
 * reports each edit to a delegate, and the text view that knows its links. Most checks call the
 * controls directly. The field's change reports and the dialog's button click come through the
 * message loop, which the tests run before reading the counts. The dialog test needs a display for
 * its second half.
 */
#include <gtest/gtest.h>

#include "ui/controls/sliders/MKeyNoteWindow.h"
#include "ui/controls/text/MTextFieldKeyUp.h"
#include "ui/controls/text/MTextViewWithLinks.h"
#include "ui/controls/formatters/MWidthFormatter.h"

namespace
{
TEST(MKeyNoteWindow, SitsCentredAboveThePoint)
{
    MKeyNoteWindow note;
    EXPECT_FALSE(note.isOpaque());
    EXPECT_FLOAT_EQ(note.getAlpha(), 0.8f);
    EXPECT_EQ(note.BackgroundColour(), juce::Colour::fromFloatRGBA(1.0f, 0.96f, 0.74f, 1.0f));
    // Both flags start as true, so the check passes only if the call has cleared them.
    bool interceptsSelf = true, interceptsChildren = true;
    note.getInterceptsMouseClicks(interceptsSelf, interceptsChildren);
    EXPECT_FALSE(interceptsSelf || interceptsChildren);

    note.SetKeyNote("-6.0 dB", {200, 300});
    const juce::Rectangle<int> bounds = note.getBounds();
    // The expected width is the text's width in the 9 point font, rounded up, plus 5 pixels.
    const int textWidth = juce::roundToInt(std::ceil(juce::Font(9.0f).getStringWidthFloat("-6.0 dB")));
    EXPECT_EQ(bounds.getWidth(), textWidth + 5);
    // The point given is the middle of the note's bottom edge. The centre may be off by one, since
    // half of an odd width is not a whole pixel.
    EXPECT_EQ(bounds.getBottom(), 300);
    EXPECT_NEAR(bounds.getCentreX(), 200, 1);
    EXPECT_EQ(note.GetTextField().getBounds(), note.getLocalBounds());
    EXPECT_EQ(note.GetDescription(), "KeyNoteWindow with text = \"-6.0 dB\"");

    // An empty note has no size at all.
    note.SetKeyNote(juce::String(), {50, 60});
    EXPECT_EQ(note.getBounds(), juce::Rectangle<int>(50, 60, 0, 0));
}

TEST(MKeyNoteWindow, NumbersGoThroughTheFormatter)
{
    MKeyNoteWindow note;
    MWidthFormatter formatter(2);
    note.SetFormatter(&formatter);
    note.SetKeyNote(1234.0, {0, 0});
    // The formatter turns 1234.0 into "1234" and keeps its last two characters.
    EXPECT_EQ(note.GetTextField().getText(), "34");
}

struct EditRecorder : MTextFieldKeyUp::Delegate
{
    juce::StringArray seen;
    void ValueInEdit(MTextFieldKeyUp& field) override { seen.add(field.getText()); }
};

TEST(MTextFieldKeyUp, DelegateSeesEveryChange)
{
    MTextFieldKeyUp field;
    EditRecorder recorder;
    field.SetDelegate(&recorder);
    // The field announces changes through the message loop, as typing does.
    const auto type = [&field](const juce::KeyPress& key) {
        // Printable keys go in as text at the caret; Backspace carries no printable character and
        // takes the key path instead.
        if (key.getTextCharacter() >= ' ')
            field.insertTextAtCaret(juce::String::charToString(key.getTextCharacter()));
        else
            field.keyPressed(key);
        // The recorder reads the field when the report arrives, not when the key is pressed.
        // Running the loop after each key is what lets it see "a", "ab" and "a" rather than the
        // final text.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    };
    type(juce::KeyPress('a', {}, 'a'));
    type(juce::KeyPress('b', {}, 'b'));
    type(juce::KeyPress(juce::KeyPress::backspaceKey));
    EXPECT_EQ(recorder.seen.joinIntoString("|"), "a|ab|a");
    field.SetDelegate(nullptr);
    type(juce::KeyPress('c', {}, 'c'));
    // The count stays at 3: once the delegate is cleared, the "c" is not reported to it.
    EXPECT_EQ(recorder.seen.size(), 3);
}

struct CursorDelegate : MTextViewWithLinks::Delegate
{
    std::optional<juce::MouseCursor> CursorForLink(const juce::URL& url, int, MTextViewWithLinks&) override
    {
        if (url.toString(false).contains("special"))
            return juce::MouseCursor(juce::MouseCursor::CrosshairCursor);
        // An empty result leaves the choice to the view, which then uses its finger cursor.
        return {};
    }
};

TEST(MTextViewWithLinks, KnowsItsLinksAndTheirCursors)
{
    MTextViewWithLinks view;
    view.AppendText("See ");
    view.AppendLink(MTextViewWithLinks::LinkString("the site", juce::URL("https://example.com/")));
    view.AppendText(" or ");
    view.AppendLink(MTextViewWithLinks::LinkString("this", juce::URL("https://example.com/special")));
    EXPECT_EQ(view.getText(), "See the site or this");
    // The text positions are 0 to 3 for "See ", 4 to 11 for "the site", 12 to 15 for " or " and 16
    // to 19 for "this". The checks sit on both sides of the first link's ends.
    EXPECT_EQ(view.LinkAt(3), nullptr);
    ASSERT_NE(view.LinkAt(4), nullptr);
    EXPECT_EQ(view.LinkAt(11)->toString(false), "https://example.com/");
    EXPECT_EQ(view.LinkAt(12), nullptr);
    EXPECT_EQ(view.LinkAt(16)->toString(false), "https://example.com/special");

    const auto link = MTextViewWithLinks::LinkString("x", juce::URL("https://example.com/"));
    EXPECT_TRUE(link.font.isUnderlined());
    EXPECT_EQ(link.colour, juce::Colours::blue);

    CursorDelegate delegate;
    view.SetDelegate(&delegate);
    EXPECT_EQ(view.CursorForLink(*view.LinkAt(16), 16), juce::MouseCursor(juce::MouseCursor::CrosshairCursor));
    EXPECT_EQ(view.CursorForLink(*view.LinkAt(4), 4), MTextViewWithLinks::FingerCursor());
}

// A dialog-like window: a default button that Return presses and an Escape handler, as alert
// windows have, with the link view inside it holding the keyboard focus.
struct DialogContent : juce::Component
{
    DialogContent()
    {
        button.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
        button.onClick = [this] { ++presses; };
        addAndMakeVisible(button);
        addAndMakeVisible(view);
        view.setWantsKeyboardFocus(true);
        view.AppendText("Some text");
        setSize(300, 200);
        view.setBounds(0, 0, 300, 150);
        button.setBounds(0, 160, 100, 30);
    }
    bool keyPressed(const juce::KeyPress& key) override
    {
        // The view has the focus, so Return gets here only if the view declines it. This handler
        // then stands in for the default button.
        if (button.isRegisteredForShortcut(key))
        {
            button.triggerClick();
            return true;
        }
        if (key == juce::KeyPress::escapeKey)
            ++escapes;
        // Escape is the one other key consumed; the rest are left for whoever comes next.
        return key == juce::KeyPress::escapeKey;
    }
    juce::TextButton button{"OK"};
    MTextViewWithLinks view;
    int presses = 0;
    int escapes = 0;
};

TEST(MTextViewWithLinks, ReturnAndEscapeReachTheWindow)
{
    DialogContent dialog;
    // False means the view did not use the key, which is what lets it travel on to the dialog.
    // Ctrl+A below is the view's own and returns true.
    EXPECT_FALSE(dialog.view.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_FALSE(dialog.view.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(dialog.view.keyPressed(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 'a')));

    // The direct calls above need no window and have already run by now, so only the part with a
    // peer is skipped.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    dialog.addToDesktop(0);
    dialog.setVisible(true);
    dialog.view.grabKeyboardFocus();
    auto* peer = dialog.getPeer();
    ASSERT_EQ(juce::Component::getCurrentlyFocusedComponent(), &dialog.view);
    ASSERT_NE(peer, nullptr);
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    // triggerClick posts the click instead of making it at once, so the count is right only after
    // the loop has run. Escape is counted inside keyPressed and needs no wait.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(dialog.presses, 1);
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(dialog.escapes, 1);
    dialog.removeFromDesktop();
}
} // namespace
