// The channel on a real session bus. Each test runs inside a private bus of its own (see
// tests/CMakeLists.txt) and skips when no bus can be reached; the names it claims carry the
// process id, so a run on a desktop's own bus meets no running program.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/bus/DBusNotificationChannel.h"

using platform::ApplicationLaunch;
using platform::DBusNotificationChannel;
using platform::Notification;
using Role = platform::DBusNotificationChannel::Role;

namespace
{
// Limits each wait in Inbox. A wait ends as soon as its condition holds, so this length is spent
// in full only when a test fails.
constexpr auto kPatience = std::chrono::seconds(30);

/** What one end received and refused, with a wait for it on the test's thread. */
struct Inbox
{
    // Guards the three lists, because the observers need not run on the test's thread.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Notification> received;
    std::vector<std::string> refusals;
    // One entry for each list of files handed over. Attach does not fill it; a test sets its own
    // files receiver for that.
    std::vector<std::vector<std::string>> files;

    // The observers keep this inbox's address, so it must stay in place and outlive the channel.
    // The tests that attach one declare the inbox before the channel, which destroys it after.
    void Attach(platform::NotificationChannel& channel, const std::string& observed)
    {
        channel.Observe(observed, [this](const Notification& n) { Add(received, n); });
        channel.SetRefusalObserver([this](const std::string& reason) { Add(refusals, reason); });
    }

    template <typename T>
    void Add(std::vector<T>& list, const T& item)
    {
        // WaitFor tests its condition under the same mutex, so an item cannot slip in between that
        // test and the start of the sleep and have its notification missed.
        std::lock_guard lock(mutex);
        list.push_back(item);
        changed.notify_all();
    }

    /** Waits until the condition holds (under the lock); false when it did not in time. */
    template <typename Condition>
    bool WaitFor(Condition condition)
    {
        std::unique_lock lock(mutex);
        // The condition is tested before the first sleep, so an item that came earlier is enough.
        // It runs with the mutex held and must not lock it again.
        return changed.wait_for(lock, kPatience, condition);
    }
};

/** A bare connection that sends whatever a broken or hostile peer could. */
class RawConnection
{
public:
    RawConnection()
    {
        // Connects by address instead of taking GIO's shared session connection, so each
        // RawConnection is a peer of its own on the bus. The test with an owner and a stranger
        // depends on that.
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // The message bus flag makes GIO introduce itself to the bus, which then gives the
        // connection its unique name. A failure leaves the pointer null, which IsOpen reports.
        m_Connection = g_dbus_connection_new_for_address_sync(
            address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
    }
    ~RawConnection()
    {
        if (m_Connection != nullptr)
        {
            // Closing takes the peer off the bus together with any name it owned; the unref only
            // gives back this object's reference.
            g_dbus_connection_close_sync(m_Connection, nullptr, nullptr);
            g_object_unref(m_Connection);
        }
    }

    bool IsOpen() const { return m_Connection != nullptr; }

    /** Calls a method; the name of the error it answered with, or empty for success. */
    std::string Call(const std::string& destination, const char* interface, const char* method, GVariant* body)
    {
        GError* error = nullptr;
        // A body fresh from Parse is a floating reference that the call takes over, so callers do
        // not free it. With no reply type given, a reply of any shape counts as success. The wait
        // is limited to 10 seconds.
        GVariant* reply = g_dbus_connection_call_sync(m_Connection, destination.c_str(), DBusNotificationChannel::kObjectPath,
                                                      interface, method, body, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                      10000, nullptr, &error);
        if (reply != nullptr)
        {
            g_variant_unref(reply);
            return {};
        }
        // An error sent by the other end has a D-Bus name, which is what the tests compare. A
        // local failure such as a time-out may have none, and then its message text is returned.
        gchar* remote = g_dbus_error_get_remote_error(error);
        std::string name = remote != nullptr ? remote : error->message;
        g_free(remote);
        g_error_free(error);
        return name;
    }

    bool Own(const std::string& name)
    {
        GVariant* reply = g_dbus_connection_call_sync(m_Connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"),
                                                      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        // Stays 0 when the call fails, so a failed call and a reply other than 1 both come out as
        // false.
        guint32 answer = 0;
        if (reply != nullptr)
        {
            g_variant_get(reply, "(u)", &answer);
            g_variant_unref(reply);
        }
        return answer == 1;
    }

    /** Emits a Notification signal with any body, then waits until the bus has routed it. */
    void Emit(GVariant* body)
    {
        // With no destination the signal is a broadcast, which reaches whoever subscribed to it.
        g_dbus_connection_emit_signal(m_Connection, nullptr, DBusNotificationChannel::kObjectPath,
                                      DBusNotificationChannel::kHostLinkInterface, "Notification", body, nullptr);
        // The bus handles one connection's messages in order, so a reply to this later call means
        // the signal has already been routed. That keeps signals in order across two connections:
        // the stranger's cannot be overtaken by one the owner emits after it.
        GVariant* reply = g_dbus_connection_call_sync(m_Connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        if (reply != nullptr)
            g_variant_unref(reply);
    }

private:
    GDBusConnection* m_Connection = nullptr;
};

GVariant* Parse(const std::string& text)
{
    // With no type given, it is inferred from the text, which lets a test write a body of the
    // wrong type: {'Path': '/a'} becomes a{ss}, but {'Path': <1>} becomes a{sv}. An empty
    // dictionary gives nothing to infer from and needs its @a{ss} mark. Text that does not parse
    // gives null.
    return g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, nullptr);
}

class DBusNotificationChannelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so it goes on counting across the tests of one process: the names end in _1, _2
        // and so on, and no test meets a name that an earlier one claimed.
        static int s_Count = 0;
        options.serviceName = "com.tunewright.CuesmithPro.Test" + std::to_string(::getpid()) + "_" +
                              std::to_string(++s_Count);
        std::string error;
        // Only a probe: the connection is dropped again at the end of the condition. A skip in
        // SetUp also keeps the test's body from running.
        if (!DBusNotificationChannel::Connect(Role::plugin, options, &error))
            GTEST_SKIP() << "no session bus: " << error;
    }

