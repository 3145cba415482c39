// The rules and actions of the main window's own commands; the window's command table
// (commands/SMasterCommandTable) calls them.

#include "mainwindow/commands/SWindowCommands.h"

#include <utility>

#include "JuceHeader.h"
#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/host/MFCPXPluginController.h"
#include "app/host/SAdobePluginController.h"
#include "app/host/SPluginManager.h"
#include "curator/controller/SQVRCuratorController.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/types/SBitFlags.h"
#include "mainwindow/tabs/SDocumentTabs.h"
#include "mainwindow/curator/SWindowCurator.h"
#include "project/document/SProjectData.h"
#include "project/import/SImporterBase.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
/** An editor's document read into the Curator's scratch project: an FCPX import without placeholders. */
constexpr std::uint32_t kWindowCommandsCuratorFCPXImport = SImporterBase::kFlagCuratorScratch | SImporterBase::kFlagFCPX;

/** The host link's manager when it exists; never made by a question. */
SPluginManagerSubBase* SWindowCommandsPluginManager()
{
    return SPluginManagerSubBase::GetExistingInstance();
}

// With no manager the host counts as ePlugInNone, so a rule that compares it with a named host
// fails without a null test of its own.
long SWindowCommandsActiveHost()
{
    SPluginManagerSubBase* manager = SWindowCommandsPluginManager();
    return manager != nullptr ? manager->ActivePlugin() : static_cast<long>(ePlugInNone);
}

/** A file the importers could not read: the message of a project that cannot be opened. */
void SWindowCommandsImportFailed(const SFileSpec& file)
{
    SMessageDialog::Get()->ShowMessage("ERR_CANT_OPEN_PROJECT", SMessageDialogBase::kErrTypeOk, file.GetFileName());
}

} // namespace

// The focus query and the callable hooks may be left empty: each call here tests them first. An
// empty query means no panel counts as focused.
SWindowCommands::SWindowCommands(SDocumentTabs& documents, SWindowCurator& curator, FocusQuery focused,
                                 WindowHooks hooks)
    : m_Documents(documents), m_Curator(curator), m_Focused(std::move(focused)), m_Hooks(std::move(hooks))
{
}

// Null when no document view is in front. The rules read that as disabled and the actions as
// nothing to do, so callers must test it.
SQVRCommandController* SWindowCommands::FrontCommands() const
{
    SJuceTimelineView* front = m_Documents.GetFront();
    return front != nullptr ? front->GetCommandController() : nullptr;
}

// Goes by the front index, where Revert and Export use GetFront(). Save is offered whenever a
// project is open, even behind Clip Preview, so it has its own way to find the document.
SJuceTimelineView* SWindowCommands::SavedDocument() const
{
    return m_Documents.Get(m_Documents.GetFrontIndex());
}

SQVRCuratorController& SWindowCommands::Curator() const
{
    return m_Curator.GetController();
}

bool SWindowCommands::IsStoreFocused() const
{
    return m_Focused && m_Focused(kPanelSearch);
}

bool SWindowCommands::IsStoreOrFCPXFocused() const
{
    return m_Focused && (m_Focused(kPanelSearch) || m_Focused(kPanelFCPX));
}

bool SWindowCommands::IsCuratorExportEnabled() const
{
    return Curator().IsExportEnabled();
}

// ----- rules -----

bool SWindowCommands::HasDocuments() const
{
    return !m_Documents.IsEmpty();
}

bool SWindowCommands::IsEnabledRevert() const
{
    // Offered only where there is a saved file to go back to.
    SJuceTimelineView* front = m_Documents.GetFront();
    // The null test must come first. A saved project without changes is not offered, nor is a
    // changed one that has no version to go back to.
    return front != nullptr && front->IsModified() && front->CanRevert();
}

bool SWindowCommands::IsEnabledExport()
{
    // The focus decides alone: with the search panel focused and a cue ID of 0 the answer is
    // false, even if the front document could be exported. ExportSoundtrack branches on the same
    // test, so a change to one must be made in the other.
    if (IsStoreFocused())
        return Curator().GetCueInfo().GetCueID() > 0 && Curator().IsExportEnabled();
    SQVRCommandController* commands = FrontCommands();
    return commands != nullptr && commands->IsEnabledExport();
}

bool SWindowCommands::IsEnabledExportCutVideo()
{
    SQVRCommandController* commands = FrontCommands();
    return commands != nullptr && commands->IsEnabledExportCutVideo();
}

// Three things must agree: the connected host is one of the two Premiere hosts, the manager
// reports an active plug-in, and there is something to export. With the search panel focused,
// IsPluginActiveForQF and the curator answer the last two; otherwise IsPluginActive and the front
// document do.
bool SWindowCommands::IsEnabledSendToPremiere()
{
    SPluginManagerSubBase* manager = SWindowCommandsPluginManager();
    if (manager == nullptr)
        return false;
    const long host = manager->ActivePlugin();
    const bool adobe = host == ePlugInPremierePro || host == ePlugInPremiereElements;
    if (IsStoreFocused())
        return manager->IsPluginActiveForQF() && IsCuratorExportEnabled() && adobe;
    SQVRCommandController* commands = FrontCommands();
    return commands != nullptr && manager->IsPluginActive() && commands->IsEnabledExport() && adobe;
}

