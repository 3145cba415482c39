#include "mainwindow/window/SMainMenu.h"

#include <algorithm>
#include <iterator>

#include "mainwindow/window/SMasterWindow.h"
#include "timeline/document/STimelineCommandTable.h"

SMainMenu::SMainMenu(juce::ApplicationCommandManager& commands) : m_Commands(commands)
{
    setApplicationCommandManagerToWatch(&m_Commands);
}

SMainMenu::~SMainMenu() = default;

juce::StringArray SMainMenu::getMenuBarNames()
{
    return {"File", "Edit", "View", "Tracks", "Timeline", "Transport"};
}

juce::PopupMenu SMainMenu::getMenuForIndex(int index, const juce::String& name)
{
    juce::PopupMenu menu;
    if (index == 0)
    {
        for (const juce::CommandID id : {SMasterWindow::kCmdNew, SMasterWindow::kCmdOpen, SMasterWindow::kCmdClose,
                                         SMasterWindow::kCmdSave, SMasterWindow::kCmdSaveAs, SMasterWindow::kCmdRevert})
            menu.addCommandItem(&m_Commands, id);
        menu.addSeparator();
        menu.addCommandItem(&m_Commands, SMasterWindow::kCmdQuit);
    }
    else if (index >= 1 && index <= 4)
    {
        // The document tab's commands of the menu's category, in the tab's order, groups of
        // related commands apart.
        using T = STimelineCommandTable;
        static const juce::CommandID groupStarts[] = {T::kCut, T::kCloseGaps, T::kSelectToEnd, T::kTrackSmall,
                                                      T::kRenameTrack, T::kRepeatPlay, T::kNudgeBackFrame,
                                                      T::kBackFrame, T::kGoToTime, T::kSmartExtend, T::kTrimStart,
                                                      T::kAddPlaceholder, T::kAddMood, T::kAddHitFile};
        bool any = false;
        for (const STimelineCommand& command : T::Get())
        {
            if (name != command.category || m_Commands.getCommandForID(command.id) == nullptr)
                continue;
            if (any && std::find(std::begin(groupStarts), std::end(groupStarts), command.id) != std::end(groupStarts))
                menu.addSeparator();
            menu.addCommandItem(&m_Commands, command.id);
            any = true;
        }
    }
    else
        menu.addCommandItem(&m_Commands, SMasterWindow::kCmdPlayStop);
    return menu;
}
