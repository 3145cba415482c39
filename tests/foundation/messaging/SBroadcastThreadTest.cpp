// Worker threads post queued messages while the main thread flushes the queue: every message
// arrives exactly once, on the main thread, and each flush delivers in queue order.
#include "support/BroadcastFixture.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>

namespace
{
using BroadcastThreadTest = BroadcastFixture;

constexpr int kWorkers = 4;
constexpr std::uintptr_t kPostsPerWorker = 3000;
constexpr eBroadcastMessage kNumbers[] = {kMsgStatusMessage, kMsgFileImported, kMsgWaveLoadStatusChange,
                                          kMsgWaveDataLoaded, kMsgAsyncBrowserCompleted};

/** Records each delivery with the flush it happened in and the thread it ran on. */
class DeliveryLog : public SMessageListener
{
public:
    struct Delivery
    {
        SBroadcastMessage message;
        int flush;
        std::thread::id thread;
    };

    bool OnMessage(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2) override
    {
        m_Deliveries.push_back({{msg, id, p1, p2}, m_nFlush, std::this_thread::get_id()});
        return true;
    }

    int m_nFlush = 0;
    std::vector<Delivery> m_Deliveries;
};

TEST_F(BroadcastThreadTest, WorkerPostsReachTheMainThreadOnceInOrder)
{
    DeliveryLog log;
    SBroadcast& broadcaster = Broadcaster();
    std::vector<SMessageId> senders(kWorkers);
    std::atomic<int> running{kWorkers};
    std::atomic<bool> stopChurn{false};

    // Each post carries its worker (the id) and its sequence number (the first parameter), so
    // no two posts are equal and each can be found again.
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (std::uintptr_t i = 1; i <= kPostsPerWorker; ++i)
                broadcaster.Broadcast(kNumbers[(i + static_cast<std::uintptr_t>(w)) % std::size(kNumbers)],
                                      &senders[static_cast<std::size_t>(w)], reinterpret_cast<void*>(i),
                                      nullptr);
            --running;
        });
    // Listeners come and go on another thread meanwhile (registration takes only the listener lock).
    std::thread churn([&] {
        while (!stopChurn)
            auto passing = std::make_unique<SMessageListener>();
    });

    const std::thread::id mainThread = std::this_thread::get_id();
    while (running > 0 || broadcaster.GetQueueCount() > 0)
    {
        ++log.m_nFlush;
        broadcaster.BroadcastAllWaiting();
        std::this_thread::yield();
    }
    for (std::thread& worker : workers)
        worker.join();
    stopChurn = true;
    churn.join();
    broadcaster.BroadcastAllWaiting();

    ASSERT_EQ(log.m_Deliveries.size(), kWorkers * kPostsPerWorker);
    std::map<std::pair<SMessageId*, int>, std::uintptr_t> lastSequence;   // per worker and number
    std::map<std::pair<SMessageId*, std::uintptr_t>, int> seen;
    for (std::size_t k = 0; k < log.m_Deliveries.size(); ++k)
    {
        const DeliveryLog::Delivery& d = log.m_Deliveries[k];
        EXPECT_EQ(d.thread, mainThread);
        const auto sequence = reinterpret_cast<std::uintptr_t>(d.message.m_pParam1);
        ++seen[{d.message.m_pId, sequence}];
        // Posts of one number keep their arrival order, across flushes and within one.
        std::uintptr_t& last = lastSequence[{d.message.m_pId, d.message.m_Message}];
        EXPECT_LT(last, sequence);
        last = sequence;
        // Within one flush the numbers never decrease.
        if (k > 0 && log.m_Deliveries[k - 1].flush == d.flush)
        {
            EXPECT_LE(log.m_Deliveries[k - 1].message.m_Message, d.message.m_Message);
        }
    }
    EXPECT_EQ(seen.size(), kWorkers * kPostsPerWorker);
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const auto& entry) { return entry.second == 1; }));
}
} // namespace
