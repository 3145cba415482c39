#pragma once

#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "foundation/time/SDateTime.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/sql/SSQLDatabase.h"
#include "library/database/SCatalogueMerge.h"
#include "library/database/SCatalogueTables.h"
#include "library/records/SCueFile.h"
#include "library/records/SLibraryInfo.h"
#include "library/records/SLocationInfo.h"
#include "library/database/SMiscTable.h"
#include "library/records/SPurchaseInfo.h"
#include "library/database/SUserTables.h"
#include "library/database/eQueryCueType.h"
#include "library/database/SLibSQLSearch.h"

class SCueInfo;
class SCueLibraryBase;

/** "Local": the working database's name. */
extern const SString ksLocalDatabaseFileName;
/** "Master": the master database's name. */
extern const SString ksMasterDatabaseFileName;
/** "twdb": the extension of every library database. */
extern const SString ksDatabaseExtension;
/** What the user is told before a damaged working database is rebuilt without a master database. */
extern const SString ksDatabaseProblemMessage;

/**
 * The connection to the working library database "Local.twdb" with the sixteen tables of
 * its schema.
 *
 * The working database is checked and upgraded when it is opened, replaced when it cannot
 * be used, and rebuilt by merging "Master.twdb" and every other library database of its
 * folder ("Libraries"): the master first, then the others, each inside one transaction. A
 * library database newer than the master replaces the master's rows; an older one only adds
 * rows that are missing. The date each library database was merged with is recorded in
 * `Misc`, so unchanged libraries are not merged again.
 */
class SLibSQLDatabase : public SSQLDatabase
{
public:
    SLibSQLDatabase();
    ~SLibSQLDatabase() override;

    /** Background thread: 5 retries 250 ms apart, 5000 ms busy time-out; else 10 retries 10 ms apart, 1000 ms. */
    void SetThreadMode(bool background);

    /**
        Whether a SQLite result says nothing about a file's content: it is in use, cannot be
        reached, or the system is short of something. A database is never replaced for these.
    */
    static bool IsTransientFailure(long code);

    /**
     * Opens the working database, replaces it when it is not a database, is damaged (SQLite's
     * quick check finds a fault, or a folder or other non-file lies in its place) or has
     * a structure other than 9 to 11, and upgrades older structures and minor versions. Sets
     * `changed` when tables were created, dropped or altered (never clears it). False when
     * the file cannot be read for another reason (busy, locked, no permission: the file is
     * kept) or when a new database cannot be made (GetCheckFailure tells why). A replaced
     * file is kept beside the new one as "<name>.bak" (or "<name>.2.bak", … when that backup
     * exists: a backup is never replaced; TakeKeptAside tells where); when it cannot be moved
     * aside the file is left as it is and the result is false. The user's own tables of a
     * damaged file (favourites, notes, licence codes, owned libraries, locations and the
     * default location) are carried into the new one where SQLite's check of the table finds
     * it sound and it reads whole; TakeKeptAside tells which could not be.
     */
    bool OpenAndCheckStructure(const SFileSpec& file, bool& changed);
    /** The SQLite code that made the last OpenAndCheckStructure fail; 0 after one that succeeded. */
    long GetCheckFailure() const { return m_lCheckFailure; }
    /** A working database that was moved aside by a check, and where it was kept. */
    struct SKeptDatabase
    {
        std::string path;
        std::string keptAs;
        /** Whether the user's own data was looked for in the kept file (it was damaged, not of another structure). */
        bool userDataRead = false;
        /** The user's own tables that could not be read from it ("UserCueInfo", "UserLibInfo", "Locations"). */
        std::vector<std::string> notCarried;
    };
    /** The working databases the checks moved aside since the last call (for telling the user once). */
    std::vector<SKeptDatabase> TakeKeptAside();
    /**
        Whether SQLite's quick check of the open database finds it sound: SQLITE_OK when it
        does, SQLITE_CORRUPT when it finds a fault, or the code of a read that failed.
    */
    long QuickCheck() const;
    /**
        Whether another program holds a library database locked for writing, so that reading
        it now would wait for that program; looked at through a connection of its own that
        does not wait.
    */
    static bool IsHeldByAnotherProgram(const SFileSpec& file);
    /** Creates all sixteen tables with their default rows. */
    bool CreateTables() const;
    /** Adds `Locations.Flags` to an older structure and records structure 11. */
    bool UpdateTables(long structure) const;
    /** Empties the catalogue tables; the per-user tables and the default location stay. */
    long ClearNonUserTables() const;
    /** All sixteen tables exist with their columns and hold their minimum rows. */
    bool VerifyTables() const;

