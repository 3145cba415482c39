#include "mainwindow/window/SMasterWindow.h"

#include <algorithm>

#include "app/commands/SCommandController.h"
#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/shell/controller/SQVRApplicationController.h"
#include "storeui/updates/SUpdateDialog.h"
#include "storeui/web/SStoreWebBrowser.h"
#include "foundation/log/SLogFile.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "library/records/SCueIcon.h"
#include "mainwindow/bin/SBinComponent.h"
#include "mainwindow/panels/SBlockWindowUtils.h"
#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/dialogs/SRenameTrackDialog.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/fcpx/SFCPXComponent.h"
#include "mainwindow/meters/SVUMeterComponent.h"
#include "mainwindow/inspector/SInspectorComponent.h"
#include "mainwindow/layout/SPanelContext.h"
#include "mainwindow/layout/SPanelTable.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/curator/SWindowCurator.h"
#include "mainwindow/status/SStatusBarComponent.h"
#include "mainwindow/strips/SHorizontalWindowStrip.h"
#include "mainwindow/strips/SVerticalStripContainer.h"
#include "mainwindow/strips/SWindowPanel.h"
#include "mainwindow/tabs/SStoreBinTabComponent.h"
#include "mainwindow/tabs/SStorePreviewComponent.h"
#include "mainwindow/tabs/SStorePreviewTimelineTabComponent.h"
#include "mainwindow/window/SMenuBar.h"
#include "mainwindow/window/SMainMenuModel.h"
#include "mainwindow/window/SMainWindowTitle.h"
#include "mainwindow/splash/SStartupReadAhead.h"
#include "prefs/SPrefsDialog.h"
#include "store/update/SUpdateHost.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SFileChooser.h"
#include "timeline/framework/STimelineImage.h"
#include "timeline/lanes/STrackGroup.h"
#include "timeline/preview/SStorePreviewItem.h"
#include "ui/desktop/SDispatchLoopStop.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
/** How often Initialize delivers the broadcast queue at most. */
constexpr int kMasterWindowBroadcastRounds = 10;

juce::String MasterWindowPanelName(const juce::Component* panel)
{
    return panel != nullptr ? panel->getName() + "@" + juce::String::toHexString(reinterpret_cast<juce::pointer_sized_int>(panel))
                            : juce::String("none");
}
} // namespace

void SMasterWindow::Log(const char* text)
{
    SLogFile::Get()->LogDate(SString(juce::String("Main window ") + juce::String::fromUTF8(text)));
}

juce::Component* SMasterWindow::GetPanel(EPanel_ID id) const
{
    return id >= 0 && id < kPanelNone ? m_Panels[static_cast<size_t>(id)].get() : nullptr;
}

std::vector<const SPanelRow*> SMasterWindow::RowsInPlaceOrder(int SPanelRow::*place)
{
    std::vector<const SPanelRow*> rows;
    for (const SPanelRow& row : SPanelTable::Rows())
        if (row.*place > 0)
            rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(), [place](const SPanelRow* a, const SPanelRow* b) { return a->*place < b->*place; });
    return rows;
}

void SMasterWindow::MakePanels()
{
    const SPanelContext context{
        .window = *this,
        .curatorHost = *m_pCuratorHost,
        .curator = *m_pCurator,
        .binHost = *this,
        .videoHost = *this,
        .layout = m_PanelLayout,
        .panel = [this](EPanel_ID id) { return GetPanel(id); },
        .controlBar = [this] { return GetControlBar(); }};
    juce::String made = "panels: status " + MasterWindowPanelName(m_pStatusBar.get());
    for (const SPanelRow& row : SPanelTable::Rows())
    {
        if (row.make == nullptr)
            continue;
        Log(row.madeStep);
        auto& panel = m_Panels[static_cast<size_t>(row.id)];
        panel = row.make(context);
        made << ", " << row.logName << " " << MasterWindowPanelName(panel.get());
    }
    Log(made.toRawUTF8());
}

