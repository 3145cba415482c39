// The credential worker keeps the credential store's waits off the message thread: a store that
// never answers a read is given up on at the time limit while the message loop goes on turning,
// and a write is made in its turn however long the store takes.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "JuceHeader.h"
#include "platform/credentials/CredentialWorker.h"
#include "support/GatedCredentialStore.h"
#include "support/HeldCredentialStore.h"

using platform::CredentialResult;
using platform::CredentialWorker;

namespace
{
constexpr std::chrono::milliseconds kLimit{200};

CredentialWorker::Poster MessageThreadPoster()
{
    return [](std::function<void()> call) { juce::MessageManager::callAsync(std::move(call)); };
}

/** Runs the message loop until the condition holds; false when it did not within the patience (a hang guard, not a measure). */
bool TurnUntil(const std::function<bool()>& condition, int* turns = nullptr)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    while (!condition() && juce::Time::getMillisecondCounterHiRes() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        if (turns != nullptr)
            ++*turns;
    }
    return condition();
}

/** The in-memory store presented as one that may block, so its calls go through the worker's thread. */
class ThreadedMemoryStore final : public platform::CredentialStore
{
public:
    bool IsAvailable() override { return m_Store.IsAvailable(); }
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
    LoopTicks() { startTimer(5); }
    ~LoopTicks() override { stopTimer(); }
    int count = 0;

private:
    void timerCallback() override { ++count; }
};
} // namespace

TEST(CredentialWorker, AStoreThatNeverAnswersIsGivenUpOnAtTheLimitWhileTheMessageLoopRuns)
{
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
        ASSERT_TRUE(TurnUntil([&] { return !found.empty() && worker.Awaited() == 0; }, &turns));
        EXPECT_TRUE(store->IsHolding()) << "given up on by the limit, not by an answer";
        EXPECT_EQ(CredentialResult::timedOut, found[0].result);
        EXPECT_FALSE(found[0].secret.has_value());
        EXPECT_TRUE(stored.empty()) << "the write waiting behind it is not given up on: it may still be made";
        EXPECT_GT(ticks.count, 0) << "the message loop's timers ran while the store held its call";
        EXPECT_EQ(1, worker.Unanswered());

        // Let go, the store's late answer is dropped; the write and the next call are answered in order after it.
        store->Release();
        std::vector<CredentialWorker::Outcome> after;
        worker.Find("app", "account", [&](const CredentialWorker::Outcome& o) { after.push_back(o); });
        ASSERT_TRUE(TurnUntil([&] { return !after.empty(); }));
        EXPECT_EQ(CredentialResult::ok, after[0].result);
        EXPECT_EQ(1u, found.size()) << "the late answer never reached the first caller";
        ASSERT_EQ(1u, stored.size());
        EXPECT_EQ(CredentialResult::ok, stored[0].result) << "the store's own answer";
        EXPECT_EQ(0, worker.Unanswered());
    }
    EXPECT_EQ(1, store->stores.load()) << "a write whose limit passed while it waited is made in its turn";
    EXPECT_EQ(2, store->finds.load());
}

TEST(CredentialWorker, AWriteBehindASlowCallIsMadeInItsTurnAndAnsweredByTheStoreOnly)
{
    // A keyring slow to answer holds the read of the remembered password while the user forgets
    // it and stores another: the reads are given up on at their limit, the writes never.
    auto store = std::make_shared<GatedCredentialStore>();
    store->Put("app", "account", "old");
    store->Shut();
    std::map<std::string, CredentialWorker::Outcome> answers;
    auto record = [&answers](const char* step) {
        return [&answers, step](const CredentialWorker::Outcome& o) { answers.emplace(step, o); };
    };
    {
        CredentialWorker worker(store, kLimit, MessageThreadPoster());
        worker.Find("app", "account", record("read"));
        ASSERT_TRUE(TurnUntil([&] { return store->IsHolding(); }));
        worker.Remove("app", "account", record("forget"));
        worker.Store("app", "other", "new", record("store"));
        worker.Find("app", "account", record("read again"));
        ASSERT_TRUE(TurnUntil([&] { return answers.count("read") + answers.count("read again") == 2 && worker.Awaited() == 0; }));
        EXPECT_EQ(0u, answers.count("forget") + answers.count("store")) << "neither write is reported before it is made";
        EXPECT_EQ(2, worker.Unanswered()) << "both writes are still to be made";

        store->Open();
        ASSERT_TRUE(TurnUntil([&] { return answers.size() == 4; }));
        const std::vector<std::pair<std::string, CredentialResult>> expected = {
            {"read", CredentialResult::timedOut},
            {"read again", CredentialResult::timedOut},
            {"forget", CredentialResult::ok},
            {"store", CredentialResult::ok}};
        for (const auto& [step, result] : expected)
            EXPECT_EQ(result, answers.at(step).result) << step;
        EXPECT_FALSE(answers.at("read").secret.has_value()) << "the late answer is dropped";
        EXPECT_EQ(0, worker.Unanswered());
    }
    EXPECT_EQ((std::vector<std::string>{"find", "remove", "store"}), store->Calls())
        << "the writes are made in the order asked; the read nobody waits for any more is not";
    EXPECT_FALSE(store->Peek("app", "account").has_value()) << "the password is forgotten";
    EXPECT_EQ("new", store->Peek("app", "other").value_or(""));
}

