/*
 * Builds the waveform overviews of queued sound files on a low-priority thread. Start runs until
 * the running flag clears, sleeping while the in queue is empty; LoadNext takes the front file,
 * loads its overview and passes it to the out queue if that succeeded. The queues and their locks
 * live in one object that is never destroyed, so a thread still running at exit finds them valid.
 */
#include "sequence/sound/SWaveLoadingThrd.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "assembly/sound/SSoundDataLoaderJuce.h"
#include "foundation/system/SNeverDestroyed.h"
#include "foundation/time/SRangeTime.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
/** What the loader shares with the registry, made once and never destroyed. */
struct SWaveLoadingThrdShared
{
    std::deque<std::shared_ptr<SSoundFile>> in;
    std::recursive_mutex inMutex;
    std::condition_variable_any inCondition;
    std::deque<std::shared_ptr<SSoundFile>> out;
    std::mutex outMutex;
    std::mutex statusMutex;
};

SWaveLoadingThrdShared& WaveLoadingThrdShared()
{
    static SNeverDestroyed<SWaveLoadingThrdShared> shared;
    return shared.Get();
}
} // namespace

std::deque<std::shared_ptr<SSoundFile>>& SSoundFileWaveLoadInQueue::inSoundFileQ = WaveLoadingThrdShared().in;
std::recursive_mutex& SSoundFileWaveLoadInQueue::in_queue_mutex = WaveLoadingThrdShared().inMutex;
std::condition_variable_any& SSoundFileWaveLoadInQueue::in_queue_condition = WaveLoadingThrdShared().inCondition;

std::deque<std::shared_ptr<SSoundFile>>& SSoundFileWaveLoadOutQueue::outSoundFileQ = WaveLoadingThrdShared().out;
std::mutex& SSoundFileWaveLoadOutQueue::out_queue_mutex = WaveLoadingThrdShared().outMutex;

bool SWaveLoadingThrd::s_bThreadIsWorking = false;
std::mutex& SWaveLoadingThrd::status_mutex = WaveLoadingThrdShared().statusMutex;

namespace
{
using WaveLoadingThrdInQueue = SSoundFileWaveLoadInQueue;
using WaveLoadingThrdOutQueue = SSoundFileWaveLoadOutQueue;

// The answer can be outdated once the lock is released, so LoadNext tests the queue again before
// taking a file.
bool InQueueEmpty()
{
    std::lock_guard lock(WaveLoadingThrdInQueue::in_queue_mutex);
    return WaveLoadingThrdInQueue::inSoundFileQ.empty();
}

void SetWorking(bool working)
{
    std::lock_guard lock(SWaveLoadingThrd::status_mutex);
    SWaveLoadingThrd::s_bThreadIsWorking = working;
}

/**
    The loader gives way to every other thread: the lowest nice value of the normal class. The
    idle class would give it nothing at all while every core is busy (a render, an export, a
    build beside the program), and the waveforms would wait for as long as that lasts.
*/
void LowerOwnPriority()
{
    // Linux keeps the nice value per thread, so giving the thread id lowers this thread alone.
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
}
} // namespace

// False does not mean that all loading is done: the flag also drops between two queued files.
bool SWaveLoadingThrd::IsWorking()
{
    std::lock_guard lock(status_mutex);
    return s_bThreadIsWorking;
}

bool SWaveLoadingThrd::LoadOverview(SSoundFile& file, const std::atomic<bool>& running)
{
    SSoundDataLoaderJuce loader(file.GetFile(), 0);
    const SRangeTime whole(STime(0.0), file.GetFileLength());
    return file.GetOverview().LoadDataSummary(&loader, whole, running);
}

void SWaveLoadingThrd::Start()
{
    LowerOwnPriority();
    while (*m_pRunning)
    {
        while (!InQueueEmpty())
        {
            LoadNext();
            // A stop leaves the rest queued: with five files waiting and a stop during the second,
            // three stay in the queue.
            if (!*m_pRunning)
                break;
        }
        std::unique_lock lock(WaveLoadingThrdInQueue::in_queue_mutex);
        // The condition is tested under the queue's mutex before sleeping, so a file queued since
        // the last check is not missed. Clearing the running flag alone does not wake the thread;
        // the condition must be notified too.
        WaveLoadingThrdInQueue::in_queue_condition.wait(lock, [this] { return !*m_pRunning || !WaveLoadingThrdInQueue::inSoundFileQ.empty(); });
    }
}

void SWaveLoadingThrd::LoadNext()
{
    // Held for the whole load and taken before the queue's mutex, so code holding that mutex must
    // not wait for this lock.
    std::lock_guard registry(*m_pRegistryLock);
    SetWorking(true);
    std::shared_ptr<SSoundFile> file;
    {
        std::lock_guard lock(WaveLoadingThrdInQueue::in_queue_mutex);
        if (!WaveLoadingThrdInQueue::inSoundFileQ.empty())
        {
            file = std::move(WaveLoadingThrdInQueue::inSoundFileQ.front());
            WaveLoadingThrdInQueue::inSoundFileQ.pop_front();
        }
    }
    // A failed load drops the file from both queues.
    if (file != nullptr && LoadOverview(*file, *m_pRunning))
    {
        std::lock_guard lock(WaveLoadingThrdOutQueue::out_queue_mutex);
        WaveLoadingThrdOutQueue::outSoundFileQ.push_back(std::move(file));
    }
    SetWorking(false);
}