SMasterWindow::SMasterWindow(Options options)
    : juce::DocumentWindow(SMainWindowTitle::kText, kControlBarColor, juce::DocumentWindow::allButtons, false),
      m_Options(std::move(options)),
      m_Documents(*this, *this, m_CommandChain, [this](SJuceTimelineView* view) {
          if (SControlBar* bar = GetControlBar())
              bar->PlayerGone(view);
          if (m_pFocusedPanel == view)
              m_pFocusedPanel = nullptr;
      })
{
    // 1. The window, tooltips, commands, recent files and layout record are made; no panel yet.
    Log("create...");
    SJuceTimelineView::SetRenameTrackPrompt(SRenameTrackDialog::Prompt);
    // Until a file panel has been used, panels start in the front document's folder.
    SFileChooser::SetDocumentFolder([this] {
        SJuceTimelineView* front = GetDocument(GetCurrentDocumentIndex());
        const SFileSpec file = front != nullptr ? front->GetDocument().GetProjectFile() : SFileSpec();
        return file.IsValid() ? file.GetJuceFile().getParentDirectory() : juce::File();
    });
    m_bInitializing = true;
    m_bInitialized = false;
    m_bShutDown = false;
    m_bUseDefaultLayout = false;

    // The first run of the user interface ignores a stored layout.
    if (SUserPrefs::Get()->GetFirstRunUI() != 1)
    {
        m_bUseDefaultLayout = true;
        m_bFirstRun = true;
        SUserPrefs::Get()->SetFirstRunUI(1);
    }

    Log("set title bar");
    setUsingNativeTitleBar(true);

    Log("create menu");
    m_pMenu = std::make_unique<SMainMenuModel>(m_Commands, *this);
    Log("initialize menu");
    m_pMenu->InitializeMenu();

    // The dialogs and the panels, each logged as it is made.
    // The toolkit form of the update window is kept and never shown; it reads its picture only
    // when it is first on the screen.
    Log("create update dialog");
    m_pUpdateDialog = std::make_unique<SUpdateDialog>();
    // The preferences dialog is built when it is first opened (GetPrefsDialog); the step keeps its
    // place in the log.
    Log("create prefs dialog");
    Log("create status bar");
    m_pStatusBar = std::make_unique<SStatusBarComponent>(SStatusBarComponent::Actions{
        [this] {
            if (GetSearchPanel() != nullptr)
                GetSearchPanel()->StopPlaying(false);
            if (SProjectController* document = m_pCuratorHost->GetCurrentDocument())
                if (SCommandController* command = document->GetCommandController())
                    command->StopPlaying();
        },
        [this] {
            if (GetSearchPanel() != nullptr)
                GetSearchPanel()->AddOrUpgradeSelectedCue();
        }});
    m_pCuratorHost = std::make_unique<SWindowCuratorHost>(SWindowCuratorHost::Window{
        .panel = [this](EPanel_ID id) { return GetPanel(id); },
        .controlBar = [this] { return GetControlBar(); },
        .statusBar = [this] { return GetStatusBar(); },
        .documents = m_Documents,
        .showStore = [this](bool focus) { ShowStore(focus); },
        .showBin = [this] { ShowBin(); },
        .showFCPX = [this] { ShowFCPXPanel(); }});
    // Before the panels, which are handed its controller.
    m_pCurator = std::make_unique<SWindowCurator>(m_pCuratorHost.get());
    m_pWindowCommands = MakeWindowCommands();
    MakePanels();

    Log("create store bin tab");
    m_pStoreBinTabs = std::make_unique<SStoreBinTabComponent>(GetSearchPanel(), GetBin(), m_pStatusBar.get(), *this);
    Log("create store preview tab");
    m_pPreviewTimelineTabs = std::make_unique<SStorePreviewTimelineTabComponent>(GetClipPreview(), *this);
    m_Documents.SetTabHolder(*m_pPreviewTimelineTabs);
    m_pFrames = std::make_unique<SPanelFrames>(
        *this, m_PanelLayout,
        SPanelFrames::Panels{*m_pStoreBinTabs, *m_pPreviewTimelineTabs, *GetMeters(), *GetVideo(), *GetFCPX(),
                             [this](EPanel_ID id) { return dynamic_cast<juce::Component*>(PanelForID(id)); }},
        [this](int index) { return GetStrip(index); });

    Log("init position");
    m_Layout.Initialize(m_bUseDefaultLayout);

    // The stored bounds are the window's own; a screen that has gone since (or shrunk) leaves
    // them where no screen shows them, so they are brought onto one that exists now.
    juce::Array<juce::Rectangle<int>> screens;
    for (const juce::Displays::Display& display : juce::Desktop::getInstance().getDisplays().displays)
        screens.add(display.userArea);
    const juce::Rectangle<int> bounds = SWindowLayoutManager::OnScreen(m_Layout.GetMasterWindowBounds(), screens);
    Log(juce::String::formatted("set bounds: %d %d %d %d", bounds.getX(), bounds.getY(), bounds.getWidth(),
                                bounds.getHeight())
            .toRawUTF8());
    m_PlacedBounds = bounds;
    setBounds(bounds);

    setResizable(true, false);
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    SWindowLayoutManager::GetMasterWindowMinMax(minWidth, minHeight, maxWidth, maxHeight);
    Log(juce::String::formatted("set max bounds: %d %d %d %d", minWidth, minHeight, maxWidth, maxHeight).toRawUTF8());
    setResizeLimits(minWidth, minHeight, maxWidth, maxHeight);
    // The window goes on the desktop once its title bar and resizing are chosen: on the desktop,
    // each of those choices makes its native window again.
    addToDesktop();

    // The menu bar lies inside the window (there is no system menu bar to hand it to), so the
    // window's size limits hold for the window with its menu.
    Log("create vertical strip");
    // The bar over the menu's model is the program's own (SMenuBar): the window owns it.
    setMenuBarComponent(std::make_unique<SMenuBar>(*m_pMenu).release());
    // At the size it will have inside the window, below the menu bar, so that the strips take
    // the heights saved from it.
    const juce::Rectangle<int> inside = getContentComponentBorder().subtractedFrom(getLocalBounds());
    m_pContainer = std::make_unique<SVerticalStripContainer>(m_Layout, this, m_PanelLayout, *this, inside.getWidth(),
                                                     inside.getHeight());
    setContentNonOwned(m_pContainer.get(), false);

    if (SQVRApplicationController* application = SQVRApplicationController::Get())
    {
        application->SetMainWindow(this);
        application->SetSearchPanel(GetSearchPanel());
    }
    else
        SLogFile::Get()->LogDate("Main window app controller pointer invalid");

    if (SUserPrefs::Get()->GetShowTimelineWithNewDoc())
    {
        Log("create new document");
        AddDocumentView(nullptr);
    }
    Log("create done");
}

