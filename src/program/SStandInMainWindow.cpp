/*
 * Keeps the open project tabs, moves the focus between them and turns menu and key commands into
 * calls on the tab in front. AddDocument and OpenDocument both make a tab and hand it to
 * ShowDocument, which stores, shows and focuses it; CloseDocument takes it apart again.
 * m_Documents owns the tabs, while the tab bar, m_pFocused, m_pFocusedPlayer and the command
 * manager hold plain pointers that must be cleared before a tab is deleted. RequestQuit closes the
 * tabs one by one and then calls Shutdown, which stores the settings once.
 */
#include "program/SStandInMainWindow.h"

#include <algorithm>
#include <iostream>
#include <iterator>

#include "foundation/log/SLogFile.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "program/SStartupReport.h"
#include "project/document/SProjectData.h"
#include "timeline/document/STimelineCommandTable.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

/** The tab bar of the documents; a change of the front tab focuses that document. */
class SStandInMainWindow::Tabs final : public juce::TabbedComponent
{
public:
    explicit Tabs(SStandInMainWindow& owner) : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop), m_Owner(owner)
    {
    }
    // JUCE calls this for changes made in code as well as for clicks, so FocusFront also runs from
    // inside addTab, removeTab and clearTabs and has to bear repeated calls.
    void currentTabChanged(int, const juce::String&) override { m_Owner.FocusFront(); }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff202020));
        if (getNumTabs() == 0)
        {
            g.setColour(juce::Colours::grey);
            g.setFont(16.0f);
            g.drawText("No document is open. File > New starts one.", getLocalBounds(), juce::Justification::centred);
        }
    }

private:
    SStandInMainWindow& m_Owner;
};

SStandInMainWindow::SStandInMainWindow(std::function<void()> quit)
    : juce::DocumentWindow(SAppInfo::Get()->GetProductName().IsEmpty() ? juce::String("Cuesmith Pro 6")
                                                                        : SAppInfo::Get()->GetProductName().GetJuceString(),
                           juce::Colour(0xff202020), juce::DocumentWindow::allButtons),
      m_Quit(std::move(quit)),
      m_pTabs(std::make_unique<Tabs>(*this))
{
    setUsingNativeTitleBar(true);
    setResizable(true, false);
    setResizeLimits(800, 500, 10000, 10000);
    // The window only borrows the tab component, which m_pTabs owns. The false keeps the window
    // from resizing itself to fit its content.
    setContentNonOwned(m_pTabs.get(), false);
    m_RecentFiles.setMaxNumberOfItems(10);
    const SString positions = SUserPrefs::Get()->GetJuceWindowPositions();
    // The short circuit skips restoring when nothing is stored; a stored state that JUCE cannot
    // restore ends in the same centred 1200 by 760 window.
    if (positions.IsEmpty() || !restoreWindowStateFromString(positions.GetJuceString()))
        centreWithSize(1200, 760);
}

SStandInMainWindow::~SStandInMainWindow()
{
    // This has to come first: it reads the window state while the window is still whole, and it
    // sets m_bShutDown, which turns FocusFront into a no-op when clearTabs below changes the front
    // tab.
    Shutdown();
    setMenuBar(nullptr);
    removeKeyListener(m_Commands.getKeyMappings());
    m_pFocused = nullptr;
    m_pFocusedPlayer = nullptr;
    // The first target may be one of the tabs deleted below, so the manager must let go of it now.
    m_Commands.setFirstCommandTarget(nullptr);
    // Tabs still open go without asking; no pane draws tracks that are going away.
    for (const std::unique_ptr<SJuceTimelineView>& tab : m_Documents)
        tab->PreDestroy();
    // The bar holds plain pointers to the tabs, so it is emptied before m_Documents deletes them.
    m_pTabs->clearTabs();
    m_Documents.clear();
    clearContentComponent();
}

