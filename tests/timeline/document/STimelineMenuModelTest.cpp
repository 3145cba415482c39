// The right-click menus of the document tab as data: each menu id's entries, every fixed item a
// command of the tab with its state and keys, the generated sub-menus with their ids, ticks and
// limits, and the popup menu made of them.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "timeline/document/STimelineCommandTable.h"
#include "timeline/document/STimelineMenuModel.h"

namespace
{
using MenuModel = STimelineMenuModel;
using Entry = MenuModel::Entry;
using MenuTable = STimelineCommandTable;

/**
    The entries in one line: commands by their ids in hexadecimal (Cut "2102"), generated items
    by their ids in decimal, "|" for separators, sub-menus by text in brackets.
*/
std::string Outline(const std::vector<Entry>& entries)
{
    // A space goes in before each entry but the first, so an empty menu gives an empty string and
    // the expected texts need no trailing blank.
    std::string out;
    for (const Entry& e : entries)
    {
        if (!out.empty())
            out += ' ';
        // The kind is tested before the id, so only plain items reach the table lookup. An id the
        // table knows prints in hexadecimal, any other in decimal: 0x2102 gives "2102", while the
        // second open file gives "10001".
        if (e.kind == Entry::kSeparator)
            out += '|';
        else if (e.kind == Entry::kSubMenu)
            out += "[" + e.text.toStdString() + "]";
        else if (MenuTable::Find(e.id) != nullptr)
            out += juce::String::toHexString(e.id).toStdString();
        else
            out += std::to_string(e.id);
    }
    return out;
}

// Looks only at the top level of the list and returns the first sub-menu with exactly this text,
// or null. The pointer refers into the caller's vector, so it is good only while that vector lives
// and is not reassigned.
const Entry* FindSub(const std::vector<Entry>& entries, const char* text)
{
    for (const Entry& e : entries)
        if (e.kind == Entry::kSubMenu && e.text == text)
            return &e;
    return nullptr;
}

// Numbers from zero: Names("hit ", 101) runs from "hit 0" to "hit 100", and a count of 0 gives an
// empty list.
std::vector<juce::String> Names(const char* prefix, int n)
{
    std::vector<juce::String> names;
    for (int i = 0; i < n; ++i)
        names.push_back(juce::String(prefix) + juce::String(i));
    return names;
}

TEST(STimelineMenuModel, EachMenuIdListsItsEntriesInOrder)
{
    MenuModel::State state;
    // Without this flag the mix menu leaves out its Change Mood sub-menu, and row 6 below would
    // read "2414 2105".
    state.moodShown = true;
    // Edit 21.., Tracks 23.., Timeline 24..; the right-click menus' own commands (Lock or
    // Unlock Track 2309, the marker and volume point items at the click or on the selection
    // and Show In Search, 2419 to 241d) after the menu bar's.
    const char* expected[] = {
        /* 0 */ "2300 2301 2302 | 2303 2305 2306 2309",
        /* 1 */ "2300",
        /* 2 */ "2419",
        /* 3 */ "241a 2413",
        /* 4 */ "241b 2416",
        /* 5 */ "241c 2416",
        /* 6 */ "2414 [Change Mood] 2105",
        /* 7 */ "2104 | 241c 2416 | [Insert Open File] [Insert Hit File]",
        /* 8 */ "2104 | 241b 2416 | [Insert Open File] [Insert Hit File]",
        /* 9 */ "2102 2103 2104 | 2105 2107 | 241c 2416 | 240c 240d | 240e 240f 2410 | [Change Variation] | 2418 "
                "[Insert Hit File] | 241d",
        /* 10 */ "2102 2103 2104 | 2105 2107 | 241b 2416 | 240c 240d | 240e 240f 2410 | 2418 [Insert Hit File] | 241d",
        /* 11 */ "2102 2103 2104 | 2105 2106 2108 | 240c 240d | 240e 240f 2410",
        /* 12 */ "2104 | 2105 2106 | 240c 240d | 240e 240f 2410",
    };
    // The menu id is the index into the table, so a new menu needs its row at the matching
    // position, and there must be a row for each id below kMenuCount.
    for (int id = 0; id < MenuModel::kMenuCount; ++id)
        EXPECT_EQ(Outline(MenuModel::Build(id, state)), expected[id]) << "menu " << id;
    // An id on either side of the valid range gives an empty list; 13 is the first one past the
    // last row.
    for (const int outside : {-1, 13, 100})
        EXPECT_TRUE(MenuModel::Build(outside, state).empty()) << outside;
}

TEST(STimelineMenuModel, CommandItemsTakeTheirStateAndTheCommandsNameUnlessGivenTheNameNow)
{
    // Commands with no entry in the state, such as Add Track here, come out enabled, unticked and
    // under their own name.
    MenuModel::State state;
    // The fields are enabled, ticked, text and key names, in that order. An empty text falls back
    // to the command's name, so this one still reads "Remove Track".
    state.items[MenuTable::kRemoveTrack] = {false, false, {}, {}};
    state.items[MenuTable::kSoloTrack] = {true, true, {}, {}};
    // A text given here replaces the command's name, which lets one command show as Lock or
    // Unlock.
    state.items[MenuTable::kLockOrUnlockTrack] = {true, false, "Unlock Track", {}};
    const std::vector<Entry> menu = MenuModel::Build(MenuModel::kMenuTrackHeader, state);
    struct Row
    {
        // The position counts separators too. Entry 3 of this menu is the separator, which is why
        // the rows go from 2 to 4.
        size_t at;
        juce::CommandID id;
        const char* text;
        bool enabled, ticked;
    };
    for (const Row& r : {Row{0, MenuTable::kAddTrack, "Add Track", true, false}, Row{1, MenuTable::kRemoveTrack, "Remove Track", false, false},
                         Row{2, MenuTable::kDuplicateTrack, "Duplicate Track", true, false},
                         Row{4, MenuTable::kRenameTrack, "Rename Track...", true, false},
                         Row{5, MenuTable::kSoloTrack, "Solo Track", true, true}, Row{6, MenuTable::kMuteTrack, "Mute Track", true, false},
                         Row{7, MenuTable::kLockOrUnlockTrack, "Unlock Track", true, false}})
    {
        // A menu that is too short makes at() throw, which fails the test instead of reading past
        // the end.
        const Entry& e = menu.at(r.at);
        EXPECT_EQ(e.id, r.id);
        EXPECT_EQ(e.text, r.text) << std::hex << r.id;
        EXPECT_EQ(e.enabled, r.enabled) << std::hex << r.id;
        EXPECT_EQ(e.ticked, r.ticked) << std::hex << r.id;
    }
}

TEST(STimelineMenuModel, EveryFixedItemIsACommandOfTheTabAndThePopupNamesItsKeys)
{
    // Every item of every menu that is not a generated entry is a command of the tab, listed
    // once in the menu's commands and shown under its name.
    MenuModel::State empty;
    empty.moodShown = true;
    for (int id = 0; id < MenuModel::kMenuCount; ++id)
    {
        // Gathered in menu order, so the comparison with CommandsOf below checks the order and any
        // repeats as well as which commands are there.
        std::vector<juce::CommandID> items;
        for (const Entry& e : MenuModel::Build(id, empty))
            if (e.kind == Entry::kItem)
            {
                const MenuTable::Row* command = MenuTable::Find(e.id);
                // Must stop the test here, since the next line reads the name through this
                // pointer.
                ASSERT_NE(command, nullptr) << "menu " << id << " item " << e.id;
                EXPECT_EQ(e.text, juce::String(command->name)) << std::hex << e.id;
                items.push_back(e.id);
            }
        EXPECT_EQ(items, MenuModel::CommandsOf(id)) << "menu " << id;
    }
    // kMenuCount is one past the last menu, so it has no commands.
    EXPECT_TRUE(MenuModel::CommandsOf(MenuModel::kMenuCount).empty());

    // The popup item carries the keys' names it was given, and nothing for a command without keys.
    MenuModel::State state;
    state.items[MenuTable::kCut] = {true, false, "Cut", "Ctrl+X"};
    state.items[MenuTable::kDelete] = {true, false, "Delete", "Backspace, Delete"};
    const juce::PopupMenu menu = MenuModel::ToPopupMenu(MenuModel::Build(MenuModel::kMenuElement, state));
    std::map<int, juce::String> keys;
    // The second argument makes the iterator go into sub-menus as well, so their items would land
    // in the same map under their ids.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        EXPECT_EQ(it.getItem().commandManager, nullptr) << "the tab performs the choice, not a command manager";
        keys[it.getItem().itemID] = it.getItem().shortcutKeyDescription;
    }
    EXPECT_EQ(keys[MenuTable::kCut], "Ctrl+X");
    EXPECT_EQ(keys[MenuTable::kDelete], "Backspace, Delete");
    EXPECT_EQ(keys[MenuTable::kShowInSearch], "");
}

