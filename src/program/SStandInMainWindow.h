#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "app/shell/SMainWindowBase.h"
#include "foundation/messaging/SMessageListener.h"

class SFocusable;
class SStandInDocument;
class STransportInterface;

/**
    The main window until the product's takes its place: one window with a tab bar of
    documents, the menus File (New, Open…, Save, Save As…, Close, Quit), Edit (Undo and Redo
    of the document in front) and Transport (Play/Stop on the space key, to the player that
    message 17 named), a command manager, the
    recently used files ("recently_used_files") and its position ("juce_window_positions").
    Closing it asks the application to quit. Main thread.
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
        kCmdRedo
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
    SJuceTimelineView* GetCurrentDocument() override { return nullptr; }
    void SetDocumentTitle(SJuceTimelineView*, const juce::String&) override {}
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
    SStandInDocument* GetDocument(int index) const;
    SStandInDocument* GetFrontDocument() const;
    /** The player that holds the transport focus, or null. */
    STransportInterface* GetFocusedPlayer() const { return m_pFocusedPlayer; }
    /** Closes the document in front. */
    void CloseFrontDocument();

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
    void SaveFront(bool choose);

    std::function<void()> m_Quit;
    juce::ApplicationCommandManager m_Commands;
    juce::RecentlyOpenedFilesList m_RecentFiles;
    std::unique_ptr<Tabs> m_pTabs;
    std::vector<std::unique_ptr<SStandInDocument>> m_Documents;
    STransportInterface* m_pFocusedPlayer = nullptr;
    SFocusable* m_pFocused = nullptr;
    STime m_StoreLength = 30.0;
    bool m_bShutDown = false;
    bool m_bPainted = false;
};
