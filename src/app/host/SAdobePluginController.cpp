// The Adobe link over the program's notification channel: the host's init message and the
// replies to the host.

#include "app/host/SAdobePluginController.h"

#include "app/host/SHostLinkServices.h"
#include "app/host/SHostTargetPath.h"
#include "app/host/SPluginManager.h"
#include "foundation/system/SLocation.h"

bool SAdobePluginController::GetInitInfo()
{
    // An empty message ends here without an acknowledgement, since there is nothing to answer.
    if (m_InitInfo.empty())
        return false;
    // The reply is posted before the m_bInitialised test, so a repeated init message is
    // acknowledged again although it is not read a second time.
    m_Manager.PostToHost(HostNotification::kInitAcknowledged);
    if (m_bInitialised)
        return false;

    // A missing key reads as an empty string and so takes the fallback below: no `Host` gives
    // ePlugInPremiereElements, no `ProjectType` gives eOpenNewMusic.
    const auto value = [this](const char16_t* key) {
        const auto found = m_InitInfo.find(SString(key));
        return found != m_InitInfo.end() ? found->second : SString();
    };
    const SString host = value(u"Host");
    const SString path = value(u"Path");
    const SString projectType = value(u"ProjectType");

    SHostLinkApplication* application = m_Manager.GetApplication();
    ePlugInType type = ePlugInPremiereElements;
    if (host == SString(u"PPro"))
        type = ePlugInPremierePro;
    else if (host == SString(u"AfterEffects"))
        type = ePlugInAfterEffects;
    if (type == ePlugInPremiereElements && application != nullptr)
        application->SetFeatureReminder(false);
    m_Manager.SetPluginType(type);

    if (projectType == SString(u"Existing"))
        m_eOpenMode = eOpenExistingFile;
    else if (projectType == SString(u"Legacy"))
        m_eOpenMode = eOpenLegacyProject;
    else
        m_eOpenMode = eOpenNewMusic;

    if (application != nullptr)
        application->BringToFront();

    // The host's path is outside input: only a canonical path of a file, or of a missing file
    // in an existing folder, is taken; anything else stands for the user's documents folder.
    SFileSpec hostFile = SHostTargetPath::Canonical(path);
    if (!hostFile.IsValid())
        hostFile = SLocation::Get()->GetFolder(eDocumentsFolder);

    // New music goes into a subfolder of the host's folder, under the file name the host gave.
    // With a path of /Movies/Trip/cut.aiff the target keeps the name cut.aiff but sits one folder
    // below /Movies/Trip. The subfolder is only named here; ExportToPlugin makes it when it
    // renders.
    if (m_eOpenMode == eOpenNewMusic)
    {
        SFileSpec target;
        target.SetPath(hostFile.GetPathNoFileName(), true);
        target.AppendToPath(SString(u"Cuesmith Pro"), true);
        if (!hostFile.GetFileName().IsEmpty())
            target.SetFileName(hostFile.GetFileName());
        m_ExportTarget = target;
    }
    else
        m_ExportTarget = hostFile;
    m_bInitialised = true;
    return true;
}

bool SAdobePluginController::SendInfoToPlugin()
{
    const bool posted =
        m_Manager.PostToHost(HostNotification::kExportComplete, {{SString(u"Path"), m_ExportTarget.GetPath()}});
    // Cleared whether or not the post succeeded, so that the next GetInitInfo reads the stored
    // message again instead of stopping after its acknowledgement.
    m_bInitialised = false;
    return posted;
}

bool SAdobePluginController::SendDisconnectToPlugin(bool)
{
    SPluginManager::LinkCall call(m_Manager);
    m_bInitialised = false;
    // The steps after CloseConnection go through this local reference and touch no member of the
    // controller. Keep it so when adding steps, because the link is already closed by then.
    SPluginManager& manager = m_Manager;
    manager.CloseConnection(ePluginControllerAdobe);
    manager.SetPluginType(ePlugInNone);
    // Curator is told after the connection is closed and the type cleared, so that what it asks
    // the manager now is the ended state.
    if (SHostLinkApplication* application = manager.GetApplication())
        if (SHostLinkCurator* curator = application->GetCurator())
            curator->NotifyPluginAvailability();
    manager.PostToHost(HostNotification::kExportCancelled);
    return true;
}

void SAdobePluginController::MinimizeWindows()
{
    if (SHostLinkApplication* application = m_Manager.GetApplication())
        application->Hide();
}