TEST(STimelineMenuModel, TheInsertSubMenusArePresentWhenEmptyAndNumberTheirEntries)
{
    // With no files in the state both sub-menus still appear, and Insert Hit File stays enabled.
    // Change Variation differs: it is disabled when it has nothing to list.
    MenuModel::State state;
    std::vector<Entry> menu = MenuModel::Build(MenuModel::kMenuLaneEmpty, state);
    ASSERT_NE(FindSub(menu, "Insert Open File"), nullptr);
    ASSERT_NE(FindSub(menu, "Insert Hit File"), nullptr);
    EXPECT_TRUE(FindSub(menu, "Insert Open File")->children.empty());
    EXPECT_TRUE(FindSub(menu, "Insert Hit File")->children.empty());
    EXPECT_TRUE(FindSub(menu, "Insert Hit File")->enabled);

    state.openFiles = {"tone.wav", "voice.aif"};
    state.hitSets = {{"Booms", {"boom 1", "boom 2"}}, {"Risers", {"riser"}}};
    state.hitFilesEnabled = false;
    // Assigning the new menu destroys the old entries, so the sub-menus have to be looked up again
    // from here on.
    menu = MenuModel::Build(MenuModel::kMenuLaneVolumeSelected, state);
    const Entry* open = FindSub(menu, "Insert Open File");
    ASSERT_EQ(open->children.size(), 2u);
    // Open files are numbered from 10000 by their place in the list, so the second is 10000 + 1.
    EXPECT_EQ(open->children[1].id, 10001);
    EXPECT_EQ(open->children[1].text, "voice.aif");
    const Entry* hits = FindSub(menu, "Insert Hit File");
    EXPECT_FALSE(hits->enabled) << "disabled, as for several selected elements";
    ASSERT_EQ(hits->children.size(), 2u);
    EXPECT_EQ(hits->children[0].kind, Entry::kSubMenu);
    EXPECT_EQ(hits->children[1].text, "Risers");
    // A hit file's id is 20000 + 100 × set + file: set 0, file 1 gives 20001, and set 1, file 0
    // gives 20100 below.
    EXPECT_EQ(hits->children[0].children[1].id, 20001);
    EXPECT_EQ(hits->children[0].children[1].text, "boom 2");
    EXPECT_EQ(hits->children[1].children[0].id, 20100);
}

