/*
 * Runs one job at a time on its own thread; a new job or the destructor joins the old.
 */
#include "mainwindow/search/SStoreSearchWorker.h"

#include <utility>

SStoreSearchWorker::~SStoreSearchWorker()
{
    if (m_Thread.joinable())
        m_Thread.join();
}

void SStoreSearchWorker::Run(std::function<void()> job)
{
    Wait();
    m_Thread = std::thread(std::move(job));
}

void SStoreSearchWorker::Wait()
{
    if (m_Thread.joinable())
        m_Thread.join();
}
