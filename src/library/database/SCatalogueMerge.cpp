// The rebuild of the catalogue: which library databases there are, whether one is newer than
// what the working database records, and the merge of each.
#include "library/database/SCatalogueMerge.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/files/SFolder.h"
#include "library/database/SLibSQLDatabase.h"

namespace {

bool CatalogueMergeIsNamed(const SFileSpec& file, const SString& name)
{
    return file.GetFileNameNoExtension().CompareIgnoreCase(name) == 0;
}

bool CatalogueMergeLater(const SDateTime& a, const SDateTime& b)
{
    return a.GetDateTimeInSeconds() > b.GetDateTimeInSeconds();
}

/**
    The size, the modification and change times and the file number of a file, as one text:
    whatever writes to the file or puts another in its place changes it. Empty when the file
    cannot be looked at.
*/
std::string CatalogueMergeFileStamp(const std::string& path)
{
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec) + " " + std::to_string(status.st_ctim.tv_sec) + "." +
           std::to_string(status.st_ctim.tv_nsec) + " " + std::to_string(status.st_ino);
}

} // namespace

void SCatalogueMerge::GetDatabasesInFolder(const SFileSpec& folder, std::vector<SFileSpec>& files) const
{
    files.clear();
    if (!folder.IsFolder())
        return;

    std::vector<SFileSpec> listed;
    SFolder(folder).GetFiles(listed, true);
    SFileSpecExtensionFilter({ksDatabaseExtension}).Filter(listed);

    SFileSpec master;
    bool foundMaster = false;
    for (const SFileSpec& file : listed)
    {
        if (CatalogueMergeIsNamed(file, ksLocalDatabaseFileName))
            continue;
        if (CatalogueMergeIsNamed(file, ksMasterDatabaseFileName))
        {
            master = file;
            foundMaster = true;
            continue;
        }
        files.push_back(file);
    }
    if (foundMaster)
        files.insert(files.begin(), master);
}

bool SCatalogueMerge::NeedToUpdateDatabase(std::vector<SFileSpec>& files) const
{
    bool need = false;
    for (auto it = files.begin(); it != files.end();)
    {
        if (!it->Exists() || m_Database.Attach(*it) != SQLITE_OK)
        {
            it = files.erase(it);
            continue;
        }
        const SMiscTable::LibraryEntries entries = m_Database.GetMiscTable().ReadLibraryEntries();
        m_Database.Detach();

        if (entries.structure == 0 || !SDateTime::IsDBDate(entries.date))
        {
            it = files.erase(it);
            continue;
        }
        // The date this database records for the library is the library's own text when
        // nothing changed: the same moment, so not later, found without reading either.
        if (entries.localDate != entries.date)
        {
            SDateTime fileDate;
            fileDate.SetDBDate(entries.date);
            if (!fileDate.IsValid())
            {
                it = files.erase(it);
                continue;
            }
            SDateTime localDate;
            if (!entries.localDate.IsEmpty())
                localDate.SetDBDate(entries.localDate);
            // A version of a library that could not be merged asks for no rebuild: merging it
            // again would fail again.
            const bool failedBefore =
                !entries.signature.IsEmpty() && !entries.mergeFailed.IsEmpty() && entries.mergeFailed == entries.date;
            if ((!localDate.IsValid() || CatalogueMergeLater(fileDate, localDate)) && !failedBefore)
                need = true;
        }
        ++it;
    }
    return need;
}

bool SCatalogueMerge::Update(bool force)
{
    if (!m_Database.IsOpen())
        return false;

    std::vector<SFileSpec> files;
    GetDatabasesInFolder(m_Database.GetFile().GetSpecNoFileName(), files);
    // A library database another program holds is not waited for (the start would wait with
    // it): it is left out now and merged by a later update once it is free.
    m_HeldLibraries.clear();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [this](const SFileSpec& file) {
                                   if (!SLibSQLDatabase::IsHeldByAnotherProgram(file))
                                       return false;
                                   m_HeldLibraries.push_back(file);
                                   return true;
                               }),
                files.end());
    // A damaged library database stays out of every merge, left as it is: its pages cannot
    // be trusted, and what a merge read of them could fail or bring rows of garbage.
    m_DamagedLibraries.clear();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [this](const SFileSpec& file) {
                                   if (!IsDamagedLibrary(file))
                                       return false;
                                   m_DamagedLibraries.push_back(file);
                                   return true;
                               }),
                files.end());
    if (!force)
    {
        std::vector<SFileSpec> candidates = files;
        if (!NeedToUpdateDatabase(candidates))
            return m_Database.VerifyTables();
    }

    m_Database.ClearNonUserTables();
    for (const SFileSpec& file : files)
        CopyDatabase(file);
    m_Database.ExecuteCallback("ANALYZE ");
    return m_Database.VerifyTables();
}

