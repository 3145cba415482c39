/*
 * Moves mixed audio from four rings, read in rotation, into the device's buffers. Each device call
 * reads the current ring, tops up from the next when it can, measures what was really read, clears
 * the rest to silence and then advances the delivered count. A drained ring moves the rotation on
 * and signals the mixer. One lock guards the rings and the place in them against the control
 * methods, while the position and the meters are atomics that can be read without waiting for it.
 */
#include "engine/device/CAudioDeviceCallback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/device/CMixerBase.h"

namespace
{
// The largest magnitude, so -0.8 outweighs 0.5; a count of 0 gives 0.
float Peak(const float* samples, int count)
{
    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}
} // namespace

CAudioDeviceCallback::CAudioDeviceCallback(juce::WaitableEvent& drained, CMixerBase* mixer)
    : m_drained(drained), m_mixer(mixer)
{
}

CAudioDeviceCallback::~CAudioDeviceCallback() = default;

void CAudioDeviceCallback::setSourceOutputBuffers(RingBuffer<float>* const* rings, int startThreshold)
{
    // The device callback holds the same lock for its whole run, so once this returns no callback
    // is still reading the former rings.
    const juce::ScopedLock lock(m_lock);
    // Kept apart from the ring pointers: a null ring inside an attached set still counts as
    // delivered silence, while a detached set does not advance the position.
    m_attached = rings != nullptr;
    for (size_t i = 0; i < m_rings.size(); ++i)
        m_rings[i] = rings != nullptr ? rings[i] : nullptr;
    m_startThreshold = startThreshold;
    m_keepPlace = false;
    m_samplesDelivered = 0;
    m_currentRing = 0;
    if (rings != nullptr && rings[0] != nullptr)
        prepareScratch(rings[0]->numChannels(), m_deviceBufferSize);
}

void CAudioDeviceCallback::prepareScratch(int channels, int samples)
{
    // The scratch only grows. Sizing it when rings are attached or the device starts spares the
    // callback from allocating while it plays.
    if (static_cast<int>(m_pointers.size()) < channels)
        m_pointers.resize(static_cast<size_t>(channels), nullptr);
    if (static_cast<int>(m_fold.size()) < samples)
        m_fold.resize(static_cast<size_t>(samples), 0.0f);
}

unsigned CAudioDeviceCallback::readRing(RingBuffer<float>& ring, float* const* outputs, int numOutputs, int offset,
                                        unsigned count)
{
    const int channels = ring.numChannels();
    const bool fold = numOutputs == 1 && channels >= 2;
    // Each ring channel gets its own destination, or null when it has nowhere to play. The offset
    // applies to the fold scratch too, so a second read within the same device buffer lands behind
    // the first in both places.
    for (int c = 0; c < channels; ++c)
    {
        float* destination = nullptr;
        if (c < 2 && c < numOutputs && outputs[c] != nullptr)
            destination = outputs[c] + offset;
        else if (c == 1 && fold)
            destination = m_fold.data() + offset;
        m_pointers[static_cast<size_t>(c)] = destination;
    }
    const unsigned got = ring.read(m_pointers.data(), count);
    if (fold && outputs[0] != nullptr)
    {
        float* left = outputs[0] + offset;
        const float* right = m_fold.data() + offset;
        // A plain sum without scaling or clipping: 0.6 and 0.5 give 1.1. Only the frames really
        // read are added, as the scratch behind them holds older samples.
        for (unsigned i = 0; i < got; ++i)
            left[i] += right[i];
    }
    return got;
}