SMasterWindow::~SMasterWindow()
{
    Shutdown();
    StaticPurge();
    // The bar watches the menu's model, which goes before the window's toolkit part.
    setMenuBarComponent(nullptr);
    removeKeyListener(m_Commands.getKeyMappings());
    m_CommandChain.Clear();
    m_pFocusedPanel = nullptr;
    SJuceTimelineView::SetRenameTrackPrompt({});
    SFileChooser::SetDocumentFolder({});
    if (SQVRApplicationController* application = SQVRApplicationController::Get();
        application != nullptr && application->GetMainWindow() == this)
        application->SetMainWindow(nullptr);
    m_bInitializing = false;
    // The members in the reverse order of their declaration, the documents letting go of
    // their panes before they go.
    // The frames (and the pop-out window) first: they show the tab holders and the panels.
    m_pFrames.reset();
    m_pPreviewTimelineTabs.reset();
    m_pStoreBinTabs.reset();
    m_Documents.ReleaseAll();
    // What a panel lets go of before any goes (the markers' tempo search of the Curator's),
    // then the panels in the reverse order of their making.
    for (const SPanelRow& row : SPanelTable::Rows())
        if (juce::Component* panel = GetPanel(row.id); panel != nullptr && row.release != nullptr)
            row.release(*panel);
    for (auto panel = m_Panels.rbegin(); panel != m_Panels.rend(); ++panel)
        panel->reset();
    m_pWindowCommands.reset();
    m_pCurator.reset();
    m_pCuratorHost.reset();
    m_pStatusBar.reset();
    m_pPrefsDialog.reset();
    m_pUpdateDialog.reset();
    m_pMenu.reset();
}

