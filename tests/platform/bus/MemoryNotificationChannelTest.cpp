/*
 * Sends notifications and file hand-offs across a bus made afresh in each test and checks what
 * arrives, what is refused and why. Messages go in either through Post, which checks them on the
 * sending side, or as raw text bodies, which skip that side so the receiver's own checks can be
 * tested. A Recorder collects both outcomes through callbacks on its channel. The expectations
 * follow each call directly with no event loop turned, so delivery must be complete when the call
 * returns. The last test covers program launches, where one launch holds the first place and later
 * ones pass their files to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bus/MemoryNotificationChannel.h"

using platform::ApplicationLaunch;
using platform::MemoryNotificationBus;
using platform::Notification;
using platform::NotificationLimits;

namespace
{
/** One end of a bus that records what it received and what it refused. */
struct Recorder
{
    std::shared_ptr<platform::MemoryNotificationChannel> channel;
    std::vector<Notification> received;
    std::vector<std::string> refusals;

    // The user defaults to the one running the tests, so ends made without the argument belong to
    // the same user.
    Recorder(MemoryNotificationBus& bus, const std::string& observed, uid_t user = ::getuid())
        : channel(bus.Connect(user))
    {
        Attach(*channel, observed);
    }

    // Both callbacks capture this, so a Recorder must stay where it was built for as long as its
    // channel can deliver. A copy would share the channel, but messages would still land in the
    // original's vectors.
    void Attach(platform::NotificationChannel& end, const std::string& observed)
    {
        end.Observe(observed, [this](const Notification& n) { received.push_back(n); });
        end.SetRefusalObserver([this](const std::string& reason) { refusals.push_back(reason); });
    }
};

std::string Repeat(std::size_t count)
{
    return std::string(count, 'x');
}
} // namespace

TEST(MemoryNotificationChannel, PostsReachTheObserversOfTheirObjectOnly)
{
    auto bus = MemoryNotificationBus::Create();
    Recorder application(*bus, platform::kApplicationObject);
    Recorder plugin(*bus, platform::kPluginObject);

    // The path holds a non-ASCII letter, so the equality check below also shows that multi-byte
    // UTF-8 comes through unchanged.
    const Notification request{"PremiereInitInfo", {{"Host", "PPro"}, {"Path", "/Users/ed/Spot/Müsic.aif"}}};
    ASSERT_TRUE(plugin.channel->Post(platform::kApplicationObject, request));
    const Notification reply{"PremiereElementInitAcknowledged", {}};
    ASSERT_TRUE(application.channel->Post(platform::kPluginObject, reply));

    ASSERT_EQ(1u, application.received.size());
    EXPECT_EQ(request, application.received[0]);
    ASSERT_EQ(1u, plugin.received.size());
    EXPECT_EQ(reply, plugin.received[0]);
    EXPECT_TRUE(application.refusals.empty());
    EXPECT_TRUE(plugin.refusals.empty());

    // Once it stops observing, nothing reaches it.
    application.channel->StopObserving();
    // Post still returns true with nobody observing: success means the message was sent, not that
    // someone received it.
    EXPECT_TRUE(plugin.channel->Post(platform::kApplicationObject, request));
    EXPECT_EQ(1u, application.received.size());
}

TEST(MemoryNotificationChannel, RefusesMessagesOfTheWrongShapeOrLength)
{
    const std::string app = platform::kApplicationObject;
    const std::string longName = Repeat(NotificationLimits::kMaxNameBytes + 1);
    const std::string longKey = Repeat(NotificationLimits::kMaxKeyBytes + 1);
    const std::string longValue = Repeat(NotificationLimits::kMaxValueBytes + 1);
    std::string manyEntries;
    // The loop runs to the limit inclusive, which makes one entry too many: a limit of 2 would
    // give '0', '1' and '2'. The keys are all different, so the refusal can't come from the rule
    // against repeated keys.
    for (std::size_t i = 0; i <= NotificationLimits::kMaxEntries; ++i)
        manyEntries += (i ? ", '" : "'") + std::to_string(i) + "': 'v'";

    struct Case
    {
        const char* what;
        std::string body;
        const char* reasonPart;
    };
    // The bodies are in GVariant text form. An empty dictionary needs the @a{ss} prefix because
    // its type can't be inferred from its contents, and the repeated key is written as an array of
    // entries. Each body breaks a single rule, so the word looked for in the reason tells which
    // check refused it.
    const std::vector<Case> cases = {
        {"a number among the values", "('" + app + "', 'FileInfo', {'Path': <'x'>, 'length': <12>})", "type"},
        {"a number as the name", "('" + app + "', 42, {'Path': 'x'})", "type"},
        {"no user info", "('" + app + "', 'FileInfo')", "type"},
        {"a field too many", "('" + app + "', 'FileInfo', @a{ss} {}, 'more')", "type"},
        {"not a tuple", "'FileInfo'", "type"},
        {"a name too long", "('" + app + "', '" + longName + "', @a{ss} {})", "name"},
        {"a key too long", "('" + app + "', 'FileInfo', {'" + longKey + "': 'x'})", "key"},
        {"a value too long", "('" + app + "', 'FileInfo', {'Path': '" + longValue + "'})", "value"},
        {"too many entries", "('" + app + "', 'FileInfo', {" + manyEntries + "})", "entries"},
        {"an empty name", "('" + app + "', '', @a{ss} {})", "empty"},
        {"a key twice", "('" + app + "', 'FileInfo', [{'Path', 'a'}, {'Path', 'b'}])", "twice"},
    };
    for (const Case& c : cases)
    {
        // A new bus and recorder for each case keep the counts independent: exactly one refusal
        // and no message received.
        auto bus = MemoryNotificationBus::Create();
        Recorder application(*bus, platform::kApplicationObject);
        // DeliverRaw returns the reason for the refusal, or an empty string when the body is
        // accepted. The observer must be given the same text.
        const std::string reason = bus->DeliverRaw(c.body);
        EXPECT_NE(std::string::npos, reason.find(c.reasonPart)) << c.what << ": " << reason;
        EXPECT_TRUE(application.received.empty()) << c.what;
        ASSERT_EQ(1u, application.refusals.size()) << c.what;
        EXPECT_EQ(reason, application.refusals[0]) << c.what;
    }

    // The limits themselves are allowed.
    auto bus = MemoryNotificationBus::Create();
    Recorder application(*bus, platform::kApplicationObject);
    // Name, key and value are each exactly at their limit here, one byte shorter than the refused
    // ones above, which pins the comparison to "more than" rather than "at least".
    const std::string atLimits = "('" + app + "', '" + Repeat(NotificationLimits::kMaxNameBytes) + "', {'" +
                                 Repeat(NotificationLimits::kMaxKeyBytes) + "': '" +
                                 Repeat(NotificationLimits::kMaxValueBytes) + "'})";
    EXPECT_EQ("", bus->DeliverRaw(atLimits));
    EXPECT_EQ(1u, application.received.size());
}

