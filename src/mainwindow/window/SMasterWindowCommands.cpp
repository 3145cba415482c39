// The window's command target, which ends the command chain: the window's own commands as the
// table (commands/SMasterCommandTable) describes them once, their rules and actions in
// SWindowCommands; the bin and the video panel answer their own commands.

#include "mainwindow/window/SMasterWindow.h"

#include "mainwindow/commands/SMasterCommandTable.h"
#include "prefs/SPrefsDialog.h"

void SMasterWindow::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    SMasterCommandTable::GetAllCommands(commands);
}

void SMasterWindow::getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info)
{
    SMasterCommandTable::GetCommandInfo(command, info, *this);
}

bool SMasterWindow::perform(const InvocationInfo& info)
{
    return SMasterCommandTable::Perform(info.commandID, *this);
}

void SMasterWindow::ShowPreferences()
{
    GetPrefsDialog()->Show();
}