SPrefsDialog* SMasterWindow::GetPrefsDialog()
{
    if (m_pPrefsDialog == nullptr)
        m_pPrefsDialog = std::make_unique<SPrefsDialog>(this);
    return m_pPrefsDialog.get();
}

void SMasterWindow::Initialize()
{
    if (m_bInitialized)
        return;
    Log("init...");
    Log("set props");

    Log("set recently used files");
    m_RecentFiles.setMaxNumberOfItems(SMasterCommandTable::kMaxRecentFiles);
    m_RecentFiles.restoreFromString(SUserPrefs::Get()->GetRecentlyUsedFiles().GetJuceString());

    Log("register commands");
    // The window's commands, then the panels' own in the table's order; the tabs register
    // theirs as they come.
    m_Commands.registerAllCommandsForTarget(this);
    std::vector<juce::ApplicationCommandTarget*> targets;
    for (const SPanelRow& row : SPanelTable::Rows())
        if (juce::Component* panel = GetPanel(row.id); panel != nullptr && row.commandTarget != nullptr)
            targets.push_back(row.commandTarget(*panel));
    for (juce::ApplicationCommandTarget* target : targets)
        m_Commands.registerAllCommandsForTarget(target);
    addKeyListener(m_Commands.getKeyMappings());
    // The one order of the targets: the panels' (the bin's table, the video panel), the window
    // last; the document opened last leads them.
    targets.push_back(this);
    m_CommandChain.SetTargets(targets);
    if (HaveDocuments())
        m_CommandChain.Lead(GetDocument(GetNumDocuments() - 1));

    Log("init control bar");
    // The slots as the strips were built from the saved layout: the toggles take their states.
    const SWindowPanel* right = GetUpperRightPanel();
    m_PanelLayout.Restore(right != nullptr ? right->GetID() : kPanelNone, GetUpperMiddlePanel() != nullptr);
    static const std::vector<const SPanelRow*> initOrder = RowsInPlaceOrder(&SPanelRow::initPlace);
    for (const SPanelRow* row : initOrder)
    {
        Log(row->initStep);
        if (juce::Component* panel = GetPanel(row->id); panel != nullptr && row->initialize != nullptr)
            row->initialize(*panel);
    }

    // Shown once the panels hold their first contents: every move of a part of a shown window
    // asks the X server whether the window is minimised, and the first search lays out its rows.
    setVisible(true);
    toFront(true);
    Log("set store to focus ");
    ShowStore(true);

    // A queue that keeps refilling itself is delivered a bounded number of times.
    for (int round = 0; round < kMasterWindowBroadcastRounds; ++round)
    {
        const bool delivered = m_Options.deliverQueue ? m_Options.deliverQueue() : SBroadcast::Get()->BroadcastAllWaiting();
        if (!delivered)
            break;
    }

    // The pictures read ahead at start-up are all in: the reading thread has ended.
    SStartupReadAhead::AwaitPictures();
    m_bInitializing = false;
    m_bInitialized = true;
    Log("init done");
}

void SMasterWindow::OnPeriodicalAction()
{
    if (s_bShuttingDown || m_bInitializing || m_bShutDown)
        return;
    static const std::vector<const SPanelRow*> tickOrder = RowsInPlaceOrder(&SPanelRow::tickPlace);
    for (const SPanelRow* row : tickOrder)
        if (juce::Component* panel = GetPanel(row->id); panel != nullptr && row->tick != nullptr)
            row->tick(*panel);
    if (SControlBar* bar = GetControlBar())
        bar->OnPeriodicalAction();
}

