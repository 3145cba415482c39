// The library manager's life cycle, its catalogue facade and its user-interface cue list.
#include "library/manager/SLibraryMgr.h"

#include <sqlite3.h>

#include <filesystem>

#include "foundation/sql/SDatabaseLock.h"
#include "foundation/files/SFileOps.h"
#include "foundation/files/SFolder.h"
#include "foundation/log/SLogFile.h"
#include "foundation/text/SText.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/volumes/SVolume.h"
#include "library/records/SCueInfo.h"
#include "library/manager/SStoreServices.h"
#include "library/records/SUICueLibrary.h"
#include "ui/dialogs/SMessageDialog.h"

// Null until the first Get() and again after Destroy(). Reads and writes of it in this file hold
// InstanceMutex().
SLibraryMgr* SLibraryMgr::s_pInstance = nullptr;
bool SLibraryMgr::s_bClassInitialized = false;
std::atomic<bool> SLibraryMgr::s_bThreadWorkComplete{false};
std::function<void(const std::atomic<bool>&)> SLibraryMgr::s_ScanFileHook;
std::mutex SLibraryMgr::WriteMutex;

namespace {

/** How long each read of the start's check waits for another program's lock (SetCheckBusyTimeout). */
std::atomic<long> s_CheckBusyTimeout{100};
/** How often held library databases are looked at again (SetHeldLibraryRetryInterval). */
std::atomic<long> s_HeldLibraryRetryInterval{1000};

/** The working or master database's file in the Libraries folder. */
SFileSpec DatabaseFile(const SString& name)
{
    SFileSpec file = SLocation::Get()->GetFolder(eLibrariesFolder);
    file.SetFileName(name);
    file.SetFileNameExtension(ksDatabaseExtension);
    return file;
}

/** Guards the singleton pointer against the lock's preparation, which may run on another thread. */
std::mutex& InstanceMutex()
{
    // A function-local static is built on first use, and C++ makes that thread-safe, so the mutex
    // is ready even for a call during static initialisation.
    static std::mutex mutex;
    return mutex;
}

} // namespace

// Life cycle

SLibraryMgr* SLibraryMgr::Get()
{
    // The lock spans the test and the creation, so two threads that call at once cannot both build
    // a manager.
    std::lock_guard<std::mutex> lock(InstanceMutex());
    if (s_pInstance == nullptr)
    {
        s_pInstance = new SLibraryMgr(false);
        // Whoever takes the library-database lock first stops the scan.
        SDatabaseLock::Get().SetPrepareHandler([] {
            // This is the same non-recursive mutex that Get() holds while it installs the handler.
            // PrepareForDatabaseLock() runs with it held, so nothing on that path may call Get()
            // or GetExisting() on this thread: it would deadlock.
            std::lock_guard<std::mutex> guard(InstanceMutex());
            if (s_pInstance != nullptr)
                s_pInstance->PrepareForDatabaseLock();
        });
    }
    return s_pInstance;
}

// For callers that must not bring a manager into being: it returns null before the first Get() and
// after Destroy().
SLibraryMgr* SLibraryMgr::GetExisting()
{
    std::lock_guard<std::mutex> lock(InstanceMutex());
    return s_pInstance;
}

// The handler goes first, so that a later lock request does not reach for a manager on its way
// out. The pointer is cleared under the mutex, but the object dies only when `instance` leaves the
// outer scope. The destructor, which stops the thread, therefore runs without the mutex, and a
// GetExisting() in the meantime gets null instead of blocking.
void SLibraryMgr::Destroy()
{
    SDatabaseLock::Get().SetPrepareHandler(nullptr);
    std::unique_ptr<SLibraryMgr> instance;
    {
        std::lock_guard<std::mutex> lock(InstanceMutex());
        instance.reset(s_pInstance);
        s_pInstance = nullptr;
    }
}

// The helpers work on this manager's connection and keep callbacks that capture `this`, so they
// must not outlive it. The string pak is passed as a callback because GetStringPak() loads it only
// when it is first wanted.
SLibraryMgr::SLibraryMgr(bool inert)
    : SChanges(inert),
      m_Search(m_Database, [this]() -> const SStringPak& { return GetStringPak(); }, m_lSearch1Type, m_lSearch2Type),
      m_Locations(m_Database, [this](long cueId, bool favourite) { return SetFavorite(cueId, favourite); })
{
}

