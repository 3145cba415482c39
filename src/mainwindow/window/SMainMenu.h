#pragma once

#include <memory>

#include "JuceHeader.h"

class SMainMenuHost;
class SMainMenuModel;

/**
    The window's menu: the menu-bar model and the extra items an application menu would hold
    (About and Preferences), which the model places in Help and File, since the bar lies
    inside the window here. Main thread.
*/
class SMainMenu final
{
public:
    /** The host answers what the model's plain items act on. */
    SMainMenu(juce::ApplicationCommandManager& commands, SMainMenuHost& host);
    ~SMainMenu();

    /** Adds "About …" and "Preferences..." to the extra items; once, right after construction. */
    void InitializeMenu();

    SMainMenuModel* GetModel() const { return m_pModel.get(); }
    const juce::PopupMenu& GetExtraItems() const { return m_ExtraItems; }

    // The bar's three calls, answered by the model.
    juce::StringArray getMenuBarNames();
    juce::PopupMenu getMenuForIndex(int index, const juce::String& name);
    void menuItemSelected(int itemId, int topLevelIndex);

private:
    juce::PopupMenu m_ExtraItems;
    std::unique_ptr<SMainMenuModel> m_pModel;
};