TEST(STimelineMenuModel, GeneratedListsStopAtTheirLimits)
{
    MenuModel::State state;
    // One more than fits: ids 10000 to 19999 hold 10000 files, and a further one would get 20000,
    // the first hit file's id.
    state.openFiles = Names("file ", 10001);
    // One set and, in the first set, one file over the limit of 100 each. With those limits the
    // highest hit id is 20000 + 99 × 100 + 99 = 29999, just below the moods.
    state.hitSets.resize(101);
    state.hitSets[0].files = Names("hit ", 101);
    state.moodShown = true;
    // The stock moods alone fill 30000 to 39999. A custom one after them would take 40000, which
    // is the first variation's id, so it is dropped.
    state.moods = Names("mood ", 10000);
    state.customMood = true; // no room left for it
    state.versions = Names("version ", 10000);
    // Likewise dropped: 10000 versions use up 40000 to 49999, and Classify treats 50000 as no
    // choice.
    state.customVariation = true;

    const std::vector<Entry> lane = MenuModel::Build(MenuModel::kMenuLaneEmpty, state);
    EXPECT_EQ(FindSub(lane, "Insert Open File")->children.size(), 10000u);
    EXPECT_EQ(FindSub(lane, "Insert Open File")->children.back().id, 19999);
    const Entry* hits = FindSub(lane, "Insert Hit File");
    EXPECT_EQ(hits->children.size(), 100u);
    EXPECT_EQ(hits->children[0].children.size(), 100u);
    EXPECT_EQ(hits->children[0].children.back().id, 20099);
    const std::vector<Entry> mix = MenuModel::Build(MenuModel::kMenuMix, state);
    EXPECT_EQ(FindSub(mix, "Change Mood")->children.size(), 10000u);
    const std::vector<Entry> element = MenuModel::Build(MenuModel::kMenuElement, state);
    EXPECT_EQ(FindSub(element, "Change Variation")->children.size(), 10000u);
}

