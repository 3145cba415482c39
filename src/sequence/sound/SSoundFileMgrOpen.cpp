// Opening sources: user files, library cues with their layers and blocking, cue previews,
// conversions of files no reader opens, and the import into the bin.
#include "sequence/sound/SSoundFileMgr.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "assembly/blocking/SCueBlockingInfo.h"
#include "engine/video/CSoundFileConverter.h"
#include "foundation/files/SFolder.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/sql/SDatabaseLock.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/system/SInternet.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/SText.h"
#include "library/blocking/SBlockingMgr.h"
#include "library/manager/SLibraryMgr.h"
#include "library/manager/SStoreServices.h"
#include "library/records/SCueInfo.h"
#include "sequence/sound/SSoundFileServices.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SProgressBox.h"

namespace
{
/** The application mode in which unreadable files are converted. */
constexpr long kSoundFileMgrOpenFullApplicationMode = 1;
/** The probe's answer for a file that is there but that no reader opens. */
constexpr short kProbeUnreadable = 1;
/** The longest name a downloaded preview gets, in bytes of UTF-8 (the file systems allow 255). */
constexpr size_t kMaxPreviewNameBytes = 120;
/** What a preview's file carries while it downloads, until its audio is known to open. */
const char* const kPartialSuffix = ".part";

/** A text of this module (the string database may be opened again meanwhile, so no pack is kept). */
SString ModuleString(const char* id, const SString& first = SString())
{
    const std::unique_ptr<SStringPak> pak = SText::Get()->GetStringPak(__FILE__);
    return pak != nullptr ? pak->GetString(id, first) : FromUtf8(id);
}

bool HasExtension(const SFileSpec& file, const char16_t* extension)
{
    return file.GetFileNameExtension().CompareIgnoreCase(SString(extension)) == 0;
}

/** Deletes a file when it is there. */
void Remove(const SFileSpec& file)
{
    std::error_code ignored;
    if (file.IsValid())
        std::filesystem::remove(file.GetNativePath(), ignored);
}

/**
    The file name a preview address ends in, made safe to stand as one name in the Previews
    folder: the last path component without query or fragment, separators replaced, bounded in
    length with its extension kept. Empty when no usable name is left.
*/
std::string PreviewName(const std::string& url)
{
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name = Utf8(SFileSpec::String2ValidFileName(FromUtf8(name)));
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '-';
    if (name.size() > kMaxPreviewNameBytes)
    {
        const size_t dot = name.find_last_of('.');
        const std::string extension =
            dot != std::string::npos && name.size() - dot <= 10 ? name.substr(dot) : std::string();
        size_t keep = kMaxPreviewNameBytes - extension.size();
        // Never cut inside a UTF-8 sequence.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
        name = name.substr(0, keep) + extension;
    }
    if (name.empty() || name == "." || name == ".." || name.find_first_not_of('.') == std::string::npos)
        return {};
    return name;
}

/** The address of a preview to fetch: https only; a plain http address is fetched over https. */
SString SecureAddress(const SString& url)
{
    const std::string text = Utf8(url);
    const auto startsWith = [&text](const char* prefix) {
        const std::string p(prefix);
        if (text.size() < p.size())
            return false;
        for (size_t k = 0; k < p.size(); ++k)
            if (std::tolower(static_cast<unsigned char>(text[k])) != p[k])
                return false;
        return true;
    };
    if (startsWith("https://"))
        return url;
    if (startsWith("http://"))
        return FromUtf8("https://" + text.substr(7));
    return {};
}

/**
    Where a file no reader opens is converted to: the engine converter's file for it in the
    program's folder for converted files, named after the source with a tag of its whole path,
    so the copy never replaces its source and two sources of one name never share a copy; the
    same source converts to the same file again. Invalid when the common folder is not known.
*/
SFileSpec ConversionDestination(const SFileSpec& source)
{
    return CSoundFileConverter::convertedFileFor(source);
}

/** Holds the broadcaster's queue for a scope: the download's message loop delivers nothing meanwhile. */
class SPausedBroadcast
{
public:
    SPausedBroadcast() : m_bSaved(SBroadcast::Get()->m_bPauseBroadcast) { SBroadcast::Get()->m_bPauseBroadcast = true; }
    ~SPausedBroadcast() { SBroadcast::Get()->m_bPauseBroadcast = m_bSaved; }
    SPausedBroadcast(const SPausedBroadcast&) = delete;
    SPausedBroadcast& operator=(const SPausedBroadcast&) = delete;

private:
    bool m_bSaved;
};
} // namespace

