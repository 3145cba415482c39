#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "foundation/time/SDateTime.h"
#include "foundation/text/SString.h"

/** The kind of a log message. Values other than these are passed through unchanged. */
enum eLogType : int
{
    eLogInformation = 1,
    /** Restarts the log's elapsed-time clock; with an empty text nothing is queued. */
    eLogRestartClock = 4,
    /** Appends the seconds since the clock's start, as " 1.250 sec". */
    eLogElapsedTime = 5,
    eLogError = 6,
};

/** One logged text with its type and the local date and time it was logged. */
class SLogMessage
{
public:
    SLogMessage(const SString& text, eLogType type);

    const SString& GetMessage() const { return m_sText; }
    eLogType GetType() const { return m_eType; }
    const SDateTime& GetTime() const { return m_Time; }

private:
    eLogType m_eType;
    SString m_sText;
    SDateTime m_Time;
};

class SLogListener;

/**
    The in-process log. Any thread may log; the main thread hands the queued messages to the
    listeners, at most five per timer tick, outside the lock, so a listener may log again.
*/
class SLog
{
public:
    /** The log, created on first use (from any thread). */
    static SLog* Get();
    /** The log when it exists, else null; never creates it. */
    static SLog* GetIfExists();
    /** Deletes the log (at quit, after the log-file bridge). */
    static void Destroy();

    SLog();
    SLog(const SLog&) = delete;
    SLog& operator=(const SLog&) = delete;
    virtual ~SLog();

    /** Queues a message; any thread. */
    void Log(const SString& text, eLogType type);
    /** Delivers up to five queued messages to every listener in registration order; main thread. */
    void DoPeriodicAction();

    /** False when the listener is already registered. */
    bool Register(SLogListener* listener);
    /** False when the listener is not registered. */
    bool UnRegister(SLogListener* listener);

    /** How many messages wait for delivery. */
    size_t GetPendingCount() const;

    /** Messages delivered per tick. */
    static constexpr int kMessagesPerTick = 5;

private:
    mutable std::recursive_mutex m_Lock;
    std::deque<SLogMessage> m_Pending;
    std::vector<SLogListener*> m_Listeners;
    double m_dClockStart;

    static std::atomic<SLog*> s_pInstance;
    static std::mutex s_InstanceMutex;
};

/** A receiver of log messages: registered while it exists. */
class SLogListener
{
public:
    SLogListener();
    SLogListener(const SLogListener&) = delete;
    SLogListener& operator=(const SLogListener&) = delete;
    virtual ~SLogListener();

    virtual void OnLogMessage(const SLogMessage& message);
};
