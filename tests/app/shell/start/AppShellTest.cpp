/*
 * Takes an application shell through start-up, files handed over and quit, and compares what
 * happened with recorded text. Stages and the calls made in them append to one log, `calls`, which
 * a test empties before the action it judges and then compares whole, counts in or filters by
 * prefix. Message boxes, exit codes and what the host received are collected apart from it. Posts
 * to the host arrive later than the call that causes them, so tests run the message loop until a
 * condition holds before reading them. Application info, the plug-in manager and the notification
 * centre are process-wide, so tests set or undo their state themselves.
 */
#include "app/shell/ShellFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/comm/MLocalNotificationCenter.h"
#include "app/comm/MHostNotificationDispatch.h"
#include "app/shell/controller/SQVRApplicationController.h"
#include "library/records/SCueInfo.h"
#include "sequence/tracks/SSeqTrack.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace app_shell_test
{
using namespace shell;

namespace
{
// Entries that begin with "step:" mark a stage, and those after it are the calls made in it; a
// stage may have none, as "step:application controller" does. The log is compared entry for entry,
// so a stage or call added to the shell needs its entry here at the same place.
const CallLog kInitialisation = {
    "step:system version", "CheckSystemVersion", "step:string database", "OpenStringDatabase",
    "step:core start", "InitializeStartup", "step:log start", "Log(\n-------------------)",
    "LogDate(Starting up QVR)", "step:library databases", "CheckLibraryDatabases", "step:screen size",
    "CheckScreenSize", "step:progress box", "RegisterProgressBox", "step:core full start", "InitializeFull",
    "step:application controller", "step:plug-in manager", "step:library paths", "UpdatePathsAndCreateUILibrary",
    "step:splash screen", "ShowSplashScreen"};

// These stages run only if initialisation succeeded: the fatal cases below look for the first
// entry, "step:detect libraries", and expect none. Files given at launch are opened after the last
// entry, "step:startup completed".
const CallLog kStartup = {
    "step:detect libraries", "DetectNewLibraries", "step:volume watching", "StartVolumeWatching", "step:first run",
    "ClearFirstRun", "step:threads", "step:main window", "MainWindow()", "MainWindow.Initialize",
    "step:driver notice", "ShowDriverNotice", "step:downloads", "ShowDownloadsIfRunning", "step:timer",
    "step:post loaded", "step:fcpx library", "RegisterFCPXLibrary", "step:dismiss splash", "DismissSplashScreen(10)",
    "step:startup completed"};

// The order matters: the main window goes and the preferences are flushed before the core shuts
// down, and the singletons are destroyed after the log has had its closing line. "step:host link"
// has no call after it because this run has no active link.
const CallLog kTermination = {
    "step:cancel store requests", "CancelRequests", "step:delete main window", "~MainWindow", "step:host link", "step:stop timer", "step:flush preferences",
    "FlushPreferences", "step:cue images", "step:saved state", "step:core shutdown", "ShutdownCore",
    "step:purge memory", "UnregisterProgressBox", "step:log end", "LogDate(Shutting down QVR)",
    "step:destroy application controller", "DestroySingletons", "step:store terminated", "SetAppTerminated"};

// Keeps the order of the parts, so the expected log of a whole run is the stage lists plus the few
// entries that belong to that run alone.
CallLog Join(std::initializer_list<CallLog> parts)
{
    CallLog all;
    for (const CallLog& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

/** Writes an empty file and answers its path. */
std::string Touch(const std::string& path)
{
    // The stream is a temporary that closes at the end of this statement, so the byte is on disk
    // before the path is handed to the shell.
    std::ofstream(path) << "x";
    return path;
}
} // namespace

using AppShellTest = ShellTest;

// One whole life of the program: notifications held before the start, every stage of start-up, a
// repeated start that does nothing, then termination.
TEST_F(AppShellTest, TheStagesRunInTheirOrderAndQuitTakesDownWhatWasBuilt)
{
    int unavailable = 0;
    // Registered before the shell starts, so that the held "HostCancel" is counted when start-up
    // handles it. The observer refers to a local variable and the centre outlives the test, hence
    // the removal by token at the end.
    const int token = MLocalNotificationCenter::Default().AddObserver(
        MLocalNotificationCenter::kPremiereUnavailable, [&unavailable](const MLocalNotificationCenter::Notice& notice) {
            unavailable += notice.object == MLocalNotificationCenter::kPluginStatusObject ? 1 : 0;
        });
    AppShell& shell = MakeShell();
    // What a host sends while the program starts is held, one per name, and handled at its end.
    host->Post(platform::kApplicationObject, {"HostCancel", {}});
    // Same name, other user data: this must not become a second held entry. Of the three posts one
    // name is held, and `unavailable` ends at 1, not 2.
    host->Post(platform::kApplicationObject, {"HostCancel", {{"again", "yes"}}});
    host->Post(platform::kApplicationObject, {"com.apple.something", {}});
    ASSERT_TRUE(PumpUntil([&] {
        // Each look at the condition first gives the JUCE message loop a millisecond, so that
        // posts delivered through it can reach the dispatch.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        return shell.GetDispatch()->HeldNames().size() == 1;
    }));

    calls.clear();
    shell.Initialise({});
    // The held notifications come after "step:startup completed", the last entry of kStartup, so
    // they are handled when the main window already exists.
    const CallLog expected = Join({{"step:saved state", "step:application info"}, kInitialisation, kStartup,
                               {"step:held notifications", "StoreAppModeChange", "step:post started", "step:started"}});
    EXPECT_EQ(expected, calls);
    EXPECT_EQ(unavailable, 1) << "the held \"HostCancel\" was handled once";
    EXPECT_TRUE(shell.IsStartupCompleted());
    EXPECT_TRUE(shell.IsTimerRunning());
    ASSERT_NE(SQVRApplicationController::Get(), nullptr);
    EXPECT_TRUE(SQVRApplicationController::Get()->IsStarted());
    EXPECT_EQ(SQVRApplicationController::Get()->GetMainWindow(), mainWindow);
    EXPECT_TRUE(SAppInfo::Get()->GetProductName() == u"Cuesmith Pro 6");
    EXPECT_TRUE(SAppInfo::Get()->GetProductShortCode() == u"QVR");
    EXPECT_EQ(SAppInfo::Get()->GetAppMode(), 1);
    EXPECT_TRUE(quits.empty());

    ASSERT_TRUE(PumpUntil([this] { return HostNames().size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"QVR::Loaded", "QVR::Started"}), HostNames());

    // A second start is no start.
    calls.clear();
    shell.ApplicationStartup();
    EXPECT_TRUE(calls.empty());

    // The log was just found empty, so all it holds after this call comes from termination and can
    // be compared whole.
    shell.ApplicationWillTerminate();
    EXPECT_EQ(kTermination, calls);
    EXPECT_FALSE(shell.IsTimerRunning());
    EXPECT_EQ(SApplicationController::Get(), nullptr);
    EXPECT_EQ(shell.GetMainWindow(), nullptr);
    // An absence cannot be waited for: the loop runs for 20 ms so that a stray post would have
    // time to arrive before the count is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(HostNames().size(), 2u) << "no host link was active: nothing more is posted";
    MLocalNotificationCenter::Default().RemoveObserver(token);
}

// Every fatal start quits with code 1, whatever failed. The more exact status goes only to a host
// that launched the program: a failed core start quits with 1 and sends the host "ExportCancelled"
// with status "2".
TEST_F(AppShellTest, AFatalStartEndsWithOneAfterTellingAHostThatStartedIt)
{
    struct Case
    {
        const char* what;
        // Applied to the steps after the shell is made and before it is initialised, so the
        // failure is met during the start itself.
        std::function<void(RecordingSteps&)> failure;
        bool plugInLaunch;
        // The status the host is told, not the exit code; in the rows without a host launch it is
        // not compared.
        long status;
        // Whether termination must shut the core down. It is true even where the core start itself
        // failed, and false only for the system version check, which comes before the core is
        // touched.
        bool coreStarted;
    };
    const Case cases[] = {
        {"system version", [](RecordingSteps& s) { s.versionFails = true; }, false, 1, false},
        {"system version", [](RecordingSteps& s) { s.versionFails = true; }, true, 1, false},
        {"core start", [](RecordingSteps& s) { s.startupFails = true; }, true, 2, true},
        {"library databases", [](RecordingSteps& s) { s.databases = SLibraryDatabaseCheck::Severity::fatal; }, true, 6,
         true},
        {"library databases", [](RecordingSteps& s) { s.databases = SLibraryDatabaseCheck::Severity::fatal; }, false, 6,
         true},
        {"core full start", [](RecordingSteps& s) { s.fullFails = true; }, true, 6, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + (c.plugInLaunch ? " (host launch)" : ""));
        {
            // Guarded by hostMutex, so it is emptied under the lock. A message left from an
            // earlier round would end the wait below at once and be compared in place of this
            // round's.
            std::lock_guard lock(hostMutex);
            atHost.clear();
        }
        SRunModeInfo runMode;
        runMode.m_bPlugInLaunch = c.plugInLaunch;
        runMode.m_bSilent = true;
        // Set before the start and anew in each round, because the application info is shared by
        // all the shells made here.
        SAppInfo::Get()->SetRunModeInfo(runMode);
        AppShell& shell = MakeShell();
        c.failure(*steps);
        calls.clear();
        quits.clear();
        shell.Initialise({});
        EXPECT_EQ(quits, std::vector<int>{1});
        EXPECT_TRUE(shell.HasFailed());
        EXPECT_FALSE(shell.IsInitFinished());
        EXPECT_EQ(mainWindow, nullptr);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "step:detect libraries"), 0) << "no start-up stage";
        // The log is not cleared first, so the count covers both the failed start and this attempt
        // to go on after it.
        shell.ApplicationStartup();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "step:main window"), 0) << "a failed start stays failed";

        if (c.plugInLaunch)
        {
            // The first message is the one compared, so a "QVR::Loaded" sent ahead of the
            // cancellation would fail the test too.
            ASSERT_TRUE(PumpUntil([this] { return !AtHost().empty(); }));
            const platform::Notification expected{"ExportCancelled", {{"status", std::to_string(c.status)}}};
            EXPECT_EQ(AtHost().front(), expected);
        }
        calls.clear();
        // Termination has to work after a start that stopped half-way: it shuts down only a core
        // that was reached, deletes no window, and still destroys the singletons once.
        shell.ApplicationWillTerminate();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ShutdownCore"), c.coreStarted ? 1 : 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "~MainWindow"), 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "DestroySingletons"), 1);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        if (!c.plugInLaunch)
        {
            EXPECT_TRUE(AtHost().empty()) << "only a host that started the program hears of it";
        }
        // The old shell goes before the plug-in manager, and both before the next round, which
        // then starts without plug-in state from this one.
        shellObject.reset();
        mainWindow = nullptr;
        SPluginManager::Destroy();
    }
}

