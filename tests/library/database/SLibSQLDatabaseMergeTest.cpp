/*
 * Merges small library databases, written into a temporary folder, into a working database and
 * checks what arrives there. An update finds the libraries in the working database's folder,
 * compares their catalogue dates with those recorded in its `Misc` table, and rebuilds the
 * catalogue when one is newer or when told to. A merged library leaves its date under a code such
 * as 'A-Date', a failed one under a code such as 'X-MergeFailed'; both outlive the connection and
 * steer the next update. Later tests probe these comparisons with `Misc` rows made by hand, and
 * check that library files are read without being changed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "library/LibraryFixture.h"
#include "library/database/SFileVersioner.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace libsql_database_merge_test
{
using namespace fixture;

namespace {

class MergeTest : public testing::Test
{
protected:
    // A fatal failure inside Reopen during SetUp keeps the test body from running, so tests may
    // use m_Database without checking it.
    void SetUp() override { Reopen(); }

    // Stands for a program start: the same Local.twdb is opened by a new object, so only what was
    // stored in the file carries over. Called from a test body, a failed assertion here leaves
    // this method but not the test.
    void Reopen()
    {
        // The assignment destroys the previous object before the new one opens the file, so two
        // working connections do not overlap.
        m_Database = std::make_unique<SLibSQLDatabase>();
        bool changed = false;
        ASSERT_TRUE(m_Database->OpenAndCheckStructure(m_Folder.File("Local.twdb"), changed));
    }

    fs::path PathOf(const std::string& name) const { return m_Folder.Path() / name; }
    std::string CueName(long cueID) const
    {
        return Value(*m_Database, "SELECT CueName FROM Cues WHERE CueID = " + std::to_string(cueID));
    }
    std::vector<std::string> MiscCodes() const { return Column(*m_Database, "SELECT Code FROM Misc ORDER BY Code"); }

    /** A library whose one cue `cueID` has the given name, plus a cue of its own. */
    void Library(const std::string& file, const std::string& signature, const std::string& date, long cueID,
                 const std::string& name, long ownCue)
    {
        // The shared cue goes into library 1 and the own cue into library 2. Files built with the
        // same `cueID` therefore collide on one cue, while their own cues show that the rest of
        // the file was merged as well.
        std::vector<std::string> rows = CueRows(cueID, 1, name);
        const std::vector<std::string> own = CueRows(ownCue, 2, "Own" + std::to_string(ownCue));
        rows.insert(rows.end(), own.begin(), own.end());
        // Each file uses the same code with its own signature in the text, so the surviving text
        // tells which library won.
        rows.push_back("INSERT INTO Misc VALUES('Lic-KD','Licence text of " + signature + "')");
        // The 9 here and the 2 below differ from the working database's values, so a merge that
        // copied them would show.
        rows.push_back("UPDATE Misc SET Data = '9' WHERE Code = 'DefaultLocation'");
        rows.push_back("UPDATE Misc SET Data = '2' WHERE Code = 'MinorVersion'");
        MakeLibrary(PathOf(file), signature, date, rows);
    }

    // Declared before m_Database and so destroyed after it: the database object is gone before its
    // folder object is.
    TempFolder m_Folder;
    std::unique_ptr<SLibSQLDatabase> m_Database;
};

