#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "app/shell/SMainWindowBase.h"
#include "foundation/messaging/SMessageListener.h"

class SFocusable;
class STransportInterface;

/**
    The main window until the product's takes its place: one window with a tab bar of
    document tabs (SJuceTimelineView), the menus File (New, Open…, Save, Save As…, Revert,
    Close, Quit: each on the tab in front), Edit, View, Tracks and Timeline (the document
    tab's commands of each category, whose Undo and Redo own Ctrl+Z and Ctrl+Shift+Z; Edit
    without a tab: the window's Undo and Redo, without keys) and Transport (Play/Stop on the
    space key, to the player that message 17 named), a command manager whose first target
    is the focused tab (the window follows it in the chain), the recently used files
    ("recently_used_files") and its position ("juce_window_positions").
    Closing a tab asks to save its changes; closing the window asks the application to quit,
    which closes every tab the same way and stops at the first Cancel. Main thread.
*/
class SStandInMainWindow final : public juce::DocumentWindow,
                                 public SMainWindowBase,
                                 public juce::MenuBarModel,
                                 public juce::ApplicationCommandTarget,
                                 public SMessageListener
{
public:
    enum CommandIDs
    {
        kCmdNew = 0x2001,
        kCmdOpen,
        kCmdSave,
        kCmdSaveAs,
        kCmdClose,
        kCmdPlayStop,
        kCmdUndo,
        kCmdRedo,
        kCmdRevert
    };

    /** `quit` ends the application once the documents are closed (the toolkit's quit when empty). */
    explicit SStandInMainWindow(std::function<void()> quit = {});
    ~SStandInMainWindow() override;

    // SMainWindowBase
    juce::Component& GetWindowComponent() override { return *this; }
    void Initialize() override;
    void OnPeriodicalAction() override {}
    bool AddDocument(SProjectData* data) override;
    bool OpenDocument(const SFileSpec& file) override;
    bool OpenDocumentInTimelineOrCurator(const SFileSpec& file) override;
    SJuceTimelineView* GetCurrentDocument() override { return GetFrontDocument(); }
    /** The tab's text. */
    void SetDocumentTitle(SJuceTimelineView* tab, const juce::String& title) override;
    void PanelBecameActive(int panelId) override;
    bool RequestQuit() override;
    void Shutdown() override;
    juce::ApplicationCommandManager& GetCommandManager() override { return m_Commands; }
    juce::RecentlyOpenedFilesList& GetRecentFiles() override { return m_RecentFiles; }
    juce::ApplicationCommandTarget* GetCommandTarget() override { return this; }
    bool IsStoreFocused() override { return false; }
    void ShowStore(bool) override {}
    void SetStoreLength(const STime& length) override { m_StoreLength = length; }
    STime GetStoreLength() override { return m_StoreLength; }
    void StoreAppModeChange() override {}
    void HideFCPX() override {}

    /** The open documents, in tab order, and the one in front (null for none). */
    int GetNumDocuments() const { return static_cast<int>(m_Documents.size()); }
    SJuceTimelineView* GetDocument(int index) const;
    SJuceTimelineView* GetFrontDocument() const;
    /** The text of a document's tab (empty for a tab not shown). */
    juce::String GetTabText(const SJuceTimelineView* tab) const;
    /** The player that holds the transport focus, or null. */
    STransportInterface* GetFocusedPlayer() const { return m_pFocusedPlayer; }
    /**
        Closes the tab: unless forced it may veto (CloseDocument's Cancel); then PreDestroy,
        the tab taken off the bar and deleted. True when it closed.
    */
    bool CloseDocument(SJuceTimelineView* tab, bool force = false);
    /** Closes the document in front; true when it closed (or there was none). */
    bool CloseFrontDocument();

    // juce::MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int index, const juce::String& name) override;
    void menuItemSelected(int, int) override {}

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

    // SMessageListener
    bool OnPlayerFocused(STransportInterface* player) override;

    void closeButtonPressed() override;
    void paint(juce::Graphics& g) override;

private:
    class Tabs;
    void FocusFront();
    /** Puts a tab that holds its document on the bar, in front and focused. */
    bool ShowDocument(std::unique_ptr<SJuceTimelineView> tab);
    int IndexOf(const SJuceTimelineView* tab) const;

    std::function<void()> m_Quit;
    juce::ApplicationCommandManager m_Commands;
    juce::RecentlyOpenedFilesList m_RecentFiles;
    std::unique_ptr<Tabs> m_pTabs;
    std::vector<std::unique_ptr<SJuceTimelineView>> m_Documents;
    /** The number of tabs made so far. */
    int m_iTabsMade = 0;
    STransportInterface* m_pFocusedPlayer = nullptr;
    SFocusable* m_pFocused = nullptr;
    STime m_StoreLength = 30.0;
    bool m_bShutDown = false;
    bool m_bPainted = false;
};
