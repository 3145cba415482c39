/*
 * Labels a key press by trying sources in turn: a table of named keys, the function key ranges,
 * the number pad digits, the printable characters and last the bare code in hex. Each later source
 * is tried only while the name is still empty, so an earlier one wins. Shift is tracked apart from
 * the other modifiers because the character step can add it, and so the modifiers are written
 * after the key is known. The list form labels its presses through the single form.
 */
#include "ui/look/SKeyNames.h"

namespace
{
/** A character typed with Shift on a US keyboard, and the key that types it. */
struct SKeyNamesShifted
{
    juce::juce_wchar typed;
    juce::juce_wchar key;
};

constexpr SKeyNamesShifted kKeyNamesShifted[] = {
    {'~', '`'}, {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'}, {'^', '6'}, {'&', '7'},
    {'*', '8'}, {'(', '9'}, {')', '0'}, {'_', '-'}, {'+', '='}, {'{', '['}, {'}', ']'}, {'|', '\\'},
    {':', ';'}, {'"', '\''}, {'<', ','}, {'>', '.'}, {'?', '/'},
};

struct SKeyNamesNamed
{
    int code;
    const char* name;
};

const SKeyNamesNamed kKeyNamesNamed[] = {
    {juce::KeyPress::spaceKey, "Space"},
    {juce::KeyPress::returnKey, "Enter"},
    {juce::KeyPress::escapeKey, "Esc"},
    {juce::KeyPress::backspaceKey, "Backspace"},
    {juce::KeyPress::deleteKey, "Delete"},
    {juce::KeyPress::insertKey, "Insert"},
    {juce::KeyPress::tabKey, "Tab"},
    {juce::KeyPress::leftKey, "Left"},
    {juce::KeyPress::rightKey, "Right"},
    {juce::KeyPress::upKey, "Up"},
    {juce::KeyPress::downKey, "Down"},
    {juce::KeyPress::homeKey, "Home"},
    {juce::KeyPress::endKey, "End"},
    {juce::KeyPress::pageUpKey, "Page Up"},
    {juce::KeyPress::pageDownKey, "Page Down"},
    {juce::KeyPress::playKey, "Play"},
    {juce::KeyPress::stopKey, "Stop"},
    {juce::KeyPress::fastForwardKey, "Fast Forward"},
    {juce::KeyPress::rewindKey, "Rewind"},
    {juce::KeyPress::numberPadAdd, "Num +"},
    {juce::KeyPress::numberPadSubtract, "Num -"},
    {juce::KeyPress::numberPadMultiply, "Num *"},
    {juce::KeyPress::numberPadDivide, "Num /"},
    {juce::KeyPress::numberPadSeparator, "Num ,"},
    {juce::KeyPress::numberPadDecimalPoint, "Num ."},
    {juce::KeyPress::numberPadEquals, "Num ="},
    {juce::KeyPress::numberPadDelete, "Num Delete"},
};

/** The function keys, whose codes run in three blocks on some platforms. */
juce::String KeyNamesFunctionKey(int code)
{
    // Each block counts from its own first code, as the code after F16Key need not be F17Key. One
    // past F17Key gives 17 + 1, "F18".
    if (code >= juce::KeyPress::F1Key && code <= juce::KeyPress::F16Key)
        return "F" + juce::String(1 + code - juce::KeyPress::F1Key);
    if (code >= juce::KeyPress::F17Key && code <= juce::KeyPress::F24Key)
        return "F" + juce::String(17 + code - juce::KeyPress::F17Key);
    if (code >= juce::KeyPress::F25Key && code <= juce::KeyPress::F35Key)
        return "F" + juce::String(25 + code - juce::KeyPress::F25Key);
    // Empty means "not a function key" and lets Describe go on to its next source.
    return {};
}
} // namespace

juce::String SKeyNames::Describe(const juce::KeyPress& key)
{
    if (!key.isValid())
        return {};
    const int code = key.getKeyCode();
    const juce::ModifierKeys mods = key.getModifiers();
    bool shift = mods.isShiftDown();

    juce::String name;
    for (const SKeyNamesNamed& named : kKeyNamesNamed)
        if (named.code == code)
            name = named.name;
    if (name.isEmpty())
        name = KeyNamesFunctionKey(code);
    if (name.isEmpty() && code >= juce::KeyPress::numberPad0 && code <= juce::KeyPress::numberPad9)
        name = "Num " + juce::String(code - juce::KeyPress::numberPad0);
    // Covers 0x21 to 0x7e; the space is left out because the table above names it.
    if (name.isEmpty() && code > ' ' && code < 0x7f)
    {
        juce::juce_wchar c = juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(code));
        // The loop goes on after a match. That works because no key in the table is also a typed
        // character, so a replaced c can't match again; new entries must keep this.
        for (const SKeyNamesShifted& shifted : kKeyNamesShifted)
            if (shifted.typed == c)
            {
                c = shifted.key;
                shift = true;
            }
        name = juce::String::charToString(c);
    }
    // A valid key never ends up without a name: an unlisted code 0x80 becomes "#80".
    if (name.isEmpty())
        name = "#" + juce::String::toHexString(code);

    juce::String text;
    if (mods.isCtrlDown())
        text << "Ctrl+";
    if (mods.isAltDown())
        text << "Alt+";
    if (shift)
        text << "Shift+";
    return text + name;
}

juce::String SKeyNames::DescribeAll(const juce::Array<juce::KeyPress>& keys)
{
    juce::StringArray names;
    for (const juce::KeyPress& key : keys)
    {
        // Duplicates are judged by label, not by key code, so '{' and Shift with '[' give one
        // entry. Invalid presses are left out and add no stray comma.
        const juce::String name = Describe(key);
        if (name.isNotEmpty())
            names.addIfNotAlreadyThere(name);
    }
    return names.joinIntoString(", ");
}
