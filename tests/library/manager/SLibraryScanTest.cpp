/*
 * Runs the library manager's scan over a synthetic catalogue and folder tree, then reads the
 * outcome back from UserCueInfo and UserLibInfo with SQL. Some tests start the background thread
 * and wait on the static flag s_bThreadWorkComplete; others call the update methods directly on
 * the test's own thread with a run flag. The broadcaster, the completion flag, the file hook and
 * the thread priority are shared by the whole process, so the fixture sets them before each test
 * and puts them back after it. A finished scan changes only the database: the list in memory
 * follows at the next OnPeriodicalAction, and listeners hear of it when the waiting broadcasts are
 * delivered.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "library/SyntheticCatalogue.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/sql/SDatabaseLock.h"
#include "foundation/messaging/SMessageListener.h"
#include "demo_library/SDemoLibrary.h"
#include "library/manager/SLibMgrThrd.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SUICueLibrary.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace library_scan_test
{
using namespace fixture;

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the flag word of each libraries-changed message in order of arrival, so a test can check
// both how many messages came and what they said. kChangedBit is masked out, so expected values
// are written without it.
class ScanListener : public SMessageListener
{
public:
    bool OnLibrariesChanged(const SBitFlags& flags) override
    {
        m_Flags.push_back(flags.m_Flags & ~SChanges::kChangedBit);
        return true;
    }
    std::vector<unsigned long> m_Flags;
};

class ScanTest : public CatalogueTest
{
protected:
    void SetUp() override
    {
        // Destroying the broadcaster first drops any listeners left registered by an earlier test;
        // the next Get() then serves this fixture's listener.
        SBroadcast::Destroy();
        SBroadcast::Get()->AddListener(&m_Listener);
        // The flag is static, so a true left over from another test would make WaitForCompletion
        // return before this test's scan has done anything.
        SLibraryMgr::s_bThreadWorkComplete = false;
        // The machines that run the tests are busy: a scan at the lowest priority would crawl.
        SLibMgrThrd::SetLowestPriority(false);
        CatalogueTest::SetUp();
        // The tree is built on m_Environment, so it can only follow the base class's SetUp.
        m_Tree = std::make_unique<SyntheticTree>(*m_Environment);
    }
    void TearDown() override
    {
        // The scan thread must be gone before anything else is taken down: while it runs it calls
        // the hook and works on the catalogue.
        SLibraryMgr::Get()->StopLibMgrThread();
        SLibraryMgr::s_ScanFileHook = nullptr;
        CatalogueTest::TearDown();
        // The listener is a member of the fixture and dies with it, so it is taken off the
        // broadcaster before that is destroyed.
        SBroadcast::Get()->RemoveListener(&m_Listener);
        SBroadcast::Destroy();
        SLibraryMgr::s_bThreadWorkComplete = false;
        SLibMgrThrd::SetLowestPriority(true);
    }

    static SLibraryMgr& Manager() { return *SLibraryMgr::Get(); }
    std::string Sql(const std::string& sql) { return Value(Manager().GetDatabase(), sql); }
    /** LocationID|IsOwned|IsSingle|the path's file name of a cue. */
    std::string Where(long cueId)
    {
        // The file name is cut out in plain SQL. Removing the slashes from the path gives the set
        // of its other characters; rtrim strips these from the end and so stops at the last slash;
        // replacing what is left with nothing leaves the name. '/old/Glass Break.sds' is trimmed
        // to '/old/', which leaves 'Glass Break.sds'. The ifnull calls are needed because one NULL
        // would make the whole concatenation NULL.
        return Sql("SELECT ifnull(LocationID, 0) || '|' || ifnull(IsOwned, 0) || '|' || ifnull(IsSingle, 0) || '|' || "
                   "replace(ifnull(Path, ''), rtrim(ifnull(Path, ''), replace(ifnull(Path, ''), '/', '')), '') FROM "
                   "UserCueInfo WHERE CueID = " +
                   std::to_string(cueId));
    }
    /** Waits until the scan reports that it ended; false after the time-out. */
    static bool WaitForCompletion(std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        // The flag is tested before the deadline, so a scan that has already ended gives true
        // whatever the time-out.
        const auto end = Clock::now() + timeout;
        while (!SLibraryMgr::s_bThreadWorkComplete)
        {
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    /** Adds `count` cues 1000.. with main files "Bulk <n>" to the catalogue, and their sound files to a folder. */
    void AddBulkCues(int count, const fs::path& folder)
    {
        // Builds one INSERT with many rows for each table and sends both in a single call. The
        // comma goes before every row but the first, so a count of 2 gives
        // "(1000,...),(1001,...)". The count must be at least 1, as VALUES without a row is a
        // syntax error. The files may be empty because the .sds extension alone makes them count.
        std::string cues = "INSERT INTO Cues(CueID,CueName,Type) VALUES";
        std::string files = "INSERT INTO Files(CueID,CDPath,Filename,FilenameLower) VALUES";
        for (int n = 0; n < count; ++n)
        {
            const std::string id = std::to_string(1000 + n);
            cues += std::string(n ? "," : "") + "(" + id + ",'Bulk " + id + "','Music')";
            files += std::string(n ? "," : "") + "(" + id + ",'/d','Bulk " + id + "','bulk " + id + "')";
            m_Environment->Write(folder / ("Bulk " + id + ".sds"), "");
        }
        // A failing ASSERT here leaves only this helper; the calling test goes on with its next
        // line.
        ASSERT_EQ(0, Manager().GetDatabase().ExecuteCallback((cues + ";" + files).c_str()));
    }

    ScanListener m_Listener;
    std::unique_ptr<SyntheticTree> m_Tree;
};

} // namespace

