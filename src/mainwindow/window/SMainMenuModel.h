#pragma once

#include "JuceHeader.h"

class SMasterWindow;

/**
    The model of the window's menu bar: nine menus whose command items come from the command
    table through the window's command manager (names, keys, enabled and ticked states are the
    commands' own), and plain items (recent files, store, help, About and Preferences) whose
    texts and states it computes each time a menu is built. It watches the command manager, so
    the bar refreshes when command states change, and keeps no state of its own. Main thread.
*/
class SMainMenuModel final : public juce::MenuBarModel
{
public:
    /** Ids of the plain items. */
    enum eItemId : int
    {
        kRecentFirst = 0x2002,
        kRecentLast = 0x2006,
        kClearRecent = 0x2007,
        kStoreLogin = 0x2800,
        kAddToCart = 0x2801,
        kViewCart = 0x2802,
        kPendingDownloads = 0x2803,
        kHelpBook = 0x2a00,
        kHelpWeb = 0x2a01,
        kHelpAccount = 0x2a02,
        kAbout = 11008,
        kPreferences = 11009
    };

    /** The extra items (About, Preferences) are the menu's; they are placed in Help and File. */
    SMainMenuModel(juce::ApplicationCommandManager& commands, const juce::PopupMenu& extraItems);
    ~SMainMenuModel() override;

    juce::StringArray getMenuBarNames() override;
    /** The menu of that index, built afresh; an empty menu for an index outside 0 to 8. */
    juce::PopupMenu getMenuForIndex(int topLevelIndex, const juce::String& name) override;
    /** Carries out a plain item; any other id does nothing. */
    void menuItemSelected(int itemId, int topLevelIndex) override;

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
    /** Adds the command items of a list, 0 standing for a separator. */
    void AddCommands(juce::PopupMenu& menu, std::initializer_list<int> ids) const;
    void AddExtraItem(juce::PopupMenu& menu, int itemId) const;

    juce::ApplicationCommandManager& m_Commands;
    const juce::PopupMenu& m_ExtraItems;
};
