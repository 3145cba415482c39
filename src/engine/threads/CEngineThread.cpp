/*
 * Wraps one std::thread per run and lets others wait for its end. startThread raises m_running
 * before the thread exists, the thread lowers it after run() and notifies m_ended, and
 * waitForThreadToExit sleeps on that before joining. m_stateLock guards m_running; m_joinLock
 * keeps starting and joining apart.
 */
#include "engine/threads/CEngineThread.h"

#include <chrono>
#include <system_error>
#include <utility>

CEngineThread::CEngineThread(juce::String name) : m_name(std::move(name))
{
}

CEngineThread::~CEngineThread()
{
    // The derived class has stopped the thread; should it not have, its run is told to end.
    jassert(!isThreadRunning());
    signalThreadShouldExit();
    // Needed even after a run that ended by itself: destroying a std::thread that is still
    // joinable calls std::terminate.
    waitForThreadToExit(-1);
}

bool CEngineThread::startThread()
{
    const std::lock_guard<std::mutex> join(m_joinLock);
    {
        const std::lock_guard<std::mutex> state(m_stateLock);
        if (m_running)
            return false;
    }
    // The last run has returned: its thread ends at once.
    if (m_thread.joinable())
        m_thread.join();
    m_exit = false;
    {
        const std::lock_guard<std::mutex> state(m_stateLock);
        // Set any later, this could overwrite the false of a very short run and stay true.
        m_running = true;
    }
    try
    {
        m_thread = std::thread([this] {
            m_id = std::this_thread::get_id();
            juce::Thread::setCurrentThreadName(m_name);
            run();
            m_id = std::thread::id();
            {
                const std::lock_guard<std::mutex> state(m_stateLock);
                m_running = false;
            }
            // A waiter may already have seen false; its join keeps this object alive until the
            // notification is done.
            m_ended.notify_all();
        });
    }
    catch (const std::system_error&)
    {
        const std::lock_guard<std::mutex> state(m_stateLock);
        m_running = false;
        return false;
    }
    return true;
}

bool CEngineThread::isThreadRunning() const
{
    const std::lock_guard<std::mutex> state(m_stateLock);
    return m_running;
}

bool CEngineThread::waitForThreadToExit(int timeOutMilliseconds)
{
    jassert(!isCurrentThread());
    {
        std::unique_lock<std::mutex> state(m_stateLock);
        const auto ended = [this] { return !m_running; };
        if (timeOutMilliseconds < 0)
            m_ended.wait(state, ended);
        else if (!m_ended.wait_for(state, std::chrono::milliseconds(timeOutMilliseconds), ended))
            return false;
    }
    // m_stateLock is released by now: startThread takes m_joinLock first, and the opposite order
    // here could deadlock.
    joinEnded();
    return true;
}

bool CEngineThread::stopThread(int timeOutMilliseconds)
{
    signalThreadShouldExit();
    return waitForThreadToExit(timeOutMilliseconds);
}

void CEngineThread::joinEnded()
{
    const std::lock_guard<std::mutex> join(m_joinLock);
    // Of several waiters the first joins; the others find nothing joinable.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}
