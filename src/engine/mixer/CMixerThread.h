#pragma once
// The thread that mixes the session's channels from the input rings into the output rings.

#include <array>
#include <vector>

#include "JuceHeader.h"
#include "engine/threads/RingBuffer.h"

class CMixer;

/**
    "MixerThread": takes input ring i once the reader has filled it (or marked its last,
    shorter block), waits under the mixer's lock until output ring k is empty, mixes every
    frame of the session's channels into the stereo pair (a stereo track adds its two channels,
    a mono track half of its channel to both sides, other channel counts nothing; soloed tracks
    only while one is soloed, else the unmuted ones), applies the master volume, converts to
    the device rate when the mixer does, writes ring k and marks it ready, then wakes the
    reader and moves on to the next rings. While it has nothing to do it waits on the drained
    event or, for the reader, in short waits on its own event: it never spins.
*/
class CMixerThread : public juce::Thread
{
public:
    explicit CMixerThread(CMixer& mixer);
    ~CMixerThread() override;

    void run() override;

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
    // Converts the mixed frames; the number of converted frames in m_converted.
    int convert(int n, bool last);
    // Whether input ring i can be taken now.
    static bool inputReady(const RingBuffer<float>& ring);

    CMixer& m_mixer;
    std::vector<TrackLayout> m_layout;
    juce::AudioBuffer<float> m_input;
    std::vector<float*> m_inputPointers;
    std::vector<float> m_left;
    std::vector<float> m_right;
    // Mixed frames the converters have not taken yet, and what they made.
    std::array<std::vector<float>, 2> m_pending;
    int m_pendingFrames = 0;
    std::array<std::vector<float>, 2> m_converted;
};
