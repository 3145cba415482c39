/*
 * Builds the small catalogue that the music search tests query, in a database file inside a
 * temporary folder. SetUp passes the fixture's database to WriteSearchCatalogue, which creates the
 * file, then its tables, then the rows. A test can add rows afterwards through Run or
 * AddSimilarCues, which work on that same open database. The SQL written here goes through RunOn,
 * which expects 0 from every statement.
 */
#include "library/SearchCatalogue.h"

namespace fixture {

namespace {

// ASSERT_EQ returns from this function alone: a failing statement skips the rest of its list and
// fails the test, but the caller carries on.
void RunOn(const SLibSQLDatabase& database, const std::vector<std::string>& statements)
{
    for (const std::string& statement : statements)
        ASSERT_EQ(database.ExecuteCallback(statement.c_str()), 0) << statement;
}

} // namespace

void SearchCatalogue::Run(const std::vector<std::string>& statements)
{
    RunOn(m_Database, statements);
}

void SearchCatalogue::SetUp()
{
    // m_Folder is declared before m_Database, so the database object is destroyed first and its
    // folder removed after it.
    WriteSearchCatalogue(m_Database, m_Folder.File("Local.twdb"));
}

void WriteSearchCatalogue(SLibSQLDatabase& database, const SFileSpec& file)
{
    ASSERT_EQ(database.Create(file, true), 0);
    ASSERT_TRUE(database.CreateTables());
    // Cues 104 and 109 both have "piano" in their description, so it is their libraries, not their
    // text, that must keep them out of a search for it. The UPDATEs come last because they can
    // only change rows that already exist.
    RunOn(database, {
        "INSERT INTO Libs(LibID,LibName,LicAgree,Hidden,ReleaseDate) VALUES"
        "(1,'Orchestral Colours','RQ',0,date('now','-15 days')),"
        "(2,'Urban Beats','KD',0,date('now','-2 months')),"
        "(3,'Secret Sessions','RQ',1,date('now','-5 months')),"
        "(4,'Hidden Treasures','RQ',1,date('now','-10 months')),"
        "(5,'Sound Effects Vol 1',NULL,0,date('now','-360 months'))",
        "INSERT INTO Cues(CueID,CueName,Type,IsMLM,IsConsumer,Intensity,Tempo,Tempo2,Description,Description2) VALUES"
        "(101,'Morning Light','Music',1,1,300,95,95,'gentle piano and strings at dawn','xyzzy'),"
        "(102,'Night Drive','Music',0,0,700,120.6,120.6,'100% pure energy',''),"
        "(103,'piano Etude','Music',0,0,450,60,60,'',''),"
        "(104,'Hidden Gem','Music',1,0,500,80,80,'piano',''),"
        "(105,'Secret Single','Music',0,0,200,95.4,95.4,'',''),"
        "(106,'Owned Hidden','Music',1,0,1000,0,0,'',''),"
        "(107,'Boom','SFX',0,1,900,0,0,'a big explosion',''),"
        "(108,'Crash','SFX',0,0,50,0,0,'glass on the Straße',''),"
        "(109,'Orphan','Music',0,0,500,100,100,'piano',''),"
        "(110,'Café Olé','Music',0,0,600,140,140,'it''s a sunny morning','')",
        "INSERT INTO Links VALUES(101,1),(102,2),(103,1),(103,3),(104,3),(105,3),(106,4),(107,5),(108,5),(110,2)",
        "INSERT INTO Words VALUES(1,'Piano','Instrument'),(2,'Strings','Instrument'),(3,'Calm','Style'),"
        "(4,'Synth','Instrument'),(5,'Drums','Instrument'),(6,'Dark','Style'),(7,'Explosion','Style'),"
        "(8,'C major','KeyMajor'),(9,'Trailer','Project'),(10,'Epic Series','Series')",
        "INSERT INTO WordLinks VALUES(101,1),(101,2),(101,3),(102,4),(102,5),(102,6),(103,1),(103,3),(104,1),"
        "(105,8),(106,9),(106,10),(107,7),(110,3)",
        "INSERT INTO Contribs VALUES(1,'Ann','Lee','Composer'),(2,'Bob','Stone','Composer'),"
        "(3,'','Music Co','Publisher'),(4,'Zoë','Ångström','Composer')",
        "INSERT INTO ContribLinks VALUES(101,1,'ASCAP',100,0),(102,1,'ASCAP',50,0),(102,2,'BMI',50,0),"
        "(103,3,'',0,0),(108,4,'STIM',100,0)",
        // The user's data: library 1 owned with its cues, library 4 owned, cue 105 bought singly.
        "UPDATE UserLibInfo SET IsOwned = 1 WHERE LibID IN (1,4)",
        "UPDATE UserCueInfo SET IsOwned = 1 WHERE CueID IN (101,103,106)",
        "UPDATE UserCueInfo SET IsOwned = 1, IsSingle = 1 WHERE CueID = 105",
        "UPDATE UserCueInfo SET IsFavorite = 1 WHERE CueID IN (102,106)",
        "UPDATE UserCueInfo SET UserNotes = 'for the beach scene' WHERE CueID = 110",
    });
}

void SearchCatalogue::AddSimilarCues()
{
    // The seven cues share kind and intensity and differ in name, library and keywords. 126 has
    // the highest id but the first name alphabetically, so sorting by name and by id give
    // different orders.
    Run({
        "INSERT INTO Cues(CueID,CueName,Type,IsMLM,Intensity) VALUES(120,'Alpha Theme','Music',0,500),"
        "(121,'Beta Theme','Music',0,500),(122,'Gamma Theme','Music',0,500),(123,'Delta Theme','Music',0,500),"
        "(124,'Epsilon Theme','Music',0,500),(125,'Zeta Theme','Music',0,500),(126,'Aardvark Theme','Music',0,500)",
        "INSERT INTO Links VALUES(120,1),(121,1),(122,1),(123,1),(124,2),(125,5),(126,1)",
    });
    // The base catalogue ends at word 10, so new ids start at 11.
    for (long word = 11; word <= 18; ++word)
        Run({"INSERT INTO Words VALUES(" + std::to_string(word) + ",'Mood " + std::to_string(word) + "','Style')"});
    // Each cue is linked to the words from 11 up to lastWord: 121 stops at 17 and gets seven, 123
    // stops at 15 and gets five.
    const struct
    {
        long cue;
        long lastWord;
    } shared[] = {{120, 18}, {121, 17}, {122, 16}, {123, 15}, {124, 18}, {125, 18}, {126, 16}};
    for (const auto& s : shared)
        for (long word = 11; word <= s.lastWord; ++word)
            Run({"INSERT INTO WordLinks VALUES(" + std::to_string(s.cue) + "," + std::to_string(word) + ")"});
}

} // namespace fixture
