#include <chrono>
#include <thread>

#include "engine/EngineFixture.h"
#include "engine/threads/CSessionFileReadThread.h"

namespace
{
constexpr unsigned kRingSize = 2048;

// Waits until the condition holds; false after a generous time, so a fault fails the test
// instead of hanging it.
template <typename Condition>
bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

/** A session of a mono and a stereo track, the mixer's four input rings and its reader event. */
class ReaderThreadTest : public EngineTest
{
protected:
    void SetUp() override
    {
        int error = 0;
        ASSERT_TRUE(m_Session.setSampleRate(48000, error));
        const std::string mono = Write("m.wav", AudioFileKind::Wav, 48000, 1, 20000);
        const std::string stereo = Write("s.wav", AudioFileKind::Wav, 44100, 2, 15000, SineSignal(44100, 300.0));
        AddRegion(*m_Session.createTrack(nullptr), mono, 0, 0, 20000);
        AddRegion(*m_Session.createTrack(nullptr), stereo, 8000, 0, 15000);
        m_Sessions.push_back(&m_Session);
        for (auto& ring : m_Storage)
        {
            ring = std::make_unique<RingBuffer<float>>(static_cast<unsigned short>(m_Session.numChannels()), kRingSize);
            m_Rings.push_back(ring.get());
        }
        m_Thread = std::make_unique<CSessionFileReadThread>("SessionFileReadThread", m_Sessions, m_Event, m_Rings.data(), false);
        m_Thread->AllocateBuffers(static_cast<int>(m_Rings[0]->numChannels()), static_cast<int>(m_Rings[0]->capacity()));
    }

    void TearDown() override { m_Thread.reset(); }

    // Consumes the rings in the order 0, 1, 2, 3, 0, ... as the mixer does, waking the reader
    // after each; everything read until a ring carries the end mark.
    Block Consume(long expected)
    {
        Block out(m_Session.numChannels(), expected + kRingSize, 9.0f);
        std::vector<float*> at(out.pointers.size());
        long done = 0;
        for (int i = 0;; i = (i + 1) % 4)
        {
            RingBuffer<float>& ring = *m_Rings[static_cast<size_t>(i)];
            // The mark follows the frames: a full last ring may be taken before its mark came,
            // which then shows on the ring behind.
            const RingBuffer<float>& behind = *m_Rings[static_cast<size_t>((i + 3) % 4)];
            bool ended = false;
            if (!WaitFor([&] {
                    ended = done > 0 && behind.isEnd();
                    return ring.available() == ring.capacity() || ring.isEnd() || ended;
                }))
            {
                ADD_FAILURE() << "ring " << i << " neither filled nor marked as the end";
                break;
            }
            if (ended && ring.available() == 0)
                break;
            const bool end = ring.isEnd();
            for (size_t c = 0; c < at.size(); ++c)
                at[c] = out.pointers[c] + done;
            done += static_cast<long>(ring.read(at.data(), ring.capacity()));
            m_Event.signal();
            if (end || done >= expected + static_cast<long>(kRingSize))
                break;
        }
        m_Consumed = done;
        return out;
    }

