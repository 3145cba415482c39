#pragma once

#include <vector>

#include "JuceHeader.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/window/SMainMenuHost.h"
#include "ui/commands/SCommandIds.h"
#include "ui/commands/SCommandRow.h"

/**
    The model of the window's menu bar: nine menus, laid out as data, whose command items come
    from the command table through the window's command manager (names, keys, enabled and ticked
    states are the commands' own), and plain items (recent files, store, help, About and
    Preferences), rows of the menu's own table, whose texts and states are asked each time a
    menu is built. What the plain items act on (recent files, the search panel's players and
    cue, the preferences) it asks of its host. It watches the command manager, so the bar
    refreshes when command states change, and keeps no state of its own. Main thread.
*/
class SMainMenuModel final : public juce::MenuBarModel
{
public:
    /** A plain item: its text, when it is enabled and what choosing it does. */
    using Row = SCommandRow<SMainMenuModel>;

    /** Ids of the plain items: the recent files from kRecentFirst, then the store, help and application items. */
    enum eItemId : int
    {
        kRecentFirst = SMasterCommandTable::kRecentFirst,
        kClearRecent = SMasterCommandTable::kClearRecent,
        kStoreLogin = SCommandIds::kStore,
        kAddToCart,
        kViewCart,
        kPendingDownloads,
        kHelpBook = SCommandIds::kHelp,
        kHelpWeb,
        kHelpAccount,
        kAbout = SCommandIds::kApplication,
        kPreferences
    };

    /**
        One entry of a menu: an item by its id (a command, or a plain item of the menu's own
        table), a separator (0), or a submenu with its name and entries. The id of Open Recent
        stands for the submenu of the recent files.
    */
    struct Entry
    {
        /** Implicit, so that a list of ids reads as the menu. */
        Entry(int itemId) : id(itemId) {}
        Entry(const char* name, std::vector<int> ids) : subMenu(name), subIds(std::move(ids)) {}

        int id = 0;
        const char* subMenu = nullptr;
        std::vector<int> subIds;
    };

    /** One menu of the bar: {name, {entries…}}. */
    struct Menu
    {
        const char* name;
        std::vector<Entry> entries;
    };

    /** The nine menus in the bar's order. */
    static const std::vector<Menu>& GetMenus();
    /** The plain items (not the recent files themselves). */
    static const std::vector<Row>& GetItems();
    /** The plain item of an id, or null. */
    static const Row* FindItem(int itemId);

    SMainMenuModel(juce::ApplicationCommandManager& commands, SMainMenuHost& host);
    ~SMainMenuModel() override;

    /** Makes the extra items (About, Preferences), which it places in Help and File; once. */
    void InitializeMenu();

    juce::StringArray getMenuBarNames() override;
    /** The menu of that index, built afresh; an empty menu for an index outside 0 to 8. */
    juce::PopupMenu getMenuForIndex(int topLevelIndex, const juce::String& name) override;
    /** Carries out a plain item; any other id does nothing. */
    void menuItemSelected(int itemId, int topLevelIndex) override;

    /** The items an application menu would hold: About and Preferences. */
    const juce::PopupMenu& GetExtraItems() const { return m_ExtraItems; }
    /** The recent files that still exist, then "Clear Recent Files"; empty without any. */
    juce::PopupMenu GetRecentFilesMenu() const;
    static juce::String GetStoreLoginText();
    static bool GetStoreLoginEnabled();
    static void GetViewCartState(juce::String& text, bool& enabled);
    void OnStoreLogin();
    void OnViewCart();
    /** Our own help page, installed with the program; a message naming it when it is missing. */
    static void ShowHelpBook();
    /** The installed help page. */
    static juce::File GetHelpBookFile();

private:
    /** Adds the entries of a list, each as its kind says. */
    void AddEntries(juce::PopupMenu& menu, const std::vector<Entry>& entries);
    void AddItem(juce::PopupMenu& menu, int itemId);
    void AddExtraItem(juce::PopupMenu& menu, int itemId) const;
    /** Labels every item that a command's keys run with the names of those keys (SKeyNames). */
    void NameShortcutKeys(juce::PopupMenu& menu) const;

    juce::ApplicationCommandManager& m_Commands;
    juce::PopupMenu m_ExtraItems;
    SMainMenuHost& m_Host;
};
