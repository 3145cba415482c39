// The host-independent half of the Adobe link: opening what the host asked for, the per-host
// export preferences and the delivery of the rendered file.

#include <filesystem>
#include <system_error>

#include "app/controllers/SProjectController.h"
#include "app/comm/MApplicationModalMode.h"
#include "app/host/SAdobePluginController.h"
#include "app/host/SHostLinkServices.h"
#include "app/host/SHostTargetPath.h"
#include "app/host/SPluginManager.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/text/SText.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportSettings.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
/** The longest suggested name the link asks the export controller for. */
constexpr unsigned long kAdobePluginControllerBaseMaxSuggestedNameLength = 256;

/** The per-host preferences: file type, sample-rate index, folder option, export folder. */
struct HostPrefs
{
    // -1 stands for no stored choice; GetFromPrefs turns it into AIFF.
    long fileType = -1;
    long quality = 3;
    long folderOption = 0;
    SString folder;
};

// False leaves `prefs` untouched. The braced lists fill HostPrefs by position, and its first three
// fields are all long, so a changed field order would still compile and swap the values silently.
bool ReadHostPrefs(ePlugInType type, HostPrefs& prefs)
{
    SUserPrefs& user = *SUserPrefs::Get();
    switch (type)
    {
    case ePlugInPremierePro:
        prefs = {user.GetPremProFileType(), user.GetPremProSampleRate(), user.GetPremProFolderOption(),
                 user.GetPremProExportFolder()};
        return true;
    case ePlugInPremiereElements:
        prefs = {user.GetPremElemFileType(), user.GetPremElemSampleRate(), user.GetPremElemFolderOption(),
                 user.GetPremElemExportFolder()};
        return true;
    case ePlugInAfterEffects:
        prefs = {user.GetAfterEffectsFileType(), user.GetAfterEffectsSampleRate(),
                 user.GetAfterEffectsFolderOption(), user.GetAfterEffectsExportFolder()};
        return true;
    default:
        return false;
    }
}

void StoreHostFileType(ePlugInType type, long fileType)
{
    SUserPrefs& user = *SUserPrefs::Get();
    if (type == ePlugInPremierePro)
        user.SetPremProFileType(fileType);
    else if (type == ePlugInPremiereElements)
        user.SetPremElemFileType(fileType);
    else if (type == ePlugInAfterEffects)
        user.SetAfterEffectsFileType(fileType);
}

bool IsWavExtension(const SString& extension)
{
    return extension == SString(u"wav") || extension == SString(u"WAV");
}

/** The folder exists, or was made with all its missing parents. */
bool MakeFolder(const SString& folder)
{
    // The overloads with an error code report failure without throwing. The answer comes from
    // is_directory, because create_directories also returns false when the folder was already
    // there.
    std::error_code error;
    const std::filesystem::path path(Utf8(folder));
    // A relative path would be resolved against the process's working directory, so it is refused
    // before anything is created.
    if (!path.is_absolute())
        return false;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}
} // namespace

void SAdobePluginControllerBase::NotifyCurator()
{
    if (SHostLinkApplication* application = m_Manager.GetApplication())
        if (SHostLinkCurator* curator = application->GetCurator())
            curator->NotifyPluginAvailability();
}

// Dispatches on the open mode GetInitInfo set. eOpenNotSet matches no case and counts as a
// failure, and a failed open returns before the temporary project files are closed and Curator is
// told.
bool SAdobePluginControllerBase::OpenProject()
{
    bool opened = false;
    switch (m_eOpenMode)
    {
    case eOpenNewMusic: opened = OpenProjectNew(); break;
    case eOpenExistingFile: opened = OpenProjectFromFile(); break;
    case eOpenLegacyProject: opened = OpenProjectLegacy(); break;
    default: break;
    }
    if (!opened)
        return false;
    if (SSoundFileMgr* files = SSoundFileMgr::GetIfExists())
        files->CloseTempProjFiles();
    NotifyCurator();
    return true;
}

// Nothing is loaded here: the user still has to pick the music, so a missing application or window
// does not count as a failure.
bool SAdobePluginControllerBase::OpenProjectNew()
{
    if (SHostLinkApplication* application = m_Manager.GetApplication())
    {
        if (SHostLinkMainWindow* window = application->GetMainWindow())
            window->ShowStore(true);
        application->FocusStoreWindow();
    }
    return true;
}

bool SAdobePluginControllerBase::OpenFile()
{
    SHostLinkApplication* application = m_Manager.GetApplication();
    if (application != nullptr && application->OpenProject(m_ExportTarget))
        return true;
    // The type is cleared before Curator is told, so that it finds no active host when it looks.
    m_Manager.SetPluginType(ePlugInNone);
    NotifyCurator();
    return false;
}

