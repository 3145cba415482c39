#pragma once

#include "JuceHeader.h"

/**
    The main window's menu bar, inside the window: File (the window's document commands and
    Quit), Edit, View, Tracks and Timeline (the document tab's commands of each category, once
    a tab has registered them) and Transport (Play/Stop), every item a command of the window's
    command manager, so its keys and enabled states are the commands' own. Main thread.
*/
class SMainMenu final : public juce::MenuBarModel
{
public:
    explicit SMainMenu(juce::ApplicationCommandManager& commands);
    ~SMainMenu() override;

    /** The application-menu items (About comes with the application menu). */
    void InitializeMenu() {}

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int index, const juce::String& name) override;
    void menuItemSelected(int, int) override {}

private:
    juce::ApplicationCommandManager& m_Commands;
};
