// The rules and actions of the main window's own commands; the window's command table
// (commands/SMasterCommandTable) calls them.

#include "mainwindow/window/SWindowCommands.h"

#include "app/commands/SQVRCommandController.h"
#include "app/host/MFCPXPluginController.h"
#include "app/host/SAdobePluginController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/host/SPluginManager.h"
#include "foundation/messaging/SBroadcast.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/window/SMasterWindow.h"
#include "project/document/SProjectData.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
// Null both when no document is in front and when the front one has no controller, so callers need
// a single test. The answer is asked for anew each time, since the front document can change
// between commands.
SQVRCommandController* SWindowCommandsFront(SMasterWindow& window)
{
    SJuceTimelineView* front = window.GetCurrentDocument();
    return front != nullptr ? front->GetCommandController() : nullptr;
}

/** The host link's manager when it exists; never made by a question. */
SPluginManagerSubBase* SWindowCommandsPluginManager()
{
    return SPluginManagerSubBase::GetExistingInstance();
}

// A missing manager reads as ePlugInNone, which lets a rule compare against its one host without a
// null test of its own.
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

SStoreComponent* SWindowCommands::Search() const
{
    return m_Window.GetSearchPanel();
}

// Does not look at the cue id; IsEnabledExport adds that test itself.
bool SWindowCommands::IsCuratorExportEnabled()
{
    return Search() != nullptr && Search()->GetCurator().IsExportEnabled();
}

// ----- rules -----

bool SWindowCommands::IsEnabledExport()
{
    // Focus alone picks the branch. With the search panel focused and a cue id of 0 the answer is
    // false, even if the document in front could be exported.
    if (m_Window.IsStoreFocused())
        return Search() != nullptr && Search()->GetCurator().GetCueInfo().GetCueID() > 0 &&
               Search()->GetCurator().IsExportEnabled();
    SQVRCommandController* commands = SWindowCommandsFront(m_Window);
    return commands != nullptr && commands->IsEnabledExport();
}

bool SWindowCommands::IsEnabledExportCutVideo()
{
    // Search panel focus plays no part here: the question goes to the front document.
    SQVRCommandController* commands = SWindowCommandsFront(m_Window);
    return commands != nullptr && commands->IsEnabledExportCutVideo();
}

bool SWindowCommands::IsEnabledSendToPremiere()
{
    SPluginManagerSubBase* manager = SWindowCommandsPluginManager();
    if (manager == nullptr)
        return false;
    const long host = manager->ActivePlugin();
    const bool adobe = host == ePlugInPremierePro || host == ePlugInPremiereElements;
    // The two sides ask different connection questions: IsPluginActiveForQF for the search panel's
    // cue, IsPluginActive for a document.
    if (m_Window.IsStoreFocused())
        return manager->IsPluginActiveForQF() && IsCuratorExportEnabled() && adobe;
    SQVRCommandController* commands = SWindowCommandsFront(m_Window);
    return commands != nullptr && manager->IsPluginActive() && commands->IsEnabledExport() && adobe;
}

bool SWindowCommands::IsEnabledSendToAfterEffects()
{
    SPluginManagerSubBase* manager = SWindowCommandsPluginManager();
    if (manager == nullptr)
        return false;
    // Same structure as the Premiere rule, with a single host accepted, so only one of the two
    // commands can be enabled at a time.
    const bool afterEffects = manager->ActivePlugin() == ePlugInAfterEffects;
    if (m_Window.IsStoreFocused())
        return manager->IsPluginActiveForQF() && IsCuratorExportEnabled() && afterEffects;
    SQVRCommandController* commands = SWindowCommandsFront(m_Window);
    return commands != nullptr && manager->IsPluginActive() && commands->IsEnabledExport() && afterEffects;
}

bool SWindowCommands::IsEnabledSendToAppleFCPX()
{
    // Also covers a missing manager, whose host reads as ePlugInNone. The import panel counts as
    // the search side below, matching the branch SendToFinalCutTen takes.
    if (SWindowCommandsActiveHost() != ePlugInFCPX)
        return false;
    if (m_Window.IsStoreOrFCPXFocused())
        return IsCuratorExportEnabled();
    SQVRCommandController* commands = SWindowCommandsFront(m_Window);
    return commands != nullptr && commands->IsEnabledExport();
}

bool SWindowCommands::IsEnabledSendToAvidStudio()
{
    SPluginManagerSubBase* manager = SWindowCommandsPluginManager();
    // Whether the cue or document can be exported is not asked; a running link and something to
    // send from are enough.
    return manager != nullptr && manager->ActivePlugin() == ePlugInAvidStudio && manager->IsRunning() &&
           (m_Window.IsStoreFocused() || m_Window.HaveDocuments());
}

bool SWindowCommands::IsEnabledSendToSonyVegas()
{
    if (SWindowCommandsActiveHost() != ePlugInSonyVegas)
        return false;
    // The search side needs an exportable cue, while the document side needs only an open
    // document.
    return m_Window.IsStoreFocused() ? IsCuratorExportEnabled() : m_Window.HaveDocuments();
}

bool SWindowCommands::IsEnabledReport()
{
    if (m_Window.IsStoreFocused())
        return Search() != nullptr && Search()->GetCurator().IsReportEnabled();
    SQVRCommandController* commands = SWindowCommandsFront(m_Window);
    return commands != nullptr && commands->IsEnabledReport();
}

bool SWindowCommands::IsEnabledProjectSettings()
{
    SQVRCommandController* commands = SWindowCommandsFront(m_Window);
    return commands != nullptr && commands->IsEnabledProjectSettings();
}


// ----- actions -----

