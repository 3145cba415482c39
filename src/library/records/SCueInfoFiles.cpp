// Where a cue's audio lies: main and layer files, stretched copies in "Sound Files Modified",
// the file to play at a stretch and pitch (copied from its disc or rendered when missing) and
// the cue's natural length.
#include "library/records/SCueInfo.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "assembly/kelo/KELO_New.h"
#include "assembly/sound/SSoundStretch.h"
#include "assembly/sound/SStretchSettings.h"
#include "foundation/files/SFolder.h"
#include "foundation/system/SLocation.h"
#include "foundation/types/SResult.h"
#include "library/blocking/SBlockingMgr.h"
#include "library/manager/SLibraryMgr.h"
#include "ui/dialogs/SMessageDialog.h"

namespace {

constexpr long kSettingDeleteBudget = 15;
constexpr long kCueDeleteBudget = 150;
constexpr long kAllDeleteBudget = 999;

/** The integer part of ratio × 1000, computed in float as the settings themselves compute it. */
long Permille(float ratio)
{
    return static_cast<long>(ratio * 1000.0f);
}

/** The folder with one more component, cleaned of path separators; invalid when refused. */
SFileSpec Below(SFileSpec folder, const SString& name, bool isFolder)
{
    if (!folder.IsValid() || folder.AppendToPath(SFileSpec::String2ValidFileName(name), isFolder) != 0)
        return SFileSpec();
    return folder;
}

/**
 * Whether the item, with every link resolved, lies inside the folder (strictly inside unless
 * `orEqual`). A recursive delete goes ahead only then, so no link leads it elsewhere.
 */
bool ResolvesInside(const SFileSpec& item, const SFileSpec& folder, bool orEqual)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::canonical(item.GetNativePath(), error);
    if (error)
        return false;
    const std::filesystem::path root = std::filesystem::canonical(folder.GetNativePath(), error);
    if (error)
        return false;
    const std::string p = path.string();
    const std::string r = root.string();
    if (p == r)
        return orEqual;
    return p.size() > r.size() && p.compare(0, r.size(), r) == 0 && (r == "/" || p[r.size()] == '/');
}

// Result codes of GetCueFilePath.
constexpr long kCopyFailedResult = 17;
constexpr long kRenderFailedResult = 18;
// The error shown for a failed render.
constexpr long kRenderFailedError = -36;
// The copy's error when no disc copy is installed.
constexpr short kNoDiscCopyError = -43;

SCueInfo::DiscCopier& InstalledDiscCopier()
{
    static SCueInfo::DiscCopier copier;
    return copier;
}

/** Shows an error with its four-letter context unless the run mode forbids message boxes; sets the result's code. */
void Fail(long error, const char16_t* context, long resultCode, const SRunModeInfo* runMode, SResult* result)
{
    if (SRunModeInfo::AllowsMessages(runMode))
        SMessageDialog::Get()->ShowError(error, SString(context));
    if (result != nullptr)
        result->m_lErrorCode = resultCode;
}

/** Renders the source at the settings (ratio cut to three decimals) into the target; the renderer's result. */
bool Render(const SFileSpec& source, const SFileSpec& target, const SStretchSettings& settings)
{
    SSoundStretch stretch;
    stretch.SetTempoRatio(settings.GetRenderedTempoRatio());
    stretch.SetPitchShift(settings.GetPitchShift());
    stretch.SetSource(source);
    stretch.SetTarget(target);
    return stretch.Stretch(nullptr, false, nullptr);
}

SFileSpec ModifiedFolder()
{
    return SLocation::Get()->GetFolder(eModifiedSoundFilesFolder);
}

/** Deletes a stretch folder of a cue within the budget, when it lies inside "Sound Files Modified". */
bool DeleteInsideModified(const SFileSpec& folder, long budget)
{
    if (!folder.IsValid() || !folder.Exists())
        return true;
    if (!ResolvesInside(folder, ModifiedFolder(), false))
        return false;
    return SFolderBase::DeleteAllRecursive(folder, budget, true) >= 0;
}

} // namespace

bool SCueInfo::GetFiles(std::vector<SCueFilePtr>& files) const
{
    return SLibraryMgr::Get()->GetFilesForCue(files, m_CueID);
}