    // The rebuild of the catalogue: the operations of SCatalogueMerge on this database.

    bool Update(bool force) { return m_Merge.Update(force); }
    void GetDatabasesInFolder(const SFileSpec& folder, std::vector<SFileSpec>& files) const
    {
        m_Merge.GetDatabasesInFolder(folder, files);
    }
    bool NeedToUpdateDatabase(std::vector<SFileSpec>& files) const { return m_Merge.NeedToUpdateDatabase(files); }
    long CopyDatabase(const SFileSpec& file) const { return m_Merge.CopyDatabase(file); }
    bool ImportDatabase(const SFileSpec& file) const { return m_Merge.ImportDatabase(file); }
    std::vector<SFileSpec> TakeNewMergeFailures() const { return m_Merge.TakeNewMergeFailures(); }
    const std::vector<SFileSpec>& GetHeldLibraries() const { return m_Merge.GetHeldLibraries(); }
    const std::vector<SFileSpec>& GetDamagedLibraries() const { return m_Merge.GetDamagedLibraries(); }
    std::vector<SFileSpec> TakeNewDamagedLibraries() { return m_Merge.TakeNewDamagedLibraries(); }
    /** Attaches a library database read-only (immutable on locked media) under the name OTHER. */
    long Attach(const SFileSpec& file) const;
    long Detach() const;

    /**
     * Installs what runs when a damaged working database must be rebuilt and there is no
     * master database to rebuild from: telling the user (ksDatabaseProblemMessage) and running
     * the start-up content update, which may bring one. The core start-up installs it for the
     * library manager's database; without one nothing runs.
     */
    void SetMissingMasterHandler(std::function<void()> handler);
    /** Runs the missing-master handler when "Master.twdb" is not beside the database file (once per opening). */
    void HandleMissingMaster(const SFileSpec& file) const;

    // Catalogue queries and the user's own data. Numbers the program supplies are written into
    // the statements; every text is bound. Record queries fill a record only from the
    // columns their first row has and leave it unchanged without a row.

    /** Which words QueryWordsForCues lists. */
    enum eWordType
    {
        eWordAll = 0,
        eWordInstrument = 1,
        eWordKey = 2,
        eWordStyle = 3,
        eWordKeyOrStyle = 4,
        eWordSeries = 5,
        eWordProject = 6
    };
    /** Which contributors are listed: 1 composers, 2 publishers, any other value both. */
    enum eContributorType
    {
        eContributorAll = 0,
        eContributorComposer = 1,
        eContributorPublisher = 2
    };
    /** Which files of a cue: 0 the main files, 1 the layer files, any other value every file. */
    enum eScope
    {
        eScopeMain = 0,
        eScopeLayers = 1,
        eScopeAll = 2
    };

    // Cue records and the cue list of the user interface

    /** What the row callback does with each row: 1 cue-list rows, 2 the first column as a number, 3 libraries. */
    struct SCallbackContext
    {
        int m_Kind;
        /** An SCueLibraryBase, a std::list<long> or a std::vector<SLibraryInfo> by kind. */
        void* m_Target;
    };
    /** The row callback of ExecuteCallback for an SCallbackContext; reads the columns by name. Returns 0. */
    static int Callback(void* context, int count, char** values, char** names);

    /**
     * Every cue into the list, one row per cue and library; for each cue the rows of owned,
     * then visible libraries come last, so the list keeps the library the user owns and sees.
     */
    long LoadCueLibraryAllCues(SCueLibraryBase& list) const;
    /** The rows of one cue into the list, in the same order. */
    long LoadCueLibraryByCueID(SCueLibraryBase& list, long cueId) const;
    /** Fills the record from the cue's first row: the library the user owns first, then a visible one. */
    long QueryCueById(SCueInfo& cue, long cueId) const;
    /** The cues of a library (empties the vector first); the result of the id query. */
    long QueryCuesByLibraryId(std::vector<SCueInfo>& cues, long libId) const;
    /** The cues bought singly (empties the vector first). */
    long QueryCuesBySingles(std::vector<SCueInfo>& cues) const;
    /**
     * Records where a cue's file lies. A location of 1 or more makes the cue owned (and single
     * when the file's name carries a name tag); a location below 1 with `resetOwnership` makes
     * it neither owned nor single. 1 and nothing for a cue id below 1.
     */
    long SetLocationIdAndPath(long cueId, long locationId, const SFileSpec& file, bool resetOwnership) const;

