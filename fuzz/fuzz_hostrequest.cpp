// Requests of the host plug-ins as the plug-in manager takes them from the notification
// channel: the Adobe hosts' init information ("PremiereInitInfo", "FileInfo": host, project
// type, export path), the FCPX extension's request ("QVR::FCPX_plugin": length, library,
// import and sound names, time stamp, keyword) and "HostCancel", through the dispatch
// (MHostNotificationDispatch) into SPluginManager, its Adobe link and its FCPX link.
//
// The input is text: the notification's name on the first line, then one "key=value" per
// line. The program's windows are stand-ins that do nothing; opening a delivered file is left
// out (the project and embedded targets read those).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzProject.h"
#include "app/comm/MHostNotificationDispatch.h"
#include "app/comm/MNotification.h"
#include "app/host/MFCPXPluginController.h"
#include "app/host/SHostLinkServices.h"
#include "app/host/SPluginManager.h"
#include "platform/process/AppLauncher.h"
#include "platform/bus/NotificationChannel.h"
#include "platform/process/UrlOpener.h"

namespace
{
class MainWindowStandIn final : public SHostLinkMainWindow
{
public:
    bool IsStoreFocused() override { return false; }
    void ShowStore(bool) override {}
    void SetStoreLength(const STime& length) override { m_Length = length; }
    STime GetStoreLength() override { return m_Length; }
    void StoreAppModeChange() override {}
    void HideFCPX() override {}

private:
    STime m_Length{0.0};
};

class ApplicationStandIn final : public SHostLinkApplication
{
public:
    SHostLinkProject* GetActiveProject() override { return nullptr; }
    SHostLinkCurator* GetCurator() override { return nullptr; }
    SHostLinkMainWindow* GetMainWindow() override { return &m_Window; }
    void FocusStoreWindow() override {}
    bool OpenProject(const SFileSpec&) override { return false; }
    void BringToFront() override {}
    void Hide() override {}
    void SetFeatureReminder(bool) override {}

private:
    MainWindowStandIn m_Window;
};

/** The notification written in the input (see above). */
platform::Notification Parse(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::Notification notification;
    std::size_t at = text.find('\n');
    notification.name = text.substr(0, at);
    while (at != std::string::npos)
    {
        const std::size_t begin = at + 1;
        at = text.find('\n', begin);
        const std::string line = text.substr(begin, at == std::string::npos ? std::string::npos : at - begin);
        const std::size_t equals = line.find('=');
        notification.userInfo[line.substr(0, equals)] = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    }
    return notification;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InitializeProgramFolders();
    // Nothing is launched or opened outside the process: the requests name any file and host.
    platform::SetAppLauncher(std::make_unique<platform::MemoryAppLauncher>());
    platform::SetUrlOpener(std::make_unique<platform::MemoryUrlOpener>());
    // The link's error boxes are answered at once, as a user would close them.
    juce::initialiseJuce_GUI();
    SMessageDialog::SetAnswerer([](SMessageDialog&) { return 1; });
    return 0;
}

// The replay's end: the toolkit's windows, singletons and message loop go before its leak
// counters report.
extern "C" void TwReplayFinished()
{
    SMessageDialog::SetAnswerer(nullptr);
    juce::shutdownJuce_GUI();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    ApplicationStandIn application;
    SPluginManager manager;
    manager.SetApplication(&application);
    MHostNotificationDispatch dispatch(nullptr);
    dispatch.SetHandler(&manager);
    dispatch.CompleteStartup();
    manager.SetChannel(&dispatch);
    // A link takes a second request as a host sends one after the other.
    const MNotification request = MNotification::FromChannel(Parse(data, size));
    dispatch.ProcessNotification(request);
    dispatch.ProcessNotification(request);
    if (MFCPXPluginController* link = manager.GetFCPXLink())
    {
        link->GetLength();
        link->IsLibraryAPath();
    }
    manager.SetChannel(nullptr);
    fuzz::ForgetOpenedDocument();
    return 0;
}
