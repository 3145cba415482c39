/*
 * Queues log messages from any thread and hands them to the registered listeners in small
 * portions. Log puts a message at the end of the queue under the lock; DoPeriodicAction takes
 * messages from the front and calls the listeners with the lock released. A listener registers in
 * its constructor, which creates the log if needed, and leaves in its destructor, which does not.
 */
#include "foundation/log/SLog.h"

#include <algorithm>

#include "foundation/time/STimer.h"

std::atomic<SLog*> SLog::s_pInstance{nullptr};
std::mutex SLog::s_InstanceMutex;

SLogMessage::SLogMessage(const SString& text, eLogType type) : m_eType(type), m_sText(text)
{
    m_Time.SetCurrentDateTime();
}

SLog* SLog::Get()
{
    // The release store below pairs with this load, so a thread that sees the pointer also sees a
    // fully built log.
    if (SLog* log = s_pInstance.load(std::memory_order_acquire))
        return log;
    std::lock_guard<std::mutex> guard(s_InstanceMutex);
    if (s_pInstance.load(std::memory_order_relaxed) == nullptr)
        s_pInstance.store(new SLog(), std::memory_order_release);
    return s_pInstance.load(std::memory_order_relaxed);
}

SLog* SLog::GetIfExists()
{
    return s_pInstance.load(std::memory_order_acquire);
}

void SLog::Destroy()
{
    std::lock_guard<std::mutex> guard(s_InstanceMutex);
    // The pointer becomes null before the destructor runs, so GetIfExists no longer hands out a
    // log that is being deleted.
    delete s_pInstance.exchange(nullptr);
}

SLog::SLog() : m_dClockStart(STimer().GetTime()) {}

SLog::~SLog() = default;

void SLog::Log(const SString& text, eLogType type)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    SString message = text;
    if (type == eLogElapsedTime)
    {
        // With the clock started at 10.0, "Load" logged at 11.25 is queued as "Load 1.250 sec".
        SString elapsed;
        elapsed.Format(SString(u"%1.3f sec"), STimer().GetTime() - m_dClockStart, 0.0, 0.0, 0.0, 0.0);
        message.Format(SString(u"%s %s"), text, elapsed);
    }
    else if (type == eLogRestartClock)
    {
        m_dClockStart = STimer().GetTime();
        if (text.IsEmpty())
            return;
    }
    m_Pending.emplace_back(message, type);
}

void SLog::DoPeriodicAction()
{
    // With 12 messages waiting, three calls deliver 5, 5 and 2. A message logged by a listener
    // joins the end of the queue and may still go out in the same call.
    for (int delivered = 0; delivered < kMessagesPerTick; ++delivered)
    {
        std::unique_lock<std::recursive_mutex> guard(m_Lock);
        if (m_Pending.empty())
            return;
        const SLogMessage message = m_Pending.front();
        m_Pending.pop_front();
        const std::vector<SLogListener*> listeners = m_Listeners;
        guard.unlock();

        // A listener may remove itself or another one while messages are delivered; a removed
        // listener gets nothing more.
        for (SLogListener* listener : listeners)
            if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
                listener->OnLogMessage(message);
    }
}

bool SLog::Register(SLogListener* listener)
{
    if (listener == nullptr || std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
        return false;
    m_Listeners.push_back(listener);
    return true;
}

bool SLog::UnRegister(SLogListener* listener)
{
    const auto found = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (found == m_Listeners.end())
        return false;
    m_Listeners.erase(found);
    return true;
}

size_t SLog::GetPendingCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Pending.size();
}

SLogListener::SLogListener()
{
    SLog::Get()->Register(this);
}

SLogListener::~SLogListener()
{
    if (SLog* log = SLog::GetIfExists())
        log->UnRegister(this);
}

void SLogListener::OnLogMessage(const SLogMessage&) {}
