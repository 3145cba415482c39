// The program "tunewright": one copy per user. A launch first looks for a running copy on the
// session bus; when one runs, it takes this launch's files and this copy ends at once.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "app/shell/QVRApp.h"
#include "platform/DBusNotificationChannel.h"
#include "program/SStandInMainWindow.h"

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

    QVRApp::Configure(launch.channel, [] { return std::make_unique<SStandInMainWindow>(); });
    juce::JUCEApplicationBase::createInstance = &CreateApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
