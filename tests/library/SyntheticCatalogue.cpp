/*
 * Gives the library manager's tests a catalogue, a folder tree and a private environment to run
 * in. CatalogueTest::SetUp first creates the environment, which redirects the variables and drops
 * the singletons, then writes the catalogue file and lets the library manager initialize from it.
 * A SyntheticTree may be added after that, because it records its locations in the manager's
 * database. TearDown destroys the environment, which drops the singletons again, restores the
 * variables and finally removes the folder.
 */
#include "library/SyntheticCatalogue.h"

#include <cstdlib>
#include <fstream>

#include "foundation/system/SAppInfo.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/SText.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "library/blocking/SBlockingMgr.h"
#include "library/records/SCueIcon.h"
#include "library/manager/SLibraryMgr.h"
#include "ui/look/SImage.h"
#include "ui/dialogs/SMessageDialog.h"

namespace fixture {

void SyntheticCatalogue::Write(const fs::path& file)
{
    // Every cue has "old" as Description and its real text in Description2, so a test can tell
    // which column was read. Cue 104 is titled "Take Two" but its file is "Take.Two", and its two
    // tempos differ by only 0.05. A Purchase2 row sets either CueID or LibID and leaves the other
    // NULL. In Misc, the keys are "Lic-" or "LicLink-" followed by a licence code; only KD and SC
    // have a link.
    MakeLibrary(
        file, "SYN", "2021-06-01",
        {
            "INSERT INTO Libs(LibID,LibName,Description,Company,VolName,BlockingFilename,BlockingURL,LicAgree,"
            "LicAgreePurchase,Hidden,ReleaseDate) VALUES"
            "(1,'Alpha Strings','Strings for mornings','Alpha Co','ALPHA_DISC','alpha','http://b/alpha','KD','RQ',0,"
            "'2020-01-01'),"
            "(2,'Beta Vault','Hidden extras','Beta Co','BETA_DISC','beta','','HB','RQ',1,'2020-02-01'),"
            "(3,'Gamma Effects','Hits and effects','Gamma Co','GAMMA_DISC','gamma','','FX','FX',0,'2020-03-01')",
            "INSERT INTO Cues(CueID,CueName,Type,Description,Description2,Lyrics,Company,Tempo,Tempo2,Intensity,"
            "PreviewURL,IsMLM,IsConsumer) VALUES"
            "(101,'Morning Light','Music','old','A bright start','La la','Alpha Co',120,120,300,'http://p/101',1,0),"
            "(102,'Night Drive','Music','old','Streets after dark','','Alpha Co',90,96,700,'http://p/102.mp3?x',0,1),"
            "(103,'Slow Rain','Music','old','Grey afternoon',NULL,'Beta Co',60,60,450,'http://p/103',0,0),"
            "(104,'Take Two','Music','old','Second take','','Alpha Co',100,100.05,620,'',0,0),"
            "(201,'Door Slam','SFX','old','A heavy door','','Gamma Co',0,0,1000,'',0,0),"
            "(202,'Glass Break','SFX','old','Shattering','','Gamma Co',0,0,900,'',0,0)",
            "INSERT INTO Links VALUES(101,1),(102,1),(104,1),(102,2),(103,2),(201,3),(202,3)",
            "INSERT INTO Words VALUES(1,'Strings','Instrument'),(2,'Piano','Instrument'),(3,'C major','KeyMajor'),"
            "(4,'A minor','KeyMinor'),(5,'Jazz','Style'),(6,'Ambient','Style'),(7,'Series A','Series'),"
            "(8,'Film','Project'),(9,'Impact','Style')",
            "INSERT INTO WordLinks VALUES(101,1),(101,2),(101,3),(101,6),(101,7),(101,8),(102,2),(102,4),(102,5),"
            "(103,1),(103,6),(104,2),(201,9),(202,9)",
            "INSERT INTO Contribs VALUES(1,'Ann','Lee','Composer'),(2,'Bob','Stone','Composer'),"
            "(3,'','Alpha Music','Publisher'),(4,'Cy','Moss','Composer')",
            "INSERT INTO ContribLinks VALUES(101,1,'ASCAP',60,0),(101,2,'BMI',40,0),(101,3,'ASCAP',100,0),"
            "(102,1,'',NULL,0),(102,4,'',NULL,0),(103,4,'PRS',25,1)",
            "INSERT INTO Files(CueID,CDPath,Filename,LayerName,OrderNum,Rate) VALUES"
            "(101,'/disc/101','Morning Light',NULL,NULL,44),"
            "(101,'/disc/101d','Morning Light Drums','Drums',1,44),"
            "(101,'/disc/101b','Morning Light Bass','Bass',2,44),"
            "(102,'/disc/102','Night Drive',NULL,NULL,44),"
            "(103,'/disc/103','Slow Rain',NULL,NULL,48),"
            "(104,'/disc/104','Take.Two',NULL,NULL,44),"
            "(201,'/disc/201','Door Slam',NULL,NULL,44),"
            "(202,'/disc/202','Glass Break',NULL,NULL,44)",
            "INSERT INTO Purchase2(CueID,LibID,Description,SKU,URL,Price) VALUES"
            "(102,NULL,'Single cue','S102','u/102',2.5),(NULL,1,'Alpha album','SA','u/alpha',30),"
            "(NULL,3,'Gamma album','SG','u/gamma',12)",
            "INSERT INTO Purchase(CueID,LibID,Description,SKU,URL,Price) VALUES(102,NULL,'Single cue','S102','u/102',2.5)",
            "INSERT INTO Misc VALUES('Lic-KD','Owners may use this music in any production.'),"
            "('LicLink-KD','/licenses/kd'),('Lic-RQ','Buyers may use this music once.'),"
            "('Lic-HB','Hidden library terms.'),('Lic-FX','Effects terms.'),('Lic-SC','Single cue terms.'),"
            "('LicLink-SC','/licenses/sc')",
        });
}

// The environment

LibraryEnvironment::LibraryEnvironment()
{
    // m_Folder already exists here, made before TMPDIR changes below, so the root does not lie
    // inside its own "tmp". The variables must be set before the singletons are used again.
    Set("TW_COMMON_FOLDER", (Root() / "common").string());
    Set("HOME", (Root() / "home").string());
    Set("XDG_CONFIG_HOME", (Root() / "config").string());
    Set("XDG_DATA_HOME", (Root() / "data").string());
    Set("TW_APPLICATIONS_FOLDER", (Root() / "applications").string());
    // The .test domain is reserved for testing and does not exist in public DNS.
    Set("TW_SHIPPING_HOST", "store.test");
    // Temporary files of one test stay its own: tests run side by side.
    Set("TMPDIR", (Root() / "tmp").string());
    fs::create_directories(Root() / "home");
    fs::create_directories(Root() / "tmp");
    // Instances left by an earlier test could still hold that test's folders, so they go before
    // SLocation is asked for again.
    ResetSingletons();
    SLocation::Get()->InitializeFolders();
    SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, Text("CuesmithPro.sxl"));
}