    /** The cue whose main file (no order number) has this name, compared in lower case; 0 when none. */
    long QueryCueIdByFileName(long& cueId, const SString& fileName) const;
    unsigned long QueryNumCuesByLibraryId(long libId) const;
    unsigned long QueryNumCuesBySingles() const;
    /** Cues of the library whose files lie on an online location. */
    unsigned long QueryNumLocalCuesByLibraryId(long libId) const;
    unsigned long QueryNumLocalCuesBySingles() const;

    /** (word, word id) of the words of a set of cues, by word. */
    long QueryWordsForCues(std::vector<std::pair<SString, long>>& words, eWordType type,
                           const std::list<long>& cues) const;
    /** ("Last, First", contributor id) of the contributors of a set of cues, by name. */
    long QueryContributorsForCues(std::vector<std::pair<SString, long>>& contributors, eContributorType type,
                                  const std::list<long>& cues) const;
    /** The distinct intensities of a set of cues, ascending. */
    long QueryIntensityForCues(std::list<long>& values, const std::list<long>& cues) const;
    /** The distinct search tempos (`Tempo2`, whole numbers) of a set of cues, ascending. */
    long QueryTemposForCues(std::list<long>& values, const std::list<long>& cues) const;
    /** (name, id) of the libraries holding a set of cues; hidden ones only when owned. */
    long QueryLibsForCues(std::vector<std::pair<SString, long>>& libraries, const std::list<long>& cues) const;

    /** The contributor rows of one cue, the largest share first (appended). */
    long QueryContributorsForCue(SSQLRows& rows, eContributorType type, long cueId) const;
    long QueryContributorsForCue(std::list<long>& ids, eContributorType type, long cueId) const;
    /** One line per contributor: "name[ Arr.][ (affiliation)] share" and a line break. */
    long QueryContributorsForCue(SString& text, eContributorType type, long cueId) const;
    long QueryContributorsForCue(std::vector<SString>& names, std::vector<SString>& affiliations,
                                 std::vector<SString>& shares, eContributorType type, long cueId) const;

    /** The files of a cue, the highest sample rate first, layers in their order. */
    long QueryFilesForCue(std::vector<SCueFilePtr>& files, long cueId, eScope scope) const;

    /** The first library matching a condition the program builds, with its bound values. */
    long QueryLib(SLibraryInfo& library, const SString& condition, const SSQLValues& values = {}) const;
    long QueryLibById(SLibraryInfo& library, long libId) const;
    /** The library whose blocking file name matches an enabler's name (without extension), ignoring case. */
    long QueryLibByEnablerName(SLibraryInfo& library, const SString& name) const;
    /** The library on the disc of that volume name, ignoring case. */
    long QueryLibByVolumeName(SLibraryInfo& library, const SString& volumeName) const;
    /** Appends every owned library; empties the vector first when `clear`. */
    long QueryLibsOwned(std::vector<SLibraryInfo>& libraries, bool clear) const;

    /** A `Misc` entry of the working database; empty when missing. */
    long QueryMiscByCode(SString& value, const SString& code) const;

    /** The options selling the cue or a library holding it, at or above the price, by URL then dearest first. */
    long QueryPurchase2ById(std::vector<SPurchaseInfo>& options, long cueId, double minimumPrice) const;
    /** Fills a statement holding the price and the cue id twice, then RunQuery. */
    long QueryPurchaseById(const char* statement, std::vector<SPurchaseInfo>& options, long cueId,
                           double minimumPrice) const;
    /** Appends one option per row. */
    long RunQuery(const char* statement, std::vector<SPurchaseInfo>& options) const;

