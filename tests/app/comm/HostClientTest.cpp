// The program's end of the host channel on a session bus, driven by the host client in a
// process of its own, as a host editor's plug-in would. Each test runs inside a private bus
// (see tests/CMakeLists.txt) and skips when no bus can be reached.

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/CommFixture.h"
#include "app/comm/MApplicationModalMode.h"
#include "platform/bus/DBusNotificationChannel.h"
#include "support/ScopedEnvironment.h"

namespace
{
class HostClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        options.serviceName = "com.tunewright.CuesmithPro.HostTest" + std::to_string(::getpid());
        platform::ApplicationLaunch launch = platform::DBusNotificationChannel::Launch({}, options);
        if (launch.outcome != platform::ApplicationLaunch::Outcome::first)
            GTEST_SKIP() << "no session bus: " << launch.error;
        comm = std::make_unique<CommObj>(launch.channel, u"QVRCommApp", u"QVRCommPlugin");
        dispatch = std::make_unique<MHostNotificationDispatch>(comm.get());
        dispatch->CompleteStartup();
        dispatch->SetHandler(&handler);
    }

    juce::StringArray Arguments(std::initializer_list<const char*> words) const
    {
        juce::StringArray arguments{"--name", options.serviceName.c_str(), "--timeout", "30"};
        for (const char* word : words)
            arguments.add(juce::String::fromUTF8(word));
        return arguments;
    }

    platform::DBusNotificationChannel::Options options;
    std::unique_ptr<CommObj> comm;
    std::unique_ptr<MHostNotificationDispatch> dispatch;
    RecordingHandler handler;
};
} // namespace

TEST_F(HostClientTest, AHostClientOpensAnAdobeLinkAndGetsTheProgramsReplies)
{
    handler.onAdobe = [this](const MNotification& request) {
        dispatch->SendGlobalNotification(HostNotification::kInitAcknowledged);
        dispatch->SendGlobalNotification(HostNotification::kExportComplete, {{u"Path", request.Get(u"Path")}});
    };
    HostClient client(Arguments({"send", "PremiereInitInfo", "Host=PPro", "ProjectType=Existing",
                                 "Path=/home/ed/Spot/Music\tA.wav", "--wait", "ExportComplete", "--wait",
                                 "ExportCancelled"}));
    ASSERT_TRUE(client.Started());
    const Finished finished = client.Wait();
    EXPECT_EQ(0, finished.exitCode);
    EXPECT_EQ("PremiereElementInitAcknowledged\nExportComplete\tPath=/home/ed/Spot/Music\\tA.wav\n", finished.output);
    EXPECT_EQ(std::vector<std::string>{"Adobe(/home/ed/Spot/Music\tA.wav)"}, handler.calls);
    EXPECT_TRUE(comm->GetUserData() == (MUserInfo{{u"Host", u"PPro"},
                                                 {u"Path", u"/home/ed/Spot/Music\tA.wav"},
                                                 {u"ProjectType", u"Existing"}}));
}

TEST_F(HostClientTest, HostCancelFromAHostClientAbortsTheHostDrivenModalRun)
{
    MApplicationModalMode::Scoped modalMode(MApplicationModalMode::kHostRun);
    juce::Component run;
    run.enterModalState(false);
    HostClient client(Arguments({"send", "HostCancel"}));
    ASSERT_TRUE(client.Started());
    // Only the cancel can end this run early; the timer keeps a broken build from hanging.
    struct Fallback : juce::Timer
    {
        explicit Fallback(juce::Component& modal) : m_Modal(modal) { startTimer(60000); }
        void timerCallback() override
        {
            stopTimer();
            m_Modal.exitModalState(99);
        }
        juce::Component& m_Modal;
    } fallback(run);
    EXPECT_EQ(0, run.runModalLoop());
    EXPECT_EQ(std::vector<std::string>{"Cancel"}, handler.calls);
    EXPECT_EQ(0, client.Wait().exitCode);
}

TEST_F(HostClientTest, AHostClientTellsWhatWentWrong)
{
    const std::string longValue = "Path=" + std::string(platform::NotificationLimits::kMaxValueBytes + 1, 'p');
    struct Case
    {
        const char* what;
        juce::StringArray arguments;
        int exitCode;
    };
    const Case cases[] = {
        {"no program under that name", juce::StringArray{"--name", "com.tunewright.Nobody", "send", "HostCancel"}, 4},
        {"a value too long", Arguments({"send", "FileInfo", longValue.c_str()}), 5},
        {"no reply in time", Arguments({"--timeout", "0.2", "wait", "ExportComplete"}), 1},
        {"no command", Arguments({}), 2},
        {"not KEY=VALUE", Arguments({"send", "FileInfo", "Path"}), 2},
    };
    for (const Case& c : cases)
    {
        HostClient client(c.arguments);
        ASSERT_TRUE(client.Started()) << c.what;
        const Finished finished = client.Wait();
        EXPECT_EQ(c.exitCode, finished.exitCode) << c.what;
        EXPECT_EQ("", finished.output) << c.what;
    }
    EXPECT_TRUE(handler.calls.empty());
}

TEST_F(HostClientTest, WithoutASessionBusTheHostClientSaysSoApartFromAProgramThatIsNotRunning)
{
    for (const char* command : {"send", "wait"})
    {
        ScopedEnvironment environment;
        // A bus address nobody listens at: the client cannot reach any bus.
        environment.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tunewright-no-bus");
        HostClient client(Arguments({command, "ExportComplete"}));
        ASSERT_TRUE(client.Started()) << command;
        const Finished finished = client.Wait();
        EXPECT_EQ(3, finished.exitCode) << command;
        EXPECT_EQ("", finished.output) << command;
    }
    EXPECT_TRUE(handler.calls.empty());
}

TEST_F(HostClientTest, TheHostClientsHelpNamesTheTimeOutItsDefaultAndTheExitCodes)
{
    HostClient client(juce::StringArray{"--help"});
    ASSERT_TRUE(client.Started());
    const Finished finished = client.Wait();
    EXPECT_EQ(0, finished.exitCode);
    for (const char* text : {"--timeout SECONDS", "default 30 s", "wait REPLY", "listen", "3 no session bus",
                             "4 the program is\nnot running"})
        EXPECT_NE(finished.output.find(text), std::string::npos) << text << " in:\n" << finished.output;
}