TEST(STimelineMenuModel, MoodEntriesTickTheCurrentMixOrTheCustomOne)
{
    struct Case
    {
        const char* name;
        bool shown;
        int index;
        bool custom;
        std::string ids, ticks;
    };
    // The custom mix is listed last, with the id after the stock ones, and takes the tick whatever
    // the index says. With index 1 the ticks are "0001" when it is present and "010" when it is
    // not.
    const Case cases[] = {
        {"three stock mixes and a custom one", true, 1, true, "30000 30001 30002 30003", "0001"},
        {"three stock mixes", true, 1, false, "30000 30001 30002", "010"},
        {"no mix point or several", false, 0, false, "", ""},
    };
    for (const Case& c : cases)
    {
        MenuModel::State state;
        state.moodShown = c.shown;
        state.moods = {"Full", "Light", "Drums"};
        state.moodIndex = c.index;
        state.customMood = c.custom;
        state.customMoodName = "Custom Mix";
        const std::vector<Entry> menu = MenuModel::Build(MenuModel::kMenuMix, state);
        const Entry* moods = FindSub(menu, "Change Mood");
        // When moods are not shown the sub-menu is missing altogether rather than disabled, so
        // there are no children to look at and the case ends here.
        if (!c.shown)
        {
            EXPECT_EQ(moods, nullptr) << c.name;
            EXPECT_EQ(Outline(menu), "2414 2105") << c.name;
            continue;
        }
        ASSERT_NE(moods, nullptr) << c.name;
        std::string ticks;
        EXPECT_EQ(Outline(moods->children), c.ids) << c.name;
        for (const Entry& e : moods->children)
        {
            ticks += e.ticked ? '1' : '0';
            EXPECT_TRUE(e.enabled);
        }
        EXPECT_EQ(ticks, c.ticks) << c.name;
        if (c.custom)
        {
            EXPECT_EQ(moods->children.back().text, "Custom Mix");
        }
    }
}

TEST(STimelineMenuModel, VariationEntriesAreTheCuesVersionsWithTheCurrentTicked)
{
    struct Case
    {
        const char* name;
        int versions, index;
        bool custom;
        bool enabled;
        std::string ids, ticks;
    };
    // Unlike the moods, a custom variation is ticked only when the index points at it. With two
    // versions, index 2 is the custom entry, 40002, and index 0 leaves the tick on the first
    // version. With no versions the custom one is not listed either, and the sub-menu is disabled.
    const Case cases[] = {
        {"five versions", 5, 2, false, true, "40000 40001 40002 40003 40004", "00100"},
        {"a custom variation chosen", 2, 2, true, true, "40000 40001 40002", "001"},
        {"a custom variation not chosen", 2, 0, true, true, "40000 40001 40002", "100"},
        {"nothing to list", 0, 0, true, false, "", ""},
    };
    for (const Case& c : cases)
    {
        MenuModel::State state;
        state.versions = Names("Version ", c.versions);
        state.versionIndex = c.index;
        state.customVariation = c.custom;
        state.customVariationName = "Custom: 3 blocks";
        const std::vector<Entry> menu = MenuModel::Build(MenuModel::kMenuElement, state);
        const Entry* variations = FindSub(menu, "Change Variation");
        ASSERT_NE(variations, nullptr) << c.name << ": always present";
        EXPECT_EQ(variations->enabled, c.enabled) << c.name;
        EXPECT_EQ(Outline(variations->children), c.ids) << c.name;
        std::string ticks;
        for (const Entry& e : variations->children)
            ticks += e.ticked ? '1' : '0';
        EXPECT_EQ(ticks, c.ticks) << c.name;
    }
}

