#pragma once
// A pop-up button whose items are made each time it opens: before the menu shows, its provider
// builds the menu from the present state, and the box shows that menu as usual.

#include <functional>

#include "JuceHeader.h"

class MDynamicPopUpButton : public juce::ComboBox
{
public:
    /** Makes the menu for the box when it opens. */
    using MenuProvider = std::function<juce::PopupMenu(MDynamicPopUpButton&)>;

    using juce::ComboBox::ComboBox;

    /** The provider; without one the box keeps the items it holds. */
    void SetMenuProvider(MenuProvider provider) { m_Provider = std::move(provider); }

    /** Installs the provider's menu (the chosen item stays chosen when the new menu has it), then opens. */
    void showPopup() override;

private:
    MenuProvider m_Provider;
};
