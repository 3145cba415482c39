/*
 * Splits key presses in two: Space runs the stored action and counts as handled, the rest go to
 * the base table.
 */
#include "ui/controls/tables/MTableViewSpaceKey.h"

bool MTableViewSpaceKey::IsSpaceKey(const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::spaceKey || key.getTextCharacter() == ' ';
}

bool MTableViewSpaceKey::keyPressed(const juce::KeyPress& key)
{
    if (!IsSpaceKey(key))
        return juce::TableListBox::keyPressed(key);
    if (m_SpaceKeyAction)
        m_SpaceKeyAction(*this, key.getModifiers());
    return true;
}