// The thread is stopped before anything else, so that it no longer runs while the preferences are
// saved, the cue list and strings are released and the connection is closed.
SLibraryMgr::~SLibraryMgr()
{
    StopLibMgrThread();
    // A type of 0 is not written, which leaves the saved preference as it was.
    if (m_lSearch1Type != 0)
        SUserPrefs::Get()->SetSearch1Type(m_lSearch1Type);
    if (m_lSearch2Type != 0)
        SUserPrefs::Get()->SetSearch2Type(m_lSearch2Type);
    m_pUILibrary.reset();
    m_pStringPak.reset();
    m_Database.Close();
}

// Opens the user interface's connection. After a false result, IsInUseByAnotherProgram() tells
// whether waiting and trying again makes sense, and DescribeOpenFailure() gives the text for the
// user.
bool SLibraryMgr::Initialize(bool rebuild)
{
    if (!s_bClassInitialized)
    {
        s_bClassInitialized = true;
        m_lSearch1Type = SUserPrefs::Get()->GetSearch1Type();
        m_lSearch2Type = SUserPrefs::Get()->GetSearch2Type();
    }
    return OpenDatabase(false, rebuild);
}

void SLibraryMgr::SetMissingMasterHandler(std::function<void()> handler)
{
    m_Database.SetMissingMasterHandler(std::move(handler));
}

void SLibraryMgr::TellMergeFailures() const
{
    // Each version of a library that cannot be merged is told once; it is not merged again
    // at later starts (the database remembers it).
    for (const SFileSpec& file : m_Database.TakeNewMergeFailures())
    {
        SLogFile::Get()->Log(SString(u"Library database could not be merged: ") + file.GetPath());
        ShowMessage("LIBMGR_LIBRARY_MERGE_FAILED", file.GetFileName(), SString(), nullptr);
    }
}

// The two loops differ on purpose: the log names every damaged file at each call, while a box
// appears only for those handed over as new.
void SLibraryMgr::TellDamagedLibraries()
{
    // Each version of a damaged file is told once; it stays out of the catalogue, untouched,
    // until a sound one takes its place.
    for (const SFileSpec& file : m_Database.GetDamagedLibraries())
        SLogFile::Get()->Log(SString(u"Damaged library database left out of the catalogue as it is: ") + file.GetPath());
    for (const SFileSpec& file : m_Database.TakeNewDamagedLibraries())
        ShowMessage("LIBMGR_LIBRARY_DAMAGED", file.GetPath(), SString(), nullptr);
}

// A thread only opens the file, without structure check, merge or messages, and leaves
// m_lOpenFailure alone, so the reason of a failed start is kept. The main path checks the
// structure, reports what was set aside, synchronises, merges and plans the next look at held
// libraries. Each failing path closes the connection before it returns false.
bool SLibraryMgr::OpenDatabase(bool forThread, bool rebuild)
{
    const SFileSpec file = DatabaseFile(ksLocalDatabaseFileName);
    if (forThread)
    {
        // A thread's connection waits out the user interface's writes while it opens.
        m_Database.SetThreadMode(true);
        if (m_Database.Open(file) != SQLITE_OK)
        {
            m_Database.Close();
            return false;
        }
    }
    else
    {
        // The check waits about a second for a lock another program holds (ten short waits),
        // then gives up and lets the start ask the user whether to wait longer.
        m_lOpenFailure = SQLITE_OK;
        m_Database.SetRetryHigh();
        m_Database.SetBusyTimeout(s_CheckBusyTimeout);
        // Passed to the structure check, forced to true by a rebuild, and then handed to Update().
        bool changed = false;
        const bool opened = m_Database.OpenAndCheckStructure(file, changed);
        // Comes before the test of `opened`, because a damaged database may have been set aside
        // even when the opening then fails, and the user must still learn where it went.
        TellKeptDatabases();
        if (!opened)
        {
            // The check can fail without leaving an SQLite code. SQLITE_ERROR then stands in, so
            // that a failed check is not recorded as SQLITE_OK.
            m_lOpenFailure = m_Database.GetCheckFailure() != SQLITE_OK ? m_Database.GetCheckFailure() : SQLITE_ERROR;
            m_Database.Close();
            return false;
        }
        // The merge waits as the main thread always does.
        m_Database.SetThreadMode(false);
        if (rebuild)
        {
            // A master that was moved aside (or never came) is asked for as for a rebuilt
            // working database, and everything is merged again.
            m_Database.HandleMissingMaster(file);
            changed = true;
        }
        // Must precede Update(): it brings newer library databases from the shared locations into
        // the local folder, where this same merge can take them in.
        SynchronizeAllSupportOfType(ksDatabaseExtension, eLibrariesFolder, nullptr, nullptr);
        const bool updated = m_Database.Update(changed);
        TellDamagedLibraries();
        TellMergeFailures();
        if (!updated)
        {
            // m_lOpenFailure is still SQLITE_OK here, since the file itself opened.
            // DescribeOpenFailure() relies on that to speak of missing music or a held library
            // instead of a database error.
            m_Database.Close();
            return false;
        }
        for (const SFileSpec& held : m_Database.GetHeldLibraries())
            SLogFile::Get()->Log(SString(u"Library database in use by another program, merged once it is free: ") +
                                 held.GetPath());
        m_NextHeldLibraryLook = juce::Time::getMillisecondCounter() + static_cast<unsigned int>(s_HeldLibraryRetryInterval.load());
    }
    m_Database.SetThreadMode(false);
    return true;
}

