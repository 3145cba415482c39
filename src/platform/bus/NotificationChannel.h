#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
/** The object the application observes: host plug-ins address their notifications to it. */
inline constexpr const char* kApplicationObject = "QVRCommApp";
/** The object the application posts with: host plug-ins observe it. */
inline constexpr const char* kPluginObject = "QVRCommPlugin";

/**
    One inter-application notification: its name and a dictionary of strings, all UTF-8.
    Numbers and booleans travel as text ("12.5", "true"). An empty dictionary stands for a
    notification without user information.
*/
struct Notification
{
    std::string name;
    std::map<std::string, std::string> userInfo;

    bool operator==(const Notification&) const = default;
};

/**
    What a message may hold. A message that breaks one of these limits, or whose parts are not
    of the expected types, is refused whole: the sender learns why, the receiver never sees it.
*/
struct NotificationLimits
{
    static constexpr std::size_t kMaxObjectBytes = 256;
    static constexpr std::size_t kMaxNameBytes = 256;
    static constexpr std::size_t kMaxKeyBytes = 256;
    /** A value may hold a full path. */
    static constexpr std::size_t kMaxValueBytes = 4096;
    static constexpr std::size_t kMaxEntries = 64;
    /** Files one launch may hand to the running program, and the length of each path. */
    static constexpr std::size_t kMaxFiles = 256;
    static constexpr std::size_t kMaxPathBytes = 4096;
    /** Hand-offs kept for a program that has not yet asked for them. */
    static constexpr std::size_t kMaxPendingHandoffs = 64;
};

/**
    The channel between the program and the plug-ins inside host editors: every program on it
    may post a notification addressed to an object, and every program that observes that object
    receives it. Only notifications from the user who runs this program are taken.

    Receivers are called on the channel's own delivery thread (which thread that is depends on
    the implementation); they must hand the work over to the thread that owns it.
*/
class NotificationChannel
{
public:
    using Receiver = std::function<void(const Notification&)>;
    using FilesReceiver = std::function<void(const std::vector<std::string>&)>;
    using RefusalObserver = std::function<void(const std::string& reason)>;

    virtual ~NotificationChannel() = default;

    /**
        Starts handing every accepted notification addressed to `observedObject` to the
        receiver, replacing an earlier observation. False when the channel cannot observe.
    */
    virtual bool Observe(const std::string& observedObject, Receiver receiver) = 0;
    /** Stops observing; once it returns, the receiver is no longer called. */
    virtual void StopObserving() = 0;

    /**
        Posts a notification addressed to `postObject`. False, with the reason in `error` when
        given, when a field breaks the limits or the channel could not send it.
    */
    virtual bool Post(const std::string& postObject, const Notification& notification,
                      std::string* error = nullptr) = 0;

    /**
        Where the files of a later launch of the program go (absolute paths; the list is empty
        when that launch named none). Hand-offs that came before a receiver was set are given
        to it at once, oldest first. Only the application's end of the channel receives them.
    */
    virtual void SetFilesReceiver(FilesReceiver receiver) = 0;

    /** Told the reason of every message the channel refused (for the log). */
    virtual void SetRefusalObserver(RefusalObserver observer) = 0;
};

/** What a launch of the program found on the channel. */
struct ApplicationLaunch
{
    enum class Outcome
    {
        /** No other copy runs: this one holds the application's place; `channel` is its end. */
        first,
        /** Another copy runs and took this launch's files: this one should quit. */
        handedOff,
        /** No channel (no session bus, or the hand-off failed): run alone, without host links. */
        unavailable
    };

    Outcome outcome = Outcome::unavailable;
    std::shared_ptr<NotificationChannel> channel;
    /** Why the outcome is `unavailable`. */
    std::string error;
};
} // namespace platform
