// The window's command target, which ends the command chain: the window's own commands as the
// table (commands/SMasterCommandTable) describes them once, as rows over their rules and
// actions (SWindowCommands); the bin and the video panel answer their own commands.

#include "mainwindow/window/SMasterWindow.h"

#include <utility>

#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/curator/SWindowCurator.h"
#include "prefs/SPrefsDialog.h"

std::unique_ptr<SWindowCommands> SMasterWindow::MakeWindowCommands()
{
    SWindowCommands::WindowHooks hooks;
    hooks.window = this;
    hooks.focusedPlayer = [this] { return GetFocusedPlayer(); };
    hooks.showBin = [this] { ShowBin(); };
    hooks.storeModeChanged = [this] { StoreAppModeChange(); };
    hooks.showPreferences = [this] { ShowPreferences(); };
    hooks.requestQuit = [this] { RequestQuit(); };
    return std::make_unique<SWindowCommands>(
        m_Documents, *m_pCurator,
        [this](EPanel_ID id) { return m_pFocusedPanel != nullptr && m_pFocusedPanel == PanelForID(id); },
        std::move(hooks));
}

void SMasterWindow::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    SMasterCommandTable::GetAllCommands(commands);
}

void SMasterWindow::getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info)
{
    SMasterCommandTable::GetCommandInfo(command, info, *m_pWindowCommands);
}

bool SMasterWindow::perform(const InvocationInfo& info)
{
    return SMasterCommandTable::Perform(info.commandID, *m_pWindowCommands);
}

void SMasterWindow::ShowPreferences()
{
    GetPrefsDialog()->Show();
}
