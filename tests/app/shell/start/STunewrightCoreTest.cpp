/*
 * Tests the start and stop of the application core against real databases in a temporary tree. A
 * launch has two phases, InitializeStartup for folders, log and settings and InitializeFull for
 * the library database, and Shutdown ends it. An observer notes the name of each step, so the
 * tests compare order as well as results. Message boxes are answered by a hook and the store is
 * replaced by a recording one, so no test waits for a user or a server. Most of the later tests
 * damage, lock or remove a database and check what the next start rebuilds, keeps aside and tells.
 * Reset drops the singletons but leaves the files, which is how one test plays several launches.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/ExternalTool.h"
#include "support/FileSizeLimit.h"
#include "support/HeldDatabase.h"
#include "support/ScopedEnvironment.h"
#include "support/SharedDemoLibrary.h"
#include "support/TempTree.h"
#include "app/shell/start/STunewrightCore.h"
#include "foundation/prefs/SAppDefaults.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/jobs/SCryptoBase.h"
#include "foundation/prefs/SDebugOptions.h"
#include "foundation/system/SLocation.h"
#include "foundation/log/SLogFile.h"
#include "foundation/messaging/SMessageListener.h"
#include "foundation/text/SStringObfuscator.h"
#include "foundation/text/SText.h"
#include "foundation/time/STimeParser.h"
#include "foundation/prefs/SUserPrefs.h"
#include "library/database/SLibSQLDatabase.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "library/manager/SStoreServices.h"
#include "media/movie/SQuickTime.h"
#include "ui/look/SImage.h"
#include "ui/dialogs/SMessageDialog.h"

namespace fs = std::filesystem;

namespace
{
/** A store whose login state and cookie the test sets, recording whether the cookie was deleted. */
class RecordingStoreServices : public SStoreServices
{
public:
    // Counts the call before it runs the hook, and reports success whatever the hook did. A test
    // without a hook therefore plays an update that brings nothing.
    long PerformStartupUpdate() override
    {
        ++updates;
        if (update)
            update();
        return 0;
    }
    bool IsAccountLoggedIn() const override { return loggedIn; }
    bool IsLoginCookiePresent() const override { return cookie; }
    void DeleteLoginCookie() override
    {
        // The cookie really goes, so a test that wants to see a second deletion has to set it
        // again first.
        cookie = false;
        ++deleted;
    }
    bool loggedIn = false;
    bool cookie = false;
    int deleted = 0;
    int updates = 0;
    std::function<void()> update; ///< what the start-up update brings
};

// Counts the announcements of a new frame rate. They arrive only when the waiting broadcasts are
// sent, so a test has to send them before it reads the count.
class FrameRateListener : public SMessageListener
{
public:
    bool OnFramerateChanged() override
    {
        ++changes;
        return true;
    }
    int changes = 0;
};

/**
    Writes a library database with one library and one cue (of the id, under the signature):
    the least catalogue a start opens.
*/
void MakeCatalogue(const fs::path& file, const std::string& signature = "CAT", int cueId = 1)
{
    // The assertions below return from this helper only, and the calling test goes on after a
    // failure here. Two catalogues in one folder need their own signature and cue id; the ids of
    // the library, the word and the contributor are 1 in each.
    fs::create_directories(file.parent_path());
    SLibSQLDatabase database;
    ASSERT_EQ(0, database.Create(SFileSpec::FromNativePath(file.string()), true));
    ASSERT_TRUE(database.CreateTables());
    ASSERT_EQ(0, database.GetMiscTable().SetMiscByCode(FromUtf8(signature), u"Signature"));
    // The value comes first and the code second. The code of the date is built from the signature,
    // so CAT is stored with a date under CAT-Date.
    ASSERT_EQ(0, database.GetMiscTable().SetMiscByCode(SString(u"2022-01-01"), FromUtf8(signature + "-Date")));
    const std::string cue = std::to_string(cueId);
    // The elements of a braced list in a loop must share one type. Lines without a cue id are
    // therefore wrapped in std::string, to match those that are joined from pieces.
    for (const std::string& insert : {
             std::string("INSERT INTO Libs(LibID,LibName,Hidden,ReleaseDate) VALUES(1,'Library',0,'2020-01-01')"),
             "INSERT INTO Cues(CueID,CueName,Type,IsMLM) VALUES(" + cue + ",'Cue','Music',0)",
             "INSERT INTO Links VALUES(" + cue + ",1)",
             "INSERT INTO Files(CueID,CDPath,Filename,Rate) VALUES(" + cue + ",'/disc/Cue','Cue',44)",
             std::string("INSERT INTO Words VALUES(1,'Piano','Instrument')"),
             "INSERT INTO WordLinks VALUES(" + cue + ",1)",
             std::string("INSERT INTO Contribs VALUES(1,'Ann','Lee','Composer')"),
             "INSERT INTO ContribLinks VALUES(" + cue + ",1,'ASCAP',100,0)",
             "INSERT INTO Purchase2(CueID,LibID,SKU,URL,Price) VALUES(" + cue + ",NULL,'S1','u1',1.5)",
             "INSERT INTO Purchase(CueID,LibID,SKU,URL,Price) VALUES(" + cue + ",NULL,'S1','u1',1.5)",
         })
        ASSERT_EQ(0, database.ExecuteCallback(insert.c_str())) << insert;
}

