// The scan that records where each cue's files lie.
#include "library/manager/SLibraryMgr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <utility>

#include "foundation/sql/SDatabaseLock.h"
#include "foundation/files/SFileDescriptors.h"
#include "foundation/files/SFolder.h"
#include "foundation/log/SLog.h"
#include "library/records/SCueInfo.h"
#include "library/manager/SLibMgrThrd.h"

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
    if (!SDatabaseLock::Get().HasAccess(SDatabaseLock::eLockOwnerLibrary))
        return;
    StopLibMgrThread();
    // The check and the start are one step under the lock's mutex: an updater that takes the
    // lock meanwhile either finds the thread started (and stops it) or keeps it from starting.
    SDatabaseLock::Get().StartIfAccess(SDatabaseLock::eLockOwnerLibrary, [this] {
        std::lock_guard<std::mutex> lock(m_ScanThreadMutex);
        if (m_pScanThread)
            return;
        m_bRun = true;
        m_pScanThread = std::make_unique<std::thread>(SLibMgrThrd(&m_bRun));
    });
}

void SLibraryMgr::StopLibMgrThread()
{
    // The thread is joined without the thread mutex: it reads the database lock while it winds
    // down, and a start holds that lock's mutex while it takes this one. It stays recorded
    // until it has ended, so nothing starts a second scan meanwhile.
    std::lock_guard<std::mutex> joining(m_ScanJoinMutex);
    std::thread* thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_ScanThreadMutex);
        if (!m_pScanThread)
            return;
        m_bRun = false;
        thread = m_pScanThread.get();
    }
    if (thread->joinable())
        thread->join();
    std::lock_guard<std::mutex> lock(m_ScanThreadMutex);
    m_pScanThread.reset();
}

bool SLibraryMgr::IsScanThreadStarted() const
{
    std::lock_guard<std::mutex> lock(m_ScanThreadMutex);
    return m_pScanThread != nullptr;
}

void SLibraryMgr::PrepareForDatabaseLock()
{
    StopLibMgrThread();
}

void SLibraryMgr::OnPeriodicalAction()
{
    MergeReleasedLibraries();
    if (!s_bThreadWorkComplete)
        return;
    {
        std::lock_guard<std::mutex> lock(WriteMutex);
        s_bThreadWorkComplete = false;
    }
    Changed(kLibChangeReloadAll | kLibChangeCuePaths, true);
}

bool SLibraryMgr::UpdatePathsForAllCues(const std::atomic<bool>& run)
{
    std::vector<SLocationInfo> locations;
    GetSupportLocations(true, locations);
    for (auto location = locations.rbegin(); location != locations.rend(); ++location)
    {
        if (!run)
            break;
        UpdateUserInfoForFilesInLocation(*location, run);
    }
    // Also after a stopped scan: the locations that were recorded stand.
    m_Database.SetLibsOwnedBasedOnCuesOwned();
    return true;
}

bool SLibraryMgr::UpdateUserInfoForFilesInLocation(const SLocationInfo& location, const std::atomic<bool>& run)
{
    const SFileSpec folder = SoundFolderOf(location);
    std::vector<SFileSpec> entries;
    if (folder.IsValid() && folder.Exists())
        SFolder(folder).GetFiles(entries, true);

    // The files are matched to their cues first, so that the location's rows are rewritten in
    // one short transaction that never keeps the user interface's writes waiting long.
    std::vector<std::pair<long, SFileSpec>> matches;
    for (const SFileSpec& entry : entries)
    {
        if (s_ScanFileHook)
            s_ScanFileHook(run);
        if (!run)
            return false;
        if (!IsTunewrightMusicFile(entry))
            continue;
        long cueId = 0;
        if (m_Database.QueryCueIdByFileName(cueId, CatalogueNameOf(entry)) == SQLITE_OK && cueId > 0)
            matches.emplace_back(cueId, entry);
    }
    if (!run)
        return false;

    // Clearing the location and recording what was found is one change: a scan stopped or
    // failing half-way rolls it back and leaves the location as it was.
    if (m_Database.ExecuteCallback("BEGIN IMMEDIATE;") != SQLITE_OK)
        return false;
    bool complete = m_Database.ClearUserInfoPathForLocation(location.GetLocationID()) == SQLITE_OK;
    for (auto match = matches.begin(); complete && match != matches.end(); ++match)
        complete = run && UpdateUserInfoForLocationIdAndPath(match->first, location.GetLocationID(), match->second,
                                                             false);
    if (!complete || m_Database.EndTransaction() != SQLITE_OK)
    {
        m_Database.RollbackTransaction();
        return false;
    }
    return !matches.empty();
}

bool SLibraryMgr::IsTunewrightMusicFile(const SFileSpec& file) const
{
    // Only a regular file: a FIFO or device in a sound folder would hold the scan for ever.
    const std::string path = file.GetNativePath();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (SLog* log = SLog::GetIfExists())
            log->Log(SString(u"Library scan: skipped, not a regular file: ") + file.GetPath(), eLogInformation);
        return false;
    }
    if (file.GetFileNameExtension().CompareIgnoreCase(SString(u"sds")) == 0)
        return true;
    const int fd = SFileDescriptors::OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    char magic[4] = {};
    const ssize_t got = ::read(fd, magic, sizeof magic);
    ::close(fd);
    return got == static_cast<ssize_t>(sizeof magic) && magic[0] == 'S' && magic[1] == 'D' && magic[2] == 'T' &&
           magic[3] == 'W';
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
                // The record now says what the catalogue says: a cue whose file lies in an
                // online location is owned and there. A record read before the scan had
                // recorded the file said neither, and its cue could not be placed.
                cue.SetOwned(true);
                cue.SetOnline(true);
                found = true;
                break;
            }
    }
    return found;
}