TEST(MemoryNotificationChannel, RefusesMessagesOfAnotherUser)
{
    auto bus = MemoryNotificationBus::Create();
    Recorder application(*bus, platform::kApplicationObject);
    // Any uid other than the test's own will do; no such account has to exist.
    auto stranger = bus->Connect(::getuid() + 1);

    // The sender sees success, since the message itself is well formed. The user is checked at the
    // receiving end, which reports the refusal there.
    EXPECT_TRUE(stranger->Post(platform::kApplicationObject, {"HostCancel", {}}));
    EXPECT_TRUE(application.received.empty());
    ASSERT_EQ(1u, application.refusals.size());
    EXPECT_NE(std::string::npos, application.refusals[0].find("user"));
}

TEST(MemoryNotificationChannel, SenderCannotPostWhatAReceiverWouldRefuse)
{
    auto bus = MemoryNotificationBus::Create();
    Recorder application(*bus, platform::kApplicationObject);
    auto plugin = bus->Connect();

    std::string error;
    EXPECT_FALSE(plugin->Post(platform::kApplicationObject,
                              {"FileInfo", {{"Path", Repeat(NotificationLimits::kMaxValueBytes + 1)}}}, &error));
    EXPECT_NE(std::string::npos, error.find("value"));
    // The byte 0xff never occurs in valid UTF-8. The space after the escape matters: a hex escape
    // takes in every hex digit that follows, and the "b" of "byte" is one.
    EXPECT_FALSE(plugin->Post(platform::kApplicationObject, {"FileInfo", {{"Path", "bad \xff byte"}}}, &error));
    EXPECT_NE(std::string::npos, error.find("UTF-8"));
    EXPECT_TRUE(application.received.empty());
}

TEST(MemoryNotificationChannel, LaterLaunchesHandTheirFilesToTheFirst)
{
    auto bus = MemoryNotificationBus::Create();
    // The first launch keeps its own files: a.seq doesn't appear among the lists handed over
    // below.
    ApplicationLaunch first = bus->Launch({"/music/a.seq"});
    ASSERT_EQ(ApplicationLaunch::Outcome::first, first.outcome);
    ASSERT_TRUE(first.channel);

    // Hand-offs that come before the program asks for them are kept, in order.
    EXPECT_EQ(ApplicationLaunch::Outcome::handedOff, bus->Launch({"/music/b.seq", "/music/c.wav"}).outcome);
    // A launch without files is still handed over, as an empty list, so the first program learns
    // of it too.
    EXPECT_EQ(ApplicationLaunch::Outcome::handedOff, bus->Launch({}).outcome);
    std::vector<std::vector<std::string>> handed;
    // Setting the receiver delivers the two lists kept so far; the launch after it reaches the
    // receiver directly. That gives three lists, with the files of each launch kept together.
    first.channel->SetFilesReceiver([&handed](const std::vector<std::string>& files) { handed.push_back(files); });
    EXPECT_EQ(ApplicationLaunch::Outcome::handedOff, bus->Launch({"/music/d.seq"}).outcome);
    const std::vector<std::vector<std::string>> expected = {{"/music/b.seq", "/music/c.wav"}, {}, {"/music/d.seq"}};
    EXPECT_EQ(expected, handed);

    // Relative paths, other users and bodies of the wrong type are refused.
    EXPECT_NE("", bus->HandOffRaw("(['music/e.seq'],)"));
    // The path is absolute here and in the next body, so the refusals can come only from the other
    // user and from a plain string standing where a list belongs.
    EXPECT_NE("", bus->HandOffRaw("(['/music/e.seq'],)", ::getuid() + 1));
    EXPECT_NE("", bus->HandOffRaw("('/music/e.seq',)"));
    // A launch whose own files are refused is neither first nor handed off, and the receiver's
    // count stays at three.
    EXPECT_EQ(ApplicationLaunch::Outcome::unavailable, bus->Launch({"music/e.seq"}).outcome);
    EXPECT_EQ(3u, handed.size());

    // When the first program is gone, the next launch takes its place.
    first.channel.reset();
    EXPECT_EQ(ApplicationLaunch::Outcome::first, bus->Launch({}).outcome);
}