/**
    A launch in a temporary tree: the common folder, the user's configuration and data are
    redirected there, the string database is open, every singleton the core touches starts
    afresh, and the message boxes are answered and noted.
*/
class CoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The variables are set before Reset, so that every singleton made afterwards finds its
        // folders in the temporary tree and not in the real home folder.
        m_Env.Set("TW_COMMON_FOLDER", m_Tree.Path("common"));
        m_Env.Set("HOME", m_Tree.Folder("home"));
        m_Env.Set("XDG_CONFIG_HOME", m_Tree.Path("config"));
        m_Env.Set("XDG_DATA_HOME", m_Tree.Path("data"));
        m_Env.Set("TW_SECRETS_FILE", m_Tree.Path("config/secrets.txt"));
        // An installation whose updates have a list to read (the back end's).
        m_Env.Set("TW_BACKEND_HOST", "updates.test");
        Reset();
        SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl"));
        // Each box is noted and then answered with 1, the confirming button. A test that expects a
        // question with a choice puts in its own answerer.
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Boxes.push_back(box.GetMessageText().toStdString());
            return 1;
        });
        SetStoreServices(m_Store);
        STunewrightCore::SetStepObserver([this](const char* step) { m_Steps.emplace_back(step); });
        // Every test begins with one ordinary library and no master database. Tests that need a
        // master rename this file or make one.
        MakeCatalogue(Libraries() / "Catalogue.twdb");
    }

    void TearDown() override
    {
        // The hooks capture this fixture, so they are taken out before Reset, whose destructions
        // could otherwise call into them.
        STunewrightCore::SetStepObserver(nullptr);
        SetStoreServices(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        Reset();
        SText::Delete();
    }

    static void Reset()
    {
        // The core goes before the services it started. Tests also call this between two launches:
        // what was in memory is lost and the files stay, as after a quit.
        STunewrightCore::Destroy();
        // Shutdown sets this static flag and nothing else here clears it. Left true, it would tell
        // the next launch in the same process that it is already ending.
        SChanges::s_bDestructionInProgress = false;
        SQuickTime::Terminate_QuickTime();
        SLibraryMgr::Destroy();
        SLogFile::DestroyBridge();
        SLogFile::Destroy();
        SMessageDialog::Destroy();
        SImage::Destroy();
        SDebugOptions::Destroy();
        SAppDefaults::Delete();
        SUserPrefs::Delete();
        SAppPrefs::Delete();
        SLocation::Destroy();
        SAppInfo::Destroy();
        // A pass phrase read from one test's secrets file would otherwise still count as
        // configured in the next test.
        SCryptoBase::ForgetContentPassPhrase();
        SStringObfuscator::Forget();
    }

    fs::path Common() const { return m_Tree.Path("common"); }
    fs::path Libraries() const { return Common() / "Libraries"; }

    /** The steps noted since the last call. */
    std::vector<std::string> TakeSteps() { return std::exchange(m_Steps, {}); }

    // Members are destroyed from the last to the first, so the environment goes before the tree
    // its paths point into.
    TempTree m_Tree;
    ScopedEnvironment m_Env;
    std::shared_ptr<RecordingStoreServices> m_Store = std::make_shared<RecordingStoreServices>();
    std::vector<std::string> m_Steps;
    std::vector<std::string> m_Boxes;
};

// The steps of InitializeStartup in their order. A media framework that fails does not shorten the
// list.
const std::vector<std::string> kStartupSteps{"folders",      "log",           "developer options", "application defaults",
                                             "secrets",      "media framework", "login cookie"};
} // namespace

// Takes one first launch through its whole life: both phases, the user interface library and the
// shutdown, with the files and flags each of them must leave.
TEST_F(CoreTest, StartsAndStopsTheCoreServicesInOrder)
{
    m_Tree.Write("config/secrets.txt", "content_pass_phrase = " + std::string(157, 'p') + "\n");
    // The old user data has to be there before the start, since a first run copies it to
    // UserData4.sxl and leaves the original in place.
    m_Tree.Write("common/Libraries/UserData.SXL", "<UserData/>");
    STunewrightCore* core = STunewrightCore::Get();
    core->InitializeJuce();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &core->GetLookAndFeel());

    SResult result;
    // The first argument says whether the media framework may count as started; a later test
    // passes false to get the failure.
    EXPECT_EQ(0, core->InitializeStartup(true, nullptr, &result));
    EXPECT_EQ(0, result.m_lErrorCode);
    EXPECT_EQ(kStartupSteps, TakeSteps());
    for (const char* folder : {"Libraries", "Sound Files", "Encoding", "Previews"})
        EXPECT_TRUE(fs::is_directory(Common() / folder)) << folder;
    EXPECT_TRUE(fs::exists(Common() / "logfile.txt")) << "the log opens in the common folder";
    EXPECT_TRUE(SDebugOptions::Get()->IsInitialized());
    EXPECT_TRUE(SQuickTime::IsInitialized());
    EXPECT_TRUE(SCryptoBase::IsContentKeyConfigured()) << "the configured secret is read";

    ASSERT_TRUE(core->InitializeFull(nullptr, &result));
    // TakeSteps emptied the list after the first phase, so only the three steps of this phase are
    // compared. The middle one belongs to a first run.
    EXPECT_EQ((std::vector<std::string>{"library database", "user data", "frame rate"}), TakeSteps());
    EXPECT_TRUE(fs::exists(Libraries() / "Local.twdb"));
    EXPECT_TRUE(fs::exists(Libraries() / "UserData4.sxl")) << "a first run copies the old user data for migration";
    EXPECT_TRUE(fs::exists(Libraries() / "UserData.SXL"));
    EXPECT_EQ(30, STimeParser::GetActualFrameRate());
    // The first start makes the working database, and there is no master database here: the
    // user is told of the database problem and the start-up update runs first.
    EXPECT_EQ((std::vector<std::string>{Utf8(ksDatabaseProblemMessage)}), m_Boxes);
    EXPECT_EQ(1, m_Store->updates);

    core->UpdatePathsAndCreateUILibrary(nullptr, &result);
    EXPECT_NE(nullptr, SLibraryMgr::Get()->GetLibrary());

    core->Shutdown();
    // The cookie is dealt with before the destruction flag goes up, and the media framework is the
    // last to stop.
    EXPECT_EQ((std::vector<std::string>{"version", "login cookie", "destruction flag", "toolkit", "media framework"}),
              TakeSteps());
    EXPECT_TRUE(STunewrightCore::s_bDestructionInProgress);
    EXPECT_TRUE(SChanges::s_bDestructionInProgress) << "one flag, which the change records read";
    EXPECT_FALSE(SQuickTime::IsInitialized());
    // Dropping the preferences makes the next Get load them again, so the comparison proves that
    // the version reached the file and was not just held in memory.
    SUserPrefs::Delete();
    EXPECT_EQ(SAppInfo::Get()->GetVersionString(), SUserPrefs::Get()->GetStringValue(SString(u"application_version_last_used")));
}

TEST_F(CoreTest, ALaunchAfterTheFirstMigratesNothing)
{
    m_Tree.Write("common/Libraries/UserData.SXL", "<UserData/>");
    // The flag is set before the core exists, because the start reads it to decide on the
    // migration.
    SAppPrefs::Get()->SetFirstRun(false);
    STunewrightCore* core = STunewrightCore::Get();
    core->InitializeStartup(true, nullptr, nullptr);
    // Throws away the steps of the first phase, which another test covers, so that the list below
    // holds only those of InitializeFull.
    TakeSteps();
    ASSERT_TRUE(core->InitializeFull(nullptr, nullptr));
    // Without a first run the step for user data is missing, and the old file is not copied
    // although it is there.
    EXPECT_EQ((std::vector<std::string>{"library database", "frame rate"}), TakeSteps());
    EXPECT_FALSE(fs::exists(Libraries() / "UserData4.sxl"));
}

