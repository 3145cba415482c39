#include "platform/credentials/CredentialWorker.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace platform
{
using Clock = std::chrono::steady_clock;

struct CredentialWorker::Job
{
    enum class Kind
    {
        find,
        store,
        remove,
        check
    };

    Kind kind = Kind::find;
    std::string service;
    std::string account;
    std::string secret;
    Callback done;
    Clock::time_point deadline;
    bool answered = false; // guarded by the state's mutex

    /** A write is made and answered by the store, never given up on at its limit. */
    bool IsWrite() const { return kind == Kind::store || kind == Kind::remove; }

    /** Marks the job answered, its answer on its way; false when it already was (under the
        state's mutex). */
    bool TakeAnswer(int& unanswered, int& undelivered)
    {
        if (answered)
            return false;
        answered = true;
        --unanswered;
        ++undelivered;
        return true;
    }
};

struct CredentialWorker::State
{
    std::shared_ptr<CredentialStore> store;
    std::chrono::milliseconds limit{0};
    Poster poster;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> queue;
    std::shared_ptr<Job> current;
    int unanswered = 0;
    /** Answers taken but not yet handed to their callback on the message thread: a caller that
        waits for the answers waits for these too. */
    int undelivered = 0;
    bool stopping = false;
    bool workerEnded = false;
    /** Set when the worker is destroyed: answers posted before are dropped when they arrive. */
    std::atomic<bool> closed{false};
};

void CredentialWorker::Post(const std::shared_ptr<State>& state, Callback done, const Outcome& outcome)
{
    const auto delivered = [state] {
        const std::lock_guard<std::mutex> guard(state->mutex);
        --state->undelivered;
    };
    // Nothing is posted for a worker that has gone (its thread may outlive the program's loop).
    if (!done || state->closed)
    {
        delivered();
        return;
    }
    state->poster([state, delivered, done = std::move(done), outcome] {
        if (!state->closed)
            done(outcome);
        delivered();
    });
}

CredentialWorker::Outcome CredentialWorker::Ask(CredentialStore& store, const Job& job)
{
    Outcome outcome;
    switch (job.kind)
    {
    case Job::Kind::find:
        outcome.secret = store.Find(job.service, job.account, &outcome.result);
        break;
    case Job::Kind::store:
        outcome.result = store.Store(job.service, job.account, job.secret);
        break;
    case Job::Kind::remove:
        outcome.result = store.Remove(job.service, job.account);
        break;
    case Job::Kind::check:
        outcome.result = store.IsAvailable() ? CredentialResult::ok : CredentialResult::unavailable;
        break;
    }
    return outcome;
}

CredentialWorker::CredentialWorker(std::shared_ptr<CredentialStore> store, std::chrono::milliseconds limit, Poster poster)
    : m_State(std::make_shared<State>())
{
    m_State->store = std::move(store);
    m_State->limit = limit;
    m_State->poster = std::move(poster);
    if (!m_State->store->MayBlock())
        return;

    m_Worker = std::thread([state = m_State] {
        std::unique_lock<std::mutex> guard(state->mutex);
        for (;;)
        {
            state->wake.wait(guard, [&] { return state->stopping || !state->queue.empty(); });
            if (state->stopping)
            {
                // The writes still waiting are made before the thread ends, so a password
                // forgotten just before the worker goes is forgotten; nobody waits for the reads.
                std::erase_if(state->queue, [](const std::shared_ptr<Job>& job) { return !job->IsWrite(); });
                if (state->queue.empty())
                    break;
            }
            const std::shared_ptr<Job> job = state->queue.front();
            state->queue.pop_front();
            if (job->answered)
                continue; // a read whose limit passed while it waited: nobody waits for it
            state->current = job;
            guard.unlock();
            const Outcome outcome = Ask(*state->store, *job);
            guard.lock();
            state->current.reset();
            if (job->TakeAnswer(state->unanswered, state->undelivered))
            {
                guard.unlock();
                Post(state, job->done, outcome);
                guard.lock();
            }
        }
        state->workerEnded = true;
        state->wake.notify_all();
    });

    m_Watch = std::thread([state = m_State] {
        std::unique_lock<std::mutex> guard(state->mutex);
        while (!state->stopping)
        {
            std::vector<std::shared_ptr<Job>> waiting(state->queue.begin(), state->queue.end());
            if (state->current)
                waiting.push_back(state->current);
            // Only reads are answered at their limit.
            std::erase_if(waiting, [](const std::shared_ptr<Job>& job) { return job->IsWrite(); });
            std::optional<Clock::time_point> next;
            for (const auto& job : waiting)
                if (!job->answered && (!next || job->deadline < *next))
                    next = job->deadline;
            if (next)
                state->wake.wait_until(guard, *next);
            else
                state->wake.wait(guard);
            if (state->stopping)
                break;
            std::vector<std::shared_ptr<Job>> expired;
            const auto now = Clock::now();
            for (const auto& job : waiting)
                if (job->deadline <= now && job->TakeAnswer(state->unanswered, state->undelivered))
                    expired.push_back(job);
            if (expired.empty())
                continue;
            guard.unlock();
            for (const auto& job : expired)
                Post(state, job->done, Outcome{CredentialResult::timedOut, std::nullopt});
            guard.lock();
        }
    });
}

CredentialWorker::~CredentialWorker()
{
    m_State->closed = true;
    if (!m_Worker.joinable())
        return;
    {
        const std::lock_guard<std::mutex> guard(m_State->mutex);
        m_State->stopping = true;
    }
    m_State->wake.notify_all();
    m_Watch.join();
    // The worker ends once the store call it is in returns and the writes still waiting are
    // made. Calls that take longer than a short wait are left behind (the thread keeps the
    // state it uses and still makes the writes), rather than holding the thread that destroys
    // the worker: at the program's quit, a keyring that hangs would hold it for the store's
    // own limit on every call.
    std::unique_lock<std::mutex> guard(m_State->mutex);
    const bool ended = m_State->wake.wait_for(guard, std::min<std::chrono::milliseconds>(kLeaveWait, 2 * m_State->limit),
                                              [&] { return m_State->workerEnded; });
    guard.unlock();
    if (ended)
        m_Worker.join();
    else
        m_Worker.detach();
}

void CredentialWorker::Submit(std::shared_ptr<Job> job)
{
    if (!m_Worker.joinable())
    {
        const Outcome outcome = Ask(*m_State->store, *job);
        if (job->done)
            job->done(outcome);
        return;
    }
    job->deadline = Clock::now() + m_State->limit;
    {
        const std::lock_guard<std::mutex> guard(m_State->mutex);
        m_State->queue.push_back(std::move(job));
        ++m_State->unanswered;
    }
    m_State->wake.notify_all();
}

void CredentialWorker::Find(const std::string& service, const std::string& account, Callback done)
{
    auto job = std::make_shared<Job>();
    job->kind = Job::Kind::find;
    job->service = service;
    job->account = account;
    job->done = std::move(done);
    Submit(std::move(job));
}

void CredentialWorker::Store(const std::string& service, const std::string& account, const std::string& secret,
                             Callback done)
{
    auto job = std::make_shared<Job>();
    job->kind = Job::Kind::store;
    job->service = service;
    job->account = account;
    job->secret = secret;
    job->done = std::move(done);
    Submit(std::move(job));
}

void CredentialWorker::Remove(const std::string& service, const std::string& account, Callback done)
{
    auto job = std::make_shared<Job>();
    job->kind = Job::Kind::remove;
    job->service = service;
    job->account = account;
    job->done = std::move(done);
    Submit(std::move(job));
}

void CredentialWorker::CheckAvailable(Callback done)
{
    auto job = std::make_shared<Job>();
    job->kind = Job::Kind::check;
    job->done = std::move(done);
    Submit(std::move(job));
}

int CredentialWorker::Unanswered() const
{
    const std::lock_guard<std::mutex> guard(m_State->mutex);
    return m_State->unanswered;
}

int CredentialWorker::Awaited() const
{
    const std::lock_guard<std::mutex> guard(m_State->mutex);
    const auto now = Clock::now();
    const auto due = [now](const std::shared_ptr<Job>& job) {
        return !job->answered && (!job->IsWrite() || now < job->deadline);
    };
    int count = static_cast<int>(std::count_if(m_State->queue.begin(), m_State->queue.end(), due)) +
                m_State->undelivered;
    if (m_State->current && due(m_State->current))
        ++count;
    return count;
}
} // namespace platform
