#pragma once

#include <functional>
#include <vector>

#include "foundation/SDateTime.h"
#include "foundation/SFileSpec.h"
#include "foundation/SSQLDatabase.h"
#include "library/SCatalogueTables.h"
#include "library/SMiscTable.h"
#include "library/SUserTables.h"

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
     * Opens the working database, replaces it when it is not a database, is damaged or has
     * a structure other than 9 to 11, and upgrades older structures and minor versions. Sets
     * `changed` when tables were created, dropped or altered (never clears it). False when
     * the file cannot be read for another reason (busy, locked, no permission: the file is
     * kept) or when a new database cannot be made. A replaced file is kept beside the new
     * one as "<name>.bak".
     */
    bool OpenAndCheckStructure(const SFileSpec& file, bool& changed);
    /** Creates all sixteen tables with their default rows. */
    bool CreateTables() const;
    /** Adds `Locations.Flags` to an older structure and records structure 11. */
    bool UpdateTables(long structure) const;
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
    /** Empties the catalogue tables; the per-user tables and the default location stay. */
    long ClearNonUserTables() const;
    /** All sixteen tables exist with their columns and hold their minimum rows. */
    bool VerifyTables() const;
    /**
     * Merges one library database. Its tables are copied in one transaction: when a copy
     * fails everything is rolled back, the library is not recorded as merged, and the
     * copy's code is returned.
     */
    long CopyDatabase(const SFileSpec& file) const;
    /** CopyDatabase(file) returned 0. */
    bool ImportDatabase(const SFileSpec& file) const;

    /**
     * Installs what runs when a damaged working database must be rebuilt and there is no
     * master database to rebuild from: telling the user (ksDatabaseProblemMessage) and running
     * the start-up content update, which may bring one.
     */
    void SetMissingMasterHandler(std::function<void()> handler);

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
    /** The sixteen tables in creation and verification order. */
    std::vector<const SSQLTable*> AllTables() const;
    long Attach(const SFileSpec& file) const;
    long Detach() const;
    /** Makes a new working database beside `file`, then puts it in place, keeping the old one as a backup. */
    bool ReplaceWorkingDatabase(const SFileSpec& file);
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

    /** The catalogue date of the master database as last merged by this object. */
    mutable SDateTime m_MasterDate;
    std::function<void()> m_MissingMasterHandler;
};