    /** The application's end, holding the test's name, observing its object. */
    std::shared_ptr<platform::NotificationChannel> StartApplication(Inbox& inbox)
    {
        ApplicationLaunch launch = DBusNotificationChannel::Launch({}, options);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. Callers have
        // to check the returned channel for null themselves.
        EXPECT_EQ(ApplicationLaunch::Outcome::first, launch.outcome) << launch.error;
        if (launch.channel)
            inbox.Attach(*launch.channel, platform::kApplicationObject);
        return launch.channel;
    }

    std::unique_ptr<DBusNotificationChannel> ConnectPlugin(Inbox& inbox)
    {
        std::string error;
        auto plugin = DBusNotificationChannel::Connect(Role::plugin, options, &error);
        EXPECT_TRUE(plugin) << error;
        if (plugin)
            inbox.Attach(*plugin, platform::kPluginObject);
        return plugin;
    }

    // Both ends take the service name from here. A test that wants them to differ copies the
    // options before changing them.
    DBusNotificationChannel::Options options;
};
} // namespace

TEST_F(DBusNotificationChannelTest, NotificationsTravelBothWaysBetweenTheProgramAndAPlugin)
{
    Inbox programInbox, pluginInbox;
    auto program = StartApplication(programInbox);
    auto plugin = ConnectPlugin(pluginInbox);
    ASSERT_TRUE(program && plugin);

    // The dash and the accented letter check that text beyond ASCII comes through unchanged.
    const Notification request{"QVR::FCPX_plugin", {{"length", "12.345"}, {"soundName", "Opening – Thème"}}};
    std::string error;
    ASSERT_TRUE(plugin->Post(platform::kApplicationObject, request, &error)) << error;
    ASSERT_TRUE(programInbox.WaitFor([&] { return !programInbox.received.empty(); }));
    EXPECT_EQ(request, programInbox.received[0]);

    const Notification reply{"ExportComplete", {{"Path", "/home/ed/Spot/Cuesmith Pro/Music.aiff"}}};
    ASSERT_TRUE(program->Post(platform::kPluginObject, reply, &error)) << error;
    ASSERT_TRUE(pluginInbox.WaitFor([&] { return !pluginInbox.received.empty(); }));
    EXPECT_EQ(reply, pluginInbox.received[0]);
    EXPECT_TRUE(programInbox.refusals.empty());
    EXPECT_TRUE(pluginInbox.refusals.empty());
}

