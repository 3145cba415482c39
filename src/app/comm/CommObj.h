#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/comm/MNotification.h"
#include "platform/bus/NotificationChannel.h"

/** What receives the notifications a CommObj observes. */
class CommObjDelegate
{
public:
    virtual ~CommObjDelegate() = default;
    virtual void ProcessNotification(const MNotification& notification) = 0;
};

/**
    The program's end of the channel to host plug-ins: observes every notification addressed to
    its observed object ("QVRCommApp" in the application) from the moment it is made, and posts
    notifications with its posting object ("QVRCommPlugin"). The channel delivers on a thread
    of its own; CommObj hands each notification to the message thread, where it keeps its user
    information as the last received and passes it to the delegate. Delivery goes on inside
    modal loops, as the message loop runs there too. Messages the channel refused are logged.
    Message thread only, except that the channel may outlive it.
*/
class CommObj
{
public:
    CommObj(std::shared_ptr<platform::NotificationChannel> channel, const SString& observedObject,
            const SString& postObject);
    ~CommObj();
    CommObj(const CommObj&) = delete;
    CommObj& operator=(const CommObj&) = delete;

    /** The receiver of incoming notifications (not owned; null for none). */
    void SetDelegate(CommObjDelegate* delegate) { m_Delegate = delegate; }
    /** The channel the notifications travel on. */
    platform::NotificationChannel& GetNotificationCenter() { return *m_Channel; }

    /** Posts a notification with the posting object; empty user information is allowed. */
    bool Post(const SString& name, const MUserInfo& info = {});

    /** The user information of the last notification received. */
    const MUserInfo& GetUserData() const { return m_UserData; }

    /** Keeps a notification for a later DelayedPost. */
    void SetSavedName(const SString& name, const MUserInfo& info);
    /** Posts the kept notification, if any, and forgets it; false when none was kept or posting failed. */
    bool DelayedPost();

    /**
        Where the files of a later launch of the program go, on the message thread (absolute
        paths; empty when that launch named none). Hand-offs that came earlier are given at
        once. Null stops taking them; they are then kept by the channel.
    */
    void SetOpenFilesHandler(std::function<void(const std::vector<SString>&)> handler);

    /** Takes a notification on the message thread: keeps its user information, then SendToDelegate. */
    void GetNotification(const MNotification& notification);

private:
    void SendToDelegate(const MNotification& notification);

    std::shared_ptr<platform::NotificationChannel> m_Channel;
    SString m_PostObject;
    MUserInfo m_UserData;
    CommObjDelegate* m_Delegate = nullptr;
    std::optional<MNotification> m_Saved;
    /** Asynchronous deliveries check this is still alive before they touch the object. */
    std::shared_ptr<CommObj*> m_Alive;
};