void SStandInMainWindow::Initialize()
{
    m_RecentFiles.restoreFromString(SUserPrefs::Get()->GetRecentlyUsedFiles().GetJuceString());
    // Registering asks getAllCommands for the ids and getCommandInfo for each one's text and
    // default keys. It precedes setMenuBar because addCommandItem adds nothing for an id the
    // manager does not know.
    m_Commands.registerAllCommandsForTarget(this);
    m_Commands.setFirstCommandTarget(this);
    addKeyListener(m_Commands.getKeyMappings());
    setMenuBar(this);
    setVisible(true);
    toFront(true);
}

bool SStandInMainWindow::AddDocument(SProjectData* data)
{
    // Tab numbers start at 1 and are not used again: after two tabs are made and the first is
    // closed, the next one gets 3. A file that fails to open uses up a number too.
    auto tab = std::make_unique<SJuceTimelineView>(++m_iTabsMade, this);
    tab->NewDocument(data);
    return ShowDocument(std::move(tab));
}

bool SStandInMainWindow::OpenDocument(const SFileSpec& file)
{
    auto tab = std::make_unique<SJuceTimelineView>(++m_iTabsMade, this);
    // A file that cannot be read has been reported by the tab, which goes again.
    if (!tab->OpenDocument(file))
        return false;
    return ShowDocument(std::move(tab));
}

bool SStandInMainWindow::ShowDocument(std::unique_ptr<SJuceTimelineView> tab)
{
    // The plain pointer is taken before the move empties the unique_ptr; the calls below need it.
    SJuceTimelineView* shown = tab.get();
    m_Documents.push_back(std::move(tab));
    // The final false leaves deletion to m_Documents; with true the bar would delete the tab as
    // well.
    m_pTabs->addTab(shown->GetDocumentTitle(), juce::Colour(0xff3a3a3a), shown, false);
    m_pTabs->setCurrentTabIndex(m_pTabs->getNumTabs() - 1);
    // The tab change has usually focused the document through currentTabChanged already. This call
    // then finds it in m_pFocused and returns.
    FocusFront();
    return true;
}

bool SStandInMainWindow::OpenDocumentInTimelineOrCurator(const SFileSpec& file)
{
    return OpenDocument(file);
}

SJuceTimelineView* SStandInMainWindow::GetDocument(int index) const
{
    // A negative index is refused before the cast to size_t, which would turn it into a huge
    // number. With no tabs, index 0 fails 0 < 0 and gives null.
    return index >= 0 && index < GetNumDocuments() ? m_Documents[static_cast<size_t>(index)].get() : nullptr;
}

SJuceTimelineView* SStandInMainWindow::GetFrontDocument() const
{
    // Gives null when the bar has no current tab, so callers must test the result.
    return dynamic_cast<SJuceTimelineView*>(m_pTabs->getCurrentContentComponent());
}

int SStandInMainWindow::IndexOf(const SJuceTimelineView* tab) const
{
    // Searches the bar by pointer and not m_Documents, so a tab counts only once ShowDocument has
    // added it.
    for (int i = 0; i < m_pTabs->getNumTabs(); ++i)
        if (m_pTabs->getTabContentComponent(i) == tab)
            return i;
    return -1;
}

void SStandInMainWindow::SetDocumentTitle(SJuceTimelineView* tab, const juce::String& title)
{
    // A title set while a tab is still loading finds no index and is dropped here. Nothing is
    // lost, because ShowDocument asks the tab for its title when it adds it.
    if (const int index = IndexOf(tab); index >= 0)
        m_pTabs->setTabName(index, title);
}

juce::String SStandInMainWindow::GetTabText(const SJuceTimelineView* tab) const
{
    const int index = IndexOf(tab);
    return index >= 0 ? m_pTabs->getTabNames()[index] : juce::String();
}

