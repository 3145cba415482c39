#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/bus/NotificationChannel.h"
#include "platform/bus/NotificationInbox.h"

namespace platform
{
class MemoryNotificationBus;

/**
    One program's end of an in-memory bus (tests). A post reaches every channel of the bus
    that observes its object, this one included, on the posting thread, through the same
    checks as a message off the session bus.
*/
class MemoryNotificationChannel final : public NotificationChannel
{
public:
    MemoryNotificationChannel(std::weak_ptr<MemoryNotificationBus> bus, uid_t user);

    bool Observe(const std::string& observedObject, Receiver receiver) override;
    void StopObserving() override;
    bool Post(const std::string& postObject, const Notification& notification, std::string* error = nullptr) override;
    void SetFilesReceiver(FilesReceiver receiver) override;
    void SetRefusalObserver(RefusalObserver observer) override;

    /** The user this end runs as. */
    uid_t User() const { return m_User; }

private:
    friend class MemoryNotificationBus;
    std::weak_ptr<MemoryNotificationBus> m_Bus;
    const uid_t m_User;
    NotificationInbox m_Inbox;
};

/**
    A bus in memory that stands in for the session bus in tests: channels of several pretend
    programs, each running as some user, the application's place that one launch holds, and
    raw messages of any shape, as a hostile or broken peer could send them.
*/
class MemoryNotificationBus : public std::enable_shared_from_this<MemoryNotificationBus>
{
public:
    static std::shared_ptr<MemoryNotificationBus> Create();

    /** A new end on this bus for a program run by `user`; it accepts messages of its own user. */
    std::shared_ptr<MemoryNotificationChannel> Connect(uid_t user = ::getuid());

    /**
        A launch of the program: the first (or the first after the holder went) holds the
        application's place and gets its channel; a later one hands its files to the holder.
    */
    ApplicationLaunch Launch(const std::vector<std::string>& files, uid_t user = ::getuid());

    /**
        Delivers a notification body written in GVariant text form (for example
        "('QVRCommApp', 'FileInfo', {'Path': <'x'>})") as if a program of `user` had sent it.
        Empty when at least one channel took it; otherwise the reason of the refusal.
    */
    std::string DeliverRaw(const std::string& bodyText, uid_t user = ::getuid());
    /** The same for a hand-off body sent to the application's holder. */
    std::string HandOffRaw(const std::string& bodyText, uid_t user = ::getuid());

private:
    MemoryNotificationBus() = default;
    friend class MemoryNotificationChannel;

    std::string Deliver(GVariant* body, uid_t user);
    std::string HandOff(GVariant* body, uid_t user);
    std::vector<std::shared_ptr<MemoryNotificationChannel>> LiveChannels();

    std::mutex m_Mutex;
    std::vector<std::weak_ptr<MemoryNotificationChannel>> m_Channels;
    std::weak_ptr<MemoryNotificationChannel> m_Application;
};
} // namespace platform
