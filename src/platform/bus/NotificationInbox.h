#pragma once

#include <sys/types.h>

#include <deque>
#include <mutex>
#include <optional>

#include "platform/bus/NotificationChannel.h"
#include "platform/bus/NotificationWire.h"

namespace platform
{
/**
    The receiving half every channel shares: what is observed and who gets it, the files of
    later launches (kept until someone asks for them), and the checks a message passes before
    anyone sees it: its sender runs as the accepted user, its body has the right types and
    keeps the limits, and it is addressed to the observed object. Any thread; receivers are
    called outside the lock.
*/
class NotificationInbox
{
public:
    explicit NotificationInbox(uid_t acceptedUser) : m_AcceptedUser(acceptedUser) {}

    void Observe(const std::string& object, NotificationChannel::Receiver receiver);
    void StopObserving();
    void SetFilesReceiver(NotificationChannel::FilesReceiver receiver);
    void SetRefusalObserver(NotificationChannel::RefusalObserver observer);

    /**
        Whether a message from a sender of this user may be taken; an unknown user (the bus
        could not tell) is refused.
    */
    bool CheckSender(std::optional<uid_t> senderUser, std::string& reason) const;

    /**
        Checks a notification body (the sender was checked before); on success `notification`
        holds it. False with the reason when it is malformed or not addressed to the observed
        object (then `otherObject` is set when given); nothing is delivered either way.
    */
    bool CheckNotification(GVariant* body, Notification& notification, std::string& reason,
                           bool* otherObject = nullptr) const;
    /** Checks a hand-off body; on success `paths` holds its files. */
    bool CheckFiles(GVariant* body, std::vector<std::string>& paths, std::string& reason) const;

    /** Hands a checked notification to the receiver. */
    void Deliver(const Notification& notification);
    /** Hands checked files to their receiver, or keeps them; false when too many are waiting. */
    bool DeliverFiles(std::vector<std::string> paths, std::string& reason);
    /** Tells the refusal observer. */
    void Refused(const std::string& reason);

    /**
        Sender, body and delivery in one, for channels whose sender is known with the message:
        true when delivered; otherwise the reason, already told to the refusal observer unless
        the message was merely addressed to another object (then `otherObject` is set).
    */
    bool Receive(std::optional<uid_t> senderUser, GVariant* body, std::string& reason, bool* otherObject = nullptr);

private:
    const uid_t m_AcceptedUser;
    mutable std::mutex m_Mutex;
    /** Held while a receiver runs, so StopObserving can wait for it (also from a receiver). */
    std::recursive_mutex m_DeliveryMutex;
    std::optional<std::string> m_ObservedObject;
    NotificationChannel::Receiver m_Receiver;
    NotificationChannel::FilesReceiver m_FilesReceiver;
    NotificationChannel::RefusalObserver m_RefusalObserver;
    std::deque<std::vector<std::string>> m_PendingFiles;
};
} // namespace platform