// Each database set aside gets a log line and then one of three messages: its user data could not
// be read at all, everything was carried over, or only part was. In the last case the tables that
// were lost are named. The entries are taken from the database, so they are reported by this call.
void SLibraryMgr::TellKeptDatabases()
{
    for (const SLibSQLDatabase::SKeptDatabase& kept : m_Database.TakeKeptAside())
    {
        SLogFile::Get()->Log(SString(u"Damaged library database kept as ") + FromUtf8(kept.keptAs) +
                             SString(u", a new one built in its place: ") + FromUtf8(kept.path));
        if (!kept.userDataRead)
        {
            ShowMessage("LIBMGR_LIBRARY_DATABASE_KEPT", FromUtf8(kept.path), FromUtf8(kept.keptAs), nullptr);
            continue;
        }
        if (kept.notCarried.empty())
        {
            ShowMessage("LIBMGR_LIBRARY_DATABASE_KEPT_CARRIED", FromUtf8(kept.path), FromUtf8(kept.keptAs), nullptr);
            continue;
        }
        // What could not be read, in the user's words, closes the box's text.
        SString lost;
        for (const std::string& table : kept.notCarried)
        {
            // A table other than the first two is described as locations, so a new user table
            // needs its own case here, or its loss is reported under the wrong name.
            const char* key = table == "UserCueInfo"   ? "LIBMGR_USER_DATA_CUES"
                              : table == "UserLibInfo" ? "LIBMGR_USER_DATA_LIBRARIES"
                                                       : "LIBMGR_USER_DATA_LOCATIONS";
            if (!lost.IsEmpty())
                lost += SString(u"; ");
            lost += SMessageDialog::Get()->GetStringPak().GetString(key);
        }
        SLogFile::Get()->Log(SString(u"Not carried over from the damaged library database: ") + lost);
        // ShowMessage() of this class passes on two texts and this box needs three, so the run
        // mode is tested here before the dialog is called directly.
        if (SRunModeInfo::AllowsMessages(nullptr))
            SMessageDialog::Get()->ShowMessage("LIBMGR_LIBRARY_DATABASE_KEPT_PART", SMessageDialogBase::kErrTypeOk,
                                               FromUtf8(kept.path), FromUtf8(kept.keptAs),
                                               SString(u" ") + lost + SString(u"."));
    }
}

