#pragma once
// The thread that reads the session ahead of playback into the mixer's four input rings.

#include <atomic>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "engine/threads/CEngineThread.h"
#include "engine/threads/RingBuffer.h"

class CAudioSession;

/**
    Reads the sessions block by block (CAudioSession::readSamples) into four input rings; each
    session's channels are counted and read under one hold of its lock, so that a layout
    changed under that lock (a pan spreading a mono track) is read whole or not at all. The
    rings are visited in the order 0, 1, 2, 3, 0, ...: an empty ring gets one block (a whole
    ring's worth, fewer frames at the session's end) and the data event (see setDataEvent) is
    signalled; the ring that holds the session's last frames gets the end mark, after them. A
    ring still holding frames makes the thread wait on the reader event, which the consumer
    signals after emptying a ring. The thread ends by itself once it has read the whole session.

    Each ring has this thread as its only producer and one consumer; a relocation stops the
    thread before it clears the rings.
*/
class CSessionFileReadThread : public CEngineThread
{
public:
    /** The number of input rings. */
    static constexpr int kRings = 4;

    /**
        A thread of that name reading the sessions into rings[0 .. 3], woken by event; with
        individualTracks, group tracks deliver their children's channels one after another.
    */
    CSessionFileReadThread(const juce::String& name, std::vector<CAudioSession*>& sessions, juce::WaitableEvent& event,
                           RingBuffer<float>** rings, bool individualTracks);
    ~CSessionFileReadThread() override;

    /**
        Makes the scratch of channels × size frames (size is the rings' capacity), puts the
        read position back to 0 and gives every session the block size. Only while the thread
        does not run. Always true.
    */
    bool AllocateBuffers(int channels, int size);
    /** Frees the scratch and puts the read position back to 0. */
    void DestroyBuffers();

    /**
        Restarts the reading at position: unless force is set, nothing happens (false) when
        position is the read position or the position last asked for. Otherwise the thread is
        stopped, the four rings cleared and the thread started again from position; true.
    */
    bool setCurrentSamplePosition(juce::uint64 position, bool force);

    /**
        The event the thread signals each time a ring gained frames (or its end mark) and when
        it ends: its consumer waits on it. Without one, the reader event is signalled instead.
        Only while the thread does not run.
    */
    void setDataEvent(juce::WaitableEvent* event) noexcept { m_dataEvent = event; }

    /** The next session sample the thread reads. */
    juce::uint64 readPosition() const noexcept { return m_readPosition.load(); }

    void run() override;

private:
    // Stops the thread: asks it to exit, wakes it, and waits for its end (waking it again every 10 ms).
    void stopReading();

    RingBuffer<float>** m_rings;
    std::unique_ptr<juce::AudioBuffer<float>> m_scratch;
    std::vector<float*> m_channelPointers;
    unsigned m_channels = 0;
    juce::int64 m_blockSize = 0;
    std::atomic<juce::uint64> m_readPosition{0};
    std::atomic<juce::uint64> m_lastRequested{~juce::uint64{0}};
    juce::WaitableEvent* m_event;
    juce::WaitableEvent* m_dataEvent = nullptr;
    std::vector<CAudioSession*>* m_sessions;
    bool m_individualTracks;
};
