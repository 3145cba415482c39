#include "app/shell/start/QVRApp.h"

#include <atomic>
#include <csignal>
#include <string>
#include <vector>

#include "app/shell/windows/SMainWindowBase.h"
#include "ui/desktop/SDisplayLoss.h"
#include "ui/desktop/SDispatchLoopStop.h"
#include "ui/desktop/SXEventQueueDrain.h"

namespace juce
{
// The arguments the toolkit's runner was started with, kept by the toolkit's core (its
// application base reads them through the same declaration).
extern const char* const* juce_argv;
extern int juce_argc;
} // namespace juce

namespace
{
std::atomic<bool> s_bQuitSignalled{false};

extern "C" void OnQuitSignal(int)
{
    s_bQuitSignalled = true;
}

struct Configuration
{
    std::shared_ptr<platform::NotificationChannel> channel;
    QVRApp::MainWindowFactory makeMainWindow;
    QVRApp::StoreFactory makeStore;
    QVRApp::SplashFactory makeSplash;
};

Configuration& TheConfiguration()
{
    static Configuration configuration;
    return configuration;
}
} // namespace

void QVRApp::Configure(std::shared_ptr<platform::NotificationChannel> channel, MainWindowFactory makeMainWindow,
                       StoreFactory makeStore, SplashFactory makeSplash)
{
    TheConfiguration() = {std::move(channel), std::move(makeMainWindow), std::move(makeStore), std::move(makeSplash)};
}

/** Turns a quit signal into a quit request on the message thread. */
class QVRApp::SignalQuit final : public juce::Timer
{
public:
    SignalQuit()
    {
        std::signal(SIGTERM, OnQuitSignal);
        std::signal(SIGINT, OnQuitSignal);
        startTimer(50);
    }
    ~SignalQuit() override
    {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
    }
    void timerCallback() override
    {
        if (!s_bQuitSignalled.exchange(false))
            return;
        if (QVRApp* application = QVRApp::GetRunning())
            application->systemRequestedQuit();
    }
};

QVRApp* QVRApp::GetRunning()
{
    return dynamic_cast<QVRApp*>(juce::JUCEApplicationBase::getInstance());
}

QVRApp::QVRApp() = default;
QVRApp::~QVRApp() = default;

void QVRApp::initialise(const juce::String&)
{
    // Before any window: an event that a request's answer brought along is read at once.
    SXEventQueueDrain::Start();
    // A display that goes away ends the program at once.
    SDisplayLoss::Install();
    AppShell::Parts parts;
    parts.channel = std::move(TheConfiguration().channel);
    parts.makeMainWindow = TheConfiguration().makeMainWindow;
    if (TheConfiguration().makeStore)
        parts.store = TheConfiguration().makeStore();
    if (TheConfiguration().makeSplash)
        parts.splash = TheConfiguration().makeSplash();
    parts.quit = [this](int returnValue) {
        setApplicationReturnValue(returnValue);
        SDispatchLoopStop::Request();
    };
    parts.productName = SString(getApplicationName());
    parts.version = SString(getApplicationVersion());
    m_pSignalQuit = std::make_unique<SignalQuit>();
    m_pShell = std::make_unique<AppShell>(std::move(parts));
    // The exact arguments, as the system gave them: each names a file or is ignored. The
    // toolkit's own list reads each as UTF-8 and garbles a name that is not.
    std::vector<std::string> arguments;
    for (int i = 1; i < juce::juce_argc; ++i)
        arguments.emplace_back(juce::juce_argv[i]);
    m_pShell->InitialiseWithArguments(arguments);
}

void QVRApp::shutdown()
{
    if (m_pShell)
        m_pShell->ApplicationWillTerminate();
    m_pShell.reset();
    m_pSignalQuit.reset();
    // A drag's image still fading out in a window of its own goes while the display is open:
    // the toolkit's own shutdown closes the display before it deletes the animator's windows.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
    SXEventQueueDrain::Stop();
}

void QVRApp::anotherInstanceStarted(const juce::String& commandLine)
{
    OpenCommandLine(commandLine);
}

void QVRApp::systemRequestedQuit()
{
    if (m_pShell)
        m_pShell->SystemRequestedQuit();
    else
        SDispatchLoopStop::Request();
}

void QVRApp::OpenCommandLine(const juce::String& commandLine)
{
    if (m_pShell)
        m_pShell->OpenCommandLine(commandLine);
}

void QVRApp::OpenCommandLine(const juce::StringArray& tokens)
{
    if (m_pShell)
        m_pShell->OpenCommandLine(tokens);
}

bool QVRApp::LooksLikeAFile(const juce::String& token, SFileSpec& file)
{
    return AppShell::LooksLikeAFile(token, file);
}

bool QVRApp::OpenFile(const SFileSpec& file)
{
    return m_pShell && m_pShell->OpenFile(file);
}