// Uses the same switch as the fatal database cases above with a lower severity: no exit code is
// recorded and the main window is built.
TEST_F(AppShellTest, ADatabaseWarningIsToldAndTheStartGoesOn)
{
    SRunModeInfo runMode;
    runMode.m_bSilent = true;
    SAppInfo::Get()->SetRunModeInfo(runMode);
    AppShell& shell = MakeShell();
    steps->databases = SLibraryDatabaseCheck::Severity::warning;
    shell.Initialise({});
    EXPECT_TRUE(quits.empty());
    EXPECT_TRUE(shell.IsStartupCompleted());
    EXPECT_NE(mainWindow, nullptr);
}

TEST_F(AppShellTest, HandedOverFilesAreTokenisedFoundAndOpenedOnceStartUpHasCompleted)
{
    const std::string folder = m_Tree.Folder("files");
    const std::string spaced = Touch(folder + "/My Spot Music.seq");
    const std::string plain = Touch(folder + "/Plain.seq");
    const std::string package = Touch(folder + "/Content.TWUP");
    const std::string download = Touch(folder + "/Library.twdl");

    AppShell& shell = MakeShell();
    // The launch's own files, and one handed over early: both wait for the end of start-up.
    shell.Initialise(juce::StringArray{juce::String(plain), "--not-a-file", juce::String(folder + "/Missing.seq")});
    // Entry 0 is "step:startup completed" itself, so the launch's file opens directly after it and
    // before the held notifications are handled.
    const CallLog afterCompleted = From("step:startup completed");
    ASSERT_GE(afterCompleted.size(), 3u);
    EXPECT_EQ(afterCompleted[1], "Open(" + plain + ")");
    EXPECT_EQ(afterCompleted[2], "step:held notifications");
    // The names of no file are told once the window is there, in one box.
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find("“" + folder + "/Missing.seq”: there is no file of that name"), std::string::npos)
        << boxes[0];

    struct Case
    {
        juce::String commandLine;
        // What the message box returns when it asks: 1 agrees to an installation, 0 declines it.
        // The box is counted either way, so a declined package has one box and no "Install("
        // entry.
        int answer;
        CallLog opened;
        size_t boxes;
    };
    // Without quotes a path is split at its spaces: "/My Spot Music.seq" becomes a token ending in
    // "/My", then "Spot" and "Music.seq". None of them exists, so nothing opens and one box tells
    // of all three. A pair of quotes with nothing between them is passed over without a box.
    const Case cases[] = {
        // Quoted tokens keep their spaces and lose one pair of quotes.
        {"\"" + juce::String(spaced) + "\"", 1, {"Open(" + spaced + ")"}, 0},
        {"\"" + juce::String(spaced) + "\" " + juce::String(plain), 1, {"Open(" + spaced + ")", "Open(" + plain + ")"}, 0},
        // Names of no existing file are told, in one box.
        {juce::String(folder) + "/My Spot Music.seq", 1, {}, 1},
        {"\"\"", 1, {}, 0},
        // Packages install, whatever the letter case of their extension, only with the user's word.
        {juce::String(package), 1, {"Install(" + package + ")"}, 1},
        {juce::String(download), 0, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.commandLine.toStdString());
        // Set before the call, since the box is answered while the command line is being opened.
        answer = c.answer;
        calls.clear();
        boxes.clear();
        shell.OpenCommandLine(c.commandLine);
        CallLog opened;
        // Keeps only openings and installations, in their order, so other calls logged on the way
        // do not affect the comparison.
        for (const std::string& entry : calls)
            if (entry.rfind("Open(", 0) == 0 || entry.rfind("Install(", 0) == 0)
                opened.push_back(entry);
        EXPECT_EQ(c.opened, opened);
        EXPECT_EQ(boxes.size(), c.boxes) << "a package asks first; names of nothing are told";
    }
}

