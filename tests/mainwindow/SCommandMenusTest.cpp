// The menus as data over the command tables: the menu bar names each command once and each
// plain item once, every id lies in the block of its menu, the recent files take the ids
// Open Recent reserves, and every item of the bin's, the video panel's and the document tab's
// right-click menus is a command of a table that shows the state the menu bar shows for it.

#include "mainwindow/CommandFixture.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "mainwindow/bin/SBinComponent.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/video/SVideoComponent.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "support/AudioFixture.h"
#include "mainwindow/window/SMainMenuModel.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/document/STimelineCommandTable.h"
#include "timeline/document/STimelineMenuModel.h"

namespace
{
using MC = SMasterCommandTable;
using MenuModel = SMainMenuModel;

/** The ids one menu of the bar's data names, its submenus' included, separators left out. */
std::vector<int> CommandMenusIdsOf(const MenuModel::Menu& menu)
{
    std::vector<int> ids;
    for (const MenuModel::Entry& entry : menu.entries)
    {
        if (entry.subMenu == nullptr && entry.id != 0)
            ids.push_back(entry.id);
        for (const int id : entry.subIds)
            if (id != 0)
                ids.push_back(id);
    }
    return ids;
}

/** Every command of the window's, the bin's and the video panel's tables: id and category. */
std::vector<std::pair<juce::CommandID, juce::String>> CommandMenusPanelCommands()
{
    std::vector<std::pair<juce::CommandID, juce::String>> commands;
    for (const MC::Row& row : MC::Get())
        commands.emplace_back(row.id, row.category);
    for (const SBinTableComponent::CommandRow& row : SBinTableComponent::GetCommandRows())
        commands.emplace_back(row.id, row.category);
    for (const SVideoComponent::CommandRow& row : SVideoComponent::GetCommandRows())
        commands.emplace_back(row.id, row.category);
    return commands;
}

/** Whether a table of the window, the bin or the video panel has the id. */
bool CommandMenusIsCommand(int id)
{
    for (const auto& [command, category] : CommandMenusPanelCommands())
        if (command == id)
            return true;
    return false;
}

/** The block a menu's (or a command category's) ids lie in. */
juce::CommandID CommandMenusBlockOf(const juce::String& name)
{
    static const std::map<juce::String, juce::CommandID> blocks = {
        {"File", SCommandIds::kFile},         {"Edit", SCommandIds::kEdit},       {"View", SCommandIds::kView},
        {"Tracks", SCommandIds::kTracks},     {"Timeline", SCommandIds::kTimeline}, {"Playback", SCommandIds::kPlayback},
        {"Tools", SCommandIds::kTools},       {"Store", SCommandIds::kStore},     {"Help", SCommandIds::kHelp}};
    const auto found = blocks.find(name);
    return found != blocks.end() ? found->second : 0;
}

/** Each command item of the window's nine menus by id: enabled and ticked, as a user sees them. */
std::map<int, std::pair<bool, bool>> CommandMenusBarStates(SMasterWindow& window)
{
    std::map<int, std::pair<bool, bool>> states;
    SMainMenuModel& model = *window.GetMenuModel();
    for (int index = 0; index < model.getMenuBarNames().size(); ++index)
    {
        const juce::PopupMenu menu = model.getMenuForIndex(index, model.getMenuBarNames()[index]);
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().commandManager != nullptr)
                states[it.getItem().itemID] = {it.getItem().isEnabled, it.getItem().isTicked};
    }
    return states;
}

/** The items of a right-click menu that are not generated lists (files, hits, moods, versions). */
void CommandMenusFixedItems(const std::vector<STimelineMenuModel::Entry>& entries,
                            std::vector<STimelineMenuModel::Entry>& items)
{
    for (const STimelineMenuModel::Entry& entry : entries)
        if (entry.kind == STimelineMenuModel::Entry::kItem)
            items.push_back(entry);
}

