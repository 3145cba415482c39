#include "library/database/SLibSQLDatabase.h"

#include "foundation/files/SFolder.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

const SString ksLocalDatabaseFileName(u"Local");
const SString ksMasterDatabaseFileName(u"Master");
const SString ksDatabaseExtension(u"twdb");
const SString ksDatabaseProblemMessage(
    u"Cuesmith Pro has detected a database problem and will now attempt an update to fix it.");

namespace {

namespace fs = std::filesystem;

/**
 * Failures that say nothing about the file's content: it is in use, cannot be reached or
 * the system is short of something. A working database is never replaced for these.
 */
bool TransientFailure(long code)
{
    switch (code)
    {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_FULL:
    case SQLITE_PROTOCOL:
    case SQLITE_AUTH:
    case SQLITE_NOLFS:
        return true;
    default:
        return false;
    }
}

constexpr const auto& kJournalSuffixes = SSQLDatabase::kJournalSuffixes;

/** Whether a file or any journal of one lies at the path. */
bool AnyDatabaseFileAt(const std::string& path)
{
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error)))
        return true;
    for (const char* suffix : kJournalSuffixes)
        if (fs::exists(fs::symlink_status(path + suffix, error)))
            return true;
    return false;
}

/** Renames without ever replacing what lies at the target. */
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

/** Moves a database file and the journals beside it to a place where nothing lies; false when the file could not go. */
bool MoveDatabaseFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    if (fs::exists(fs::symlink_status(from, error)) && !RenameNoReplace(from, to))
        return false;
    for (const char* suffix : kJournalSuffixes)
        if (fs::exists(fs::symlink_status(from + suffix, error)))
            RenameNoReplace(from + suffix, to + suffix);
    return true;
}

void RemoveDatabaseFile(const std::string& path)
{
    std::error_code error;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(path + suffix, error);
}

} // namespace

std::string BackupPathOf(const std::string& path)
{
    // "Local.twdb.bak", then "Local.twdb.2.bak", "Local.twdb.3.bak", …: an earlier backup,
    // which may hold the only copy of the user's data, is never replaced. The folder cannot
    // hold more backups than it has entries, so a free number is found below that count.
    std::string backup = path + ".bak";
    if (!AnyDatabaseFileAt(backup))
        return backup;
    std::error_code error;
    std::uintmax_t entries = 0;
    for (fs::directory_iterator it(fs::path(path).parent_path(), error), end; !error && it != end; it.increment(error))
        ++entries;
    for (std::uintmax_t n = 2; n <= entries + 2; ++n)
    {
        backup = path + "." + std::to_string(n) + ".bak";
        if (!AnyDatabaseFileAt(backup))
            return backup;
    }
    return std::string();
}

bool MoveDatabaseAside(const std::string& path)
{
    const std::string backup = BackupPathOf(path);
    return !backup.empty() && MoveDatabaseFile(path, backup);
}

namespace {

/** How much of the catalogue a connection reads through a memory map: all of a large one. */
constexpr long long kCatalogueMapBytes = 256LL * 1024 * 1024;

} // namespace

SLibSQLDatabase::SLibSQLDatabase()
    : m_Misc(*this),
      m_Cues(*this),
      m_Libs(*this),
      m_Links(*this),
      m_Files(*this),
      m_Words(*this),
      m_WordLinks(*this),
      m_Contribs(*this),
      m_ContribLinks(*this),
      m_Purchase(*this),
      m_Purchase2(*this),
      m_PreviewSKUs(*this),
      m_UserCueInfo(*this),
      m_UserLibInfo(*this),
      m_Locations(*this),
      m_Groupings(*this)
{
    // A search reads every cue row (16 MB for 50,000 cues) and, for each, the rows of its
    // user data, libraries and keywords: through SQLite's 2 MB page cache every search
    // copies them from the file again, through a map it reads them where they lie.
    SetMemoryMapSize(kCatalogueMapBytes);
}

SLibSQLDatabase::~SLibSQLDatabase()
{
    Close();
}

std::vector<const SSQLTable*> SLibSQLDatabase::AllTables() const
{
    return {&m_Misc,         &m_Cues,     &m_Libs,      &m_Links,       &m_Words,       &m_WordLinks,
            &m_Contribs,     &m_ContribLinks, &m_Files, &m_Purchase,    &m_Purchase2,   &m_PreviewSKUs,
            &m_UserCueInfo,  &m_UserLibInfo,  &m_Locations, &m_Groupings};
}

bool SLibSQLDatabase::IsTransientFailure(long code)
{
    // Extended codes (SQLITE_IOERR_SHORT_READ, …) count as their primary code.
    return TransientFailure(code & 0xff);
}