bool SMasterWindow::RequestQuit()
{
    // A box's loop and the code that opened it are still on the stack: closing the documents
    // and the shutdown would free what they use when the box returns. The box goes first, as
    // if its user had closed it, and the quit comes back after it; it asks as it always does.
    if (SModalBox::IsAnyRunning())
    {
        if (!m_bQuitWaiting)
        {
            m_bQuitWaiting = true;
            juce::Component::SafePointer<SMasterWindow> self(this);
            SModalBox::EndAllThen([self] {
                if (self == nullptr)
                    return;
                self->m_bQuitWaiting = false;
                if (!self->m_bShutDown)
                    self->RequestQuit();
            });
        }
        return false;
    }
    // Each document asks about its own changes; a Cancel keeps it and the others open. With the
    // boxes off no one can be asked (the question would answer Cancel, and the quit would never
    // end): each document then stays as its last save left it, and the log names those whose
    // changes were not saved.
    const bool silent = SModalBox::IsSilenced();
    while (HaveDocuments())
    {
        if (!silent)
        {
            if (!CloseCurrentDocument(false))
                return false;
            continue;
        }
        SJuceTimelineView* document = GetDocument(0);
        if (document == nullptr)
            return false;
        if (document->IsModified())
            Log(("quit without boxes: changes to " + document->GetTitle() + " not saved").toRawUTF8());
        if (!m_Documents.Close(document, true))
            return false;
    }
    if (!SUpdateHost::Get().ExitUpdatesBlocking(true))
        return false;
    Shutdown();
    Quit();
    return true;
}

void SMasterWindow::ActuallyQuit()
{
    Shutdown();
    Quit();
}

void SMasterWindow::Quit()
{
    if (m_Options.quit)
        m_Options.quit();
    else if (juce::JUCEApplicationBase::getInstance() != nullptr)
        SDispatchLoopStop::Request();
}

void SMasterWindow::Shutdown()
{
    if (m_bShutDown)
        return;
    // Notes typed on a store cue are kept also when the quit comes while their editor has the focus.
    if (GetInspectorPanel() != nullptr)
        GetInspectorPanel()->GetInspectorStore()->SaveCurrentNotes();
    s_bShuttingDown = true;
    m_PanelLayout.CancelWait();
    SUserPrefs::Get()->SetRecentlyUsedFiles(SString(m_RecentFiles.toString()));
    // The window's own bounds, less its frame: the menu bar lies inside them, and setting these
    // bounds again gives the same window.
    const juce::BorderSize<int> border = getBorderThickness();
    m_Layout.SaveMasterWindowBounds(getX(), getY(), getWidth() - border.getLeftAndRight(),
                                    getHeight() - border.getTopAndBottom());
    // The strips and frames store their places as they go.
    clearContentComponent();
    m_pContainer.reset();
    m_Layout.Shutdown();
    m_pFocusedPanel = nullptr;
    SImage::Destroy();
    SCueIcon::Destroy();
    SMessageDialog::Destroy();
    // The store window kept hidden for the next request goes while the message loop still runs:
    // its page process's quiet answer comes through it, and once the loop has ended none can.
    SStoreWebBrowser::ReleaseKeptWindow();
    m_bShutDown = true;
}

void SMasterWindow::StaticPurge()
{
    STrackGroup::StaticPurge();
    SStorePreviewItem::StaticPurge();
    SBlockWindowUtils::StaticPurge();
}

// ----- focus -----

SFocusable* SMasterWindow::PanelForID(int id) const
{
    const SPanelRow* row = SPanelTable::Find(static_cast<EPanel_ID>(id));
    if (row == nullptr)
        return nullptr;
    // A document tab is the documents' own panel.
    if (row->Panel() == kPanelDocument)
        return m_Documents.GetFront();
    return dynamic_cast<SFocusable*>(m_Panels[static_cast<size_t>(row->Panel())].get());
}

void SMasterWindow::PanelBecameActive(int id)
{
    if (s_bShuttingDown)
        return;
    if (id > kPanelNone || id < 0)
        Log(juce::String::formatted("focus given to an unknown panel id %d", id).toRawUTF8());
    SFocusable* chosen = PanelForID(id);
    if (chosen == m_pFocusedPanel)
        return;
    SFocusable* previous = m_pFocusedPanel;
    m_pFocusedPanel = chosen;
    // The inspector shows the page of the search panel or the bin as it takes the focus (a
    // document tab asks for its own page).
    if (id == kPanelSearch)
        m_pCuratorHost->ShowInspectorStore();
    else if (id == kPanelBin)
        ShowInspectorBin();
    if (previous != nullptr)
        previous->GotUnfocused();
    if (chosen != nullptr)
        chosen->GotFocused();
}

