/*
 * Passes GVariant bodies between channels within one process, with no main loop or thread of its
 * own. Posts and raw notification texts meet in Deliver, which offers the body to the inbox of
 * each live channel; launches and raw hand-off texts meet in HandOff, which goes to one holder
 * only. Bus and channels refer to each other weakly, so callers must keep both alive. The mutex
 * guards the channel list and the application's place, and is released before an inbox is called.
 */
#include "platform/bus/MemoryNotificationChannel.h"

#include <algorithm>

namespace platform
{
namespace
{
/** A body from its GVariant text form; null with the reason when the text does not parse. */
GVariant* ParseBody(const std::string& text, std::string& reason)
{
    GError* error = nullptr;
    // No expected type is given, so text of any shape that parses gets through, such as "42";
    // judging the type is left to the inbox.
    GVariant* body = g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, &error);
    if (body == nullptr)
    {
        reason = std::string("the message does not parse: ") + error->message;
        g_error_free(error);
    }
    return body;
}
} // namespace

// The user counts in both directions: it is the sender of this end's posts and the user its inbox
// is built with.
MemoryNotificationChannel::MemoryNotificationChannel(std::weak_ptr<MemoryNotificationBus> bus, uid_t user)
    : m_Bus(std::move(bus)), m_User(user), m_Inbox(user)
{
}

bool MemoryNotificationChannel::Observe(const std::string& observedObject, Receiver receiver)
{
    m_Inbox.Observe(observedObject, std::move(receiver));
    return true;
}

void MemoryNotificationChannel::StopObserving()
{
    m_Inbox.StopObserving();
}

bool MemoryNotificationChannel::Post(const std::string& postObject, const Notification& notification,
                                     std::string* error)
{
    std::string reason;
    // Encoding comes before the look at the bus, so a message that cannot be encoded reports that
    // reason even when the bus is gone.
    GVariant* body = wire::EncodeNotification(postObject, notification, reason);
    if (body == nullptr)
    {
        if (error != nullptr)
            *error = reason;
        return false;
    }
    g_variant_ref_sink(body);
    const auto bus = m_Bus.lock();
    // Deliver's reason is dropped: the post succeeds once the bus exists, even if nobody took the
    // message.
    if (bus)
        bus->Deliver(body, m_User);
    g_variant_unref(body);
    if (!bus && error != nullptr)
        *error = "the bus is gone";
    return bus != nullptr;
}

void MemoryNotificationChannel::SetFilesReceiver(FilesReceiver receiver)
{
    m_Inbox.SetFilesReceiver(std::move(receiver));
}

void MemoryNotificationChannel::SetRefusalObserver(RefusalObserver observer)
{
    m_Inbox.SetRefusalObserver(std::move(observer));
}

std::shared_ptr<MemoryNotificationBus> MemoryNotificationBus::Create()
{
    // The constructor is private, out of reach of std::make_shared. Shared ownership is required
    // because Connect uses weak_from_this.
    return std::shared_ptr<MemoryNotificationBus>(new MemoryNotificationBus());
}

std::shared_ptr<MemoryNotificationChannel> MemoryNotificationBus::Connect(uid_t user)
{
    auto channel = std::make_shared<MemoryNotificationChannel>(weak_from_this(), user);
    std::lock_guard lock(m_Mutex);
    m_Channels.push_back(channel);
    return channel;
}

ApplicationLaunch MemoryNotificationBus::Launch(const std::vector<std::string>& files, uid_t user)
{
    ApplicationLaunch launch;
    std::shared_ptr<MemoryNotificationChannel> holder;
    {
        std::lock_guard lock(m_Mutex);
        holder = m_Application.lock();
    }
    if (!holder)
    {
        // Connect locks the same non-recursive mutex, so it must be called with the lock released.
        auto channel = Connect(user);
        std::lock_guard lock(m_Mutex);
        // Held weakly: the place falls free once the last owner drops the channel, with no call to
        // release it.
        m_Application = channel;
        launch.outcome = ApplicationLaunch::Outcome::first;
        launch.channel = channel;
        return launch;
    }
    std::string reason;
    GVariant* body = wire::EncodeFiles(files, reason);
    if (body != nullptr)
    {
        g_variant_ref_sink(body);
        reason = HandOff(body, user);
        g_variant_unref(body);
    }
    // An empty reason alone means success, so each failing step must fill it in.
    launch.outcome = reason.empty() ? ApplicationLaunch::Outcome::handedOff : ApplicationLaunch::Outcome::unavailable;
    launch.error = reason;
    return launch;
}

std::string MemoryNotificationBus::DeliverRaw(const std::string& bodyText, uid_t user)
{
    std::string reason;
    GVariant* body = ParseBody(bodyText, reason);
    if (body == nullptr)
        return reason;
    g_variant_ref_sink(body);
    reason = Deliver(body, user);
    g_variant_unref(body);
    return reason;
}

std::string MemoryNotificationBus::HandOffRaw(const std::string& bodyText, uid_t user)
{
    std::string reason;
    GVariant* body = ParseBody(bodyText, reason);
    if (body == nullptr)
        return reason;
    g_variant_ref_sink(body);
    reason = HandOff(body, user);
    g_variant_unref(body);
    return reason;
}

// One taker is enough for success, and the loop still goes on to the rest. Otherwise the first
// refusal from a channel observing the object wins: with one channel on another object and one
// refusing the sender, the sender's refusal is returned.
std::string MemoryNotificationBus::Deliver(GVariant* body, uid_t user)
{
    std::string refusal;
    bool taken = false;
    for (const auto& channel : LiveChannels())
    {
        std::string reason;
        bool otherObject = false;
        if (channel->m_Inbox.Receive(user, body, reason, &otherObject))
            taken = true;
        else if (!otherObject && refusal.empty())
            refusal = reason;
    }
    if (taken)
        return {};
    return refusal.empty() ? "nothing observes it" : refusal;
}

std::string MemoryNotificationBus::HandOff(GVariant* body, uid_t user)
{
    std::shared_ptr<MemoryNotificationChannel> holder;
    {
        std::lock_guard lock(m_Mutex);
        holder = m_Application.lock();
    }
    if (!holder)
        return "no program holds the application's place";
    NotificationInbox& inbox = holder->m_Inbox;
    std::string reason;
    std::vector<std::string> paths;
    // The order matters: the sender is checked before the body is read, and CheckFiles fills the
    // paths that DeliverFiles then takes. The first failure stops the chain and leaves its reason.
    if (!inbox.CheckSender(user, reason) || !inbox.CheckFiles(body, paths, reason) ||
        !inbox.DeliverFiles(std::move(paths), reason))
    {
        inbox.Refused(reason);
        return reason;
    }
    return {};
}

std::vector<std::shared_ptr<MemoryNotificationChannel>> MemoryNotificationBus::LiveChannels()
{
    std::lock_guard lock(m_Mutex);
    std::vector<std::shared_ptr<MemoryNotificationChannel>> live;
    // One pass both drops expired entries and collects the live ones. Each entry is locked once,
    // so a channel cannot vanish between the test and the copy.
    m_Channels.erase(std::remove_if(m_Channels.begin(), m_Channels.end(),
                                    [&live](const std::weak_ptr<MemoryNotificationChannel>& weak) {
                                        auto channel = weak.lock();
                                        const bool gone = channel == nullptr;
                                        if (!gone)
                                            live.push_back(std::move(channel));
                                        return gone;
                                    }),
                     m_Channels.end());
    return live;
}
} // namespace platform
