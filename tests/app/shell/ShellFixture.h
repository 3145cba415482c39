/*
 * Builds an application shell out of recording fakes, so that a test can check which steps ran and
 * in which order. ShellTest first prepares folders, singletons and message boxes; MakeShell then
 * hands the fakes to an AppShell, and a test steers them through the flags of `steps` before it
 * runs the shell. The fakes share the fixture's `calls` by reference, which puts steps, window,
 * store and splash into one sequence. What the shell sends to the host plug-ins is gathered apart
 * from that, in `atHost`, under a lock. Teardown destroys the shell first, while the log and the
 * observers it writes to still exist.
 */
#pragma once
// The application shell's tests: steps, main window, store and splash as fakes that write every
// call into one log, beside the names of the shell's own steps, in a fresh environment.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CommFixture.h"
#include "app/host/SPluginManager.h"
#include "app/shell/start/AppShell.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/shell/windows/SMainWindowBase.h"
#include "app/shell/start/SShellStep.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/SText.h"
#include "foundation/xml/SXMLDatabase.h"
#include "platform/bus/MemoryNotificationChannel.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "support/BroadcastFixture.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

namespace shell
{
using CallLog = std::vector<std::string>;

/** Steps that write their calls into the log; each can be told to fail. */
struct RecordingSteps : SShellSteps
{
    // The log is held by reference and belongs to the caller, so it has to outlive the steps.
    explicit RecordingSteps(CallLog& calls) : calls(calls) {}
    CallLog& calls;
    // The flags are read when a step is called and not when it is built, so a test may still set
    // them after MakeShell and before the step runs.
    bool versionFails = false;
    bool startupFails = false;
    bool fullFails = false;
    SLibraryDatabaseCheck::Severity databases = SLibraryDatabaseCheck::Severity::ok;

    void InitializeJuce() override { calls.push_back("InitializeJuce"); }
    // A failure shows twice, as false and as error code 1 in the result. The codes of the failing
    // steps differ (1 here, 2 for InitializeStartup, 6 for InitializeFull), so a test can tell
    // which failure the shell passed on.
    bool CheckSystemVersion(const SRunModeInfo&, SResult& result, const SString&) override
    {
        calls.push_back("CheckSystemVersion");
        if (versionFails)
            result.m_lErrorCode = 1;
        return !versionFails;
    }
    void OpenStringDatabase() override { calls.push_back("OpenStringDatabase"); }
    // Here 0 means success, unlike the steps that return a bool. On failure the return value 201
    // and the error code 2 differ, so a test sees which of the two numbers the shell uses.
    long InitializeStartup(const SRunModeInfo&, SResult& result) override
    {
        calls.push_back("InitializeStartup");
        if (!startupFails)
            return 0;
        result.m_lErrorCode = 2;
        return 201;
    }
    void Log(const SString& line) override { calls.push_back("Log(" + Utf8(line) + ")"); }
    void LogDate(const SString& line) override { calls.push_back("LogDate(" + Utf8(line) + ")"); }
    // The outcome agrees with itself: with severity ok the file list stays empty, and with another
    // severity it holds one file of that same severity.
    SLibraryDatabaseCheck::Outcome CheckLibraryDatabases() override
    {
        calls.push_back("CheckLibraryDatabases");
        SLibraryDatabaseCheck::Outcome outcome;
        outcome.severity = databases;
        if (databases != SLibraryDatabaseCheck::Severity::ok)
            outcome.files.push_back({"/libraries/Local.twdb", SLibraryDatabaseCheck::Problem::notWritable, databases});
        return outcome;
    }
    void CheckScreenSize(const SRunModeInfo&) override { calls.push_back("CheckScreenSize"); }
    void RegisterProgressBox(SProgressBoxBase* box) override
    {
        // One method serves both directions: a null box means that the progress box is taken away
        // again. The log gives the two calls different names so that a missing removal is noticed.
        calls.push_back(box != nullptr ? "RegisterProgressBox" : "UnregisterProgressBox");
    }
    bool InitializeFull(const SRunModeInfo&, SResult& result) override
    {
        calls.push_back("InitializeFull");
        if (fullFails)
            result.m_lErrorCode = 6;
        return !fullFails;
    }
    void UpdatePathsAndCreateUILibrary(const SRunModeInfo&, SResult&) override
    {
        calls.push_back("UpdatePathsAndCreateUILibrary");
    }
    void DetectNewLibraries() override { calls.push_back("DetectNewLibraries"); }
    void StartVolumeWatching() override { calls.push_back("StartVolumeWatching"); }
    void ClearFirstRun() override { calls.push_back("ClearFirstRun"); }
    void ShowDriverNotice(const SRunModeInfo&, const SString&) override { calls.push_back("ShowDriverNotice"); }
    void RegisterFCPXLibrary() override { calls.push_back("RegisterFCPXLibrary"); }
    void FlushPreferences() override { calls.push_back("FlushPreferences"); }
    void ShutdownCore() override { calls.push_back("ShutdownCore"); }
    void DestroySingletons() override { calls.push_back("DestroySingletons"); }
};

/** A main window that writes its calls into the calls. */
struct FakeMainWindow : SMainWindowBase
{
    // Construction is logged as well as Initialize, so a test can tell the making of the window
    // from its set-up.
    explicit FakeMainWindow(CallLog& calls) : calls(calls) { calls.push_back("MainWindow()"); }
    // The entry is written before the window's members go, which marks where in the shutdown the
    // shell gives up its window.
    ~FakeMainWindow() override { calls.push_back("~MainWindow"); }
    CallLog& calls;
    juce::Component component;
    juce::ApplicationCommandManager commands;
    juce::RecentlyOpenedFilesList recent;
    // The bare paths, kept beside the "Open(...)" entries of the log, so that a test can compare
    // files without picking the entries apart.
    std::vector<std::string> opened;

