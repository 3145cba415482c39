/*
 * Supplies the SQL text and the copy rules for the catalogue tables that a merge fills from a
 * library database attached as OTHER. Each constructor hands its table name, column list and
 * minimum row count to the SSQLTable base, and the create strings must define the same columns
 * that list names. The copy overrides choose a column selection by the library's structure
 * version, pass it to CopyTableBase or the base CopyTable, and then repair values in the working
 * table. Results are SQLite codes, so SQLITE_OK lets a merge continue. Select lists and target
 * lists are matched by position, so a column added to one needs its partner at the same place in
 * the other.
 */
#include "library/database/SCatalogueTables.h"

#include <sqlite3.h>

namespace {

// A minimum of 1 means an empty table does not count as valid, while 0 lets a table stay empty
// because not every catalogue has rows for it.
void Describe(SSQLTable& table, const char16_t* name, const char16_t* columns, unsigned long minimumRows)
{
    table.SetTableName(name);
    table.SetColumnList(columns);
    table.SetMinimumRowCount(minimumRows);
}

/** Runs a repair statement on the table after a successful copy; returns the copy's failure otherwise. */
long RepairAfterCopy(const SSQLDatabase& database, long copyCode, const char* repair)
{
    // A failed copy keeps its own code and the repair is skipped; after a good copy the repair's
    // code becomes the result, so a failed repair also fails the table.
    return copyCode == SQLITE_OK ? database.ExecuteCallback(repair) : copyCode;
}

/**
 * A statement's conflict rule overrides the rules inside the triggers it fires, so copying
 * `Cues` or `Libs` with "OR REPLACE" would also replace the per-user row that the trigger's
 * "INSERT OR IGNORE" must leave alone. Newer rows therefore replace older ones by deleting
 * those first and then inserting with "OR IGNORE".
 */
long PrepareReplace(const SSQLDatabase& database, eTablePriority& priority, const char* deleteReplaced)
{
    // An ignoring copy deletes nothing, so rows already in the working table stay and only missing
    // ids are added.
    if (priority != eTablePriorityReplace)
        return SQLITE_OK;
    // The parameter is a reference, so this also changes the priority the caller passes to its
    // copy afterwards. With cue 12 in both databases, the delete removes the working row, the
    // insert adds the library's row, and the trigger's own "OR IGNORE" leaves the existing
    // per-user row 12 as it was.
    priority = eTablePriorityIgnore;
    return database.ExecuteCallback(deleteReplaced);
}

} // namespace

// Cues

SCuesTable::SCuesTable(SSQLDatabase& database) : SSQLTable(database)
{
    Describe(*this, u"Cues",
             u"CueID,CueName,Type,Description,Description2,Lyrics,Company,Tempo,Tempo2,Intensity,PreviewURL,IsMLM,"
             u"IsConsumer",
             1);
}

// The trigger is part of the create text because SQLite drops a table's triggers with the table,
// so recreating `Cues` must bring it back. `UserCueInfo` need not exist when the trigger is made,
// but it must exist before the first cue is inserted.
SString SCuesTable::GetCreateString() const
{
    return u"CREATE TABLE Cues(CueID INTEGER PRIMARY KEY,CueName TEXT COLLATE NOCASE,Type TEXT,Description TEXT,"
           u"Description2 TEXT,Lyrics TEXT,Company TEXT,Tempo FLOAT,Tempo2 FLOAT,Intensity INTEGER,PreviewURL TEXT,"
           u"IsMLM INTEGER,IsConsumer INTEGER); CREATE TRIGGER AddUserCueInfo INSERT ON Cues BEGIN INSERT OR IGNORE "
           u"INTO UserCueInfo(CueID,IsOwned,IsSingle,LocationID,UserNotes) VALUES (NEW.CueID,0,0,0,''); END;";
}

SString SCuesTable::GetCreateIndexString() const
{
    return u"CREATE INDEX CueType on Cues(Type);CREATE INDEX CueName on Cues(CueName);";
}

long SCuesTable::CopyTable(long version, eTablePriority priority) const
{
    // The delete reads the ids from OTHER, so the library must be attached already. It has to run
    // before the copy, which then finds no conflicting ids.
    const long code = PrepareReplace(GetDatabase(), priority, "DELETE FROM Cues WHERE CueID IN (SELECT CueID FROM OTHER.Cues)");
    if (code != SQLITE_OK)
        return code;
    // SQLite keeps an empty text as text even in an INTEGER column, so a copied '' would not
    // compare equal to 0. The repair turns '' into 0 and leaves NULL and numbers alone.
    return RepairAfterCopy(GetDatabase(), SSQLTable::CopyTable(version, priority),
                           "UPDATE Cues SET IsMLM = 0 WHERE IsMLM = ''");
}