TEST_F(DBusNotificationChannelTest, APluginLearnsThatTheProgramIsNotRunning)
{
    Inbox inbox;
    auto plugin = ConnectPlugin(inbox);
    ASSERT_TRUE(plugin);
    std::string error;
    // Nothing in this test has launched the program, so the service name has no owner and Post has
    // to report that instead of losing the notification silently.
    EXPECT_FALSE(plugin->Post(platform::kApplicationObject, {"HostCancel", {}}, &error));
    EXPECT_EQ("the program is not running", error);
}

TEST_F(DBusNotificationChannelTest, TheProgramRefusesCallsOfTheWrongShapeOrLength)
{
    Inbox inbox;
    auto program = StartApplication(inbox);
    RawConnection peer;
    ASSERT_TRUE(program && peer.IsOpen());
    const std::string app = platform::kApplicationObject;
    // One byte over the limit, the shortest value that must be refused.
    const std::string longValue(platform::NotificationLimits::kMaxValueBytes + 1, 'x');
    const char* hostLink = DBusNotificationChannel::kHostLinkInterface;

    EXPECT_EQ("org.freedesktop.DBus.Error.InvalidArgs",
              peer.Call(options.serviceName, hostLink, "Post", Parse("('" + app + "', 'FileInfo', {'Path': <1>})")));
    EXPECT_EQ(DBusNotificationChannel::kRefusedError,
              peer.Call(options.serviceName, hostLink, "Post",
                        Parse("('" + app + "', 'FileInfo', {'Path': '" + longValue + "'})")));
    EXPECT_EQ(DBusNotificationChannel::kRefusedError,
              peer.Call(options.serviceName, DBusNotificationChannel::kLaunchInterface, "OpenFiles",
                        Parse("(['relative/a.seq'],)")));
    // Addressed to an object the program does not observe: not for it, and not a refusal.
    EXPECT_EQ(DBusNotificationChannel::kRefusedError,
              peer.Call(options.serviceName, hostLink, "Post", Parse("('QVRCommPlugin', 'FileInfo', @a{ss} {})")));
    // The good call goes last. Each call waits for its reply, so the four bad ones have been
    // answered by the time this notification arrives.
    EXPECT_EQ("", peer.Call(options.serviceName, hostLink, "Post", Parse("('" + app + "', 'FileInfo', {'Path': '/a'})")));

    ASSERT_TRUE(inbox.WaitFor([&] { return !inbox.received.empty(); }));
    EXPECT_EQ((Notification{"FileInfo", {{"Path", "/a"}}}), inbox.received[0]);
    // Taken only after WaitFor has returned, because that locks the same mutex, which is not
    // recursive.
    std::lock_guard lock(inbox.mutex);
    EXPECT_EQ(1u, inbox.received.size());
    // The two are the overlong value and the relative path. The body of the wrong type and the
    // object not observed were answered with errors too, but the refusal observer did not hear of
    // them.
    ASSERT_EQ(2u, inbox.refusals.size());
    EXPECT_NE(std::string::npos, inbox.refusals[0].find("value"));
    EXPECT_NE(std::string::npos, inbox.refusals[1].find("absolute"));
}

