/*
 * Checks how a new library database is laid out and how its tables are looked after: the names of
 * tables, indexes and triggers, the default rows, verification, and the columns added to tables of
 * an older structure. The fixture creates a database and its tables, so a test starts from the
 * default rows and no cues. The tests write rows as plain SQL and read them back to see what
 * triggers and table methods made of them. Verification fails without cues, so a test that wants
 * it to succeed inserts the rows of one cue first.
 */
#include <gtest/gtest.h>

#include "library/LibraryFixture.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace libsql_database_schema_test
{
using namespace fixture;

namespace {

class SchemaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_Database.Create(m_Folder.File("Local.twdb"), true), 0);
        ASSERT_TRUE(m_Database.CreateTables());
    }

    TempFolder m_Folder;
    SLibSQLDatabase m_Database;
};

TEST_F(SchemaTest, NewDatabaseHoldsEveryTableIndexTriggerAndDefaultRow)
{
    // The list is complete and sorted, so a table that is added, dropped or renamed has to be
    // changed here too.
    EXPECT_EQ(SchemaNames(m_Database, "table"),
              (std::vector<std::string>{"ContribLinks", "Contribs", "Cues", "Files", "Groupings", "Libs", "Links",
                                        "Locations", "Misc", "PreviewSKUs", "Purchase", "Purchase2", "UserCueInfo",
                                        "UserLibInfo", "WordLinks", "Words"}));
    // The names are sorted by character code, so those that begin with a small letter, such as
    // linkcueidindex, come after VolName.
    std::string indexes;
    for (const std::string& name : SchemaNames(m_Database, "index"))
        indexes += name + " ";
    EXPECT_EQ(indexes, "ContribLinksContribID ContribLinksCueID ContribName ContribType CueName CueType "
                       "FileLayerNameIndex FileUnique FilesCueID GroupingsKeyIndex GroupingsValueIndex Hide "
                       "IsOnlineIndex LibName LocationIDIndex MiscCode PreviewSKUindex PurchaseCueID PurchaseCueID_2 "
                       "PurchaseLibID PurchaseLibID_2 PurchaseUnique PurchaseUnique1 PurchaseUnique1_2 "
                       "PurchaseUnique2 PurchaseUnique2_2 PurchaseUnique_2 UniqueContribLinks UniqueLinks "
                       "UniqueWordLinks UserLibInfoIndex VolName linkcueidindex linklibidindex wordindex "
                       "wordlinkkseycueidindex wordlinkswordidindex wordtypeindex ");
    EXPECT_EQ(SchemaNames(m_Database, "trigger"), (std::vector<std::string>{"AddUserCueInfo", "AddUserLibInfo"}));

    EXPECT_EQ(Column(m_Database, "SELECT Code || '=' || Data FROM Misc ORDER BY Code"),
              (std::vector<std::string>{"DefaultLocation=1", "MinorVersion=4", "Structure=11"}));
    // The expected 1||1100 reads as id 1, an empty path, online 1, writable 1, old style 0 and
    // flags 0.
    EXPECT_EQ(Column(m_Database, "SELECT LocationID || '|' || Path || '|' || IsOnline || IsWritable || OldStyle || "
                                 "Flags FROM Locations"),
              (std::vector<std::string>{"1||1100"}));
    // An empty catalogue does not verify.
    EXPECT_FALSE(m_Database.VerifyTables());
    for (const std::string& insert : CueRows(1, 1, "One"))
        ASSERT_EQ(m_Database.ExecuteCallback(insert.c_str()), 0);
    EXPECT_TRUE(m_Database.VerifyTables());
    // Taking away the cues is enough to fail again, though the other rows stay.
    m_Database.ExecuteCallback("DELETE FROM Cues");
    EXPECT_FALSE(m_Database.VerifyTables());
}

