/*
 * Checks what the library database answers about cues, words, contributors, files, libraries,
 * purchase options, locations and crashed drivers. The fixture writes a catalogue with known rows,
 * merges it into a local database and adds the user's own rows, so the expected values can be
 * worked out by hand from the INSERT statements. Several tests run a table of cases and turn the
 * results into plain strings before comparing. GoogleTest builds the fixture anew for each test,
 * so a test may write to the database without affecting another. The last two tests do without the
 * fixture: one builds its own ownership data, the other works on record classes alone.
 */
#include <gtest/gtest.h>

#include "library/LibraryFixture.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace libsql_database_queries_test
{
using namespace fixture;

namespace {

using Pairs = std::vector<std::pair<std::string, long>>;

// Turns the names into UTF-8 strings, so that results compare with literals and print readably on
// a failure. Order and ids stay as they are, which lets the tests check sorting too.
Pairs Plain(const std::vector<std::pair<SString, long>>& pairs)
{
    Pairs out;
    for (const auto& pair : pairs)
        out.emplace_back(Utf8(pair.first), pair.second);
    return out;
}

/**
 * A small catalogue merged from one library database: three libraries (Beta hidden), music
 * and sound-effect cues, words of every type, contributors with and without shares, main
 * and layer files, purchase options, and the user's locations, singles and ownership.
 */
class QueriesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Cue 13 is linked to libraries 1 and 2, of which 2 is hidden, so it shows what hiding
        // does to a cue that is also in a visible library. The volume names DISC_1 and DISCX1
        // differ just where a LIKE pattern would take "_" for any character.
        MakeLibrary(m_Folder.Path() / "Catalogue.twdb", "CAT", "2020-01-01",
                    {
                        "INSERT INTO Libs(LibID,LibName,VolName,BlockingFilename,LicAgree,LicAgreePurchase,Hidden) "
                        "VALUES(1,'Alpha','ALPHA','alpha','KD','RQ',0),(2,'Beta','BETA','beta','KD','RQ',1),"
                        "(3,'Gamma','DISC_1','gamma','9Ember','RQ',0),(4,'Delta','DISCX1','delta','KD','RQ',0)",
                        "INSERT INTO Cues(CueID,CueName,Type,Tempo,Tempo2,Intensity) VALUES"
                        "(10,'Morning','Music',120.5,120.5,300),(11,'Night','Music',90,90,700),"
                        "(12,'Boom','SFX',0,0,1000),(13,'Shared','Music',100,100,300)",
                        "INSERT INTO Links VALUES(10,1),(11,1),(13,1),(13,2),(12,3)",
                        "INSERT INTO Words VALUES(1,'Piano','Instrument'),(2,'C major','KeyMajor'),"
                        "(3,'Jazz','Style'),(4,'Series A','Series'),(5,'Film','Project')",
                        "INSERT INTO WordLinks VALUES(10,1),(10,3),(11,1),(11,2),(12,4),(13,5)",
                        "INSERT INTO Contribs VALUES(1,'Ann','Lee','Composer'),(2,'Bob','Stone','Composer'),"
                        "(3,'','Music Co','Publisher'),(4,'Cy','','Composer')",
                        "INSERT INTO ContribLinks VALUES(10,1,'ASCAP',60,0),(10,2,'BMI',40,0),(10,3,'PRS',0,0),"
                        "(11,1,'',NULL,0),(11,2,'',NULL,0),(12,4,'',NULL,0),(13,1,'ASCAP',25,1)",
                        "INSERT INTO Files(CueID,CDPath,Filename,LayerName,OrderNum,Rate) VALUES"
                        "(10,'/a/m44','Morning.WAV',NULL,NULL,44),(10,'/a/m48','Morning48.WAV',NULL,NULL,48),"
                        "(11,'/a/n','Night.wav',NULL,NULL,22),(11,'/a/nd','Night Drums.wav','Drums',2,22),"
                        "(11,'/a/nb','Night Bass.wav','Bass',1,22)",
                        "INSERT INTO Purchase2 VALUES(10,NULL,'Cue','S10','u10',2.0),(NULL,1,'Album','SA','ua',20.0),"
                        "(NULL,3,'Gamma','SG','ug',5.0)",
                        "INSERT INTO Purchase VALUES(10,NULL,'Cue','S10','u10',2.0)",
                    });
        bool changed = false;
        // The local database has to be open, with its structure in place, before Update can merge
        // the catalogue that lies beside it.
        ASSERT_TRUE(m_Database.OpenAndCheckStructure(m_Folder.File("Local.twdb"), changed));
        ASSERT_TRUE(m_Database.Update(changed));
        // User rows come after the merge, because a cue's UserCueInfo row is added when the cue
        // arrives; an UPDATE of a row that isn't there changes nothing and still reports success.
        // Location 1 exists by then, hence the ids from 2. Cues 10 and 13 end up on online
        // location 2, cue 11 on offline location 3, and cue 12 is given none.
        ASSERT_EQ(m_Database.ExecuteCallback(
                      "INSERT INTO Locations VALUES(2,'/music','Music',1,1,0,0),(3,'/offline','Offline',0,1,1,1);"
                      "UPDATE UserCueInfo SET LocationID = 2 WHERE CueID = 10;"
                      "UPDATE UserCueInfo SET LocationID = 3 WHERE CueID = 11;"
                      "UPDATE UserCueInfo SET LocationID = 2, IsSingle = 1 WHERE CueID = 13;"),
                  0);
    }

    // Declared first, so it is destroyed last: the database object goes before the folder that
    // holds its file.
    TempFolder m_Folder;
    SLibSQLDatabase m_Database;
};