long SCatalogueMerge::CopyDatabase(const SFileSpec& file) const
{
    if (!file.Exists())
        return SQLITE_ERROR;
    const long attachCode = m_Database.Attach(file);
    if (attachCode != SQLITE_OK)
        return attachCode;

    long structure = 0;
    SDateTime fileDate;
    SDateTime localDate;
    m_Database.GetMiscTable().ReadStructureAndDates(structure, fileDate, localDate);
    const SString signature = m_Database.GetMiscTable().GetFileSignature(true);
    const SString dateText = m_Database.GetMiscTable().GetFileInfo(signature, ksMiscDate, true);
    if (CatalogueMergeIsNamed(file, ksMasterDatabaseFileName))
        m_MasterDate = fileDate;

    long copyCode = SQLITE_OK;
    const bool merged = localDate.IsValid() && !CatalogueMergeLater(fileDate, localDate);
    if (!merged)
    {
        const eTablePriority priority =
            m_MasterDate.IsValid() && fileDate.IsValid() && CatalogueMergeLater(fileDate, m_MasterDate)
                ? eTablePriorityReplace
                : eTablePriorityIgnore;
        // Misc goes last: its date entry marks this library as merged, so it must only be
        // committed together with everything else.
        const SLibSQLDatabase& db = m_Database;
        const SSQLTable* order[] = {&db.GetCuesTable(),         &db.GetLibsTable(),        &db.GetLinksTable(),
                                    &db.GetFilesTable(),        &db.GetWordsTable(),       &db.GetWordLinksTable(),
                                    &db.GetContribsTable(),     &db.GetContribLinksTable(), &db.GetPurchaseTable(),
                                    &db.GetPurchase2Table(),    &db.GetPreviewSKUsTable(), &db.GetGroupingsTable(),
                                    &db.GetMiscTable()};
        SStDatabaseTransaction transaction(&m_Database);
        if (!transaction.HasBegun())
            copyCode = SQLITE_ERROR;
        for (const SSQLTable* table : order)
        {
            if (copyCode != SQLITE_OK)
                break;
            // A table the library's structure does not have is nothing to copy.
            if (table->HasCopySource())
                copyCode = table->CopyTable(structure, priority);
        }
        if (copyCode != SQLITE_OK)
            transaction.SetFailed();
        const long endCode = transaction.Finish();
        if (copyCode == SQLITE_OK)
            copyCode = endCode;

        // Remember (once per version of the library) what could not be merged; forget it
        // once a version merges.
        const SString failedCode = signature + SString(u"-") + ksMiscMergeFailed;
        if (copyCode != SQLITE_OK && !signature.IsEmpty())
        {
            if (!MergeFailedBefore(signature, dateText))
            {
                m_Database.GetMiscTable().SetMiscByCode(dateText, failedCode);
                m_NewMergeFailures.push_back(file);
            }
        }
        else if (copyCode == SQLITE_OK && !signature.IsEmpty())
        {
            m_Database.ExecuteCallback("DELETE FROM Misc WHERE Code = ?", {failedCode});
        }
    }

    const long detachCode = m_Database.Detach();
    return copyCode != SQLITE_OK ? copyCode : detachCode;
}

bool SCatalogueMerge::IsDamagedLibrary(const SFileSpec& file)
{
    // A start with many libraries reads only their file status and one row each: a file is
    // read whole once, when it is new or changed, and the verdict kept with what it was found
    // at. The verdicts have a table of their own, beside the catalogue: no merge or rebuild
    // touches it, and no library database can bring rows into it.
    const std::string stamp = CatalogueMergeFileStamp(Utf8(file.GetPath()));
    if (stamp.empty())
        return false;
    const SString path = file.GetPath();
    SSQLRows found;
    if (m_Database.ExecuteCallback("CREATE TABLE IF NOT EXISTS LibraryChecks(Path TEXT PRIMARY KEY, Stamp TEXT, "
                                   "Damaged INTEGER)") == SQLITE_OK &&
        m_Database.Execute("SELECT Damaged FROM LibraryChecks WHERE Path = ? AND Stamp = ?", found,
                           {path, FromUtf8(stamp)}) == SQLITE_OK &&
        !found.empty())
    {
        const SString* damaged = FindColumn(found.front(), u"Damaged");
        return damaged != nullptr && damaged->GetLongValue() != 0;
    }

    long result = m_Database.Attach(file);
    if (result == SQLITE_OK)
    {
        SString verdict;
        result = m_Database.Execute("PRAGMA OTHER.quick_check(1)", verdict, 0);
        if (result == SQLITE_OK && verdict != SString(u"ok"))
            result = SQLITE_CORRUPT;
        m_Database.Detach();
    }
    // In use or out of reach: nothing is known of its content, and it is looked at again later.
    const long primary = result & 0xff;
    if (primary != SQLITE_OK && primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB)
        return false;
    const bool isDamaged = primary != SQLITE_OK;
    m_Database.ExecuteCallback("INSERT OR REPLACE INTO LibraryChecks(Path, Stamp, Damaged) VALUES(?, ?, ?)",
                    {path, FromUtf8(stamp), SString(isDamaged ? 1 : 0)});
    if (isDamaged)
        m_NewDamagedLibraries.push_back(file);
    return isDamaged;
}

std::vector<SFileSpec> SCatalogueMerge::TakeNewDamagedLibraries()
{
    return std::exchange(m_NewDamagedLibraries, {});
}

bool SCatalogueMerge::ImportDatabase(const SFileSpec& file) const
{
    return CopyDatabase(file) == SQLITE_OK;
}

bool SCatalogueMerge::MergeFailedBefore(const SString& signature, const SString& date) const
{
    if (signature.IsEmpty())
        return false;
    SString failed;
    if (m_Database.GetMiscTable().QueryMiscByCode(failed, signature + SString(u"-") + ksMiscMergeFailed, false) !=
        SQLITE_OK)
        return false;
    return !failed.IsEmpty() && failed == date;
}

std::vector<SFileSpec> SCatalogueMerge::TakeNewMergeFailures() const
{
    return std::exchange(m_NewMergeFailures, {});
}
