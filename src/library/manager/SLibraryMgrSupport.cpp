// Keeping the support files of shared locations in step with the local support folders.
#include "library/manager/SLibraryMgr.h"

#include "foundation/files/SFileOps.h"
#include "foundation/files/SFolder.h"
#include "library/database/SFileVersioner.h"

namespace {

// Callers may pass no result object; the code is then dropped.
void LibraryMgrSupportSetResult(SResult* result, long code)
{
    if (result != nullptr)
        result->m_lErrorCode = code;
}

/** The files directly in a folder, of one extension when it is not empty. */
std::vector<SFileSpec> FilesOf(const SFileSpec& folder, const SString& type)
{
    std::vector<SFileSpec> files;
    SFolder(folder).GetFiles(files, false);
    // An empty type leaves the list unfiltered, so files of every extension are returned.
    if (!type.IsEmpty())
        SFileSpecExtensionFilter({type}).Filter(files);
    return files;
}

// Only builds the path. The file need not exist, as a name found on one side is looked up on both.
SFileSpec FileIn(const SFileSpec& folder, const SString& name)
{
    SFileSpec file = folder;
    file.AppendToPath(name, false);
    return file;
}

} // namespace

// Locations whose folder is not there are passed over. A -1 from one location ends the run, so
// those listed after it are not synchronised.
int SLibraryMgr::SynchronizeAllSupportOfType(const SString& type, eFolderLocation kind, const SRunModeInfo*,
                                             SResult*) const
{
    std::vector<SLocationInfo> locations;
    GetSharedLocations(true, locations);
    int outcome = 0;
    for (const SLocationInfo& location : locations)
    {
        if (!location.GetFolder().Exists())
            continue;
        // The caller's run mode and result are not handed on, so a failure comes back only as the
        // -1.
        outcome = SynchronizeSharedWithLocal(location, kind, type, nullptr, nullptr);
        if (outcome == -1)
            break;
    }
    return outcome;
}

// Returns 1 when files were copied from the shared to the local folder, 0 when none were, and -1
// for an old-style location or when either support folder is missing. Files copied to the shared
// side do not show in the result.
int SLibraryMgr::SynchronizeSharedWithLocal(const SLocationInfo& location, eFolderLocation kind, SString type,
                                            const SRunModeInfo* runMode, SResult* result) const
{
    // Tested before the old-style check, so an absent location gives 0, not -1, whatever its
    // style.
    if (!location.GetFolder().Exists())
        return 0;
    if (location.IsOldStyle())
        return -1;
    const SFileSpec shared = SLocation::Get()->GetFolderNoCreate(location.GetFolder(), kind);
    if (!shared.IsValid() || !shared.Exists())
    {
        ShowError(-45, "SEfm", runMode);
        LibraryMgrSupportSetResult(result, 7);
        return -1;
    }
    const SFileSpec local = SLocation::Get()->GetFolder(kind);
    if (!local.IsValid() || !local.Exists())
    {
        ShowError(-45, "SEfn", runMode);
        LibraryMgrSupportSetResult(result, 7);
        return -1;
    }
    // The working database is never synchronised: it is this computer's own.
    std::set<SString> names;
    // Names from both sides go into one set: a file present on only one side is still considered,
    // and one present on both is compared once.
    for (const SFileSpec& folder : {local, shared})
        for (const SFileSpec& file : FilesOf(folder, type))
            if (file.GetFileNameNoExtension().CompareIgnoreCase(ksLocalDatabaseFileName) != 0)
                names.insert(file.GetFileName());
    if (names.empty())
        return 0;
    return SynchronizeFilesWithinFolders(names, local, shared, !location.IsReadOnly()) > 0 ? 1 : 0;
}

// Sorts the names by which side is newer, then copies each group in one operation. With
// comparisons of 1, -1 and 0 for three names, the first is copied in, the second is copied back if
// allowed, the third is left alone, and the result is 1.
long SLibraryMgr::SynchronizeFilesWithinFolders(const std::set<SString>& names, const SFileSpec& local,
                                                const SFileSpec& shared, bool copyBack) const
{
    std::vector<SFileSpec> comeIn;
    std::vector<SFileSpec> goBack;
    for (const SString& name : names)
    {
        const SFileSpec sharedFile = FileIn(shared, name);
        const SFileSpec localFile = FileIn(local, name);
        const int newer = SFileVersioner::CompareVersions(sharedFile, localFile);
        if (newer > 0)
            comeIn.push_back(sharedFile);
        else if (newer < 0)
            goBack.push_back(localFile);
    }
    long copied = 0;
    // The batch counts as a whole: if copying three files reports an error, the result is 0, even
    // if some of them arrived.
    if (!comeIn.empty() && SFileOps(comeIn).CopyNoUI(local) == 0)
        copied = static_cast<long>(comeIn.size());
    // Copying back needs both the caller's consent and a writable folder; its outcome does not
    // enter the return value.
    if (copyBack && !goBack.empty() && shared.IsWritable())
        SFileOps(goBack).CopyNoUI(shared);
    return copied;
}