TEST_F(CoreTest, AMediaFrameworkThatDoesNotStartIsReportedAndTheStartGoesOn)
{
    SResult result;
    // The failure is told twice: as the return value and, under a code of its own, in the result.
    // The last call of this test passes no result, which must be allowed.
    EXPECT_EQ(STunewrightCore::kMediaFrameworkFailed, STunewrightCore::Get()->InitializeStartup(false, nullptr, &result));
    EXPECT_EQ(STunewrightCore::kResultMediaFailed, result.m_lErrorCode);
    EXPECT_EQ(kStartupSteps, TakeSteps()) << "the steps after it still run";
    EXPECT_FALSE(SQuickTime::IsInitialized());
    EXPECT_EQ(STunewrightCore::kMediaFrameworkFailed, STunewrightCore::Get()->InitializeStartup(false, nullptr, nullptr));
}

TEST_F(CoreTest, ALibraryDatabaseThatCannotBeOpenedIsReported)
{
    STunewrightCore* core = STunewrightCore::Get();
    core->InitializeStartup(true, nullptr, nullptr);
    // A full disk and no working database: none can be made, by the clean-up's attempt either.
    // The library is the master, so that no start-up update is asked for.
    fs::remove(Libraries() / "Local.twdb");
    fs::rename(Libraries() / "Catalogue.twdb", Libraries() / "Master.twdb");
    // With a limit of zero bytes no file can take new content, while the master can still be read.
    // The limit holds until the test ends, so each case below meets the same full disk.
    const FileSizeLimit fullDisk(0);
    ASSERT_TRUE(fullDisk.IsSet());

    // The same failure is met with and without boxes and with and without a result. Silence
    // removes only the box: the return value and the error code stay the same.
    struct Case
    {
        const char* what;
        bool silent;
        bool withResult;
        bool boxShown;
    };
    const Case cases[] = {
        {"boxes allowed", false, true, true},
        {"no run mode and no result", false, false, true},
        {"boxes forbidden", true, true, false},
    };
    for (const Case& c : cases)
    {
        TakeSteps();
        m_Boxes.clear();
        SRunModeInfo silent;
        silent.m_bSilent = true;
        SResult result;
        // The cases use one core without a Reset between them. That works because a failed start
        // leaves nothing half made, so the next attempt begins from the same state.
        EXPECT_FALSE(core->InitializeFull(c.silent ? &silent : nullptr, c.withResult ? &result : nullptr)) << c.what;
        if (c.withResult)
        {
            EXPECT_EQ(STunewrightCore::kResultLibraryFailed, result.m_lErrorCode) << c.what;
        }
        // The database is tried once more after the clean-up and then given up, which gives
        // exactly two steps and at most one box.
        EXPECT_EQ((std::vector<std::string>{"library database", "library database again"}), TakeSteps()) << c.what;
        ASSERT_EQ(c.boxShown ? 1u : 0u, m_Boxes.size()) << c.what;
        if (c.boxShown)
        {
            EXPECT_NE(std::string::npos, m_Boxes[0].find("cannot open its library database")) << m_Boxes[0];
            EXPECT_NE(std::string::npos, m_Boxes[0].find((Libraries() / "Local.twdb").string())) << m_Boxes[0];
            EXPECT_NE(std::string::npos, m_Boxes[0].find("the disk may be full")) << m_Boxes[0];
        }
        EXPECT_FALSE(fs::exists(Libraries() / "Local.twdb")) << c.what;
        EXPECT_FALSE(fs::exists(Libraries() / ".Local.twdb.new")) << "nothing half made is left";
    }
}

TEST_F(CoreTest, AFirstStartWithoutAMasterDatabaseRunsTheStartupUpdate)
{
    // No library database at all: the update brings the master database.
    fs::remove(Libraries() / "Catalogue.twdb");
    // The hook runs inside the start-up update, so the master appears in the middle of
    // InitializeFull and not before it.
    m_Store->update = [this] { MakeCatalogue(Libraries() / "Master.twdb"); };
    STunewrightCore* core = STunewrightCore::Get();
    core->InitializeStartup(true, nullptr, nullptr);
    TakeSteps();
    SResult result;
    ASSERT_TRUE(core->InitializeFull(nullptr, &result));
    EXPECT_EQ((std::vector<std::string>{"library database", "user data", "frame rate"}), TakeSteps());
    EXPECT_EQ((std::vector<std::string>{Utf8(ksDatabaseProblemMessage)}), m_Boxes);
    EXPECT_EQ(1, m_Store->updates);
    SCueInfo cue;
    // Cue 1 exists only in the master the update made, so finding it proves that the merge came
    // after the update.
    EXPECT_TRUE(SLibraryMgr::Get()->GetCueFromID(1, cue)) << "the catalogue was merged from the new master";

    // A run mode without boxes still runs the update, but tells nothing.
    Reset();
    // Both databases are removed to get back to an empty folder. The first-run state is not what
    // matters here, only that there is no master.
    fs::remove(Libraries() / "Master.twdb");
    fs::remove(Libraries() / "Local.twdb");
    m_Boxes.clear();
    SRunModeInfo silent;
    silent.m_bSilent = true;
    STunewrightCore::Get()->InitializeStartup(true, &silent, nullptr);
    ASSERT_TRUE(STunewrightCore::Get()->InitializeFull(&silent, nullptr));
    EXPECT_TRUE(m_Boxes.empty());
    // The store belongs to the fixture and survives Reset, so its count goes on: one update from
    // the first launch and one from the silent launch.
    EXPECT_EQ(2, m_Store->updates);
}