// Libs

SLibsTable::SLibsTable(SSQLDatabase& database) : SSQLTable(database)
{
    Describe(*this, u"Libs",
             u"LibID,LibName,Description,Company,VolName,Series,IsMLM,BlockingFilename,BlockingURL,LicAgree,"
             u"LicAgreePurchase,LicenseFree,Hidden,ReleaseDate",
             1);
}

// Unlike `Cues`, this text holds no trigger: the one that adds per-user library rows is made by
// the `UserLibInfo` table, so dropping and recreating `Libs` must be followed by
// CreateLibsTrigger().
SString SLibsTable::GetCreateString() const
{
    return u"CREATE TABLE Libs(LibID INTEGER PRIMARY KEY,LibName TEXT COLLATE NOCASE,Description TEXT COLLATE NOCASE,"
           u"Company TEXT,VolName TEXT,Series TEXT,IsMLM INTEGER,BlockingFilename TEXT,BlockingURL TEXT,LicAgree TEXT,"
           u"LicAgreePurchase TEXT,LicenseFree INTEGER,Hidden INTEGER,ReleaseDate DATE);";
}

SString SLibsTable::GetCreateIndexString() const
{
    return u"CREATE INDEX LibName ON Libs(LibName);CREATE INDEX VolName ON Libs(VolName);CREATE INDEX Hide ON "
           u"Libs(Hidden);";
}

long SLibsTable::CopyTable(long version, eTablePriority priority) const
{
    // The target list for older structures leaves out LicAgreePurchase, which has no default, so
    // it is NULL in rows copied from them.
    const SString olderColumns(u"LibID,LibName,Description,Company,VolName,Series,IsMLM,BlockingFilename,BlockingURL,"
                               u"LicAgree,LicenseFree,Hidden,ReleaseDate");
    long code = PrepareReplace(GetDatabase(), priority, "DELETE FROM Libs WHERE LibID IN (SELECT LibID FROM OTHER.Libs)");
    if (code != SQLITE_OK)
        return code;
    // The literals stand in the positions of Hidden and ReleaseDate: a row from structure 4
    // arrives with Hidden 0 and ReleaseDate '2004-01-01'. Structures 5 to 7 have their own date,
    // so only Hidden is filled in; other versions take the full column list.
    if (version == 1 || version == 4)
        code = CopyTableBase(u"LibID,LibName,Description,Company,VolName,Series,IsMLM,BlockingFilename,BlockingURL,"
                             u"LicAgree,LicenseFree,0,'2004-01-01'",
                             olderColumns, priority, SString(), SString());
    else if (version >= 5 && version <= 7)
        code = CopyTableBase(u"LibID,LibName,Description,Company,VolName,Series,IsMLM,BlockingFilename,BlockingURL,"
                             u"LicAgree,LicenseFree,0,ReleaseDate",
                             olderColumns, priority, SString(), SString());
    else
        code = SSQLTable::CopyTable(version, priority);
    return RepairAfterCopy(GetDatabase(), code, "UPDATE Libs SET Hidden = 0 WHERE Hidden = ''");
}

// Links

SLinksTable::SLinksTable(SSQLDatabase& database) : SSQLTable(database)
{
    Describe(*this, u"Links", u"LinkCueID,LinkLibID", 1);
}

SString SLinksTable::GetCreateString() const
{
    return u"CREATE TABLE Links(LinkCueID INTEGER,LinkLibID INTEGER);";
}

SString SLinksTable::GetCreateIndexString() const
{
    // The table has no primary key, so UniqueLinks is what makes a repeated pair a conflict: cue 5
    // in library 7, offered by two databases, is held once.
    return u"CREATE INDEX linkcueidindex on Links(LinkCueID);CREATE INDEX linklibidindex on Links(LinkLibID);"
           u"CREATE UNIQUE INDEX UniqueLinks on Links(LinkCueID,LinkLibID);";
}

// Files

SFilesTable::SFilesTable(SSQLDatabase& database) : SSQLTable(database)
{
    Describe(*this, u"Files", u"CueID,CDPath,Filename,FilenameLower,LayerName,OrderNum,Rate", 1);
}

SString SFilesTable::GetCreateString() const
{
    return u"CREATE TABLE Files(CueID INTEGER,CDPath TEXT,Filename TEXT,FilenameLower TEXT,LayerName TEXT,"
           u"OrderNum INTEGER,Rate INTEGER);";
}

SString SFilesTable::GetCreateIndexString() const
{
    // FileUnique decides when two file rows are the same file: cue, path and name together. SQLite
    // treats NULLs in a unique index as different, so rows with a NULL in one of these columns do
    // not conflict.
    return u"CREATE INDEX FilesCueID on Files(CueID);CREATE INDEX FileLayerNameIndex ON Files(FilenameLower,OrderNum);"
           u" CREATE UNIQUE INDEX FileUnique on Files(CueID,CDPath,Filename)";
}