TEST_F(ScanTest, AScanFindsEveryCuesFileAndTheNextTickReloadsTheList)
{
    // The list is loaded before the scan, so the later checks can show that it stays out of date
    // until the tick.
    ASSERT_EQ(0, Manager().CreateUILibrary());
    // A stale record in the shared location is replaced by the scan; one on an offline location stays.
    ASSERT_EQ(0, Manager().GetDatabase().ExecuteCallback(
                     "INSERT INTO Locations VALUES(4,'/nowhere','gone',0,1,0,0);"
                     "UPDATE UserCueInfo SET LocationID = 2, Path = '/old/Glass Break.sds' WHERE CueID = 202;"
                     "UPDATE UserCueInfo SET LocationID = 4, Path = '/nowhere/Sound Files/x.sds' WHERE CueID = 103;"));
    Manager().StartLibMgrThread();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_TRUE(Manager().IsScanThreadStarted()) << "a finished scan's thread waits to be joined";

    // Reads as location 1, owned, not a single, then the file's name.
    EXPECT_EQ("1|1|0|Morning Light.sds", Where(101));
    EXPECT_EQ("2|1|1|Night Drive~89322744.SDS", Where(102)) << "tagged: bought singly";
    EXPECT_EQ("3|1|0|Door Slam.sds", Where(201));
    EXPECT_EQ("1|1|1|Take~97EFC145.Two.sds", Where(104)) << "a tagged name with two points";
    EXPECT_EQ("3|1|0|Glass Break.wav", Where(202)) << "an old-style location's own folder, an SDTW file";
    EXPECT_EQ("4|0|0|x.sds", Where(103)) << "an offline location is not scanned";
    // Libraries 1 and 3 hold cues owned from their files alone; library 2 only a single.
    EXPECT_EQ("1,0,1", Sql("SELECT group_concat(IsOwned) FROM (SELECT IsOwned FROM UserLibInfo ORDER BY LibID)"));
    EXPECT_EQ("1", Sql("SELECT IsOwned FROM UserCueInfo WHERE CueID = 102")) << "every cue of an owned library";

    EXPECT_FALSE(Manager().GetLibrary()->GetCue(101)->IsOnline()) << "the list waits for the tick";
    // The tick takes up the finished scan: it clears the flag, reloads the list and leaves a
    // message waiting. The listener gets that message only through BroadcastAllWaiting, which is
    // why both calls are needed before the flags are checked.
    Manager().OnPeriodicalAction();
    EXPECT_FALSE(SLibraryMgr::s_bThreadWorkComplete);
    SBroadcast::Get()->BroadcastAllWaiting();
    ASSERT_EQ(1u, m_Listener.m_Flags.size());
    EXPECT_EQ(0x01800000u, m_Listener.m_Flags[0]);
    EXPECT_TRUE(Manager().GetLibrary()->GetCue(101)->IsOnline());
    EXPECT_EQ(4, Manager().GetLibrary()->GetCue(202)->GetIcon());
    EXPECT_FALSE(Manager().GetLibrary()->GetCue(103)->IsOnline());

    // The scan has ended but its thread still counts as started; stopping it joins the thread and
    // resets that state.
    Manager().StopLibMgrThread();
    EXPECT_FALSE(Manager().IsScanThreadStarted());
    Manager().StopLibMgrThread(); // none running: nothing happens
}