// The same test as for Premiere with After Effects as the one host, so at most one of the two
// commands is enabled at a time.
bool SWindowCommands::IsEnabledSendToAfterEffects()
{
    SPluginManagerSubBase* manager = SWindowCommandsPluginManager();
    if (manager == nullptr)
        return false;
    const bool afterEffects = manager->ActivePlugin() == ePlugInAfterEffects;
    if (IsStoreFocused())
        return manager->IsPluginActiveForQF() && IsCuratorExportEnabled() && afterEffects;
    SQVRCommandController* commands = FrontCommands();
    return commands != nullptr && manager->IsPluginActive() && commands->IsEnabledExport() && afterEffects;
}

bool SWindowCommands::IsEnabledSendToAppleFCPX()
{
    if (SWindowCommandsActiveHost() != ePlugInFCPX)
        return false;
    if (IsStoreOrFCPXFocused())
        return IsCuratorExportEnabled();
    SQVRCommandController* commands = FrontCommands();
    return commands != nullptr && commands->IsEnabledExport();
}

// The host must also be running here, and no export state is asked: an open document or the search
// panel's focus is enough.
bool SWindowCommands::IsEnabledSendToAvidStudio()
{
    SPluginManagerSubBase* manager = SWindowCommandsPluginManager();
    return manager != nullptr && manager->ActivePlugin() == ePlugInAvidStudio && manager->IsRunning() &&
           (IsStoreFocused() || HasDocuments());
}

bool SWindowCommands::IsEnabledSendToSonyVegas()
{
    if (SWindowCommandsActiveHost() != ePlugInSonyVegas)
        return false;
    return IsStoreFocused() ? IsCuratorExportEnabled() : HasDocuments();
}

bool SWindowCommands::IsEnabledCancelPlugin() const
{
    SPluginManagerSubBase* manager = SWindowCommandsPluginManager();
    return manager != nullptr && manager->IsPluginActive();
}

bool SWindowCommands::IsEnabledReport()
{
    if (IsStoreFocused())
        return Curator().IsReportEnabled();
    SQVRCommandController* commands = FrontCommands();
    return commands != nullptr && commands->IsEnabledReport();
}

bool SWindowCommands::IsEnabledProjectSettings()
{
    SQVRCommandController* commands = FrontCommands();
    return commands != nullptr && commands->IsEnabledProjectSettings();
}


// ----- actions -----

void SWindowCommands::NewDocument()
{
    m_Documents.Add(nullptr);
}

bool SWindowCommands::OpenDocument()
{
    SFileChooser chooser;
    const SFileSpec file = chooser.ChooseQVRProject(m_Hooks.window);
    return file.IsValid() && m_Documents.Open(file) != nullptr;
}

void SWindowCommands::CloseDocument()
{
    m_Documents.CloseFront(false);
}

void SWindowCommands::SaveDocument(bool asNew)
{
    if (SJuceTimelineView* saved = SavedDocument())
        asNew ? saved->SaveAsDocument() : saved->SaveDocument();
}

void SWindowCommands::RevertDocument()
{
    if (SJuceTimelineView* front = m_Documents.GetFront())
        front->Revert();
}

void SWindowCommands::ExportSoundtrack()
{
    // With the search panel focused the previewed cue is exported.
    if (IsStoreFocused())
    {
        Curator().ExportPreviewedCue();
        return;
    }
    if (SQVRCommandController* commands = FrontCommands())
        commands->Export(eExportInteractive, false);
}

void SWindowCommands::ExportCutVideo()
{
    if (SQVRCommandController* commands = FrontCommands())
        commands->ExportCutVideo(eExportInteractive, false);
}

void SWindowCommands::SendToPremiere()
{
    // The document that was sent is the one closed, whatever is in front after the send's
    // modal run (the user may have brought Clip Preview or another tab to the front).
    const juce::Component::SafePointer<SJuceTimelineView> sent(m_Documents.GetFront());
    SPluginManager& manager = SPluginManager::Get();
    SAdobePluginController* link = manager.GetAdobeLink();
    // A failed send returns here, leaving the link connected and the document open. SendToAdobe
    // can run a modal dialog during which the tab may be closed; the SafePointer then turns null,
    // which is why it is tested again before Close.
    if (sent == nullptr || link == nullptr || !link->SendToAdobe())
        return;
    manager.CloseConnection(ePluginControllerAdobe);
    // The sent document closes, asking first when it holds unsaved changes.
    if (sent != nullptr)
        m_Documents.Close(sent.getComponent(), false);
}

void SWindowCommands::SendToAfterEffects()
{
    // The Adobe hosts share the one link from GetAdobeLink, so the send is the same; only the
    // rules tell them apart.
    SendToPremiere();
}