TEST_F(SchemaTest, VerifyingLeavesTransactionsAsTheyWere)
{
    for (const std::string& insert : CueRows(1, 1, "One"))
        ASSERT_EQ(m_Database.ExecuteCallback(insert.c_str()), 0);
    // A second connection sees what the first has committed and nothing that is still pending, so
    // it can tell whether a transaction was left open.
    SSQLDatabase other;
    ASSERT_EQ(other.Open(m_Folder.File("Local.twdb")), 0);

    // Outside a transaction: none is left open, so the next write is seen at once.
    for (const bool verifies : {true, false})
    {
        // The second pass removes the cues to take the path on which verification fails, which
        // must not leave a transaction open either.
        if (!verifies)
        {
            ASSERT_EQ(m_Database.ExecuteCallback("DELETE FROM Cues"), 0);
        }
        EXPECT_EQ(m_Database.VerifyTables(), verifies);
        ASSERT_EQ(m_Database.ExecuteCallback("INSERT INTO Words VALUES(7,'Seen','Mood')"), 0);
        // With a transaction still open, the insert would be pending and this connection would
        // find no word 7.
        EXPECT_EQ(Value(other, "SELECT Word FROM Words WHERE WordID = 7"), "Seen");
        // Clears the word, so that the next pass can't find the row of this one.
        ASSERT_EQ(m_Database.ExecuteCallback("DELETE FROM Words"), 0);
    }

    // Inside the caller's transaction: it stays open, and its rollback takes back its writes.
    ASSERT_EQ(m_Database.ExecuteCallback("BEGIN"), 0);
    ASSERT_EQ(m_Database.ExecuteCallback("INSERT INTO Words VALUES(8,'Before','Mood')"), 0);
    // The cues are gone since the loop, so this is the failing case. Had it committed, word 8
    // would outlast the rollback. Had it rolled back, word 9 would be written outside a
    // transaction and ROLLBACK would report an error.
    EXPECT_FALSE(m_Database.VerifyTables());
    ASSERT_EQ(m_Database.ExecuteCallback("INSERT INTO Words VALUES(9,'After','Mood')"), 0);
    ASSERT_EQ(m_Database.ExecuteCallback("ROLLBACK"), 0);
    EXPECT_EQ(Value(m_Database, "SELECT COUNT() FROM Words"), "0");
}

TEST_F(SchemaTest, TriggersAddPerUserRowsOnlyWhenMissing)
{
    // These user rows exist before their cue and library do. The triggers have to keep them, not
    // put default rows in their place, or the user's notes and ownership would be lost.
    m_Database.ExecuteCallback("INSERT INTO UserCueInfo(CueID,IsFavorite,UserNotes,IsOwned) VALUES(7,1,'mine',1)");
    m_Database.ExecuteCallback("INSERT INTO UserLibInfo VALUES(3,1)");
    m_Database.ExecuteCallback("INSERT INTO Cues(CueID,CueName) VALUES(7,'Kept');"
                               "INSERT INTO Cues(CueID,CueName) VALUES(8,'New');"
                               "INSERT INTO Libs(LibID,LibName) VALUES(3,'Kept');"
                               "INSERT INTO Libs(LibID,LibName) VALUES(4,'New');");
    // Joining a NULL makes the whole text NULL, hence ifnull. Row 7 keeps NULL in the columns it
    // never set. The row added for cue 8 has empty notes and 0 for owned, single and location,
    // while favourite and path are NULL, which gives 8:-::000:-.
    EXPECT_EQ(Column(m_Database, "SELECT CueID || ':' || ifnull(IsFavorite,'-') || ':' || UserNotes || ':' || "
                                 "ifnull(IsOwned,'-') || ifnull(IsSingle,'-') || ifnull(LocationID,'-') || ':' || "
                                 "ifnull(Path,'-') FROM UserCueInfo ORDER BY CueID"),
              (std::vector<std::string>{"7:1:mine:1--:-", "8:-::000:-"}));
    EXPECT_EQ(Column(m_Database, "SELECT LibID || ':' || IsOwned FROM UserLibInfo ORDER BY LibID"),
              (std::vector<std::string>{"3:1", "4:0"}));
}