void SLibSQLDatabase::SetThreadMode(bool background)
{
    if (background)
    {
        SetRetryLow();
        SetBusyTimeout(5000);
    }
    else
    {
        SetRetryHigh();
        SetBusyTimeout(1000);
    }
}

void SLibSQLDatabase::SetMissingMasterHandler(std::function<void()> handler)
{
    m_MissingMasterHandler = std::move(handler);
}

bool SLibSQLDatabase::OpenAndCheckStructure(const SFileSpec& file, bool& changed)
{
    // The check usually runs before the owner sets its policy; a file busy with another
    // connection must be waited for, never taken for a damaged one.
    if (!HasRetryPolicy())
        SetThreadMode(false);
    m_bMissingMasterHandled = false;
    m_lCheckFailure = SQLITE_OK;

    // A folder (or anything else but a file) in the database's place is no database; a link
    // is followed, as SQLite follows it.
    std::error_code error;
    const fs::file_status status = fs::symlink_status(Utf8(file.GetPath()), error);
    const bool notAFile = fs::exists(status) && !fs::is_regular_file(status) && !fs::is_symlink(status);

    long structure = 0;
    bool replace = notAFile;
    // A database whose pages are damaged may still hold the user's own tables whole.
    bool damaged = false;
    const long openCode = notAFile ? SQLITE_NOTADB : Open(file);
    if (openCode == SQLITE_OK)
    {
        // A damaged page may lie where no read of the start looks: the whole file is checked,
        // so that the catalogue the user searches is sound.
        long readCode = QuickCheck();
        SString value;
        if (readCode == SQLITE_OK)
            readCode = m_Misc.QueryMiscByCode(value, ksMiscStructure, false);
        if (TransientFailure(readCode))
        {
            m_lCheckFailure = readCode;
            Close();
            return false;
        }
        structure = value.GetLongValue();
        replace = readCode != SQLITE_OK || structure < 9 || structure > kCurrentStructureVersion;
        damaged = (readCode & 0xff) == SQLITE_CORRUPT || (readCode & 0xff) == SQLITE_NOTADB;
    }
    else if (!notAFile)
    {
        // A missing file is made and one that is no database replaced; a file that is busy,
        // locked or out of reach is left alone.
        if (file.Exists() && TransientFailure(openCode))
        {
            m_lCheckFailure = openCode;
            return false;
        }
        replace = true;
        damaged = (openCode & 0xff) == SQLITE_CORRUPT;
    }

    bool rebuilt = false;
    if (replace)
    {
        Close();
        std::string keptAs;
        if (!ReplaceWorkingDatabase(file, keptAs))
            return false;
        if (!keptAs.empty())
        {
            SKeptDatabase kept;
            kept.path = Utf8(file.GetPath());
            kept.keptAs = keptAs;
            if (damaged && !notAFile)
            {
                kept.userDataRead = true;
                kept.notCarried = CarryUserData(keptAs);
            }
            m_KeptAside.push_back(std::move(kept));
        }
        structure = m_Misc.GetStructureVersion(false);
        changed = true;
        rebuilt = true;
    }

    const bool upgraded = structure == 9 || structure == 10;
    if (upgraded)
    {
        UpgradeStructure(structure, changed);
        if (!UpdateTables(structure))
            changed = true;
    }

    // Only an upgrade writes the structure read above.
    if (!rebuilt && (upgraded ? m_Misc.GetStructureVersion(false) : structure) == kCurrentStructureVersion)
        UpgradeMinorVersion(changed);
    return true;
}

bool SLibSQLDatabase::ReplaceWorkingDatabase(const SFileSpec& file, std::string& keptAs)
{
    const std::string path = Utf8(file.GetPath());
    const fs::path folder = fs::path(path).parent_path();
    const std::string name = fs::path(path).filename().string();

    HandleMissingMaster(file);

    // The new database is made under a hidden name, which no folder listing takes for a
    // library, and only put in place when all its tables exist.
    const std::string temporary = (folder / ("." + name + ".new")).string();
    RemoveDatabaseFile(temporary);
    const SFileSpec temporaryFile(FromUtf8(temporary));
    long code = Create(temporaryFile, true);
    if (code == SQLITE_OK)
        code = CreateAllTables();
    Close();
    if (code != SQLITE_OK)
    {
        m_lCheckFailure = code;
        RemoveDatabaseFile(temporary);
        return false;
    }

    // The old file goes aside first; when it cannot, it stays where it is and nothing replaces it.
    if (AnyDatabaseFileAt(path))
    {
        keptAs = BackupPathOf(path);
        if (keptAs.empty() || !MoveDatabaseFile(path, keptAs))
        {
            keptAs.clear();
            m_lCheckFailure = SQLITE_CANTOPEN;
            RemoveDatabaseFile(temporary);
            return false;
        }
    }
    if (!MoveDatabaseFile(temporary, path))
    {
        m_lCheckFailure = SQLITE_CANTOPEN;
        RemoveDatabaseFile(temporary);
        return false;
    }
    m_lCheckFailure = Open(file);
    return m_lCheckFailure == SQLITE_OK;
}

