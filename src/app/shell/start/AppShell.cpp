/*
 * Takes the program from construction through initialisation, start-up and termination, with each
 * stage relying on what the one before it built. A set of flags records how far the run has come,
 * so a stage runs at most once and termination undoes only what exists. Files named at launch or
 * handed over later all pass through one check, then are opened or refused with a reason. Until
 * start-up completes, both kinds wait in queues that the start-up stage empties. Objects wired
 * together by raw pointer are disconnected again at the end, before their owners let them go.
 */
#include "app/shell/start/AppShell.h"

#include <filesystem>

#include "app/comm/CommObj.h"
#include "app/comm/MHostNotificationDispatch.h"
#include "app/comm/MLocalNotificationCenter.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/host/SPluginManager.h"
#include "app/shell/start/SLaunchFileCheck.h"
#include "app/shell/windows/SMainWindowBase.h"
#include "app/shell/controller/SQVRApplicationController.h"
#include "app/shell/start/SShellStep.h"
#include "foundation/log/SLog.h"
#include "foundation/log/SLogFile.h"
#include "foundation/system/SAppInfo.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SProgressBox.h"

AppShell* AppShell::s_pInstance = nullptr;

/** The 25 ms timer: each firing is one tick of the application controller. */
class AppShell::PeriodicTimer final : public juce::Timer
{
public:
    void timerCallback() override
    {
        if (SApplicationController* controller = SApplicationController::Get())
            controller->OnPeriodicalTimerAction();
    }
};

// Fills in the default parts first, because the rest of the constructor and both stages use them
// without a null check. Only the channel, the window maker and the quit function may stay empty.
AppShell::AppShell(Parts parts) : m_Parts(std::move(parts))
{
    s_pInstance = this;
    if (!m_Parts.steps)
        m_Parts.steps = std::make_unique<SShellStepsReal>();
    if (!m_Parts.store)
        m_Parts.store = std::make_unique<SShellStore>();
    if (!m_Parts.splash)
        m_Parts.splash = std::make_unique<SShellSplash>();
    ShellStepLogFileGone(false);

    ShellStep("toolkit");
    m_Parts.steps->InitializeJuce();
    m_pProgressBox = std::make_unique<SProgressBox>(nullptr, true);
    m_pListener = std::make_unique<MProjectListenerBridge>(this);
    // The channel observes from now on: what arrives during start-up is held by the dispatch.
    if (m_Parts.channel)
        m_pCommObj = std::make_unique<CommObj>(m_Parts.channel, SString(platform::kApplicationObject),
                                               SString(platform::kPluginObject));
    // Without a channel m_pCommObj is null and the dispatch is still made, so later code needs no
    // second path. The dispatch gets a raw pointer, which is why PurgeMemory destroys it before
    // the CommObj.
    m_pDispatch = std::make_unique<MHostNotificationDispatch>(m_pCommObj.get());
}