void SStandInMainWindow::FocusFront()
{
    // No focus moves once shutting down has begun, since the tabs are then being taken apart.
    if (s_bShuttingDown || m_bShutDown)
        return;
    SFocusable* front = GetFrontDocument();
    if (front == m_pFocused)
        return;
    if (m_pFocused != nullptr)
        m_pFocused->GotUnfocused();
    // The pointer is set before GotFocused runs, so a call that comes back here from it, for
    // example through PanelBecameActive, sees no change and returns. With no tab in front the
    // pointer becomes null.
    m_pFocused = front;
    if (front != nullptr)
        front->GotFocused();
}

void SStandInMainWindow::PanelBecameActive(int panelId)
{
    if (s_bShuttingDown)
        return;
    // The id serves only as a range check: 10 passes and 11 is reported and ignored. Whichever
    // panel it names, the focus goes to the front tab.
    if (panelId > 10)
    {
        std::cout << "Invalid panel focused??" << std::endl;
        return;
    }
    FocusFront();
}

bool SStandInMainWindow::CloseDocument(SJuceTimelineView* tab, bool force)
{
    const int index = IndexOf(tab);
    if (index < 0)
        return false;
    // The tab comes to the front before it asks about its changes, so the user sees which project
    // is meant. After a Cancel it stays in front.
    m_pTabs->setCurrentTabIndex(index);
    if (!force && !tab->CloseDocument())
        return false;
    tab->PreDestroy();
    // The three pointers to the tab are cleared before removeTab, because that can call
    // FocusFront, which would otherwise send GotUnfocused to a tab already past PreDestroy.
    if (m_pFocusedPlayer == tab)
        m_pFocusedPlayer = nullptr;
    if (m_pFocused == tab)
        m_pFocused = nullptr;
    // The window takes over as first target, so New, Open and Quit still find a handler.
    if (m_Commands.getFirstCommandTarget(0) == tab)
        m_Commands.setFirstCommandTarget(this);
    m_pTabs->removeTab(index);
    // This deletes the tab, so `tab` must not be used after it. The bar has to have dropped it
    // first.
    std::erase_if(m_Documents, [tab](const std::unique_ptr<SJuceTimelineView>& d) { return d.get() == tab; });
    FocusFront();
    return true;
}

bool SStandInMainWindow::CloseFrontDocument()
{
    SJuceTimelineView* front = GetFrontDocument();
    return front == nullptr || CloseDocument(front);
}

bool SStandInMainWindow::RequestQuit()
{
    // Each tab asks about its own changes; a Cancel keeps it and every tab after it open.
    while (GetNumDocuments() > 0)
        if (!CloseDocument(GetDocument(0)))
            return false;
    // The settings are stored before the quit callback, while the window still has its state to
    // save.
    Shutdown();
    if (m_Quit)
        m_Quit();
    else if (juce::JUCEApplicationBase* application = juce::JUCEApplicationBase::getInstance())
        application->quit();
    return true;
}

void SStandInMainWindow::Shutdown()
{
    // RequestQuit and the destructor both come here; the flag makes the second call do nothing, so
    // settings are written and images destroyed only once.
    if (m_bShutDown)
        return;
    m_bShutDown = true;
    SUserPrefs::Get()->SetRecentlyUsedFiles(SString(m_RecentFiles.toString()));
    SUserPrefs::Get()->SetJuceWindowPositions(SString(getWindowStateAsString()));
    SImage::Destroy();
}

juce::StringArray SStandInMainWindow::getMenuBarNames()
{
    // The order is tied to the indexes in getMenuForIndex: 0 is File, 1 to 4 are filled by
    // category, 5 is Transport. Those four names must also equal the categories in the command
    // table, or their menus lose their commands.
    return {"File", "Edit", "View", "Tracks", "Timeline", "Transport"};
}