// Files handed over that cannot be opened are told in one box that names each and says why
// (nothing there, a link to nothing, a folder, a link loop, a file the user may not read); the
// files beside them open as before.
TEST_F(AppShellTest, HandedOverFilesThatCannotBeOpenedAreNamedWithTheirReasonInOneBox)
{
    namespace fs = std::filesystem;
    const std::string folder = m_Tree.Folder("handed");
    const std::string good = Touch(folder + "/Good.seq");
    const std::string unreadable = Touch(folder + "/Locked.seq");
    fs::permissions(unreadable, fs::perms::none);
    // A link may be made before its target exists: Loop A points to Loop B, which the next line
    // creates pointing back to Loop A, so following either never ends.
    fs::create_symlink(folder + "/Loop B.seq", folder + "/Loop A.seq");
    fs::create_symlink(folder + "/Loop A.seq", folder + "/Loop B.seq");
    // "Gone.seq" is never created. The link itself exists, yet the expected reason is the same as
    // for a missing file, because it is the target that counts.
    fs::create_symlink(folder + "/Gone.seq", folder + "/Dangling.seq");
    fs::create_directory(folder + "/Project Folder.seq");
    // Root reads every file whatever its mode: the unreadable case is asked only of an ordinary user.
    const bool asRoot = geteuid() == 0;

    AppShell& shell = MakeShell();
    shell.Initialise({});
    struct Case
    {
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {
        {folder + "/Missing.seq", "there is no file of that name"},
        {folder + "/Dangling.seq", "there is no file of that name"},
        {folder + "/Project Folder.seq", "it is a folder, not a file"},
        {folder + "/Loop A.seq", "it is a symbolic link that leads round in a loop"},
    };
    if (!asRoot)
        cases.push_back({unreadable, "you are not allowed to read it"});
    // Passed as separate tokens, not as one command line, so names with spaces such as "/Loop
    // A.seq" stay whole without quotes.
    juce::StringArray tokens;
    for (const Case& c : cases)
        tokens.add(juce::String::fromUTF8(c.path.c_str()));
    // Added last, so it opens only if the failures ahead of it do not end the work.
    tokens.add(juce::String(good));
    calls.clear();
    boxes.clear();
    shell.OpenCommandLine(tokens);

    CallLog opened;
    for (const std::string& entry : calls)
        if (entry.rfind("Open(", 0) == 0)
            opened.push_back(entry);
    EXPECT_EQ(opened, CallLog{"Open(" + good + ")"}) << "only the file that can be read is opened";
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    const std::string& box = boxes[0];
    // rfind with position 0 can match only at the very start, so this checks that the box begins
    // with the sentence.
    EXPECT_EQ(box.rfind("These files given to Cuesmith Pro 6 could not be opened:", 0), 0u) << box;
    for (const Case& c : cases)
        EXPECT_NE(box.find("“" + c.path + "”: " + c.reason), std::string::npos) << c.path << "\n" << box;
    EXPECT_EQ(box.find("Good.seq"), std::string::npos) << box;
    EXPECT_EQ(box.find("“”"), std::string::npos) << "every file is named: " << box;
    fs::permissions(unreadable, fs::perms::owner_all);
}

// The arguments of a launch as the system gives them: a name that is not UTF-8 (a Latin-1 name
// of an older system, bytes of no encoding) is named readably in the box with its reason, not
// garbled, and not opened; the file beside it opens.
TEST_F(AppShellTest, LaunchNamesThatAreNotUtf8AreToldReadably)
{
    const std::string folder = m_Tree.Folder("names");
    const std::string good = Touch(folder + "/Good.seq");
    // Byte E9 is "é" in Latin-1, but in UTF-8 it would begin a sequence of three bytes, and the
    // "." after it cannot continue one. The bytes FF and FE of the next name occur nowhere in
    // UTF-8.
    Touch(folder + "/caf\xe9.seq");
    Touch(folder + "/\xff\xfe.seq");

    AppShell& shell = MakeShell();
    // The names go in as plain byte strings, so they are not converted to juce::String before the
    // shell has judged them. The second is in quotes, which the box must not show as part of the
    // name.
    shell.InitialiseWithArguments({folder + "/caf\xe9.seq", "\"" + folder + "/\xff\xfe.seq\"", good});
    CallLog opened;
    for (const std::string& entry : calls)
        if (entry.rfind("Open(", 0) == 0)
            opened.push_back(entry);
    EXPECT_EQ(opened, CallLog{"Open(" + good + ")"});
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    const std::string reason = "”: its name is not written in UTF-8";
    // Each byte that is not UTF-8 is shown as the character of the same number: E9 becomes U+00E9,
    // and FF FE in the next check become U+00FF U+00FE.
    EXPECT_NE(boxes[0].find("“" + folder + "/caf\u00e9.seq" + reason), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("“" + folder + "/\u00ff\u00fe.seq" + reason), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].find("Good.seq"), std::string::npos) << boxes[0];
}