AppShell::~AppShell()
{
    // Does nothing when the sequence has already run, as it has after QVRApp::shutdown; otherwise
    // the destructor runs it while the members still exist.
    ApplicationWillTerminate();
    // The pointer is cleared only if it still names this shell, so destroying an older shell
    // leaves a newer one registered.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void AppShell::Initialise(const juce::StringArray& files)
{
    std::vector<std::string> arguments;
    for (const juce::String& file : files)
        arguments.push_back(file.toStdString());
    InitialiseWithArguments(arguments);
}

void AppShell::InitialiseWithArguments(const std::vector<std::string>& files)
{
    ShellStep("saved state");
    ShellStep("application info");
    SAppInfo* info = SAppInfo::Get();
    info->SetProductName(m_Parts.productName);
    info->SetProductShortCode(SString(u"QVR"));
    info->SetAppMode(1);
    info->SetVersionString(m_Parts.version);
    // This is a copy, so both the stage and m_RunMode keep the mode as it stood here, after the
    // application info was filled in.
    const SRunModeInfo runMode = info->GetRunModeInfo();
    // The launch's own files wait for the end of start-up like every handed-over file.
    OpenArguments(files);
    if (!ApplicationInitialize(runMode))
        return;
    ApplicationStartup();
}

// A finished stage answers true and a failed one false, without repeating a step. A failure is
// therefore reported once and asks for the quit once.
bool AppShell::ApplicationInitialize(const SRunModeInfo& runMode)
{
    if (m_bAppInitFinished)
        return true;
    if (m_bFailed)
        return false;
    m_RunMode = runMode;
    SMessageDialog::SetRunMode(runMode);
    SResult result;
    // The steps write their error code here. On a plug-in launch Fail passes it on to the host as
    // the status.
    result.m_lErrorCode = 0;
    SShellSteps& steps = *m_Parts.steps;

    ShellStep("system version");
    if (!steps.CheckSystemVersion(runMode, result, m_Parts.productName))
    {
        Fail(runMode, result);
        return false;
    }
    ShellStep("string database");
    steps.OpenStringDatabase();

    ShellStep("core start");
    // Set before the call, not after it, so that a core start that fails halfway is still followed
    // by FlushPreferences and ShutdownCore at termination. A failure in the version check above
    // leaves it false and both are skipped.
    m_bCoreStarted = true;
    // Here 0 means success, whereas InitializeFull below reports success as true. The two tests
    // must not be made alike.
    if (steps.InitializeStartup(runMode, result) != 0)
    {
        Fail(runMode, result);
        return false;
    }

    ShellStep("log start");
    steps.Log(SString(u"\n-------------------"));
    steps.LogDate(SString(u"Starting up QVR"));

    ShellStep("library databases");
    // No call to Fail here: RepairLibraryDatabases has already made it, and a second one would
    // notify the host and request the quit twice.
    if (!RepairLibraryDatabases(runMode, result))
        return false;

    ShellStep("screen size");
    steps.CheckScreenSize(runMode);

    ShellStep("progress box");
    steps.RegisterProgressBox(m_pProgressBox.get());

    ShellStep("core full start");
    if (!steps.InitializeFull(runMode, result))
    {
        Fail(runMode, result);
        return false;
    }

    ShellStep("application controller");
    // The controller receives a raw pointer to the store. The store stays in m_Parts until the
    // shell itself is destroyed, which is after ApplicationWillTerminate has destroyed the
    // controller.
    SQVRApplicationController* controller = SQVRApplicationController::Initialize(m_Parts.store.get());

    ShellStep("plug-in manager");
    SPluginManager& plugins = SPluginManager::Get();
    // The manager and the dispatch now point at each other, and the manager at the controller's
    // application. PurgeMemory clears the manager's two pointers before the dispatch is deleted.
    plugins.SetApplication(&controller->GetHostLinkApplication());
    plugins.SetChannel(m_pDispatch.get());
    m_pDispatch->SetHandler(&plugins);

    ShellStep("library paths");
    steps.UpdatePathsAndCreateUILibrary(runMode, result);

    ShellStep("splash screen");
    m_Parts.splash->ShowSplashScreen();

    // Reached only when no step has failed; the early returns above leave the flag false.
    m_bAppInitFinished = true;
    return true;
}

// A fatal outcome ends the start, a warning shows an alert and lets it go on, and anything else
// passes silently. On a plug-in launch a fatal outcome shows no alert: the code 6 goes through
// Fail to the host as status 6, and the program ends with return value 1.
bool AppShell::RepairLibraryDatabases(const SRunModeInfo& runMode, SResult& result)
{
    const SLibraryDatabaseCheck::Outcome outcome = m_Parts.steps->CheckLibraryDatabases();
    if (outcome.severity == SLibraryDatabaseCheck::Severity::fatal)
    {
        if (runMode.m_bPlugInLaunch)
            result.m_lErrorCode = 6;
        else
            ShellAlert(SLibraryDatabaseCheck::FatalText(outcome, m_Parts.productName), runMode);
        Fail(runMode, result);
        return false;
    }
    if (outcome.severity == SLibraryDatabaseCheck::Severity::warning)
        ShellAlert(SLibraryDatabaseCheck::WarningText(outcome, m_Parts.productName), runMode);
    return true;
}

// The host is told before the quit is requested, while the dispatch still exists. m_bFailed is
// also set before the quit, so a quit request that follows bypasses the main window and keeps the
// return value 1.
void AppShell::Fail(const SRunModeInfo& runMode, const SResult& result)
{
    ShellStep("start failed");
    if (runMode.m_bPlugInLaunch)
        NotifyPlugInManager(result);
    m_bFailed = true;
    if (m_Parts.quit)
        m_Parts.quit(1);
}

// Works even for the earliest failure, before the plug-in manager is wired up, because the
// dispatch was made in the constructor.
void AppShell::NotifyPlugInManager(const SResult& result)
{
    SLog::Get()->Log(SString(u"notify plug-in manager about a problem"), eLogError);
    // The host is waiting for its music: it learns that none will come, and why.
    SendGlobalNotification(HostNotification::kExportCancelled,
                           {{SString(u"status"), SString(result.m_lErrorCode)}});
}

// Runs the initialisation stage itself if nobody has, and gives up if that fails. A second call
// after completion returns without effect, so the window, the timer and the notifications are not
// made twice.
void AppShell::ApplicationStartup()
{
    if (!m_bAppInitFinished)
    {
        const SRunModeInfo runMode = SAppInfo::Get()->GetRunModeInfo();
        if (!ApplicationInitialize(runMode))
            return;
    }
    if (m_bFailed || m_bStartupCompleted)
        return;
    SShellSteps& steps = *m_Parts.steps;
    SQVRApplicationController* controller = SQVRApplicationController::Get();

    ShellStep("detect libraries");
    steps.DetectNewLibraries();
    ShellStep("volume watching");
    steps.StartVolumeWatching();
    ShellStep("first run");
    steps.ClearFirstRun();
    // Threads of this platform need no switch into a multithreaded mode.
    ShellStep("threads");

    ShellStep("main window");
    // Without a window maker the start goes on with no window. OpenFile then refuses everything
    // but packages, and SystemRequestedQuit ends the loop directly.
    if (!m_pMainWindow && m_Parts.makeMainWindow)
    {
        m_pMainWindow = m_Parts.makeMainWindow();
        // The controller learns of the window before Initialize runs, so code reached from
        // Initialize can already find it there.
        if (m_pMainWindow && controller != nullptr)
            controller->SetMainWindow(m_pMainWindow.get());
        if (m_pMainWindow)
            m_pMainWindow->Initialize();
    }

    ShellStep("driver notice");
    steps.ShowDriverNotice(m_RunMode, m_Parts.productName);
    ShellStep("downloads");
    m_Parts.store->ShowDownloadsIfRunning();

    ShellStep("timer");
    m_pTimer = std::make_unique<PeriodicTimer>();
    m_pTimer->startTimer(kTimerIntervalMs);

    ShellStep("post loaded");
    SendGlobalNotification(HostNotification::kLoaded);
    ShellStep("fcpx library");
    steps.RegisterFCPXLibrary();
    ShellStep("dismiss splash");
    m_Parts.splash->DismissSplashScreen(10);

    ShellStep("startup completed");
    // Must be set before the queues are emptied: while it is false, OpenFile and TellRefused would
    // put each entry straight back and nothing would be opened or shown.
    m_bStartupCompleted = true;
    // Files handed over meanwhile, and the launch's own.
    std::vector<SFileSpec> pending;
    // Swapping into a local leaves the member empty and keeps the loop on a vector that no call
    // made from OpenFile can change.
    pending.swap(m_PendingFiles);
    for (const SFileSpec& file : pending)
        OpenFile(file);
    std::vector<SString> refused;
    refused.swap(m_PendingRefusals);
    TellRefused(std::move(refused));

    ShellStep("held notifications");
    // Comes after the waiting files are opened and before kStarted is posted, so the held
    // notifications are dealt with before the host hears that the program has started.
    m_pDispatch->CompleteStartup();

    ShellStep("post started");
    SendGlobalNotification(HostNotification::kStarted);

    ShellStep("started");
    if (controller != nullptr)
        controller->SetStarted(true);

    // From now on the files of later launches come here.
    if (m_pCommObj)
        m_pCommObj->SetOpenFilesHandler([this](const std::vector<SString>& files) {
            // The handler captures this shell, so PurgeMemory removes it before the channel
            // objects go. The names take the same route as a command line, with relative ones
            // resolved against this process's working folder.
            juce::StringArray tokens;
            for (const SString& file : files)
                tokens.add(file.GetJuceString());
            OpenCommandLine(tokens);
        });
}

// With a window and no failure the request goes to the window and this method does not end the
// loop. Otherwise it quits at once, returning 1 after a failed start and 0 in the other cases.
void AppShell::SystemRequestedQuit()
{
    if (m_pMainWindow && !m_bFailed)
    {
        m_pMainWindow->RequestQuit();
        return;
    }
    if (m_Parts.quit)
        m_Parts.quit(m_bFailed ? 1 : 0);
}

// Can follow a start that stopped at any step, so each part is tested before it is taken down. The
// order matters: users of the core go before the core, and the controller goes last but for the
// singletons and the store's final notice.
void AppShell::ApplicationWillTerminate()
{
    if (m_bTerminated)
        return;
    m_bTerminated = true;
    SShellSteps& steps = *m_Parts.steps;

    // Before anything goes: a store request still running would outlive the parts it reports to.
    ShellStep("cancel store requests");
    m_Parts.store->CancelRequests();

    ShellStep("delete main window");
    if (m_pMainWindow)
    {
        // Raised only while the window is being destroyed, so code running inside that destruction
        // can tell it from an ordinary close.
        SMainWindowBase::s_bShuttingDown = true;
        // The controller drops its pointer before the window is deleted and so never holds one to
        // a dead window.
        if (SQVRApplicationController* controller = SQVRApplicationController::Get())
            controller->SetMainWindow(nullptr);
        m_pMainWindow.reset();
        SMainWindowBase::s_bShuttingDown = false;
    }
    // The closed documents' deferred work would outlive the message loop.
    SQVRProjectController::DropDeferredWork();

    ShellStep("host link");
    // Only a manager that already exists is told to quit; after an early failure there may be
    // none.
    if (SPluginManagerSubBase::GetExistingInstance() != nullptr)
        SPluginManager::Get().OnApplicationQuit();

    ShellStep("stop timer");
    // Stopped ahead of the core shutdown, so no tick can reach the controller once the core is
    // gone.
    m_pTimer.reset();

    ShellStep("flush preferences");
    if (m_bCoreStarted)
        steps.FlushPreferences();
    // No cue row images and no saved application state on this platform.
    ShellStep("cue images");
    ShellStep("saved state");

    ShellStep("core shutdown");
    if (m_bCoreStarted)
        steps.ShutdownCore();

    ShellStep("purge memory");
    PurgeMemory();

    ShellStep("log end");
    steps.LogDate(SString(u"Shutting down QVR"));

    ShellStep("destroy application controller");
    SApplicationController::Destroy();
    steps.DestroySingletons();

    ShellStep("store terminated");
    m_Parts.store->SetAppTerminated();
}

// Unhooks raw pointers first and deletes their targets afterwards. The manager loses the dispatch
// and the application, the open-files handler is removed, then the dispatch goes before the
// CommObj it points to. Resetting the channel gives up only this shell's share of it.
void AppShell::PurgeMemory()
{
    if (SPluginManagerSubBase::GetExistingInstance() != nullptr)
    {
        SPluginManager::Get().SetChannel(nullptr);
        SPluginManager::Get().SetApplication(nullptr);
    }
    if (m_pCommObj)
        m_pCommObj->SetOpenFilesHandler(nullptr);
    m_pDispatch.reset();
    m_pCommObj.reset();
    m_Parts.channel.reset();
    // Takes back the registration before the box is deleted, so that the steps are not left with a
    // dangling pointer.
    if (m_pProgressBox)
        m_Parts.steps->RegisterProgressBox(nullptr);
    m_pProgressBox.reset();
    m_pListener.reset();
}

bool AppShell::IsTimerRunning() const
{
    return m_pTimer && m_pTimer->isTimerRunning();
}

// The tokenizer keeps quoted text together but leaves the quotes on the token. The text "/a/My
// Show" /b, quoted as written, gives two tokens, and ItemOf later strips the quotes from the
// first.
void AppShell::OpenCommandLine(const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens(commandLine, true);
    OpenCommandLine(tokens);
}

void AppShell::OpenCommandLine(const juce::StringArray& tokens)
{
    std::vector<std::string> arguments;
    for (const juce::String& token : tokens)
        arguments.push_back(token.toStdString());
    OpenArguments(arguments);
}

void AppShell::OpenArguments(const std::vector<std::string>& arguments)
{
    // A name that leads to no file the program can read is refused with its reason; all of
    // them are told in one box once the others have been opened.
    std::vector<SString> refused;
    for (const std::string& argument : arguments)
    {
        // Tested on the raw bytes, before any conversion to juce::String could alter the name.
        if (!SLaunchFileCheck::IsUtf8(argument))
        {
            // No text of the toolkit holds such a name as it is: it is told, as the bytes read.
            std::string name = argument;
            // At least two characters are needed, so a lone quote is not taken for a pair. A
            // quoted ab has size 4, and substr(1, 2) leaves ab.
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                name = name.substr(1, name.size() - 2);
            std::error_code failure;
            // The error-code overload does not throw for a failed lookup; the bare name is shown
            // instead.
            const std::filesystem::path absolute = std::filesystem::absolute(name, failure);
            refused.push_back(SLaunchFileCheck::Line(failure ? name : absolute.lexically_normal().string(),
                                                     SLaunchFileCheck::Problem::notUtf8));
            continue;
        }
        const juce::String token = juce::String::fromUTF8(argument.data(), static_cast<int>(argument.size()));
        const juce::File item = ItemOf(token);
        // An empty argument, or just a pair of quotes, names nothing and is passed over without
        // being reported.
        if (item == juce::File())
            continue;
        const std::string path = item.getFullPathName().toStdString();
        if (const SLaunchFileCheck::Problem problem = SLaunchFileCheck::Check(path);
            problem != SLaunchFileCheck::Problem::none)
        {
            refused.push_back(SLaunchFileCheck::Line(path, problem));
            continue;
        }
        SFileSpec file;
        if (LooksLikeAFile(token, file))
            OpenFile(file);
    }
    TellRefused(std::move(refused));
}

void AppShell::TellRefused(std::vector<SString> lines)
{
    if (lines.empty())
        return;
    for (const SString& line : lines)
        SLogFile::Get()->LogDate(SString(u"File not opened: ") + line);
    // Before the window is there the box waits, as the files do.
    if (!m_bStartupCompleted)
    {
        // ApplicationStartup hands these lines back to this method once m_bStartupCompleted is
        // true, and then the box appears.
        m_PendingRefusals.insert(m_PendingRefusals.end(), lines.begin(), lines.end());
        return;
    }
    SString list;
    // Joins the lines with a break between them and none at the ends: A and B become A, a line
    // break, B.
    for (const SString& line : lines)
        list = list.IsEmpty() ? line : list + SString(u"\n") + line;
    SMessageDialog::Get()->ShowMessage("SHELL_FILES_NOT_OPENED", SMessageDialogBase::kErrTypeOk, list);
}

juce::File AppShell::ItemOf(const juce::String& token)
{
    juce::String path = token;
    // The end index of substring is exclusive, so this drops the first and last character. Two
    // quotes alone leave an empty path and the method returns an empty File.
    if (path.length() >= 2 && path.startsWithChar('"') && path.endsWithChar('"'))
        path = path.substring(1, path.length() - 1);
    if (path.isEmpty())
        return {};
    // getChildFile returns an absolute path as it is and appends a relative one: from /home/a, x/b
    // gives /home/a/x/b while /tmp/b stays unchanged.
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

// An existing folder also yields true, since the spec is built with the item's own directory flag.
// When the token is not empty, the file argument is overwritten even if the answer is false.
bool AppShell::LooksLikeAFile(const juce::String& token, SFileSpec& file)
{
    const juce::File item = ItemOf(token);
    if (item == juce::File())
        return false;
    file = SFileSpec::FromNativePath(item.getFullPathName().toStdString(), item.isDirectory());
    return file.IsValid() && file.Exists();
}

// Before start-up completes, true means only that the file was queued; the result of the later
// opening is not reported to this caller.
bool AppShell::OpenFile(const SFileSpec& file)
{
    if (!m_bStartupCompleted)
    {
        m_PendingFiles.push_back(file);
        return true;
    }
    SLogFile::Get()->LogDate(SString(u"Open file: ") + file.GetPath());
    // The extension comes with its dot and is lowered, so a name ending in .TWUP is also
    // recognised as a package.
    const juce::String extension =
        juce::File(juce::String(file.GetNativePath())).getFileExtension().toLowerCase();
    if (extension == ".twup" || extension == ".twdl")
    {
        // A package runs the updater's install: only with the user's word.
        if (!SMessageDialog::Get()->ShowMessage("SHELL_CONFIRM_INSTALL_PACKAGE", SMessageDialogBase::kErrTypeOkCancel,
                                                file.GetFileName()))
            return false;
        return m_Parts.store->InstallFile(file);
    }
    if (!m_pMainWindow)
        return false;
    return m_pMainWindow->OpenDocumentInTimelineOrCurator(file);
}

bool AppShell::SendGlobalNotification(const SString& name, const MUserInfo& info)
{
    // The dispatch is null once PurgeMemory has run, so a late call returns false and does not
    // crash.
    return m_pDispatch && m_pDispatch->SendGlobalNotification(name, info);
}

// The lambdas capture this shell, so they must not be called after it is gone; PurgeMemory deletes
// the shell's own bridge before that.
MBridgeHandlers AppShell::GetBridgeHandlers()
{
    MBridgeHandlers handlers;
    handlers.OnInsertCue = [this](SCueInfo* cue, const SRangeTime* range) { return OnInsertCue(cue, range); };
    handlers.OnInsertTrack = [this](SSeqTrack* track, const STime* time) { return OnInsertTrack(track, time); };
    return handlers;
}

// Returns true in every case, including a null cue or no project to put it in, so the result does
// not tell whether a cue was inserted. A null range becomes a default SRangeTime.
bool AppShell::OnInsertCue(SCueInfo* cue, const SRangeTime* range)
{
    if (cue == nullptr)
        return true;
    if (SApplicationController* controller = SApplicationController::Get())
        if (SShellProjectCalls* project = controller->GetOrOpenProject())
            project->InsertCue(cue, range != nullptr ? *range : SRangeTime());
    return true;
}

// Like OnInsertCue, answers true whether or not a track was inserted.
bool AppShell::OnInsertTrack(SSeqTrack* track, const STime* time)
{
    if (track == nullptr)
        return true;
    if (SApplicationController* controller = SApplicationController::Get())
        if (SShellProjectCalls* project = controller->GetOrOpenProject())
            project->InsertTrack(track, time != nullptr ? *time : STime(-1.0));
    return true;
}

// Type 1 posts two notices, the options change first and the activation second; any other type
// posts only the activation. The type travels with it under plugInType.
bool AppShell::OnPluginActivated(long type)
{
    MLocalNotificationCenter& center = MLocalNotificationCenter::Default();
    if (type == 1)
        center.Post(MLocalNotificationCenter::kFinalCutProOptionsEnablingChange);
    center.Post(MLocalNotificationCenter::kPluginActivated, SString(),
                {{SString(u"plugInType"), SString(type)}});
    return true;
}