TEST_F(QueriesTest, CountsAndFileNames)
{
    EXPECT_EQ(m_Database.QueryNumCuesByLibraryId(1), 3u);
    EXPECT_EQ(m_Database.QueryNumLocalCuesByLibraryId(1), 2u); // 10 and 13 lie on the online location
    // Cue 13 is the one cue with IsSingle = 1, and it lies on online location 2, so the total and
    // the local count agree.
    EXPECT_EQ(m_Database.QueryNumCuesBySingles(), 1u);
    EXPECT_EQ(m_Database.QueryNumLocalCuesBySingles(), 1u);
    EXPECT_EQ(m_Database.QueryNumCuesByLibraryId(99), 0u);

    // A cue of 0 stands for no match. Night Bass.wav is stored for cue 11 but has a LayerName, and
    // a layer does not identify its cue.
    const struct
    {
        const char* name;
        long cue;
    } names[] = {{"MORNING.wav", 10}, {"night.WAV", 11}, {"Night Bass.wav", 0}, {"Unknown.wav", 0}};
    for (const auto& c : names)
    {
        // No case expects -1, so a 0 afterwards shows that the query wrote it.
        long cue = -1;
        EXPECT_EQ(m_Database.QueryCueIdByFileName(cue, Text(c.name)), 0);
        EXPECT_EQ(cue, c.cue) << c.name;
    }
}