    std::vector<CAudioSession*> m_Sessions;
    std::unique_ptr<RingBuffer<float>> m_Storage[4];
    std::vector<RingBuffer<float>*> m_Rings;
    juce::WaitableEvent m_Event;
    std::unique_ptr<CSessionFileReadThread> m_Thread;
    long m_Consumed = 0;
};

TEST_F(ReaderThreadTest, FillsTheFourRingsAheadAndWaitsForTheConsumer)
{
    EXPECT_EQ(kRingSize, m_Session.blockSize()) << "the session reads a ring's worth per pass";
    ASSERT_TRUE(m_Thread->setCurrentSamplePosition(0, true));
    ASSERT_TRUE(WaitFor([&] {
        for (const auto* ring : m_Rings)
            if (ring->available() != ring->capacity())
                return false;
        return true;
    }));
    // Four full rings and the thread waiting: it has read exactly four blocks.
    EXPECT_EQ(4u * kRingSize, m_Thread->readPosition());
    EXPECT_TRUE(m_Thread->isThreadRunning());
    for (const auto* ring : m_Rings)
        EXPECT_FALSE(ring->isEnd());
}

TEST_F(ReaderThreadTest, TheRingsCarryTheSessionInOrderAndMarkItsEnd)
{
    const long length = static_cast<long>(m_Session.numSamples());
    ASSERT_EQ(8000 + 16326, length);
    // What the session gives when it is read directly, block by block.
    const Block direct = ReadSession(m_Session, 0, length, kRingSize);
    m_Session.resetPlayback(0);

    ASSERT_TRUE(m_Thread->setCurrentSamplePosition(0, true));
    const Block streamed = Consume(length);
    EXPECT_EQ(length, m_Consumed) << "the last ring holds only the session's last frames";
    for (unsigned c = 0; c < 3; ++c)
        for (long k = 0; k < length; ++k)
            ASSERT_EQ(direct.at(c, k), streamed.at(c, k)) << "channel " << c << " frame " << k;
    ASSERT_TRUE(WaitFor([&] { return !m_Thread->isThreadRunning(); })) << "the thread ends after the session";
}

TEST_F(ReaderThreadTest, RelocatingClearsTheRingsAndReadsFromTheNewPosition)
{
    ASSERT_TRUE(m_Thread->setCurrentSamplePosition(0, true));
    ASSERT_TRUE(WaitFor([&] { return m_Rings[3]->available() == kRingSize; }));
    // The position it was asked for, without force: nothing changes.
    EXPECT_FALSE(m_Thread->setCurrentSamplePosition(0, false));
    EXPECT_EQ(kRingSize, m_Rings[0]->available());

    const juce::uint64 from = 10000;
    const long length = static_cast<long>(m_Session.numSamples() - from);
    ASSERT_TRUE(m_Thread->setCurrentSamplePosition(from, false));
    const Block streamed = Consume(length);
    EXPECT_EQ(length, m_Consumed);
    EXPECT_NEAR(Staircase(static_cast<long>(from), 0), streamed.at(0, 0), 1e-4);
    EXPECT_NEAR(Staircase(static_cast<long>(from) + 5000, 0), streamed.at(0, 5000), 1e-4);
}

TEST_F(ReaderThreadTest, ASessionEndingOnAFullRingMarksThatRing)
{
    // Two whole rings are left from here: the second carries the session's last frames.
    const juce::uint64 from = m_Session.numSamples() - 2 * kRingSize;
    m_Session.resetPlayback(from);
    const Block direct = ReadSession(m_Session, from, 2 * kRingSize, kRingSize);
    m_Session.resetPlayback(from);

    ASSERT_TRUE(m_Thread->setCurrentSamplePosition(from, true));
    const Block streamed = Consume(2 * kRingSize);
    EXPECT_EQ(static_cast<long>(2 * kRingSize), m_Consumed);
    EXPECT_TRUE(m_Rings[1]->isEnd());
    EXPECT_FALSE(m_Rings[0]->isEnd());
    for (unsigned c = 0; c < 3; ++c)
        for (long k = 0; k < static_cast<long>(2 * kRingSize); ++k)
            ASSERT_EQ(direct.at(c, k), streamed.at(c, k)) << "channel " << c << " frame " << k;
}

// A pan that spreads the mono track over two channels widens the session beyond the scratch,
// and it changes under the session's lock while the reader reads, as a pan edit does while
// playing. Each pass must see one layout from counting its channels to reading them: a pass
// that counted the narrow layout and then read the wide one writes a channel the scratch does
// not have. The reader ends at the wide layout (the mixer lays out its rings again then), so
// every round starts it again; what the rings carried is always the narrow session's sound.
TEST_F(ReaderThreadTest, AChannelLayoutChangedWhileReadingIsReadWholeOrNotAtAll)
{
    const long length = static_cast<long>(m_Session.numSamples());
    const Block direct = ReadSession(m_Session, 0, length, kRingSize);
    CAudioTrack& mono = *m_Session.getTrack(0);
    auto spread = [&](bool wide) {
        const juce::ScopedLock lock(m_Session.getLock());
        mono.destroyPanCurve();
        if (wide)
            mono.panCurve().addPoint(0, -0.5f);
        mono.setNumChannels();
    };
    spread(true);
    ASSERT_EQ(4u, m_Session.numChannels()) << "wider than the scratch";
    spread(false);

    Block streamed(3, length + static_cast<long>(kRingSize), 9.0f);
    std::vector<float*> at(3);
    constexpr int kRounds = 400;
    for (int round = 0; round < kRounds; ++round)
    {
        m_Session.resetPlayback(0);
        ASSERT_TRUE(m_Thread->setCurrentSamplePosition(0, true));
        long done = 0;
        // The rings are taken in order as they fill; the reader ends at the session's end or
        // at the first pass that saw the wide layout, after which nothing more comes. The
        // layout changes once the first ring came, so that every round reads something.
        for (int i = 0;;)
        {
            if (done > 0)
            {
                spread(true);
                spread(false);
            }
            RingBuffer<float>& ring = *m_Rings[static_cast<size_t>(i)];
            const bool running = m_Thread->isThreadRunning();
            if (ring.available() == ring.capacity() || ring.isEnd() || (!running && ring.available() > 0))
            {
                for (size_t c = 0; c < at.size(); ++c)
                    at[c] = streamed.pointers[c] + done;
                done += static_cast<long>(ring.read(at.data(), ring.capacity()));
                m_Event.signal();
                i = (i + 1) % 4;
                continue;
            }
            if (!running)
                break;
        }
        ASSERT_GE(done, static_cast<long>(kRingSize)) << "round " << round;
        ASSERT_LE(done, length) << "round " << round;
        for (unsigned c = 0; c < 3; ++c)
            for (long k = 0; k < done; ++k)
                ASSERT_EQ(direct.at(c, k), streamed.at(c, k)) << "round " << round << " channel " << c << " frame " << k;
    }
}