bool SLibraryMgr::IsInUseByAnotherProgram() const
{
    // SQLite's extended codes keep the primary code in the low byte. SQLITE_BUSY_SNAPSHOT, for
    // example, is 517, and 517 & 0xff is 5, which is SQLITE_BUSY.
    const long primary = m_lOpenFailure & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

SString SLibraryMgr::DescribeOpenFailure() const
{
    switch (m_lOpenFailure & 0xff)
    {
    // SQLITE_OK gets here when the database opened but the update after it failed, so it does not
    // mean success.
    case SQLITE_OK:
    case SQLITE_ERROR:
        // A catalogue without music: perhaps its library databases are held by another program.
        if (!m_Database.GetHeldLibraries().empty())
            return GetStringPak().GetString("LIBMGR_REASON_LIBRARY_IN_USE", m_Database.GetHeldLibraries().front().GetPath());
        return GetStringPak().GetString("LIBMGR_REASON_NO_MUSIC");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return GetStringPak().GetString("LIBMGR_REASON_IN_USE");
    // I/O errors share the disk-full text, extended ones included: SQLITE_IOERR_WRITE is 778, and
    // 778 & 0xff is 10, SQLITE_IOERR.
    case SQLITE_FULL:
    case SQLITE_IOERR:
        return GetStringPak().GetString("LIBMGR_REASON_DISK_FULL");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return GetStringPak().GetString("LIBMGR_REASON_NO_ACCESS");
    default:
        return GetStringPak().GetString("LIBMGR_REASON_OTHER", FromUtf8(sqlite3_errstr(static_cast<int>(m_lOpenFailure))));
    }
}

// Read when the main connection is opened, so a new value counts from the next Initialize() and
// does not touch a connection already open.
void SLibraryMgr::SetCheckBusyTimeout(long milliseconds)
{
    s_CheckBusyTimeout = milliseconds;
}

// Used when the next look is scheduled. A look that is already planned keeps its time.
void SLibraryMgr::SetHeldLibraryRetryInterval(long milliseconds)
{
    s_HeldLibraryRetryInterval = milliseconds;
}

// Made to be called again and again: it returns at once while nothing is held or the next look is
// not yet due. Once all held files are free and the library lock is granted, it stops the scan,
// merges, and announces the change.
void SLibraryMgr::MergeReleasedLibraries()
{
    if (m_Database.GetHeldLibraries().empty() || !m_Database.IsOpen())
        return;
    const unsigned int now = juce::Time::getMillisecondCounter();
    // The signed difference stays right when the 32-bit millisecond counter wraps. With a next
    // look at 100 and now at 4294967290, just before the wrap, the difference is -106, so it is
    // not yet due. A plain comparison would take it as long past.
    if (static_cast<int>(now - m_NextHeldLibraryLook) < 0)
        return;
    // Set before the checks below, so that a file still held, or a lock refused, is tried again
    // after the interval and not at every call.
    m_NextHeldLibraryLook = now + static_cast<unsigned int>(s_HeldLibraryRetryInterval.load());
    // A single file that is still held puts off the whole merge, so the catalogue is rebuilt once
    // and not file by file.
    for (const SFileSpec& held : m_Database.GetHeldLibraries())
        if (SLibSQLDatabase::IsHeldByAnotherProgram(held))
            return;
    // The catalogue is only changed by the owner of the library-database lock (an update that
    // installs takes it); the scan stops while the catalogue is merged and starts again after.
    if (!SDatabaseLock::Get().HasAccess(SDatabaseLock::eLockOwnerLibrary))
        return;
    SLogFile::Get()->Log(SString(u"Library databases held by another program are free: the catalogue is brought up to date."));
    StopLibMgrThread();
    BuildWorkingLibraryFile(nullptr, nullptr, nullptr);
    // The reload-all flag makes HandleChange() refill the whole cue list, since a merge can touch
    // any cue.
    Changed(kLibChangeReloadAll | kLibChangeCuePaths, true);
}

namespace {

/** What a look at a library database file finds. */
enum class eUsability
{
    eMissing,
    eUsable,
    eInUse,    ///< busy, locked or out of reach: nothing can be said about its content
    eUnusable, ///< not a database, damaged, or not what it should be
};

// Judges a file in two stages: first what the file system says, then a read-only connection that
// runs a quick check and reads the structure number. Each database step runs only if the one
// before succeeded, so `code` holds the first failure.
eUsability Usability(const SFileSpec& file, bool isMaster)
{
    std::error_code error;
    // Links are not followed, so a dangling link counts as present and is judged by opening it.
    // This overload does not throw; a path whose status cannot be read counts as missing, and
    // CleanupLibraryFiles() leaves it alone.
    const std::filesystem::file_status status = std::filesystem::symlink_status(Utf8(file.GetPath()), error);
    if (!std::filesystem::exists(status))
        return eUsability::eMissing;
    if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_symlink(status))
        return eUsability::eUnusable;
    // A connection of its own, read-only: SQLite's own locking keeps it from disturbing a
    // connection that holds the file, and a busy file is waited for a moment.
    SLibSQLDatabase database;
    database.SetBusyTimeout(1000);
    long code = database.OpenReadOnly(file, false);
    if (code == SQLITE_OK)
        code = database.QuickCheck();
    SString structure;
    if (code == SQLITE_OK)
        code = database.Execute("SELECT Data FROM Misc WHERE Code = 'Structure'", structure, 0);
    database.Close();
    // Must come before the general failure test. A busy file also gives a code other than
    // SQLITE_OK, and would otherwise be taken for damaged and moved aside.
    if (SLibSQLDatabase::IsTransientFailure(code))
        return eUsability::eInUse;
    if (code != SQLITE_OK)
        return eUsability::eUnusable;
    // A readable master stays whatever it holds: every library brings its own cues, and a
    // master of another structure is merged for what it can give.
    if (isMaster)
        return eUsability::eUsable;
    const long number = structure.GetLongValue();
    // Both ends are included: 8 is refused, 9 is accepted, and so is kCurrentStructureVersion, but
    // a number above it is refused.
    return number >= 9 && number <= kCurrentStructureVersion ? eUsability::eUsable : eUsability::eUnusable;
}

} // namespace