TEST_F(DBusNotificationChannelTest, APluginTakesOnlyWellFormedSignalsOfTheNamesOwner)
{
    RawConnection owner, stranger;
    ASSERT_TRUE(owner.IsOpen() && stranger.IsOpen());
    // Holding the name makes this peer's signals count as the program's, while their bodies remain
    // the test's to choose.
    ASSERT_TRUE(owner.Own(options.serviceName));
    Inbox inbox;
    // Has to be connected before the first Emit, as the bus does not keep signals for later
    // subscribers.
    auto plugin = ConnectPlugin(inbox);
    ASSERT_TRUE(plugin);
    const std::string to = platform::kPluginObject;

    // Two malformed signals from the rightful owner, one with a variant for a value and one with a
    // name of 300 characters; then a well-formed one whose only flaw is its sender.
    owner.Emit(Parse("('" + to + "', 'ExportComplete', {'Path': <'/a'>})"));
    owner.Emit(Parse("('" + to + "', '" + std::string(300, 'n') + "', @a{ss} {})"));
    stranger.Emit(Parse("('" + to + "', 'ExportComplete', {'Path': '/forged'})"));
    // A valid signal sent last as a marker: once it has arrived, the three before it have been
    // dealt with and the counts can be checked.
    owner.Emit(Parse("('" + to + "', 'ExportCancelled', @a{ss} {})"));

    ASSERT_TRUE(inbox.WaitFor([&] { return !inbox.received.empty(); }));
    std::lock_guard lock(inbox.mutex);
    ASSERT_EQ(1u, inbox.received.size());
    EXPECT_EQ("ExportCancelled", inbox.received[0].name);
    // The owner's two malformed signals. The stranger's is ignored without being reported as a
    // refusal.
    EXPECT_EQ(2u, inbox.refusals.size());
}

TEST_F(DBusNotificationChannelTest, TheProgramRefusesSendersOfAnotherUser)
{
    Inbox programInbox, pluginInbox;
    DBusNotificationChannel::Options pluginOptions = options;
    // Both ends run as the test's own user, so the program is told to accept a different one: run
    // as 1000, it accepts 1001 and the plugin becomes the foreign sender. The plugin's options
    // were copied beforehand and keep the original setting.
    options.acceptedUser = ::getuid() + 1;
    auto program = StartApplication(programInbox);
    std::string error;
    auto plugin = DBusNotificationChannel::Connect(Role::plugin, pluginOptions, &error);
    ASSERT_TRUE(program && plugin) << error;

    EXPECT_FALSE(plugin->Post(platform::kApplicationObject, {"HostCancel", {}}, &error));
    EXPECT_NE(std::string::npos, error.find("user")) << error;
    std::lock_guard lock(programInbox.mutex);
    EXPECT_TRUE(programInbox.received.empty());
    // Read without a wait, so the program's end has to record the refusal before its answer lets
    // Post return.
    ASSERT_EQ(1u, programInbox.refusals.size());
}

TEST_F(DBusNotificationChannelTest, ASecondLaunchHandsItsFilesToTheFirstOverTheName)
{
    ApplicationLaunch first = DBusNotificationChannel::Launch({"/music/a.seq"}, options);
    ASSERT_EQ(ApplicationLaunch::Outcome::first, first.outcome) << first.error;
    Inbox inbox;
    first.channel->SetFilesReceiver([&inbox](const std::vector<std::string>& files) { inbox.Add(inbox.files, files); });

    // The relative path must be resolved before it is sent, both because the program refuses paths
    // that are not absolute and because it may run in another directory. The second path checks
    // that ".." is folded away.
    ApplicationLaunch second = DBusNotificationChannel::Launch({"relative/b.seq", "/music/../music/c.wav"}, options);
    EXPECT_EQ(ApplicationLaunch::Outcome::handedOff, second.outcome) << second.error;
    EXPECT_FALSE(second.channel);
    ASSERT_TRUE(inbox.WaitFor([&] { return !inbox.files.empty(); }));
    // Being the first entry, this list also shows that the first launch's own a.seq does not come
    // through the receiver.
    const std::vector<std::string> expected = {(std::filesystem::current_path() / "relative/b.seq").string(),
                                               "/music/c.wav"};
    EXPECT_EQ(expected, inbox.files[0]);

    // Once the first copy has quit, the next launch is the running one.
    first.channel.reset();
    // If the name were still held once the reset had returned, this launch would be handed off
    // like the second; the channel therefore has to give it up while it is being destroyed.
    ApplicationLaunch third = DBusNotificationChannel::Launch({}, options);
    EXPECT_EQ(ApplicationLaunch::Outcome::first, third.outcome) << third.error;
}
