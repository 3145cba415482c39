/*
 * Connects JUCE's application events to the AppShell, which does the actual work. Configure has to
 * run before initialise, which takes the channel and the window factory from the stored
 * configuration. The shell exists from initialise to shutdown; outside that time, requests to open
 * files do nothing and a quit request is carried out directly.
 */
#include "app/shell/QVRApp.h"

#include "app/shell/SMainWindowBase.h"

namespace
{
struct Configuration
{
    std::shared_ptr<platform::NotificationChannel> channel;
    QVRApp::MainWindowFactory makeMainWindow;
};

// A static inside the function is built on first use, so Configure does not depend on the order of
// static initialisation.
Configuration& TheConfiguration()
{
    static Configuration configuration;
    return configuration;
}
} // namespace

void QVRApp::Configure(std::shared_ptr<platform::NotificationChannel> channel, MainWindowFactory makeMainWindow)
{
    TheConfiguration() = {std::move(channel), std::move(makeMainWindow)};
}

QVRApp* QVRApp::GetRunning()
{
    // Null when no application runs or the running one is of another type.
    return dynamic_cast<QVRApp*>(juce::JUCEApplicationBase::getInstance());
}

QVRApp::~QVRApp() = default;

void QVRApp::initialise(const juce::String&)
{
    AppShell::Parts parts;
    // The channel is moved out, so the shell takes over this reference; the factory is only
    // copied.
    parts.channel = std::move(TheConfiguration().channel);
    parts.makeMainWindow = TheConfiguration().makeMainWindow;
    parts.quit = [this](int returnValue) {
        // The return value is set before quitting begins.
        setApplicationReturnValue(returnValue);
        quit();
    };
    parts.productName = SString(getApplicationName());
    parts.version = SString(getApplicationVersion());
    m_pShell = std::make_unique<AppShell>(std::move(parts));
    // The exact arguments: each names a file or is ignored.
    m_pShell->Initialise(getCommandLineParameterArray());
}

void QVRApp::shutdown()
{
    // The shell hears of the end while it is still whole, then it is destroyed.
    if (m_pShell)
        m_pShell->ApplicationWillTerminate();
    m_pShell.reset();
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
        quit();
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