long SFilesTable::CopyTable(long /*version*/, eTablePriority priority) const
{
    // The fourth expression fills FilenameLower from the name instead of reading it from the
    // library, so "Drum.WAV" is stored with "drum.wav" beside it.
    const SString select(u"CueID,CDPath,Filename,lower(Filename),LayerName,OrderNum,Rate");
    // Some library databases carry file rows in OldFiles; its outcome does not count.
    if (OtherHasTable(u"OldFiles"))
        CopyTableBase(select, GetColumnList(), priority, SString(), u"OldFiles");
    // `OldFiles` was copied first, so for the same file an ignoring copy keeps the `OldFiles` row
    // and a replacing one ends with the `Files` row. A library without `Files` is no failure.
    const long code =
        OtherHasTable() ? CopyTableBase(select, GetColumnList(), priority, SString(), SString()) : SQLITE_OK;
    // Both '' and 0 mean no order number here and become NULL; an OrderNum of 3 is untouched. The
    // update covers the whole table, including rows from libraries merged earlier.
    return RepairAfterCopy(GetDatabase(), code, "UPDATE Files SET OrderNum = NULL WHERE OrderNum = '' OR OrderNum = 0");
}

// Must name the same sources as CopyTable: a library with only `OldFiles` still has rows to give.
bool SFilesTable::HasCopySource() const
{
    return OtherHasTable() || OtherHasTable(u"OldFiles");
}

// Words and WordLinks

SWordsTable::SWordsTable(SSQLDatabase& database) : SSQLTable(database)
{
    // WordID is copied with the row, so the ids in `WordLinks` keep pointing at the same words
    // after a merge.
    Describe(*this, u"Words", u"WordID,Word,Type", 1);
}

SString SWordsTable::GetCreateString() const
{
    return u"CREATE TABLE Words(WordID INTEGER PRIMARY KEY,Word TEXT,Type TEXT);";
}

SString SWordsTable::GetCreateIndexString() const
{
    return u"CREATE INDEX wordindex on Words(Word);CREATE INDEX wordtypeindex on Words(Type);";
}

SWordLinksTable::SWordLinksTable(SSQLDatabase& database) : SSQLTable(database)
{
    Describe(*this, u"WordLinks", u"LinkCueID,LinkWordID", 1);
}

SString SWordLinksTable::GetCreateString() const
{
    return u"CREATE TABLE WordLinks(LinkCueID INTEGER,LinkWordID INTEGER);";
}

SString SWordLinksTable::GetCreateIndexString() const
{
    return u"CREATE INDEX wordlinkswordidindex on WordLinks(LinkWordID);CREATE INDEX wordlinkkseycueidindex on "
           u"WordLinks(LinkCueID);CREATE UNIQUE INDEX UniqueWordLinks on WordLinks(LinkCueID,LinkWordID);";
}

// Contribs and ContribLinks

SContribsTable::SContribsTable(SSQLDatabase& database) : SSQLTable(database)
{
    Describe(*this, u"Contribs", u"ContribID,FirstName,LastName,Type", 1);
}

SString SContribsTable::GetCreateString() const
{
    return u"CREATE TABLE Contribs(ContribID INTEGER PRIMARY KEY,FirstName TEXT,LastName TEXT,Type TEXT);";
}

SString SContribsTable::GetCreateIndexString() const
{
    return u"CREATE INDEX ContribName ON Contribs(LastName,FirstName);CREATE INDEX ContribType ON Contribs(Type);";
}

SContribLinksTable::SContribLinksTable(SSQLDatabase& database) : SSQLTable(database)
{
    Describe(*this, u"ContribLinks", u"LinkCueID,LinkContribID,Afil,Percent,IsArranger", 1);
}

SString SContribLinksTable::GetCreateString() const
{
    return u"CREATE TABLE ContribLinks(LinkCueID INTEGER,LinkContribID INTEGER,Afil TEXT,Percent FLOAT, IsArranger "
           u"INTEGER);";
}

SString SContribLinksTable::GetCreateIndexString() const
{
    return u"CREATE UNIQUE INDEX UniqueContribLinks on ContribLinks(LinkCueID,LinkContribID);CREATE INDEX "
           u"ContribLinksCueID ON ContribLinks(LinkCueID);CREATE INDEX ContribLinksContribID ON "
           u"ContribLinks(LinkContribID);";
}