std::vector<std::string> SLibSQLDatabase::CarryUserData(const std::string& keptAs) const
{
    std::vector<std::string> notCarried;
    const bool attached = Attach(SFileSpec(FromUtf8(keptAs))) == SQLITE_OK;
    for (const SSQLTable* table : {static_cast<const SSQLTable*>(&m_UserCueInfo),
                                   static_cast<const SSQLTable*>(&m_UserLibInfo),
                                   static_cast<const SSQLTable*>(&m_Locations)})
    {
        const std::string name = Utf8(table->GetTableName());
        // The table and its indexes must pass SQLite's check: a page of garbage may read as
        // rows. Only this file's own column names (those the kept table also has) are written
        // into the statement.
        SString verdict;
        long code = attached ? Execute(FromUtf8("PRAGMA OTHER.integrity_check(" + name + ")"), verdict, 0)
                             : SQLITE_CANTOPEN;
        if (code == SQLITE_OK && verdict != SString(u"ok"))
            code = SQLITE_CORRUPT;
        SSQLRows columns;
        if (code == SQLITE_OK)
            code = Execute("SELECT name FROM pragma_table_info(?1) WHERE name IN "
                           "(SELECT name FROM pragma_table_info(?1, 'OTHER'))",
                           columns, {FromUtf8(name)});
        std::string list;
        for (const SSQLRow& row : columns)
            if (const SString* column = FindColumn(row, u"name"))
                list += (list.empty() ? "\"" : ",\"") + Utf8(*column) + "\"";
        if (code == SQLITE_OK && list.empty())
            code = SQLITE_CORRUPT;
        if (code == SQLITE_OK && ExecuteCallback("SAVEPOINT CarryUserData") == SQLITE_OK)
        {
            code = ExecuteCallback(FromUtf8("INSERT OR REPLACE INTO main." + name + "(" + list + ") SELECT " + list +
                                            " FROM OTHER." + name));
            // The default location goes with the locations it names, when its table is sound.
            SString miscVerdict;
            if (code == SQLITE_OK && table == &m_Locations &&
                Execute("PRAGMA OTHER.integrity_check(Misc)", miscVerdict, 0) == SQLITE_OK &&
                miscVerdict == SString(u"ok"))
                ExecuteCallback("INSERT OR REPLACE INTO main.Misc(Code,Data) SELECT Code,Data FROM OTHER.Misc "
                                "WHERE Code = 'DefaultLocation'");
            if (code != SQLITE_OK)
                ExecuteCallback("ROLLBACK TO CarryUserData");
            ExecuteCallback("RELEASE CarryUserData");
        }
        else if (code == SQLITE_OK)
            code = SQLITE_ERROR;
        if (code != SQLITE_OK)
            notCarried.push_back(name);
    }
    if (attached)
        Detach();
    return notCarried;
}

std::vector<SLibSQLDatabase::SKeptDatabase> SLibSQLDatabase::TakeKeptAside()
{
    return std::exchange(m_KeptAside, {});
}

long SLibSQLDatabase::QuickCheck() const
{
    // The first fault is enough to know: the check stops there.
    SString verdict;
    const long code = Execute("PRAGMA quick_check(1)", verdict, 0);
    if (code != SQLITE_OK)
        return code;
    return verdict == SString(u"ok") ? SQLITE_OK : SQLITE_CORRUPT;
}

