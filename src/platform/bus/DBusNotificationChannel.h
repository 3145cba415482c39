#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/bus/NotificationChannel.h"

namespace platform
{
/**
    The notification channel on the user's D-Bus session bus, reached through GDBus.

    The application owns the well-known name (by default "com.tunewright.CuesmithPro") and
    serves, at the object path "/com/tunewright/CuesmithPro":
    - interface "com.tunewright.CuesmithPro.HostLink":
      method `Post(s object, s name, a{ss} userInfo)`: a host plug-in posts a notification to
      the application (object "QVRCommApp");
      signal `Notification(s object, s name, a{ss} userInfo)`: the application posts to the
      plug-ins (object "QVRCommPlugin");
    - interface "com.tunewright.CuesmithPro.Launch":
      method `OpenFiles(as paths)`: a later launch hands its files to the running program.
    A plug-in's end calls `Post` on that name and listens to the `Notification` signals that
    the owner of the name emits.

    Every message is checked before anyone sees it: the sender must run as the accepted user
    (asked of the bus with GetConnectionUnixUser; a sender the bus cannot tell is refused), and
    the body must have the right types and keep NotificationLimits. A refused call is answered
    with the error "com.tunewright.CuesmithPro.Error.Refused" and the reason.

    The channel runs a GLib main loop of its own on a thread of its own: receivers are called
    there.
*/
class DBusNotificationChannel final : public NotificationChannel
{
public:
    static constexpr const char* kServiceName = "com.tunewright.CuesmithPro";
    static constexpr const char* kObjectPath = "/com/tunewright/CuesmithPro";
    static constexpr const char* kHostLinkInterface = "com.tunewright.CuesmithPro.HostLink";
    static constexpr const char* kLaunchInterface = "com.tunewright.CuesmithPro.Launch";
    static constexpr const char* kRefusedError = "com.tunewright.CuesmithPro.Error.Refused";
    /** The reason a plug-in's Post or HandOffFiles gives when no program holds the name. */
    static constexpr const char* kNotRunningReason = "the program is not running";

    /** Which end of the channel: the application that owns the name, or a host plug-in. */
    enum class Role
    {
        application,
        plugin
    };

    struct Options
    {
        /** The well-known name of the application. */
        std::string serviceName = kServiceName;
        /** The bus to connect to; empty for the user's session bus. */
        std::string busAddress;
        /** Only messages of senders running as this user are taken: this process's user. */
        uid_t acceptedUser;
        /** How long a call may wait for its answer. */
        int timeoutMs = 10000;

        Options();
    };

    /**
        Connects a new end to the bus, or answers null with the reason. The application's end
        serves its object at once but owns the name only after ClaimName.
    */
    static std::unique_ptr<DBusNotificationChannel> Connect(Role role, const Options& options, std::string* error);

    /**
        Starts the application's end at a launch of the program: connects, claims the name and,
        when another copy of the program holds it, hands it `files` (made absolute against the
        current folder) and answers handedOff. Without a session bus, or when the hand-off
        fails, the outcome is unavailable.
    */
    static ApplicationLaunch Launch(const std::vector<std::string>& files, const Options& options = Options());

    ~DBusNotificationChannel() override;

    bool Observe(const std::string& observedObject, Receiver receiver) override;
    void StopObserving() override;
    bool Post(const std::string& postObject, const Notification& notification, std::string* error = nullptr) override;
    void SetFilesReceiver(FilesReceiver receiver) override;
    void SetRefusalObserver(RefusalObserver observer) override;

    enum class Claim
    {
        /** The name is this end's. */
        owned,
        /** Another connection holds it. */
        taken,
        failed
    };
    /** Asks the bus for the application's name without queueing for it (application end). */
    Claim ClaimName(std::string* error = nullptr);

    /**
        Hands files to the program that holds the application's name; false with the reason
        when no program holds it, it refused them or did not answer.
    */
    bool HandOffFiles(const std::vector<std::string>& paths, std::string* error = nullptr);

    /** This end's unique name on the bus. */
    std::string UniqueName() const;

private:
    struct Core;
    explicit DBusNotificationChannel(std::shared_ptr<Core> core);
    std::shared_ptr<Core> m_Core;
};
} // namespace platform
