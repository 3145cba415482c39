#include "engine/threads/CSessionFileReadThread.h"

#include <algorithm>

#include "engine/session/CAudioSession.h"

using juce::uint64;

namespace
{
constexpr uint64 kNone = ~uint64{0};
} // namespace

CSessionFileReadThread::CSessionFileReadThread(const juce::String& name, std::vector<CAudioSession*>& sessions,
                                               juce::WaitableEvent& event, RingBuffer<float>** rings, bool individualTracks)
    : CEngineThread(name), m_rings(rings), m_event(&event), m_sessions(&sessions), m_individualTracks(individualTracks)
{
}

CSessionFileReadThread::~CSessionFileReadThread()
{
    stopReading();
    DestroyBuffers();
}

bool CSessionFileReadThread::AllocateBuffers(int channels, int size)
{
    m_scratch = std::make_unique<juce::AudioBuffer<float>>(std::max(channels, 0), std::max(size, 0));
    m_channels = static_cast<unsigned>(std::max(channels, 0));
    m_blockSize = std::max(size, 0);
    m_channelPointers.assign(m_channels, nullptr);
    m_readPosition = 0;
    for (CAudioSession* session : *m_sessions)
        session->setBlockSize(static_cast<unsigned>(m_blockSize));
    return true;
}

void CSessionFileReadThread::DestroyBuffers()
{
    m_scratch.reset();
    m_channelPointers.clear();
    m_readPosition = 0;
}

void CSessionFileReadThread::stopReading()
{
    if (!isThreadRunning())
        return;
    signalThreadShouldExit();
    m_event->signal();
    // The wait ends with the thread; the wake is repeated should the thread have taken the first.
    while (!waitForThreadToExit(10))
        m_event->signal();
}

bool CSessionFileReadThread::setCurrentSamplePosition(juce::uint64 position, bool force)
{
    if (!force && (position == m_readPosition.load() || position == m_lastRequested.load()))
        return false;
    stopReading();
    m_readPosition = position;
    m_lastRequested = position;
    for (int i = 0; i < kRings; ++i)
        m_rings[i]->clear();
    startThread();
    return true;
}

void CSessionFileReadThread::run()
{
    if (m_scratch == nullptr || m_blockSize <= 0)
    {
        m_lastRequested = kNone;
        return;
    }
    uint64 total = 0;
    for (CAudioSession* session : *m_sessions)
    {
        const juce::ScopedLock lock(session->getLock());
        total = std::max(total, session->numSamples());
    }

    const long length = static_cast<long>(m_scratch->getNumSamples());
    int i = 0;
    while (m_readPosition.load() < total && !threadShouldExit())
    {
        RingBuffer<float>& ring = *m_rings[i];
        if (ring.available() != 0)
        {
            // The consumer has not emptied this ring yet: it signals the event when it has.
            m_event->wait(-1);
            continue;
        }

        m_scratch->clear();
        long produced = 0;
        bool ended = false;
        unsigned offset = 0;
        for (CAudioSession* session : *m_sessions)
        {
            // The layout is counted and read under one hold of the session's lock: a pan or
            // track edit changes the channels under that lock, so the pass never reads more
            // channels than it laid out pointers for.
            const juce::ScopedLock lock(session->getLock());
            const unsigned channels = m_individualTracks ? session->numChannelsIndividualTracks() : session->numChannels();
            long got = 0;
            int err = 0;
            long made = 0;
            // A session wider than the scratch left over (its tracks changed since the
            // buffers were made) is not read: it stays silent until the mixer reallocates.
            if (offset + channels <= m_channels)
            {
                for (unsigned c = 0; c < channels; ++c)
                    m_channelPointers[c] = m_scratch->getWritePointer(static_cast<int>(offset + c));
                made = session->readSamples(m_readPosition.load(), m_channelPointers.data(), length, got, err,
                                            m_individualTracks);
            }
            produced = std::max(produced, made);
            ended = made < length;
            offset += channels;
        }
        if (produced <= 0)
        {
            // The sessions became shorter than they were: nothing is left to read. The empty
            // ring carries the end mark, so that its consumer learns that the session ended.
            ring.setEnd(true);
            break;
        }
        if (produced < length)
            m_scratch->clear(static_cast<int>(produced), static_cast<int>(length - produced));

        m_readPosition = m_readPosition.load() + static_cast<uint64>(produced);
        ring.write(m_scratch->getArrayOfReadPointers(), static_cast<unsigned>(produced));
        // A session whose length is a whole number of blocks ends on a full block: that ring
        // carries its last frames all the same. The mark follows the frames, so a consumer
        // that sees it sees all of them.
        ring.setEnd(ended || m_readPosition.load() >= total);
        if (m_dataEvent != nullptr)
            m_dataEvent->signal();
        else
            m_event->signal();
        i = (i + 1) % kRings;
    }
    m_lastRequested = kNone;
    if (m_dataEvent != nullptr)
        m_dataEvent->signal();
}