// Two conditions are crossed. The update address alone decides whether the user is told and the
// update runs, and the library file alone decides whether the cue is found.
TEST_F(CoreTest, WithoutAnUpdateListTheMissingMasterIsNeitherToldNorFetched)
{
    // Whether a start-up without a master database tells of a "database problem" and runs the
    // start-up update depends on an update list to read: the back end's address or the
    // application defaults' update address.
    struct Case
    {
        const char* what;
        const char* backend;
        bool libraryDatabase; ///< a library database the catalogue is built from
        bool toldAndFetched;
    };
    const Case cases[] = {
        {"back end, library database", "updates.test", true, true},
        {"no back end, library database", "", true, false},
        {"back end, no library at all", "updates.test", false, true},
        {"no back end, no library at all", "", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        // The variable is changed after Reset and before the new core is asked for, so no
        // singleton holds the address of the case before.
        m_Env.Set("TW_BACKEND_HOST", c.backend);
        fs::remove(Libraries() / "Local.twdb");
        // The cases share one folder, so each sets the library file as it needs it: removed where
        // there should be none, and made again if an earlier case removed it.
        if (!c.libraryDatabase)
            fs::remove(Libraries() / "Catalogue.twdb");
        else if (!fs::exists(Libraries() / "Catalogue.twdb"))
            MakeCatalogue(Libraries() / "Catalogue.twdb");
        m_Boxes.clear();
        m_Store->updates = 0;
        STunewrightCore* core = STunewrightCore::Get();
        core->InitializeStartup(true, nullptr, nullptr);
        ASSERT_TRUE(core->InitializeFull(nullptr, nullptr));
        EXPECT_EQ(c.toldAndFetched ? 1 : 0, m_Store->updates);
        EXPECT_EQ(c.toldAndFetched ? std::vector<std::string>{Utf8(ksDatabaseProblemMessage)} : std::vector<std::string>{},
                  m_Boxes);
        SCueInfo cue;
        // No hook is set, so the update brings nothing. In the third case it runs once and the cue
        // is still not found, and the start succeeds even with no library at all.
        EXPECT_EQ(c.libraryDatabase, SLibraryMgr::Get()->GetCueFromID(1, cue)) << "the catalogue is built all the same";
    }
}

// A locked catalogue is a question for the user and not damage. The test checks that no answer
// leads to the clean-up, which could move a sound database aside.
TEST_F(CoreTest, ACatalogueHeldByAnotherProgramAsksToWaitOrQuitAndIsNeverTouched)
{
    if (!HaveTool("sqlite3"))
        GTEST_SKIP() << "no sqlite3 to hold the catalogue";
    STunewrightCore* core = STunewrightCore::Get();
    core->InitializeStartup(true, nullptr, nullptr);
    ASSERT_TRUE(core->InitializeFull(nullptr, nullptr));
    // The favourite and the note live only in the working database, so their survival shows that
    // the file was not rebuilt from the libraries.
    ASSERT_EQ(0, SLibraryMgr::Get()->GetDatabase().ExecuteCallback(
                     "UPDATE UserCueInfo SET IsFavorite = 1, UserNotes = 'mine' WHERE CueID = 1"));
    // Our own connection has to be closed first, or the other program could not get its hold on
    // the file.
    SLibraryMgr::Destroy();
    const std::string local = (Libraries() / "Local.twdb").string();
    // A short wait lets each attempt on the held file fail quickly. The last line of the test sets
    // the value to 100 for the tests that follow.
    SLibraryMgr::SetCheckBusyTimeout(5);

    // The user's answers to the in-use box in turn; the other program lets go before the last.
    struct Case
    {
        const char* what;
        std::vector<int> answers; ///< 1 Try Again, 0 Quit
        bool started;
    };
    const Case cases[] = {
        {"quit at once", {0}, false},
        {"try again while held, then quit", {1, 0}, false},
        {"try again once the other program let go", {1, 1}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HeldDatabase other(local);
        ASSERT_TRUE(other.IsHeld());
        TakeSteps();
        std::vector<std::string> texts;
        std::vector<std::string> buttons;
        size_t asked = 0;
        // The answerer captures locals of this case by reference, so it is removed right after the
        // start returns.
        SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
            texts.push_back(box.GetMessageText().toStdString());
            buttons.push_back(box.GetOkText().toStdString() + "|" +
                              (box.IsCancelShown() ? box.GetCancelText().toStdString() : std::string()));
            // A question beyond the listed answers gets Quit. An unexpected extra box then ends
            // the start and fails the count below, where another Try Again could go on forever.
            const int answer = asked < c.answers.size() ? c.answers[asked] : 0;
            // The hold ends while the last box is open, before its answer is returned. With the
            // answers 1 and 1 the first retry still finds the file held and the second finds it
            // free.
            if (++asked == c.answers.size() && c.started)
                other.Release();
            return answer;
        });
        SResult result;
        EXPECT_EQ(c.started, core->InitializeFull(nullptr, &result));
        SMessageDialog::SetAnswerer(nullptr);
        ASSERT_EQ(c.answers.size(), texts.size()) << ::testing::PrintToString(texts);
        for (size_t i = 0; i < texts.size(); ++i)
        {
            EXPECT_NE(std::string::npos, texts[i].find("Another program is using the music catalogue")) << texts[i];
            EXPECT_NE(std::string::npos, texts[i].find(local)) << texts[i];
            EXPECT_EQ("Try Again|Quit", buttons[i]);
        }
        // One step is expected for the attempt and one for each box shown, so the answers 1 and 0
        // give the in-use step twice. The later steps follow only if the start succeeded.
        std::vector<std::string> steps{"library database"};
        for (size_t i = 0; i < c.answers.size(); ++i)
            steps.push_back("library database in use");
        if (c.started)
            steps.insert(steps.end(), {"user data", "frame rate"});
        EXPECT_EQ(steps, TakeSteps()) << "no clean-up while the catalogue is held";
        if (!c.started)
        {
            EXPECT_EQ(STunewrightCore::kResultLibraryFailed, result.m_lErrorCode);
        }
        // The cases that ended with Quit still hold the file here. It must be free before the
        // folder is checked and the catalogue is opened again.
        other.Release();

        // Nothing was deleted, replaced or moved aside: the user's data is all there.
        for (const auto& entry : fs::directory_iterator(Libraries()))
            EXPECT_NE(".bak", entry.path().extension().string()) << entry.path();
        SLibraryMgr::Destroy();
        // This start must succeed with the original answerer gone, so it also proves that the
        // refused starts left the file fit to open.
        ASSERT_TRUE(core->InitializeFull(nullptr, nullptr));
        SString notes;
        // The query joins both columns into one text: the flag 1 and the note mine give 1mine.
        ASSERT_EQ(0, SLibraryMgr::Get()->GetDatabase().Execute(
                         "SELECT IsFavorite || UserNotes FROM UserCueInfo WHERE CueID = 1", notes, 0));
        EXPECT_EQ("1mine", Utf8(notes));
        // Closes the catalogue again, so that the next case can have it held from outside.
        SLibraryMgr::Destroy();
    }

    // Without message boxes nobody can be asked: the start ends at once, touching nothing.
    HeldDatabase other(local);
    ASSERT_TRUE(other.IsHeld());
    m_Boxes.clear();
    TakeSteps();
    SRunModeInfo silent;
    silent.m_bSilent = true;
    SResult result;
    EXPECT_FALSE(core->InitializeFull(&silent, &result));
    EXPECT_EQ(STunewrightCore::kResultLibraryFailed, result.m_lErrorCode);
    // A silent start does not even reach the in-use step, because that step stands for asking.
    EXPECT_EQ((std::vector<std::string>{"library database"}), TakeSteps());
    EXPECT_TRUE(m_Boxes.empty());
    SLibraryMgr::SetCheckBusyTimeout(100);
}

