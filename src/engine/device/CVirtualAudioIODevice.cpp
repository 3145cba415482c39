/*
 * Plays the part of a sound card in software. Opening settles the rate, buffer size and active
 * outputs and builds the buffers; starting installs the callback and, if none runs, a thread that
 * loops between waiting for its turn and handing over one buffer. m_callbackMutex guards the
 * callback pointer and is held through a call, while m_mutex guards the stop flag, the counters
 * and the capture. Where both are held, m_callbackMutex is taken first. The buffers themselves
 * have no lock: they are rebuilt in open, after close has ended the thread.
 */
#include "engine/device/CVirtualAudioIODevice.h"

#include <chrono>
#include <cmath>

#include "engine/device/CVirtualAudioIODeviceType.h"

namespace
{
/** A paced device that fell this many buffers behind starts its clock again instead of
    calling back in a burst, as hardware that lost its stream would. */
constexpr int kResyncBuffers = 4;
// A change in the gate's answer does not signal m_changed, so the wait for it must time out and
// ask again.
constexpr auto kGatePoll = std::chrono::microseconds(100);
} // namespace

juce::StringArray CVirtualDeviceConfig::channelNames(int count)
{
    juce::StringArray names;
    for (int i = 1; i <= count; ++i)
        names.add("Output " + juce::String(i));
    return names;
}

juce::Array<double> CVirtualDeviceConfig::defaultSampleRates()
{
    juce::Array<double> rates;
    for (const double rate : {44100.0, 48000.0, 88200.0, 96000.0})
        rates.add(rate);
    return rates;
}

juce::Array<int> CVirtualDeviceConfig::defaultBufferSizes()
{
    juce::Array<int> sizes;
    for (const int size : {64, 128, 256, 300, 512, 1024, 2048, 4096})
        sizes.add(size);
    return sizes;
}

CVirtualAudioIODevice::CVirtualAudioIODevice(CVirtualDeviceConfig config)
    : juce::AudioIODevice(config.name, CVirtualAudioIODeviceType::kTypeName), m_config(std::move(config))
{
}

// The thread uses the members, and destroying a std::thread that is still joinable ends the
// program, so it is joined here first.
CVirtualAudioIODevice::~CVirtualAudioIODevice()
{
    close();
}

juce::StringArray CVirtualAudioIODevice::getOutputChannelNames()
{
    return m_config.outputChannelNames;
}

juce::StringArray CVirtualAudioIODevice::getInputChannelNames()
{
    return {};
}

juce::Array<double> CVirtualAudioIODevice::getAvailableSampleRates()
{
    return m_config.sampleRates;
}

juce::Array<int> CVirtualAudioIODevice::getAvailableBufferSizes()
{
    return m_config.bufferSizes;
}

int CVirtualAudioIODevice::getDefaultBufferSize()
{
    return m_config.defaultBufferSize;
}