// True only when at least one file was moved aside and no move failed. False covers a file in use,
// a failed move, and nothing to move, so it does not by itself mean an error.
bool SLibraryMgr::CleanupLibraryFiles()
{
    // The order matters: the loop below treats index 1 as the master, which is accepted whatever
    // its structure number.
    const SFileSpec files[] = {DatabaseFile(ksLocalDatabaseFileName), DatabaseFile(ksMasterDatabaseFileName)};
    eUsability found[2];
    for (int i = 0; i < 2; ++i)
    {
        // Both files are judged before either is moved, so a master in use also keeps an unusable
        // working database in its place.
        found[i] = Usability(files[i], i == 1);
        if (found[i] == eUsability::eInUse)
        {
            SLogFile::Get()->Log(SString(u"Library database in use, left as it is: ") + files[i].GetPath());
            return false;
        }
    }
    bool moved = false;
    for (int i = 0; i < 2; ++i)
    {
        if (found[i] != eUsability::eUnusable)
            continue;
        if (!MoveDatabaseAside(Utf8(files[i].GetPath())))
        {
            SLogFile::Get()->Log(SString(u"Library database could not be moved aside: ") + files[i].GetPath());
            return false;
        }
        SLogFile::Get()->Log(SString(u"Unusable library database moved aside: ") + files[i].GetPath());
        moved = true;
    }
    return moved;
}

// Takes the same steps as the main path of OpenDatabase(), on a connection already open:
// synchronise, merge, report. The thread starts last, so that it scans the merged catalogue. A
// caller with a scan running stops it first, as MergeReleasedLibraries() does.
bool SLibraryMgr::BuildWorkingLibraryFile(juce::Component*, const SRunModeInfo*, SResult*)
{
    SynchronizeAllSupportOfType(ksDatabaseExtension, eLibrariesFolder, nullptr, nullptr);
    m_Database.Update(false);
    TellDamagedLibraries();
    TellMergeFailures();
    StartLibMgrThread();
    return true;
}

// The work is left to the thread, so the paths need not be up to date when this returns.
void SLibraryMgr::UpdateAllCuePaths()
{
    StartLibMgrThread();
}

// Loaded on the first call and kept until the destructor, so the returned reference must not
// outlive the manager. The pak is chosen by this source file's path, which matters when the file
// is moved or renamed.
const SStringPak& SLibraryMgr::GetStringPak() const
{
    if (!m_pStringPak)
        m_pStringPak = SText::Get()->GetStringPak(__FILE__);
    return *m_pStringPak;
}

void SLibraryMgr::ShowMessage(const char* key, const SString& first, const SString& second,
                              const SRunModeInfo* runMode)
{
    if (SRunModeInfo::AllowsMessages(runMode))
        SMessageDialog::Get()->ShowMessage(key, SMessageDialogBase::kErrTypeOk, first, second);
}

