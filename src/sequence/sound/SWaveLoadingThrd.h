#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class SSoundFile;

/**
    The sources waiting for their waveform overview. The registry appends on the main thread
    and wakes the loader; the loader takes them from the front. Entries are shared pointers, so
    a queued source outlives its removal from the registry until the queue lets it go.
*/
struct SSoundFileWaveLoadInQueue
{
    // The queues, their locks and the condition are never destroyed: the process may end (an
    // exit() from anywhere) while the loader waits on them.
    static std::deque<std::shared_ptr<SSoundFile>>& inSoundFileQ;
    static std::recursive_mutex& in_queue_mutex;
    /** The loader waits on it while the queue is empty. */
    static std::condition_variable_any& in_queue_condition;
};

/** The sources whose overview the loader finished, until the main thread's timer reports them. */
struct SSoundFileWaveLoadOutQueue
{
    static std::deque<std::shared_ptr<SSoundFile>>& outSoundFileQ;
    static std::mutex& out_queue_mutex;
};

/**
    The waveform loader: the function of the registry's background thread. At the lowest
    priority it takes one queued source at a time and, holding the registry lock, reads the
    source's file into its overview; a finished overview goes to the out queue. The load stops
    between segments when the running flag is cleared or the overview's cancel mark is set.
    Between sources it sleeps on the in queue's condition until a source arrives or the
    registry ends.

    The loader touches only the popped source's file reference, length and overview.
*/
class SWaveLoadingThrd
{
public:
    /** Whether the loader is working on a source; read under the status lock. */
    static bool s_bThreadIsWorking;
    static std::mutex& status_mutex;

    SWaveLoadingThrd(const std::atomic<bool>* running, std::recursive_mutex* registryLock)
        : m_pRunning(running), m_pRegistryLock(registryLock)
    {
    }

    /** The thread's body: runs until the running flag is cleared. */
    void Start();
    void operator()() { Start(); }

    /** Whether the loader is working on a source. */
    static bool IsWorking();

    /**
        Reads the source's file over its whole length into its overview: the loader's work on
        one source. True when the overview is complete; the load stops between segments when
        `running` is cleared or the overview's cancel mark is set.
    */
    static bool LoadOverview(SSoundFile& file, const std::atomic<bool>& running);

private:
    /** Loads one source from the in queue, when there is one, under the registry lock. */
    void LoadNext();

    const std::atomic<bool>* m_pRunning;
    std::recursive_mutex* m_pRegistryLock;
};