juce::String CVirtualAudioIODevice::open(const juce::BigInteger& /*inputChannels*/,
                                         const juce::BigInteger& outputChannels, double sampleRate,
                                         int bufferSizeSamples)
{
    // Ends the thread before the buffers and pointers it reads are replaced. It also means that a
    // failed open leaves the device closed.
    close();
    if (m_config.failOpen)
        return m_lastError = "The audio device \"" + getName() + "\" cannot be opened.";

    double rate = sampleRate;
    // A rate of zero or less asks for the default: 48000 if offered, else the first of the list.
    // An empty list gives 0.0 here, which the next check turns down.
    if (rate <= 0.0)
        rate = m_config.sampleRates.contains(48000.0) ? 48000.0 : m_config.sampleRates[0];
    if (!m_config.sampleRates.contains(rate))
        return m_lastError = "The audio device \"" + getName() + "\" does not run at " + juce::String(rate) + " Hz.";

    int size = bufferSizeSamples > 0 ? bufferSizeSamples : m_config.defaultBufferSize;
    if (!m_config.bufferSizes.isEmpty() && !m_config.bufferSizes.contains(size))
    {
        // The strict comparison lets the earlier entry win a tie. With the default sizes, 400
        // becomes 300 (100 away, against 112 for 512), and 768, equally far from 512 and 1024,
        // becomes 512.
        int nearest = m_config.bufferSizes[0];
        for (const int offered : m_config.bufferSizes)
            if (std::abs(offered - size) < std::abs(nearest - size))
                nearest = offered;
        size = nearest;
    }
    if (size <= 0)
        return m_lastError = "The audio device \"" + getName() + "\" has no buffer size.";

    const int channels = m_config.outputChannelNames.size();
    m_activeOutputs = outputChannels;
    // Clears the bits asked for beyond the last output. With 2 channels and bits 0, 1 and 5 set, 4
    // bits are cleared from bit 2 on; an empty request gives a negative count, which is raised to
    // 0.
    m_activeOutputs.setRange(channels, juce::jmax(0, m_activeOutputs.getHighestBit() + 1 - channels), false);
    m_activeIndexes.clear();
    // The callback gets its buffers packed without gaps: if just output 1 is active, its buffer 0
    // belongs to device channel 1.
    for (int c = 0; c < channels; ++c)
        if (m_activeOutputs[c])
            m_activeIndexes.add(c);

    m_rate = rate;
    m_bufferSize = size;
    // The time one buffer lasts: 512 samples at 48000 Hz give about 10.67 ms.
    m_period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(size / rate));
    // Sized before the pointers are taken, since resizing may move the samples. One channel is
    // kept even with no active output; the callback is then told of 0 channels.
    m_buffers.setSize(juce::jmax(1, m_activeIndexes.size()), size);
    m_pointers.assign(static_cast<size_t>(m_activeIndexes.size()), nullptr);
    for (int i = 0; i < m_activeIndexes.size(); ++i)
        m_pointers[static_cast<size_t>(i)] = m_buffers.getWritePointer(i);
    {
        // The capture has a channel for each device output, active or not, so its channel numbers
        // match the device's.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_capture.setSize(channels, juce::jmax(0, m_config.captureFrames));
        m_captured = 0;
    }
    m_open = true;
    m_lastError.clear();
    return {};
}

// Rate, buffer size and active outputs keep their values from the last open.
void CVirtualAudioIODevice::close()
{
    stop();
    m_open = false;
}

bool CVirtualAudioIODevice::isOpen()
{
    return m_open;
}

void CVirtualAudioIODevice::start(juce::AudioIODeviceCallback* callback)
{
    if (!m_open || callback == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> callbackLock(m_callbackMutex);
        // Starting again with the installed callback changes nothing: the counters and the capture
        // run on.
        if (callback == m_callback)
            return;
    }
    // A running device changes callbacks between two buffers; the old one hears that it stopped.
    callback->audioDeviceAboutToStart(this);
    juce::AudioIODeviceCallback* previous = nullptr;
    {
        // Holding m_callbackMutex puts the swap between two buffers. The counters and the capture
        // are reset in the same step, so they cover the new callback alone.
        const std::lock_guard<std::mutex> callbackLock(m_callbackMutex);
        previous = m_callback;
        m_callback = callback;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_delivered = 0;
        m_callbacks = 0;
        m_captured = 0;
        m_capture.clear();
    }
    // Told after the swap and outside the locks, when no further buffer can reach it.
    if (previous != nullptr)
        previous->audioDeviceStopped();
    if (!m_thread.joinable())
    {
        {
            // stopThread leaves the flag set; without this a new thread would end at its first
            // turn.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopRequested = false;
        }
        m_thread = std::thread([this] { run(); });
    }
}

// The flag is set under m_mutex so that a wait cannot miss it between its test and its sleep. A
// thread cannot join itself, so neither the callback nor the gate may call stop or close.
void CVirtualAudioIODevice::stopThread()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// The thread is joined first, so the callback hears of the stop after its last buffer. A second
// call finds no callback and tells nobody.
void CVirtualAudioIODevice::stop()
{
    stopThread();
    juce::AudioIODeviceCallback* previous = nullptr;
    {
        const std::lock_guard<std::mutex> callbackLock(m_callbackMutex);
        previous = m_callback;
        m_callback = nullptr;
    }
    if (previous != nullptr)
        previous->audioDeviceStopped();
}

bool CVirtualAudioIODevice::isPlaying()
{
    // Waits for a buffer in progress to finish. The mutex is not recursive and is held during the
    // callback, so the callback itself must not ask this.
    const std::lock_guard<std::mutex> callbackLock(m_callbackMutex);
    return m_callback != nullptr;
}

juce::String CVirtualAudioIODevice::getLastError()
{
    return m_lastError;
}