// Files

short SSoundFileMgr::OpenFile(const SCueInfo* cue, const SFileSpec& file, SSoundFile** out, eLayerMode mode,
                              const SSoundFileFlags& flags, const SStretchSettings& settings,
                              const SRunModeInfo* runMode, SResult* result)
{
    if (out != nullptr)
        *out = nullptr;
    // The Curator's project holds one source at a time.
    if (flags.HasUsageFlag(SSoundFileFlags::eCuratorFile))
        CloseSoundFilesHavingFlag(SSoundFileFlags(SSoundFileFlags::eCuratorFile));

    SSoundFile* source = nullptr;
    short error = 0;
    if (const std::shared_ptr<SSoundFile> open = GetSPtrSoundFile(file); open != nullptr)
    {
        SetSoundFileUsage(*open, flags);
        source = open.get();
    }
    else if (HasExtension(file, u"m4p") || HasExtension(file, u"m4b"))
    {
        error = kProtectedFile;
    }
    else
    {
        error = OpenAsSoundFile(cue, file, &source, mode, flags, settings, runMode, result);
        if (error == 0 && source == nullptr)
            error = kNothingOpened;
    }
    if (out != nullptr)
        *out = source;
    return error;
}

short SSoundFileMgr::OpenForPlaying(const SFileSpec& file, const SStretchSettings& settings,
                                    std::shared_ptr<SSoundFile>& out, const SRunModeInfo* runMode, SResult* result)
{
    auto source = std::make_shared<SSoundFile>();
    source->CopyStretchSettings(settings);
    short error = source->Open(file);
    // A file that is there but that no reader opens is converted; a missing one has nothing to convert.
    if (error == kProbeUnreadable && SAppInfo::Get()->GetAppMode() == kSoundFileMgrOpenFullApplicationMode)
    {
        // The conversion writes another file; one that names the source itself converted nothing.
        SFileSpec converted = ConversionDestination(file);
        if (converted.IsValid())
            SFolder(converted.GetSpecNoFileName()).CreatePathToFolder();
        const short conversion = ConvertSoundFile(file, converted, runMode, result);
        if (conversion != 0)
            error = conversion;
        else if (converted.IsValid() && converted != file)
        {
            source = std::make_shared<SSoundFile>();
            error = source->Open(converted);
        }
    }
    out = std::move(source);
    return error;
}

short SSoundFileMgr::OpenAsSoundFile(const SCueInfo* cue, const SFileSpec& file, SSoundFile** out, eLayerMode,
                                     const SSoundFileFlags& flags, const SStretchSettings& settings,
                                     const SRunModeInfo* runMode, SResult* result)
{
    if (out != nullptr)
        *out = nullptr;
    std::shared_ptr<SSoundFile> source;
    const short error = OpenForPlaying(file, settings, source, runMode, result);
    if (error != 0)
    {
        if (!m_bPlaceholdersAllowed)
            return error;
        // A project keeps its elements in place on a source it cannot open.
        source->SetFileLength(m_PlaceholderLength);
    }
    else if (source->GetFile() != file)
    {
        // The same file converted for another opening is that opening's source.
        if (const std::shared_ptr<SSoundFile> open = GetSPtrSoundFile(source->GetFile()); open != nullptr)
        {
            SetSoundFileUsage(*open, flags);
            if (out != nullptr)
                *out = open.get();
            return 0;
        }
    }

    // A library file opened by its path is recognised as its cue by its name (a name tag, the
    // mark of a cue bought singly, is not part of the catalogue's name).
    SCueInfo found;
    bool isCue = false;
    if (cue != nullptr && cue->GetCueID() > 0)
    {
        found = *cue;
        isCue = true;
    }
    else if (file.IsValid())
    {
        const SFileSpec named = SCueInfo::IsFileEncryptionValid(file) ? SCueInfo::DecryptFileName(file) : file;
        isCue = SLibraryMgr::Get()->GetCueFromFileName(named.GetFileNameNoExtension(), found);
    }

    m_OpenFiles.push_back(source);
    SSoundFileFlags usage(flags);
    const SFileSpec hitFolder = SLocation::Get()->GetFolder(eHitSoundFilesFolder);
    if (file.IsValid() && hitFolder.IsValid() && file.IsInFolder(hitFolder))
        usage.SetFlag(SSoundFileFlags::eHitFile, true);
    SetSoundFileUsage(*source, usage);

    if (source->HasUsageFlag(SSoundFileFlags::eHitFile))
        source->SetRotationNumber(11);
    else if (source->IsOpened())
        source->SetRotationNumber(static_cast<long>((m_OpenFiles.size() - 1) % 10) + 1);

    if (isCue && found.GetCueID() > 0)
    {
        source->SetCueID(found.GetCueID());
        if (found.IsMultiLayer())
            OpenLayers(*source, found, settings);
    }
    // The file's own blocks: the cue's when its blocking verifies, else one over the whole file.
    if (!isCue || !AttachBlocking(*source, &found))
        source->MakeElementsFromFile();
    if (out != nullptr)
        *out = source.get();
    return error;
}

