#pragma once

#include <functional>
#include <memory>

#include "JuceHeader.h"
#include "app/shell/start/AppShell.h"
#include "platform/bus/NotificationChannel.h"

class SMainWindowBase;

/**
    The application object the toolkit's runner creates: "Cuesmith Pro 6", version "6.0.8",
    one instance. It owns the AppShell, which runs the stages at initialise and the
    termination sequence at shutdown. SIGTERM and SIGINT (a session's log-out, an interrupt)
    are a quit request like the menu's, so the termination sequence runs. The program sets the
    channel its launch found and the makers of its main window and store side before the
    runner starts.
*/
class QVRApp : public juce::JUCEApplication
{
public:
    using MainWindowFactory = std::function<std::unique_ptr<SMainWindowBase>()>;
    using StoreFactory = std::function<std::unique_ptr<SShellStore>()>;
    using SplashFactory = std::function<std::unique_ptr<SShellSplash>()>;

    /**
        What the program's launch found, how it makes its main window, its store side and its
        splash screen (the shell's stand-ins when none is given); before the runner starts.
    */
    static void Configure(std::shared_ptr<platform::NotificationChannel> channel, MainWindowFactory makeMainWindow,
                          StoreFactory makeStore = {}, SplashFactory makeSplash = {});

    QVRApp();
    ~QVRApp() override;

    /** The application's name and version, also printed by the program's "--version". */
    static constexpr const char* kApplicationName = "Cuesmith Pro 6";
    static constexpr const char* kApplicationVersion = "6.0.8";

    const juce::String getApplicationName() override { return kApplicationName; }
    const juce::String getApplicationVersion() override { return kApplicationVersion; }
    bool moreThanOneInstanceAllowed() override { return false; }
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void suspended() override {}
    void resumed() override {}

    void OpenCommandLine(const juce::String& commandLine);
    void OpenCommandLine(const juce::StringArray& tokens);
    static bool LooksLikeAFile(const juce::String& token, SFileSpec& file);
    bool OpenFile(const SFileSpec& file);

    AppShell* GetShell() const { return m_pShell.get(); }
    /** The running application, or null. */
    static QVRApp* GetRunning();

private:
    class SignalQuit;
    std::unique_ptr<AppShell> m_pShell;
    std::unique_ptr<SignalQuit> m_pSignalQuit;
};