TEST_F(ScanTest, ALibraryIsFullyInstalledWhenEveryCueAndLayerIsLocal)
{
    // Fetches the record anew for each check, so none of them looks at an older copy. The lambda
    // uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    const auto library = [](long libId) {
        SLibraryInfo record;
        EXPECT_TRUE(Manager().GetLibraryFromID(libId, record));
        return record;
    };
    EXPECT_FALSE(library(3).IsFullyInstalled()) << "not owned, nothing found yet";
    const std::atomic<bool> run{true};
    // Scans on this thread and reports through its return value, so there is no completion flag to
    // wait for. The run flag stays true, which means the scan is never told to stop.
    ASSERT_TRUE(Manager().UpdatePathsForAllCues(run));

    EXPECT_TRUE(library(3).IsFullyInstalled()) << "both effects lie in the old-style location";
    EXPECT_FALSE(library(2).IsFullyInstalled()) << "not owned";
    // Library 1's cues are all local, but the multi-layer cue's layers lie in a sub-folder, not beside it.
    EXPECT_EQ("Yes", Utf8(library(1).IsOnlineString()));
    EXPECT_FALSE(library(1).IsFullyInstalled());
    const fs::path sounds = m_Environment->Common() / "Sound Files";
    // No scan follows the two layer files, yet the answer changes once both are there: layers are
    // looked up on disk when the question is asked, not taken from the last scan.
    m_Environment->Write(sounds / "Morning Light Drums.sds", LibrarySoundContent());
    EXPECT_FALSE(library(1).IsFullyInstalled()) << "one layer still missing";
    m_Environment->Write(sounds / "Morning Light Bass.sds", LibrarySoundContent());
    EXPECT_TRUE(library(1).IsFullyInstalled());

    SLibraryInfo none;
    // The record is marked owned so that missing ownership cannot be the reason for the false
    // below; only the id of 0 is left.
    none.SetOwnedFlag(true);
    EXPECT_FALSE(none.IsFullyInstalled()) << "library id 0";
}

TEST_F(ScanTest, OnlyLibrarySoundFilesCount)
{
    // With .sds the name decides, in either case and whatever the content: "b.SDS" counts although
    // it starts with RIFF. A .wav counts only when its content starts with SDTW. Any other
    // extension, or none, does not count.
    const struct
    {
        const char* name;
        const char* content;
        bool counts;
    } cases[] = {{"a.sds", "", true},        {"b.SDS", "RIFF", true}, {"c.wav", "SDTW....", true},
                 {"d.wav", "RIFF....", false}, {"e.sd", "SDT", false}, {"f", "", false}};
    for (const auto& c : cases)
    {
        const fs::path file = m_Environment->Write(m_Environment->Root() / "kinds" / c.name, c.content);
        EXPECT_EQ(c.counts, Manager().IsTunewrightMusicFile(SFileSpec::FromNativePath(file.string()))) << c.name;
    }
}