/**
    The commands that only the right-click menus offer: the bin's Insert To Timeline and Edit
    File, the track header's Lock or Unlock Track, the marker and volume point items at the
    click or on the selection, and Show In Search.
*/
const std::set<juce::CommandID>& CommandMenusContextOnly()
{
    using T = STimelineCommandTable;
    static const std::set<juce::CommandID> ids = {MC::kInsertToTimeline,  MC::kEditFile,
                                                  T::kLockOrUnlockTrack, T::kAddMarkerAtClick,
                                                  T::kRemoveMarker,      T::kRemoveVolumePoint,
                                                  T::kAddVolumePointAtClick, T::kShowInSearch};
    return ids;
}

/**
    The state the menu bar shows for a command: its item in the bar, or for a command only the
    right-click menus offer, the item the bar would make of it through the command manager.
*/
std::pair<bool, bool> CommandMenusBarState(const std::map<int, std::pair<bool, bool>>& bar,
                                           juce::ApplicationCommandManager& commands, juce::CommandID id)
{
    if (const auto shown = bar.find(id); shown != bar.end())
        return shown->second;
    EXPECT_EQ(CommandMenusContextOnly().count(id), 1u) << std::hex << id << " is in no menu of the bar";
    juce::PopupMenu made;
    made.addCommandItem(&commands, id);
    juce::PopupMenu::MenuItemIterator it(made);
    if (!it.next())
    {
        ADD_FAILURE() << std::hex << id << " is not registered";
        return {false, false};
    }
    return {it.getItem().isEnabled, it.getItem().isTicked};
}

using CommandMenusTest = CommandFixture;
} // namespace

TEST(CommandMenus, TheBarsDataNamesEachCommandAndEachPlainItemOnce)
{
    std::map<int, int> named;
    for (const MenuModel::Menu& menu : MenuModel::GetMenus())
        for (const int id : CommandMenusIdsOf(menu))
            ++named[id];
    ASSERT_EQ(MenuModel::GetMenus().size(), 9u);

    // Preferences is offered once, as the menu's own item that runs the command.
    EXPECT_EQ(named.count(MC::kPreferences), 0u);
    EXPECT_EQ(named[MenuModel::kPreferences], 1);
    std::set<juce::CommandID> unlisted;
    for (const auto& [id, category] : CommandMenusPanelCommands())
    {
        const int times = id == MC::kPreferences ? named[MenuModel::kPreferences] : named[id];
        EXPECT_LE(times, 1) << std::hex << id;
        if (times == 0)
            unlisted.insert(id);
    }
    // The two hosts without a link here have their commands and no menu item; the right-click
    // menus' own commands are in no menu of the bar.
    std::set<juce::CommandID> expected = CommandMenusContextOnly();
    expected.insert({MC::kSendToAvidStudio, MC::kSendToSonyVegas});
    EXPECT_EQ(unlisted, expected);

    // Every plain item once; Clear Recent Files follows the recent files in their submenu.
    for (const MenuModel::Row& item : MenuModel::GetItems())
        EXPECT_EQ(named[item.id], item.id == MenuModel::kClearRecent ? 0 : 1) << std::hex << item.id;
    for (const auto& [id, times] : named)
        EXPECT_TRUE(CommandMenusIsCommand(id) || MenuModel::FindItem(id) != nullptr) << std::hex << id << " is nothing";
}

