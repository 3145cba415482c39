/*
 * Acts as the main menu bar by passing its requests on to a model it owns, and builds the extra
 * About and Preferences items with texts taken from that model.
 */
#include "mainwindow/window/SMainMenu.h"

#include "mainwindow/window/SMainMenuModel.h"

SMainMenu::SMainMenu(juce::ApplicationCommandManager& commands, SMainMenuHost& host)
    : m_pModel(std::make_unique<SMainMenuModel>(commands, m_ExtraItems, host))
{
}

SMainMenu::~SMainMenu() = default;

void SMainMenu::InitializeMenu()
{
    // Repeated calls return here, so the two items are not added twice.
    if (m_ExtraItems.getNumItems() > 0)
        return;
    for (const int id : {SMainMenuModel::kAbout, SMainMenuModel::kPreferences})
        m_ExtraItems.addItem(id, SMainMenuModel::FindItem(id)->Text(*m_pModel));
}

juce::StringArray SMainMenu::getMenuBarNames()
{
    return m_pModel->getMenuBarNames();
}

juce::PopupMenu SMainMenu::getMenuForIndex(int index, const juce::String& name)
{
    return m_pModel->getMenuForIndex(index, name);
}

void SMainMenu::menuItemSelected(int itemId, int topLevelIndex)
{
    m_pModel->menuItemSelected(itemId, topLevelIndex);
}