void SWindowCommands::ExportSoundtrack()
{
    // With the search panel focused the previewed cue is exported.
    if (m_Window.IsStoreFocused())
    {
        if (Search() != nullptr)
            Search()->ExportCue();
        // Returns even without a search panel, so the command never falls through to the document
        // in front.
        return;
    }
    if (SQVRCommandController* commands = SWindowCommandsFront(m_Window))
        commands->Export(eExportInteractive, false);
}

void SWindowCommands::SendToPremiere()
{
    // The document that was sent is the one closed, whatever is in front after the send's
    // modal run (the user may have brought Clip Preview or another tab to the front).
    const juce::Component::SafePointer<SJuceTimelineView> sent(m_Window.GetCurrentDocument());
    SPluginManager& manager = SPluginManager::Get();
    SAdobePluginController* link = manager.GetAdobeLink();
    // The tests run left to right, so nothing is sent without a document and a link. A send that
    // returns false leaves both the connection and the document open.
    if (sent == nullptr || link == nullptr || !link->SendToAdobe())
        return;
    manager.CloseConnection(ePluginControllerAdobe);
    // The sent document closes, asking first when it holds unsaved changes.
    if (sent != nullptr)
        m_Window.CloseDocument(sent.getComponent(), false);
}

void SWindowCommands::SendToAfterEffects()
{
    // Both hosts are served by the same Adobe link, so the send and the closing afterwards are
    // identical.
    SendToPremiere();
}

void SWindowCommands::SendToFinalCutTen()
{
    SPluginManager& manager = SPluginManager::Get();
    // Reads the manager at each call, so the same test gives the state before and after the send.
    const auto linked = [&manager] {
        return manager.GetControllerType() != ePluginControllerNone || manager.GetPluginType() != ePlugInNone;
    };
    // Must be read before the send, which can end the link. Linked before and not after skips the
    // refresh at the end; the other three combinations run it.
    const bool linkedBefore = linked();
    if (m_Window.IsStoreOrFCPXFocused())
        manager.ExportPluginToCurator();
    else
    {
        const juce::Component::SafePointer<SJuceTimelineView> sent(m_Window.GetCurrentDocument());
        MFCPXPluginController* link = manager.GetFCPXLink();
        if (sent != nullptr && link != nullptr && link->ExportTrack(false))
        {
            // Reached only after a successful export. The safe pointer is tested again below
            // because the view may have been deleted in the meantime.
            manager.CloseConnection(ePluginControllerFCPX);
            if (sent != nullptr)
                m_Window.CloseDocument(sent.getComponent(), false);
        }
    }
    // Whatever happened, the search panel's purchase buttons follow the host link's state; a
    // link that ended here has had them refreshed by its end.
    if (Search() != nullptr && !(linkedBefore && !linked()))
        Search()->AppModeChange();
}

void SWindowCommands::Report()
{
    if (m_Window.IsStoreFocused())
    {
        if (Search() != nullptr)
            Search()->GetCurator().Report(SString());
        return;
    }
    // Needs no null test of its own: SWindowCommandsFront returns null when there is no front
    // document, so the title is read only when one exists.
    SJuceTimelineView* front = m_Window.GetCurrentDocument();
    if (SQVRCommandController* commands = SWindowCommandsFront(m_Window))
        commands->OnReport(SString(front->GetTitle())); // the project's name, without the tab's modified mark
}

void SWindowCommands::ImportAudio()
{
    // The bin is brought up only when the import returns true; otherwise the window stays as it
    // was.
    if (SSoundFileMgr::Get()->ImportWithDialog(nullptr))
        m_Window.ShowBin();
}

void SWindowCommands::ImportFromFCPX()
{
    SFileChooser chooser;
    // The chooser's result is passed on untested, because OpenFCPXXMLFile turns away an invalid
    // file itself.
    OpenFCPXXMLFile(chooser.ChooseFCPXXMLFile(&m_Window));
}

bool SWindowCommands::OpenFCPXXMLFile(const SFileSpec& file)
{
    // Read first, since the steps below, such as adding a document view, could move the focus and
    // so change where the file goes.
    const bool store = m_Window.IsStoreFocused();
    if (!file.IsValid())
        return false;
    // Comes after the validity test, so an invalid file does not cancel a host operation. The
    // existing instance is asked first, which avoids making a manager just to find nothing active.
    if (SPluginManagerSubBase* manager = SWindowCommandsPluginManager();
        manager != nullptr && manager->IsPluginActive())
        SPluginManager::Get().CancelPluginOperation();
    if (store)
    {
        // The flag word 10: the project reader takes the file as an editor project's import.
        return Search() != nullptr && Search()->GetCurator().OpenDocument(file, SBitFlags(10), nullptr, nullptr);
    }
    SJuceTimelineView* view = m_Window.AddDocumentView(nullptr);
    if (view == nullptr)
        return false;
    // Waiting messages are delivered before the import begins, so their receivers have dealt with
    // them by the time the new contents arrive.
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
    const SFileSpec file = chooser.ChooseTextFile(&m_Window);
    // Leaving here keeps an invalid choice from adding an empty document.
    if (!file.IsValid())
        return;
    // The failure message needs a view that refused the file; when no view could be made, nothing
    // is shown.
    if (SJuceTimelineView* view = m_Window.AddDocumentView(nullptr); view != nullptr && !view->ImportFromAvid(file))
        SWindowCommandsImportFailed(file);
}

void SWindowCommands::ShowProjectSettings()
{
    SQVRCommandController* commands = SWindowCommandsFront(m_Window);
    if (commands == nullptr)
        return;
    // A confirmed, changed offset is the project's; the video panel follows the project.
    STime offset(0.0);
    commands->OnProjectSettings(offset);
}