void SSoundFileMgr::OpenLayers(SSoundFile& parent, const SCueInfo& cue, const SStretchSettings& settings)
{
    std::vector<SCueFilePtr> layers;
    if (!cue.GetLayers(layers))
        return;
    long k = 0;
    for (const SCueFilePtr& layer : layers)
    {
        ++k;
        auto child = std::make_shared<SSoundFile>();
        child->CopyStretchSettings(settings);
        // A layer that does not open stays as a child that is not opened.
        child->Open(cue.GetLayerPathFromCueFile(*layer, settings));
        if (!layer->m_LayerName.IsEmpty())
            child->SetDisplayName(layer->m_LayerName);
        child->SetLayerNumber(k);
        child->MakeElementsFromFile();
        child->SetRotationNumber(parent.GetRotationNumber());
        parent.GetCreateFileVector().push_back(std::move(child));
    }
}

bool SSoundFileMgr::AttachBlocking(SSoundFile& file, const SCueInfo* cue)
{
    if (cue == nullptr)
        return false;
    std::shared_ptr<SCueBlockingInfo> blocking =
        SBlockingMgr::Get()->LoadVerifyBlockingFile(*cue, file.GetFileLength(), file);
    if (blocking == nullptr)
        return false;
    blocking->SetSoundFile(&file, static_cast<long>(file.NumberOfChildLayers()));
    file.HoldBlocking(std::move(blocking));
    file.MakeElementsFromCueBlocking();
    return true;
}

short SSoundFileMgr::ConvertSoundFile(const SFileSpec& source, SFileSpec& destination, const SRunModeInfo* runMode,
                                      SResult* result)
{
    return GetSoundFileServices()->ConvertToPlayableFile(source, destination, runMode, result);
}

// Cues

short SSoundFileMgr::OpenCue(long cueId, SSoundFile** out, eLayerMode mode, const SSoundFileFlags& flags,
                             const SStretchSettings& settings, const SRunModeInfo* runMode, SResult* result)
{
    if (out != nullptr)
        *out = nullptr;
    // The catalogue's look-up answers true for an id it does not know, leaving the record empty.
    SCueInfo cue;
    if (SLibraryMgr::Get()->GetCueFromID(cueId, cue) && cue.GetCueID() == cueId)
        return OpenCue(cue, out, mode, flags, settings, runMode, result);
    if (ReuseOpenCue(cueId, out, flags, settings))
        return kNotAvailable;
    SCueInfo none;
    OpenCue(none, out, mode, flags, settings, runMode, result);
    // A placeholder of a cue the catalogue lacks keeps the cue's id, so the project saves it again.
    if (out != nullptr && *out != nullptr && (*out)->GetCueID() <= 0 && cueId > 0)
        (*out)->SetCueID(cueId);
    return kNotAvailable;
}