TEST_F(SchemaTest, MiscKeepsTheDefaultLocationWhenEmptied)
{
    const SMiscTable& misc = m_Database.GetMiscTable();
    // The value comes first and the code second.
    ASSERT_EQ(misc.SetMiscByCode(u"5", u"DefaultLocation"), 0);
    misc.SetMiscByCode(u"3", u"MinorVersion");
    misc.SetMiscByCode(u"SIG", u"Signature");
    // The date is looked up under the signature plus "-Date", so it depends on the Signature row
    // written just above.
    misc.SetMiscByCode(u"2016-02-03", u"SIG-Date");
    EXPECT_EQ(Utf8(misc.GetFileSignature(false)), "SIG");
    EXPECT_EQ(misc.GetMinorVersion(), 3);
    EXPECT_TRUE(misc.GetFileDate().IsValid());
    misc.SetMiscByCode(u"not a date", u"SIG-Date");
    EXPECT_FALSE(misc.GetFileDate().IsValid());
    EXPECT_FALSE(misc.GetFileDate(u"OTHERSIG", false).IsValid());

    // Emptying the table keeps the default location at 5, puts MinorVersion back from 3 to 4 and
    // drops the signature and its date.
    EXPECT_EQ(misc.DeleteDataFromTable(), 0);
    EXPECT_EQ(Column(m_Database, "SELECT Code || '=' || Data FROM Misc ORDER BY Code"),
              (std::vector<std::string>{"DefaultLocation=5", "MinorVersion=4", "Structure=11"}));
    EXPECT_EQ(misc.GetStructureVersion(false), 11);
}

TEST_F(SchemaTest, ColumnAdditionsOnlyForOlderTables)
{
    // The cases come in pairs on both sides of a limit: version 10 of Locations gets the column
    // and 11 does not; for UserCueInfo it is 2 and 3.
    struct Case
    {
        const char* table;
        const char* column;
        long version;
        bool adds;
    } cases[] = {
        {"Locations", "Flags", 11, false},
        {"Locations", "Flags", 10, true},
        {"UserCueInfo", "CueLicAgree", 3, false},
        {"UserCueInfo", "CueLicAgree", 2, true},
    };
    for (const Case& c : cases)
    {
        SLibSQLDatabase database;
        ASSERT_EQ(database.Create(m_Folder.File("old.twdb"), true), 0);
        ASSERT_TRUE(database.CreateTables());
        // An older table without the column.
        const std::string table = c.table;
        database.ExecuteCallback(("DROP TABLE " + table).c_str());
        database.ExecuteCallback(table == "Locations"
                                     ? "CREATE TABLE Locations(LocationID INTEGER PRIMARY KEY,Path TEXT,RefName TEXT,"
                                       "IsOnline INTEGER,IsWritable INTEGER,OldStyle INTEGER);"
                                       "INSERT INTO Locations VALUES(1,'','',1,1,0)"
                                     : "CREATE TABLE UserCueInfo(CueID INTEGER PRIMARY KEY, IsFavorite INTEGER, "
                                       "UserNotes TEXT, IsOwned INTEGER, IsSingle INTEGER, LocationID INTEGER, "
                                       "Path TEXT)");
        // The column is missing in all four cases, so it is the version passed in that decides,
        // not a look at the table.
        const bool added = table == "Locations" ? database.GetLocationsTable().UpdateTable(c.version)
                                                : database.GetUserCueInfoTable().ModifyTable(c.version);
        EXPECT_EQ(added, c.adds) << c.table << " " << c.version;
        const std::string count = Value(database, "SELECT COUNT() FROM pragma_table_info('" + table +
                                                      "') WHERE name = '" + c.column + "'");
        EXPECT_EQ(count, c.adds ? "1" : "0") << c.table << " " << c.version;
        if (table == "Locations" && c.adds)
        {
            // The row that was there before the column must read 0, not NULL.
            EXPECT_EQ(Value(database, "SELECT Flags FROM Locations"), "0");
        }
    }
}

} // namespace

} // namespace libsql_database_schema_test