    juce::Component& GetWindowComponent() override { return component; }
    void Initialize() override { calls.push_back("MainWindow.Initialize"); }
    // Leaves no entry, so periodical calls cannot push themselves between the steps a test
    // compares.
    void OnPeriodicalAction() override {}
    bool AddDocument(SProjectData*) override { return true; }
    // Answers false, while OpenDocumentInTimelineOrCurator below logs the file and answers true: a
    // file the shell opens is seen by a test just when it comes through that second method.
    bool OpenDocument(const SFileSpec&) override { return false; }
    bool OpenDocumentInTimelineOrCurator(const SFileSpec& file) override
    {
        calls.push_back("Open(" + file.GetNativePath() + ")");
        opened.push_back(file.GetNativePath());
        return true;
    }
    SJuceTimelineView* GetCurrentDocument() override { return nullptr; }
    void SetDocumentTitle(SJuceTimelineView*, const juce::String&) override {}
    void PanelBecameActive(int) override {}
    // Agrees to the quit at once, as a window without unsaved work would; a refused quit needs a
    // fake of its own.
    bool RequestQuit() override
    {
        calls.push_back("RequestQuit");
        return true;
    }
    void Shutdown() override {}
    juce::ApplicationCommandManager& GetCommandManager() override { return commands; }
    juce::RecentlyOpenedFilesList& GetRecentFiles() override { return recent; }
    juce::ApplicationCommandTarget* GetCommandTarget() override { return nullptr; }
    bool IsStoreFocused() override { return false; }
    void ShowStore(bool) override {}
    void SetStoreLength(const STime&) override {}
    STime GetStoreLength() override { return 0.0; }
    void StoreAppModeChange() override { calls.push_back("StoreAppModeChange"); }
    void HideFCPX() override {}
};

// Stands in for the store both in the shell and in the controller's tests. Those tests derive from
// it and call the method of this base first, so that the log entry comes before whatever they add.
struct RecordingStore : SShellStore
{
    explicit RecordingStore(CallLog& calls) : calls(calls) {}
    CallLog& calls;
    void StartupUpdateCheck() override { calls.push_back("StartupUpdateCheck"); }
    void PerformUpdateIfRequired() override { calls.push_back("PerformUpdateIfRequired"); }
    void StartupStoreConnect() override { calls.push_back("StartupStoreConnect"); }
    void ShowDownloadsIfRunning() override { calls.push_back("ShowDownloadsIfRunning"); }
    // Writes nothing, so that tests which expect an empty log after a number of timer ticks are
    // not disturbed by it.
    void OnDownloadMonitorPeriodicalAction() override {}
    bool InstallFile(const SFileSpec& package) override
    {
        calls.push_back("Install(" + package.GetNativePath() + ")");
        return true;
    }
    void CancelRequests() override { calls.push_back("CancelRequests"); }
    void SetAppTerminated() override { calls.push_back("SetAppTerminated"); }
};

struct RecordingSplash : SShellSplash
{
    explicit RecordingSplash(CallLog& calls) : calls(calls) {}
    CallLog& calls;
    void ShowSplashScreen() override { calls.push_back("ShowSplashScreen"); }
    // The seconds go into the entry, so a test on the log also checks how long the splash stays.
    void DismissSplashScreen(int seconds) override { calls.push_back("DismissSplashScreen(" + std::to_string(seconds) + ")"); }
};

/**
    A fresh environment (common folder, per-user configuration, home), the string database, message
    boxes answered (and written down), the shell's step names in the log as "step:<name>", and a
    bus in memory for the channel to the host plug-ins.
*/
class ShellTest : public BroadcastFixture
{
protected:
    // The variables are set before the singletons are dropped. Preferences and locations made
    // after that find this test's folders, and nothing an earlier test left in them is carried
    // over.
    ShellTest()
    {
        m_Environment.Set("TW_COMMON_FOLDER", m_Tree.Folder("common"));
        m_Environment.Set("XDG_CONFIG_HOME", m_Tree.Folder("config"));
        m_Environment.Set("HOME", m_Tree.Folder("home"));
        m_Environment.Set("TMPDIR", m_Tree.Folder("tmp"));
        ResetSingletons();
        SXMLDatabase::InitializeXMLFramework();
        SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl"));
        // `answer` is read when a box appears, so a test can change it between two boxes. The text
        // is written down before the answer is given.
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            boxes.push_back(box.GetMessageText().toStdString());
            return answer;
        });
        SetShellStepObserver([this](const char* name) { calls.push_back(std::string("step:") + name); });
        // Stands for the host's end of the bus. The handler takes the lock because notifications
        // may arrive on another thread than the one that reads them.
        host->Observe(platform::kPluginObject, [this](const platform::Notification& n) {
            const std::lock_guard lock(hostMutex);
            atHost.push_back(n);
        });
    }

    ~ShellTest() override
    {
        // The shell goes first, while the step observer is still set: steps run by its destruction
        // still reach the log. The observer and the answerer capture this fixture, so both must be
        // taken away before its members die.
        shellObject.reset();
        SetShellStepObserver(nullptr);
        SApplicationController::Destroy();
        // A tick of the controller's timer may have made the sound-file registry, whose loader
        // thread would otherwise still wait when the program's statics go.
        SSoundFileMgr::Destroy();
        SPluginManager::Destroy();
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::Destroy();
        SImage::Destroy();
        SXMLDatabase::TerminateXMLFramework();
        // The run mode outlives a test, so it is put back to the default; otherwise a silent run
        // would leave the next test silent too.
        SAppInfo::Get()->SetRunModeInfo(SRunModeInfo());
        SMessageDialog::SetRunMode(SRunModeInfo());
        ResetSingletons();
    }

    // Deletes the instances without making new ones; the next use creates them and sees the
    // environment as it is then.
    static void ResetSingletons()
    {
        SAppPrefs::Delete();
        SUserPrefs::Delete();
        SLocation::Destroy();
    }

    /** A shell of fakes on the given channel (the bus's first launch when none is given). */
    AppShell& MakeShell(std::shared_ptr<platform::NotificationChannel> channel = nullptr)
    {
        AppShell::Parts parts;
        parts.channel = channel ? channel : bus->Launch({}).channel;
        parts.makeMainWindow = [this]() -> std::unique_ptr<SMainWindowBase> {
            auto window = std::make_unique<FakeMainWindow>(calls);
            mainWindow = window.get();
            return window;
        };
        // Records the exit value and returns, so the test goes on after a quit and can check both
        // the value and its place in the log.
        parts.quit = [this](int value) {
            calls.push_back("quit(" + std::to_string(value) + ")");
            quits.push_back(value);
        };
        auto recording = std::make_unique<RecordingSteps>(calls);
        // The pointer is taken before the move, since `recording` is empty afterwards.
        steps = recording.get();
        parts.steps = std::move(recording);
        parts.store = std::make_unique<RecordingStore>(calls);
        parts.splash = std::make_unique<RecordingSplash>(calls);
        shellObject = std::make_unique<AppShell>(std::move(parts));
        return *shellObject;
    }

    /** The names the host plug-ins received, in order. */
    std::vector<std::string> HostNames()
    {
        const std::lock_guard lock(hostMutex);
        std::vector<std::string> names;
        for (const platform::Notification& n : atHost)
            names.push_back(n.name);
        return names;
    }
    // Returns a copy made under the lock, so the caller can go through it while further
    // notifications arrive.
    std::vector<platform::Notification> AtHost()
    {
        const std::lock_guard lock(hostMutex);
        return atHost;
    }

    /** The log from the first entry equal to `from` (the whole log when absent). */
    CallLog From(const std::string& from) const
    {
        auto it = std::find(calls.begin(), calls.end(), from);
        return CallLog(it == calls.end() ? calls.begin() : it, calls.end());
    }

    // Declared before the environment, whose variables point into this tree: members go in reverse
    // order, so the variables are restored before the folders vanish.
    TempTree m_Tree;
    ScopedEnvironment m_Environment;
    std::shared_ptr<platform::MemoryNotificationBus> bus = platform::MemoryNotificationBus::Create();
    // Must follow `bus`, because its initialiser connects to it.
    std::shared_ptr<platform::MemoryNotificationChannel> host = bus->Connect();
    std::mutex hostMutex;
    std::vector<platform::Notification> atHost;
    CallLog calls;
    std::vector<std::string> boxes;
    std::vector<int> quits;
    // What a box gets as its answer unless the test sets another value.
    int answer = 1;
    RecordingSteps* steps = nullptr;
    FakeMainWindow* mainWindow = nullptr;
    std::unique_ptr<AppShell> shellObject;
};
} // namespace shell