short SSoundFileMgr::OpenCue(SCueInfo& cue, SSoundFile** out, eLayerMode mode, const SSoundFileFlags& flags,
                             const SStretchSettings& settings, const SRunModeInfo* runMode, SResult* result)
{
    if (out != nullptr)
        *out = nullptr;
    const long id = cue.GetCueID();
    if (id > 0 && GetSoundFile(cue, flags, settings) == nullptr &&
        SDatabaseLock::Get().GetOwner() == SDatabaseLock::eLockOwnerNone)
        SLibraryMgr::Get()->VerifyAndUpdateCueStatus(cue);

    // A request that takes a preview copies the cue from its disc only when the disc is there.
    bool mayCopy = true;
    if (flags.AcceptsPreview() && !settings.IsStretchedOrPitched())
        mayCopy = cue.IsAnyCDFileOnline();
    SFileSpec file;
    if (!cue.GetCueFilePath(file, mayCopy, settings, runMode, result))
    {
        if (flags.AcceptsPreview())
        {
            SSoundFile* preview = OpenCuePreview(cue, flags, runMode, result);
            if (out != nullptr)
                *out = preview;
            return preview != nullptr ? 0 : kNotAvailable;
        }
        // The file to play is not there: nothing else is opened in its place.
        file = SFileSpec();
    }

    const bool notOwned = id > 0 && !cue.IsOwned();
    if (notOwned)
        file = SFileSpec();
    if (!file.IsValid() && ReuseOpenCue(id, out, flags, settings))
        return kNotAvailable;
    SSoundFile* source = nullptr;
    short error = OpenFile(&cue, file, &source, mode, flags, settings, runMode, result);
    if (!m_bPlaceholdersAllowed && source != nullptr && !source->HasBlocking())
    {
        CloseSoundFile(flags, source, false, false);
        source = nullptr;
        error = kNotAvailable;
    }
    if (out != nullptr)
        *out = source;
    return notOwned ? kNotAvailable : error;
}

/*
    A cue that cannot be opened from the library now (its library removed, the cue no longer
    owned, its file gone) may still be open for another holder, such as the bin. A project read
    meanwhile takes that source again, so that the project does not hold the cue twice, once as
    a placeholder beside it, and saves it once.
*/
bool SSoundFileMgr::ReuseOpenCue(long cueId, SSoundFile** out, const SSoundFileFlags& flags,
                                 const SStretchSettings& settings)
{
    if (!m_bPlaceholdersAllowed || cueId <= 0)
        return false;
    for (const std::shared_ptr<SSoundFile>& open : m_OpenFiles)
        if (open->GetCueID() == cueId && static_cast<const SStretchSettings&>(*open) == settings &&
            !open->HasUsageFlag(SSoundFileFlags::eCuePreview))
        {
            SetSoundFileUsage(*open, flags);
            if (out != nullptr)
                *out = open.get();
            return true;
        }
    return false;
}

// Previews

SFileSpec SSoundFileMgr::PreviewFile(const SCueInfo& cue)
{
    const std::string name = PreviewName(Utf8(cue.GetPreviewURL()));
    SFileSpec file = SLocation::Get()->GetFolder(ePreviewsFolder);
    if (name.empty() || !file.IsValid() || file.AppendToPath(FromUtf8(name), false) != 0)
        return SFileSpec();
    return file;
}

long SSoundFileMgr::DownloadPreview(const SCueInfo& cue, const SFileSpec& file, const SRunModeInfo*)
{
    const SString address = SecureAddress(cue.GetPreviewURL());
    SFileSpec partial = file.GetSpecNoFileName();
    if (address.IsEmpty() || !partial.IsValid() ||
        partial.AppendToPath(file.GetFileName() + FromUtf8(kPartialSuffix), false) != 0)
        return kPreviewDownloadFailed;
    SFolder(file.GetSpecNoFileName()).CreatePathToFolder();
    Remove(file);
    Remove(partial);

    bool fetched = false;
    {
        SProgressBox progress(nullptr, true);
        progress.SetTaskMessage(ModuleString("PREVIEW_DOWNLOAD_MESSAGE", cue.GetCueName()));
        const SPausedBroadcast paused;
        fetched = GetSoundFileServices()->DownloadPreview(address, partial, &progress);
    }
    if (!fetched || !partial.Exists())
    {
        Remove(partial);
        return kPreviewDownloadFailed;
    }
    // The preview takes its name only once its audio opens: the Previews folder never holds a
    // file that looks like a preview and is not one.
    std::shared_ptr<SSoundFile> trial;
    if (OpenForPlaying(partial, SStretchSettings(), trial, nullptr, nullptr) != 0)
    {
        Remove(partial);
        return kPreviewOpenFailed;
    }
    trial.reset();
    std::error_code error;
    std::filesystem::rename(partial.GetNativePath(), file.GetNativePath(), error);
    if (error)
    {
        Remove(partial);
        return kPreviewDownloadFailed;
    }
    return 0;
}

