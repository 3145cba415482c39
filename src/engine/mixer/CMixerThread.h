#pragma once
// The thread that mixes the session's channels from the input rings into the output rings.

#include <array>
#include <functional>
#include <vector>

#include "JuceHeader.h"
#include "engine/threads/CEngineThread.h"
#include "engine/threads/RingBuffer.h"

class CMixer;

/**
    "MixerThread": takes input ring i once the reader has filled it (or marked its last,
    shorter block), waits under the mixer's lock until output ring k is empty, mixes every
    frame of the session's channels into the stereo pair (a stereo track adds its two channels,
    a mono track half of its channel to both sides, other channel counts nothing; soloed tracks
    only while one is soloed, else the unmuted ones), applies the master volume, converts to
    the device rate when the mixer does, writes ring k and marks it ready, then wakes the
    reader and moves on to the next rings. While it has nothing to do it waits on the events
    its neighbours signal when a ring gains data (the mixer's input-ready event) or room (the
    drained event): it never spins and never sleeps while work waits.

    When converting, every copy is bounded by the buffers as built: an input ring is taken in
    part when the converters' input cannot hold all of it (the rest comes next), a pass
    converts at most an output ring's capacity, and after the session's last frames the
    converters are flushed into as many rings as their held frames need.
*/
class CMixerThread : public CEngineThread
{
public:
    /** Frames beyond an input ring that the converters' input may hold from one pass to the next. */
    static constexpr int kConverterSlack = 4096;

    explicit CMixerThread(CMixer& mixer);
    ~CMixerThread() override;

    void run() override;

    /**
        Called on the mixer thread once a pass has read input ring `ring`, before it is judged
        whether the read emptied the ring, with the ring and the event that wakes its producer
        (the reader); for tests, which have the ring refilled at that point as the reader may.
        Set it only while no mixer thread runs; empty, nothing is called.
    */
    static std::function<void(int ring, RingBuffer<float>& input, juce::WaitableEvent& producer)> s_readHook;

private:
    struct TrackLayout
    {
        int channels = 0;
        bool mute = false;
        bool solo = false;
    };

    // The tracks' channels, mute and solo now, taken under the session lock.
    void takeLayout();
    // Mixes n frames of the input block into m_left / m_right.
    void mix(int n);
    // Converts the mixed frames waiting in m_pending into m_converted, at most room frames; with
    // last the converters also give what their filters hold, and m_flushed tells when they
    // have given all of it. The number of converted frames.
    int convert(int room, bool last);
    // Whether input ring i can be taken now.
    static bool inputReady(const RingBuffer<float>& ring);

    CMixer& m_mixer;
    std::vector<TrackLayout> m_layout;
    juce::AudioBuffer<float> m_input;
    std::vector<float*> m_inputPointers;
    std::vector<float> m_left;
    std::vector<float> m_right;
    // Mixed frames the converters have not taken yet (room for an input ring and
    // kConverterSlack more), and what they made (an output ring's capacity).
    std::array<std::vector<float>, 2> m_pending;
    int m_pendingFrames = 0;
    bool m_flushed = false;
    std::array<std::vector<float>, 2> m_converted;
};
