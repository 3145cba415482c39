// The scan that records where each cue's files lie.
#include "library/SLibraryMgr.h"

#include <fstream>

#include "foundation/SFolder.h"
#include "library/SCueInfo.h"

namespace {

/** Where a location keeps its sound files: an old-style location's own folder, else its "Sound Files". */
SFileSpec SoundFolderOf(const SLocationInfo& location)
{
    if (location.IsOldStyle())
        return location.GetFolder();
    return SLocation::Get()->GetFolderNoCreate(location.GetFolder(), eSoundFilesFolder);
}

/** The catalogue's name of a sound file: the name without its tag when the tag is valid, without extension. */
SString CatalogueNameOf(const SFileSpec& file)
{
    if (SCueInfo::IsFileEncryptionValid(file))
        return SCueInfo::DecryptFileName(file).GetFileNameNoExtension();
    return file.GetFileNameNoExtension();
}

} // namespace

void SLibraryMgr::StartLibMgrThread()
{
    // Temporary: the scan thread is not started yet.
}

void SLibraryMgr::StopLibMgrThread()
{
    if (!m_pScanThread)
        return;
    m_bRun = false;
    if (m_pScanThread->joinable())
        m_pScanThread->join();
    m_pScanThread.reset();
}

void SLibraryMgr::PrepareForDatabaseLock()
{
    StopLibMgrThread();
}

void SLibraryMgr::OnPeriodicalAction()
{
    if (!s_bThreadWorkComplete)
        return;
    {
        std::lock_guard<std::mutex> lock(WriteMutex);
        s_bThreadWorkComplete = false;
    }
    Changed(kLibChangeReloadAll | kLibChangeCuePaths, true);
}

bool SLibraryMgr::IsTunewrightMusicFile(const SFileSpec& file) const
{
    if (file.GetFileNameExtension().CompareIgnoreCase(SString(u"sds")) == 0)
        return true;
    std::ifstream in(file.GetNativePath(), std::ios::binary);
    char magic[4] = {};
    return in.read(magic, sizeof magic) && magic[0] == 'S' && magic[1] == 'D' && magic[2] == 'T' && magic[3] == 'W';
}

bool SLibraryMgr::UpdateUserInfoForFilesInLocation(const SLocationInfo& location, std::vector<SCueFilePtr>& files,
                                                   SCueInfo& cue)
{
    const SFileSpec folder = SoundFolderOf(location);
    if (!folder.IsValid() || !folder.Exists())
        return false;
    std::vector<SFileSpec> entries;
    SFolder(folder).GetFiles(entries, true);
    SStDatabaseTransaction transaction(&m_Database);
    bool found = false;
    for (const SFileSpec& entry : entries)
    {
        if (files.empty())
            break;
        if (!IsTunewrightMusicFile(entry))
            continue;
        const SString name = CatalogueNameOf(entry);
        for (const SCueFilePtr& file : files)
            if (name.CompareIgnoreCase(file->m_FileName) == 0)
            {
                // The walk goes on: when several files match, the last one listed is recorded.
                cue.SetLocationIDAndPath(location.GetLocationID(), entry, this);
                found = true;
                break;
            }
    }
    return found;
}