// The body runs before m_Folder is destroyed, so the singletons are dropped while their files
// still exist.
LibraryEnvironment::~LibraryEnvironment()
{
    ResetSingletons();
    SText::Delete();
    SMessageDialog::Destroy();
    SCueIcon::Destroy();
    SImage::Destroy();
    for (const auto& [name, value] : m_Saved)
    {
        // An empty optional means the variable was not set before, which differs from being set to
        // an empty string, so it is removed rather than emptied.
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

void LibraryEnvironment::Set(const std::string& name, const std::string& value)
{
    // Only the first call for a name saves the old value. If a variable holding "a" is set to "b"
    // and then "c", the destructor still restores "a".
    if (!m_Saved.count(name))
    {
        // The value is copied into m_Saved at once, because the setenv below may invalidate the
        // pointer getenv returned.
        const char* old = std::getenv(name.c_str());
        m_Saved[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv(name.c_str(), value.c_str(), 1);
}

void LibraryEnvironment::ResetSingletons()
{
    SBlockingMgr::Destroy();
    SLibraryMgr::Destroy();
    // The all-users preferences hold the per-user ones: both go, or the first points nowhere.
    SAppPrefs::Delete();
    SUserPrefs::Delete();
    SLocation::Destroy();
    SAppInfo::Destroy();
}

// The path is used as given, not joined to Root(), and an existing file is replaced.
fs::path LibraryEnvironment::Write(const fs::path& file, const std::string& content) const
{
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

std::string LibrarySoundContent()
{
    std::string content = "SDTW";
    // Four zero bytes stand where a WAVE file has its size field, giving 16 bytes in all with no
    // sound data. They are appended by count because a plain string literal would end at the first
    // zero.
    content.append(4, '\0');
    content += "WAVEfmt ";
    return content;
}

// The folder tree

SyntheticTree::SyntheticTree(const LibraryEnvironment& environment)
    : shared(environment.Root() / "shared"), oldStyle(environment.Root() / "oldstyle")
{
    const fs::path commonSounds = environment.Common() / "Sound Files";
    const std::string sound = LibrarySoundContent();
    environment.Write(commonSounds / "Morning Light.sds", sound);
    environment.Write(commonSounds / "Layers" / "Morning Light Drums.sds", sound);
    environment.Write(commonSounds / "Layers" / "Morning Light Bass.sds", sound);
    // The tagged name is computed by SCueInfo, so the tree follows whatever tag the program itself
    // produces.
    environment.Write(commonSounds / Utf8(SCueInfo::EncryptFileName(Text("Take.Two.sds"), false)), sound);

    environment.Write(shared / "Sound Files" / Utf8(SCueInfo::EncryptFileName(Text("Night Drive.SDS"), false)),
                      sound);
    // The dots are literal characters filling the four size bytes, so this has the same 16-byte
    // layout as the library content but starts with "RIFF".
    environment.Write(shared / "Sound Files" / "Stray.wav", "RIFF....WAVEfmt ");
    fs::create_directories(shared / "Libraries");
    fs::create_directories(shared / "Encoding");

    environment.Write(oldStyle / "Door Slam.sds", sound);
    // The extension says WAVE while the content starts with "SDTW", so name and content disagree
    // on purpose of the scan.
    environment.Write(oldStyle / "Glass Break.wav", sound);
    environment.Write(oldStyle / "Not A Cue.sds", sound);

    // The manager must already be initialized, as CatalogueTest::SetUp does, for the rows to reach
    // its database.
    const SLibSQLDatabase& database = SLibraryMgr::Get()->GetDatabase();
    // The check is an EXPECT because a fatal assertion cannot be used in a constructor. The paths
    // are bound to the two placeholders in order, so a quote in a folder name cannot break the
    // SQL.
    EXPECT_EQ(database.ExecuteCallback("INSERT INTO Locations(LocationID,Path,RefName,IsOnline,IsWritable,OldStyle,"
                                       "Flags) VALUES(2,?,'shared',1,1,0,0),(3,?,'oldstyle',1,1,1,0)",
                                       {Text(shared.string()), Text(oldStyle.string())}),
              0);
}

// The test base

void CatalogueTest::SetUp()
{
    m_Environment = std::make_unique<LibraryEnvironment>();
    // The catalogue has to be in the Libraries folder before Initialize runs.
    SyntheticCatalogue::Write(m_Environment->Libraries() / "Catalogue.twdb");
    ASSERT_TRUE(SLibraryMgr::Get()->Initialize());
}

void CatalogueTest::TearDown()
{
    // Resetting here ends the environment before the fixture object itself is destroyed; the
    // library manager must not be used for this catalogue afterwards.
    m_Environment.reset();
}

SCueInfo CatalogueTest::Cue(long cueId)
{
    // The lookup's result is not checked, so a missing cue shows only in the record returned.
    SCueInfo cue;
    SLibraryMgr::Get()->GetCueFromID(cueId, cue);
    return cue;
}

} // namespace fixture
