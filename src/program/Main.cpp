// The program "tunewright": one copy per user. A launch first looks for a running copy on the
// session bus; when one runs, it takes this launch's files and this copy ends at once.

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "app/shell/start/QVRApp.h"
#include "app/shell/store/SAppUpdateHost.h"
#include "app/shell/start/SDeveloperTools.h"
#include "app/shell/firstrun/SFirstRunHelp.h"
#include "foundation/system/SAppInfo.h"
#include "platform/system/AllocatorOptions.h"
#include "platform/bus/DBusNotificationChannel.h"
#include "platform/web/WebPageProcess.h"
#include "mainwindow/splash/SSplashComponent.h"
#include "mainwindow/splash/SStartupReadAhead.h"
#include "mainwindow/window/SMasterWindow.h"
#include "program/SDisplayCheck.h"
#include "program/SProgramOptions.h"
#include "program/SStartupReport.h"
#include "store/services/SStoreInstaller.h"
#include "storeui/SStoreUIHosts.h"
#include "storeui/devtools/MServerTestController.h"

namespace
{
juce::JUCEApplicationBase* CreateApplication()
{
    return new QVRApp();
}

/** The main window; in debug builds the developer option's command tests and store-server test
    window follow start-up. */
QVRApp::MainWindowFactory MainWindowMaker([[maybe_unused]] std::vector<long> commandTests, [[maybe_unused]] bool serverTest)
{
    return [tests = std::move(commandTests), serverTest] {
        SMasterWindow::Options options;
        // With TW_REPORT_STARTUP=1 the first paint after the window's start-up is reported.
        options.painted = [] {
            SStartupReport::FirstPaint([] {
                if (juce::JUCEApplicationBase* application = juce::JUCEApplicationBase::getInstance())
                    application->systemRequestedQuit();
            });
        };
        auto window = std::make_unique<SMasterWindow>(std::move(options));
#ifndef NDEBUG
        // Start-up runs within the application's initialise, the launch's files opened at its
        // end: a call posted now runs on the active document.
        if (!tests.empty())
            juce::MessageManager::callAsync([tests] {
                for (const long test : tests)
                    if (!SDeveloperTools::RunCommandTest(test))
                        std::cerr << "tunewright: no document for command test " << test + 1 << std::endl;
            });
        if (serverTest)
            juce::MessageManager::callAsync([] { MServerTestController::Display(); });
#endif
        return window;
    };
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The system's font list (fontconfig, which finds the typefaces) keeps part of what it read of
// its configuration out of reach for the life of the process: the sanitised build's leak
// checker would report it at every exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

int main(int argc, char* argv[])
{
    platform::SetAllocatorOptions();

    // The store window's web view runs its page in a copy of this program started with this
    // option: it goes straight to the page process, before the developer option and the hand-over
    // to a running copy could take its arguments for files. Nothing of the program runs in that
    // process, so it ends without the exit handlers, which would only tear down the desktop
    // libraries' caches (and, in a sanitised build, have the leak checker judge them).
    if (argc >= 2 && std::string(argv[1]) == platform::kWebPageProcessOption)
        std::_Exit(platform::RunWebPageProcess(argc, const_cast<const char**>(argv)));

    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        files.emplace_back(argv[i]);

    std::vector<long> commandTests;
    bool serverTest = false;
#ifndef NDEBUG
    // --dev ACTION (debug builds only): purge-prefs resets both preference stores before the
    // start; test1 … test5 run the active document's command tests after it, and server-test
    // opens the store-server test window.
    const SDeveloperTools::Request developer = SDeveloperTools::TakeOptions(files);
    if (!developer.error.empty())
    {
        std::cerr << "tunewright: " << developer.error << std::endl;
        return 2;
    }
#endif

    // The program's own options end it before anything starts: no bus, no preferences, no window.
    const SProgramOptions options = SProgramOptions::Take(files);
    if (!options.error.empty())
    {
        std::cerr << "tunewright: " << options.error << "\n\n" << SProgramOptions::Usage();
        return 2;
    }
    if (options.help || options.version)
    {
        std::cout << (options.help ? SProgramOptions::Usage() : SProgramOptions::VersionLine() + "\n");
        return 0;
    }

    // Every window needs the display: without one the program says so and ends before making any.
    if (const std::string problem = DisplayProblem(); !problem.empty())
    {
        std::cerr << "tunewright: " << problem << ".\n"
                  << "Start it in a desktop session, or run it under a private X server with tools/run.sh --xvfb."
                  << std::endl;
        return 1;
    }
#ifndef NDEBUG
    if (developer.purgePreferences && !SDeveloperTools::PurgePreferences())
        std::cerr << "tunewright: the preferences could not all be reset" << std::endl;
    commandTests = developer.commandTests;
    serverTest = developer.serverTest;
#endif
    // The toolkit sees the files only, never the developer option.
    std::vector<char*> arguments{argv[0]};
    for (std::string& file : files)
        arguments.push_back(file.data());
    arguments.push_back(nullptr);

    // The splash's picture and the font list are read on a thread of their own while the
    // toolkit and the core start; the splash takes the picture when it is made.
    const SStartupReadAhead splashReadAhead(SSplashComponent::PictureFile());

    platform::ApplicationLaunch launch = platform::DBusNotificationChannel::Launch(files);
    if (launch.outcome == platform::ApplicationLaunch::Outcome::handedOff)
        return 0;
    if (launch.outcome == platform::ApplicationLaunch::Outcome::unavailable)
        std::cerr << "tunewright: running without host links: " << launch.error << std::endl;

    // TW_NO_MESSAGE_BOXES=1: the run mode "no message boxes" (unattended starts, benchmarks);
    // what a box would say goes to the log and standard error.
    if (const char* silent = std::getenv("TW_NO_MESSAGE_BOXES"); silent != nullptr && std::string(silent) == "1")
    {
        SRunModeInfo runMode = SAppInfo::Get()->GetRunModeInfo();
        runMode.m_bSilent = true;
        SAppInfo::Get()->SetRunModeInfo(runMode);
    }

    // The store client answers the library's store questions and the shell's start-up connection;
    // the library asks from the core's first stage on, so it is in place before the runner starts.
    // The store's windows come with the program's store collaborators (the host link's state,
    // the updater's installs and pending list).
    InstallStoreServices();
    InstallUpdateHost();
    InstallStoreWindows();
    // The first start of the user interface says what is missing and offers the demo library.
    SFirstRunHelp::SetEnabled(true);
    QVRApp::Configure(
        launch.channel, MainWindowMaker(std::move(commandTests), serverTest),
        [] { return std::make_unique<SStoreUIShellStore>(); }, [] { return std::make_unique<SSplashScreenHost>(); });
    juce::JUCEApplicationBase::createInstance = &CreateApplication;
    return juce::JUCEApplicationBase::main(static_cast<int>(arguments.size()) - 1,
                                           const_cast<const char**>(arguments.data()));
}
