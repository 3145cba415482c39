#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/credentials/CredentialStore.h"

namespace platform
{
/**
    Asks a credential store on a thread of its own, so that the thread that asks never waits for
    the store's daemon (or for a prompt the daemon shows). Calls run one after another in the
    order asked. Each answer reaches its callback through the poster (the program posts it to
    the message thread).

    A read (Find, CheckAvailable) the store has not answered within the time limit is answered
    timedOut when the limit passes; the store's late answer is dropped, and a read still waiting
    behind a slow call when its limit passes is never made. A write (Store, Remove) is never
    given up on: it is made in its turn however long it waited, and answered with the store's
    own answer when that comes, so a write is never reported as not done while it may still be
    done (the store's own limit, as the Secret Service store's, bounds each call).

    A store that never blocks (MayBlock false, the in-memory one of the tests) is asked at once
    on the calling thread, and the callback runs before the call returns.

    The callbacks of a worker that has been destroyed are never called, also those already posted.
    Writes still waiting when it is destroyed are made all the same, on its own thread; the
    thread that destroys it waits for them at most kLeaveWait (the program's quit, its window
    gone, is not held by a keyring that hangs), so a caller that must know a write was made
    keeps its own record until the write is answered.
*/
class CredentialWorker
{
public:
    /** Hands a callback to the thread that is to run it. */
    using Poster = std::function<void(std::function<void()>)>;

    struct Outcome
    {
        CredentialResult result = CredentialResult::failed;
        std::optional<std::string> secret; ///< the secret a Find found
    };
    using Callback = std::function<void(const Outcome&)>;

    /** How long the destructor waits for the calls still being made before it lets them go. */
    static constexpr std::chrono::milliseconds kLeaveWait{300};

    CredentialWorker(std::shared_ptr<CredentialStore> store, std::chrono::milliseconds limit, Poster poster);
    ~CredentialWorker();
    CredentialWorker(const CredentialWorker&) = delete;
    CredentialWorker& operator=(const CredentialWorker&) = delete;

    void Find(const std::string& service, const std::string& account, Callback done);
    void Store(const std::string& service, const std::string& account, const std::string& secret, Callback done);
    void Remove(const std::string& service, const std::string& account, Callback done);
    /** Answers ok when the store can keep items (IsAvailable), else unavailable. */
    void CheckAvailable(Callback done);

    /** Calls asked whose answer has not been posted yet. */
    int Unanswered() const;
    /** Calls whose answer is still due within the limit: the reads not answered yet (each is
        answered by its limit), the writes not answered whose limit has not passed, and the
        answers taken but not yet delivered to their callbacks. */
    int Awaited() const;

private:
    struct Job;
    struct State;
    void Submit(std::shared_ptr<Job> job);
    static Outcome Ask(CredentialStore& store, const Job& job);
    static void Post(const std::shared_ptr<State>& state, Callback done, const Outcome& outcome);

    std::shared_ptr<State> m_State;
    std::thread m_Worker; ///< runs the calls (only for a store that may block)
    std::thread m_Watch;  ///< answers the calls whose limit passed
};
} // namespace platform
