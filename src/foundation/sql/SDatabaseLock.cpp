/*
 * Guards a single owner value with a mutex and a condition variable, so that jobs on the library's
 * files run one after another. An acquirer first counts itself as pending, runs the preparation
 * handler with neither mutex held, and then waits until the owner is none. StartIfAccess refuses
 * while that count is above zero, so work the handler has just stopped cannot start again ahead of
 * the waiting acquirer.
 */
#include "foundation/sql/SDatabaseLock.h"

#include "foundation/types/SThreadID.h"

SDatabaseLock& SDatabaseLock::Get()
{
    static SDatabaseLock s_Instance;
    return s_Instance;
}

void SDatabaseLock::AcquireLock(ELockOwner owner, bool reentrant)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Nested acquires are not counted, so one ReleaseLock by this owner frees the lock however
        // often it was taken.
        if (reentrant && m_Owner != eLockOwnerNone && m_Owner == owner)
            return;
        ++m_Pending;
    }

    // The scan thread must be stopped before we wait; it reads the lock while it winds down,
    // so the handler runs without our mutex held.
    std::function<void()> prepare;
    {
        std::lock_guard<std::mutex> lock(m_HandlerMutex);
        prepare = m_PrepareHandler;
    }
    if (prepare)
        prepare();

    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Condition.wait(lock, [this] { return m_Owner == eLockOwnerNone; });
    m_Owner = owner;
    m_OwnerThread = SThreadID::GetThreadNum();
    // Dropped under the same hold of the mutex that sets the owner, so the lock never looks both
    // free and unclaimed in between.
    --m_Pending;
}

void SDatabaseLock::ReleaseLock(ELockOwner owner)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Owner != owner)
            return;
        m_Owner = eLockOwnerNone;
        m_OwnerThread = 0;
    }
    m_Condition.notify_all();
}

bool SDatabaseLock::StartIfAccess(ELockOwner owner, const std::function<void()>& start)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if ((m_Owner != eLockOwnerNone && m_Owner != owner) || m_Pending > 0)
        return false;
    start();
    return true;
}

bool SDatabaseLock::ThreadHasAccess() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Owner == eLockOwnerNone || m_OwnerThread == SThreadID::GetThreadNum();
}

bool SDatabaseLock::HasAccess(ELockOwner owner) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Owner == eLockOwnerNone || m_Owner == owner;
}

SDatabaseLock::ELockOwner SDatabaseLock::GetOwner() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Owner;
}

void SDatabaseLock::SetPrepareHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(m_HandlerMutex);
    m_PrepareHandler = std::move(handler);
}
