/*
 * Passes each message through sender, body and object checks, then hands it to whichever receiver
 * is set at that moment. Settings live under m_Mutex, held just long enough to copy or change
 * them, while m_DeliveryMutex is held around receiver calls. Where both are needed at once,
 * m_DeliveryMutex comes first; the reverse order could deadlock. Receive runs the whole path for
 * notifications, while files go through CheckFiles and DeliverFiles as separate steps.
 */
#include "platform/bus/NotificationInbox.h"

namespace platform
{
void NotificationInbox::Observe(const std::string& object, NotificationChannel::Receiver receiver)
{
    std::lock_guard lock(m_Mutex);
    m_ObservedObject = object;
    m_Receiver = std::move(receiver);
}

void NotificationInbox::StopObserving()
{
    {
        // This lock must end before the wait below: Deliver holds m_DeliveryMutex while it asks
        // for m_Mutex, so waiting with m_Mutex held would block both threads.
        std::lock_guard lock(m_Mutex);
        m_ObservedObject.reset();
        m_Receiver = nullptr;
    }
    // A delivery that took the receiver before it was cleared ends before this returns.
    std::lock_guard wait(m_DeliveryMutex);
}

void NotificationInbox::SetFilesReceiver(NotificationChannel::FilesReceiver receiver)
{
    // Taken first, so a hand-off arriving now waits until the older ones were given.
    std::lock_guard delivery(m_DeliveryMutex);
    std::deque<std::vector<std::string>> pending;
    {
        std::lock_guard lock(m_Mutex);
        m_FilesReceiver = receiver;
        // Clearing the receiver leaves the waiting hand-offs queued for the next one.
        if (receiver)
            pending.swap(m_PendingFiles);
    }
    for (const auto& paths : pending)
        receiver(paths);
}

void NotificationInbox::SetRefusalObserver(NotificationChannel::RefusalObserver observer)
{
    std::lock_guard lock(m_Mutex);
    m_RefusalObserver = std::move(observer);
}

bool NotificationInbox::CheckSender(std::optional<uid_t> senderUser, std::string& reason) const
{
    if (!senderUser.has_value())
    {
        reason = "the sender's user is unknown";
        return false;
    }
    if (*senderUser != m_AcceptedUser)
    {
        reason = "the sender runs as user " + std::to_string(*senderUser) + ", not as this program's user";
        return false;
    }
    return true;
}

bool NotificationInbox::CheckNotification(GVariant* body, Notification& notification, std::string& reason,
                                          bool* otherObject) const
{
    std::string object;
    if (!wire::DecodeNotification(body, object, notification, reason))
        return false;
    // The body is already decoded into the caller's notification here, so its content counts only
    // when this returns true.
    std::lock_guard lock(m_Mutex);
    if (!m_ObservedObject.has_value() || *m_ObservedObject != object)
    {
        reason = "nothing here observes \"" + object + "\"";
        if (otherObject != nullptr)
            *otherObject = true;
        return false;
    }
    return true;
}

bool NotificationInbox::CheckFiles(GVariant* body, std::vector<std::string>& paths, std::string& reason) const
{
    return wire::DecodeFiles(body, paths, reason);
}

void NotificationInbox::Deliver(const Notification& notification)
{
    std::lock_guard delivery(m_DeliveryMutex);
    NotificationChannel::Receiver receiver;
    {
        std::lock_guard lock(m_Mutex);
        receiver = m_Receiver;
    }
    // Called from a copy with m_Mutex released, so the receiver may itself call Observe or
    // StopObserving. After StopObserving the copy is empty and the notification is dropped.
    if (receiver)
        receiver(notification);
}

bool NotificationInbox::DeliverFiles(std::vector<std::string> paths, std::string& reason)
{
    std::lock_guard delivery(m_DeliveryMutex);
    NotificationChannel::FilesReceiver receiver;
    {
        std::lock_guard lock(m_Mutex);
        if (!m_FilesReceiver)
        {
            // With 64 hand-offs waiting, the next one is refused and the queue stays as it was.
            if (m_PendingFiles.size() >= NotificationLimits::kMaxPendingHandoffs)
            {
                reason = "too many hand-offs are waiting";
                return false;
            }
            m_PendingFiles.push_back(std::move(paths));
            return true;
        }
        receiver = m_FilesReceiver;
    }
    receiver(paths);
    return true;
}

void NotificationInbox::Refused(const std::string& reason)
{
    NotificationChannel::RefusalObserver observer;
    {
        std::lock_guard lock(m_Mutex);
        observer = m_RefusalObserver;
    }
    if (observer)
        observer(reason);
}

bool NotificationInbox::Receive(std::optional<uid_t> senderUser, GVariant* body, std::string& reason,
                                bool* otherObject)
{
    Notification notification;
    bool forAnother = false;
    // A wrong sender ends the test before its body is decoded; forAnother then stays false, so
    // that refusal is reported.
    if (!CheckSender(senderUser, reason) || !CheckNotification(body, notification, reason, &forAnother))
    {
        if (otherObject != nullptr)
            *otherObject = forAnother;
        if (!forAnother)
            Refused(reason);
        return false;
    }
    Deliver(notification);
    return true;
}
} // namespace platform