TEST_F(MergeTest, NewerLibrariesReplaceTheMasterAndOlderOnesOnlyAdd)
{
    // Cue 100 is in all three files. The master of 2015 comes first, A of 2016 is newer and
    // replaces its name, and B of 2014 is older and may add its own cue 300 but not rename cue
    // 100.
    Library("Master.twdb", "M", "2015-01-01", 100, "Master", 101);
    Library("A.twdb", "A", "2016-01-01", 100, "Newer", 200);
    Library("B.twdb", "B", "2014-01-01", 100, "Older", 300);
    // The UPDATE needs a UserCueInfo row for cue 100, and no statement here inserts one: adding
    // the cue itself has to bring it about. The cue must therefore exist before the merge, or
    // there would be no user data to lose.
    m_Database->ExecuteCallback("INSERT INTO Cues(CueID) VALUES(100);"
                                "UPDATE UserCueInfo SET IsFavorite = 1, UserNotes = 'keep' WHERE CueID = 100;"
                                "INSERT INTO UserLibInfo VALUES(1, 1);"
                                "UPDATE Misc SET Data = '6' WHERE Code = 'DefaultLocation'");

    // True asks for a rebuild whatever the recorded dates say; false, used in other tests, leaves
    // that decision to the dates.
    ASSERT_TRUE(m_Database->Update(true));
    EXPECT_EQ(CueName(100), "Newer");
    EXPECT_EQ(Column(*m_Database, "SELECT CueID FROM Cues ORDER BY CueID"),
              (std::vector<std::string>{"100", "101", "200", "300"}));
    // Rows replaced by a newer library keep the user's data.
    EXPECT_EQ(Value(*m_Database, "SELECT IsFavorite || UserNotes FROM UserCueInfo WHERE CueID = 100"), "1keep");
    EXPECT_EQ(Value(*m_Database, "SELECT IsOwned FROM UserLibInfo WHERE LibID = 1"), "1");
    // The name comes from the helper's "Own" plus 200, in lower case, and shows that rows
    // depending on a cue travel with it.
    EXPECT_EQ(Value(*m_Database, "SELECT FilenameLower FROM Files WHERE CueID = 200"), "own200.wav");

    // The date of every merged library is recorded; identity and structure stay behind, and
    // the user's default location and this file's minor version are not overwritten.
    EXPECT_EQ(MiscCodes(), (std::vector<std::string>{"A-Date", "B-Date", "DefaultLocation", "Lic-KD", "M-Date",
                                                     "MinorVersion", "Structure"}));
    EXPECT_EQ(Value(*m_Database, "SELECT Data FROM Misc WHERE Code = 'DefaultLocation'"), "6");
    // The libraries carry minor version 2, so 4 is the working database's own.
    EXPECT_EQ(m_Database->GetMiscTable().GetMinorVersion(), 4);
    EXPECT_EQ(m_Database->GetMiscTable().GetStructureVersion(false), 11);
    // All three libraries bring this code. A is newer than the master and replaces its text, while
    // the older B leaves it alone.
    EXPECT_EQ(Value(*m_Database, "SELECT Data FROM Misc WHERE Code = 'Lic-KD'"), "Licence text of A");
}

TEST_F(MergeTest, WithoutAMasterTheFirstListedLibraryWins)
{
    // B is two years newer than A, yet cue 100 keeps A's name. Without a master, a later date does
    // not replace rows, and the order of the list decides.
    Library("A.twdb", "A", "2014-01-01", 100, "First", 200);
    Library("B.twdb", "B", "2016-01-01", 100, "Second", 300);
    ASSERT_TRUE(m_Database->Update(true));
    EXPECT_EQ(CueName(100), "First");
}

TEST_F(MergeTest, UnchangedLibrariesAreNotMergedAgain)
{
    Library("Master.twdb", "M", "2015-01-01", 100, "Master", 101);
    Library("A.twdb", "A", "2016-01-01", 200, "A", 201);
    ASSERT_TRUE(m_Database->Update(false)); // never merged: a rebuild
    EXPECT_EQ(CueName(200), "A");

    // The edit serves as a marker: copying the library again would put the name "A" back. The two
    // calls after it must report success and still leave the marker in place.
    m_Database->ExecuteCallback("UPDATE Cues SET CueName = 'Edited' WHERE CueID = 200");
    EXPECT_TRUE(m_Database->Update(false));
    EXPECT_EQ(CueName(200), "Edited");
    EXPECT_TRUE(m_Database->ImportDatabase(SFileSpec(Text(PathOf("A.twdb").string()))));
    EXPECT_EQ(CueName(200), "Edited");

    // A newer catalogue of one library rebuilds everything.
    {
        // The inner scope closes this second connection before the update reads the file. The new
        // date is later than the recorded 2016-01-01, which is what triggers the rebuild.
        SSQLDatabase library;
        ASSERT_EQ(library.Open(SFileSpec(Text(PathOf("A.twdb").string()))), 0);
        library.ExecuteCallback("UPDATE Misc SET Data = '2017-01-01' WHERE Code = 'A-Date'");
    }
    EXPECT_TRUE(m_Database->Update(false));
    EXPECT_EQ(CueName(200), "A");

    // A new connection (the next start) agrees that nothing is newer.
    Reopen();
    std::vector<SFileSpec> files;
    m_Database->GetDatabasesInFolder(SFileSpec(Text(m_Folder.Path().string()), true), files);
    // The folder also holds Local.twdb, which is left out: the working database is not a library
    // to merge into itself.
    EXPECT_EQ(files.size(), 2u);
    EXPECT_FALSE(m_Database->NeedToUpdateDatabase(files));
    EXPECT_EQ(files.size(), 2u);
}