// Opens the target twice: first into a temporary document, only to learn whether the project is
// complex, then for real in Curator or through OpenFile. The temporary is destroyed at the end on
// both paths.
bool SAdobePluginControllerBase::OpenProjectFromFile()
{
    SProjectData temporary(SProjectData::eHostedProject);
    SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
    const SRunModeInfo silent{true, true};
    SResult result;
    temporary.Open(m_ExportTarget, SBitFlags(), saveType, &silent, &result);
    SBroadcast::Get()->BroadcastAllWaiting();
    const bool complex = temporary.IsComplex();

    bool opened = false;
    SHostLinkApplication* application = m_Manager.GetApplication();
    SHostLinkCurator* curator = application != nullptr ? application->GetCurator() : nullptr;
    // Curator takes the file only when the project is simple, the controller is not the Adobe one
    // and a Curator exists. If one of these does not hold, the file opens as a timeline document,
    // so under ePluginControllerAdobe even a project of one cue goes to OpenFile.
    if (!complex && m_Manager.GetControllerType() != ePluginControllerAdobe && curator != nullptr)
    {
        application->FocusStoreWindow();
        SProjectController controller;
        SBroadcast::Get()->Broadcast(kMsgDocumentOpened, &controller, nullptr, nullptr);
        SResult openResult;
        opened = curator->OpenDocument(m_ExportTarget, SBitFlags(), nullptr, &openResult);
        if (opened)
            SBroadcast::Get()->BroadcastAllWaiting();
        else
            SMessageDialog::Get()->ShowMessage("ERR_CANT_OPEN_PROJECT", SMessageDialogBase::kErrTypeOk,
                                               m_ExportTarget.GetFileName());
    }
    else
    {
        opened = OpenFile();
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    temporary.Destroy();
    return opened;
}

// The answer is true on every path, so callers must judge by the output values. These are written
// only in part: an unlisted plug-in type leaves all three as the caller set them, and folder
// option 0 leaves the folder alone. Initialise them before the call.
bool SAdobePluginControllerBase::GetFromPrefs(long& quality, long& fileType, SString& folder)
{
    const ePlugInType type = m_Manager.GetPluginType();
    HostPrefs prefs;
    if (!ReadHostPrefs(type, prefs))
        return true;
    fileType = prefs.fileType;
    if (fileType == -1)
    {
        fileType = SExportSettings::eFileAIFF;
        StoreHostFileType(type, fileType);
    }
    quality = prefs.quality;
    // Tested before the open mode, so the stored folder is handed out for existing files too;
    // ExportToPlugin then replaces it with the target's own folder.
    if (prefs.folderOption == 2)
    {
        folder = prefs.folder;
        return true;
    }
    if (m_eOpenMode != eOpenNewMusic)
        return true;
    if (prefs.folderOption == 1)
    {
        const SString prompt = SText::Get()->GetStringPak(__FILE__)->GetString("TEXT_SELECT_FOLDER_FOR");
        SFileChooser chooser;
        const SFileSpec chosen = chooser.ChooseFolder(nullptr, prompt, SFileSpec(), true, true);
        // A cancelled chooser must not come back as an empty text, because ExportToPlugin reads an
        // empty folder as "use the export target's folder" and would go on exporting.
        folder = chosen.IsValid() ? chosen.GetPath() : SString();
        if (folder.IsEmpty())
            folder = SString(kInvalidPath);
    }
    return true;
}

bool SAdobePluginControllerBase::SendToAdobe()
{
    SHostLinkApplication* application = m_Manager.GetApplication();
    SHostLinkProject* active = application != nullptr ? application->GetActiveProject() : nullptr;
    // An open project without elements has nothing to render, so it counts as no timeline and the
    // Curator cue is exported instead.
    const bool timeline = active != nullptr && active->GetProjectData() != nullptr &&
                          active->GetProjectData()->GetFirstElement() != nullptr;
    return ExportToPlugin(!timeline);
}

bool SAdobePluginControllerBase::SendToAdobeCurator()
{
    return ExportToPlugin(true);
}

// Works in fixed steps: find the source project, read the preferences, settle folder and file
// name, render, then answer the host. Returns before the render send the host nothing; once the
// render has run, the host gets either the path or the cancel message, unless the link was
// replaced meanwhile.
bool SAdobePluginControllerBase::ExportToPlugin(bool curator)
{
    SPluginManager::LinkCall call(m_Manager);
    // The folder chooser and the export's progress are a modal run the host may cancel.
    MApplicationModalMode::Scoped hostRun(MApplicationModalMode::kHostRun);
    SHostLinkApplication* application = m_Manager.GetApplication();
    if (application == nullptr)
        return false;
    SHostLinkCurator* curatorLink = curator ? application->GetCurator() : nullptr;
    SHostLinkProject* source = curator ? (curatorLink != nullptr ? curatorLink->GetProjectController() : nullptr)
                                       : application->GetActiveProject();
    SProjectData* project = source != nullptr ? source->GetProjectData() : nullptr;
    if (project == nullptr)
        return false;
    source->StopPlaying();

    const ePlugInType type = m_Manager.GetPluginType();
    const long bitDepth = type == ePlugInAfterEffects ? SUserPrefs::Get()->GetAfterEffectsBitDepth() : 0;
    // These values stand when GetFromPrefs does not know the plug-in type.
    long quality = SExportSettings::eQuality48k;
    long fileType = SExportSettings::eFileAIFF;
    SString folder;
    GetFromPrefs(quality, fileType, folder);
    if (m_Manager.GetAdobeLink() != this)
        return false; // the host gave up while the folder chooser was open
    if (m_eOpenMode == eOpenNewMusic)
    {
        // The user cancelled the folder chooser: nothing is rendered and the link stays open.
        if (folder == SString(kInvalidPath))
            return false;
    }
    else
    {
        // An earlier file is delivered under its own path, so its extension decides the format and
        // its own folder the destination, whatever the preferences say. A target ending in .wav
        // stays WAV even when AIFF is stored.
        fileType = IsWavExtension(m_ExportTarget.GetFileNameExtension()) ? SExportSettings::eFileWAV
                                                                          : SExportSettings::eFileAIFF;
        folder = m_ExportTarget.GetPathNoFileName();
    }
    // An empty folder means no preference. For new music the target's folder is the subfolder
    // GetInitInfo named, which may not exist yet, hence MakeFolder before the render.
    const SString destination = folder.IsEmpty() ? m_ExportTarget.GetPathNoFileName() : folder;
    if (!MakeFolder(destination))
        return false;

    project->ClearExportSpec();
    SExportSettings settings;
    // The suggestion comes without an extension, so the one for the chosen type is added: "Theme"
    // becomes "Theme.aiff" for AIFF and "Theme.wav" for any other type.
    SString fileName = source->GetSuggestedExportFile(settings, kAdobePluginControllerBaseMaxSuggestedNameLength).GetFileName();
    fileName += SString(fileType == SExportSettings::eFileAIFF ? u".aiff" : u".wav");
    if (m_eOpenMode == eOpenNewMusic)
    {
        SFileSpec target;
        target.SetPathAndFileName(destination, fileName);
        target.MakeUnique();
        // The final path must be stored in the member, because SendInfoToPlugin reads it from
        // there to tell the host which file to fetch.
        m_ExportTarget = target;
    }
    else
        m_ExportTarget = SHostTargetPath::ReplaceableOrUnique(m_ExportTarget);

    SResult result;
    settings.m_eOperation = eExportToTarget;
    settings.m_bEmbedProject = true;
    settings.m_lBitDepth = bitDepth;
    settings.m_eQuality = static_cast<SExportSettings::ExportQuality>(quality);
    settings.m_eFileType = static_cast<SExportSettings::ExportFileType>(fileType);
    settings.m_sLastExportFolder = destination;
    settings.m_TargetFile = m_ExportTarget;
    settings.m_tEmbedOffset = 0.0;
    // Points at the local record above, which has to outlive the export call; both export paths
    // read the error from it afterwards.
    settings.m_pResult = &result;

    bool exported = false;
    if (curator)
    {
        project->SetExportSpec(m_ExportTarget);
        // Curator's Export returns nothing, so success is read from the result record alone, while
        // the timeline's Export must also answer true.
        curatorLink->Export(settings);
        exported = !result.IsError();
    }
    else
        exported = source->Export(settings) && !result.IsError();
    // Has to come before the failure branch: SendDisconnectToPlugin closes whichever Adobe link
    // the manager holds, and that may no longer be this one.
    if (m_Manager.GetAdobeLink() != this)
        return false; // the host gave up during the export
    // The host is about to be given this path, so a render that reports success without leaving a
    // file on disk counts as failed.
    exported = exported && m_ExportTarget.Exists();
    if (!exported)
    {
        // The host waits for an answer: a failed export ends the link without a file.
        SendDisconnectToPlugin(false);
        return false;
    }

    // The host gets the path first; only then is the plug-in type cleared, Curator told and the
    // application hidden, which brings the host editor forward.
    SendInfoToPlugin();
    if (curator)
        curatorLink->ResetExportSettings();
    m_Manager.SetPluginType(ePlugInNone);
    NotifyCurator();
    MinimizeWindows();
    return true;
}
