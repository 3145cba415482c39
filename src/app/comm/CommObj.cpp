/*
 * Carries notifications between the platform channel and a delegate on the message thread.
 * Incoming ones are converted in the channel's callback, queued with callAsync, then stored and
 * forwarded; outgoing ones go straight to the channel through Post, which DelayedPost also uses
 * for the one kept notification. Queued work holds only a weak pointer to m_Alive, so it does
 * nothing once the object is gone.
 */
#include "app/comm/CommObj.h"

#include "JuceHeader.h"
#include "foundation/log/SLog.h"

CommObj::CommObj(std::shared_ptr<platform::NotificationChannel> channel, const SString& observedObject,
                 const SString& postObject)
    : m_Channel(std::move(channel)), m_PostObject(postObject), m_Alive(std::make_shared<CommObj*>(this))
{
    // The callbacks capture this weak pointer instead of the object, because a queued delivery can
    // run after the destructor; lock then gives null and the message is dropped.
    std::weak_ptr<CommObj*> alive = m_Alive;
    m_Channel->SetRefusalObserver([](const std::string& reason) {
        SLog::Get()->Log(SString(u"Host message refused: ") + FromUtf8(reason), eLogError);
    });
    m_Channel->Observe(Utf8(observedObject), [alive](const platform::Notification& notification) {
        MNotification received = MNotification::FromChannel(notification);
        juce::MessageManager::callAsync([alive, received = std::move(received)] {
            if (const auto self = alive.lock())
                (*self)->GetNotification(received);
        });
    });
}

CommObj::~CommObj()
{
    m_Channel->StopObserving();
    m_Channel->SetFilesReceiver(nullptr);
    m_Channel->SetRefusalObserver(nullptr);
}

void CommObj::SetOpenFilesHandler(std::function<void(const std::vector<SString>&)> handler)
{
    if (!handler)
    {
        m_Channel->SetFilesReceiver(nullptr);
        return;
    }
    std::weak_ptr<CommObj*> alive = m_Alive;
    m_Channel->SetFilesReceiver([alive, handler = std::move(handler)](const std::vector<std::string>& paths) {
        std::vector<SString> files;
        for (const std::string& path : paths)
            files.push_back(FromUtf8(path));
        // The queued call has its own copy of the handler, so a hand-off already queued still
        // reaches it after the handler is replaced.
        juce::MessageManager::callAsync([alive, handler, files = std::move(files)] {
            if (alive.lock())
                handler(files);
        });
    });
}

bool CommObj::Post(const SString& name, const MUserInfo& info)
{
    MNotification notification{name, info};
    std::string error;
    if (m_Channel->Post(Utf8(m_PostObject), notification.ToChannel(), &error))
        return true;
    SLog::Get()->Log(SString(u"Host message ") + name + SString(u" not posted: ") + FromUtf8(error), eLogError);
    return false;
}

void CommObj::SetSavedName(const SString& name, const MUserInfo& info)
{
    m_Saved = MNotification{name, info};
}

bool CommObj::DelayedPost()
{
    if (!m_Saved.has_value())
        return false;
    // Emptied before posting, so a notification whose post fails is not kept for another try.
    const MNotification saved = std::move(*m_Saved);
    m_Saved.reset();
    return Post(saved.name, saved.userInfo);
}

void CommObj::GetNotification(const MNotification& notification)
{
    // Stored first, so the delegate can already read it through GetUserData.
    m_UserData = notification.userInfo;
    SendToDelegate(notification);
}

void CommObj::SendToDelegate(const MNotification& notification)
{
    if (m_Delegate != nullptr)
        m_Delegate->ProcessNotification(notification);
}