void SLibraryMgr::ShowError(long code, const char* context, const SRunModeInfo* runMode)
{
    if (!SRunModeInfo::AllowsMessages(runMode))
        return;
    SString text;
    text.AssignCString(context);
    SMessageDialog::Get()->ShowError(code, text);
}

// The catalogue

bool SLibraryMgr::GetCueFromID(long cueId, SCueInfo& cue) const
{
    // -1 stands for no cue and is answered without a query. As a library id the same number means
    // the single purchases.
    if (cueId == -1)
        return false;
    return m_Database.QueryCueById(cue, cueId) == SQLITE_OK;
}

bool SLibraryMgr::GetCueFromFileName(const SString& name, SCueInfo& cue) const
{
    if (name.IsEmpty())
        return false;
    // The look-up answers 0 when no main file has the name: that is no cue either.
    long cueId = 0;
    if (m_Database.QueryCueIdByFileName(cueId, name) != SQLITE_OK || cueId <= 0)
        return false;
    return GetCueFromID(cueId, cue);
}

bool SLibraryMgr::GetCuesFromLibraryID(long libId, std::vector<SCueInfo>& cues) const
{
    // The singles have no library id of their own in the queries: -1, the id that
    // CreateOnlinePurchaseLibrary() gives, is turned into separate queries here and in the two
    // count methods below.
    const long code = libId == -1 ? m_Database.QueryCuesBySingles(cues) : m_Database.QueryCuesByLibraryId(cues, libId);
    return code == SQLITE_OK;
}

bool SLibraryMgr::GetFilesForCue(std::vector<SCueFilePtr>& files, long cueId) const
{
    // Emptied first, so that files of a cue asked for earlier cannot mix with this one's.
    files.clear();
    return m_Database.QueryFilesForCue(files, cueId, SLibSQLDatabase::eScopeMain) == SQLITE_OK;
}

bool SLibraryMgr::GetLayersForCue(std::vector<SCueFilePtr>& files, long cueId) const
{
    files.clear();
    return m_Database.QueryFilesForCue(files, cueId, SLibSQLDatabase::eScopeLayers) == SQLITE_OK;
}

long SLibraryMgr::GetLibrariesOwned(std::vector<SLibraryInfo>& libraries) const
{
    libraries.clear();
    m_Database.QueryLibsOwned(libraries, true);
    return static_cast<long>(libraries.size());
}

bool SLibraryMgr::GetLibraryFromID(long libId, SLibraryInfo& library) const
{
    return m_Database.QueryLibById(library, libId) == SQLITE_OK;
}

// The match rests on the volume's name alone, so a renamed volume is no longer recognised by it.
bool SLibraryMgr::GetLibraryFromVolume(const SVolume& volume, SLibraryInfo& library) const
{
    return m_Database.QueryLibByVolumeName(library, volume.GetName()) == SQLITE_OK;
}

long SLibraryMgr::GetNumCuesForLibrary(long libId) const
{
    return static_cast<long>(libId == -1 ? m_Database.QueryNumCuesBySingles()
                                         : m_Database.QueryNumCuesByLibraryId(libId));
}

long SLibraryMgr::GetNumLocalCuesForLibrary(long libId) const
{
    return static_cast<long>(libId == -1 ? m_Database.QueryNumLocalCuesBySingles()
                                         : m_Database.QueryNumLocalCuesByLibraryId(libId));
}

// This library is put together from texts and not read from the database, so the call succeeds
// whatever the catalogue holds.
bool SLibraryMgr::GetSinglesLibrary(SLibraryInfo& library) const
{
    library = CreateOnlinePurchaseLibrary();
    return true;
}

SLibraryInfo SLibraryMgr::CreateOnlinePurchaseLibrary() const
{
    SLibraryInfo library;
    library.SetLibraryID(-1);
    library.SetLibraryName(GetStringPak().GetString("LIBDB_PURCHASED_ONLINE_LIB_NAME"));
    library.SetDescription(GetStringPak().GetString("LIBDB_PURCHASED_ONLINE_LIB_DESCRIPTION"));
    return library;
}

bool SLibraryMgr::GetContributors(SLibSQLDatabase::eContributorType type, long cueId, SString& text) const
{
    return m_Database.QueryContributorsForCue(text, type, cueId) == SQLITE_OK;
}