// For a generated entry the index is the id less the start of its range, for a command it is the
// command id itself, and for no choice it is -1. A hit file's index still holds both parts: 105 is
// set 1, file 5.
TEST(STimelineMenuModel, ChosenIdsFallIntoTheirRanges)
{
    struct Case
    {
        int id;
        MenuModel::eChoice choice;
        int index;
    };
    // kSelectAll is in the command table and still counts as no choice, so being a tab command is
    // not enough to be accepted here.
    for (const Case c : {Case{0, MenuModel::kChoiceNone, -1}, Case{MenuTable::kCut, MenuModel::kChoiceItem, MenuTable::kCut},
                         Case{MenuTable::kShowInSearch, MenuModel::kChoiceItem, MenuTable::kShowInSearch},
                         Case{MenuTable::kLockOrUnlockTrack, MenuModel::kChoiceItem, MenuTable::kLockOrUnlockTrack},
                         Case{MenuTable::kSelectAll, MenuModel::kChoiceNone, -1}, Case{0x2001, MenuModel::kChoiceNone, -1},
                         Case{1, MenuModel::kChoiceNone, -1}, Case{28, MenuModel::kChoiceNone, -1},
                         Case{9999, MenuModel::kChoiceNone, -1},
                         Case{10000, MenuModel::kChoiceOpenFile, 0}, Case{19999, MenuModel::kChoiceOpenFile, 9999},
                         Case{20105, MenuModel::kChoiceHitFile, 105}, Case{30003, MenuModel::kChoiceMood, 3},
                         Case{40004, MenuModel::kChoiceVariation, 4}, Case{50000, MenuModel::kChoiceNone, -1},
                         Case{-3, MenuModel::kChoiceNone, -1}})
    {
        // Starts at a value no case expects, so the check below shows that Classify writes the
        // index even when nothing was chosen.
        int index = 42;
        EXPECT_EQ(MenuModel::Classify(c.id, index), c.choice) << c.id;
        EXPECT_EQ(index, c.index) << c.id;
    }
}

TEST(STimelineMenuModel, ThePopupMenuCarriesIdsStatesAndSubMenus)
{
    MenuModel::State state;
    state.items[MenuTable::kCut] = {false, false, {}, {}};
    state.versions = {"A", "B"};
    state.versionIndex = 1;
    const juce::PopupMenu menu = MenuModel::ToPopupMenu(MenuModel::Build(MenuModel::kMenuElement, state));
    std::string outline;
    // This iterator stays on the top level. Sub-menus are walked by their own iterator below,
    // which puts their items inside the brackets.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (!outline.empty())
            outline += ' ';
        if (item.isSeparator)
            outline += '|';
        else if (item.subMenu != nullptr)
        {
            outline += "[" + item.text.toStdString();
            for (juce::PopupMenu::MenuItemIterator sub(*item.subMenu); sub.next();)
                outline += " " + std::to_string(sub.getItem().itemID) + (sub.getItem().isTicked ? "*" : "");
            outline += "]";
        }
        else
            outline += juce::String::toHexString(item.itemID).toStdString() + (item.isEnabled ? "" : "-");
    }
    // The trailing "-" marks the disabled Cut and "*" the ticked variation, index 1 being id
    // 40001. Insert Hit File has no entries yet still arrives as a sub-menu, so it prints in
    // brackets rather than as an item.
    EXPECT_EQ(outline, "2102- 2103 2104 | 2105 2107 | 241c 2416 | 240c 240d | 240e 240f 2410 | "
                       "[Change Variation 40000 40001*] | 2418 [Insert Hit File] | 241d");
}
} // namespace
