#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SProjectMessageListener.h"
#include "app/shell/windows/SMainWindowBase.h"
#include "mainwindow/controlbar/SControlBarHost.h"
#include "mainwindow/strips/SPanelMaker.h"
#include "mainwindow/tabs/SDocumentTabs.h"
#include "mainwindow/tabs/STabsHost.h"
#include "mainwindow/window/SMainMenuHost.h"
#include "mainwindow/window/SWindowCuratorHost.h"
#include "mainwindow/video/SVideoHost.h"
#include "mainwindow/bin/SBinHost.h"
#include "mainwindow/layout/EPanelID.h"
#include "mainwindow/window/SPanelFrames.h"
#include "mainwindow/layout/SPanelLayout.h"
#include "mainwindow/commands/SWindowCommands.h"
#include "prefs/SGeneralPrefsHost.h"
#include "ui/commands/SCommandChain.h"
#include "ui/layout/SWindowLayoutManager.h"

class ExternalVideoWindow;
class SControlBar;
class SFCPXComponent;
class SFocusable;
class SHorizontalWindowStrip;
class SBinComponent;
class SBinTableComponent;
class SInspectorComponent;
class SMarkersComponent;
class SJuceTimelineView;
class SMainMenuModel;
class SPrefsDialog;
class SUpdateDialog;
class SStoreComponent;
class SWindowCurator;
class SStatusBarComponent;
class STransportInterface;
class SStoreBinTabComponent;
class SStorePreviewComponent;
class SStorePreviewTimelineTabComponent;
class SVerticalStripContainer;
class SVUMeterComponent;
class SVideoComponent;
class SWindowPanel;