// The working database is free here and only a source of the catalogue is held, so the start
// leaves that source out and fetches it later.
TEST_F(CoreTest, ALibraryDatabaseHeldByAnotherProgramDoesNotHoldTheStartAndIsMergedOnceFree)
{
    if (!HaveTool("sqlite3"))
        GTEST_SKIP() << "no sqlite3 to hold the library database";
    // The master brings the one cue; another program holds it through the start.
    fs::rename(Libraries() / "Catalogue.twdb", Libraries() / "Master.twdb");
    // The second library has its own signature and cue 2, so the ids in the catalogue show which
    // of the two files was merged.
    MakeCatalogue(Libraries() / "Other.twdb", "OTHER", 2);
    // An interval of zero lets every periodic action try the held library again at once. The value
    // is set to 1000 at the end.
    SLibraryMgr::SetHeldLibraryRetryInterval(0);
    HeldDatabase holder((Libraries() / "Master.twdb").string());
    ASSERT_TRUE(holder.IsHeld());
    int pauses = 0;
    // The hook counts each pause a database makes before it retries. A count of zero proves that
    // the start did not wait, with no clock needed.
    SSQLDatabase::SetRetryPauseHook([&](long) { ++pauses; });
    STunewrightCore* core = STunewrightCore::Get();
    core->InitializeStartup(true, nullptr, nullptr);
    // The outcome is kept and asserted only after the hook is cleared. A failing ASSERT returns at
    // once and would leave a hook that refers to a local no longer there.
    const bool started = core->InitializeFull(nullptr, nullptr);
    SSQLDatabase::SetRetryPauseHook(nullptr);
    ASSERT_TRUE(started);
    EXPECT_EQ(0, pauses) << "the start waited for the held library database";
    EXPECT_TRUE(m_Boxes.empty()) << ::testing::PrintToString(m_Boxes);
    SLibraryMgr* library = SLibraryMgr::Get();
    ASSERT_EQ(1u, library->GetHeldLibraries().size());
    EXPECT_EQ((Libraries() / "Master.twdb").string(), library->GetHeldLibraries()[0].GetNativePath());
    // The inner query sorts the ids because group_concat promises no order of its own. With both
    // cues present the text is 1,2.
    const auto cues = [library] {
        SString ids;
        library->GetDatabase().Execute("SELECT group_concat(CueID) FROM (SELECT CueID FROM Cues ORDER BY CueID)", ids, 0);
        return Utf8(ids);
    };
    EXPECT_EQ("2", cues()) << "the free library is in the catalogue, the held one not yet";

    // Still held: the ticks leave it; once free, the next tick merges it.
    library->OnPeriodicalAction();
    EXPECT_EQ(1u, library->GetHeldLibraries().size());
    holder.Release();
    library->OnPeriodicalAction();
    EXPECT_TRUE(library->GetHeldLibraries().empty());
    EXPECT_EQ("1,2", cues()) << "the master's cue came once it was free";
    // The manager's thread is stopped before the interval changes back, so that it does not work
    // on while the test is being taken down.
    library->StopLibMgrThread();
    SLibraryMgr::SetHeldLibraryRetryInterval(1000);
}