TEST(CommandMenus, EveryIdLiesInTheBlockOfItsMenuAndTheRecentFilesInTheIdsOpenRecentReserves)
{
    for (const auto& [id, category] : CommandMenusPanelCommands())
        EXPECT_TRUE(SCommandIds::InBlock(id, CommandMenusBlockOf(category))) << std::hex << id << " " << category;
    for (const STimelineCommandTable::Row& row : STimelineCommandTable::Get())
        EXPECT_TRUE(SCommandIds::InBlock(row.id, CommandMenusBlockOf(row.category)))
            << std::hex << row.id << " " << row.category;
    // Each menu holds ids of its own block; About and Preferences, the application menu's, sit
    // in Help and File.
    for (const MenuModel::Menu& menu : MenuModel::GetMenus())
        for (const int id : CommandMenusIdsOf(menu))
        {
            const bool application = SCommandIds::InBlock(id, SCommandIds::kApplication);
            EXPECT_TRUE(SCommandIds::InBlock(id, CommandMenusBlockOf(menu.name)) || application)
                << std::hex << id << " in " << menu.name;
            if (application)
            {
                EXPECT_TRUE(juce::String(menu.name) == "File" || juce::String(menu.name) == "Help") << std::hex << id;
            }
        }
    EXPECT_EQ(MenuModel::FindItem(MenuModel::kAbout)->id, SCommandIds::kApplication);

    // The ids the File menu gives the recent files after the first (which takes Open Recent's
    // own) and Clear Recent Files are no commands: choosing one never runs a command.
    for (int id = MenuModel::kRecentFirst + 1; id <= MenuModel::kClearRecent; ++id)
        EXPECT_EQ(MC::Find(id), nullptr) << std::hex << id;
}

