#include "program/SStandInMainWindow.h"

#include <iostream>

#include "foundation/log/SLogFile.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "program/SStandInDocument.h"
#include "program/SStartupReport.h"
#include "project/document/SProjectData.h"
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
    setContentNonOwned(m_pTabs.get(), false);
    m_RecentFiles.setMaxNumberOfItems(10);
    const SString positions = SUserPrefs::Get()->GetJuceWindowPositions();
    if (positions.IsEmpty() || !restoreWindowStateFromString(positions.GetJuceString()))
        centreWithSize(1200, 760);
}

SStandInMainWindow::~SStandInMainWindow()
{
    Shutdown();
    setMenuBar(nullptr);
    removeKeyListener(m_Commands.getKeyMappings());
    m_pFocused = nullptr;
    m_pFocusedPlayer = nullptr;
    m_pTabs->clearTabs();
    m_Documents.clear();
    clearContentComponent();
}

void SStandInMainWindow::Initialize()
{
    m_RecentFiles.restoreFromString(SUserPrefs::Get()->GetRecentlyUsedFiles().GetJuceString());
    m_Commands.registerAllCommandsForTarget(this);
    m_Commands.setFirstCommandTarget(this);
    addKeyListener(m_Commands.getKeyMappings());
    setMenuBar(this);
    setVisible(true);
    toFront(true);
}

bool SStandInMainWindow::AddDocument(SProjectData* data)
{
    // The tab owns the document it shows.
    auto document = std::make_unique<SStandInDocument>(std::unique_ptr<SProjectData>(data));
    SStandInDocument* shown = document.get();
    m_Documents.push_back(std::move(document));
    m_pTabs->addTab(shown->GetTitle(), juce::Colour(0xff3a3a3a), shown, false);
    m_pTabs->setCurrentTabIndex(m_pTabs->getNumTabs() - 1);
    FocusFront();
    return true;
}

bool SStandInMainWindow::OpenDocument(const SFileSpec& file)
{
    auto project = std::make_unique<SProjectData>();
    SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
    SRunModeInfo runMode = SAppInfo::Get()->GetRunModeInfo();
    SResult result;
    if (project->Open(file, SBitFlags(), saveType, &runMode, &result) != 0)
        return false;
    m_RecentFiles.addFile(juce::File(juce::String(file.GetNativePath())));
    return AddDocument(project.release());
}

bool SStandInMainWindow::OpenDocumentInTimelineOrCurator(const SFileSpec& file)
{
    return OpenDocument(file);
}

SStandInDocument* SStandInMainWindow::GetDocument(int index) const
{
    return index >= 0 && index < GetNumDocuments() ? m_Documents[static_cast<size_t>(index)].get() : nullptr;
}

SStandInDocument* SStandInMainWindow::GetFrontDocument() const
{
    return dynamic_cast<SStandInDocument*>(m_pTabs->getCurrentContentComponent());
}

void SStandInMainWindow::FocusFront()
{
    if (s_bShuttingDown || m_bShutDown)
        return;
    SFocusable* front = GetFrontDocument();
    if (front == m_pFocused)
        return;
    if (m_pFocused != nullptr)
        m_pFocused->GotUnfocused();
    m_pFocused = front;
    if (front != nullptr)
        front->GotFocused();
}

void SStandInMainWindow::PanelBecameActive(int panelId)
{
    if (s_bShuttingDown)
        return;
    if (panelId > 10)
    {
        std::cout << "Invalid panel focused??" << std::endl;
        return;
    }
    FocusFront();
}

void SStandInMainWindow::CloseFrontDocument()
{
    SStandInDocument* front = GetFrontDocument();
    if (front == nullptr)
        return;
    if (m_pFocusedPlayer == front)
        m_pFocusedPlayer = nullptr;
    if (m_pFocused == front)
        m_pFocused = nullptr;
    m_pTabs->removeTab(m_pTabs->getCurrentTabIndex());
    std::erase_if(m_Documents, [front](const std::unique_ptr<SStandInDocument>& d) { return d.get() == front; });
    FocusFront();
}

bool SStandInMainWindow::RequestQuit()
{
    while (GetNumDocuments() > 0)
    {
        m_pTabs->setCurrentTabIndex(0);
        CloseFrontDocument();
    }
    Shutdown();
    if (m_Quit)
        m_Quit();
    else if (juce::JUCEApplicationBase* application = juce::JUCEApplicationBase::getInstance())
        application->quit();
    return true;
}

void SStandInMainWindow::Shutdown()
{
    if (m_bShutDown)
        return;
    m_bShutDown = true;
    SUserPrefs::Get()->SetRecentlyUsedFiles(SString(m_RecentFiles.toString()));
    SUserPrefs::Get()->SetJuceWindowPositions(SString(getWindowStateAsString()));
    SImage::Destroy();
}

juce::StringArray SStandInMainWindow::getMenuBarNames()
{
    return {"File", "Edit", "Transport"};
}