int CVirtualAudioIODevice::getCurrentBufferSizeSamples()
{
    return m_bufferSize;
}

double CVirtualAudioIODevice::getCurrentSampleRate()
{
    return m_rate;
}

int CVirtualAudioIODevice::getCurrentBitDepth()
{
    return 32;
}

juce::BigInteger CVirtualAudioIODevice::getActiveOutputChannels() const
{
    return m_activeOutputs;
}

juce::BigInteger CVirtualAudioIODevice::getActiveInputChannels() const
{
    return {};
}

int CVirtualAudioIODevice::getOutputLatencyInSamples()
{
    return m_config.outputLatency;
}

int CVirtualAudioIODevice::getInputLatencyInSamples()
{
    return 0;
}

juce::int64 CVirtualAudioIODevice::framesDelivered() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_delivered;
}

juce::int64 CVirtualAudioIODevice::callbacksMade() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_callbacks;
}

// Woken by run after each buffer. Stopping the device does not end the wait early, and a new start
// sets the count it compares back to 0.
bool CVirtualAudioIODevice::waitForFrames(juce::int64 frames, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_delivered >= frames; });
}

juce::AudioBuffer<float> CVirtualAudioIODevice::capture() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // As long as what was filled, not as the configured capture size. The lock keeps a buffer from
    // being added halfway through the copy.
    juce::AudioBuffer<float> copy(m_capture.getNumChannels(), m_captured);
    for (int c = 0; c < m_capture.getNumChannels(); ++c)
        copy.copyFrom(c, 0, m_capture, c, 0, m_captured);
    return copy;
}

void CVirtualAudioIODevice::callOnce(juce::AudioIODeviceCallback& callback)
{
    for (int i = 0; i < m_activeIndexes.size(); ++i)
        juce::FloatVectorOperations::fill(m_pointers[static_cast<size_t>(i)], kUnwritten, m_bufferSize);
    // m_mutex is not held here, so the callback may read the counters or the capture, which do not
    // yet include this buffer.
    callback.audioDeviceIOCallbackWithContext(nullptr, 0, m_pointers.data(), m_activeIndexes.size(), m_bufferSize,
                                              {});

    const std::lock_guard<std::mutex> lock(m_mutex);
    // The last piece is cut to the room left: a capture of 1000 frames takes 512, then 488, then
    // nothing. The counters below go on after it is full.
    const int keep = juce::jmin(m_bufferSize, m_capture.getNumSamples() - m_captured);
    if (keep > 0)
    {
        for (int i = 0; i < m_activeIndexes.size(); ++i)
            m_capture.copyFrom(m_activeIndexes[i], m_captured, m_pointers[static_cast<size_t>(i)], keep);
        m_captured += keep;
    }
    m_delivered += m_bufferSize;
    ++m_callbacks;
}

bool CVirtualAudioIODevice::waitForTurn(Clock::time_point& due)
{
    if (m_config.realTime)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Returns at once when the due time has passed, which is how a late device catches up.
        m_changed.wait_until(lock, due, [this] { return m_stopRequested; });
        const auto now = Clock::now();
        // The next time normally follows from the last due time, so small delays do not add up.
        // With a period of 10.67 ms the limit is about 42.7 ms: 30 ms late, the following buffers
        // come at once until the schedule is met; 50 ms late, the clock starts again one period
        // from now, unless keepsTime is set.
        due = !m_config.keepsTime && now - due > kResyncBuffers * m_period ? now + m_period : due + m_period;
        return !m_stopRequested;
    }
    // The gate is asked without the lock: it may ask this device how far it got.
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopRequested)
                return false;
        }
        // Without a gate there is no wait at all, and buffers follow each other as fast as the
        // callback returns.
        if (!m_config.gate || m_config.gate())
            return true;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, kGatePoll, [this] { return m_stopRequested; });
    }
}

void CVirtualAudioIODevice::run()
{
    // Due immediately, so a paced device makes its first call without waiting a period.
    auto due = Clock::now();
    while (waitForTurn(due))
    {
        {
            // Held for the whole call, so start cannot replace the callback while it is in use.
            const std::lock_guard<std::mutex> callbackLock(m_callbackMutex);
            if (m_callback != nullptr)
                callOnce(*m_callback);
        }
        // Wakes waitForFrames, now that the new count is stored and both locks are free.
        m_changed.notify_all();
    }
}
