#pragma once
// A worker thread of the engine that its owner stops by telling it and joining it.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "JuceHeader.h"

/**
    A named thread running run() once per start, with the calls of juce::Thread the engine's
    workers use and their meanings: startThread does nothing (false) while a run is under way,
    signalThreadShouldExit asks run() to return (it looks at threadShouldExit), and
    isThreadRunning is true from the start until run() has returned. The end of run() is an
    event: waitForThreadToExit wakes as soon as it comes and joins the thread, so a stop costs
    what the thread needs to finish, never a polling period. A derived class stops its thread
    in its own destructor, before its members go; the base only joins a thread that has ended.
*/
class CEngineThread
{
public:
    explicit CEngineThread(juce::String name);
    virtual ~CEngineThread();
    CEngineThread(const CEngineThread&) = delete;
    CEngineThread& operator=(const CEngineThread&) = delete;

    /** The thread's work; it returns when done or once threadShouldExit is true. */
    virtual void run() = 0;

    /** Starts a run; false (and nothing happens) while one is under way or the thread could not be made. */
    bool startThread();
    /** Asks the current run to return; it does not wait. */
    void signalThreadShouldExit() noexcept { m_exit.store(true); }
    /** Whether the run was asked to return. */
    bool threadShouldExit() const noexcept { return m_exit.load(); }
    /** True from startThread until run() has returned. */
    bool isThreadRunning() const;
    /**
        Waits until run() has returned, at most timeOutMilliseconds (all the while when
        negative), and then joins the thread; false when it still runs. Not from the thread itself.
    */
    bool waitForThreadToExit(int timeOutMilliseconds);
    /** signalThreadShouldExit, then waitForThreadToExit. */
    bool stopThread(int timeOutMilliseconds);
    /** Whether the caller is this thread. */
    bool isCurrentThread() const noexcept { return std::this_thread::get_id() == m_id.load(); }
    const juce::String& getThreadName() const noexcept { return m_name; }

private:
    void joinEnded();

    const juce::String m_name;
    std::atomic<bool> m_exit{false};
    std::atomic<std::thread::id> m_id{};
    mutable std::mutex m_stateLock;
    std::condition_variable m_ended;
    bool m_running = false;
    std::mutex m_joinLock;
    std::thread m_thread;
};
