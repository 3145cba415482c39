// The in-process log: queueing from any thread, delivery five per tick, the elapsed-time clock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/log/SLog.h"
#include "foundation/time/STimer.h"

namespace
{
// The base class registers the object on construction and unregisters it on destruction, so
// declaring one is enough to listen. Both vectors grow together, so texts[i] and types[i] describe
// the same message.
class Recorder : public SLogListener
{
public:
    void OnLogMessage(const SLogMessage& message) override
    {
        texts.push_back(message.GetMessage());
        types.push_back(message.GetType());
    }
    std::vector<SString> texts;
    std::vector<eLogType> types;
};

void DrainLog()
{
    // The log is shared by the whole process, so each test empties it before creating its
    // listeners; otherwise leftovers would show up in their records. One call delivers at most
    // five messages, hence the loop, which ends only once listeners stop logging new ones.
    while (SLog::Get()->GetPendingCount() > 0)
        SLog::Get()->DoPeriodicAction();
}
} // namespace

TEST(SLogTest, DeliversFiveMessagesPerTickInOrder)
{
    DrainLog();
    Recorder first, second;
    // Seven messages need two ticks, five and then two; the third tick below finds nothing and
    // adds nothing.
    for (long i = 1; i <= 7; ++i)
        SLog::Get()->Log(SString(i), eLogInformation);

    SLog::Get()->DoPeriodicAction();
    EXPECT_EQ(first.texts, (std::vector<SString>{u"1", u"2", u"3", u"4", u"5"}));
    EXPECT_EQ(second.texts, first.texts);
    SLog::Get()->DoPeriodicAction();
    EXPECT_EQ(first.texts.size(), 7u);
    EXPECT_EQ(first.texts.back(), u"7");
    SLog::Get()->DoPeriodicAction();
    EXPECT_EQ(first.texts.size(), 7u);

    // Unknown types pass through unchanged.
    SLog::Get()->Log(u"odd", eLogType(42));
    DrainLog();
    EXPECT_EQ(first.types.back(), eLogType(42));
}

TEST(SLogTest, RegistrationIsUniqueAndEndsWithTheListener)
{
    DrainLog();
    Recorder* kept = nullptr;
    {
        Recorder listener;
        kept = &listener;
        EXPECT_FALSE(SLog::Get()->Register(&listener)); // registered by its constructor
        EXPECT_TRUE(SLog::Get()->UnRegister(&listener));
        EXPECT_FALSE(SLog::Get()->UnRegister(&listener));
        EXPECT_TRUE(SLog::Get()->Register(&listener));
    }
    EXPECT_FALSE(SLog::Get()->UnRegister(kept)); // the destructor unregistered it
}

TEST(SLogTest, ListenersMayLogAndLeaveDuringDelivery)
{
    DrainLog();
    class Echo : public SLogListener
    {
    public:
        void OnLogMessage(const SLogMessage& message) override
        {
            // The text is tested so that the reply does not trigger another reply, which would
            // keep DrainLog looping.
            if (message.GetMessage() == u"ping")
                SLog::Get()->Log(u"pong", eLogInformation);
        }
    };
    class Quitter : public SLogListener
    {
    public:
        explicit Quitter(Recorder* victim) : victim(victim) {}
        void OnLogMessage(const SLogMessage&) override { SLog::Get()->UnRegister(victim); }
        Recorder* victim;
    };
    Echo echo;
    Recorder late;
    Quitter quitter(&late); // registered after `late`: `late` hears the first message only
    SLog::Get()->Log(u"ping", eLogInformation);
    SLog::Get()->Log(u"second", eLogInformation);
    DrainLog();
    // A message reaches listeners in the order they registered, so `late` gets ping before quitter
    // removes it, and misses both second and pong.
    EXPECT_EQ(late.texts, std::vector<SString>{u"ping"});
    EXPECT_EQ(SLog::Get()->GetPendingCount(), 0u);
}

TEST(SLogTest, MessagesFromManyThreadsAllArrive)
{
    DrainLog();
    Recorder recorder;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i)
                SLog::Get()->Log(u"worker", eLogError);
        });
    for (std::thread& thread : threads)
        thread.join();
    // Logging only queues: all 4 * 250 messages are still pending after the joins, and recorder
    // gets them on this thread during the drain.
    EXPECT_EQ(SLog::Get()->GetPendingCount(), 1000u);
    DrainLog();
    EXPECT_EQ(recorder.texts.size(), 1000u);
}

TEST(SLogTest, ElapsedTimeIsMeasuredFromTheLastRestart)
{
    DrainLog();
    double now = 100.0;
    STimer::ScopedClock clock([&now] { return now; });
    Recorder recorder;
    SLog::Get()->Log(SString(), eLogRestartClock); // restarts only
    EXPECT_EQ(SLog::Get()->GetPendingCount(), 0u);
    now += 1.25;
    SLog::Get()->Log(u"loaded", eLogElapsedTime);
    SLog::Get()->Log(u"mark", eLogRestartClock); // restarts and is queued as it is
    now += 0.0004;
    SLog::Get()->Log(u"again", eLogElapsedTime);
    DrainLog();
    // The mark restarted the clock at 101.25, so the last message measures 0.0004 seconds, shown
    // as 0.000 with three decimals; without that restart it would read 1.250.
    EXPECT_EQ(recorder.texts, (std::vector<SString>{u"loaded 1.250 sec", u"mark", u"again 0.000 sec"}));
    EXPECT_EQ(recorder.types[1], eLogRestartClock);
}
