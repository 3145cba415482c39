// The credential worker keeps the credential store's waits off the message thread: a store that
// never answers is given up on at the time limit while the message loop goes on turning.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "JuceHeader.h"
#include "platform/CredentialWorker.h"
#include "support/HeldCredentialStore.h"

using platform::CredentialResult;
using platform::CredentialWorker;

namespace
{
// Kept short because the first test has to sit through it: its store is held, so both of its first
// outcomes come only once this much time has passed. The workers over ThreadedMemoryStore get 30
// seconds instead, so that a slow machine does not turn a real answer into a time-out.
constexpr std::chrono::milliseconds kLimit{200};

CredentialWorker::Poster MessageThreadPoster()
{
    // callAsync only queues the call and returns; it runs on a later turn of the message loop. An
    // outcome is therefore seen only while something dispatches, which in these tests is
    // TurnUntil.
    return [](std::function<void()> call) { juce::MessageManager::callAsync(std::move(call)); };
}

/** Runs the message loop until the condition holds; false when it did not within the patience (a hang guard, not a measure). */
bool TurnUntil(const std::function<bool()>& condition, int* turns = nullptr)
{
    // A fixed deadline 30,000 ms ahead, so time spent in the condition and in the dispatched calls
    // counts against it too.
    const double end = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    while (!condition() && juce::Time::getMillisecondCounterHiRes() < end)
    {
        // Dispatches for about 5 ms and then looks at the condition again. JUCE allows this on the
        // message thread only, so the tests have to run there.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        if (turns != nullptr)
            ++*turns;
    }
    // Asked once more, so that a condition met during the last turn before the deadline still
    // counts.
    return condition();
}

/** The in-memory store presented as one that may block, so its calls go through the worker's thread. */
class ThreadedMemoryStore final : public platform::CredentialStore
{
public:
    bool IsAvailable() override { return m_Store.IsAvailable(); }
    // The one answer that is not forwarded. The last test shows a plain in-memory store being
    // asked inside the call itself, which would leave no queue and no order to test.
    bool MayBlock() const override { return true; }
    CredentialResult Store(const std::string& s, const std::string& a, const std::string& secret) override
    {
        return m_Store.Store(s, a, secret);
    }
    std::optional<std::string> Find(const std::string& s, const std::string& a, CredentialResult* result) override
    {
        return m_Store.Find(s, a, result);
    }
    CredentialResult Remove(const std::string& s, const std::string& a) override { return m_Store.Remove(s, a); }

private:
    platform::InMemoryCredentialStore m_Store;
};

/** Counts the message loop's turns while it runs. */
class LoopTicks : private juce::Timer
{
public:
    // JUCE fires timers from the message loop, so count moves only while the loop is dispatched
    // and can be read on that thread without a lock.
    LoopTicks() { startTimer(5); }
    ~LoopTicks() override { stopTimer(); }
    int count = 0;

private:
    void timerCallback() override { ++count; }
};
} // namespace

TEST(CredentialWorker, AStoreThatNeverAnswersIsGivenUpOnAtTheLimitWhileTheMessageLoopRuns)
{
    // Shared with the worker, so that the store's counters can still be read once the worker's
    // scope has closed.
    auto store = std::make_shared<HeldCredentialStore>();
    std::vector<CredentialWorker::Outcome> found;
    std::vector<CredentialWorker::Outcome> stored;
    {
        CredentialWorker worker(store, kLimit, MessageThreadPoster());
        LoopTicks ticks;
        // Neither call can have waited for the store: it is held until the end of the test.
        worker.Find("app", "account", [&](const CredentialWorker::Outcome& o) { found.push_back(o); });
        worker.Store("app", "account", "secret", [&](const CredentialWorker::Outcome& o) { stored.push_back(o); });
        EXPECT_TRUE(found.empty() && stored.empty()) << "the answers come through the message loop";

        int turns = 0;
        // An ASSERT because the lines below index found[0] and stored[0], which would be out of
        // range had either outcome not come.
        ASSERT_TRUE(TurnUntil([&] { return !found.empty() && !stored.empty(); }, &turns));
        EXPECT_TRUE(store->IsHolding()) << "given up on by the limit, not by an answer";
        EXPECT_EQ(CredentialResult::timedOut, found[0].result);
        EXPECT_FALSE(found[0].secret.has_value());
        EXPECT_EQ(CredentialResult::timedOut, stored[0].result) << "the call waiting behind it is given up on too";
        EXPECT_GT(ticks.count, 0) << "the message loop's timers ran while the store held its call";
        // A call given up on no longer counts as unanswered, even though the store is still inside
        // it.
        EXPECT_EQ(0, worker.Unanswered());

        // Let go, the store's late answer is dropped; the next call is answered in order after it.
        store->Release();
        std::vector<CredentialWorker::Outcome> after;
        worker.Find("app", "account", [&](const CredentialWorker::Outcome& o) { after.push_back(o); });
        // Turning the loop here also gives the first find's late outcome its chance to arrive: if
        // it were delivered, found would hold 2 entries below instead of 1.
        ASSERT_TRUE(TurnUntil([&] { return !after.empty(); }));
        EXPECT_EQ(CredentialResult::ok, after[0].result);
        EXPECT_EQ(1u, found.size()) << "the late answer never reached the first caller";
        EXPECT_EQ(1u, stored.size());
    }
    EXPECT_EQ(0, store->stores.load()) << "a write whose limit passed while it waited is never made";
    // The find that was given up on had already entered the store, and the one asked after Release
    // makes the second.
    EXPECT_EQ(2, store->finds.load());
}