juce::PopupMenu SStandInMainWindow::getMenuForIndex(int index, const juce::String&)
{
    juce::PopupMenu menu;
    if (index == 0)
    {
        menu.addCommandItem(&m_Commands, kCmdNew);
        menu.addCommandItem(&m_Commands, kCmdOpen);
        menu.addCommandItem(&m_Commands, kCmdSave);
        menu.addCommandItem(&m_Commands, kCmdSaveAs);
        menu.addCommandItem(&m_Commands, kCmdClose);
        menu.addSeparator();
        menu.addCommandItem(&m_Commands, juce::StandardApplicationCommandIDs::quit);
    }
    else if (index == 1)
    {
        menu.addCommandItem(&m_Commands, kCmdUndo);
        menu.addCommandItem(&m_Commands, kCmdRedo);
    }
    else
        menu.addCommandItem(&m_Commands, kCmdPlayStop);
    return menu;
}

void SStandInMainWindow::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (juce::CommandID command : {static_cast<juce::CommandID>(kCmdNew), static_cast<juce::CommandID>(kCmdOpen),
                                    static_cast<juce::CommandID>(kCmdSave), static_cast<juce::CommandID>(kCmdSaveAs),
                                    static_cast<juce::CommandID>(kCmdClose), static_cast<juce::CommandID>(kCmdPlayStop),
                                    static_cast<juce::CommandID>(kCmdUndo), static_cast<juce::CommandID>(kCmdRedo),
                                    static_cast<juce::CommandID>(juce::StandardApplicationCommandIDs::quit)})
        commands.add(command);
}

void SStandInMainWindow::getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info)
{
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
        info.setActive(document);
        break;
    case kCmdSaveAs:
        info.setInfo("Save As...", "Saves the project under a new name", "File", 0);
        info.addDefaultKeypress('s', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
        info.setActive(document);
        break;
    case kCmdClose:
        info.setInfo("Close", "Closes the project", "File", 0);
        info.addDefaultKeypress('w', juce::ModifierKeys::commandModifier);
        info.setActive(document);
        break;
    case kCmdUndo:
        info.setInfo("Undo", "Undoes the last step of the project", "Edit", 0);
        info.addDefaultKeypress('z', juce::ModifierKeys::commandModifier);
        info.setActive(document && GetFrontDocument()->CanUndo());
        break;
    case kCmdRedo:
        info.setInfo("Redo", "Redoes the step undone last", "Edit", 0);
        info.addDefaultKeypress('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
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
    switch (info.commandID)
    {
    case kCmdNew:
        return AddDocument(nullptr);
    case kCmdOpen:
    {
        SFileChooser chooser;
        const SFileSpec file = chooser.ChooseQVRProject(this);
        if (file.IsValid() && !OpenDocument(file))
            SMessageDialog::Get()->ShowMessage("SM_CANT_OPEN_PROJECT", SMessageDialogBase::kErrTypeOk);
        return true;
    }
    case kCmdSave:
        SaveFront(false);
        return true;
    case kCmdSaveAs:
        SaveFront(true);
        return true;
    case kCmdClose:
        CloseFrontDocument();
        return true;
    case kCmdUndo:
    case kCmdRedo:
        if (SStandInDocument* front = GetFrontDocument())
            return info.commandID == kCmdUndo ? front->Undo() : front->Redo();
        return true;
    case kCmdPlayStop:
        // The space key counts as handled even when no player holds the focus.
        if (m_pFocusedPlayer != nullptr)
            m_pFocusedPlayer->OnPlayPressed(false);
        return true;
    case juce::StandardApplicationCommandIDs::quit:
        closeButtonPressed();
        return true;
    default:
        return false;
    }
}

void SStandInMainWindow::SaveFront(bool choose)
{
    SStandInDocument* front = GetFrontDocument();
    if (front == nullptr)
        return;
    SFileSpec file = front->GetProject().GetProjectFile();
    if (choose || !file.IsValid())
    {
        SFileChooser chooser;
        file = chooser.DesignateQVRProject(this, SString(front->GetTitle()), SString(u"Save the project as:"));
        if (!file.IsValid())
            return;
    }
    if (front->SaveAs(file) == 0)
    {
        m_RecentFiles.addFile(juce::File(juce::String(file.GetNativePath())));
        m_pTabs->setTabName(m_pTabs->getCurrentTabIndex(), front->GetTitle());
    }
}

bool SStandInMainWindow::OnPlayerFocused(STransportInterface* player)
{
    if (player != m_pFocusedPlayer)
        m_pFocusedPlayer = player;
    return true;
}

void SStandInMainWindow::closeButtonPressed()
{
    if (juce::JUCEApplicationBase* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
    else
        RequestQuit();
}

void SStandInMainWindow::paint(juce::Graphics& g)
{
    juce::DocumentWindow::paint(g);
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
