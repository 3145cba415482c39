/*
 * Replaces the box's menu from the provider just before it opens.
 */
#include "ui/controls/buttons/MDynamicPopUpButton.h"

void MDynamicPopUpButton::showPopup()
{
    if (m_Provider)
    {
        const int chosen = getSelectedId();
        *getRootMenu() = m_Provider(*this);
        // Replacing the menu can lose the choice, so it is restored by id, without telling
        // listeners.
        setSelectedId(chosen, juce::dontSendNotification);
    }
    juce::ComboBox::showPopup();
}