// A FIFO in a location's sound folder, whether its name looks like a library file or not, is
// skipped without being opened: the scan ends and finds the cues as before.
TEST_F(ScanTest, AFifoInASoundFolderIsSkippedAndTheScanEnds)
{
    const fs::path sounds = m_Environment->Common() / "Sound Files";
    // Opening a FIFO for reading blocks until something opens it for writing, and nothing here
    // does, so a scan that opened one would hang until the wait times out. Both names are needed:
    // a .wav is normally judged by its content, a .sds by its name.
    for (const char* name : {"pipe.wav", "pipe.sds"})
        ASSERT_EQ(::mkfifo((sounds / name).c_str(), 0600), 0) << name;
    EXPECT_FALSE(Manager().IsTunewrightMusicFile(SFileSpec::FromNativePath((sounds / "pipe.wav").string())));
    EXPECT_FALSE(Manager().IsTunewrightMusicFile(SFileSpec::FromNativePath((sounds / "pipe.sds").string())));
    Manager().StartLibMgrThread();
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ("1|1|0|Morning Light.sds", Where(101));
}

TEST_F(ScanTest, AStoppedOrFailingScanLeavesTheLocationAsItWas)
{
    ASSERT_EQ(0, Manager().GetDatabase().ExecuteCallback(
                     "UPDATE UserCueInfo SET LocationID = 3, Path = '/before/Door Slam.sds' WHERE CueID = 201"));
    // The update takes a location record rather than an id, so the old-style location is read from
    // the database first.
    SLocationInfo oldStyle;
    ASSERT_EQ(0, Manager().GetDatabase().QueryLocationById(oldStyle, 3));

    // The flag means "keep running", so false asks the scan to stop from the very start.
    const std::atomic<bool> stopped{false};
    EXPECT_FALSE(Manager().UpdateUserInfoForFilesInLocation(oldStyle, stopped));
    EXPECT_EQ("3|0|0|Door Slam.sds", Where(201));
    EXPECT_EQ("/before/Door Slam.sds", Sql("SELECT Path FROM UserCueInfo WHERE CueID = 201"));

    // A write that fails half-way rolls back the clearing too.
    ASSERT_EQ(0, Manager().GetDatabase().ExecuteCallback(
                     "CREATE TEMP TRIGGER Refuse BEFORE UPDATE ON UserCueInfo WHEN NEW.CueID = 202 BEGIN "
                     "SELECT RAISE(ABORT, 'refused'); END;"));
    const std::atomic<bool> run{true};
    // RAISE(ABORT) undoes only the statement that failed, not the statements before it in the
    // transaction. The old path of cue 201 can therefore come back only if the update rolls back
    // its own earlier clearing.
    EXPECT_FALSE(Manager().UpdateUserInfoForFilesInLocation(oldStyle, run));
    EXPECT_EQ("/before/Door Slam.sds", Sql("SELECT Path FROM UserCueInfo WHERE CueID = 201"));
    ASSERT_EQ(0, Manager().GetDatabase().ExecuteCallback("DROP TRIGGER Refuse"));

    EXPECT_TRUE(Manager().UpdateUserInfoForFilesInLocation(oldStyle, run));
    EXPECT_EQ("3|1|0|Door Slam.sds", Where(201));
    EXPECT_NE("/before/Door Slam.sds", Sql("SELECT Path FROM UserCueInfo WHERE CueID = 201"));
    // Only the two cues whose files lie in the old-style folder may point to location 3 after a
    // full run.
    EXPECT_EQ("0", Sql("SELECT COUNT() FROM UserCueInfo WHERE LocationID = 3 AND CueID NOT IN (201, 202)"));
}