bool SCueInfo::GetLayers(std::vector<SCueFilePtr>& files) const
{
    return SLibraryMgr::Get()->GetLayersForCue(files, m_CueID);
}

bool SCueInfo::IsAnyCDFileOnline() const
{
    std::vector<SCueFilePtr> files;
    GetFiles(files);
    for (const SCueFilePtr& file : files)
        if (!file->m_CDPath.IsEmpty() && SFileSpec(file->m_CDPath, false).Exists())
            return true;
    return false;
}

SFileSpec SCueInfo::GetLayerPathFromCueFile(const SCueFile& file, const SStretchSettings& settings) const
{
    if (!m_Path.IsValid() || !m_MultiLayer)
        return SFileSpec();
    SString name = file.m_FileName;
    if (IsFileNameEncrypted(m_Path))
        name = EncryptFileName(name, IsFileEncryptionTruncated(m_Path));
    const SString extension = m_Path.GetFileNameExtension();
    if (!extension.IsEmpty())
        name = name + SString(u".") + extension;
    SFileSpec layer = m_Path;
    if (layer.SetFileName(SFileSpec::String2ValidFileName(name)) != 0)
        return SFileSpec();
    return GetStretchedPath(layer, settings);
}

void SCueInfo::GetLayerPaths(std::vector<SFileSpec>& paths, const SStretchSettings& settings) const
{
    paths.clear();
    std::vector<SCueFilePtr> layers;
    GetLayers(layers);
    for (const SCueFilePtr& layer : layers)
        paths.push_back(GetLayerPathFromCueFile(*layer, settings));
}

bool SCueInfo::AreAllLayersLocal(const SStretchSettings& settings) const
{
    std::vector<SFileSpec> paths;
    GetLayerPaths(paths, settings);
    for (const SFileSpec& path : paths)
        if (!path.IsValid() || !path.Exists())
            return false;
    return true;
}

SFileSpec SCueInfo::GetStretchedPath(const SFileSpec& file, const SStretchSettings& settings) const
{
    if (!settings.IsStretchedOrPitched())
        return file;
    SFileSpec folder;
    if (!file.IsValid() || !GetPathToSpecificStretchFolder(folder, settings))
        return SFileSpec();
    return Below(folder, file.GetFileName(), false);
}

bool SCueInfo::GetPathToThisCueStretchFolder(SFileSpec& folder) const
{
    folder = Below(ModifiedFolder(), m_CueName, true);
    return folder.IsValid();
}

bool SCueInfo::GetPathToSpecificStretchFolder(SFileSpec& folder, const SStretchSettings& settings) const
{
    SFileSpec cueFolder;
    if (!GetPathToThisCueStretchFolder(cueFolder))
    {
        folder = SFileSpec();
        return false;
    }
    folder = Below(cueFolder, GetStretchFolderName(settings), true);
    return folder.IsValid();
}

SString SCueInfo::GetStretchFolderName(const SStretchSettings& settings)
{
    std::string name = std::to_string(Permille(settings.GetTempoRatio()));
    if (settings.GetPitchShift() != 0)
        name += "[" + std::to_string(settings.GetPitchShift()) + "]";
    return FromUtf8(name);
}

void SCueInfo::GetStretchedSettings(std::vector<SStretchSettings>& settings) const
{
    settings.clear();
    SFileSpec cueFolder;
    if (!GetPathToThisCueStretchFolder(cueFolder) || !cueFolder.Exists())
        return;
    std::vector<SFileSpec> folders;
    SFolder(cueFolder).GetFolders(folders, false);
    for (const SFileSpec& folder : folders)
    {
        const std::string text = std::filesystem::path(folder.GetNativePath()).filename().string();
        const size_t bracket = text.find('[');
        const long permille = std::strtol(text.substr(0, bracket).c_str(), nullptr, 10);
        const long shift = bracket == std::string::npos ? 0 : std::strtol(text.c_str() + bracket + 1, nullptr, 10);
        // A folder of some other origin whose name gives no ratio describes no setting.
        if (permille <= 0)
            continue;
        SStretchSettings setting;
        setting.SetTempoRatio(static_cast<float>(permille) / 1000.0f);
        setting.SetPitchShift(shift);
        settings.push_back(setting);
    }
}