namespace
{
/** What `sqlite3 <file> "PRAGMA integrity_check"` says of a database file: "ok" when it is sound. */
std::string IntegrityOf(const fs::path& file)
{
    // The check runs in a separate sqlite3 process, so it judges the file on disk independently of
    // the program's own connection. The tests that use it skip where the tool is absent.
    return RunTool({"sqlite3", file.string(), "PRAGMA integrity_check"}).toStdString();
}

/** Writes `count` bytes of a fixed random sequence into the file at `offset`, as dd with conv=notrunc does. */
void WriteGarbage(const fs::path& file, std::streamoff offset, size_t count)
{
    // The seed is fixed and the generator is defined by the C++ standard, so each run writes the
    // same bytes and a failure can be repeated.
    std::mt19937 random(20261225);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    // Opening for reading and writing together keeps the rest of the file. Opened for writing
    // alone, it would be cut to nothing first.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(offset);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
} // namespace

// The working database can be made again from the libraries, so damage to it must not stop the
// start. The bad file is kept under a new name, and the master must come through untouched.
TEST_F(CoreTest, ADamagedCatalogueIsKeptAsideAndRebuiltAndTheMasterStays)
{
    if (!HaveTool("sqlite3"))
        GTEST_SKIP() << "no sqlite3 to check the files with";
    const fs::path local = Libraries() / "Local.twdb";
    const fs::path master = Libraries() / "Master.twdb";
    constexpr std::streamoff kPage = 4096;
    struct Case
    {
        const char* what;
        // Each damage is a function because it can only be done later, after the demo has been
        // built and started once.
        std::function<void()> damage;
        bool fullDisk; ///< the damaged start runs on a full disk; it cannot make a catalogue
    };
    // The first case overwrites bytes 12288 to 20479 and leaves the header whole, so the file
    // still looks like a database when it is opened. The third hits the first 100 bytes, which are
    // the SQLite header itself.
    const Case cases[] = {
        {"two pages of garbage after the header", [&] { WriteGarbage(local, 3 * kPage, 2 * kPage); }, false},
        {"truncated", [&] { fs::resize_file(local, fs::file_size(local) / 2); }, false},
        {"garbage in the header", [&] { WriteGarbage(local, 0, 100); }, false},
        {"a folder in its place",
         [&] {
             fs::remove(local);
             fs::create_directories(local);
             m_Tree.Write("common/Libraries/Local.twdb/note.txt", "mine");
         },
         false},
        {"a full disk and no working database", [&] { fs::remove(local); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The small demo, started once and quit.
        Reset();
        // Everything is removed for each case. A backup from the case before would take the name
        // Local.twdb.bak, and the box would then name a different file.
        fs::remove_all(Common());
        SString error;
        ASSERT_TRUE(test_support::MakeSharedDemoLibrary(SFileSpec::FromNativePath(Common().string(), true),
                                                        eDemoSet::kSmall, error))
            << Utf8(error);
        ASSERT_TRUE(fs::exists(master));
        STunewrightCore::Get()->InitializeStartup(true, nullptr, nullptr);
        ASSERT_TRUE(STunewrightCore::Get()->InitializeFull(nullptr, nullptr));
        // Closes the databases before the damage, so that the bytes are changed in files nobody
        // has open.
        Reset();
        // Six pages are 24576 bytes, and the furthest damage ends at 20480.
        ASSERT_GT(fs::file_size(local), static_cast<std::uintmax_t>(6 * kPage)) << "the damage lands inside the file";
        c.damage();
        m_Boxes.clear();

        // The start after the damage.
        STunewrightCore::Get()->InitializeStartup(true, nullptr, nullptr);
        if (c.fullDisk)
        {
            // The limit lives only in this block. The start at the end of the case has room again
            // and can build the catalogue.
            const FileSizeLimit full(0);
            ASSERT_TRUE(full.IsSet());
            SResult result;
            EXPECT_FALSE(STunewrightCore::Get()->InitializeFull(nullptr, &result));
            EXPECT_EQ(STunewrightCore::kResultLibraryFailed, result.m_lErrorCode);
            ASSERT_EQ(1u, m_Boxes.size()) << ::testing::PrintToString(m_Boxes);
            EXPECT_NE(std::string::npos, m_Boxes[0].find("the disk may be full")) << m_Boxes[0];
        }
        else
        {
            ASSERT_TRUE(STunewrightCore::Get()->InitializeFull(nullptr, nullptr));
            // One box says what was kept where.
            ASSERT_EQ(1u, m_Boxes.size()) << ::testing::PrintToString(m_Boxes);
            EXPECT_NE(std::string::npos, m_Boxes[0].find("was damaged")) << m_Boxes[0];
            EXPECT_NE(std::string::npos, m_Boxes[0].find("“" + local.string() + "”")) << m_Boxes[0];
            EXPECT_NE(std::string::npos, m_Boxes[0].find("“" + local.string() + ".bak”")) << m_Boxes[0];
            EXPECT_TRUE(fs::exists(local.string() + ".bak")) << "the damaged file is kept";
            EXPECT_EQ("ok", IntegrityOf(local));
            EXPECT_GT(SLibraryMgr::Get()->GetDatabase().TableRowCount(SString(u"Cues")), 0u) << "the catalogue was rebuilt";
        }
        // The folder was moved as a whole, so the file inside it is found under the new name. Only
        // this case has such a file.
        if (std::string(c.what) == "a folder in its place")
        {
            EXPECT_EQ("mine", TempTree::Read((Libraries() / "Local.twdb.bak" / "note.txt").string()));
        }
        EXPECT_TRUE(fs::exists(master)) << "the master stays where it is";
        EXPECT_FALSE(fs::exists(master.string() + ".bak"));
        EXPECT_EQ("ok", IntegrityOf(master));

        // The next start (with room on the disk again) opens without a word.
        Reset();
        m_Boxes.clear();
        STunewrightCore::Get()->InitializeStartup(true, nullptr, nullptr);
        ASSERT_TRUE(STunewrightCore::Get()->InitializeFull(nullptr, nullptr));
        // The quiet start holds for the full disk too: a working database that is simply absent is
        // built without a box, since nothing was damaged.
        EXPECT_TRUE(m_Boxes.empty()) << ::testing::PrintToString(m_Boxes);
        EXPECT_EQ("ok", IntegrityOf(local));
        EXPECT_TRUE(fs::exists(master));
        EXPECT_GT(SLibraryMgr::Get()->GetDatabase().TableRowCount(SString(u"Cues")), 0u);
    }
}

// A master cannot be made again from the other files, so it is treated differently from the
// catalogue: it is neither moved nor repaired, just left out and named.
TEST_F(CoreTest, ADamagedMasterIsNamedLeftOutOfTheCatalogueAndKeptAsItIs)
{
    if (!HaveTool("sqlite3"))
        GTEST_SKIP() << "no sqlite3 to check the files with";
    const fs::path local = Libraries() / "Local.twdb";
    const fs::path master = Libraries() / "Master.twdb";
    constexpr std::streamoff kPage = 4096;
    struct Case
    {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"two pages of garbage", [&] { WriteGarbage(master, 2 * kPage, 2 * kPage); }},
        {"truncated", [&] { fs::resize_file(master, fs::file_size(master) / 2); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The small demo, started once and quit: the catalogue holds the master's cues.
        Reset();
        fs::remove_all(Common());
        SString error;
        ASSERT_TRUE(test_support::MakeSharedDemoLibrary(SFileSpec::FromNativePath(Common().string(), true),
                                                        eDemoSet::kSmall, error))
            << Utf8(error);
        STunewrightCore::Get()->InitializeStartup(true, nullptr, nullptr);
        ASSERT_TRUE(STunewrightCore::Get()->InitializeFull(nullptr, nullptr));
        // The undamaged demo starts without a box, so the single box later in this case can only
        // come from the damage.
        ASSERT_TRUE(m_Boxes.empty()) << ::testing::PrintToString(m_Boxes);
        Reset();
        ASSERT_GT(fs::file_size(master), static_cast<std::uintmax_t>(8 * kPage)) << "the damage lands inside the file";
        c.damage();
        // Makes sure that the damage is one SQLite can see. Garbage that hit only unused space
        // would prove nothing.
        ASSERT_NE("ok", IntegrityOf(master));
        const std::string damaged = TempTree::Read(master.string());

        // The start after the damage goes on, names the library in one box and leaves the file.
        m_Boxes.clear();
        STunewrightCore::Get()->InitializeStartup(true, nullptr, nullptr);
        ASSERT_TRUE(STunewrightCore::Get()->InitializeFull(nullptr, nullptr));
        ASSERT_EQ(1u, m_Boxes.size()) << ::testing::PrintToString(m_Boxes);
        EXPECT_NE(std::string::npos, m_Boxes[0].find("“" + master.string() + "” is damaged")) << m_Boxes[0];
        EXPECT_NE(std::string::npos, m_Boxes[0].find("left out of the music catalogue")) << m_Boxes[0];
        // The comparison is made inside EXPECT_TRUE, so a failure does not print two whole binary
        // files.
        EXPECT_TRUE(TempTree::Read(master.string()) == damaged) << "the damaged master is left byte for byte";
        EXPECT_FALSE(fs::exists(master.string() + ".bak"));
        EXPECT_EQ("ok", IntegrityOf(local)) << "the catalogue stays sound";

        // A rebuild leaves it out: the catalogue is made from the other libraries alone.
        ASSERT_TRUE(SLibraryMgr::Get()->GetDatabase().Update(true));
        EXPECT_EQ(1u, SLibraryMgr::Get()->GetDatabase().GetDamagedLibraries().size());
        EXPECT_TRUE(TempTree::Read(master.string()) == damaged);
        EXPECT_EQ("ok", IntegrityOf(local));

        // It was told; the next start says nothing more and still leaves it out and alone.
        Reset();
        m_Boxes.clear();
        STunewrightCore::Get()->InitializeStartup(true, nullptr, nullptr);
        ASSERT_TRUE(STunewrightCore::Get()->InitializeFull(nullptr, nullptr));
        // Reset dropped everything in memory, so what was already told has to be remembered on
        // disk. The library still counts as damaged, but no box repeats it.
        EXPECT_TRUE(m_Boxes.empty()) << ::testing::PrintToString(m_Boxes);
        EXPECT_EQ(1u, SLibraryMgr::Get()->GetDatabase().GetDamagedLibraries().size());
        EXPECT_TRUE(TempTree::Read(master.string()) == damaged);
    }
}

TEST_F(CoreTest, ADamagedCatalogueGoesAsideBesideTenThousandBackupsAndTheStartGoesOn)
{
    // Every name up to ".9999.bak" is taken by earlier backups, each of which may hold the
    // user's only copy of something: none is replaced, and the start still goes on.
    fs::rename(Libraries() / "Catalogue.twdb", Libraries() / "Master.twdb");
    const fs::path local = Libraries() / "Local.twdb";
    // Plain text in place of the working database is enough to make it count as damaged.
    m_Tree.Write("common/Libraries/Local.twdb", "a damaged catalogue");
    m_Tree.Write("common/Libraries/Local.twdb.bak", "backup 1");
    // The first backup has no number and the second is number 2, so the loop starts there. Each
    // file gets its own text, which would expose a replaced one; the next free name is number
    // 10000.
    for (int n = 2; n <= 9999; ++n)
        m_Tree.Write("common/Libraries/Local.twdb." + std::to_string(n) + ".bak", "backup " + std::to_string(n));

    STunewrightCore* core = STunewrightCore::Get();
    core->InitializeStartup(true, nullptr, nullptr);
    ASSERT_TRUE(core->InitializeFull(nullptr, nullptr));
    const std::string kept = local.string() + ".10000.bak";
    ASSERT_EQ(1u, m_Boxes.size()) << ::testing::PrintToString(m_Boxes);
    EXPECT_NE(std::string::npos, m_Boxes[0].find("“" + kept + "”")) << m_Boxes[0];
    EXPECT_EQ("a damaged catalogue", TempTree::Read(kept));
    EXPECT_EQ("backup 1", TempTree::Read(local.string() + ".bak"));
    // Looks at the first numbered name, one in the middle and the last, and not at all of them.
    for (int n : {2, 500, 9999})
        EXPECT_EQ("backup " + std::to_string(n), TempTree::Read(local.string() + "." + std::to_string(n) + ".bak"));
    SCueInfo cue;
    EXPECT_TRUE(SLibraryMgr::Get()->GetCueFromID(1, cue)) << "the catalogue was built";
}

// Both cases damage the same file in different tables. With Files hit, the user's rows can still
// be read and are carried over; with UserCueInfo hit, they are lost and the box must say so.
TEST_F(CoreTest, ARebuiltCatalogueShowsTheFavouritesThatReadCleanlyAndNamesWhatCouldNotBeRead)
{
    fs::rename(Libraries() / "Catalogue.twdb", Libraries() / "Master.twdb");
    const fs::path local = Libraries() / "Local.twdb";
    struct Case
    {
        const char* damagedTable;
        bool favouriteShown;
        const char* told;
    } cases[] = {
        {"Files", true, "carried your favourites, notes, owned libraries and library locations over"},
        {"UserCueInfo", false,
         "These could not be read from it and are not in the new catalogue: favourites, notes and licence codes of "
         "cues."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.damagedTable);
        Reset();
        // The working database and its backups are removed, so that each case starts fresh and its
        // damaged file is again named Local.twdb.bak.
        fs::remove(local);
        for (const char* old : {"Local.twdb.bak", "Local.twdb.2.bak"})
            fs::remove(Libraries() / old);
        // A start in which the user marks the cue a favourite with a note, then quits.
        STunewrightCore::Get()->InitializeStartup(true, nullptr, nullptr);
        ASSERT_TRUE(STunewrightCore::Get()->InitializeFull(nullptr, nullptr));
        ASSERT_TRUE(SLibraryMgr::Get()->SetFavorite(1, true));
        // The mark and the note are made through the library manager, as a user's would be, and
        // are held only in the working database.
        ASSERT_TRUE(SLibraryMgr::Get()->SetUserNotes(1, SString(u"for the chase")));
        Reset();
        {
            // A page of garbage over one table of the catalogue, found where SQLite puts it.
            SSQLDatabase raw;
            ASSERT_EQ(0, raw.Open(SFileSpec::FromNativePath(local.string())));
            SString page;
            // The dbstat table of SQLite lists the pages that belong to each table, so the damage
            // hits the chosen table wherever it was placed.
            ASSERT_EQ(0, raw.Execute("SELECT pageno FROM dbstat WHERE name = ?", page, 0, {FromUtf8(c.damagedTable)}));
            raw.Close();
            // SQLite numbers its pages from 1, so page 5 begins at byte 16384. The sum holds for
            // pages of 4096 bytes.
            WriteGarbage(local, (page.GetLongValue() - 1) * 4096, 4096);
        }
        m_Boxes.clear();

        STunewrightCore::Get()->InitializeStartup(true, nullptr, nullptr);
        ASSERT_TRUE(STunewrightCore::Get()->InitializeFull(nullptr, nullptr));
        ASSERT_EQ(1u, m_Boxes.size()) << ::testing::PrintToString(m_Boxes);
        EXPECT_NE(std::string::npos, m_Boxes[0].find("“" + local.string() + "” was damaged")) << m_Boxes[0];
        EXPECT_NE(std::string::npos, m_Boxes[0].find("“" + local.string() + ".bak”")) << m_Boxes[0];
        EXPECT_NE(std::string::npos, m_Boxes[0].find(c.told)) << m_Boxes[0];
        SCueInfo cue;
        ASSERT_TRUE(SLibraryMgr::Get()->GetCueFromID(1, cue)) << "the catalogue was rebuilt";
        EXPECT_EQ(c.favouriteShown, cue.IsFavorite());
        // The cue itself comes back from the master in both cases. Only the note shows whether the
        // user's own rows were carried over.
        EXPECT_EQ(c.favouriteShown ? "for the chase" : "", Utf8(cue.GetUserNotes()));
    }
}

// Here the working database opens but holds no cue, and the master is no database. The clean-up
// must move aside only the file that cannot be used.
TEST_F(CoreTest, AnUnusableMasterIsMovedAsideAndTheUsersDatabaseKept)
{
    STunewrightCore* core = STunewrightCore::Get();
    core->InitializeStartup(true, nullptr, nullptr);
    ASSERT_TRUE(core->InitializeFull(nullptr, nullptr));
    ASSERT_EQ(0, SLibraryMgr::Get()->GetDatabase().ExecuteCallback(
                     "UPDATE UserCueInfo SET UserNotes = 'mine' WHERE CueID = 1"));
    SLibraryMgr::Destroy();
    TakeSteps();
    m_Boxes.clear();
    // The first start had no master and ran the update once already, so the count is cleared to
    // see only the updates from here on.
    m_Store->updates = 0;

    // The catalogue is lost and the only library database is a master that is no database:
    // the first attempt finds no cue.
    ASSERT_TRUE(SLibraryMgr::Get()->Initialize());
    // The manager is started directly and not through the core, so no step is noted. Deleting the
    // cues leaves the user's notes in their own table.
    ASSERT_EQ(0, SLibraryMgr::Get()->GetDatabase().ExecuteCallback("DELETE FROM Cues"));
    SLibraryMgr::Destroy();
    fs::remove(Libraries() / "Catalogue.twdb");
    m_Tree.Write("common/Libraries/Master.twdb", "not a database");
    // The new master is written to the path of the bad one, which must have been moved aside by
    // then.
    m_Store->update = [this] { MakeCatalogue(Libraries() / "Master.twdb"); };
    ASSERT_TRUE(core->InitializeFull(nullptr, nullptr));
    // The first attempt finds a file named as the master and asks for no update. The second finds
    // none after the clean-up, fetches one and goes on with the remaining steps.
    EXPECT_EQ((std::vector<std::string>{"library database", "library database again", "user data", "frame rate"}),
              TakeSteps());
    EXPECT_EQ("not a database", TempTree::Read((Libraries() / "Master.twdb.bak").string()))
        << "the unusable master is kept aside";
    EXPECT_EQ(1, m_Store->updates) << "the second attempt fetches a new master";
    EXPECT_FALSE(fs::exists(Libraries() / "Local.twdb.bak")) << "a usable working database stays where it is";
    SString notes;
    ASSERT_EQ(0, SLibraryMgr::Get()->GetDatabase().Execute("SELECT UserNotes FROM UserCueInfo WHERE CueID = 1",
                                                           notes, 0));
    // The note is kept by cue id and the new master brings cue 1 again, so the two belong together
    // once more.
    EXPECT_EQ("mine", Utf8(notes)) << "the user's notes survive";
    SCueInfo cue;
    EXPECT_TRUE(SLibraryMgr::Get()->GetCueFromID(1, cue));
}

TEST_F(CoreTest, TheLoginCookieGoesWhenThePasswordIsNotRemembered)
{
    STunewrightCore* core = STunewrightCore::Get();
    struct Case
    {
        const char* what;
        bool remember, loggedIn;
        int deletedAtStart, deletedAtQuit;
    };
    // At the start the cookie is deleted whenever the password is not remembered. At quit the user
    // must be logged in as well, so the last row has one deletion at the start and none at quit.
    const Case cases[] = {
        {"remembered", true, true, 0, 0},
        {"not remembered, logged in", false, true, 1, 1},
        {"not remembered, logged out", false, false, 1, 0},
    };
    for (const Case& c : cases)
    {
        SUserPrefs::Get()->SetOnlineRememberPassword(c.remember);
        m_Store->loggedIn = c.loggedIn;
        m_Store->cookie = true;
        m_Store->deleted = 0;
        core->InitializeStartup(true, nullptr, nullptr);
        EXPECT_EQ(c.deletedAtStart, m_Store->deleted) << c.what;
        // The start may just have deleted the cookie. It is set again and the count cleared, so
        // that the quit is judged alone.
        m_Store->cookie = true;
        m_Store->deleted = 0;
        core->Shutdown();
        // Shutdown has raised the flag, and the next case starts the same core again without a
        // Reset.
        SChanges::s_bDestructionInProgress = false;
        EXPECT_EQ(c.deletedAtQuit, m_Store->deleted) << c.what;
    }
}

TEST_F(CoreTest, AFrameRateChangeIsStoredAndAnnounced)
{
    FrameRateListener listener;
    STunewrightCore* core = STunewrightCore::Get();
    // Fixes the starting value, so that 30 below is really no change and 25 really is one.
    ASSERT_EQ(30, SUserPrefs::Get()->GetFrameRate());
    core->SetAppFrameRate(30);
    // Broadcasts wait until they are sent. Without this call the count would be 0 even if a change
    // had been announced.
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(0, listener.changes) << "the same rate changes nothing";

    core->SetAppFrameRate(25);
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(1, listener.changes);
    EXPECT_EQ(25, SUserPrefs::Get()->GetFrameRate());
    // The new rate must reach both places: the preferences, which keep it, and the time parser,
    // which works with it.
    EXPECT_EQ(25, STimeParser::GetActualFrameRate());
    // Reset does not touch the parser's rate, so it is put back by hand for the tests that follow.
    STimeParser::SetActualFrameRate(30);
}