TEST_F(QueriesTest, ValuesOfASetOfCues)
{
    const std::list<long> cues = {10, 11, 12, 13};
    // The expected lists run by word, not by id: C major (2) comes before Film (5) and Jazz (3).
    // Piano is linked to cues 10 and 11 but is listed once.
    const struct
    {
        SLibSQLDatabase::eWordType type;
        Pairs expected;
    } words[] = {
        {SLibSQLDatabase::eWordAll, {{"C major", 2}, {"Film", 5}, {"Jazz", 3}, {"Piano", 1}, {"Series A", 4}}},
        {SLibSQLDatabase::eWordInstrument, {{"Piano", 1}}},
        {SLibSQLDatabase::eWordKey, {{"C major", 2}}},
        {SLibSQLDatabase::eWordStyle, {{"Jazz", 3}}},
        {SLibSQLDatabase::eWordKeyOrStyle, {{"C major", 2}, {"Jazz", 3}}},
        {SLibSQLDatabase::eWordSeries, {{"Series A", 4}}},
        {SLibSQLDatabase::eWordProject, {{"Film", 5}}},
    };
    // The stale pair, and later the result of the case before, must be gone after a call: the
    // query replaces the content of the vector and does not append.
    std::vector<std::pair<SString, long>> pairs{{u"stale", 0}};
    for (const auto& c : words)
    {
        EXPECT_EQ(m_Database.QueryWordsForCues(pairs, c.type, cues), 0);
        EXPECT_EQ(Plain(pairs), c.expected) << c.type;
    }
    // An empty set of cues means no words, not the words of the whole catalogue.
    EXPECT_EQ(m_Database.QueryWordsForCues(pairs, SLibSQLDatabase::eWordAll, {}), 0);
    EXPECT_TRUE(pairs.empty());

    m_Database.QueryContributorsForCues(pairs, SLibSQLDatabase::eContributorComposer, cues);
    // Names read "last, first" and are sorted that way. The comma goes when one part is empty: Cy
    // has no last name, Music Co no first name.
    EXPECT_EQ(Plain(pairs), (Pairs{{"Cy", 4}, {"Lee, Ann", 1}, {"Stone, Bob", 2}}));
    m_Database.QueryContributorsForCues(pairs, SLibSQLDatabase::eContributorPublisher, cues);
    EXPECT_EQ(Plain(pairs), (Pairs{{"Music Co", 3}}));

    std::list<long> values;
    m_Database.QueryIntensityForCues(values, cues);
    // Cues 10 and 13 both have intensity 300, which is listed once.
    EXPECT_EQ(values, (std::list<long>{300, 700, 1000}));
    m_Database.QueryTemposForCues(values, {10, 11});
    // The tempo 120.5 of cue 10 comes back as the whole number 120, and the list runs upwards
    // although cue 10 is named first.
    EXPECT_EQ(values, (std::list<long>{90, 120}));

    // The hidden library is listed once the user owns it.
    m_Database.QueryLibsForCues(pairs, {12, 13});
    EXPECT_EQ(Plain(pairs), (Pairs{{"Alpha", 1}, {"Gamma", 3}}));
    ASSERT_EQ(m_Database.SetLibOwned(2, true), 0);
    m_Database.QueryLibsForCues(pairs, {12, 13});
    EXPECT_EQ(Plain(pairs), (Pairs{{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}}));
}

TEST_F(QueriesTest, ContributorLinesOfACue)
{
    // A star marks a share that was worked out, not stored. Cue 10 has three contributors and
    // Music Co has share 0, so its line gets 100 / 3 = 33; the two composers of cue 11 have NULL
    // shares and get 100 / 2 = 50 apiece. A sole contributor without a share, as for cue 12, gets
    // 100 with no star. The 1 in the last column of cue 13's ContribLinks row adds "Arr.", and an
    // empty affiliation drops its brackets.
    const struct
    {
        long cue;
        SLibSQLDatabase::eContributorType type;
        std::string text;
    } cases[] = {
        {10, SLibSQLDatabase::eContributorComposer, "Ann Lee (ASCAP) 60%\nBob Stone (BMI) 40%\n"},
        {10, SLibSQLDatabase::eContributorAll, "Ann Lee (ASCAP) 60%\nBob Stone (BMI) 40%\nMusic Co (PRS) 33%*\n"},
        {11, SLibSQLDatabase::eContributorComposer, "Ann Lee 50%*\nBob Stone 50%*\n"},
        {12, SLibSQLDatabase::eContributorComposer, "Cy 100%\n"},
        {13, SLibSQLDatabase::eContributorComposer, "Ann Lee Arr. (ASCAP) 25%\n"},
        {99, SLibSQLDatabase::eContributorComposer, ""},
    };
    for (const auto& c : cases)
    {
        // The text starts out filled, so cue 99, which has no contributors, shows that the call
        // empties it.
        SString text(u"stale");
        EXPECT_EQ(m_Database.QueryContributorsForCue(text, c.type, c.cue), 0);
        EXPECT_EQ(Utf8(text), c.text) << c.cue;
    }

    std::vector<SString> names, affiliations, shares;
    // This overload fills three parallel vectors: index 1 must speak of the same person in all of
    // them.
    m_Database.QueryContributorsForCue(names, affiliations, shares, SLibSQLDatabase::eContributorComposer, 10);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(Utf8(names[1]) + "|" + Utf8(affiliations[1]) + "|" + Utf8(shares[1]), "Bob Stone|BMI|40%");
    std::list<long> ids{7};
    m_Database.QueryContributorsForCue(ids, SLibSQLDatabase::eContributorAll, 10);
    EXPECT_EQ(ids, (std::list<long>{1, 2, 3}));
}

