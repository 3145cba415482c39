#pragma once
// The names of keys as menus and tooltips show them: "Ctrl+L", "Shift+[", "Delete", "F5".

#include "JuceHeader.h"

/**
    Names key presses the way desktop programs label them: the modifiers first (Ctrl, Alt,
    Shift, in that order, each followed by "+"), then the key as its cap reads. A letter is
    upper case; a character typed with Shift on a US keyboard ('{', '?', '!') is named by the
    key that types it, with Shift ("Shift+[", "Shift+/", "Shift+1"), so that the two presses
    the toolkit may report for one key read the same; the other keys have their English names
    ("Space", "Enter", "Backspace", "Delete", "Left", "Page Up", "F5", "Num 7").
*/
class SKeyNames
{
public:
    /** The name of one key press; empty for an invalid one. */
    static juce::String Describe(const juce::KeyPress& key);

    /** The names of several presses, each named once, in their order, joined by ", ". */
    static juce::String DescribeAll(const juce::Array<juce::KeyPress>& keys);
};