long SContribLinksTable::CopyTable(long version, eTablePriority priority) const
{
    // The literal 0 takes the place of IsArranger, so contributors from these structures are
    // stored as not being arrangers.
    if (version == 1 || version == 4)
        return CopyTableBase(u"LinkCueID,LinkContribID,Afil,Percent,0", GetColumnList(), priority, SString(), SString());
    return SSQLTable::CopyTable(version, priority);
}

// Purchase and Purchase2

SPurchaseTableBase::SPurchaseTableBase(SSQLDatabase& database, const SString& name) : SSQLTable(database)
{
    SetTableName(name);
    SetColumnList(u"CueID,LibID,Description,SKU,URL,Price");
    SetMinimumRowCount(1);
}

// Runs once for `Purchase` and once for `Purchase2`, so a library's `AppPurchase` rows reach both.
// They go in before the table's own rows, which gives them precedence in an ignoring copy.
long SPurchaseTableBase::CopyTable(long version, eTablePriority priority) const
{
    // A library database may sell through AppPurchase; its outcome does not count.
    if (OtherHasTable(u"AppPurchase"))
        CopyTableBase(GetColumnList(), GetColumnList(), priority, SString(), u"AppPurchase");
    return OtherHasTable() ? SSQLTable::CopyTable(version, priority) : SQLITE_OK;
}

bool SPurchaseTableBase::HasCopySource() const
{
    return OtherHasTable() || OtherHasTable(u"AppPurchase");
}

SPurchaseTable::SPurchaseTable(SSQLDatabase& database) : SPurchaseTableBase(database, u"Purchase") {}

SString SPurchaseTable::GetCreateString() const
{
    return u"CREATE TABLE Purchase(CueID INTEGER,LibID INTEGER,Description TEXT,SKU TEXT,URL TEXT,Price FLOAT);";
}

SString SPurchaseTable::GetCreateIndexString() const
{
    // A purchase row must pass all three unique indexes. A row with a NULL LibID can conflict only
    // through CueID and SKU, since NULLs never match each other.
    return u"CREATE INDEX PurchaseCueID On Purchase(CueID);CREATE INDEX PurchaseLibID On Purchase(LibID);CREATE UNIQUE "
           u"INDEX PurchaseUnique ON Purchase(CueID,SKU);CREATE UNIQUE INDEX PurchaseUnique1 ON Purchase(LibID,SKU);"
           u"CREATE UNIQUE INDEX PurchaseUnique2 ON Purchase(LibID,URL);";
}

SPurchase2Table::SPurchase2Table(SSQLDatabase& database) : SPurchaseTableBase(database, u"Purchase2") {}

SString SPurchase2Table::GetCreateString() const
{
    return u"CREATE TABLE Purchase2(CueID INTEGER,LibID INTEGER,Description TEXT,SKU TEXT,URL TEXT,Price FLOAT);";
}

SString SPurchase2Table::GetCreateIndexString() const
{
    // Index names are shared by the whole database in SQLite, not kept per table, so these need
    // the _2 endings to exist beside those of `Purchase`.
    return u"CREATE INDEX PurchaseCueID_2 On Purchase2(CueID);CREATE INDEX PurchaseLibID_2 On Purchase2(LibID);CREATE "
           u"UNIQUE INDEX PurchaseUnique_2 ON Purchase2(CueID,SKU);CREATE UNIQUE INDEX PurchaseUnique1_2 ON "
           u"Purchase2(LibID,SKU);CREATE UNIQUE INDEX PurchaseUnique2_2 ON Purchase2(LibID,URL);";
}

// PreviewSKUs and Groupings

SPreviewSKUsTable::SPreviewSKUsTable(SSQLDatabase& database) : SSQLTable(database)
{
    Describe(*this, u"PreviewSKUs", u"SKU,PreviewSKU", 0);
}

SString SPreviewSKUsTable::GetCreateString() const
{
    return u"CREATE TABLE PreviewSKUs(SKU TEXT,PreviewSKU TEXT);";
}

SString SPreviewSKUsTable::GetCreateIndexString() const
{
    return u"CREATE UNIQUE INDEX PreviewSKUindex on PreviewSKUs(SKU);";
}

SGroupingsTable::SGroupingsTable(SSQLDatabase& database) : SSQLTable(database)
{
    Describe(*this, u"Groupings", u"Key,Value", 0);
}

SString SGroupingsTable::GetCreateString() const
{
    return u"CREATE TABLE Groupings(Key TEXT,Value TEXT);";
}

SString SGroupingsTable::GetCreateIndexString() const
{
    // Neither index is unique, so one key can have several values, and the indexes do not stop the
    // same pair from being stored twice.
    return u"CREATE INDEX GroupingsKeyIndex on Groupings(Key);CREATE INDEX GroupingsValueIndex On Groupings(Value)";
}
