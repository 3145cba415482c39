/*
 * Runs one library scan from start to finish on the calling thread. The order matters: the
 * database is opened and switched to thread mode first, blocking files are synchronised next, then
 * the cue paths are updated, and completion is announced last.
 */
#include "library/manager/SLibMgrThrd.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/types/SThreadID.h"
#include "library/database/SFileVersioner.h"
#include "library/manager/SLibraryMgr.h"

void SLibMgrThrd::Run() const
{
    [[maybe_unused]] SStAutoreleasePool pool;
    // The lowest time-sharing priority: the scan yields to everything else but is never starved.
    if (s_bLowestPriority)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
    // Linux allows thread names of at most 15 characters; this one has 11.
    pthread_setname_np(pthread_self(), "LibraryScan");

    SLibraryMgr manager(true);
    if (!manager.OpenDatabase(true))
        return;
    manager.GetDatabase().SetThreadMode(true);
    manager.SynchronizeAllSupportOfType(SString(FILETYPE_BLOCKING_FILE), eEncodingFolder, nullptr, nullptr);
    manager.UpdatePathsForAllCues(*m_pRun);
    std::lock_guard<std::mutex> lock(SLibraryMgr::WriteMutex);
    SLibraryMgr::s_bThreadWorkComplete = true;
}