TEST_F(MergeTest, CheckDropsFilesThatCannotBeMerged)
{
    Library("A.twdb", "A", "2016-01-01", 200, "A", 201);
    Library("NoDate.twdb", "N", "", 300, "N", 301);
    std::ofstream(PathOf("Text.twdb")) << "not a database, long enough for the header of a database file, truly so";
    // One entry for each outcome: a library that can be merged, a path without a file, a library
    // without a date, and a file that is no database. The check edits the list it is given, so
    // only the first remains, and having never been merged it calls for an update.
    std::vector<SFileSpec> files = {SFileSpec(Text(PathOf("A.twdb").string())),
                                    SFileSpec(Text(PathOf("Gone.twdb").string())),
                                    SFileSpec(Text(PathOf("NoDate.twdb").string())),
                                    SFileSpec(Text(PathOf("Text.twdb").string()))};
    EXPECT_TRUE(m_Database->NeedToUpdateDatabase(files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Utf8(files.front().GetFileNameNoExtension()), "A");
    // CopyDatabase reports an error as a non-zero code, unlike ImportDatabase and Update, which
    // return true on success.
    EXPECT_NE(m_Database->CopyDatabase(SFileSpec(Text(PathOf("Gone.twdb").string()))), 0);
}

TEST_F(MergeTest, LibraryDatabasesOfAFolderMasterFirst)
{
    fs::create_directories(PathOf("sub"));
    // Names alone decide here, since the content is no database. Expected to drop out are the
    // working database's name in any case and in a subfolder too, the hidden file, and the names
    // that do not end in the database extension.
    for (const char* name : {"a.twdb", "b.TwDb", "local.twdb", "notes.txt", ".hidden.twdb", "sub/LOCAL.TWDB",
                             "sub/c.twdb", "sub/MASTER.TWDB", "e.twdb.bak"})
        std::ofstream(PathOf(name)) << "x";

    // The list starts with a stale entry to show that the call replaces its contents and does not
    // append to them.
    std::vector<SFileSpec> files = {SFileSpec(u"/left/over.twdb")};
    m_Database->GetDatabasesInFolder(SFileSpec(Text(m_Folder.Path().string()), true), files);
    std::vector<std::string> names;
    for (const SFileSpec& file : files)
        names.push_back(fs::relative(Utf8(file.GetPath()), m_Folder.Path()).string());
    // The master leads although it lies in a subfolder and is written in capitals; the others
    // follow in path order.
    EXPECT_EQ(names, (std::vector<std::string>{"sub/MASTER.TWDB", "a.twdb", "b.TwDb", "sub/c.twdb"}));

    // A path that names a file and not a folder yields nothing, and the four entries from the call
    // before are cleared.
    m_Database->GetDatabasesInFolder(SFileSpec(Text(PathOf("a.twdb").string())), files);
    EXPECT_TRUE(files.empty());
}

TEST_F(MergeTest, OlderStructuresAreCopiedByTheirOwnRules)
{
    MakeStructure4Library(PathOf("Old.twdb"), "O", "2012-05-06");
    // Structure 6: the current tables, whose release dates are taken but not the purchase licence.
    std::vector<std::string> rows = CueRows(600, 60, "Six");
    // Each value tests one rule of the copy: the release date must arrive, while the purchase
    // licence must come out NULL and the hidden flag 0.
    rows.push_back("UPDATE Libs SET LicAgreePurchase = 'RQ', ReleaseDate = '2011-11-11', Hidden = 1 WHERE LibID = 60");
    // The tables keep their current layout and only the recorded number changes, so the choice of
    // copy rules has to follow this number.
    rows.push_back("UPDATE Misc SET Data = '6' WHERE Code = 'Structure'");
    MakeLibrary(PathOf("Six.twdb"), "S", "2013-01-01", rows);

    ASSERT_TRUE(m_Database->Update(true));
    // In SQL, joining NULL to a text gives NULL, so without ifnull one missing value would blank
    // the whole row and hide the other columns.
    EXPECT_EQ(Column(*m_Database, "SELECT LibID || '|' || Hidden || '|' || ReleaseDate || '|' || "
                                  "ifnull(LicAgreePurchase, 'NULL') || '|' || ifnull(LicAgree, '-') FROM Libs ORDER BY LibID"),
              (std::vector<std::string>{"40|0|2004-01-01|NULL|KD", "60|0|2011-11-11|NULL|-"}));
    EXPECT_EQ(Value(*m_Database, "SELECT IsMLM FROM Cues WHERE CueID = 400"), "0");
    EXPECT_EQ(Value(*m_Database, "SELECT IsArranger FROM ContribLinks WHERE LinkCueID = 400"), "0");
    EXPECT_EQ(Column(*m_Database, "SELECT FilenameLower || '|' || ifnull(OrderNum, 'NULL') FROM Files WHERE CueID = "
                                  "400 ORDER BY Filename"),
              (std::vector<std::string>{"old a.wav|NULL", "old b.wav|2"}));
    // One SKU of the old library has to appear in both purchase tables, once in each.
    EXPECT_EQ(Value(*m_Database, "SELECT COUNT() FROM Purchase WHERE SKU = 'SKU40'"), "1");
    EXPECT_EQ(Value(*m_Database, "SELECT COUNT() FROM Purchase2 WHERE SKU = 'SKU40'"), "1");
    EXPECT_EQ(Value(*m_Database, "SELECT COUNT() FROM UserLibInfo WHERE LibID = 40"), "1");
    EXPECT_EQ(Value(*m_Database, "SELECT Data FROM Misc WHERE Code = 'O-Date'"), "2012-05-06");
}

TEST_F(MergeTest, FailedCopyIsRolledBackAndNotRecorded)
{
    // Its Cues table lacks a column the copy names; its other tables are fine.
    std::vector<std::string> rows = CueRows(500, 50, "Bad");
    // Placed first so that the rows after it go into the narrower table; at the end, the DROP
    // would throw them away.
    rows.insert(rows.begin(), "DROP TABLE Cues; CREATE TABLE Cues(CueID INTEGER PRIMARY KEY,CueName TEXT,Type TEXT,IsMLM INTEGER)");
    MakeLibrary(PathOf("Bad.twdb"), "X", "2016-01-01", rows);
    Library("Good.twdb", "G", "2016-01-01", 100, "Good", 101);

    const SFileSpec bad(Text(PathOf("Bad.twdb").string()));
    EXPECT_NE(m_Database->CopyDatabase(bad), 0);
    EXPECT_FALSE(m_Database->ImportDatabase(bad));
    // The library does have a row for Libs, so an empty table shows that the failed copy left
    // nothing half done. A recorded date would be as harmful, since the library would then count
    // as merged.
    EXPECT_EQ(Value(*m_Database, "SELECT COUNT() FROM Libs"), "0");
    EXPECT_EQ(Value(*m_Database, "SELECT COUNT() FROM Misc WHERE Code = 'X-Date'"), "0");

    // The rebuild merges the good library; the bad one stays unmerged, and this version of it
    // asks for no rebuild any more (it would only fail again).
    EXPECT_TRUE(m_Database->Update(true));
    EXPECT_EQ(Column(*m_Database, "SELECT CueID FROM Cues ORDER BY CueID"), (std::vector<std::string>{"100", "101"}));
    std::vector<SFileSpec> files = {bad};
    EXPECT_FALSE(m_Database->NeedToUpdateDatabase(files));
    EXPECT_EQ(files.size(), 1u) << "it stays in the list: a rebuild still tries it";
}

TEST_F(MergeTest, ALibraryThatFailsToMergeIsToldOnceAndRebuildsNothingUntilItChanges)
{
    std::vector<std::string> rows = CueRows(500, 50, "Bad");
    rows.insert(rows.begin(), "DROP TABLE Cues; CREATE TABLE Cues(CueID INTEGER PRIMARY KEY,CueName TEXT,Type TEXT,IsMLM INTEGER)");
    MakeLibrary(PathOf("Bad.twdb"), "X", "2016-01-01", rows);
    Library("Good.twdb", "G", "2016-01-01", 100, "Good", 101);

    ASSERT_TRUE(m_Database->Update(false));
    // Taking the list also empties it, so each failure is handed out once; the later calls in this
    // test expect nothing.
    std::vector<SFileSpec> failed = m_Database->TakeNewMergeFailures();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(Utf8(failed[0].GetFileName()), "Bad.twdb");
    // The failure is stored as the date of the version that failed and not as a plain flag, so
    // that a later date can be told apart and tried again.
    EXPECT_EQ(Value(*m_Database, "SELECT Data FROM Misc WHERE Code = 'X-MergeFailed'"), "2016-01-01");

    // The next starts: the catalogue is not cleared and merged again (a mark in it survives),
    // and nothing new is told.
    ASSERT_EQ(m_Database->ExecuteCallback("INSERT INTO Words VALUES(77,'Marker','Mood')"), 0);
    // Two starts, because the first must not use up the stored failure and so let the second one
    // rebuild.
    for (int start = 0; start < 2; ++start)
    {
        Reopen();
        ASSERT_TRUE(m_Database->Update(false));
        EXPECT_EQ(Value(*m_Database, "SELECT Word FROM Words WHERE WordID = 77"), "Marker") << "no rebuild";
        EXPECT_TRUE(m_Database->TakeNewMergeFailures().empty());
    }

    // A rebuild asked for tries it again, fails again, and tells nothing new.
    ASSERT_TRUE(m_Database->Update(true));
    EXPECT_EQ(Value(*m_Database, "SELECT COUNT() FROM Words WHERE WordID = 77"), "0");
    EXPECT_TRUE(m_Database->TakeNewMergeFailures().empty());
    EXPECT_EQ(Value(*m_Database, "SELECT Data FROM Misc WHERE Code = 'X-MergeFailed'"), "2016-01-01")
        << "the failure is remembered through the rebuild";

    // A new version of the library that merges: merged at the next start, the failure forgotten.
    Library("Bad.twdb", "X", "2016-02-01", 500, "Mended", 501);
    Reopen();
    ASSERT_TRUE(m_Database->Update(false));
    EXPECT_EQ(CueName(500), "Mended");
    EXPECT_EQ(Value(*m_Database, "SELECT COUNT() FROM Misc WHERE Code = 'X-MergeFailed'"), "0");
    EXPECT_TRUE(m_Database->TakeNewMergeFailures().empty());
}

TEST_F(MergeTest, LibraryDatabasesAreOnlyReadAndAHotJournalBesideOneIsLeftAlone)
{
    // A library database that another program left in the middle of a write: its file and a
    // hot journal, no lock. A connection that may write plays the journal back into the
    // library's file and deletes it; a read-only one must not.
    Library("Source.twdb", "H", "2016-01-01", 600, "Hot", 601);
    {
        SSQLDatabase writer;
        ASSERT_EQ(writer.Open(SFileSpec(Text(PathOf("Source.twdb").string()))), 0);
        // The transaction is left open on purpose. In this journal mode SQLite keeps the old pages
        // in a file beside the database until the transaction ends, and that file is needed for
        // the copy.
        ASSERT_EQ(writer.ExecuteCallback("PRAGMA journal_mode=DELETE; BEGIN; UPDATE Cues SET CueName = 'Changed';"),
                  0);
        ASSERT_TRUE(fs::exists(PathOf("Source.twdb-journal")));
        fs::create_directories(PathOf("crashed"));
        // Both files must be copied before the ROLLBACK below, which removes the journal. Locks do
        // not travel with a copy, so the copied pair looks like the remains of a crashed program.
        fs::copy_file(PathOf("Source.twdb"), PathOf("crashed/Hot.twdb"));
        fs::copy_file(PathOf("Source.twdb-journal"), PathOf("crashed/Hot.twdb-journal"));
        ASSERT_EQ(writer.ExecuteCallback("ROLLBACK"), 0);
    }
    // Update scans the folder, so the intact source is removed to leave the crashed copy as the
    // library it finds.
    fs::remove(PathOf("Source.twdb"));
    std::ifstream in(PathOf("crashed/Hot.twdb"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const SFileSpec hot(Text(PathOf("crashed/Hot.twdb").string()));

    // The calls below are the different ways by which a library file gets opened. Their results do
    // not matter here, only the state of the two files afterwards.
    std::vector<SFileSpec> files = {hot};
    m_Database->NeedToUpdateDatabase(files);
    m_Database->ImportDatabase(hot);
    m_Database->Update(true);
    SFileVersioner::GetTWDBFileDate(hot);
    EXPECT_TRUE(fs::exists(PathOf("crashed/Hot.twdb-journal"))) << "the journal was played back or deleted";
    std::ifstream again(PathOf("crashed/Hot.twdb"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before)
        << "the library's file was written";

    // A library database in good order merges through its read-only connection.
    Library("Plain.twdb", "P", "2016-01-01", 700, "Plain", 701);
    EXPECT_TRUE(m_Database->ImportDatabase(SFileSpec(Text(PathOf("Plain.twdb").string()))));
    EXPECT_EQ(CueName(700), "Plain");
}

/** A database of a `Misc` table alone (Data without a type, so that numbers stay numbers) and the rows given. */
void MiscOnlyLibrary(const fs::path& file, const std::vector<std::string>& statements)
{
    // The callers rewrite the same path for case after case; with the old file still there,
    // creating the table again would fail.
    fs::remove(file);
    // Local to this helper, so the connection is closed before the caller attaches or checks the
    // file.
    SSQLDatabase library;
    ASSERT_EQ(library.OpenAndVerify(SFileSpec(Text(file.string()))), 0);
    for (const std::string& statement : statements)
        ASSERT_EQ(library.ExecuteCallback(statement.c_str()), 0) << statement;
}

// Compares ReadLibraryEntries, which fetches the entries together, with the separate reads it has
// to agree with. The table holds no expected values, so a change to the single reads must be
// matched in the combined one.
TEST_F(MergeTest, LibraryEntriesReadAtOnceAsTheyReadOneByOne)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> library; // statements that make the library's Misc
        std::vector<std::string> local;   // rows added to the working database's Misc
    };
    const std::string misc = "CREATE TABLE Misc(Code TEXT,Data)";
    // Left out of some cases: without the unique index a code may occur twice, and both ways of
    // reading must then settle on the same row.
    const std::string index = "CREATE UNIQUE INDEX MiscCode ON Misc(Code)";
    // The signature decides which other codes are read. With 'A' they are 'A-Date' and
    // 'A-MergeFailed'; with none or NULL they start at the hyphen, as in '-Date'. In the case of
    // doubled codes, taking the first rows means structure 6, signature B and the date 2014-01-01.
    const Case cases[] = {
        {"everything",
         {misc, index, "INSERT INTO Misc VALUES('Structure','11'),('Signature','A'),('A-Date','2016-01-01')"},
         {"('A-Date','2015-01-01')", "('A-MergeFailed','2016-01-01')"}},
        {"no date in the library", {misc, index, "INSERT INTO Misc VALUES('Structure','11'),('Signature','A')"},
         {"('A-Date','2015-01-01')"}},
        {"no signature: the codes of an empty one",
         {misc, "INSERT INTO Misc VALUES('Structure','11'),('-Date','2016-01-01'),('A-Date','2017-01-01')"},
         {"('-Date','2015-01-01')", "('-MergeFailed','2016-01-01')"}},
        {"a NULL signature",
         {misc, "INSERT INTO Misc VALUES('Structure','11'),('Signature',NULL),('-Date','2016-01-01')"},
         {"('-Date','2015-01-01')"}},
        {"no structure", {misc, "INSERT INTO Misc VALUES('Signature','A'),('A-Date','2016-01-01')"}, {}},
        {"numbers and a text for a structure",
         {misc, "INSERT INTO Misc VALUES('Structure',11.0),('Signature',42),('42-Date','2016-01-01')"},
         {"('42-Date','2016-01-01')"}},
        {"a structure that is no number",
         {misc, "INSERT INTO Misc VALUES('Structure','eleven'),('Signature','A'),('A-Date','x')"}, {}},
        {"codes twice without an index: the first row",
         {misc,
          "INSERT INTO Misc VALUES('Structure','6'),('Signature','B'),('Signature','A'),('Structure','11'),"
          "('B-Date','2014-01-01'),('A-Date','2016-01-01'),('B-Date','2015-01-01')"},
         {"('B-Date','2013-01-01')"}},
        {"a signature that needs quoting, in any script",
         {misc, index,
          "INSERT INTO Misc VALUES('Structure','11'),('Signature','it''s Ünï ?1'),"
          "('it''s Ünï ?1-Date','2016-01-01')"},
         {"('it''s Ünï ?1-Date','2015-05-05')", "('it''s Ünï ?1-MergeFailed','x')"}},
        {"dates with spaces kept",
         {misc, "INSERT INTO Misc VALUES('Structure','11'),('Signature','A'),('A-Date',' 2016-01-01 ')"},
         {"('A-Date','')"}},
        {"no Misc table", {"CREATE TABLE Other(Code TEXT,Data TEXT)", "INSERT INTO Other VALUES('Structure','11')"},
         {"('-Date','2015-01-01')"}},
    };
    const std::string path = PathOf("Entries.twdb").string();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MiscOnlyLibrary(path, c.library);
        // Removes what the previous case added but keeps the three rows that belong to the working
        // database itself.
        ASSERT_EQ(m_Database->ExecuteCallback("DELETE FROM Misc WHERE Code NOT IN ('DefaultLocation','Structure',"
                                              "'MinorVersion')"),
                  0);
        for (const std::string& row : c.local)
            ASSERT_EQ(m_Database->ExecuteCallback(("INSERT INTO Misc VALUES" + row).c_str()), 0) << row;
        // The reads that pass true below look into the database attached under this name, those
        // that pass false into the working one.
        ASSERT_EQ(m_Database->ExecuteCallback("ATTACH DATABASE ? AS OTHER", {Text(path)}), 0);

        const SMiscTable& table = m_Database->GetMiscTable();
        const SMiscTable::LibraryEntries entries = table.ReadLibraryEntries();
        // What the reads of one entry each give.
        const SString signature = table.GetFileSignature(true);
        SString mergeFailed;
        // The failure is recorded in the working database, not in the library, hence false. For
        // signature A the code is 'A-MergeFailed'.
        table.QueryMiscByCode(mergeFailed, signature + SString(u"-") + ksMiscMergeFailed, false);
        EXPECT_EQ(entries.structure, table.GetStructureVersion(true));
        EXPECT_EQ(entries.signature, signature);
        if (entries.structure == 0)
        {
            // No library to merge: nothing more is read.
            EXPECT_TRUE(entries.date.IsEmpty() && entries.localDate.IsEmpty() && entries.mergeFailed.IsEmpty());
        }
        else
        {
            EXPECT_EQ(entries.date, table.GetFileInfo(signature, ksMiscDate, true));
            EXPECT_EQ(entries.localDate, table.GetFileInfo(signature, ksMiscDate, false));
            EXPECT_EQ(entries.mergeFailed, mergeFailed);
        }
        // The next case deletes the file and attaches a new one under the same name, which SQLite
        // refuses while the old one is attached.
        ASSERT_EQ(m_Database->ExecuteCallback("DETACH DATABASE OTHER"), 0);
    }
}

TEST_F(MergeTest, CheckComparesEachLibrarysDateWithTheOneRecorded)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> library; // the library's Misc rows besides its structure
        std::vector<std::string> local;   // rows of the working database's Misc
        // Whether the library stays in the list. A library can stay without calling for an update,
        // as an unchanged one does.
        bool kept;
        bool need;
    };
    // A failure counts only for the same version: with library date 2016-01-02 and recorded date
    // 2016-01-01, a failure of 2016-01-02 suppresses the update, one of 2016-01-01 does not. The
    // last rows drop a library whose date is missing or malformed, such as 30 February or one with
    // a trailing space, even if the recorded text is identical.
    const Case cases[] = {
        {"unchanged", {"('Signature','A')", "('A-Date','2016-01-01')"}, {"('A-Date','2016-01-01')"}, true, false},
        {"newer", {"('Signature','A')", "('A-Date','2016-01-02')"}, {"('A-Date','2016-01-01')"}, true, true},
        {"older", {"('Signature','A')", "('A-Date','2015-12-31')"}, {"('A-Date','2016-01-01')"}, true, false},
        {"never merged", {"('Signature','A')", "('A-Date','2016-01-01')"}, {}, true, true},
        {"a recorded date that is no date", {"('Signature','A')", "('A-Date','2016-01-01')"},
         {"('A-Date','2016-1-1')"}, true, true},
        {"a recorded date that is empty", {"('Signature','A')", "('A-Date','2016-01-01')"}, {"('A-Date','')"}, true,
         true},
        {"newer, but this version failed to merge", {"('Signature','A')", "('A-Date','2016-01-02')"},
         {"('A-Date','2016-01-01')", "('A-MergeFailed','2016-01-02')"}, true, false},
        {"newer than the version that failed", {"('Signature','A')", "('A-Date','2016-01-02')"},
         {"('A-Date','2016-01-01')", "('A-MergeFailed','2016-01-01')"}, true, true},
        {"never merged, this version failed", {"('Signature','A')", "('A-Date','2016-01-02')"},
         {"('A-MergeFailed','2016-01-02')"}, true, false},
        {"no signature: never told as failed", {"('-Date','2016-01-02')"},
         {"('-Date','2016-01-01')", "('-MergeFailed','2016-01-02')"}, true, true},
        {"no signature, unchanged", {"('-Date','2016-01-02')"}, {"('-Date','2016-01-02')"}, true, false},
        {"no date", {"('Signature','A')"}, {"('A-Date','2016-01-01')"}, false, false},
        {"a date that is no date", {"('Signature','A')", "('A-Date','2016-02-30')"}, {"('A-Date','2016-02-30')"},
         false, false},
        {"a date with a space, recorded the same", {"('Signature','A')", "('A-Date','2016-01-01 ')"},
         {"('A-Date','2016-01-01 ')"}, false, false},
    };
    const fs::path path = PathOf("A.twdb");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> statements = {"CREATE TABLE Misc(Code TEXT,Data TEXT)",
                                               "INSERT INTO Misc VALUES('Structure','11')"};
        for (const std::string& row : c.library)
            statements.push_back("INSERT INTO Misc VALUES" + row);
        MiscOnlyLibrary(path, statements);
        ASSERT_EQ(m_Database->ExecuteCallback("DELETE FROM Misc WHERE Code NOT IN ('DefaultLocation','Structure',"
                                              "'MinorVersion')"),
                  0);
        for (const std::string& row : c.local)
            ASSERT_EQ(m_Database->ExecuteCallback(("INSERT INTO Misc VALUES" + row).c_str()), 0) << row;

        // Built anew for each case, because the check removes entries from the list it is given.
        std::vector<SFileSpec> files = {SFileSpec(Text(path.string()))};
        EXPECT_EQ(m_Database->NeedToUpdateDatabase(files), c.need);
        EXPECT_EQ(files.size(), c.kept ? 1u : 0u);
    }
}

TEST_F(MergeTest, LibraryPathsAreBoundNotQuoted)
{
    // Pasted into a quoted SQL string, the apostrophe would end the string and the rest of the
    // folder name would be read as SQL. The merge succeeds only if the path is passed as a value.
    fs::create_directories(PathOf("it's; DETACH"));
    Library("it's; DETACH/A.twdb", "A", "2016-01-01", 100, "Quoted", 101);
    EXPECT_TRUE(m_Database->Update(true));
    EXPECT_EQ(CueName(100), "Quoted");
}

} // namespace

} // namespace libsql_database_merge_test