bool SMasterWindow::IsStoreFocused()
{
    return m_pFocusedPanel != nullptr && m_pFocusedPanel == PanelForID(kPanelSearch);
}

bool SMasterWindow::IsStoreOrFCPXFocused() const
{
    return m_pFocusedPanel != nullptr && (m_pFocusedPanel == PanelForID(kPanelSearch) || m_pFocusedPanel == PanelForID(kPanelFCPX));
}

bool SMasterWindow::IsBinFocused() const
{
    return m_pFocusedPanel != nullptr && m_pFocusedPanel == PanelForID(kPanelBin);
}

void SMasterWindow::ShowFCPXPanel()
{
    // Each showing reads the Curator's cut afresh: a panel already in its frame is placed by no
    // change of the layout.
    const bool shown = m_PanelLayout.GetRight() == kPanelFCPX;
    m_PanelLayout.Show(kPanelFCPX);
    if (shown)
        GetFCPX()->Initialize();
}

bool SMasterWindow::IsShowingFCPX() const
{
    return m_PanelLayout.GetRight() == kPanelFCPX;
}

bool SMasterWindow::IsFocusedComponentTextEditor()
{
    return dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()) != nullptr;
}

bool SMasterWindow::OnDocumentClosed(SProjectController* controller)
{
    for (const std::unique_ptr<SJuceTimelineView>& view : m_Documents.GetViews())
        if (m_pFocusedPanel == view.get() && controller != nullptr &&
            static_cast<SProjectController*>(view->GetProjectController()) == controller)
            m_pFocusedPanel = nullptr;
    return true;
}

// ----- the window -----

juce::Component* SMasterWindow::GetInspector()
{
    return GetInspectorPanel();
}

void SMasterWindow::ShowBinInspector()
{
    if (GetInspectorPanel() != nullptr)
        GetInspectorPanel()->ShowInspectorBin();
}

void SMasterWindow::BinSelectionChanged(const std::vector<std::shared_ptr<SSoundFile>>& files)
{
    if (GetInspectorPanel() != nullptr)
        GetInspectorPanel()->GetInspectorBin()->OnFileSelectionChanged(files);
}

void SMasterWindow::BinTabTextChanged(const juce::String& text)
{
    if (m_pStoreBinTabs)
        m_pStoreBinTabs->GetTabs().setTabName(1, text);
}

void SMasterWindow::SetStoreLength(const STime& length)
{
    m_pCuratorHost->SetStoreLength(length);
}

STime SMasterWindow::GetStoreLength()
{
    return m_pCuratorHost->GetStoreLength();
}

void SMasterWindow::StoreAppModeChange()
{
    if (GetSearchPanel() != nullptr)
        GetSearchPanel()->AppModeChange();
}

void SMasterWindow::ShowInspectorBin()
{
    GetInspectorPanel()->ShowInspectorBin();
}

void SMasterWindow::ShowInspectorTimeline()
{
    if (GetInspectorPanel() != nullptr)
        GetInspectorPanel()->ShowInspectorTimeline();
}

SHorizontalWindowStrip* SMasterWindow::GetStrip(int index) const
{
    return m_pContainer ? m_pContainer->GetHorizontalStrip(index) : nullptr;
}

SControlBar* SMasterWindow::GetControlBar() const
{
    return m_pContainer ? m_pContainer->GetControlBar() : nullptr;
}

void SMasterWindow::GoToTimeInFrontDocument()
{
    SJuceTimelineView* front = GetCurrentDocument();
    if (SQVRCommandController* commands = front != nullptr ? front->GetCommandController() : nullptr)
        commands->GotoTime();
}

void SMasterWindow::ShowVolumeOnMeters(float volume)
{
    if (GetMeters() != nullptr)
        GetMeters()->SetVolumeSlider(volume);
}

