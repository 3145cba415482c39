#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

/**
 * The process-wide single-owner lock of the library database and the library's files.
 *
 * Work that changes many library files at once (detecting a library on a newly mounted
 * volume, the updater's deferred file moves) takes the lock so that it never overlaps the
 * library manager's background scan or another such job. Before an acquirer waits, the
 * preparation handler runs; the library manager installs one that stops its scan thread.
 */
class SDatabaseLock
{
public:
    /** Who holds the lock. */
    enum ELockOwner
    {
        eLockOwnerNone = 0,    ///< free
        eLockOwnerLibrary = 1, ///< volume detection and the library manager's scan
        eLockOwnerUpdater = 2  ///< the updater's file moves
    };

    /** The lock, created on first use; it lives until the process ends. */
    static SDatabaseLock& Get();

    /**
     * Takes the lock for `owner`, waiting as long as needed. When `reentrant` is true and
     * `owner` already holds the lock, returns at once and leaves the owning thread as it was.
     * Otherwise runs the preparation handler, then waits until the lock is free.
     */
    void AcquireLock(ELockOwner owner, bool reentrant);

    /** Frees the lock when `owner` holds it and wakes every waiter; a release by another
        owner leaves the lock as it is. */
    void ReleaseLock(ELockOwner owner);

    /**
     * Runs `start` when `owner` has access and no acquirer is on its way to take the lock,
     * all under the lock's mutex, so that nobody takes the lock between the check and the
     * start. An acquirer that comes later stops what was started through its preparation
     * handler. `start` must not wait for a thread that reads the lock. True when it ran.
     */
    bool StartIfAccess(ELockOwner owner, const std::function<void()>& start);

    /** True when the lock is free or was taken on the calling thread. */
    bool ThreadHasAccess() const;

    /** True when the lock is free or held by `owner`. */
    bool HasAccess(ELockOwner owner) const;

    /** The current owner (eLockOwnerNone when free). */
    ELockOwner GetOwner() const;

    /**
     * Installs the work that must happen before an acquirer waits (stopping the library scan
     * thread). It runs outside the lock's mutex, so the thread being stopped can still ask
     * the lock whether it has access. An empty function removes the handler.
     */
    void SetPrepareHandler(std::function<void()> handler);

    SDatabaseLock() = default;
    SDatabaseLock(const SDatabaseLock&) = delete;
    SDatabaseLock& operator=(const SDatabaseLock&) = delete;

private:
    ELockOwner m_Owner = eLockOwnerNone;
    /** The kernel thread number of the thread that took the lock; meaningful while owned. */
    long m_OwnerThread = 0;
    /** Acquirers between their preparation and their taking of the lock. */
    int m_Pending = 0;
    mutable std::mutex m_Mutex;
    std::condition_variable_any m_Condition;

    std::mutex m_HandlerMutex;
    std::function<void()> m_PrepareHandler;
};