void SWindowCommands::SendToFinalCutTen()
{
    SPluginManager& manager = SPluginManager::Get();
    // A lambda and not a stored value, since the link must be read twice, before and after the
    // send. Either a controller or a plug-in counts as linked.
    const auto linked = [&manager] {
        return manager.GetControllerType() != ePluginControllerNone || manager.GetPluginType() != ePlugInNone;
    };
    // The hook at the end is skipped in one case only: linked before and not linked now. Linked
    // throughout, unlinked throughout and newly linked all call it.
    const bool linkedBefore = linked();
    if (IsStoreOrFCPXFocused())
        manager.ExportPluginToCurator();
    else
    {
        const juce::Component::SafePointer<SJuceTimelineView> sent(m_Documents.GetFront());
        MFCPXPluginController* link = manager.GetFCPXLink();
        // Without a document or a link, or when the export fails, the connection stays as it is
        // and no tab is closed. The second test of sent is for a view deleted during the export.
        if (sent != nullptr && link != nullptr && link->ExportTrack(false))
        {
            manager.CloseConnection(ePluginControllerFCPX);
            if (sent != nullptr)
                m_Documents.Close(sent.getComponent(), false);
        }
    }
    // Whatever happened, the search panel's purchase buttons follow the host link's state; a
    // link that ended here has had them refreshed by its end.
    if (m_Hooks.storeModeChanged && !(linkedBefore && !linked()))
        m_Hooks.storeModeChanged();
}

void SWindowCommands::CancelPluginOperation()
{
    SPluginManager::Get().CancelPluginOperation();
}

void SWindowCommands::Report()
{
    if (IsStoreFocused())
    {
        Curator().Report(SString());
        return;
    }
    SJuceTimelineView* front = m_Documents.GetFront();
    // The front view needs no test of its own: FrontCommands() takes its controller from the same
    // GetFront(), so a non-null controller means a non-null front.
    if (SQVRCommandController* commands = FrontCommands())
        commands->OnReport(SString(front->GetTitle())); // the project's name, without the tab's modified mark
}

void SWindowCommands::ImportAudio()
{
    // The bin is shown only when the import reports success, so otherwise the view stays as it
    // was.
    if (SSoundFileMgr::Get()->ImportWithDialog(nullptr) && m_Hooks.showBin)
        m_Hooks.showBin();
}

void SWindowCommands::ImportFromFCPX()
{
    SFileChooser chooser;
    OpenFCPXXMLFile(chooser.ChooseFCPXXMLFile(m_Hooks.window));
}

bool SWindowCommands::OpenFCPXXMLFile(const SFileSpec& file)
{
    // Read before the cancel below, so that the import's target cannot change if cancelling moves
    // the focus.
    const bool store = IsStoreFocused();
    if (!file.IsValid())
        return false;
    // Ends a running plug-in operation before the import. Asking for an existing manager first
    // means that none is created just to find it idle.
    if (SPluginManagerSubBase* manager = SWindowCommandsPluginManager();
        manager != nullptr && manager->IsPluginActive())
        SPluginManager::Get().CancelPluginOperation();
    if (store)
        return Curator().OpenDocument(file, SBitFlags(kWindowCommandsCuratorFCPXImport), nullptr, nullptr);
    SJuceTimelineView* view = m_Documents.Add(nullptr);
    if (view == nullptr)
        return false;
    // Messages waiting since the new tab was added are delivered before the import begins to
    // change the document.
    if (SBroadcast* broadcast = SBroadcast::GetIfExists())
        broadcast->BroadcastAllWaiting();
    if (view->ImportFromFCPXXML(file))
        return true;
    SWindowCommandsImportFailed(file);
    return false;
}

void SWindowCommands::ImportFromAvidMediaComposer()
{
    SFileChooser chooser;
    const SFileSpec file = chooser.ChooseTextFile(m_Hooks.window);
    if (!file.IsValid())
        return;
    // The message is for a file that could not be read; if no tab could be added, nothing is
    // shown.
    if (SJuceTimelineView* view = m_Documents.Add(nullptr); view != nullptr && !view->ImportFromAvid(file))
        SWindowCommandsImportFailed(file);
}

void SWindowCommands::ShowProjectSettings()
{
    SQVRCommandController* commands = FrontCommands();
    if (commands == nullptr)
        return;
    // A confirmed, changed offset is the project's; the video panel follows the project.
    STime offset(0.0);
    commands->OnProjectSettings(offset);
}

void SWindowCommands::SelectAll()
{
    if (SQVRCommandController* commands = FrontCommands())
        commands->SelectAll();
}

STransportInterface* SWindowCommands::FocusedPlayer() const
{
    // Null also when the hook is unset, which the playback commands take as no player.
    return m_Hooks.focusedPlayer ? m_Hooks.focusedPlayer() : nullptr;
}

void SWindowCommands::ShowPreferences()
{
    if (m_Hooks.showPreferences)
        m_Hooks.showPreferences();
}

void SWindowCommands::RequestQuit()
{
    if (m_Hooks.requestQuit)
        m_Hooks.requestQuit();
}