juce::PopupMenu SStandInMainWindow::getMenuForIndex(int index, const juce::String& name)
{
    juce::PopupMenu menu;
    if (index == 0)
    {
        menu.addCommandItem(&m_Commands, kCmdNew);
        menu.addCommandItem(&m_Commands, kCmdOpen);
        menu.addCommandItem(&m_Commands, kCmdSave);
        menu.addCommandItem(&m_Commands, kCmdSaveAs);
        menu.addCommandItem(&m_Commands, kCmdRevert);
        menu.addCommandItem(&m_Commands, kCmdClose);
        menu.addSeparator();
        menu.addCommandItem(&m_Commands, juce::StandardApplicationCommandIDs::quit);
    }
    else if (index >= 1 && index <= 4)
    {
        // The document tab's commands of the menu's category, in the tab's order, once a tab
        // has registered them; groups of related commands apart.
        using T = STimelineCommandTable;
        // Each id here gets a separator above it. An id that is not registered is skipped together
        // with its separator, so its group then joins the one before.
        static const juce::CommandID groupStarts[] = {T::kCut, T::kCloseGaps, T::kSelectToEnd, T::kTrackSmall,
                                                      T::kRenameTrack, T::kRepeatPlay, T::kNudgeBackFrame,
                                                      T::kBackFrame, T::kGoToTime, T::kSmartExtend, T::kTrimStart,
                                                      T::kAddPlaceholder, T::kAddMood, T::kAddHitFile};
        bool any = false;
        for (const STimelineCommand& command : T::Get())
        {
            if (name != command.category || m_Commands.getCommandForID(command.id) == nullptr)
                continue;
            // While `any` is false nothing has been added yet, so a menu whose first entry starts
            // a group does not open with a separator.
            if (any && std::find(std::begin(groupStarts), std::end(groupStarts), command.id) != std::end(groupStarts))
                menu.addSeparator();
            menu.addCommandItem(&m_Commands, command.id);
            any = true;
        }
        // Without a document the window's own Undo and Redo stand in.
        if (!any && index == 1)
        {
            menu.addCommandItem(&m_Commands, kCmdUndo);
            menu.addCommandItem(&m_Commands, kCmdRedo);
        }
    }
    else
        menu.addCommandItem(&m_Commands, kCmdPlayStop);
    return menu;
}

void SStandInMainWindow::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    // The casts give the list a single type, since the ids come from two different enums. An id
    // added here also needs a case in getCommandInfo and in perform.
    for (juce::CommandID command : {static_cast<juce::CommandID>(kCmdNew), static_cast<juce::CommandID>(kCmdOpen),
                                    static_cast<juce::CommandID>(kCmdSave), static_cast<juce::CommandID>(kCmdSaveAs),
                                    static_cast<juce::CommandID>(kCmdClose), static_cast<juce::CommandID>(kCmdPlayStop),
                                    static_cast<juce::CommandID>(kCmdUndo), static_cast<juce::CommandID>(kCmdRedo),
                                    static_cast<juce::CommandID>(kCmdRevert),
                                    static_cast<juce::CommandID>(juce::StandardApplicationCommandIDs::quit)})
        commands.add(command);
}