TEST(CredentialWorker, AnswersComeInTheOrderAskedOnThePostersThread)
{
    CredentialWorker worker(std::make_shared<ThreadedMemoryStore>(), std::chrono::seconds(30), MessageThreadPoster());
    struct Answer
    {
        std::string step;
        CredentialResult result;
        // Holds "-" when the outcome carried no secret, which keeps that apart from an empty one.
        std::string secret;
        bool onMessageThread;
    };
    std::vector<Answer> answers;
    // step is kept as a bare pointer, which holds because the calls below pass string literals.
    auto record = [&answers](const char* step) {
        return [&answers, step](const CredentialWorker::Outcome& o) {
            // The thread is looked up inside the callback, since the question is where the poster
            // ran it and not where the call was made.
            answers.push_back({step, o.result, o.secret.value_or("-"),
                               juce::MessageManager::getInstance()->isThisTheMessageThread()});
        };
    };
    // All seven calls are made before the loop turns once, so answers fills up only during
    // TurnUntil.
    worker.Store("app", "account", "first", record("store"));
    worker.Store("app", "account", "second", record("replace"));
    worker.Find("app", "account", record("find"));
    worker.Remove("app", "account", record("remove"));
    worker.Find("app", "account", record("find again"));
    worker.Remove("app", "account", record("remove again"));
    worker.CheckAvailable(record("check"));
    ASSERT_TRUE(TurnUntil([&] { return answers.size() == 7; }));

    // Followed through one account: the second store replaces the first, so find gives "second";
    // after the removal both a find and another remove answer notFound.
    const std::vector<std::tuple<std::string, CredentialResult, std::string>> expected = {
        {"store", CredentialResult::ok, "-"},          {"replace", CredentialResult::ok, "-"},
        {"find", CredentialResult::ok, "second"},      {"remove", CredentialResult::ok, "-"},
        {"find again", CredentialResult::notFound, "-"}, {"remove again", CredentialResult::notFound, "-"},
        {"check", CredentialResult::ok, "-"}};
    // answers has exactly 7 entries by the ASSERT above, as many as expected, so the index stays
    // in range.
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(std::get<0>(expected[i]), answers[i].step);
        EXPECT_EQ(std::get<1>(expected[i]), answers[i].result) << answers[i].step;
        EXPECT_EQ(std::get<2>(expected[i]), answers[i].secret) << answers[i].step;
        EXPECT_TRUE(answers[i].onMessageThread) << answers[i].step;
    }
}

TEST(CredentialWorker, AStoreThatNeverBlocksIsAskedAtOnceAndADestroyedWorkersAnswersAreDropped)
{
    {
        auto memory = std::make_shared<platform::InMemoryCredentialStore>(false);
        // This poster fails the test if it is called at all, so the outcome has to come from
        // inside Store itself.
        CredentialWorker worker(memory, kLimit, [](std::function<void()>) { ADD_FAILURE() << "nothing is posted"; });
        std::optional<CredentialResult> answer;
        worker.Store("app", "account", "secret", [&](const CredentialWorker::Outcome& o) { answer = o.result; });
        EXPECT_EQ(CredentialResult::unavailable, answer) << "answered before the call returned";
    }
    // An answer posted before the worker went is not delivered after it.
    std::mutex mutex;
    // Declared outside the worker's scope, so the posted call can be run after the worker has
    // gone.
    std::vector<std::function<void()>> posted;
    bool called = false;
    {
        CredentialWorker worker(std::make_shared<ThreadedMemoryStore>(), std::chrono::seconds(30),
                                [&](std::function<void()> call) {
                                    // The worker may post from its own thread while the condition
                                    // below reads the list, so both take the lock.
                                    const std::lock_guard<std::mutex> guard(mutex);
                                    posted.push_back(std::move(call));
                                });
        worker.Find("app", "account", [&](const CredentialWorker::Outcome&) { called = true; });
        // Waits until the outcome has been posted but does not run it, so the worker is destroyed
        // with an answer still on its way.
        ASSERT_TRUE(TurnUntil([&] {
            const std::lock_guard<std::mutex> guard(mutex);
            return !posted.empty();
        }));
    }
    ASSERT_EQ(1u, posted.size());
    // Plays the part of a message loop that reaches the call too late; called is still in scope,
    // so a delivery would show in the check below.
    posted[0]();
    EXPECT_FALSE(called);
}