TEST_F(AppShellTest, ASecondLaunchHandsItsFilesToTheRunningProgram)
{
    const std::string project = Touch(m_Tree.Folder("files") + "/Handed.seq");
    AppShell& shell = MakeShell();
    shell.Initialise({});
    // The second launch learns at once that its files were handed off, but the running program
    // opens them later, so the test waits for the window. Comparing the whole list also shows that
    // the file was opened once.
    const platform::ApplicationLaunch second = bus->Launch({project});
    EXPECT_EQ(second.outcome, platform::ApplicationLaunch::Outcome::handedOff);
    ASSERT_TRUE(PumpUntil([this] { return mainWindow != nullptr && !mainWindow->opened.empty(); }));
    EXPECT_EQ(mainWindow->opened, std::vector<std::string>{project});
}

TEST_F(AppShellTest, QuitWithAnActiveHostLinkTellsTheHostOnce)
{
    AppShell& shell = MakeShell();
    shell.Initialise({});
    // Both start-up posts are awaited before the link is made, so the third name can only come
    // from quitting.
    ASSERT_TRUE(PumpUntil([this] { return HostNames().size() == 2; }));
    SPluginManager& plugins = SPluginManager::Get();
    plugins.CreateCommunication(ePluginControllerAdobe);
    plugins.SetPluginType(ePlugInPremierePro);
    ASSERT_TRUE(plugins.IsPluginActive());

    shell.ApplicationWillTerminate();
    // A repeated termination must not tell the host again; the 20 ms of message loop below leave
    // time for a fourth name to show up.
    shell.ApplicationWillTerminate();
    ASSERT_TRUE(PumpUntil([this] { return HostNames().size() == 3; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ((std::vector<std::string>{"QVR::Loaded", "QVR::Started", "ExportCancelled"}), HostNames());
}

/** A project that writes the insertions it is asked for into the log. */
struct InsertingProject : SShellProjectCalls
{
    explicit InsertingProject(CallLog& calls) : calls(calls) {}
    // A reference to the test's own log, which must outlive this project.
    CallLog& calls;
    SMessageId id;
    SMessageId* GetMessageId() override { return &id; }
    void SetPlaybackMode(int) override {}
    STime GetTime() override { return 0.0; }
    STime GetRecommendedElementLength(const STime&) override { return 30.0; }
    SJuceSoundEngine* GetSoundEngine() override { return nullptr; }
    bool InsertCue(SCueInfo* cue, const SRangeTime& range) override
    {
        // Logs whether a cue was given as 1 or 0, then the start and the length, not the end: a
        // range from 4 to 12 seconds gives "InsertCue(1,4.000000,8.000000)".
        calls.push_back("InsertCue(" + std::to_string(cue != nullptr) + "," + std::to_string(range.GetStart().GetSeconds()) +
                        "," + std::to_string(range.GetLength().GetSeconds()) + ")");
        return true;
    }
    bool InsertTrack(SSeqTrack* track, const STime& time) override
    {
        calls.push_back("InsertTrack(" + std::to_string(track != nullptr) + "," + std::to_string(time.GetSeconds()) + ")");
        return true;
    }
};

TEST_F(AppShellTest, TheShellsBridgeInsertsEachCueAndTrackOnce)
{
    AppShell& shell = MakeShell();
    shell.Initialise({});
    ASSERT_NE(shell.GetListener(), nullptr);
    EXPECT_EQ(shell.GetListener()->GetConnectedObject(), &shell);

    InsertingProject project(calls);
    // The bridge inserts into whichever project is active, so this one is set before the first
    // broadcast.
    SApplicationController::Get()->SetActiveProject(&project);
    SCueInfo cue;
    SSeqTrack trackObject;
    SSeqTrack* track = &trackObject;
    const SRangeTime range(STime(4.0), STime(12.0));
    const STime at(7.5);
    struct Case
    {
        eBroadcastMessage message;
        void* first;
        const void* second;
        const char* logged; // nullptr: nothing inserted
    };
    // A message without its cue or track inserts nothing. A track without a time is still
    // inserted, with -1 as its time.
    for (const Case& c : {Case{kMsgInsertCue, &cue, &range, "InsertCue(1,4.000000,8.000000)"},
                          Case{kMsgInsertCue, nullptr, &range, nullptr},
                          Case{kMsgInsertTrack, track, &at, "InsertTrack(1,7.500000)"},
                          Case{kMsgInsertTrack, track, nullptr, "InsertTrack(1,-1.000000)"},
                          Case{kMsgInsertTrack, nullptr, &at, nullptr}})
    {
        calls.clear();
        SBroadcast::Get()->BroadcastGlobal(c.message, false, c.first, const_cast<void*>(c.second));
        // Delivers what is still waiting before the log is read, so a message counts in its own
        // round and not in the next.
        SBroadcast::Get()->BroadcastAllWaiting();
        EXPECT_EQ(c.logged != nullptr ? CallLog{c.logged} : CallLog{}, calls) << c.message;
    }
    // The project is a local object, so the controller must let go of it before the test ends.
    SApplicationController::Get()->SetActiveProject(nullptr);

    // Once the termination sequence has run, the bridge is gone and nothing is inserted.
    shell.ApplicationWillTerminate();
    EXPECT_EQ(shell.GetListener(), nullptr);
}

TEST_F(AppShellTest, APluginsActivationIsAnnouncedInTheProcess)
{
    AppShell& shell = MakeShell();
    std::vector<std::string> notices;
    // Registered with SString() in place of a name, this one observer receives notices of two
    // different names, so their order shows in a single list.
    const int token = MLocalNotificationCenter::Default().AddObserver(
        SString(), [&notices](const MLocalNotificationCenter::Notice& notice) {
            // Written as name, colon and plug-in type, with nothing after the colon when the
            // notice carries no type; looking the key up first keeps at() from throwing.
            notices.push_back(Utf8(notice.name) + ":" + Utf8(notice.userInfo.count(u"plugInType") != 0
                                                                 ? notice.userInfo.at(u"plugInType")
                                                                 : SString()));
        });
    EXPECT_TRUE(shell.OnPluginActivated(1));
    EXPECT_TRUE(shell.OnPluginActivated(3));
    MLocalNotificationCenter::Default().RemoveObserver(token);
    // The options change is announced once, ahead of the first activation; the second activation
    // adds only its own notice.
    EXPECT_EQ((std::vector<std::string>{"finalCutProOptionsEnablingChange:", "pluginActivatedNotificationName:1",
                                        "pluginActivatedNotificationName:3"}),
              notices);
}

} // namespace app_shell_test