TEST_F(CommandMenusTest, EveryRightClickItemIsATableCommandShowingTheStateOfTheMenuBar)
{
    SMasterWindow& window = Start();
    EXPECT_EQ(window.GetRecentFiles().getMaxNumberOfItems(), MC::kMaxRecentFiles)
        << "the window keeps as many recent files as the menu has ids for";
    Enter(window, kDocument);
    SJuceTimelineView& tab = *window.GetCurrentDocument();
    juce::ApplicationCommandManager& commands = window.GetCommandManager();
    ASSERT_TRUE(PumpUntil([&] { return commands.getFirstCommandTarget(0) == &tab; }));

    // A tone in the bin, for the bin's items that need a file.
    const juce::File tone = juce::File(m_Environment->Common().string()).getChildFile("menu tone.wav");
    ASSERT_TRUE(WriteAudioFile(tone.getFullPathName().toStdString(), AudioFileKind::Wav, 44100.0, 2, 44100L,
                               SineSignal(44100.0, 440.0, 0.4f)));
    SSoundFileMgr::Get()->ImportSpec(SFileSpec::FromNativePath(tone.getFullPathName().toStdString(), false), false);
    Flush();
    SBinTableComponent& bin = window.GetBin()->GetTable();
    ASSERT_EQ(bin.GetNumSoundFiles(), 1);

    // A new project; a second track; that track soloed (a ticked item); the solo undone; the
    // track locked (the lock item named Unlock); the bin's file selected.
    using T = STimelineCommandTable;
    const std::vector<juce::CommandID> steps = {0, T::kAddTrack, T::kSoloTrack, T::kSoloTrack, T::kLockTrack, MC::kSelectAll};
    std::set<juce::CommandID> compared;
    bool sawTicked = false;
    bool sawUnlock = false;
    for (const juce::CommandID step : steps)
    {
        if (step == MC::kSelectAll)
            bin.GetTable().selectRow(0);
        else if (step != 0)
        {
            ASSERT_TRUE(commands.invokeDirectly(step, false)) << std::hex << step;
        }
        Flush();
        const std::map<int, std::pair<bool, bool>> bar = CommandMenusBarStates(window);
        for (int menu = 0; menu < STimelineMenuModel::kMenuCount; ++menu)
        {
            std::vector<STimelineMenuModel::Entry> items;
            CommandMenusFixedItems(STimelineMenuModel::Build(menu, tab.GetMenus().GetMenuState(menu)), items);
            for (const STimelineMenuModel::Entry& item : items)
            {
                ASSERT_NE(T::Find(item.id), nullptr) << "menu " << menu << " item " << item.id << " is no command";
                const std::pair<bool, bool> shown = CommandMenusBarState(bar, commands, item.id);
                EXPECT_EQ(item.enabled, shown.first) << "menu " << menu << " item " << std::hex << item.id << " after " << step;
                EXPECT_EQ(item.ticked, shown.second) << "menu " << menu << " item " << std::hex << item.id << " after " << step;
                juce::ApplicationCommandInfo info(item.id);
                tab.getCommandInfo(item.id, info);
                EXPECT_EQ(item.text, info.shortName) << std::hex << item.id;
                if (item.id == T::kCut)
                {
                    EXPECT_EQ(item.keys, "Ctrl+X") << "named as the menu bar names keys";
                }
                sawTicked = sawTicked || item.ticked;
                sawUnlock = sawUnlock || item.text == "Unlock Track";
                compared.insert(item.id);
            }
        }
        for (const SBinTableComponent::EBinMenu kind :
             {SBinTableComponent::kMenuFiles, SBinTableComponent::kMenuBlocks, SBinTableComponent::kMenuNothing})
        {
            const juce::PopupMenu menu = bin.MakeContextMenu(kind);
            int count = 0;
            for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next(); ++count)
            {
                const juce::PopupMenu::Item& item = it.getItem();
                ASSERT_TRUE(CommandMenusIsCommand(item.itemID)) << "bin menu " << kind << " item " << item.itemID << " is no command";
                EXPECT_EQ(item.commandManager, &commands) << std::hex << item.itemID;
                const std::pair<bool, bool> shown = CommandMenusBarState(bar, commands, item.itemID);
                EXPECT_EQ(item.isEnabled, shown.first) << "bin menu " << kind << " item " << std::hex << item.itemID;
                EXPECT_EQ(item.isTicked, shown.second) << "bin menu " << kind << " item " << std::hex << item.itemID;
                if (item.itemID == MC::kCloseFiles)
                {
                    EXPECT_EQ(item.shortcutKeyDescription, "Ctrl+Shift+W") << "named as the menu bar names keys";
                }
                compared.insert(item.itemID);
            }
            EXPECT_EQ(count, static_cast<int>(SBinTableComponent::CommandsOf(kind).size())) << "bin menu " << kind;
        }
        // The video menu's items: the panel's commands as it answers them, named for what they
        // do to the video it shows (this project has none), run by the panel.
        const juce::PopupMenu video = window.GetVideo()->BuildMenu();
        const std::map<int, juce::String> videoTexts = {{MC::kChooseVideo, "Add Video..."},
                                                        {MC::kImportVideoAudio, "Import Video's Audio..."},
                                                        {MC::kCloseVideo, "Remove Video"}};
        int videoItems = 0;
        for (juce::PopupMenu::MenuItemIterator it(video, true); it.next(); ++videoItems)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            ASSERT_TRUE(CommandMenusIsCommand(item.itemID)) << "video menu item " << item.itemID << " is no command";
            const std::pair<bool, bool> shown = CommandMenusBarState(bar, commands, item.itemID);
            EXPECT_EQ(item.isEnabled, shown.first) << "video menu item " << std::hex << item.itemID << " after " << step;
            EXPECT_EQ(item.isTicked, shown.second) << "video menu item " << std::hex << item.itemID;
            ASSERT_EQ(videoTexts.count(item.itemID), 1u) << std::hex << item.itemID;
            EXPECT_EQ(item.text, videoTexts.at(item.itemID)) << std::hex << item.itemID;
            compared.insert(item.itemID);
        }
        EXPECT_EQ(videoItems, static_cast<int>(SVideoComponent::MenuCommands().size()));
    }
    EXPECT_TRUE(sawTicked) << "Solo Track was ticked while its track soloed";
    EXPECT_TRUE(sawUnlock) << "the lock item reads Unlock Track while the track is locked";
    // Every command a right-click menu offers was compared.
    for (int menu = 0; menu < STimelineMenuModel::kMenuCount; ++menu)
        for (const juce::CommandID id : STimelineMenuModel::CommandsOf(menu))
            EXPECT_EQ(compared.count(id), 1u) << std::hex << id;
    for (const juce::CommandID id : SBinTableComponent::CommandsOf(SBinTableComponent::kMenuNothing))
        EXPECT_EQ(compared.count(id), 1u) << std::hex << id;
    for (const juce::CommandID id : SVideoComponent::MenuCommands())
        EXPECT_EQ(compared.count(id), 1u) << std::hex << id;
}