TEST_F(ScanTest, TakingTheLockStopsTheScanPromptly)
{
    // Cue 1000 has its file in the shared location and serves as a witness: if it still has no
    // location at the end, the scan never got that far.
    AddBulkCues(1, m_Tree->shared / "Sound Files");
    // Enough files that the scan is still walking them when the lock is taken.
    for (int n = 0; n < 8000; ++n)
        m_Environment->Write(m_Tree->oldStyle / ("Other " + std::to_string(n) + ".sds"), "");
    SDatabaseLock& lock = SDatabaseLock::Get();
    // The scan is held at the 100th file it looks at until it is told to stop; it must stop
    // there, without looking at another file.
    std::atomic<int> looked{0};
    std::promise<void> walking;
    SLibraryMgr::s_ScanFileHook = [&](const std::atomic<bool>& run) {
        // Only the 100th call goes on. The test for equality also keeps set_value to a single
        // call, since a promise set twice throws.
        if (++looked != 100)
            return;
        walking.set_value();
        // Holds the scan thread inside the hook until its run flag falls, so the lock is certain
        // to be taken while a scan is under way.
        while (run)
            std::this_thread::yield();
    };
    Manager().StartLibMgrThread();
    walking.get_future().wait();
    ASSERT_FALSE(SLibraryMgr::s_bThreadWorkComplete) << "the scan ended before the lock was taken";
    // Taking the lock as the updater stops the scan and joins its thread before it returns, so the
    // hook can be cleared on the next line without a race.
    lock.AcquireLock(SDatabaseLock::eLockOwnerUpdater, false);
    SLibraryMgr::s_ScanFileHook = nullptr;
    EXPECT_EQ(100, looked) << "the scan looked at further files after it was told to stop";
    EXPECT_FALSE(Manager().IsScanThreadStarted());
    EXPECT_TRUE(SLibraryMgr::s_bThreadWorkComplete) << "a stopped scan still reports its end";
    EXPECT_EQ("0|", Where(1000).substr(0, 2)) << "the old-style location comes first; the shared one never came";

    SLibraryMgr::s_bThreadWorkComplete = false;
    Manager().StartLibMgrThread();
    EXPECT_FALSE(Manager().IsScanThreadStarted()) << "no scan while the updater holds the lock";
    lock.ReleaseLock(SDatabaseLock::eLockOwnerUpdater);

    // The owner decides: the same call that started nothing under the updater's lock starts a scan
    // under the library's.
    lock.AcquireLock(SDatabaseLock::eLockOwnerLibrary, false);
    Manager().StartLibMgrThread();
    EXPECT_TRUE(Manager().IsScanThreadStarted()) << "the library's own holding allows it";
    lock.ReleaseLock(SDatabaseLock::eLockOwnerLibrary);
    Manager().StopLibMgrThread();
}

