#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "app/comm/MNotification.h"
#include "app/controllers/MListenerBridge.h"
#include "app/shell/start/SShellSplash.h"
#include "app/shell/start/SShellSteps.h"
#include "app/shell/store/SShellStore.h"
#include "foundation/files/SFileSpec.h"
#include "platform/bus/NotificationChannel.h"

class CommObj;
class SCueInfo;
class SRangeTime;
class SSeqTrack;
class STime;
class MHostNotificationDispatch;
class SMainWindowBase;
class SProgressBox;

/**
    The application's companion: it runs the initialisation stage, the start-up stage and the
    termination sequence in their fixed order, owns the 25 ms periodic timer, the channel to the
    host plug-ins with its dispatch, the shared progress box and its listener bridge, which
    hands it the insert messages 10 and 11, and takes the files the system hands the program.

    A fatal failure of the initialisation stage ends the run through the toolkit's normal path:
    the return value becomes 1 and the application quits, so the termination sequence takes down
    what was built. Files handed over before start-up has completed wait until it has. Main
    thread.
*/
class AppShell : public MBridgedObject
{
public:
    struct Parts
    {
        /** The channel to the host plug-ins; null runs without host links. */
        std::shared_ptr<platform::NotificationChannel> channel;
        /** Makes the main window at start-up. */
        std::function<std::unique_ptr<SMainWindowBase>()> makeMainWindow;
        /** Ends the message loop with the return value (the toolkit application's quit). */
        std::function<void(int returnValue)> quit;
        /** The steps; the real ones when null. */
        std::unique_ptr<SShellSteps> steps;
        /** The store's start-up side; the stand-in when null. */
        std::unique_ptr<SShellStore> store;
        /** The splash screen; the stand-in when null. */
        std::unique_ptr<SShellSplash> splash;
        SString productName = SString(u"Cuesmith Pro 6");
        SString version = SString(u"6.0.8");
    };

    /** The timer's interval. */
    static constexpr int kTimerIntervalMs = 25;

    /** Creates the members: the toolkit and colours, the progress box, the bridge, the channel. */
    explicit AppShell(Parts parts);
    ~AppShell() override;
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    /** The running shell, or null. */
    static AppShell* Get() { return s_pInstance; }

    /**
        What the application's initialise does after making the shell: the application info
        (product name, short code "QVR", mode 1, version), then both stages with a copy of its
        run mode. The launch's own files are opened once start-up has completed.
    */
    void Initialise(const juce::StringArray& files);
    /** The same with the launch's arguments as the system gave them (bytes, not always UTF-8). */
    void InitialiseWithArguments(const std::vector<std::string>& arguments);

    /** The initialisation stage; at most once. False when it failed (the run then ends). */
    bool ApplicationInitialize(const SRunModeInfo& runMode);
    /** The start-up stage; runs the initialisation stage first when it has not finished. */
    void ApplicationStartup();
    /** The termination sequence, on whatever has been built. */
    void ApplicationWillTerminate();
    /** A quit request: the main window's RequestQuit, or quit at once without one. */
    void SystemRequestedQuit();

    /** Splits the text at white space, keeping quoted strings, and opens each file named. */
    void OpenCommandLine(const juce::String& commandLine);
    /**
        Opens each token that names an existing file; those that name nothing, a folder, a link
        loop or a file that cannot be read are told in one box, after start-up when given before.
    */
    void OpenCommandLine(const juce::StringArray& tokens);
    /**
        The same with arguments as the system gave them: a name that is not UTF-8 is told with
        the others, readably (SLaunchFileCheck::Readable), and not opened.
    */
    void OpenArguments(const std::vector<std::string>& arguments);
    /** Removes one pair of surrounding double quotes; true when the path names an existing item. */
    static bool LooksLikeAFile(const juce::String& token, SFileSpec& file);
    /**
        A "twup" or "twdl" package is installed after the user confirms; any other file opens
        as a project in a document tab. Before start-up has completed the file waits.
    */
    bool OpenFile(const SFileSpec& file);
    /** The item a token names, one pair of surrounding quotes removed, against the working folder; none for "". */
    static juce::File ItemOf(const juce::String& token);

    /** Posts a notification to the host plug-ins; false without a channel. */
    bool SendGlobalNotification(const SString& name, const MUserInfo& info = {});
    /** The relay of a plug-in's activation: the two in-process notices. */
    bool OnPluginActivated(long type);
    /** Message 10: a non-null cue goes into the active project, or a new one, over the range. */
    bool OnInsertCue(SCueInfo* cue, const SRangeTime* range);
    /** Message 11: a non-null track goes into the active project, or a new one, at the time
        (-1 s, no time, when there is none). */
    bool OnInsertTrack(SSeqTrack* track, const STime* time);

    /** What the bridge forwards to the shell: messages 10 and 11. */
    MBridgeHandlers GetBridgeHandlers() override;
    /** The bridge connected to the shell, or null once the termination sequence has run. */
    MProjectListenerBridge* GetListener() const { return m_pListener.get(); }

    bool IsInitFinished() const { return m_bAppInitFinished; }
    bool IsStartupCompleted() const { return m_bStartupCompleted; }
    bool HasFailed() const { return m_bFailed; }
    bool IsTimerRunning() const;
    SMainWindowBase* GetMainWindow() const { return m_pMainWindow.get(); }
    MHostNotificationDispatch* GetDispatch() const { return m_pDispatch.get(); }
    SShellStore& GetStore() { return *m_Parts.store; }
    const SRunModeInfo& GetRunMode() const { return m_RunMode; }

private:
    class PeriodicTimer;

    /** A fatal failure: the plug-in manager told when started for a plug-in, return value 1, quit. */
    void Fail(const SRunModeInfo& runMode, const SResult& result);
    /** Tells a host plug-in that started the program that the start failed. */
    void NotifyPlugInManager(const SResult& result);
    /** The library database check; false when it was fatal. */
    bool RepairLibraryDatabases(const SRunModeInfo& runMode, SResult& result);
    void PurgeMemory();
    /** Logs the lines of refused files and shows them in one box, held until start-up has completed. */
    void TellRefused(std::vector<SString> lines);

    Parts m_Parts;
    SRunModeInfo m_RunMode;
    bool m_bAppInitFinished = false;
    bool m_bStartupCompleted = false;
    bool m_bFailed = false;
    bool m_bCoreStarted = false;
    bool m_bTerminated = false;
    std::unique_ptr<SProgressBox> m_pProgressBox;
    std::unique_ptr<MProjectListenerBridge> m_pListener;
    std::unique_ptr<CommObj> m_pCommObj;
    std::unique_ptr<MHostNotificationDispatch> m_pDispatch;
    std::unique_ptr<SMainWindowBase> m_pMainWindow;
    std::unique_ptr<PeriodicTimer> m_pTimer;
    std::vector<SFileSpec> m_PendingFiles;
    /** The lines of files refused before start-up completed, told once it has. */
    std::vector<SString> m_PendingRefusals;

    static AppShell* s_pInstance;
};