TEST_F(QueriesTest, FilesOfACue)
{
    // Files are written as name:rate class:layer name. The stored rates 22, 44 and 48 come back as
    // classes 1, 2 and 3. Cue 10 lists its 48 file first though it was inserted second, so the
    // higher rate leads. The layers of cue 11 come as Bass (OrderNum 1) and Drums (2), against
    // their order of insertion.
    const struct
    {
        long cue;
        SLibSQLDatabase::eScope scope;
        std::vector<std::string> files;
    } cases[] = {
        {10, SLibSQLDatabase::eScopeAll, {"Morning48.WAV:3:", "Morning.WAV:2:"}},
        {10, SLibSQLDatabase::eScopeLayers, {}},
        {11, SLibSQLDatabase::eScopeMain, {"Night.wav:1:"}},
        {11, SLibSQLDatabase::eScopeLayers, {"Night Bass.wav:1:Bass", "Night Drums.wav:1:Drums"}},
    };
    for (const auto& c : cases)
    {
        std::vector<SCueFilePtr> files;
        EXPECT_EQ(m_Database.QueryFilesForCue(files, c.cue, c.scope), 0);
        std::vector<std::string> seen;
        for (const SCueFilePtr& file : files)
        {
            EXPECT_EQ(file->m_CueID, c.cue);
            // The LayerName of a main file is NULL in the table and reads as empty text, so its
            // entry ends with the second colon.
            seen.push_back(Utf8(file->m_FileName) + ":" + std::to_string(file->m_RateClass) + ":" +
                           Utf8(file->m_LayerName));
        }
        EXPECT_EQ(seen, c.files) << c.cue << " scope " << c.scope;
    }
}

TEST_F(QueriesTest, LibraryRecords)
{
    SLibraryInfo library;
    ASSERT_EQ(m_Database.QueryLibById(library, 1), 0);
    EXPECT_EQ(library.GetLibraryID(), 1);
    EXPECT_EQ(Utf8(library.GetLibraryName()), "Alpha");
    EXPECT_EQ(Utf8(library.GetLicenseCode()) + Utf8(library.GetPurchaseLicenseCode()), "KDRQ");
    EXPECT_FALSE(library.IsOwned());

    // Names are matched without regard to case; "%" and "_" match only themselves.
    const struct
    {
        const char* name;
        bool byVolume;
        // An id of 0 means not found. Taken as a LIKE pattern, disc_1 would also fit DISCX1, and
        // _ETA would fit BETA. Library 2 is hidden and is still found by its volume name.
        long library;
    } cases[] = {{"ALPHA", false, 1}, {"Gamma", false, 3}, {"disc_1", true, 3}, {"discx1", true, 4},
                 {"DISC%", true, 0},  {"_ETA", true, 0},   {"beta", true, 2}};
    for (const auto& c : cases)
    {
        // A fresh record per case, so that an id left by the case before can't pass for a match. A
        // name without a match is no error: the call returns 0 all the same.
        SLibraryInfo found;
        EXPECT_EQ(c.byVolume ? m_Database.QueryLibByVolumeName(found, Text(c.name))
                             : m_Database.QueryLibByEnablerName(found, Text(c.name)),
                  0);
        EXPECT_EQ(found.GetLibraryID(), c.library) << c.name;
    }

    m_Database.SetLibOwned(3, true);
    // The vector starts with one blank record. With false the query appends, so library 3 lands at
    // index 1 and the size is 2; with true it empties the vector first, and the size falls to 1.
    std::vector<SLibraryInfo> owned(1);
    m_Database.QueryLibsOwned(owned, false);
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(owned[1].GetLibraryID(), 3);
    EXPECT_TRUE(owned[1].IsOwned());
    m_Database.QueryLibsOwned(owned, true);
    EXPECT_EQ(owned.size(), 1u);
}