SSoundFile* SSoundFileMgr::OpenCuePreview(SCueInfo& cue, const SSoundFileFlags& flags, const SRunModeInfo* runMode,
                                          SResult* result)
{
    const bool dialogs = SRunModeInfo::AllowsMessages(runMode);
    SMessageDialog& box = *SMessageDialog::Get();
    const auto fail = [result](long code) -> SSoundFile* {
        if (result != nullptr)
            result->m_lErrorCode = code;
        return nullptr;
    };
    const auto openFailed = [&]() {
        if (dialogs)
            box.ShowMessageOnce("PREVIEW_OPEN_FAILURE", SMessageDialogBase::kTellOncePerRun9);
        return fail(kPreviewOpenFailed);
    };

    // The catalogue gives a cue without a preview the address ".mp3": that names no preview either.
    const SString& url = cue.GetPreviewURL();
    const SFileSpec local = PreviewFile(cue);
    if (url.IsEmpty() || url == SString(u".mp3") || !local.IsValid())
    {
        if (dialogs)
            box.ShowMessage("PREVIEW_NO_PREVIEW_AVAILABLE", SMessageDialogBase::kErrTypeOk);
        return fail(kPreviewNotAvailable);
    }

    std::shared_ptr<SSoundFile> trial;
    const bool cached = local.Exists() && OpenForPlaying(local, SStretchSettings(), trial, nullptr, nullptr) == 0;
    trial.reset();
    if (!cached)
    {
        if (!SUserPrefs::Get()->GetOKToUseInternet())
        {
            if (dialogs)
                box.ShowMessageOnce("SMO_ENABLE_INTERNET_MAC", SMessageDialogBase::kTellEnableInternet);
            return fail(kPreviewInternetNotAllowed);
        }
        if (!SInternet().IsAvailable())
        {
            if (dialogs)
                box.ShowMessageOnce("PREVIEW_NEEDS_INTERNET", SMessageDialogBase::kTellPreviewNeedsInternet);
            return fail(kPreviewNoInternet);
        }
        const long code = DownloadPreview(cue, local, runMode);
        if (code == kPreviewOpenFailed)
            return openFailed();
        if (code != 0)
        {
            if (dialogs)
                box.ShowMessageOnce("PREVIEW_OPEN_FAILURE", SMessageDialogBase::kTellOncePerRun9);
            return fail(code);
        }
    }

    SSoundFile* source = nullptr;
    if (OpenFile(nullptr, local, &source, eLayerModeAll, flags, SStretchSettings(), runMode, result) != 0 ||
        source == nullptr)
        return openFailed();
    source->SetFlag(SSoundFileFlags::eCuePreview, true);
    source->SetCueID(cue.GetCueID());
    return source;
}

// Import

void SSoundFileMgr::ImportSpec(const SFileSpec& file, bool)
{
    if (GetSoundFile(file) != nullptr)
        return;
    const short error = OpenFile(nullptr, file, nullptr, eLayerModeAll, SSoundFileFlags(SSoundFileFlags::eProjectFile),
                                 SStretchSettings(), nullptr, nullptr);
    if (error != 0)
        SMessageDialog::Get()->ShowError(error, SString(u"Impt"));
}

bool SSoundFileMgr::ImportWithDialog(juce::Component* owner)
{
    GetSoundFileServices()->StopPlayback();
    std::vector<SFileSpec> files;
    SFileChooser chooser;
    if (!chooser.ChooseMultipleAudioFiles(owner, files, ModuleString("PROMPT_IMPORT_AUDIO_FILES")))
        return false;
    bool imported = false;
    for (const SFileSpec& file : files)
    {
        if (!file.IsValid())
            continue;
        if (HasExtension(file, u"twup"))
            GetStoreServices()->InstallFile(file, 0, owner);
        else if (HasExtension(file, u"twdl"))
            GetStoreServices()->InstallFile(file, 0, nullptr);
        else
        {
            ImportSpec(file, false);
            imported = true;
        }
    }
    return imported;
}
