#pragma once
// An audio output device without hardware: a thread of its own calls the callback, at the pace
// of real time or as fast as it can, and keeps what it was given.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "JuceHeader.h"

/** How one virtual output device behaves. */
struct CVirtualDeviceConfig
{
    /** "Output 1" to "Output <count>". */
    static juce::StringArray channelNames(int count);
    /** 44100, 48000, 88200 and 96000 Hz. */
    static juce::Array<double> defaultSampleRates();
    /** 64 to 4096 samples, and 300. */
    static juce::Array<int> defaultBufferSizes();

    juce::String name{"Virtual Output"};
    /** One name per output channel; their count is the device's output count. */
    juce::StringArray outputChannelNames{"Left", "Right"};
    /** The rates it opens at; any other rate fails to open. */
    juce::Array<double> sampleRates = defaultSampleRates();
    /** The buffer sizes it offers; another size opens at the nearest of them. */
    juce::Array<int> bufferSizes = defaultBufferSizes();
    int defaultBufferSize = 512;
    int outputLatency = 0;
    /** Calls back once per buffer duration; false: as fast as it can. */
    bool realTime = true;
    /**
        A real-time device that fell behind calls back at once until it is on time again, so
        that what it played keeps up with the clock on the wall, as a sound card's clock does
        while the machine is busy; otherwise it starts its clock again after a few buffers.
    */
    bool keepsTime = false;
    /** Opening fails with an error text, as a device taken by another program does. */
    bool failOpen = false;
    /** Frames of output kept from each start on, for inspection; 0 keeps none. */
    int captureFrames = 0;
    /**
        When set on a device that is not real-time, it calls back only while this answers true
        (asked again every 100 microseconds); a feeder that cannot keep up then never causes
        silence. Called on the device's thread.
    */
    std::function<bool()> gate;
    /**
        Called on the message thread each time the device type makes this device, before it
        exists: the probe of a driver. A test's driver that takes the program down in its probe
        does not return from here.
    */
    std::function<void()> whileMade;
};

/**
    The device of the "Virtual" type. Opening checks the rate against the configured list and
    takes the nearest configured buffer size; starting runs a thread that fills the active
    output buffers with a marker value (8.0, so a callback that leaves an output unwritten
    shows), calls the callback with them and copies them into the capture.
*/
class CVirtualAudioIODevice : public juce::AudioIODevice
{
public:
    /** What an output holds before the callback has written it. */
    static constexpr float kUnwritten = 8.0f;

    explicit CVirtualAudioIODevice(CVirtualDeviceConfig config);
    ~CVirtualAudioIODevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;
    juce::String open(const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                      double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start(juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;
    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;

    const CVirtualDeviceConfig& config() const { return m_config; }
    /** Frames handed to the callback since the last start. */
    juce::int64 framesDelivered() const;
    /** Callbacks made since the last start. */
    juce::int64 callbacksMade() const;
    /** Waits until that many frames were handed over since the last start; false on time-out. */
    bool waitForFrames(juce::int64 frames, int timeoutMs) const;
    /** What the callback wrote since the last start, one channel per device output (inactive
        outputs silent), up to the capture size. */
    juce::AudioBuffer<float> capture() const;

private:
    using Clock = std::chrono::steady_clock;

    /** Waits until the next buffer is due (paced) or the gate opens; false once asked to stop. */
    bool waitForTurn(Clock::time_point& due);
    void run();
    void callOnce(juce::AudioIODeviceCallback& callback);
    void stopThread();

    const CVirtualDeviceConfig m_config;
    juce::String m_lastError;
    bool m_open = false;
    double m_rate = 0.0;
    int m_bufferSize = 0;
    Clock::duration m_period{};
    juce::BigInteger m_activeOutputs;
    juce::Array<int> m_activeIndexes; // device channel of each buffer handed to the callback
    juce::AudioBuffer<float> m_buffers;
    std::vector<float*> m_pointers;

    std::thread m_thread;
    std::mutex m_callbackMutex; // held while the callback runs and while it is replaced
    juce::AudioIODeviceCallback* m_callback = nullptr;
    mutable std::mutex m_mutex; // the fields below
    mutable std::condition_variable m_changed;
    bool m_stopRequested = false;
    juce::int64 m_delivered = 0;
    juce::int64 m_callbacks = 0;
    juce::AudioBuffer<float> m_capture;
    int m_captured = 0;

    JUCE_DECLARE_NON_COPYABLE(CVirtualAudioIODevice)
};
