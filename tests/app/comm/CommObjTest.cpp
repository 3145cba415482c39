/*
 * Checks CommObj over an in-memory bus, with no real host. The fixture's plugin channel plays the
 * other end: it posts to the program or observes what the program posts, while raw messages and
 * launches go in through the bus itself. What arrives for the program is handed on by the message
 * loop, so the tests run the loop before they look at the delegate or the files handler.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/comm/CommObj.h"
#include "app/CommFixture.h"
#include "platform/bus/MemoryNotificationChannel.h"

namespace
{
/** A delegate that keeps what it got and whether it got it on the message thread. */
struct RecordingDelegate : CommObjDelegate
{
    std::vector<MNotification> received;
    bool allOnMessageThread = true;

    void ProcessNotification(const MNotification& notification) override
    {
        // Once false, the flag stays false, so a single call on a wrong thread shows at the end.
        allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        received.push_back(notification);
    }
};

struct CommObjTest : testing::Test
{
    std::shared_ptr<platform::MemoryNotificationBus> bus = platform::MemoryNotificationBus::Create();
    // Must be declared after bus, since members are initialised in order and this one uses it.
    std::shared_ptr<platform::MemoryNotificationChannel> plugin = bus->Connect();
    RecordingDelegate delegate;
};
} // namespace

TEST_F(CommObjTest, HandsNotificationsToItsDelegateOnTheMessageThreadAndKeepsTheLastUserInfo)
{
    CommObj comm(bus->Connect(), u"QVRCommApp", u"QVRCommPlugin");
    comm.SetDelegate(&delegate);

    // Posting from a second thread makes the thread check mean something: the delegate must still
    // be called on the message thread. The last post is addressed to the plug-in's object, so only
    // two are awaited.
    std::thread host([this] {
        plugin->Post(platform::kApplicationObject, {"PremiereInitInfo", {{"Host", "PPro"}, {"Path", "/a.wav"}}});
        plugin->Post(platform::kApplicationObject, {"FileInfo", {{"Path", "/b.wav"}}});
        plugin->Post(platform::kPluginObject, {"NotForTheProgram", {}});
    });
    host.join();
    ASSERT_TRUE(PumpUntil([this] { return delegate.received.size() == 2; }));
    EXPECT_TRUE(delegate.allOnMessageThread);
    EXPECT_TRUE(delegate.received[0].name == u"PremiereInitInfo");
    EXPECT_TRUE(delegate.received[1].name == u"FileInfo");
    // The second notification's entries replace the first's instead of being merged, so "Host" is
    // gone.
    EXPECT_TRUE(comm.GetUserData() == (MUserInfo{{u"Path", u"/b.wav"}}));
}

TEST_F(CommObjTest, PostsWithItsPostingObjectAndPostsAKeptNotificationOnce)
{
    std::vector<platform::Notification> atHost;
    plugin->Observe(platform::kPluginObject, [&atHost](const platform::Notification& n) { atHost.push_back(n); });
    CommObj comm(bus->Connect(), u"QVRCommApp", u"QVRCommPlugin");

    EXPECT_TRUE(comm.Post(u"ExportComplete", {{u"Path", u"/Spot/Cuesmith Pro/Music.aiff"}}));
    EXPECT_TRUE(comm.Post(u"ExportCancelled"));
    // Nothing is kept yet, so there is nothing to post. SetSavedName then keeps one, the next call
    // posts it, and the call after that is false again.
    EXPECT_FALSE(comm.DelayedPost());
    comm.SetSavedName(u"QVR::Started", {});
    EXPECT_TRUE(comm.DelayedPost());
    EXPECT_FALSE(comm.DelayedPost());

    const std::vector<platform::Notification> expected = {
        {"ExportComplete", {{"Path", "/Spot/Cuesmith Pro/Music.aiff"}}}, {"ExportCancelled", {}}, {"QVR::Started", {}}};
    // Compared without running the message loop: the posts are expected to have reached the
    // observer, in order, by the time they return.
    EXPECT_EQ(expected, atHost);
}

TEST_F(CommObjTest, RefusedMessagesNeverReachTheDelegate)
{
    CommObj comm(bus->Connect(), u"QVRCommApp", u"QVRCommPlugin");
    comm.SetDelegate(&delegate);

    // A non-empty answer means refused. The refused messages have a value wrapped as a variant, a
    // value of 5000 characters, and a sender with another user id; the last differs from the
    // accepted message only in that id.
    EXPECT_NE("", bus->DeliverRaw("('QVRCommApp', 'FileInfo', {'Path': <'/a'>})"));
    EXPECT_NE("", bus->DeliverRaw("('QVRCommApp', 'FileInfo', {'Path': '" + std::string(5000, 'p') + "'})"));
    EXPECT_NE("", bus->DeliverRaw("('QVRCommApp', 'HostCancel', @a{ss} {})", ::getuid() + 1));
    EXPECT_EQ("", bus->DeliverRaw("('QVRCommApp', 'HostCancel', @a{ss} {})"));

    ASSERT_TRUE(PumpUntil([this] { return !delegate.received.empty(); }));
    // The wait above ends at the first arrival, so the loop runs a little longer to let any
    // wrongly accepted message show up before the count.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_EQ(1u, delegate.received.size());
    EXPECT_TRUE(delegate.received[0].name == u"HostCancel");
    EXPECT_FALSE(delegate.received[0].HasUserInfo());
}

TEST_F(CommObjTest, NotificationsStillUnderWayWhenItGoesAreDropped)
{
    auto comm = std::make_unique<CommObj>(bus->Connect(), u"QVRCommApp", u"QVRCommPlugin");
    comm->SetDelegate(&delegate);
    plugin->Post(platform::kApplicationObject, {"HostCancel", {}});
    // Destroyed before the loop has run, while the notification may still be queued for the
    // message thread.
    comm.reset();

    bool later = false;
    // Serves as a marker: it is queued after whatever the post queued, so once it has run, an
    // earlier delivery would have happened too.
    juce::MessageManager::callAsync([&later] { later = true; });
    ASSERT_TRUE(PumpUntil([&later] { return later; }));
    EXPECT_TRUE(delegate.received.empty());
}

TEST_F(CommObjTest, FilesOfALaterLaunchArriveOnTheMessageThread)
{
    platform::ApplicationLaunch first = bus->Launch({});
    ASSERT_EQ(platform::ApplicationLaunch::Outcome::first, first.outcome);
    CommObj comm(first.channel, u"QVRCommApp", u"QVRCommPlugin");
    // Handed over before any files handler is set, so these files must be kept until
    // SetOpenFilesHandler is called; they are expected as handed[0].
    EXPECT_EQ(platform::ApplicationLaunch::Outcome::handedOff, bus->Launch({"/Music/Opening.seq"}).outcome);

    std::vector<std::vector<SString>> handed;
    bool onMessageThread = false;
    comm.SetOpenFilesHandler([&](const std::vector<SString>& files) {
        onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        handed.push_back(files);
    });
    // This launch comes from another thread, yet its files must reach the handler on the message
    // thread. onMessageThread holds the result of the latest call.
    std::thread([this] { bus->Launch({"/Music/Closing.wav"}); }).join();
    ASSERT_TRUE(PumpUntil([&handed] { return handed.size() == 2; }));
    EXPECT_TRUE(onMessageThread);
    EXPECT_TRUE(handed[0] == std::vector<SString>{u"/Music/Opening.seq"});
    EXPECT_TRUE(handed[1] == std::vector<SString>{u"/Music/Closing.wav"});
}