bool SCueInfo::DeleteStretchedFiles(const SStretchSettings& settings) const
{
    SFileSpec folder;
    if (!GetPathToSpecificStretchFolder(folder, settings))
        return false;
    return DeleteInsideModified(folder, kSettingDeleteBudget);
}

bool SCueInfo::DeleteStretchedFiles() const
{
    SFileSpec folder;
    if (!GetPathToThisCueStretchFolder(folder))
        return false;
    return DeleteInsideModified(folder, kCueDeleteBudget);
}

bool SCueInfo::DeleteALLStretchedFiles() const
{
    const SFileSpec folder = ModifiedFolder();
    if (!folder.IsValid() || !folder.Exists())
        return true;
    long budget = kAllDeleteBudget;
    return SFolderBase::DeleteAllRecursive(folder, budget, false) >= 0;
}

SFileSpec SCueInfo::GetPreviewLocal() const
{
    if (m_PreviewURL.IsEmpty())
        return SFileSpec();
    const std::string url = Utf8(m_PreviewURL);
    const size_t slash = url.find_last_of('/');
    const std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    return Below(SLocation::Get()->GetFolder(ePreviewsFolder), FromUtf8(name), false);
}

STime SCueInfo::GetOriginalLength(long& startBlock) const
{
    const SCueBlockingInfo* blocking = SBlockingMgr::Get()->LoadBlockingFile(*this);
    if (blocking == nullptr)
        return STime(-1.0);
    return KELO_New::s_GetOriginalLength(blocking, startBlock);
}

bool SCueInfo::IsFullyInstalled() const
{
    return m_CueID > 0 && m_Online && AreAllLayersLocal(SStretchSettings());
}

void SCueInfo::SetDiscCopier(DiscCopier copier)
{
    InstalledDiscCopier() = std::move(copier);
}

bool SCueInfo::GetCueFilePath(SFileSpec& out, bool mayCopy, const SStretchSettings& settings,
                              const SRunModeInfo* runMode, SResult* result)
{
    if (m_CueID <= 0 || !m_Owned)
        return false;
    const SStretchSettings neutral;
    const bool stretched = settings.IsStretchedOrPitched();

    // Returns at once when the wanted file and its layers are all there.
    SFileSpec target = GetStretchedPath(m_Path, settings);
    if (target.IsValid() && target.Exists() && AreAllLayersLocal(settings))
    {
        out = target;
        return true;
    }
    if (!mayCopy)
        return false;

    // A stretched copy is rendered from the unstretched files, so the disc is needed only when
    // they are missing.
    if (!stretched || !AreAllLayersLocal(neutral))
    {
        const DiscCopier& copier = InstalledDiscCopier();
        const short error = copier ? copier(*this, runMode) : kNoDiscCopyError;
        if (error != 0)
        {
            Fail(error, u"CpCP", kCopyFailedResult, runMode, result);
            return false;
        }
    }
    out = m_Path;
    if (!stretched)
        return true;

    target = GetStretchedPath(m_Path, settings);
    if (!target.IsValid() || !target.Exists())
    {
        SFileSpec folder = target.IsValid() ? target.GetSpecNoFileName() : SFileSpec();
        if (folder.IsValid())
            SFolder(folder).CreatePathToFolder();
        if (!Render(out, target, settings))
        {
            Fail(kRenderFailedError, u"StSt", kRenderFailedResult, runMode, result);
            return false;
        }
    }
    out = target;

    // Each layer's copy that is missing is rendered beside the main file's.
    std::vector<SCueFilePtr> layers;
    GetLayers(layers);
    for (const SCueFilePtr& layer : layers)
    {
        const SFileSpec destination = GetLayerPathFromCueFile(*layer, settings);
        if (destination.IsValid() && destination.Exists())
            continue;
        if (!Render(GetLayerPathFromCueFile(*layer, neutral), destination, settings))
        {
            Fail(kRenderFailedError, u"StML", kRenderFailedResult, runMode, result);
            return false;
        }
    }
    return true;
}
