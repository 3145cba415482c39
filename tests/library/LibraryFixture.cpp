/*
 * Makes scratch folders and SQLite library files for the tests, and reads databases back as text.
 * MakeLibrary fills a file in the current layout, often from CueRows, while MakeStructure4Library
 * and MakeWorkingDatabase produce older layouts. Column is the common reader beneath Value and
 * SchemaNames. The makers use fatal assertions, which return only from the maker itself, so the
 * calling test runs on after a failure unless it checks for one.
 */
#include "library/LibraryFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <unistd.h>

namespace fixture {

namespace {

/** Memory-backed when the system has it: the tests commit often. */
fs::path TestRoot()
{
    // With an error code the check returns false instead of throwing when the folder cannot be
    // examined.
    std::error_code error;
    return fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

} // namespace

TempFolder::TempFolder()
{
    // The process ID keeps test programs running at once apart, the clock guards against a reused
    // ID, and the counter separates folders made in the same tick.
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    m_Path = TestRoot() /
             ("tw-library-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
              std::to_string(counter++));
    fs::create_directories(m_Path);
}

TempFolder::~TempFolder()
{
    // The error code keeps a failed removal from throwing out of the destructor; what could not be
    // removed stays behind.
    std::error_code error;
    fs::remove_all(m_Path, error);
}

SFileSpec TempFolder::File(const std::string& relative) const
{
    return SFileSpec(Text((m_Path / relative).string()));
}

SString Text(const std::string& utf8)
{
    SString text;
    text.AssignMultiByteString(utf8.c_str());
    return text;
}

namespace {

// Runs once for each row. Returning 0 asks for the next row, and a null is stored as "<null>" so
// that it differs from an empty text.
int CollectFirstColumn(void* context, int count, char** values, char**)
{
    auto* out = static_cast<std::vector<std::string>*>(context);
    out->push_back(count > 0 && values[0] ? values[0] : "<null>");
    return 0;
}

} // namespace

std::vector<std::string> Column(const SSQLDatabase& database, const std::string& sql)
{
    std::vector<std::string> out;
    const long code = database.ExecuteCallback(sql.c_str(), &CollectFirstColumn, &out);
    // A non-fatal check, as a fatal one cannot be used in a function that returns a value; after a
    // failure the caller gets the rows collected so far.
    EXPECT_EQ(code, 0) << sql;
    return out;
}

std::string Value(const SSQLDatabase& database, const std::string& sql)
{
    // No rows and an empty text both give "", while a null gives "<null>"; rows after the first
    // are ignored.
    const std::vector<std::string> values = Column(database, sql);
    return values.empty() ? "" : values.front();
}

std::vector<std::string> SchemaNames(const SSQLDatabase& database, const std::string& type)
{
    // SQLite's own objects are left out, and the sorting lets a test compare the result with a
    // fixed list.
    return Column(database, "SELECT name FROM sqlite_master WHERE type = '" + type +
                                "' AND name NOT LIKE 'sqlite_%' ORDER BY name");
}

void MakeLibrary(const fs::path& file, const std::string& signature, const std::string& date,
                 const std::vector<std::string>& inserts)
{
    SLibSQLDatabase database;
    const SFileSpec target(Text(file.string()));
    ASSERT_EQ(database.Create(target, true), 0);
    ASSERT_TRUE(database.CreateTables());
    ASSERT_EQ(database.GetMiscTable().SetMiscByCode(Text(signature), u"Signature"), 0);
    // The date's code is built from the signature: "DEL" stores its date under "DEL-Date". An
    // empty date leaves the row out altogether.
    if (!date.empty())
    {
        ASSERT_EQ(database.GetMiscTable().SetMiscByCode(Text(date), Text(signature + "-Date")), 0);
    }
    for (const std::string& insert : inserts)
        ASSERT_EQ(database.ExecuteCallback(insert.c_str()), 0) << insert;
}

// Rows that cues share use INSERT OR IGNORE, so the lists of several cues can go into one file;
// the cue's own rows use a plain INSERT. For cue 7, library 3 and the name "Rain", the file row
// has '/disc/Rain.wav' and 'Rain.WAV', and both purchase rows have 'SKU7' and 'u7'. The name is
// put into the SQL as it is, so an apostrophe in it must come doubled.
std::vector<std::string> CueRows(long cueID, long libID, const std::string& name)
{
    const std::string cue = std::to_string(cueID);
    const std::string lib = std::to_string(libID);
    return {
        "INSERT OR IGNORE INTO Libs(LibID,LibName,Hidden,ReleaseDate) VALUES(" + lib + ",'Library " + lib +
            "',0,'2010-01-01')",
        "INSERT INTO Cues(CueID,CueName,Type,IsMLM) VALUES(" + cue + ",'" + name + "','Music',0)",
        "INSERT INTO Links VALUES(" + cue + "," + lib + ")",
        "INSERT OR IGNORE INTO Words VALUES(1,'Piano','Instrument')",
        "INSERT INTO WordLinks VALUES(" + cue + ",1)",
        "INSERT OR IGNORE INTO Contribs VALUES(1,'Ann','Composer','Composer')",
        "INSERT INTO ContribLinks VALUES(" + cue + ",1,'ASCAP',100,0)",
        "INSERT INTO Files(CueID,CDPath,Filename,Rate) VALUES(" + cue + ",'/disc/" + name + ".wav','" + name +
            ".WAV',44)",
        "INSERT INTO Purchase2(CueID,LibID,SKU,URL,Price) VALUES(" + cue + ",NULL,'SKU" + cue + "','u" + cue +
            "',1.5)",
        "INSERT INTO Purchase(CueID,LibID,SKU,URL,Price) VALUES(" + cue + ",NULL,'SKU" + cue + "','u" + cue +
            "',1.5)",
    };
}

// Writes its tables by hand through the plain database class, because CreateTables would make the
// current layout. File rows sit in OldFiles and prices in AppPurchase here, and Libs has no Hidden
// or ReleaseDate column.
void MakeStructure4Library(const fs::path& file, const std::string& signature, const std::string& date)
{
    SSQLDatabase database;
    ASSERT_EQ(database.Create(SFileSpec(Text(file.string())), true), 0);
    const char* statements[] = {
        "CREATE TABLE Misc(Code TEXT,Data TEXT)",
        "CREATE TABLE Cues(CueID INTEGER PRIMARY KEY,CueName TEXT,Type TEXT,Description TEXT,Description2 TEXT,"
        "Lyrics TEXT,Company TEXT,Tempo FLOAT,Tempo2 FLOAT,Intensity INTEGER,PreviewURL TEXT,IsMLM INTEGER,"
        "IsConsumer INTEGER)",
        "CREATE TABLE Libs(LibID INTEGER PRIMARY KEY,LibName TEXT,Description TEXT,Company TEXT,VolName TEXT,"
        "Series TEXT,IsMLM INTEGER,BlockingFilename TEXT,BlockingURL TEXT,LicAgree TEXT,LicenseFree INTEGER)",
        "CREATE TABLE Links(LinkCueID INTEGER,LinkLibID INTEGER)",
        "CREATE TABLE Words(WordID INTEGER PRIMARY KEY,Word TEXT,Type TEXT)",
        "CREATE TABLE WordLinks(LinkCueID INTEGER,LinkWordID INTEGER)",
        "CREATE TABLE Contribs(ContribID INTEGER PRIMARY KEY,FirstName TEXT,LastName TEXT,Type TEXT)",
        "CREATE TABLE ContribLinks(LinkCueID INTEGER,LinkContribID INTEGER,Afil TEXT,Percent FLOAT)",
        "CREATE TABLE OldFiles(CueID INTEGER,CDPath TEXT,Filename TEXT,LayerName TEXT,OrderNum INTEGER,Rate INTEGER)",
        "CREATE TABLE AppPurchase(CueID INTEGER,LibID INTEGER,Description TEXT,SKU TEXT,URL TEXT,Price FLOAT)",
        "INSERT INTO Misc VALUES('Structure','4')",
        "INSERT INTO Cues(CueID,CueName,Type,IsMLM) VALUES(400,'Old Cue','Music','')",
        "INSERT INTO Libs VALUES(40,'Old Library','d','c','OLDVOL','s',0,'old','url','KD',1)",
        "INSERT INTO Links VALUES(400,40)",
        "INSERT INTO Words VALUES(4,'Brass','Instrument')",
        "INSERT INTO WordLinks VALUES(400,4)",
        "INSERT INTO Contribs VALUES(4,'Old','Writer','Composer')",
        "INSERT INTO ContribLinks VALUES(400,4,'BMI',50)",
        "INSERT INTO OldFiles VALUES(400,'/old/a.wav','Old A.WAV',NULL,0,22)",
        "INSERT INTO OldFiles VALUES(400,'/old/b.wav','Old B.WAV','Bass',2,22)",
        "INSERT INTO AppPurchase VALUES(NULL,40,'Album','SKU40','u40',9.5)",
    };
    for (const char* statement : statements)
        ASSERT_EQ(database.ExecuteCallback(statement), 0) << statement;
    // One statement adds two rows: the signature, then its date under the "-Date" code. Unlike in
    // MakeLibrary, the date row is written even for an empty date.
    ASSERT_EQ(database.ExecuteCallback("INSERT INTO Misc VALUES('Signature',?),(?,?)",
                                       {Text(signature), Text(signature + "-Date"), Text(date)}),
              0);
}

// Starts from the current layout and turns it back step by step, then adds a user's data, so a
// test can check what an update keeps.
void MakeWorkingDatabase(const fs::path& file, long structure, long minor)
{
    SLibSQLDatabase database;
    ASSERT_EQ(database.Create(SFileSpec(Text(file.string())), true), 0);
    ASSERT_TRUE(database.CreateTables());
    std::vector<std::string> statements;
    // Structure 10 takes the old table whatever the minor version; structure 11 takes it for minor
    // 0 to 2 and keeps the current one from 3 on.
    const bool oldUserCueInfo = structure < 11 || minor <= 2;
    if (oldUserCueInfo)
        statements.push_back("DROP TABLE UserCueInfo; CREATE TABLE UserCueInfo(CueID INTEGER PRIMARY KEY, IsFavorite "
                             "INTEGER, UserNotes TEXT, IsOwned INTEGER, IsSingle INTEGER, LocationID INTEGER, Path "
                             "TEXT);");
    if (structure < 11)
    {
        statements.push_back("DROP TABLE Groupings; DROP TABLE Locations; CREATE TABLE Locations(LocationID INTEGER "
                             "PRIMARY KEY,Path TEXT,RefName TEXT,IsOnline INTEGER,IsWritable INTEGER,OldStyle "
                             "INTEGER); INSERT INTO Locations VALUES(1,'','',1,1,0);");
        // Below structure 11 there is no minor version row, so the minor argument has no effect
        // there.
        statements.push_back("DELETE FROM Misc WHERE Code = 'MinorVersion'");
    }
    else
    {
        statements.push_back("UPDATE Misc SET Data = '" + std::to_string(minor) + "' WHERE Code = 'MinorVersion'");
        if (minor == 0)
            statements.push_back("DROP TABLE Purchase2");
    }
    statements.push_back("UPDATE Misc SET Data = '" + std::to_string(structure) + "' WHERE Code = 'Structure'");
    statements.push_back("INSERT INTO Cues(CueID,CueName) VALUES(5,'Old cue')");
    // An UPDATE adds no row and reports no error when it matches none, so the note is stored only
    // if cue 5 already has its row by now.
    statements.push_back("UPDATE UserCueInfo SET IsFavorite = 1, UserNotes = 'my note' WHERE CueID = 5");
    statements.push_back("INSERT INTO Libs(LibID,LibName) VALUES(3,'Old library')");
    statements.push_back("UPDATE UserLibInfo SET IsOwned = 1 WHERE LibID = 3");
    // Without column names the number of values must equal the number of columns: six in the table
    // rebuilt above, seven in the current one.
    statements.push_back(structure < 11 ? "INSERT INTO Locations VALUES(2,'/music','Music',1,1,0)"
                                        : "INSERT INTO Locations VALUES(2,'/music','Music',1,1,0,1)");
    statements.push_back("INSERT INTO Files(CueID,CDPath,Filename) VALUES(5,'/disc/a','a.wav')");
    // The order matters: tables are replaced before the rows are added, or the drops would take
    // those rows with them.
    for (const std::string& statement : statements)
        ASSERT_EQ(database.ExecuteCallback(statement.c_str()), 0) << statement;
}

} // namespace fixture
