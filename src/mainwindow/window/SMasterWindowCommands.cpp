// The window's command target and the rules and actions of its own commands: export and the
// sends to host editors, the report, the imports and project settings. The table
// (commands/SMasterCommandTable) describes each of them once; the bin and the video panel
// answer their own commands.

#include "mainwindow/window/SMasterWindow.h"

#include "app/commands/SQVRCommandController.h"
#include "app/host/MFCPXPluginController.h"
#include "app/host/SAdobePluginController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/host/SPluginManager.h"
#include "foundation/messaging/SBroadcast.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/search/SStoreComponent.h"
#include "prefs/SPrefsDialog.h"
#include "project/document/SProjectData.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
SQVRCommandController* MasterFrontCommands(SMasterWindow& window)
{
    SJuceTimelineView* front = window.GetCurrentDocument();
    return front != nullptr ? front->GetCommandController() : nullptr;
}

/** The host link's manager when it exists; never made by a question. */
SPluginManagerSubBase* ExistingPluginManager()
{
    return SPluginManagerSubBase::GetExistingInstance();
}

long ActiveHost()
{
    SPluginManagerSubBase* manager = ExistingPluginManager();
    return manager != nullptr ? manager->ActivePlugin() : static_cast<long>(ePlugInNone);
}

/** A file the importers could not read: the message of a project that cannot be opened. */
void ShowImportFailed(const SFileSpec& file)
{
    SMessageDialog::Get()->ShowMessage("ERR_CANT_OPEN_PROJECT", SMessageDialogBase::kErrTypeOk, file.GetFileName());
}

} // namespace

bool SMasterWindow::IsCuratorExportEnabled()
{
    return m_pSearch != nullptr && m_pSearch->GetCurator().IsExportEnabled();
}

void SMasterWindow::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    SMasterCommandTable::GetAllCommands(commands);
}

void SMasterWindow::getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info)
{
    SMasterCommandTable::GetCommandInfo(command, info, *this);
}

bool SMasterWindow::perform(const InvocationInfo& info)
{
    return SMasterCommandTable::Perform(info.commandID, *this);
}

// ----- rules -----

bool SMasterWindow::IsEnabledExport()
{
    if (IsStoreFocused())
        return m_pSearch != nullptr && m_pSearch->GetCurrentCue().GetCueID() > 0 &&
               m_pSearch->GetCurator().IsExportEnabled();
    SQVRCommandController* commands = MasterFrontCommands(*this);
    return commands != nullptr && commands->IsEnabledExport();
}

bool SMasterWindow::IsEnabledExportCutVideo()
{
    SQVRCommandController* commands = MasterFrontCommands(*this);
    return commands != nullptr && commands->IsEnabledExportCutVideo();
}

bool SMasterWindow::IsEnabledSendToPremiere()
{
    SPluginManagerSubBase* manager = ExistingPluginManager();
    if (manager == nullptr)
        return false;
    const long host = manager->ActivePlugin();
    const bool adobe = host == ePlugInPremierePro || host == ePlugInPremiereElements;
    if (IsStoreFocused())
        return manager->IsPluginActiveForQF() && IsCuratorExportEnabled() && adobe;
    SQVRCommandController* commands = MasterFrontCommands(*this);
    return commands != nullptr && manager->IsPluginActive() && commands->IsEnabledExport() && adobe;
}

bool SMasterWindow::IsEnabledSendToAfterEffects()
{
    SPluginManagerSubBase* manager = ExistingPluginManager();
    if (manager == nullptr)
        return false;
    const bool afterEffects = manager->ActivePlugin() == ePlugInAfterEffects;
    if (IsStoreFocused())
        return manager->IsPluginActiveForQF() && IsCuratorExportEnabled() && afterEffects;
    SQVRCommandController* commands = MasterFrontCommands(*this);
    return commands != nullptr && manager->IsPluginActive() && commands->IsEnabledExport() && afterEffects;
}

bool SMasterWindow::IsEnabledSendToAppleFCPX()
{
    if (ActiveHost() != ePlugInFCPX)
        return false;
    if (IsStoreOrFCPXFocused())
        return IsCuratorExportEnabled();
    SQVRCommandController* commands = MasterFrontCommands(*this);
    return commands != nullptr && commands->IsEnabledExport();
}

bool SMasterWindow::IsEnabledSendToAvidStudio()
{
    SPluginManagerSubBase* manager = ExistingPluginManager();
    return manager != nullptr && manager->ActivePlugin() == ePlugInAvidStudio && manager->IsRunning() &&
           (IsStoreFocused() || HaveDocuments());
}

bool SMasterWindow::IsEnabledSendToSonyVegas()
{
    if (ActiveHost() != ePlugInSonyVegas)
        return false;
    return IsStoreFocused() ? IsCuratorExportEnabled() : HaveDocuments();
}

