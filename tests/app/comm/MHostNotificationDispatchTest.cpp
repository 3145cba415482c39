#include <gtest/gtest.h>

#include "app/CommFixture.h"
#include "app/comm/MApplicationModalMode.h"
#include "platform/bus/MemoryNotificationChannel.h"

namespace
{
using Calls = std::vector<std::string>;

std::vector<std::string> Names(const std::vector<SString>& names)
{
    std::vector<std::string> texts;
    for (const SString& name : names)
        texts.push_back(Utf8(name));
    return texts;
}
} // namespace

TEST(MHostNotificationDispatch, HoldsOneNotificationPerNameUntilStartupCompletesThenHandlesThemInOrder)
{
    MHostNotificationDispatch dispatch(nullptr);
    RecordingHandler handler;
    dispatch.SetHandler(&handler);

    dispatch.ProcessNotification(Named(u"PremiereInitInfo", u"Path", u"/first.wav"));
    dispatch.ProcessNotification(Named(u"com.apple.iTunes.playerInfo"));
    dispatch.ProcessNotification(Named(u"PremiereInitInfo", u"Path", u"/second.wav"));
    dispatch.ProcessNotification(Named(u"HostCancel"));
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ((std::vector<std::string>{"PremiereInitInfo", "HostCancel"}), Names(dispatch.HeldNames()));

    dispatch.CompleteStartup();
    EXPECT_TRUE(dispatch.IsStartupCompleted());
    EXPECT_EQ((Calls{"Adobe(/first.wav)", "Cancel"}), handler.calls);
    EXPECT_TRUE(dispatch.HeldNames().empty());

    // From now on every notification is handled as it comes.
    dispatch.ProcessNotification(Named(u"FileInfo", u"Path", u"/third.wav"));
    EXPECT_EQ("Adobe(/third.wav)", handler.calls.back());
}

TEST(MHostNotificationDispatch, RoutesTheHostNamesAndIgnoresTheRest)
{
    struct Case
    {
        const char16_t* name;
        const char* call; // empty: ignored
    };
    const Case cases[] = {
        {u"PremiereInitInfo", "Adobe()"},   {u"FileInfo", "Adobe()"},        {u"QVR::FCPX_plugin", "FCPX()"},
        {u"qvr::fcpx_PLUGIN", "FCPX()"},    {u"HostCancel", "Cancel"},       {u"hostcancel", ""},
        {u"premiereinitinfo", ""},          {u"com.apple.HostCancel", ""},   {u"ExportComplete", ""},
    };
    for (const Case& c : cases)
    {
        MHostNotificationDispatch dispatch(nullptr);
        dispatch.CompleteStartup();
        RecordingHandler handler;
        dispatch.SetHandler(&handler);
        dispatch.ProcessNotification(Named(c.name));
        EXPECT_EQ(*c.call ? Calls{c.call} : Calls{}, handler.calls) << Utf8(SString(c.name));
    }
}

TEST(MHostNotificationDispatch, IgnoresEverythingWhileTheLinkErrorBoxShowsOrWithoutAHandler)
{
    MHostNotificationDispatch dispatch(nullptr);
    dispatch.CompleteStartup();
    dispatch.ProcessNotification(Named(u"HostCancel")); // no handler yet: nothing to tell

    RecordingHandler handler;
    dispatch.SetHandler(&handler);
    {
        MHostNotificationDispatch::ScopedShowingDialog box;
        EXPECT_TRUE(MHostNotificationDispatch::IsShowingDialog());
        dispatch.ProcessNotification(Named(u"FileInfo", u"Path", u"/dropped.wav"));
        dispatch.ProcessNotification(Named(u"HostCancel"));
    }
    EXPECT_FALSE(MHostNotificationDispatch::IsShowingDialog());
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_TRUE(dispatch.HeldNames().empty());
    dispatch.ProcessNotification(Named(u"HostCancel"));
    EXPECT_EQ(Calls{"Cancel"}, handler.calls);
}

TEST(MHostNotificationDispatch, HostCancelAbortsTheModalRunOnlyInTheHostDrivenMode)
{
    auto bus = platform::MemoryNotificationBus::Create();
    auto host = bus->Connect();
    CommObj comm(bus->Connect(), u"QVRCommApp", u"QVRCommPlugin");
    MHostNotificationDispatch dispatch(&comm);
    dispatch.CompleteStartup();
    RecordingHandler handler;
    dispatch.SetHandler(&handler);

    for (const int mode : {MApplicationModalMode::kHostRun, MApplicationModalMode::kNone})
    {
        handler.calls.clear();
        MApplicationModalMode::Scoped modalMode(mode);
        juce::Component run;
        run.enterModalState(false);
        // The cancel comes first; the run ends with 5 afterwards unless the cancel ended it.
        host->Post(platform::kApplicationObject, {"HostCancel", {}});
        juce::Component::SafePointer<juce::Component> safeRun(&run);
        juce::MessageManager::callAsync([safeRun] {
            if (safeRun != nullptr && safeRun->isCurrentlyModal())
                safeRun->exitModalState(5);
        });
        const int result = run.runModalLoop();
        EXPECT_EQ(mode == MApplicationModalMode::kHostRun ? 0 : 5, result) << "mode " << mode;
        EXPECT_EQ(Calls{"Cancel"}, handler.calls) << "mode " << mode;
    }
    EXPECT_EQ(MApplicationModalMode::kNone, MApplicationModalMode::Get());
    EXPECT_FALSE(MApplicationModalMode::AbortRunningModalLoop());
}

TEST(MHostNotificationDispatch, SendsGlobalNotificationsThroughItsChannel)
{
    auto bus = platform::MemoryNotificationBus::Create();
    auto host = bus->Connect();
    std::vector<platform::Notification> atHost;
    host->Observe(platform::kPluginObject, [&atHost](const platform::Notification& n) { atHost.push_back(n); });
    CommObj comm(bus->Connect(), u"QVRCommApp", u"QVRCommPlugin");
    MHostNotificationDispatch dispatch(&comm);

    EXPECT_TRUE(dispatch.SendGlobalNotification(u"PremiereElementInitAcknowledged"));
    EXPECT_TRUE(dispatch.SendGlobalNotification(u"ExportComplete", {{u"Path", u"/a.aiff"}}));
    EXPECT_FALSE(MHostNotificationDispatch(nullptr).SendGlobalNotification(u"ExportCancelled"));
    const std::vector<platform::Notification> expected = {{"PremiereElementInitAcknowledged", {}},
                                                          {"ExportComplete", {{"Path", "/a.aiff"}}}};
    EXPECT_EQ(expected, atHost);
}
