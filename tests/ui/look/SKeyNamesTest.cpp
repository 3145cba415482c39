// The names of keys as the menus show them.

#include <gtest/gtest.h>

#include "ui/look/SKeyNames.h"

namespace
{
// Each row pairs a key press with the exact text expected. The modifiers come in the order Ctrl,
// Alt, Shift, whatever the order in which they were combined.
TEST(SKeyNames, KeysReadAsTheirCapsWithTheModifiersFirst)
{
    using K = juce::KeyPress;
    constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
    constexpr int alt = juce::ModifierKeys::altModifier;
    constexpr int shift = juce::ModifierKeys::shiftModifier;
    struct Case
    {
        // The rows that give modifiers pass 0 as the typed character, so the name has to come from
        // the key code and the modifiers alone.
        juce::KeyPress key;
        const char* name;
    };
    // A shifted character brings its own Shift: '+' with Ctrl alone reads "Ctrl+Shift+=". Where
    // Shift is already among the modifiers it is not named twice, so '{' gives "Shift+[" with or
    // without it. The pairs follow the US keyboard layout.
    const Case cases[] = {
        // letters, upper case whichever case the toolkit reports
        {K('l', ctrl, 0), "Ctrl+L"},
        {K('L', ctrl, 0), "Ctrl+L"},
        {K('k', 0, 0), "K"},
        {K('z', ctrl | shift, 0), "Ctrl+Shift+Z"},
        {K('f', ctrl | alt, 0), "Ctrl+Alt+F"},
        {K('n', ctrl | alt | shift, 0), "Ctrl+Alt+Shift+N"},
        // punctuation; a character typed with Shift is named by the key that types it
        {K('[', 0, 0), "["},
        {K('[', shift, 0), "Shift+["},
        {K('{', shift, 0), "Shift+["},
        {K('{', 0, 0), "Shift+["},
        {K('}', shift, 0), "Shift+]"},
        {K('?', shift, 0), "Shift+/"},
        {K('!', shift, 0), "Shift+1"},
        {K('+', ctrl, 0), "Ctrl+Shift+="},
        {K('=', ctrl, 0), "Ctrl+="},
        {K('-', ctrl, 0), "Ctrl+-"},
        {K(';', ctrl, 0), "Ctrl+;"},
        {K('\\', 0, 0), "\\"},
        {K('7', ctrl, 0), "Ctrl+7"},
        // named keys
        {K(K::deleteKey), "Delete"},
        {K(K::backspaceKey, shift, 0), "Shift+Backspace"},
        {K(K::spaceKey), "Space"},
        {K(K::returnKey), "Enter"},
        {K(K::escapeKey), "Esc"},
        {K(K::tabKey), "Tab"},
        {K(K::homeKey), "Home"},
        {K(K::endKey), "End"},
        {K(K::pageUpKey), "Page Up"},
        {K(K::pageDownKey), "Page Down"},
        {K(K::insertKey), "Insert"},
        // arrows
        {K(K::leftKey), "Left"},
        {K(K::rightKey, shift, 0), "Shift+Right"},
        {K(K::upKey, ctrl, 0), "Ctrl+Up"},
        {K(K::downKey, alt, 0), "Alt+Down"},
        // function keys, in each block of their codes
        {K(K::F1Key), "F1"},
        {K(K::F5Key, ctrl, 0), "Ctrl+F5"},
        {K(K::F12Key, shift, 0), "Shift+F12"},
        {K(K::F16Key), "F16"},
        {K(K::F17Key), "F17"},
        {K(K::F24Key), "F24"},
        {K(K::F25Key), "F25"},
        // the number pad
        {K(K::numberPad7), "Num 7"},
        {K(K::numberPadAdd), "Num +"},
        {K(K::numberPadDelete), "Num Delete"},
        // media keys
        {K(K::playKey), "Play"},
        // nothing
        {K(), ""},
    };
    // The toolkit's own description is printed on a failure, as the expected name alone would not
    // tell which row it was.
    for (const Case& c : cases)
        EXPECT_EQ(SKeyNames::Describe(c.key), c.name) << c.key.getTextDescription();
}

TEST(SKeyNames, SeveralKeysAreEachNamedOnceInTheirOrder)
{
    using K = juce::KeyPress;
    constexpr int shift = juce::ModifierKeys::shiftModifier;
    struct Case
    {
        juce::Array<juce::KeyPress> keys;
        const char* names;
    };
    // Duplicates are judged by the finished name, not by the key code: '{' and '[' with Shift
    // differ as key presses but both read "Shift+[", so one entry remains. An empty key press
    // between two others is skipped without leaving a stray comma.
    const Case cases[] = {
        {{}, ""},
        {{K(K::backspaceKey), K(K::deleteKey)}, "Backspace, Delete"},
        {{K('{', shift, 0), K('[', shift, 0)}, "Shift+["},
        {{K(K::homeKey), K(), K(K::returnKey)}, "Home, Enter"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SKeyNames::DescribeAll(c.keys), c.names);
}
} // namespace