bool SMasterWindow::IsEnabledReport()
{
    if (IsStoreFocused())
        return m_pSearch != nullptr && m_pSearch->GetCurator().IsReportEnabled();
    SQVRCommandController* commands = MasterFrontCommands(*this);
    return commands != nullptr && commands->IsEnabledReport();
}

bool SMasterWindow::IsEnabledProjectSettings()
{
    SQVRCommandController* commands = MasterFrontCommands(*this);
    return commands != nullptr && commands->IsEnabledProjectSettings();
}


// ----- actions -----

void SMasterWindow::ExportSoundtrack()
{
    // With the search panel focused the previewed cue is exported.
    if (IsStoreFocused())
    {
        if (m_pSearch != nullptr)
            m_pSearch->ExportCue();
        return;
    }
    if (SQVRCommandController* commands = MasterFrontCommands(*this))
        commands->Export(eExportInteractive, false);
}

void SMasterWindow::SendToPremiere()
{
    // The document that was sent is the one closed, whatever is in front after the send's
    // modal run (the user may have brought Clip Preview or another tab to the front).
    const juce::Component::SafePointer<SJuceTimelineView> sent(GetCurrentDocument());
    SPluginManager& manager = SPluginManager::Get();
    SAdobePluginController* link = manager.GetAdobeLink();
    if (sent == nullptr || link == nullptr || !link->SendToAdobe())
        return;
    manager.CloseConnection(ePluginControllerAdobe);
    // The sent document closes, asking first when it holds unsaved changes.
    if (sent != nullptr)
        CloseDocument(sent.getComponent(), false);
}

void SMasterWindow::SendToAfterEffects()
{
    SendToPremiere();
}

void SMasterWindow::SendToFinalCutTen()
{
    SPluginManager& manager = SPluginManager::Get();
    if (IsStoreOrFCPXFocused())
        manager.ExportPluginToCurator();
    else
    {
        const juce::Component::SafePointer<SJuceTimelineView> sent(GetCurrentDocument());
        MFCPXPluginController* link = manager.GetFCPXLink();
        if (sent != nullptr && link != nullptr && link->ExportTrack(false))
        {
            manager.CloseConnection(ePluginControllerFCPX);
            if (sent != nullptr)
                CloseDocument(sent.getComponent(), false);
        }
    }
    // Whatever happened, the search panel's purchase buttons follow the host link's state.
    if (m_pSearch != nullptr)
        m_pSearch->AppModeChange();
}

void SMasterWindow::Report()
{
    if (IsStoreFocused())
    {
        if (m_pSearch != nullptr)
            m_pSearch->GetCurator().Report(SString());
        return;
    }
    SJuceTimelineView* front = GetCurrentDocument();
    if (SQVRCommandController* commands = MasterFrontCommands(*this))
        commands->OnReport(SString(front->GetTitle())); // the project's name, without the tab's modified mark
}

void SMasterWindow::ImportAudio()
{
    if (SSoundFileMgr::Get()->ImportWithDialog(nullptr))
        ShowBin();
}

void SMasterWindow::ImportFromFCPX()
{
    SFileChooser chooser;
    OpenFCPXXMLFile(chooser.ChooseFCPXXMLFile(this));
}

bool SMasterWindow::OpenFCPXXMLFile(const SFileSpec& file)
{
    const bool store = IsStoreFocused();
    if (!file.IsValid())
        return false;
    if (SPluginManagerSubBase* manager = ExistingPluginManager(); manager != nullptr && manager->IsPluginActive())
        SPluginManager::Get().CancelPluginOperation();
    if (store)
    {
        // The flag word 10: the project reader takes the file as an editor project's import.
        return m_pSearch != nullptr && m_pSearch->GetCurator().OpenDocument(file, SBitFlags(10), nullptr, nullptr);
    }
    SJuceTimelineView* view = AddDocumentView(nullptr);
    if (view == nullptr)
        return false;
    if (SBroadcast* broadcast = SBroadcast::GetIfExists())
        broadcast->BroadcastAllWaiting();
    if (view->ImportFromFCPXXML(file))
        return true;
    ShowImportFailed(file);
    return false;
}

void SMasterWindow::ImportFromAvidMediaComposer()
{
    SFileChooser chooser;
    const SFileSpec file = chooser.ChooseTextFile(this);
    if (!file.IsValid())
        return;
    if (SJuceTimelineView* view = AddDocumentView(nullptr); view != nullptr && !view->ImportFromAvid(file))
        ShowImportFailed(file);
}

void SMasterWindow::ShowProjectSettings()
{
    SQVRCommandController* commands = MasterFrontCommands(*this);
    if (commands == nullptr)
        return;
    // A confirmed, changed offset is the project's; the video panel follows the project.
    STime offset(0.0);
    commands->OnProjectSettings(offset);
}

void SMasterWindow::ShowPreferences()
{
    GetPrefsDialog()->Show();
}
