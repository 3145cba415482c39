/*
 * Keeps the state of a background update run and lets one thread stop a worker and wait for its
 * answer. A worker calls WorkerStarted, then polls IsInterruptRequested or blocks in
 * WaitForInterruptRequest, and ends with WorkerStopped, which releases the thread waiting in
 * InterruptUpdates. The run flags are guarded by m_InterruptMutex and the waits share one
 * condition variable.
 */
#include "storeui/updates/SBackgroundUpdater.h"

#include "foundation/log/SLogFile.h"
#include "library/manager/SLibraryMgr.h"
#include "store/update/SUpdateMgr.h"
#include "storeui/updates/SDownloadMonitor.h"
#include "ui/dialogs/SMessageDialog.h"

std::unique_ptr<SBackgroundUpdater> SBackgroundUpdater::s_pInstance;

SBackgroundUpdater* SBackgroundUpdater::Get()
{
    if (!s_pInstance)
        s_pInstance = std::make_unique<SBackgroundUpdater>();
    return s_pInstance.get();
}

void SBackgroundUpdater::Destroy()
{
    s_pInstance.reset();
}

SBackgroundUpdater::SBackgroundUpdater() = default;

SBackgroundUpdater::~SBackgroundUpdater()
{
    // Destroying a std::thread that is still joinable ends the program, so it is joined first.
    JoinThread();
}

SLibraryMgr* SBackgroundUpdater::GetLibraryMgr()
{
    // The manager is kept only once its database has opened; after a failure the next call tries
    // again.
    if (!m_LibraryMgr)
    {
        auto library = std::make_unique<SLibraryMgr>(true);
        if (library->OpenDatabase(true))
            m_LibraryMgr = std::move(library);
    }
    return m_LibraryMgr.get();
}

// Takes m_InterruptMutex, which is not recursive, so it must not be called with that lock held.
bool SBackgroundUpdater::RunsOrPaused() const
{
    std::lock_guard<std::mutex> lock(m_InterruptMutex);
    return m_bRunning || m_bPaused;
}

bool SBackgroundUpdater::BackgroundProcessUpdates(const SString& packPath)
{
    std::lock_guard<std::mutex> lock(m_StartMutex);
    if (RunsOrPaused())
        return false;
    m_CurrentPack = SFileSpec(packPath, false);
    SDownloadMonitor::Get()->SetPackName(m_CurrentPack.GetFileNameNoExtension());
    JoinThread();
    // No worker is started here: the update manager goes on in the foreground.
    return m_Worker != nullptr;
}

bool SBackgroundUpdater::StartThread()
{
    SDownloadMonitor::Get()->Show(nullptr);
    JoinThread();
    return m_Worker != nullptr;
}

// Also drops the thread object, so m_Worker is null afterwards. The worker must not call this, as
// a thread cannot join itself.
void SBackgroundUpdater::JoinThread()
{
    if (m_Worker)
    {
        if (m_Worker->joinable())
            m_Worker->join();
        m_Worker.reset();
    }
}

void SBackgroundUpdater::ResumeUpdates()
{
    if (RunsOrPaused() || SUpdateMgr::s_bInstallLock)
        return;
    if (SUpdateMgr::Get()->RestartBackgroundUpdates())
        SDownloadMonitor::Get()->Show(nullptr);
    else if (!m_WaitingPacks.empty())
        StartThread();
}

bool SBackgroundUpdater::ExitUpdatesBlocking(bool ask)
{
    if (RunsOrPaused())
    {
        if (ask && !SMessageDialog::Get()->ShowMessage("WARNING_UPDATING", SMessageDialogBase::kErrTypeOkCancel))
            return false;
        // Asked again because the run may have ended while the question was open.
        if (RunsOrPaused())
            InterruptUpdates(true);
    }
    JoinThread();
    return true;
}

void SBackgroundUpdater::InterruptUpdates(bool pause)
{
    std::unique_lock<std::mutex> lock(m_InterruptMutex);
    // A paused run has no worker left to stop, so nothing would ever answer the request.
    if (!m_bRunning)
        return;
    m_bInterruptRequested = true;
    m_bPauseRequested = pause;
    m_Condition.notify_all();
    // The wait releases the mutex so that WorkerStopped can take it. The cleared request flag is
    // the answer, and testing it guards against spurious wakeups.
    m_Condition.wait(lock, [this] { return !m_bInterruptRequested; });
}

void SBackgroundUpdater::CancelUpdatesAsync()
{
    std::lock_guard<std::mutex> lock(m_InterruptMutex);
    if (!m_bRunning && !m_bPaused)
        return;
    m_bInterruptRequested = true;
    m_bPauseRequested = false;
    SLogFile::Get()->Log("Updates have been (async) canceled.");
}

bool SBackgroundUpdater::IsInterruptRequested() const
{
    std::lock_guard<std::mutex> lock(m_InterruptMutex);
    return m_bInterruptRequested;
}

bool SBackgroundUpdater::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_InterruptMutex);
    return m_bRunning;
}

bool SBackgroundUpdater::IsPaused() const
{
    std::lock_guard<std::mutex> lock(m_InterruptMutex);
    return m_bPaused;
}

void SBackgroundUpdater::WorkerStarted()
{
    std::lock_guard<std::mutex> lock(m_InterruptMutex);
    m_bRunning = true;
    m_bStarted = true;
    m_bPaused = false;
}

void SBackgroundUpdater::WaitForInterruptRequest()
{
    std::unique_lock<std::mutex> lock(m_InterruptMutex);
    m_Condition.wait(lock, [this] { return m_bInterruptRequested; });
}

void SBackgroundUpdater::WorkerStopped()
{
    // All flags change under one lock, so the woken asker sees the final state: after
    // InterruptUpdates(true), running is false and paused is true.
    std::lock_guard<std::mutex> lock(m_InterruptMutex);
    m_bRunning = false;
    m_bPaused = m_bPauseRequested;
    m_bInterruptRequested = false;
    m_Condition.notify_all();
}