    long SetDefaultLocation(long locationId) const;
    /** Adds a location under the next free id. */
    long AddLocation(const SLocationInfo& location) const;
    /** Every location with its default flag. */
    long QueryLocations(std::vector<SLocationInfo>& locations) const;
    /** Replaces the list with one record per row of the statement. */
    long QueryLocations(const SString& statement, std::vector<SLocationInfo>& locations) const;
    long QueryLocationByDefault(SLocationInfo& location) const;
    /** 1 and nothing for an id of 0 or less. */
    long QueryLocationById(SLocationInfo& location, long locationId) const;
    long QueryLocationByOldStyle(std::vector<SLocationInfo>& locations, bool oldStyle) const;
    long QueryLocationByOldStyleOnline(std::vector<SLocationInfo>& locations, bool oldStyle) const;
    long QueryLocationOnline(std::vector<SLocationInfo>& locations) const;
    /** The location of exactly this path. */
    long QueryLocationByPath(SLocationInfo& location, const SString& path) const;
    /** The location of this reference name, ignoring case. */
    long QueryLocationByRefName(SLocationInfo& location, const SString& name) const;
    /** Writes a location's path (empty for the built-in location 1), name and flags. */
    long UpdateLocation(const SLocationInfo& location) const;
    /** Removes a location; the cues that lay there lose their location and path. */
    long RemoveLocation(long locationId) const;
    long ClearUserInfoPathForLocation(long locationId) const;

    /** Sets the owned flag of a library and of each of its cues; 1 and nothing for an id of 0 or less. */
    long SetLibOwned(long libId, bool owned) const;
    /** Derives which libraries the user owns from the cues found in the user's locations. */
    long SetLibsOwnedBasedOnCuesOwned() const;
    long SetFavorite(long cueId, bool favourite) const;
    long SetUserNotes(long cueId, const SString& notes) const;
    long SetLicenseCode(long cueId, const SString& code) const;

    /** The names of audio drivers recorded as having crashed. */
    bool QueryBlacklistDriverExists(const SString& name);
    bool QueryBlacklistDrivers(std::vector<SString>& names);
    /** False when the name is listed already or cannot be written. */
    bool AddBlacklistDriver(const SString& name);
    bool RemoveBlacklistDriver(const SString& name);
    void ClearBlacklistDrivers();

    // Music search: the statements of SLibSQLSearch over this connection.

