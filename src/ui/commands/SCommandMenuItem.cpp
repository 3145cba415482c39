/*
 * Turns a command record into a menu item in two steps: FromInfo reads flags, name and keys into
 * plain fields, and ToPopupItem copies those under the caller's id.
 */
#include "ui/commands/SCommandMenuItem.h"

#include "ui/look/SKeyNames.h"

SCommandMenuItem SCommandMenuItem::FromInfo(const juce::ApplicationCommandInfo& info,
                                            const juce::KeyPressMappingSet* mappings)
{
    SCommandMenuItem item;
    item.enabled = (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    item.ticked = (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    item.text = info.shortName;
    // Mappings win over the record, since they hold keys reassigned at run time.
    item.keys = NameKeys(mappings != nullptr ? mappings->getKeyPressesAssignedToCommand(info.commandID)
                                             : info.defaultKeypresses);
    return item;
}

juce::String SCommandMenuItem::NameKeys(const juce::Array<juce::KeyPress>& keys)
{
    // As the menu bar names them, so that a context menu reads as the bar does.
    return SKeyNames::DescribeAll(keys);
}

juce::PopupMenu::Item SCommandMenuItem::ToPopupItem(int id) const
{
    juce::PopupMenu::Item item(text);
    // The id must not be 0, which JUCE returns for a dismissed menu.
    item.itemID = id;
    item.isEnabled = enabled;
    item.isTicked = ticked;
    item.shortcutKeyDescription = keys;
    return item;
}
