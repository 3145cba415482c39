#pragma once

#include <cmath>
#include <cstdint>

#include "engine/export/CExportSampleSource.h"

/**
    A stereo source whose sample values tell frame and channel apart: channel c of frame f is
    a sine of its own frequency, so a written file can be compared sample by sample. It can
    stop early (to stand for a source that runs dry) and hold back after a number of frames
    until released (so a test can cancel a render that is surely still running).
*/
class TestToneSource : public CExportSampleSource
{
public:
    explicit TestToneSource(std::uint64_t framesToGive = UINT64_MAX) : m_Limit(framesToGive) {}

    bool prepareToRender(const CExportRequest& request, int&) override
    {
        m_Request = request;
        m_Total = request.stopFrame - request.startFrame;
        m_Position = 0;
        return true;
    }
    int getNumChannels() const override { return 2; }
    std::uint64_t getTotalFrames() const override { return m_Total; }
    int readFrames(juce::AudioBuffer<float>& buffer, int numFrames) override
    {
        if (m_HoldAt != UINT64_MAX && m_Position >= m_HoldAt)
        {
            m_Held.signal();
            while (!m_Release.wait(5))
                if (juce::Thread::currentThreadShouldExit())
                    return 0;
        }
        const std::uint64_t left = std::min<std::uint64_t>(m_Total, m_Limit) - std::min(m_Position, std::min(m_Total, m_Limit));
        const int count = static_cast<int>(std::min<std::uint64_t>(left, static_cast<std::uint64_t>(numFrames)));
        for (int i = 0; i < count; ++i)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample(channel, i, Value(m_Request.startFrame + m_Position + static_cast<std::uint64_t>(i), channel));
        m_Position += static_cast<std::uint64_t>(count);
        return count;
    }

    /** The value of a frame of the session on a channel. */
    static float Value(std::uint64_t frame, int channel)
    {
        const double frequency = channel == 0 ? 440.0 : 660.0;
        return static_cast<float>(0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * frequency * static_cast<double>(frame) / 48000.0));
    }

    /** Reading stops at this frame until Release. */
    void HoldAt(std::uint64_t frame) { m_HoldAt = frame; }
    bool WaitUntilHeld() { return m_Held.wait(30000); }
    void Release() { m_Release.signal(); }

    const CExportRequest& LastRequest() const { return m_Request; }

private:
    CExportRequest m_Request;
    std::uint64_t m_Total = 0;
    std::uint64_t m_Position = 0;
    std::uint64_t m_Limit;
    std::uint64_t m_HoldAt = UINT64_MAX;
    juce::WaitableEvent m_Held;
    juce::WaitableEvent m_Release{true};
};