    const SLibSQLSearch& GetSearch() const { return m_Search; }
    long QueryCuesBy(std::list<long>& cues, const std::list<long>& scope, eQueryCueType type1,
                     const SString* value1a, const SString* value1b, eQueryCueType type2, const SString* value2a,
                     const SString* value2b) const
    {
        return m_Search.QueryCuesBy(cues, scope, type1, value1a, value1b, type2, value2a, value2b);
    }
    long QueryCuesByString(std::list<long>& cues, const SString& text, const std::list<long>& scope,
                           const SSQLCarryOn& carryOn = {}) const
    {
        return m_Search.QueryCuesByString(cues, text, scope, carryOn);
    }
    long QueryFirstCuesByString(std::list<long>& cues, const SString& text, const std::list<long>& scope,
                                size_t count, bool& whole, const SSQLCarryOn& carryOn = {}) const
    {
        return m_Search.QueryFirstCuesByString(cues, text, scope, count, whole, carryOn);
    }
    long QueryCuesByString(std::list<long>& cues, const SString& text, const std::list<long>& scope,
                           const SString& columnConnector, const SString& wordConnector,
                           const SSQLCarryOn& carryOn = {}) const
    {
        return m_Search.QueryCuesByString(cues, text, scope, columnConnector, wordConnector, carryOn);
    }
    long QueryCuesLikeCue(std::list<long>& cues, const std::list<long>& scope, long cueId) const
    {
        return m_Search.QueryCuesLikeCue(cues, scope, cueId);
    }
    void CompoundSearchStr(SString& condition, const SString& text, const SString& column,
                           const SString& columnConnector, const SString& wordConnector, SSQLValues& values) const
    {
        m_Search.CompoundSearchStr(condition, text, column, columnConnector, wordConnector, values);
    }
    bool AddJoinsToSearch(SString& statement, const std::list<long>& scope) const
    {
        return m_Search.AddJoinsToSearch(statement, scope);
    }
    void AddWheresToSearch(SString& statement, const std::list<long>& scope) const
    {
        m_Search.AddWheresToSearch(statement, scope);
    }
    void AddToQueryString(SString& statement, eQueryCueType type, const SString* value, const SString* value2,
                          bool second, SSQLValues& values) const
    {
        m_Search.AddToQueryString(statement, type, value, value2, second, values);
    }
    static bool IsValueInList(const std::list<long>& scope, eQueryScopeValue value)
    {
        return SLibSQLSearch::IsValueInList(scope, value);
    }
    const SMiscTable& GetMiscTable() const { return m_Misc; }
    const SCuesTable& GetCuesTable() const { return m_Cues; }
    const SLibsTable& GetLibsTable() const { return m_Libs; }
    const SLinksTable& GetLinksTable() const { return m_Links; }
    const SFilesTable& GetFilesTable() const { return m_Files; }
    const SWordsTable& GetWordsTable() const { return m_Words; }
    const SWordLinksTable& GetWordLinksTable() const { return m_WordLinks; }
    const SContribsTable& GetContribsTable() const { return m_Contribs; }
    const SContribLinksTable& GetContribLinksTable() const { return m_ContribLinks; }
    const SPurchaseTable& GetPurchaseTable() const { return m_Purchase; }
    const SPurchase2Table& GetPurchase2Table() const { return m_Purchase2; }
    const SPreviewSKUsTable& GetPreviewSKUsTable() const { return m_PreviewSKUs; }
    const SUserCueInfoTable& GetUserCueInfoTable() const { return m_UserCueInfo; }
    const SUserLibInfoTable& GetUserLibInfoTable() const { return m_UserLibInfo; }
    const SLocationsTable& GetLocationsTable() const { return m_Locations; }
    const SGroupingsTable& GetGroupingsTable() const { return m_Groupings; }

private:
    bool HasBlacklistTable() const;
    long QueryLocation(SLocationInfo& location, const SString& statement, const SSQLValues& values = {}) const;
    /** The sixteen tables in creation and verification order. */
    std::vector<const SSQLTable*> AllTables() const;
    /**
        Makes a new working database beside `file`, then puts it in place, keeping the old one
        as a backup (`keptAs`, empty when there was none). False, with the reason in
        m_lCheckFailure, when the new one cannot be made or the old one cannot go aside.
    */
    bool ReplaceWorkingDatabase(const SFileSpec& file, std::string& keptAs);
    /**
        Copies the user's own tables of a kept working database into this one, each only
        when it reads cleanly; the names of those that could not be copied.
    */
    std::vector<std::string> CarryUserData(const std::string& keptAs) const;
    /** CreateTables, answering the code of the first table that could not be made. */
    long CreateAllTables() const;
    void UpgradeStructure(long structure, bool& changed) const;
    void UpgradeMinorVersion(bool& changed) const;
    void RecreateLibs() const;

    SMiscTable m_Misc;
    SCuesTable m_Cues;
    SLibsTable m_Libs;
    SLinksTable m_Links;
    SFilesTable m_Files;
    SWordsTable m_Words;
    SWordLinksTable m_WordLinks;
    SContribsTable m_Contribs;
    SContribLinksTable m_ContribLinks;
    SPurchaseTable m_Purchase;
    SPurchase2Table m_Purchase2;
    SPreviewSKUsTable m_PreviewSKUs;
    SUserCueInfoTable m_UserCueInfo;
    SUserLibInfoTable m_UserLibInfo;
    SLocationsTable m_Locations;
    SGroupingsTable m_Groupings;
    SLibSQLSearch m_Search{*this};

    SCatalogueMerge m_Merge{*this};
    std::function<void()> m_MissingMasterHandler;
    mutable bool m_bMissingMasterHandled = false; ///< the handler ran since the last opening
    long m_lCheckFailure = 0;
    std::vector<SKeptDatabase> m_KeptAside;
};

/**
    Where a database file is moved aside: "<path>.bak", or "<path>.<n>.bak" with the first
    n = 2, 3, … whose name no backup (nor a journal of one) has; empty only when the folder
    cannot be listed and those names are taken.
*/
std::string BackupPathOf(const std::string& path);
/** Moves a database file and its journals to BackupPathOf(path); false when it could not go. */
bool MoveDatabaseAside(const std::string& path);