bool SLibraryMgr::GetContributors(SLibSQLDatabase::eContributorType type, long cueId, std::vector<SString>& names,
                                  std::vector<SString>& affiliations, std::vector<SString>& shares) const
{
    return m_Database.QueryContributorsForCue(names, affiliations, shares, type, cueId) == SQLITE_OK;
}

bool SLibraryMgr::GetContributorIds(SLibSQLDatabase::eContributorType type, long cueId, std::list<long>& ids) const
{
    return m_Database.QueryContributorsForCue(ids, type, cueId) == SQLITE_OK;
}

long SLibraryMgr::GetAllPurchaseOptions(const SCueInfo& cue, std::vector<SPurchaseInfo>& options) const
{
    options.clear();
    // Options read before a failure are dropped, so the count is 0 and not that of a partial list.
    if (m_Database.QueryPurchase2ById(options, cue.GetCueID(), 0.0) != SQLITE_OK)
        options.clear();
    return static_cast<long>(options.size());
}

bool SLibraryMgr::GetLicenseFromCode(const SString& code, SString& text) const
{
    // The prefix keeps licence texts apart from other entries: code "ABC" is looked up as
    // "Lic-ABC", and its link, in the next method, as "LicLink-ABC".
    return m_Database.QueryMiscByCode(text, SString(u"Lic-") + code) == SQLITE_OK;
}

bool SLibraryMgr::GetLicenseLinkFromCode(const SString& code, SString& link) const
{
    return m_Database.QueryMiscByCode(link, SString(u"LicLink-") + code) == SQLITE_OK;
}

SString SLibraryMgr::GetLicenseAgreementError() const
{
    return GetStringPak().GetString("LIBMGR_LICENSE_AGREE_ERROR");
}

// Returns the address of a support page, not a message text.
SString SLibraryMgr::GetLicenseLinkError() const
{
    return SLocation::Get()->BuildHttpLink(u"/support/licenseinfo");
}

bool SLibraryMgr::SetLibOwned(long libId, bool owned) const
{
    return m_Database.SetLibOwned(libId, owned) == SQLITE_OK;
}

// The row in the cue list is set directly, so the list needs no reload. The result speaks only for
// the database write.
bool SLibraryMgr::SetFavorite(long cueId, bool favourite) const
{
    if (m_pUILibrary)
        if (const SUICueInfoPtr row = m_pUILibrary->GetCue(cueId))
            row->SetFavorite(favourite);
    return m_Database.SetFavorite(cueId, favourite) == SQLITE_OK;
}

bool SLibraryMgr::SetUserNotes(long cueId, const SString& notes) const
{
    return m_Database.SetUserNotes(cueId, notes) == SQLITE_OK;
}

bool SLibraryMgr::SetLicenseCode(long cueId, const SString& code) const
{
    return m_Database.SetLicenseCode(cueId, code) == SQLITE_OK;
}

// Groups the setters' writes into one transaction, which spares SQLite a commit for each. Every
// successful call needs its EndBulkSet(), because the writes are not permanent until then.
bool SLibraryMgr::BeginBulkSet() const
{
    return m_Database.BeginTransaction() == SQLITE_OK;
}

bool SLibraryMgr::EndBulkSet() const
{
    return m_Database.EndTransaction() == SQLITE_OK;
}

void SLibraryMgr::ClearPreviewCache() const
{
    const SFileSpec previews = SLocation::Get()->GetFolder(ePreviewsFolder);
    if (!previews.Exists())
        return;
    // 1L << 30 is 1,073,741,824, which still fits where long has 32 bits, as on Windows.
    long budget = 1L << 30;
    SFolderBase::DeleteAllRecursive(previews, budget, true);
}

// The user interface's cue list and change handling

int SLibraryMgr::CreateUILibrary()
{
    if (!m_pUILibrary)
        m_pUILibrary = std::make_unique<SUICueLibrary>();
    return static_cast<int>(m_Database.LoadCueLibraryAllCues(*m_pUILibrary));
}

// Loads nothing itself: it raises the change flag and notes the id, and HandleChange() loads the
// row later. The ids form a set, so a cue requested three times before then is loaded once.
void SLibraryMgr::RequestLoadUIObject(long cueId)
{
    if (IsNotTracked())
        return;
    Changed(kLibChangeReloadCues, true);
    if (m_pUILibrary)
        m_PendingCueIds.insert(cueId);
}

