#pragma once
// The function the audio device calls for every hardware buffer.

#include <array>
#include <atomic>
#include <functional>
#include <vector>

#include "JuceHeader.h"
#include "engine/threads/RingBuffer.h"

class CMixerBase;

/**
    Hands the mixer's output to the audio device. The mixer fills four output rings in turn;
    for every device buffer the callback copies the next frames out of the current ring, and out
    of the following one when the current ring runs short, wakes the mixer whenever it has
    drained a ring, and plays silence for whatever the rings could not give. It measures the
    peak level of the buffer, counts the samples handed to the device (the playback position
    is built on that count) and, once the position has passed the end of the session, sends a
    change message on which the mixer stops or loops.

    The rings carry the stereo mix. A stereo device plays it as it is; a one-channel device
    plays the sum of both sides (and shows that one channel on both meters); outputs beyond the
    second stay silent, and ring channels beyond the second are consumed without being played.
    Without rings the device plays silence.
*/
class CAudioDeviceCallback : public juce::AudioIODeviceCallback, public juce::ChangeBroadcaster
{
public:
    /** How long a peak hold lasts, in milliseconds. */
    static constexpr short kHoldTimeMs = 1000;

    /** A callback that wakes the mixer through its drained event; the mixer may be null. */
    CAudioDeviceCallback(juce::WaitableEvent& drained, CMixerBase* mixer);
    ~CAudioDeviceCallback() override;

    /**
        Reads from the four rings from now on (null detaches them), starting with ring 0 and a
        delivered count of 0. The pointers are copied; the rings must live until they are
        detached.
    */
    void setSourceOutputBuffers(RingBuffer<float>* const* rings, int startThreshold);

    /**
        The next stop and start of the device keep the ring being read and the samples
        delivered, so that playing on after a pause continues where it stopped and the
        position stands still meanwhile. Handing over rings ends it.
    */
    void keepPlaceOnRestart();

    void audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                          int numOutputs, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    /** Samples handed to the device since start less its output latency; never below 0. */
    juce::int64 getSamplePosition() const;
    /** The peak magnitudes of the last buffer (left, right) and their holds. */
    void getMeters(float peak[2], float hold[2]) const;
    /** The ring read next (0 to 3). */
    int currentRing() const;

    /**
        Called on the device's thread once a buffer has read the current ring, before it is
        judged whether the read drained it, with that ring; for tests, which refill the ring at
        that point as the mixer may. Set it while no device calls back; empty, nothing is called.
    */
    void setReadHook(std::function<void(RingBuffer<float>& ring)> hook) { m_readHook = std::move(hook); }

private:
    /**
        Reads up to count frames of one ring into the outputs from offset on: ring channel 0 to
        output 0, channel 1 to output 1, or added to output 0 on a one-channel device.
    */
    unsigned readRing(RingBuffer<float>& ring, float* const* outputs, int numOutputs, int offset, unsigned count);
    void prepareScratch(int channels, int samples);

    std::array<RingBuffer<float>*, 4> m_rings{};
    bool m_attached = false;
    bool m_keepPlace = false;
    int m_currentRing = 0;
    int m_startThreshold = 0;
    std::atomic<int> m_outputLatency{0};
    std::atomic<juce::int64> m_samplesDelivered{0};
    juce::CriticalSection m_lock;
    juce::WaitableEvent& m_drained;
    std::vector<float*> m_pointers; // one destination per ring channel
    std::vector<float> m_fold;      // the right side of a one-channel device, before it is summed
    std::atomic<float> m_leftPeak{0.0f};
    std::atomic<float> m_rightPeak{0.0f};
    std::atomic<float> m_leftHold{0.0f};
    std::atomic<float> m_rightHold{0.0f};
    juce::int64 m_timeCounter = 0;
    int m_deviceRate = 0;
    int m_deviceBufferSize = 0;
    CMixerBase* m_mixer;
    std::function<void(RingBuffer<float>& ring)> m_readHook;

    JUCE_DECLARE_NON_COPYABLE(CAudioDeviceCallback)
};
