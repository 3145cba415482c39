// The program "tunewright": one copy per user. A launch first looks for a running copy on the
// session bus; when one runs, it takes this launch's files and this copy ends at once.

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "app/shell/QVRApp.h"
#include "app/shell/SAppUpdateHost.h"
#include "app/shell/SShellStoreClient.h"
#include "foundation/system/SAppInfo.h"
#include "platform/DBusNotificationChannel.h"
#include "program/SStandInMainWindow.h"
#include "store/SStoreInstaller.h"

namespace
{
juce::JUCEApplicationBase* CreateApplication()
{
    return new QVRApp();
}
} // namespace

int main(int argc, char* argv[])
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        files.emplace_back(argv[i]);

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
    InstallStoreServices();
    InstallUpdateHost();
    QVRApp::Configure(
        launch.channel, [] { return std::make_unique<SStandInMainWindow>(); },
        [] { return std::make_unique<SShellStoreClient>(); });
    juce::JUCEApplicationBase::createInstance = &CreateApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