void SStandInMainWindow::getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info)
{
    // Read afresh on each query, so the enabled state follows the current tab. It also guards the
    // calls on GetFrontDocument below, which may be null.
    const bool document = GetFrontDocument() != nullptr;
    switch (command)
    {
    case kCmdNew:
        info.setInfo("New", "Starts a new project", "File", 0);
        info.addDefaultKeypress('n', juce::ModifierKeys::commandModifier);
        break;
    case kCmdOpen:
        info.setInfo("Open...", "Opens a project", "File", 0);
        info.addDefaultKeypress('o', juce::ModifierKeys::commandModifier);
        break;
    case kCmdSave:
        info.setInfo("Save", "Saves the project", "File", 0);
        info.addDefaultKeypress('s', juce::ModifierKeys::commandModifier);
        // setActive has to follow setInfo, which overwrites the flags, the disabled one included.
        info.setActive(document);
        break;
    case kCmdSaveAs:
        info.setInfo("Save As...", "Saves the project under a new name", "File", 0);
        info.addDefaultKeypress('s', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
        info.setActive(document);
        break;
    case kCmdRevert:
        info.setInfo("Revert", "Goes back to the saved version of the project", "File", 0);
        info.setActive(document && GetFrontDocument()->CanRevert());
        break;
    case kCmdClose:
        info.setInfo("Close", "Closes the project", "File", 0);
        info.addDefaultKeypress('w', juce::ModifierKeys::commandModifier);
        info.setActive(document);
        break;
    // Undo and Redo stand in the Edit menu while no tab has registered its own; the tab's
    // commands own Ctrl+Z and Ctrl+Shift+Z, so these carry no keys.
    case kCmdUndo:
        info.setInfo("Undo", "Undoes the last step of the project", "Edit", 0);
        info.setActive(document && GetFrontDocument()->CanUndo());
        break;
    case kCmdRedo:
        info.setInfo("Redo", "Redoes the step undone last", "Edit", 0);
        info.setActive(document && GetFrontDocument()->CanRedo());
        break;
    case kCmdPlayStop:
        info.setInfo("Play/Stop", "Starts or stops playback", "Transport", 0);
        info.addDefaultKeypress(juce::KeyPress::spaceKey, 0);
        break;
    case juce::StandardApplicationCommandIDs::quit:
        info.setInfo("Quit", "Quits the program", "File", 0);
        info.addDefaultKeypress('q', juce::ModifierKeys::commandModifier);
        break;
    default:
        break;
    }
}

bool SStandInMainWindow::perform(const InvocationInfo& info)
{
    // True tells the command manager that the command was handled, not that it changed anything:
    // Save without a tab and a dismissed file dialog both return true.
    switch (info.commandID)
    {
    case kCmdNew:
        return AddDocument(nullptr);
    case kCmdOpen:
    {
        SFileChooser chooser;
        const SFileSpec file = chooser.ChooseQVRProject(this);
        if (file.IsValid())
            OpenDocument(file);
        return true;
    }
    case kCmdSave:
    case kCmdSaveAs:
    case kCmdRevert:
        if (SJuceTimelineView* front = GetFrontDocument())
        {
            if (info.commandID == kCmdSave)
                front->SaveDocument();
            else if (info.commandID == kCmdSaveAs)
                front->SaveAsDocument();
            else
                front->Revert();
        }
        return true;
    case kCmdClose:
        CloseFrontDocument();
        return true;
    case kCmdUndo:
    case kCmdRedo:
        if (SJuceTimelineView* front = GetFrontDocument())
            return info.commandID == kCmdUndo ? front->Undo() : front->Redo();
        return true;
    case kCmdPlayStop:
        // The space key counts as handled even when no player holds the focus.
        if (m_pFocusedPlayer != nullptr)
            m_pFocusedPlayer->OnPlayPressed(false);
        return true;
    case juce::StandardApplicationCommandIDs::quit:
        // Quit takes the same way as the window's close button.
        closeButtonPressed();
        return true;
    default:
        return false;
    }
}

bool SStandInMainWindow::OnPlayerFocused(STransportInterface* player)
{
    // The player is only borrowed and stays until another one is named or its tab closes;
    // CloseDocument clears it.
    if (player != m_pFocusedPlayer)
        m_pFocusedPlayer = player;
    return true;
}

void SStandInMainWindow::closeButtonPressed()
{
    // This only asks the application to quit. Without a JUCE application object the window runs
    // RequestQuit itself.
    if (juce::JUCEApplicationBase* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
    else
        RequestQuit();
}

void SStandInMainWindow::paint(juce::Graphics& g)
{
    juce::DocumentWindow::paint(g);
    // The log line is written once per window, while FirstPaint is called on each paint and keeps
    // its own flag.
    if (!m_bPainted)
    {
        m_bPainted = true;
        SLogFile::Get()->LogDate("Main window shown");
    }
    SStartupReport::FirstPaint([] {
        if (juce::JUCEApplicationBase* application = juce::JUCEApplicationBase::getInstance())
            application->systemRequestedQuit();
    });
}