void CAudioDeviceCallback::audioDeviceIOCallbackWithContext(const float* const* /*inputs*/, int /*numInputs*/,
                                                            float* const* outputs, int numOutputs, int numSamples,
                                                            const juce::AudioIODeviceCallbackContext& /*context*/)
{
    const juce::ScopedLock lock(m_lock);
    if (numSamples <= 0)
        return;
    if (!m_attached)
    {
        // The device's buffers hold whatever was there before: without rings they play silence.
        for (int c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                std::memset(outputs[c], 0, static_cast<size_t>(numSamples) * sizeof(float));
        return;
    }

    // Only the first buffer of a device larger than announced grows the scratch.
    RingBuffer<float>* current = m_rings[static_cast<size_t>(m_currentRing)];
    if (current != nullptr)
        prepareScratch(current->numChannels(), numSamples);

    const unsigned wanted = static_cast<unsigned>(numSamples);
    unsigned got = 0;
    if (current != nullptr)
    {
        // One look at the ring: the mixer may refill it from empty meanwhile, so whether it was
        // drained is judged by what it held (frames written after the read are its next round).
        const unsigned held = current->available();
        // With 512 wanted and 600 held, 88 frames remain and the ring stays current. With exactly
        // 512 held, the read equals what was held, so the rotation moves on and the mixer is
        // woken.
        if (held >= wanted)
        {
            got = readRing(*current, outputs, numOutputs, 0, wanted);
            if (m_readHook)
                m_readHook(*current);
            if (got == held)
            {
                m_currentRing = (m_currentRing + 1) % 4;
                m_drained.signal();
            }
        }
        else
        {
            // The current ring runs short: the rest comes from the next one when it holds enough.
            got = readRing(*current, outputs, numOutputs, 0, held);
            if (m_readHook)
                m_readHook(*current);
            // With 512 wanted and 200 held, the next ring must supply 312. If it holds fewer, none
            // are taken from it and those 312 frames become silence. The channel counts must match
            // because the pointer scratch was sized for the current ring.
            const int next = (m_currentRing + 1) % 4;
            RingBuffer<float>* following = m_rings[static_cast<size_t>(next)];
            if (following != nullptr && following->numChannels() == current->numChannels() &&
                following->available() >= wanted - got)
                got += readRing(*following, outputs, numOutputs, static_cast<int>(got), wanted - got);
            // A ring found empty was not drained: the mixer fills it next, so it is still the one to read.
            if (held > 0)
            {
                m_currentRing = next;
                m_drained.signal();
            }
        }
    }

    // One-channel rings play on both sides of a stereo device.
    const int measured = static_cast<int>(got);
    // A one-channel ring writes nothing to output 1, which still holds old data, so the copy has
    // to come before the right peak is measured.
    if (current != nullptr && current->numChannels() == 1 && numOutputs >= 2 && outputs[0] != nullptr &&
        outputs[1] != nullptr)
        std::memcpy(outputs[1], outputs[0], static_cast<size_t>(measured) * sizeof(float));

    // A one-channel device shows its one channel on both meters.
    const float left = numOutputs >= 1 && outputs[0] != nullptr ? Peak(outputs[0], measured) : 0.0f;
    // Only the measured frames count, because the tail is not cleared until further down.
    const float right = numOutputs >= 2 ? (outputs[1] != nullptr ? Peak(outputs[1], measured) : 0.0f) : left;
    m_leftPeak = left;
    m_rightPeak = right;

    m_timeCounter += m_deviceBufferSize;
    if (m_deviceRate >= 1000 && m_timeCounter / (m_deviceRate / 1000) > kHoldTimeMs)
    {
        m_leftHold = 0.0f;
        m_rightHold = 0.0f;
    }

    for (int c = 0; c < numOutputs; ++c)
    {
        if (outputs[c] == nullptr)
            continue;
        // Outputs beyond the stereo pair play nothing.
        const int from = c < 2 ? measured : 0;
        // After a read of 200 frames out of 512, this clears 312 from index 200 on.
        if (from < numSamples)
            std::memset(outputs[c] + from, 0, static_cast<size_t>(numSamples - from) * sizeof(float));
    }

    // Silent frames count as well, so the position follows the device's time even when the rings
    // ran short.
    m_samplesDelivered += numSamples;

    if (m_mixer != nullptr)
    {
        // An end of 0 or below sends nothing. The message goes out again for every buffer past the
        // end, but JUCE delivers it asynchronously on the message thread, so no listener runs
        // under this lock.
        const juce::int64 end = m_mixer->getEndPosition();
        if (end > 0 && m_mixer->getPosition() > end)
            sendChangeMessage();
    }
}

void CAudioDeviceCallback::keepPlaceOnRestart()
{
    const juce::ScopedLock lock(m_lock);
    // Must be set before the device stops, since audioDeviceStopped would otherwise reset the
    // place. The stop leaves the flag set, and the following start uses it up.
    m_keepPlace = true;
}

void CAudioDeviceCallback::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    const juce::ScopedLock lock(m_lock);
    if (!m_keepPlace)
    {
        m_samplesDelivered = 0;
        m_currentRing = 0;
    }
    // Cleared here so that it covers one restart only; a later one begins at ring 0 again.
    m_keepPlace = false;
    m_timeCounter = 0;
    m_outputLatency = device != nullptr ? device->getOutputLatencyInSamples() : 0;
    m_deviceBufferSize = device != nullptr ? device->getCurrentBufferSizeSamples() : 0;
    m_deviceRate = device != nullptr ? static_cast<int>(device->getCurrentSampleRate()) : 0;
    // Without a ring, two channels are assumed; the callback grows the scratch later if that was
    // too few.
    prepareScratch(m_rings[0] != nullptr ? m_rings[0]->numChannels() : 2, m_deviceBufferSize);
}

void CAudioDeviceCallback::audioDeviceStopped()
{
    const juce::ScopedLock lock(m_lock);
    if (!m_keepPlace)
    {
        m_samplesDelivered = 0;
        m_currentRing = 0;
    }
    m_leftPeak = 0.0f;
    m_rightPeak = 0.0f;
}

juce::int64 CAudioDeviceCallback::getSamplePosition() const
{
    // With 1000 samples delivered and a latency of 480 the position is 520; with 300 delivered it
    // would be -180 and is reported as 0.
    const juce::int64 position = m_samplesDelivered.load() - m_outputLatency.load();
    return position > 0 ? position : 0;
}

void CAudioDeviceCallback::getMeters(float peak[2], float hold[2]) const
{
    // The four values are loaded one by one without the lock, so a pair may mix two successive
    // buffers.
    peak[0] = m_leftPeak;
    peak[1] = m_rightPeak;
    hold[0] = m_leftHold;
    hold[1] = m_rightHold;
}

int CAudioDeviceCallback::currentRing() const
{
    // The ring index is a plain int, so unlike the position it has to be read under the lock.
    const juce::ScopedLock lock(m_lock);
    return m_currentRing;
}
