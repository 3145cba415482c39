// The menus as data over the command tables: the menu bar names each command once and each
// plain item once, every id lies in the block of its menu, the recent files take the ids
// Open Recent reserves, and the document tab's right-click items that are commands show the
// state the menu bar shows for them.

#include "mainwindow/CommandFixture.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/window/SMainMenu.h"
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
    SMainMenuModel& model = *window.GetMainMenu()->GetModel();
    for (int index = 0; index < model.getMenuBarNames().size(); ++index)
    {
        const juce::PopupMenu menu = model.getMenuForIndex(index, model.getMenuBarNames()[index]);
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().commandManager != nullptr)
                states[it.getItem().itemID] = {it.getItem().isEnabled, it.getItem().isTicked};
    }
    return states;
}

/** The fixed items of a right-click menu, its submenus' included. */
void CommandMenusFixedItems(const std::vector<STimelineMenuModel::Entry>& entries,
                            std::vector<STimelineMenuModel::Entry>& items)
{
    for (const STimelineMenuModel::Entry& entry : entries)
    {
        if (entry.kind == STimelineMenuModel::Entry::kItem && entry.id < STimelineMenuModel::kInsertOpenFileBase)
            items.push_back(entry);
        CommandMenusFixedItems(entry.children, items);
    }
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
    for (const MC::Row& row : MC::Get())
    {
        const int times = row.id == MC::kPreferences ? named[MenuModel::kPreferences] : named[row.id];
        EXPECT_LE(times, 1) << std::hex << row.id;
        if (times == 0)
            unlisted.insert(row.id);
    }
    // The two hosts without a link here have their commands and no menu item.
    EXPECT_EQ(unlisted, (std::set<juce::CommandID>{MC::kSendToAvidStudio, MC::kSendToSonyVegas}));

    // Every plain item once; Clear Recent Files follows the recent files in their submenu.
    for (const MenuModel::Row& item : MenuModel::GetItems())
        EXPECT_EQ(named[item.id], item.id == MenuModel::kClearRecent ? 0 : 1) << std::hex << item.id;
    for (const auto& [id, times] : named)
        EXPECT_TRUE(MC::Find(id) != nullptr || MenuModel::FindItem(id) != nullptr) << std::hex << id << " is nothing";
}

TEST(CommandMenus, EveryIdLiesInTheBlockOfItsMenuAndTheRecentFilesInTheIdsOpenRecentReserves)
{
    for (const MC::Row& row : MC::Get())
        EXPECT_TRUE(SCommandIds::InBlock(row.id, CommandMenusBlockOf(row.category)))
            << std::hex << row.id << " " << row.category;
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

    // The recent files from Open Recent on, then Clear Recent Files, then Close: none is a command.
    EXPECT_EQ(static_cast<int>(MC::kRecentFirst), static_cast<int>(MC::kOpenRecent));
    EXPECT_EQ(MC::kClearRecent, MC::kRecentFirst + MC::kMaxRecentFiles);
    EXPECT_EQ(MC::kClose, MC::kClearRecent + 1);
    for (int id = MC::kRecentFirst + 1; id <= MC::kClearRecent; ++id)
        EXPECT_EQ(MC::Find(id), nullptr) << std::hex << id;
    EXPECT_EQ(static_cast<int>(MenuModel::kRecentFirst), static_cast<int>(MC::kRecentFirst));
    EXPECT_EQ(static_cast<int>(MenuModel::kClearRecent), static_cast<int>(MC::kClearRecent));
}

TEST_F(CommandMenusTest, TheTabsRightClickItemsThatAreCommandsShowTheStateOfTheMenuBar)
{
    SMasterWindow& window = Start();
    EXPECT_EQ(window.GetRecentFiles().getMaxNumberOfItems(), MC::kMaxRecentFiles)
        << "the window keeps as many recent files as the menu has ids for";
    Enter(window, kDocument);
    SJuceTimelineView& tab = *window.GetCurrentDocument();
    juce::ApplicationCommandManager& commands = window.GetCommandManager();
    ASSERT_TRUE(PumpUntil([&] { return commands.getFirstCommandTarget(0) == &tab; }));

    // A new project; a second track; that track soloed (a ticked item); the solo undone.
    const std::vector<juce::CommandID> steps = {0, STimelineCommandTable::kAddTrack, STimelineCommandTable::kSoloTrack,
                                                STimelineCommandTable::kSoloTrack};
    std::set<juce::CommandID> compared;
    bool sawTicked = false;
    for (const juce::CommandID step : steps)
    {
        if (step != 0)
        {
            ASSERT_TRUE(commands.invokeDirectly(step, false)) << std::hex << step;
            Flush();
        }
        const std::map<int, std::pair<bool, bool>> bar = CommandMenusBarStates(window);
        for (int menu = 0; menu < STimelineMenuModel::kMenuCount; ++menu)
        {
            std::vector<STimelineMenuModel::Entry> items;
            CommandMenusFixedItems(STimelineMenuModel::Build(menu, tab.GetMenuState(menu)), items);
            for (const STimelineMenuModel::Entry& item : items)
            {
                const juce::CommandID command = STimelineMenuModel::CommandOf(item.id);
                if (command == 0)
                    continue;
                const auto shown = bar.find(command);
                ASSERT_NE(shown, bar.end()) << std::hex << command << " is in no menu of the bar";
                EXPECT_EQ(item.enabled, shown->second.first)
                    << "menu " << menu << " item " << item.id << " after " << std::hex << step;
                EXPECT_EQ(item.ticked, shown->second.second)
                    << "menu " << menu << " item " << item.id << " after " << std::hex << step;
                sawTicked = sawTicked || item.ticked;
                compared.insert(command);
            }
        }
    }
    EXPECT_TRUE(sawTicked) << "Solo Track was ticked while its track soloed";
    EXPECT_TRUE(compared.count(STimelineCommandTable::kSoloTrack) > 0);
    EXPECT_TRUE(compared.count(STimelineCommandTable::kDelete) > 0);
    EXPECT_TRUE(compared.count(STimelineCommandTable::kAddMood) > 0);
}