TEST_F(ScanTest, UserWritesAndTheScanNeverLoseAWrite)
{
    AddBulkCues(1000, m_Tree->shared / "Sound Files" / "bulk");
    Manager().StartLibMgrThread();
    long writes = 0;
    bool allWritten = true;
    // The loop normally ends with the scan. The cap ends it if the scan never does: 100000 rounds
    // at 2 ms or more each take at least 200 seconds.
    while (!SLibraryMgr::s_bThreadWorkComplete && writes < 100000)
    {
        // The writes go round the bulk cues 1000 to 1999, the same rows the scan is updating.
        // Write 1234, for example, puts "note 1234" on cue 1234, and write 2234 later replaces it.
        const long cueId = 1000 + writes % 1000;
        allWritten &= Manager().SetUserNotes(cueId, Text("note " + std::to_string(writes)));
        allWritten &= Manager().SetFavorite(cueId, writes % 2 == 0);
        ++writes;
        // A user who edits quickly: the catalogue is written every few milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_TRUE(allWritten) << writes << " writes";
    EXPECT_GT(writes, 0);
    const long last = writes - 1;
    EXPECT_EQ("note " + std::to_string(last), Sql("SELECT UserNotes FROM UserCueInfo WHERE CueID = " +
                                                  std::to_string(1000 + last % 1000)));
    // The other half of the check: the scan's own writes must survive the user's, so every bulk
    // cue has its location.
    EXPECT_EQ("1000", Sql("SELECT COUNT() FROM UserCueInfo WHERE LocationID = 2 AND CueID >= 1000"));
}

TEST_F(ScanTest, BuildingTheWorkingFileMergesNewLibrariesAndScansAgain)
{
    MakeLibrary(m_Environment->Libraries() / "Delta.twdb", "DEL", "2022-01-01",
                {"INSERT INTO Libs(LibID,LibName,Hidden) VALUES(7,'Delta',0)",
                 "INSERT INTO Cues(CueID,CueName,Type) VALUES(700,'Delta Cue','Music')", "INSERT INTO Links VALUES(700,7)",
                 "INSERT INTO Words VALUES(70,'Brass','Instrument')", "INSERT INTO WordLinks VALUES(700,70)",
                 "INSERT INTO Contribs VALUES(70,'Dee','Ell','Composer')",
                 "INSERT INTO ContribLinks VALUES(700,70,'',100,0)",
                 "INSERT INTO Files(CueID,CDPath,Filename,Rate) VALUES(700,'/d/700','Delta Cue',44)",
                 "INSERT INTO Purchase(CueID,LibID,SKU,URL,Price) VALUES(700,NULL,'S700','u700',1)"});
    // The sound file has to be there before the build, because the build itself starts the scan
    // that must find it.
    m_Environment->Write(m_Tree->shared / "Sound Files" / "Delta Cue.sds", LibrarySoundContent());
    EXPECT_TRUE(Manager().BuildWorkingLibraryFile(nullptr, nullptr, nullptr));
    EXPECT_EQ("Delta Cue", Utf8(Cue(700).GetCueName()));
    EXPECT_EQ("Morning Light", Utf8(Cue(101).GetCueName())) << "the libraries merged before stay";
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ("2|1|0|Delta Cue.sds", Where(700));
}

TEST_F(ScanTest, ThePreviewCacheIsClearedWhole)
{
    const fs::path previews = m_Environment->Common() / "Previews";
    m_Environment->Write(previews / "101.mp3", "x");
    // A file in a sub-folder shows that the clearing goes down the tree and removes folders too.
    m_Environment->Write(previews / "old" / "102.mp3", "x");
    Manager().ClearPreviewCache();
    EXPECT_FALSE(fs::exists(previews / "101.mp3"));
    EXPECT_FALSE(fs::exists(previews / "old"));
    Manager().ClearPreviewCache(); // nothing there: nothing happens
}

TEST_F(ScanTest, AMessageHandlerMayStopTheScan)
{
    // A flush holds the queue lock while it delivers; a handler that restarts the scan waits for
    // the running one, which must end without that lock.
    std::lock_guard<std::recursive_mutex> flushing(SBroadcast::s_BroadcastMutex);
    // The test thread owns the mutex until the test ends. It is recursive only for its owner, so a
    // scan that needed it would block and never report its end.
    Manager().StartLibMgrThread();
    ASSERT_TRUE(WaitForCompletion());
    Manager().StopLibMgrThread();
    EXPECT_FALSE(Manager().IsScanThreadStarted());
}

// Uses the demo library in an environment of its own instead of the fixture's catalogue, so it
// initialises the manager itself, after the library has been written to the common folder.
TEST(DemoLibraryScan, EveryCueOfTheDemoLibraryIsFound)
{
    LibraryEnvironment environment;
    SString error;
    ASSERT_TRUE(SDemoLibrary::Make(SFileSpec::FromNativePath(environment.Common().string(), true), error)) << error;
    SLibraryMgr& manager = *SLibraryMgr::Get();
    ASSERT_TRUE(manager.Initialize());
    const std::atomic<bool> run{true};
    ASSERT_TRUE(manager.UpdatePathsForAllCues(run));
    const std::string cues = Value(manager.GetDatabase(), "SELECT COUNT() FROM Cues");
    // With no cues at all, the comparison of the two counts below would hold without proving
    // anything.
    ASSERT_NE("0", cues);
    EXPECT_EQ(cues, Value(manager.GetDatabase(), "SELECT COUNT() FROM UserCueInfo WHERE LocationID = 1 AND IsOwned = 1"))
        << "every cue's file lies in the common folder's Sound Files";
    EXPECT_EQ("0", Value(manager.GetDatabase(), "SELECT COUNT() FROM UserLibInfo WHERE IsOwned = 0"));
    ASSERT_EQ(0, manager.CreateUILibrary());
    EXPECT_EQ(std::stol(cues), manager.GetLibrary()->GetNumberCues());
}

} // namespace library_scan_test