TEST_F(QueriesTest, PurchaseOptionsOfACue)
{
    // Options are written as cue:library:URL:price, with 0 for the id that the row leaves NULL.
    // Cue 10 gets its own option and the album option of library 1, which holds it; a minimum of
    // 5.0 drops the one at 2.0. Cue 12 has no option of its own and gets that of library 3. The
    // library options are stored in Purchase2 but not in Purchase, so the answer must come from
    // Purchase2.
    const struct
    {
        long cue;
        double minimum;
        std::vector<std::string> options;
    } cases[] = {
        {10, 0.0, {"10:0:u10:2.0", "0:1:ua:20.0"}},
        {10, 5.0, {"0:1:ua:20.0"}},
        {12, 0.0, {"0:3:ug:5.0"}},
        {99, 0.0, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<SPurchaseInfo> options;
        EXPECT_EQ(m_Database.QueryPurchase2ById(options, c.cue, c.minimum), 0);
        std::vector<std::string> seen;
        for (const SPurchaseInfo& option : options)
            seen.push_back(std::to_string(option.GetCueID()) + ":" + std::to_string(option.GetLibraryID()) + ":" +
                           Utf8(option.GetURL()) + ":" + Utf8(option.GetPrice()));
        EXPECT_EQ(seen, c.options) << c.cue << " from " << c.minimum;
    }
}

TEST_F(QueriesTest, LocationsAreWrittenAndReadBack)
{
    std::vector<SLocationInfo> locations;
    ASSERT_EQ(m_Database.QueryLocations(locations), 0);
    ASSERT_EQ(locations.size(), 3u);
    // Location 1 is the row that a new database already holds, and it is the default until
    // SetDefaultLocation names another.
    EXPECT_TRUE(locations[0].IsDefault());
    EXPECT_FALSE(locations[1].IsDefault());
    // Location 3 is stored with IsWritable 1 and Flags 1 and still reads back as read-only, so
    // IsWritable alone does not decide this.
    EXPECT_TRUE(locations[2].IsReadOnly());
    EXPECT_TRUE(locations[2].IsOldStyle());
    EXPECT_FALSE(locations[2].IsOnline());

    SLocationInfo added;
    added.SetFolder(SFileSpec(Text(m_Folder.Path().string()), true));
    // The name holds both LIKE wildcards and a quote: it has to be stored as typed and found as
    // plain text.
    added.SetRefName(u"100% it's_mine");
    EXPECT_TRUE(added.IsOnline());
    ASSERT_EQ(m_Database.AddLocation(added), 0);

    SLocationInfo found;
    ASSERT_EQ(m_Database.QueryLocationByRefName(found, u"100% IT'S_MINE"), 0);
    EXPECT_EQ(found.GetLocationID(), 4);
    // rfind from position 0 tests for a prefix, which leaves room for an ending such as a
    // separator after the folder.
    EXPECT_EQ(Utf8(found.GetFolder().GetPath()).rfind(m_Folder.Path().string(), 0), 0u);
    // As a pattern this would match the stored name, with "_" standing for "%" and "%" for "_". As
    // plain text it finds nothing, and the id 4 of the earlier hit is reset to 0.
    EXPECT_EQ(m_Database.QueryLocationByRefName(found, u"100_ it's%mine"), 0);
    EXPECT_EQ(found.GetLocationID(), 0);
    EXPECT_EQ(m_Database.QueryLocationByPath(found, u"/music"), 0);
    EXPECT_EQ(found.GetLocationID(), 2);

    ASSERT_EQ(m_Database.SetDefaultLocation(2), 0);
    ASSERT_EQ(m_Database.QueryLocationByDefault(found), 0);
    EXPECT_EQ(found.GetLocationID(), 2);
    // Unlike a search without a match, an id of 0 is refused with 1 and the record stays as it
    // was. The update below relies on that, since it writes the record still held in found.
    EXPECT_EQ(m_Database.QueryLocationById(found, 0), 1);
    EXPECT_EQ(found.GetLocationID(), 2);

    found.SetOnline(false);
    found.SetReadOnly(true);
    ASSERT_EQ(m_Database.UpdateLocation(found), 0);
    // Asks for online locations that are not of the old style: 2 has just gone offline and 3 is
    // old style.
    m_Database.QueryLocationByOldStyleOnline(locations, false);
    EXPECT_EQ(locations.size(), 2u); // locations 1 and 4
    m_Database.QueryLocationByOldStyle(locations, true);
    EXPECT_EQ(locations.size(), 1u);

    // Cues 10 and 13 were on location 2. Removing it must leave no cue that names it and no cue
    // with a path.
    ASSERT_EQ(m_Database.RemoveLocation(2), 0);
    EXPECT_EQ(Value(m_Database, "SELECT COUNT() FROM UserCueInfo WHERE LocationID = 2 OR Path != ''"), "0");
    m_Database.QueryLocationOnline(locations);
    EXPECT_EQ(locations.size(), 2u);
}

TEST_F(QueriesTest, UserWritesAreReadBackAsTyped)
{
    // The quotes, wildcards and semicolons have to come back as text and must not work as SQL.
    const std::string notes = "It's \"100%\" my_note; DROP TABLE Cues; --";
    EXPECT_EQ(m_Database.SetUserNotes(10, Text(notes)), 0);
    EXPECT_EQ(m_Database.SetLicenseCode(10, u"9Ember"), 0);
    EXPECT_EQ(m_Database.SetFavorite(10, true), 0);
    EXPECT_EQ(Value(m_Database, "SELECT UserNotes FROM UserCueInfo WHERE CueID = 10"), notes);
    // The two columns are joined as text: 1 for the favourite and 9Ember for the code give
    // 19Ember.
    EXPECT_EQ(Value(m_Database, "SELECT IsFavorite || CueLicAgree FROM UserCueInfo WHERE CueID = 10"), "19Ember");

    // The four setters refuse ids of 0 and below with code 1.
    for (const long bad : {0L, -3L})
    {
        EXPECT_EQ(m_Database.SetUserNotes(bad, u"x"), 1);
        EXPECT_EQ(m_Database.SetFavorite(bad, true), 1);
        EXPECT_EQ(m_Database.SetLicenseCode(bad, u"x"), 1);
        EXPECT_EQ(m_Database.SetLibOwned(bad, true), 1);
    }

    // Ownership of a library passes to its cues: 10, 11 and 13 are linked to library 1, while cue
    // 12, in library 3, stays at 0.
    ASSERT_EQ(m_Database.SetLibOwned(1, true), 0);
    EXPECT_EQ(Column(m_Database, "SELECT CueID || ':' || IsOwned FROM UserCueInfo ORDER BY CueID"),
              (std::vector<std::string>{"10:1", "11:1", "12:0", "13:1"}));
    SString value;
    // The merge records the date of the library database under its signature followed by "-Date".
    EXPECT_EQ(m_Database.QueryMiscByCode(value, u"CAT-Date"), 0);
    EXPECT_EQ(Utf8(value), "2020-01-01");
}

TEST_F(QueriesTest, CrashedDriverList)
{
    std::vector<SString> names{u"stale"};
    // The result tells whether the list has entries; the vector is emptied even when there are
    // none.
    EXPECT_FALSE(m_Database.QueryBlacklistDrivers(names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(m_Database.QueryBlacklistDriverExists(u"ALSA"));
    // Removing a name that is not listed counts as success.
    EXPECT_TRUE(m_Database.RemoveBlacklistDriver(u"ALSA"));

    EXPECT_TRUE(m_Database.AddBlacklistDriver(u"ALSA"));
    // A name already listed is refused, and the count of 2 below shows that no second row was
    // written.
    EXPECT_FALSE(m_Database.AddBlacklistDriver(u"ALSA"));
    EXPECT_TRUE(m_Database.AddBlacklistDriver(u"JACK's"));
    EXPECT_TRUE(m_Database.QueryBlacklistDriverExists(u"JACK's"));
    EXPECT_TRUE(m_Database.QueryBlacklistDrivers(names));
    EXPECT_EQ(names.size(), 2u);
    m_Database.RemoveBlacklistDriver(u"ALSA");
    EXPECT_FALSE(m_Database.QueryBlacklistDriverExists(u"ALSA"));
    m_Database.ClearBlacklistDrivers();
    EXPECT_FALSE(m_Database.QueryBlacklistDrivers(names));
}

TEST(LibraryOwnership, DerivedFromTheCuesFound)
{
    // Libraries A (1) and B (2) both hold the owned cues 100 to 102; A has 3 of its 4 cues
    // owned, B 3 of its 10. No owned cue lies in one library only.
    TempFolder folder;
    SLibSQLDatabase database;
    bool changed = false;
    ASSERT_TRUE(database.OpenAndCheckStructure(folder.File("Local.twdb"), changed));
    std::string sql = "INSERT INTO Libs(LibID,LibName,Hidden) VALUES(1,'A',0),(2,'B',0);"
                      "INSERT INTO Links VALUES(100,1),(100,2),(101,1),(101,2),(102,1),(102,2),(103,1);";
    // Cues 200 to 206 bring library 2 to its ten links: three shared with library 1 and seven of
    // its own.
    for (int cue = 200; cue < 207; ++cue)
        sql += "INSERT INTO Links VALUES(" + std::to_string(cue) + ",2);";
    for (const int cue : {100, 101, 102, 103, 200, 201, 202, 203, 204, 205, 206})
        sql += "INSERT INTO Cues(CueID) VALUES(" + std::to_string(cue) + ");";
    // Has to follow the inserts into Cues, since those create the UserCueInfo rows that are
    // changed here.
    sql += "UPDATE UserCueInfo SET IsOwned = 1 WHERE CueID IN (100, 101, 102);";
    ASSERT_EQ(database.ExecuteCallback(sql.c_str()), 0);

    EXPECT_EQ(database.SetLibsOwnedBasedOnCuesOwned(), 0);
    // Library 1 has 3 of 4 cues owned, 75%, and becomes owned. For library 2 the same three cues
    // are 30% of its ten, which does not suffice.
    EXPECT_EQ(Column(database, "SELECT LibID || ':' || IsOwned FROM UserLibInfo ORDER BY LibID"),
              (std::vector<std::string>{"1:1", "2:0"}));
    // The fourth is cue 103, which becomes owned along with library 1; the seven cues found in
    // library 2 alone stay as they were.
    EXPECT_EQ(Value(database, "SELECT COUNT() FROM UserCueInfo WHERE IsOwned = 1"), "4");
}

TEST(LibraryRecords, FormatNamesAndCopies)
{
    // Formats 0 to 6 have names, and each must survive the way to text and back; 7 lies past the
    // end and gives empty text.
    for (int format = 0; format <= 6; ++format)
    {
        const SString name = FormatToString(static_cast<eFormatType>(format));
        EXPECT_FALSE(name.IsEmpty());
        EXPECT_EQ(StringToFormat(name), format);
    }
    EXPECT_EQ(Utf8(FormatToString(eFormatUserFile)), "User File");
    EXPECT_TRUE(FormatToString(static_cast<eFormatType>(7)).IsEmpty());
    EXPECT_EQ(StringToFormat(u"44K"), eFormatUndefined);

    SPurchaseInfo option;
    option.SetCueID(u"12");
    // Empty text leaves the id at 12 instead of setting it to 0.
    option.SetCueID(SString());
    EXPECT_EQ(option.GetCueID(), 12);

    SLibraryInfo library;
    library.SetLibraryID(5);
    library.SetCachedNumCues(9);
    const SLibraryInfo copy(library);
    EXPECT_EQ(copy.GetLibraryID(), 5);
    // The copy constructor takes over the id but resets the cached count to -1, while the
    // assignment below carries the 9 across. Code that copies records has to know which of the two
    // it uses.
    EXPECT_EQ(copy.GetCachedNumCues(), -1);
    SLibraryInfo assigned;
    assigned = library;
    EXPECT_EQ(assigned.GetCachedNumCues(), 9);
}

} // namespace

} // namespace libsql_database_queries_test