/**
    The application's one main window and the hub through which every panel is reached: it
    makes every panel by its row of the panel table (SPanelTable) and owns it, and owns the two
    tab holders that carry them, the document tabs (one per open project), the menu bar, the
    command manager, the recent files and the layout record.
    It decides which panel has the application focus and tells that panel, places the frames
    of the upper-right and upper-middle slots as its panel layout says, and runs the ordered
    start-up and quit of the whole window. It is the composition root: each panel gets the
    narrow interfaces it uses in its constructor, which the window implements. Each step of its construction and start-up is written to the log as a line
    beginning "Main window ". It is also the Curator's host: the Curator reaches the control
    bar, status bar, markers panel, documents, store panel and inspector through it. Main
    thread.
*/
class SMasterWindow final : public juce::DocumentWindow,
                            public juce::DragAndDropContainer,
                            public juce::ApplicationCommandTarget,
                            public SProjectMessageListener,
                            public SMainWindowBase,
                            public SPanelMaker,
                            public SControlBarHost,
                            public STabsHost,
                            public SVideoHost,
                            public SBinHost,
                            public SMainMenuHost,
                            public SGeneralPrefsHost
{
public:
    /** What the program may change: how a quit ends the application, and a hook at each paint. */
    struct Options
    {
        /** Ends the application after RequestQuit; when empty, the message loop is stopped (SDispatchLoopStop). */
        std::function<void()> quit;
        /** Called at every paint of the window (the start-up report). */
        std::function<void()> painted;
        /** One delivery of the broadcast queue, true when something was delivered (the broadcaster's when empty). */
        std::function<bool()> deliverQueue;
    };

    /** Builds everything, in the fixed order of its construction steps. */
    explicit SMasterWindow(Options options = {});
    ~SMasterWindow() override;

    // ----- life cycle (SMainWindowBase) -----
    juce::Component& GetWindowComponent() override { return *this; }
    /** The second start-up phase; does nothing the second time. */
    void Initialize() override;
    /** Level meters, bin, control bar; nothing without a window, while initialising or shutting down. */
    void OnPeriodicalAction() override;
    /**
        Closes every document asking, lets the updater end, Shutdown, quit; false when cancelled.
        While a box runs (the quit came from a signal or a timer) it first ends the box as its
        close button would, and asks again once the box has returned; false until then.
    */
    bool RequestQuit() override;
    /** Shutdown and quit, without closing documents or waiting for updates. */
    void ActuallyQuit();
    /** Saves the window state and releases the shared resources; does nothing the second time. */
    void Shutdown() override;
    void StaticPurge() override;
    bool IsInitialized() const { return m_bInitialized; }
    bool IsShutDown() const { return m_bShutDown; }
    bool IsUsingDefaultLayout() const { return m_bUseDefaultLayout; }
    /** True when the window was made on the first start of the user interface. */
    bool IsFirstRun() const override { return m_bFirstRun; }

    // ----- focus -----
    /** Moves the application focus to the panel the id names (a value above 10 names none). */
    void PanelBecameActive(int id) override;
    /** The panel that has the application focus, or null. */
    SFocusable* GetFocusedPanel() const { return m_pFocusedPanel; }
    /** The panel an id names with the present front tabs, or null. */
    SFocusable* PanelForID(int id) const;
    bool IsStoreFocused() override;
    bool IsStoreOrFCPXFocused() const;
    bool IsBinFocused() const;
    /** The upper-right slot shows the FCPX import panel. */
    bool IsShowingFCPX() const;
    /** The component with the keyboard focus is a text box. */
    static bool IsFocusedComponentTextEditor();

    // ----- panels and tabs -----
    void ShowStore(bool takeFocus) override;
    void ShowBin();
    /** Which slot shows which panel: every show and hide of the upper-right, upper-middle and pop-out panels. */
    SPanelLayout& GetPanelLayout() { return m_PanelLayout; }
    /** The upper strip's frame of the upper-right slot, or null. */
    SWindowPanel* GetUpperRightPanel() const { return m_pFrames != nullptr ? m_pFrames->GetUpperRightPanel() : nullptr; }
    /** The upper strip's frame of the upper-middle slot, or null. */
    SWindowPanel* GetUpperMiddlePanel() const { return m_pFrames != nullptr ? m_pFrames->GetUpperMiddlePanel() : nullptr; }
    /** The FCPX import panel leaves the upper-right slot (the host links call it after a send whatever the slot shows). */
    void HideFCPX() override { m_PanelLayout.Hide(kPanelFCPX); }
    bool IsVideoWindowExternalShown() const { return GetExternalVideoWindow() != nullptr; }
    ExternalVideoWindow* GetExternalVideoWindow() const { return m_pFrames != nullptr ? m_pFrames->GetPopOut() : nullptr; }
    bool IsWideLayout() const { return m_PanelLayout.IsWide(); }

    // SPanelMaker: the frames' (SPanelFrames)
    std::unique_ptr<SWindowPanel> CreatePanel(SHorizontalWindowStrip* strip, int frameIndex, int stripIndex,
                                              int frameCount) override;
    bool HasUpperMiddlePanel() override { return GetUpperMiddlePanel() != nullptr; }

    // SControlBarHost
    void GoToTimeInFrontDocument() override;
    void ShowVolumeOnMeters(float volume) override;
    SJuceSoundEngine* GetSearchSoundEngine() override;

    // STabsHost
    void NewDocumentTab() override { AddDocument(nullptr); }
    void CloseDocumentTab(SJuceTimelineView* view) override { CloseDocument(view, false); }

    // SVideoHost
    SJuceTimelineView* GetVideoDocument() override { return GetCurrentDocument(); }
    bool HoldsProject(const SQVRProjectController* project) const override { return m_Documents.Holds(project); }
    bool HasVideoDocuments() const override { return HaveDocuments(); }
    void ShowVideoPanel() override { m_PanelLayout.Show(kPanelVideo); }
    juce::ApplicationCommandManager& GetVideoCommands() override { return m_Commands; }
    SCommandChain& GetVideoCommandChain() override { return m_CommandChain; }

    // SBinHost
    void ShowBinInspector() override;
    void BinSelectionChanged(const std::vector<std::shared_ptr<SSoundFile>>& files) override;
    void BinTabTextChanged(const juce::String& text) override;
    juce::ApplicationCommandManager& GetBinCommands() override { return m_Commands; }
    SCommandChain& GetBinCommandChain() override { return m_CommandChain; }

    // SMainMenuHost (GetRecentFiles, OpenDocumentInTimelineOrCurator and ShowPreferences serve it too)
    void StopPlayersForStore() override;
    bool CanPurchaseSearchCue() override;
    void PurchaseSearchCue() override;

    // SGeneralPrefsHost: the control bar's width and engine
    int GetWideLayoutMinimum() override { return SPanelLayout::kWideLayoutMinimum; }
    int GetCurrentWidth() override;
    void AllowWideLayoutPrefChanged(bool allowed) override { m_PanelLayout.SetWideAllowed(allowed); }
    SJuceSoundEngine* GetCurrentSoundEngine() override;

    // ----- documents: the document tabs' (SDocumentTabs), named here for the window's callers -----
    SDocumentTabs& GetDocuments() { return m_Documents; }
    bool AddDocument(SProjectData* data) override { return AddDocumentView(data) != nullptr; }
    bool OpenDocument(const SFileSpec& file) override { return OpenDocumentView(file) != nullptr; }
    SJuceTimelineView* AddDocumentView(const SProjectData* data) { return m_Documents.Add(data); }
    SJuceTimelineView* OpenDocumentView(const SFileSpec& file) { return m_Documents.Open(file); }
    /** Asks for a project file and opens it; false without a choice or when it did not open. */
    bool OpenDocument();
    bool OpenDocumentInTimelineOrCurator(const SFileSpec& file) override { return OpenDocumentView(file) != nullptr; }
    void ShowDocument(int index, bool takeFocus) { m_Documents.Show(index, takeFocus); }
    SJuceTimelineView* GetCurrentDocument() override { return m_Documents.GetFront(); }
    int GetCurrentDocumentIndex() const { return m_Documents.GetFrontIndex(); }
    bool HaveDocuments() const { return !m_Documents.IsEmpty(); }
    bool CloseCurrentDocument(bool force) { return m_Documents.CloseFront(force); }
    bool CloseDocument(int index, bool force) { return m_Documents.Close(index, force); }
    bool CloseDocument(SJuceTimelineView* view, bool force) { return m_Documents.Close(view, force); }
    void SetDocumentTitle(SJuceTimelineView* view, const juce::String& title) override { m_Documents.SetTitle(view, title); }
    int GetNumDocuments() const { return m_Documents.GetCount(); }
    SJuceTimelineView* GetDocument(int index) const { return m_Documents.Get(index); }
    juce::String GetTabText(const SJuceTimelineView* view) const { return m_Documents.GetTabText(view); }

    // ----- parts, for the panels and the tests -----
    juce::ApplicationCommandManager& GetCommandManager() override { return m_Commands; }
    juce::RecentlyOpenedFilesList& GetRecentFiles() override { return m_RecentFiles; }
    /**
        The order in which the command targets are asked: the document tab that last took the
        focus leads, while it is open; then the bin, the video panel and the window, which ends
        the chain. The window sets that order once, at Initialize; the chain alone sets the
        command manager's first target (GetCommandTarget names the bin, its first own target).
    */
    SCommandChain* GetCommandChain() override { return &m_CommandChain; }
    juce::Component* GetInspector() override;
    /** The panel the table made for an id while it lives, else null. */
    juce::Component* GetPanel(EPanel_ID id) const;
    /** The panel of an id as its own type, or null (the caller knows the type). */
    template <class Panel>
    Panel* PanelOf(EPanel_ID id) const
    {
        return dynamic_cast<Panel*>(GetPanel(id));
    }
    // The panels by their types, looked up in the table (defined with its rows).
    SInspectorComponent* GetInspectorPanel() const;
    SStoreComponent* GetSearchPanel() const;
    /** The window's Curator: the controller, its search state, the host links' way in and the tempo search. */
    SWindowCurator& GetCurator() const { return *m_pCurator; }
    SBinComponent* GetBin() const;
    SMarkersComponent* GetMarkers() const;
    SVideoComponent* GetVideo() const;
    SFCPXComponent* GetFCPX() const;
    SVUMeterComponent* GetMeters() const;
    SStatusBarComponent* GetStatusBar() const { return m_pStatusBar.get(); }
    SStorePreviewComponent* GetClipPreview() const;
    SStoreBinTabComponent* GetStoreBinTabs() const { return m_pStoreBinTabs.get(); }
    SStorePreviewTimelineTabComponent* GetStorePreviewTimelineTabs() const { return m_pPreviewTimelineTabs.get(); }
    SVerticalStripContainer* GetStripContainer() const { return m_pContainer.get(); }
    SHorizontalWindowStrip* GetStrip(int index) const;
    SControlBar* GetControlBar() const;
    /** The player that holds the transport focus (the control bar's), or null. */
    STransportInterface* GetFocusedPlayer() const;
    SWindowLayoutManager& GetLayout() { return m_Layout; }
    /** The menu bar's model. */
    SMainMenuModel* GetMenuModel() const { return m_pMenu.get(); }

    // SHostLinkMainWindow
    void SetStoreLength(const STime& length) override;
    STime GetStoreLength() override;
    /** The search panel refreshes its action button and insert menu for the host link's state. */
    void StoreAppModeChange() override;

    /** The window's side of the Curator, over its panels (the search panel's and the Curator's host). */
    SWindowCuratorHost& GetCuratorHost() { return *m_pCuratorHost; }
    /** The FCPX import panel in the upper-right slot, in place of the panel it showed; read afresh when it shows already. */
    void ShowFCPXPanel();
    /** The bin inspector, for the bin when it gains the focus. */
    void ShowInspectorBin();
    /** The selection inspector, for a document tab when it gains the focus. */
    void ShowInspectorTimeline() override;

    // juce::ApplicationCommandTarget: the window's own commands (the panels answer theirs)
    /** What the chain names after the window: nothing, the chain ends here. */
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return m_CommandChain.NextAfter(this); }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

    /** The rules and actions of the window's own commands (the command table's rows are over them). */
    SWindowCommands& GetWindowCommands() { return *m_pWindowCommands; }
    void ShowPreferences() override;
    SBinTableComponent* GetBinTable() const;
    /** The preferences dialog, built at its first use: a start that never opens it builds none. */
    SPrefsDialog* GetPrefsDialog();
    bool HasPrefsDialog() const { return m_pPrefsDialog != nullptr; }
    /** The toolkit form of the update window, made with the window and never shown by it. */
    SUpdateDialog* GetUpdateDialog() const { return m_pUpdateDialog.get(); }

    // SProjectMessageListener
    bool OnDocumentClosed(SProjectController* controller) override;

    void resized() override;
    void moved() override;
    void closeButtonPressed() override;
    void paint(juce::Graphics& g) override;

