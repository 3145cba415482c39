#pragma once

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

class SLibraryMgr;

/**
    The control block of background update runs: the flags and the interrupt handshake with a
    worker, the library manager the updater uses for deferred library changes, and the guard the
    main window calls before the program quits.

    This program starts no worker: the update runs go on in the foreground, so a background run
    is never marked running and the operations do nothing beyond what each says.
*/
class SBackgroundUpdater
{
public:
    static SBackgroundUpdater* Get();
    static void Destroy();

    SBackgroundUpdater();
    ~SBackgroundUpdater();
    SBackgroundUpdater(const SBackgroundUpdater&) = delete;
    SBackgroundUpdater& operator=(const SBackgroundUpdater&) = delete;

    /** The updater's own library manager with its own connection; null when it cannot be opened. */
    SLibraryMgr* GetLibraryMgr();
    /** Hands a queue to a worker; false: no worker runs it, the updater goes on in the foreground. */
    bool BackgroundProcessUpdates(const SString& packPath);
    bool StartThread();
    void JoinThread();
    void ResumeUpdates();
    /** Before quitting: true when the program may quit (asks first while updates run, when asked to). */
    bool ExitUpdatesBlocking(bool ask);
    /** Asks a running worker to stop (or pause) and waits until it has. */
    void InterruptUpdates(bool pause);
    void CancelUpdatesAsync();

    bool IsInterruptRequested() const;
    bool IsRunning() const;
    bool IsPaused() const;

    // ----- the worker's side of the handshake (what a thread that runs the updates calls) -----

    /** The worker runs the updates: marked running (and started). */
    void WorkerStarted();
    /** Waits until the worker is asked to stop; a worker between entries reads IsInterruptRequested instead. */
    void WaitForInterruptRequest();
    /** The worker stopped on the request: paused when a pause was asked, else no longer running; the asker goes on. */
    void WorkerStopped();

private:
    bool RunsOrPaused() const;

    std::unique_ptr<SLibraryMgr> m_LibraryMgr;
    std::list<SFileSpec> m_WaitingPacks;
    SFileSpec m_CurrentPack;
    std::unique_ptr<std::thread> m_Worker;
    std::mutex m_StartMutex;
    mutable std::mutex m_InterruptMutex;
    std::condition_variable_any m_Condition;
    bool m_bInterruptRequested = false;
    bool m_bPauseRequested = false;
    bool m_bPaused = false;
    bool m_bRunning = false;
    bool m_bStarted = false;

    static std::unique_ptr<SBackgroundUpdater> s_pInstance;
};