bool SLibSQLDatabase::IsHeldByAnotherProgram(const SFileSpec& file)
{
    // No busy time-out and no retries: a lock shows at once.
    SSQLDatabase probe;
    const long code = probe.OpenReadOnly(file, false);
    probe.Close();
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

void SLibSQLDatabase::HandleMissingMaster(const SFileSpec& file) const
{
    // Once per opening: the user is told and the update runs once.
    if (!m_MissingMasterHandler || m_bMissingMasterHandled)
        return;
    std::error_code error;
    const fs::path folder = fs::path(Utf8(file.GetPath())).parent_path();
    const fs::path master = folder / (Utf8(ksMasterDatabaseFileName) + "." + Utf8(ksDatabaseExtension));
    if (!fs::exists(master, error))
    {
        m_bMissingMasterHandled = true;
        m_MissingMasterHandler();
    }
}

void SLibSQLDatabase::UpgradeStructure(long structure, bool& changed) const
{
    if (structure == 9)
        m_Files.DropAndCreateTable();
    if (structure == 9 || structure == 10)
    {
        m_Groupings.CreateTable();
        changed = true;
    }
}

void SLibSQLDatabase::RecreateLibs() const
{
    // Dropping Libs drops the trigger that gives new libraries their per-user row.
    m_Libs.DropAndCreateTable();
    m_UserLibInfo.CreateLibsTrigger();
}

void SLibSQLDatabase::UpgradeMinorVersion(bool& changed) const
{
    SString value;
    m_Misc.QueryMiscByCode(value, ksMiscMinorVersion, false);
    const long minor = value.GetLongValue();
    if (minor > 3)
        return;

    switch (minor)
    {
    case 0:
        m_Cues.DropAndCreateTable();
        m_Purchase2.CreateTable();
        RecreateLibs();
        m_UserCueInfo.ModifyTable(0);
        m_Cues.DropAndCreateTable();
        break;
    case 1:
        m_Cues.DropAndCreateTable();
        RecreateLibs();
        m_UserCueInfo.ModifyTable(1);
        m_Cues.DropAndCreateTable();
        break;
    case 2:
        RecreateLibs();
        m_UserCueInfo.ModifyTable(2);
        m_Cues.DropAndCreateTable();
        break;
    case 3:
        m_Cues.DropAndCreateTable();
        break;
    default:
        break;
    }
    m_Misc.SetMiscByCode(SString(kCurrentMinorVersion), ksMiscMinorVersion);
    changed = true;
}

bool SLibSQLDatabase::CreateTables() const
{
    return CreateAllTables() == SQLITE_OK;
}

long SLibSQLDatabase::CreateAllTables() const
{
    for (const SSQLTable* table : AllTables())
        if (const long code = table->CreateTable(); code != SQLITE_OK)
            return code;
    return SQLITE_OK;
}

bool SLibSQLDatabase::UpdateTables(long structure) const
{
    if (!m_Locations.UpdateTable(structure))
        return false;
    m_Misc.SetMiscByCode(SString(kCurrentStructureVersion), ksMiscStructure);
    return true;
}

bool SLibSQLDatabase::VerifyTables() const
{
    // The checks read in one transaction: the file is locked and its header read once, not
    // once a table. A savepoint, so that a transaction the caller holds stays open.
    const bool held = ExecuteCallback("SAVEPOINT VerifyTables") == SQLITE_OK;
    bool verified = true;
    for (const SSQLTable* table : AllTables())
        if (!table->VerifyTable())
        {
            verified = false;
            break;
        }
    if (held)
        ExecuteCallback("RELEASE VerifyTables");
    return verified;
}

long SLibSQLDatabase::ClearNonUserTables() const
{
    m_Misc.DeleteDataFromTable();
    for (const SSQLTable* table : {static_cast<const SSQLTable*>(&m_Cues), static_cast<const SSQLTable*>(&m_Libs),
                                   static_cast<const SSQLTable*>(&m_Links), static_cast<const SSQLTable*>(&m_Files),
                                   static_cast<const SSQLTable*>(&m_Words),
                                   static_cast<const SSQLTable*>(&m_WordLinks),
                                   static_cast<const SSQLTable*>(&m_Contribs),
                                   static_cast<const SSQLTable*>(&m_ContribLinks),
                                   static_cast<const SSQLTable*>(&m_Purchase),
                                   static_cast<const SSQLTable*>(&m_Purchase2),
                                   static_cast<const SSQLTable*>(&m_PreviewSKUs),
                                   static_cast<const SSQLTable*>(&m_Groupings)})
    {
        char* sql = AllocPrintf("DELETE FROM %s", Utf8(table->GetTableName()).c_str());
        ExecuteCallback(sql);
        ReleasePrintf(sql);
    }
    return Vacuum();
}

long SLibSQLDatabase::Attach(const SFileSpec& file) const
{
    // Library databases are only read by the merge: attached read-only (and immutable on
    // read-only media), SQLite never writes a journal into a shared or foreign folder, nor
    // plays one back into the library's file.
    const std::string uri = ReadOnlyURI(Utf8(file.GetPath()), file.IsLocked());
    return ExecuteCallback("ATTACH DATABASE ? AS OTHER;", {FromUtf8(uri)});
}

long SLibSQLDatabase::Detach() const
{
    return ExecuteCallback("DETACH DATABASE OTHER;");
}