TEST(CredentialWorker, AWriteStillWaitingWhenTheWorkerGoesIsMadeAfterIt)
{
    // The program quits while a removal waits behind a slow read: the worker lets the thread
    // that destroys it go at its bound, and its own thread still forgets the password.
    auto store = std::make_shared<GatedCredentialStore>();
    store->Put("app", "account", "old");
    store->Shut();
    bool called = false;
    auto worker = std::make_unique<CredentialWorker>(store, kLimit, MessageThreadPoster());
    worker->Find("app", "account", [&](const CredentialWorker::Outcome&) { called = true; });
    ASSERT_TRUE(TurnUntil([&] { return store->IsHolding(); }));
    worker->Remove("app", "account", [&](const CredentialWorker::Outcome&) { called = true; });
    worker->CheckAvailable([&](const CredentialWorker::Outcome&) { called = true; });
    worker.reset();

    store->Open();
    ASSERT_TRUE(TurnUntil([&] { return store->Calls().size() >= 2; }));
    EXPECT_EQ((std::vector<std::string>{"find", "remove"}), store->Calls()) << "the write is made, the read is not";
    EXPECT_FALSE(store->Peek("app", "account").has_value());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(called) << "nothing is answered after the worker went";
}

TEST(CredentialWorker, AnswersComeInTheOrderAskedOnThePostersThread)
{
    CredentialWorker worker(std::make_shared<ThreadedMemoryStore>(), std::chrono::seconds(30), MessageThreadPoster());
    struct Answer
    {
        std::string step;
        CredentialResult result;
        std::string secret;
        bool onMessageThread;
    };
    std::vector<Answer> answers;
    auto record = [&answers](const char* step) {
        return [&answers, step](const CredentialWorker::Outcome& o) {
            answers.push_back({step, o.result, o.secret.value_or("-"),
                               juce::MessageManager::getInstance()->isThisTheMessageThread()});
        };
    };
    worker.Store("app", "account", "first", record("store"));
    worker.Store("app", "account", "second", record("replace"));
    worker.Find("app", "account", record("find"));
    worker.Remove("app", "account", record("remove"));
    worker.Find("app", "account", record("find again"));
    worker.Remove("app", "account", record("remove again"));
    worker.CheckAvailable(record("check"));
    ASSERT_TRUE(TurnUntil([&] { return answers.size() == 7; }));

    const std::vector<std::tuple<std::string, CredentialResult, std::string>> expected = {
        {"store", CredentialResult::ok, "-"},          {"replace", CredentialResult::ok, "-"},
        {"find", CredentialResult::ok, "second"},      {"remove", CredentialResult::ok, "-"},
        {"find again", CredentialResult::notFound, "-"}, {"remove again", CredentialResult::notFound, "-"},
        {"check", CredentialResult::ok, "-"}};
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
        CredentialWorker worker(memory, kLimit, [](std::function<void()>) { ADD_FAILURE() << "nothing is posted"; });
        std::optional<CredentialResult> answer;
        worker.Store("app", "account", "secret", [&](const CredentialWorker::Outcome& o) { answer = o.result; });
        EXPECT_EQ(CredentialResult::unavailable, answer) << "answered before the call returned";
    }
    // An answer posted before the worker went is not delivered after it.
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    bool called = false;
    {
        CredentialWorker worker(std::make_shared<ThreadedMemoryStore>(), std::chrono::seconds(30),
                                [&](std::function<void()> call) {
                                    const std::lock_guard<std::mutex> guard(mutex);
                                    posted.push_back(std::move(call));
                                });
        worker.Find("app", "account", [&](const CredentialWorker::Outcome&) { called = true; });
        ASSERT_TRUE(TurnUntil([&] {
            const std::lock_guard<std::mutex> guard(mutex);
            return !posted.empty();
        }));
    }
    ASSERT_EQ(1u, posted.size());
    posted[0]();
    EXPECT_FALSE(called);
}

TEST(CredentialWorker, AnAnswerOnItsWayToTheMessageThreadIsStillAwaited)
{
    // The answers are kept in hand here and delivered when the test says, as a busy message
    // loop delivers them late: one who waits for the store's answers (the account before a
    // login) must not stop waiting before the answer has reached its callback.
    std::mutex handMutex;
    std::vector<std::function<void()>> inHand;
    const CredentialWorker::Poster holdingPoster = [&](std::function<void()> call) {
        const std::lock_guard<std::mutex> guard(handMutex);
        inHand.push_back(std::move(call));
    };
    const auto held = [&] {
        const std::lock_guard<std::mutex> guard(handMutex);
        return inHand.size();
    };
    const auto deliver = [&] {
        std::vector<std::function<void()>> calls;
        {
            const std::lock_guard<std::mutex> guard(handMutex);
            calls.swap(inHand);
        }
        for (auto& call : calls)
            call();
    };

    const struct
    {
        const char* name;
        bool holdStore;
    } rows[] = {{"a read given up at its limit", true}, {"a read answered by the store", false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto store = std::make_shared<HeldCredentialStore>();
        if (!row.holdStore)
            store->Release();
        std::vector<CredentialWorker::Outcome> found;
        {
            CredentialWorker worker(store, kLimit, holdingPoster);
            worker.Find("app", "account", [&](const CredentialWorker::Outcome& o) { found.push_back(o); });
            ASSERT_TRUE(TurnUntil([&] { return held() == 1; }));
            EXPECT_TRUE(found.empty());
            EXPECT_EQ(1, worker.Awaited()) << "answered, not yet delivered";
            deliver();
            ASSERT_EQ(1u, found.size());
            EXPECT_EQ(row.holdStore ? CredentialResult::timedOut : CredentialResult::ok, found[0].result);
            EXPECT_EQ(0, worker.Awaited());
            store->Release();
        }
        deliver(); // a late answer of the held store, dropped with its worker
        EXPECT_EQ(1u, found.size());
    }
}