bool SLibraryMgr::UpdateUserInfoForLocationIdAndPath(long cueId, long locationId, const SFileSpec& path,
                                                     bool resetOwnership)
{
    // A failed write ends here, so listeners are not told of a path that was not stored.
    if (m_Database.SetLocationIdAndPath(cueId, locationId, path, resetOwnership) != SQLITE_OK)
        return false;
    RequestLoadUIObject(cueId);
    if (resetOwnership)
        Changed(kLibChangeCuePaths, true);
    return true;
}

eBroadcastMessage SLibraryMgr::ChangeMessage() const
{
    return kMsgLibrariesChanged;
}

void SLibraryMgr::HandleChange()
{
    if (!m_pUILibrary)
        return;
    // Fetched ahead of both branches, because the cart state is put back on the rows after either
    // kind of reload.
    std::list<long> cartIds;
    GetStoreServices()->GetCartCueIDs(cartIds);
    const std::uint32_t flags = GetChangeFlags();
    // A full reload already covers single cues, so it takes precedence when both flags are set.
    if (flags & kLibChangeReloadAll)
    {
        m_Database.LoadCueLibraryAllCues(*m_pUILibrary);
        m_pUILibrary->SetCuesInCart(cartIds);
    }
    else if (flags & kLibChangeReloadCues)
    {
        for (const long cueId : m_PendingCueIds)
        {
            m_Database.LoadCueLibraryByCueID(*m_pUILibrary, cueId);
            m_pUILibrary->SetCueCartStatus(cueId, cartIds);
        }
        m_PendingCueIds.clear();
    }
}

// Cue status

bool SLibraryMgr::VerifyAndUpdateCueStatus(SCueInfo& cue)
{
    if (cue.IsStatusVerified())
        return false;
    // Marked before the search, so a cue that is not found is not searched for again each time it
    // is shown.
    cue.SetStatusVerified(true);
    if (cue.IsOnline())
    {
        if (cue.GetPath().Exists())
            return false;
        // The old location is cleared first, so a cue whose file has gone does not keep a dead
        // path when the search finds nothing.
        cue.SetLocationIDAndPath(0, SFileSpec(), this);
    }
    return UpdateCueLocation(cue);
}

// Tries the online locations in the order GetSupportLocations() lists them, and the first that
// yields a file wins. False means that the file query failed or no location had one.
bool SLibraryMgr::UpdateCueLocation(SCueInfo& cue)
{
    std::vector<SCueFilePtr> files;
    if (!GetFilesForCue(files, cue.GetCueID()))
        return false;
    std::vector<SLocationInfo> locations;
    GetSupportLocations(true, locations);
    for (const SLocationInfo& location : locations)
        if (UpdateUserInfoForFilesInLocation(location, files, cue))
            return true;
    return false;
}

// The store

namespace {

/** A store browser's result code means success below 128, taken as unsigned. */
bool StoreSucceeded(long code)
{
    // The cast turns negative codes into very large numbers, so one test rejects them too: 0 and
    // 127 are success, 128 and -1 are not.
    return static_cast<unsigned long>(code) < 128;
}

} // namespace

// The default folder must be reachable before the store is asked. If it is offline, the user is
// told and the cart stays untouched.
bool SLibraryMgr::PurchaseCue(const SCueInfo& cue, juce::Component* window)
{
    const SFileSpec folder = m_Locations.GetDefaultFolder();
    if (!folder.Exists())
    {
        ShowMessage("LIBUSERDATA_DEFAULT_SUPPORT_OFFLINE", folder.GetPath(),
                    GetStringPak().GetString("LIBMGR_PURCHASE_CUE"), nullptr);
        return false;
    }
    return StoreSucceeded(GetStoreServices()->AddCueToCart(cue, window));
}

bool SLibraryMgr::UpgradeCue(const SCueInfo& cue, juce::Component* window)
{
    return StoreSucceeded(GetStoreServices()->UpgradeCue(cue, window));
}

void SLibraryMgr::GetMusicLicenses()
{
    GetStoreServices()->GetAllMusicLicenses();
}
