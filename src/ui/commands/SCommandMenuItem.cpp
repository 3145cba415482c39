#include "ui/commands/SCommandMenuItem.h"

SCommandMenuItem SCommandMenuItem::FromInfo(const juce::ApplicationCommandInfo& info,
                                            const juce::KeyPressMappingSet* mappings)
{
    SCommandMenuItem item;
    item.enabled = (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    item.ticked = (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    item.text = info.shortName;
    item.keys = NameKeys(mappings != nullptr ? mappings->getKeyPressesAssignedToCommand(info.commandID)
                                             : info.defaultKeypresses);
    return item;
}

juce::String SCommandMenuItem::NameKeys(const juce::Array<juce::KeyPress>& keys)
{
    // The toolkit's own labelling of a command item's keys, so that a context menu reads as
    // the menu bar does.
    juce::String names;
    for (const juce::KeyPress& key : keys)
    {
        const juce::String name = key.getTextDescriptionWithIcons();
        if (names.isNotEmpty())
            names << ", ";
        if (name.length() == 1 && name[0] < 128)
            names << "shortcut: '" << name << '\'';
        else
            names << name;
    }
    return names.trim();
}

juce::PopupMenu::Item SCommandMenuItem::ToPopupItem(int id) const
{
    juce::PopupMenu::Item item(text);
    item.itemID = id;
    item.isEnabled = enabled;
    item.isTicked = ticked;
    item.shortcutKeyDescription = keys;
    return item;
}
