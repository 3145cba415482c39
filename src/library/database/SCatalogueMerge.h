#pragma once

#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/time/SDateTime.h"

class SLibSQLDatabase;

/**
 * The rebuild of a working library database's catalogue from the library databases beside
 * it ("Libraries"): the master "Master.twdb" first, then the others, each inside one
 * transaction. A library database newer than the master replaces the master's rows; an older
 * one only adds rows that are missing. The date each library database was merged with is
 * recorded in `Misc`, so unchanged libraries are not merged again. It works on the database's
 * connection and tables, on that database's thread, and keeps what the merges found: the
 * master's date, the libraries held by another program, the damaged ones and the failures.
 */
class SCatalogueMerge
{
public:
    explicit SCatalogueMerge(SLibSQLDatabase& database) : m_Database(database) {}

    /**
     * Rebuilds the catalogue from the library databases beside the working database when
     * `force` is set or one of them is newer than what the working database records.
     * The result is VerifyTables().
     */
    bool Update(bool force);
    /** The library databases of a folder and its sub-folders, master first, without the working one. */
    void GetDatabasesInFolder(const SFileSpec& folder, std::vector<SFileSpec>& files) const;
    /** Whether a merge is needed; removes from the list every file that cannot be merged. */
    bool NeedToUpdateDatabase(std::vector<SFileSpec>& files) const;
    /**
     * Merges one library database, attached read-only. Its tables are copied in one
     * transaction: when a copy fails everything is rolled back, the library is not recorded
     * as merged, and the copy's code is returned. The failure is remembered with the
     * library's date (`Misc` "<signature>-MergeFailed"), so that this version of the library
     * no longer makes NeedToUpdateDatabase ask for a rebuild at every start; a new version
     * is tried again.
     */
    long CopyDatabase(const SFileSpec& file) const;
    /** The library files whose merge failed for the first time since the last call (for telling the user once). */
    std::vector<SFileSpec> TakeNewMergeFailures() const;
    /** CopyDatabase(file) returned 0. */
    bool ImportDatabase(const SFileSpec& file) const;

    /**
        The library databases the last Update left out because another program held them; the
        library manager merges them once they are free.
    */
    const std::vector<SFileSpec>& GetHeldLibraries() const { return m_HeldLibraries; }
    /**
        The library databases the last Update left out because they are damaged: SQLite's
        quick check of the file finds a fault, or it is no database. Nothing writes to them.
        A file is read whole for this only when it changed since it was last looked at (its
        size, times or file number differ from those the table "LibraryChecks" keeps with
        the verdict; made when first needed, it is none of the catalogue's sixteen).
    */
    const std::vector<SFileSpec>& GetDamagedLibraries() const { return m_DamagedLibraries; }
    /** The damaged library files a check found since the last call (each version of a file once, for telling the user). */
    std::vector<SFileSpec> TakeNewDamagedLibraries();

private:
    /** Whether a library database file is damaged; read whole only when it changed since its last check. */
    bool IsDamagedLibrary(const SFileSpec& file);
    /** Whether this version (date text) of the library of the signature failed to merge before. */
    bool MergeFailedBefore(const SString& signature, const SString& date) const;

    SLibSQLDatabase& m_Database;
    /** The catalogue date of the master database as last merged by this object. */
    mutable SDateTime m_MasterDate;
    mutable std::vector<SFileSpec> m_NewMergeFailures;
    std::vector<SFileSpec> m_HeldLibraries;
    std::vector<SFileSpec> m_DamagedLibraries;
    std::vector<SFileSpec> m_NewDamagedLibraries;
};
