#include "sequence/sound/SWaveLoadingThrd.h"

#include <pthread.h>
#include <sched.h>

#include "assembly/sound/SSoundDataLoaderJuce.h"
#include "foundation/time/SRangeTime.h"
#include "sequence/sound/SSoundFile.h"

std::deque<std::shared_ptr<SSoundFile>> SSoundFileWaveLoadInQueue::inSoundFileQ;
std::recursive_mutex SSoundFileWaveLoadInQueue::in_queue_mutex;
std::condition_variable_any SSoundFileWaveLoadInQueue::in_queue_condition;

std::deque<std::shared_ptr<SSoundFile>> SSoundFileWaveLoadOutQueue::outSoundFileQ;
std::mutex SSoundFileWaveLoadOutQueue::out_queue_mutex;

bool SWaveLoadingThrd::s_bThreadIsWorking = false;
std::mutex SWaveLoadingThrd::status_mutex;

namespace
{
using WaveLoadingThrdInQueue = SSoundFileWaveLoadInQueue;
using WaveLoadingThrdOutQueue = SSoundFileWaveLoadOutQueue;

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

/** The loader gives way to every other thread: the idle class, which runs only on idle cores. */
void LowerOwnPriority()
{
    sched_param parameter{};
    parameter.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameter);
}
} // namespace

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
            if (!*m_pRunning)
                break;
        }
        std::unique_lock lock(WaveLoadingThrdInQueue::in_queue_mutex);
        WaveLoadingThrdInQueue::in_queue_condition.wait(lock, [this] { return !*m_pRunning || !WaveLoadingThrdInQueue::inSoundFileQ.empty(); });
    }
}

void SWaveLoadingThrd::LoadNext()
{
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
    if (file != nullptr && LoadOverview(*file, *m_pRunning))
    {
        std::lock_guard lock(WaveLoadingThrdOutQueue::out_queue_mutex);
        WaveLoadingThrdOutQueue::outSoundFileQ.push_back(std::move(file));
    }
    SetWorking(false);
}
