#pragma once
// An application command as a context menu shows it: the command's name now, its active and
// ticked states as its command target answers them, and the names of its keys. A menu built
// of these items is performed by its owner on the target that answered them, so an item never
// describes its command a second time.

#include "JuceHeader.h"

struct SCommandMenuItem
{
    bool enabled = true;
    bool ticked = false;
    juce::String text;
    /** The keys' names beside the text; empty for a command without keys. */
    juce::String keys;

    /**
        The item of a command record as its target filled it (the name now, the disabled and
        ticked flags); the keys are the ones the mappings give the command, or the record's
        default keys without mappings.
    */
    static SCommandMenuItem FromInfo(const juce::ApplicationCommandInfo& info,
                                     const juce::KeyPressMappingSet* mappings);
    /** The names of key presses, joined by ", ", as the menu bar names them ("Ctrl+X", "Shift+["). */
    static juce::String NameKeys(const juce::Array<juce::KeyPress>& keys);
    /**
        The popup menu item under the id. It names no command manager: choosing it runs
        nothing by itself, the menu's owner performs the chosen id.
    */
    juce::PopupMenu::Item ToPopupItem(int id) const;
};