SJuceSoundEngine* SMasterWindow::GetSearchSoundEngine()
{
    return GetSearchPanel() != nullptr ? GetSearchPanel()->GetSoundEngine() : nullptr;
}

void SMasterWindow::StopPlayersForStore()
{
    if (GetSearchPanel() != nullptr)
        GetSearchPanel()->OnStop();
    if (SJuceTimelineView* front = GetCurrentDocument())
        front->OnStop();
}

bool SMasterWindow::CanPurchaseSearchCue()
{
    return GetSearchPanel() != nullptr && GetSearchPanel()->CanPurchaseCue();
}

void SMasterWindow::PurchaseSearchCue()
{
    if (GetSearchPanel() != nullptr)
        GetSearchPanel()->PurchaseCue();
}

int SMasterWindow::GetCurrentWidth()
{
    const SControlBar* bar = GetControlBar();
    return bar != nullptr ? bar->getWidth() : 0;
}

SJuceSoundEngine* SMasterWindow::GetCurrentSoundEngine()
{
    SControlBar* bar = GetControlBar();
    return bar != nullptr ? bar->GetCurrentSoundEngine() : GetSearchSoundEngine();
}

STransportInterface* SMasterWindow::GetFocusedPlayer() const
{
    const SControlBar* bar = GetControlBar();
    return bar != nullptr ? bar->GetFocusedPlayer() : nullptr;
}

bool SMasterWindow::OpenDocument()
{
    return m_pWindowCommands->OpenDocument();
}

void SMasterWindow::ShowStore(bool takeFocus)
{
    m_pStoreBinTabs->GetTabs().setCurrentTabIndex(0);
    if (!takeFocus)
        return;
    GetSearchPanel()->grabKeyboardFocus();
    if (auto* frame = GetSearchPanel()->findParentComponentOfClass<SWindowPanel>())
        frame->BecomeActive();
}

void SMasterWindow::ShowBin()
{
    m_pStoreBinTabs->GetTabs().setCurrentTabIndex(1);
}

std::unique_ptr<SWindowPanel> SMasterWindow::CreatePanel(SHorizontalWindowStrip* strip, int frameIndex,
                                                         int stripIndex, int frameCount)
{
    return m_pFrames->CreatePanel(strip, frameIndex, stripIndex, frameCount);
}

void SMasterWindow::resized()
{
    juce::DocumentWindow::resized();
    KeepPlaceInFrame();
}

void SMasterWindow::moved()
{
    juce::DocumentWindow::moved();
    KeepPlaceInFrame();
}

void SMasterWindow::KeepPlaceInFrame()
{
    // The toolkit places a window with a title bar of the window manager's so that the window
    // itself lands at its bounds only once it knows the frame; before the window is first
    // shown it does not, and the manager puts the frame at the bounds instead, the window
    // inside it lower and to the right by the frame's edges (and each start, taking the
    // window's place as saved, would move it on by as much). Once the frame is known, the
    // window goes to the place the layout gave it: at the first move after it is shown (the
    // manager's taking it into its frame), since only then is it where the manager put it.
    if (m_bPlacedInFrame || m_PlacedBounds.isEmpty() || !isVisible() || isFullScreen() || isMinimised())
        return;
    juce::ComponentPeer* peer = getPeer();
    if (peer == nullptr)
        return;
    const juce::ComponentPeer::OptionalBorderSize frame = peer->getFrameSizeIfPresent();
    if (!frame || (frame->getTopAndBottom() == 0 && frame->getLeftAndRight() == 0))
        return;
    m_bPlacedInFrame = true;
    if (getPosition() != m_PlacedBounds.getPosition())
        setTopLeftPosition(m_PlacedBounds.getPosition());
}

void SMasterWindow::closeButtonPressed()
{
    if (juce::JUCEApplicationBase* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
    else
        RequestQuit();
}

void SMasterWindow::paint(juce::Graphics& g)
{
    juce::DocumentWindow::paint(g);
    if (!m_bShownLogged && m_bInitialized)
    {
        m_bShownLogged = true;
        SLogFile::Get()->LogDate("Main window shown");
    }
    if (m_Options.painted && m_bInitialized)
        m_Options.painted();
}