private:
    /** A "Main window " line of the log. */
    static void Log(const char* text);
    /** Makes the panels of the panel table, each logged as it is made. */
    void MakePanels();
    /** The rows with a place (1 first) of that kind, in its order. */
    static std::vector<const SPanelRow*> RowsInPlaceOrder(int SPanelRow::*place);
    /** The window's own commands over its documents, its Curator and its focus. */
    std::unique_ptr<SWindowCommands> MakeWindowCommands();
    void Quit();
    /**
        Once the window manager's frame is known, puts the window's own top left corner where
        the layout placed it: bounds set before the window is shown name the frame's place.
    */
    void KeepPlaceInFrame();

    Options m_Options;
    // Before the container: the strips and the control bar see it while they go.
    SPanelLayout m_PanelLayout;
    std::unique_ptr<SVerticalStripContainer> m_pContainer;
    juce::TooltipWindow m_Tooltips{nullptr, 700};
    juce::ApplicationCommandManager m_Commands;
    // After the manager and before the documents, which leave it as they go.
    SCommandChain m_CommandChain{m_Commands};
    SDocumentTabs m_Documents;
    juce::RecentlyOpenedFilesList m_RecentFiles;
    SWindowLayoutManager m_Layout;
    std::unique_ptr<SMainMenuModel> m_pMenu;
    std::unique_ptr<SUpdateDialog> m_pUpdateDialog;
    std::unique_ptr<SPrefsDialog> m_pPrefsDialog;
    std::unique_ptr<SStatusBarComponent> m_pStatusBar;
    // Before the Curator and the panels, which are handed it.
    std::unique_ptr<SWindowCuratorHost> m_pCuratorHost;
    // Before the panels, which are handed its controller; it goes after the search panel.
    std::unique_ptr<SWindowCurator> m_pCurator;
    // Made with the Curator it reads, and let go before it.
    std::unique_ptr<SWindowCommands> m_pWindowCommands;
    // The panel of each id of the panel table, made by its row in the table's order (none for
    // the upper-middle frame and the documents, whose panels are the video and the tabs).
    std::array<std::unique_ptr<juce::Component>, kPanelNone> m_Panels;
    // The frames and the pop-out window, made once the panels and tab holders stand.
    std::unique_ptr<SPanelFrames> m_pFrames;
    std::unique_ptr<SStoreBinTabComponent> m_pStoreBinTabs;
    std::unique_ptr<SStorePreviewTimelineTabComponent> m_pPreviewTimelineTabs;
    // From construction until Initialize has finished.
    bool m_bInitializing = false;
    bool m_bInitialized = false;
    bool m_bShutDown = false;
    /** A quit waits for the boxes that ran when it came. */
    bool m_bQuitWaiting = false;
    bool m_bUseDefaultLayout = false;
    bool m_bFirstRun = false;
    SFocusable* m_pFocusedPanel = nullptr;
    bool m_bShownLogged = false;
    // Where the layout placed the window, and whether it stands there within its frame.
    juce::Rectangle<int> m_PlacedBounds;
    bool m_bPlacedInFrame = false;
};
