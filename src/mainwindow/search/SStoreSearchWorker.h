#pragma once

#include <functional>
#include <thread>

/**
    Where the search panel finds the whole result of a text search while its table already
    shows the first page: a thread of its own, one job at a time. Tests put a worker in its
    place that runs each job when the test says.
*/
class SStoreSearchWorker
{
public:
    SStoreSearchWorker() = default;
    /** Waits for the running job. */
    virtual ~SStoreSearchWorker();
    SStoreSearchWorker(const SStoreSearchWorker&) = delete;
    SStoreSearchWorker& operator=(const SStoreSearchWorker&) = delete;

    /** Runs the job; a job still running is waited for first (whoever starts a new one has cancelled it). */
    virtual void Run(std::function<void()> job);
    /** Waits for the running job, if any. */
    virtual void Wait();

private:
    std::thread m_Thread;
};
