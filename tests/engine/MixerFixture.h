#pragma once
// A mixer playing a session of generated files through a virtual device that captures it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/DeviceFixture.h"
#include "engine/device/CAudioDeviceCallback.h"
#include "engine/mixer/CMixer.h"
#include "engine/session/CAudioRegion.h"
#include "engine/session/CAudioSession.h"
#include "support/AudioFixture.h"
#include "engine/MixerGate.h"

/** A steep, non-periodic staircase per channel that 16-bit files keep to within 1e-4. */
inline float Stairs(long frame, int channel)
{
    return static_cast<float>((frame * 7 + channel * 13) % 2000 - 1000) / 2000.0f;
}

/**
    A mixer on a session at 48 kHz and a virtual device. The device given by Device() is
    free-running and called back only while the mixer plays and its output holds the next
    buffer (or the mix has ended), so the capture holds the mix frame for frame from each start.
*/
class MixerTest : public DeviceTest
{
protected:
    static constexpr int kBuffer = 512;
    static constexpr double kRate = 48000.0;

    void SetUp() override
    {
        DeviceTest::SetUp();
        int error = 0;
        ASSERT_TRUE(m_Session.setSampleRate(static_cast<int>(kRate), error));
    }
    void TearDown() override
    {
        Release();
        DeviceTest::TearDown();
    }

    /** A free-running device of that many outputs, gated on the mixer's output. */
    CVirtualDeviceConfig Device(int outputs = 2, juce::int64 captureFrames = 4 * 48000)
    {
        CVirtualDeviceConfig config = VirtualDevice("Mixer Device", outputs);
        config.realTime = false;
        config.defaultBufferSize = kBuffer;
        config.captureFrames = static_cast<int>(captureFrames);
        config.gate = [this] { return GateOpen(); };
        return config;
    }

    bool GateOpen() const
    {
        return MixerHoldsBuffer(m_Live.load(), static_cast<unsigned>(m_GateFrames.load()));
    }

    /** Writes a file into the temporary folder; its path. */
    std::string Write(const std::string& name, double rate, int channels, long frames,
                      const AudioSignal& signal = Stairs)
    {
        const std::string path = m_Tree.Path(name);
        EXPECT_TRUE(WriteAudioFile(path, AudioFileKind::Wav, rate, channels, frames, signal)) << path;
        return path;
    }

    /** A track of the session playing the whole file from trackStart. */
    CAudioTrack* AddTrack(const std::string& path, juce::uint64 trackStart = 0)
    {
        CAudioTrack* track = m_Session.createTrack(nullptr);
        auto region = std::make_unique<CAudioRegion>(&m_Session);
        int error = 0;
        region->setSampleRate(m_Session.sampleRate(), error);
        EXPECT_TRUE(region->setFilepath(juce::String::fromUTF8(path.c_str()), error)) << path;
        region->setTrackStart(trackStart);
        region->setFileStart(0);
        EXPECT_TRUE(region->setLen(region->fileLength()));
        track->addRegion(std::move(region));
        track->setNumChannels();
        return track;
    }

    /** Deletes the mixer; the gate closes first (the device outlives the mixer). */
    void Release()
    {
        m_Live = nullptr;
        m_Mixer.reset();
    }

    /** Makes the mixer, opens the device and sets the session; the session's error. */
    int Start()
    {
        m_Mixer = std::make_unique<CMixer>();
        m_Mixer->init(true);
        int error = 0;
        m_Mixer->setSession(&m_Session, error);
        m_Live = m_Mixer.get();
        return error;
    }

    /** Delivers messages until the condition holds; false after a generous time. */
    template <typename Condition>
    static bool PumpUntil(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
        return true;
    }

    /** Plays from the position as the transport does, until the mixer stopped at the end. */
    void PlayToTheEnd(juce::int64 from = 0)
    {
        m_Mixer->setStartPosition(from, true);
        m_Mixer->setPlayState(CMixer::playing, false, true);
        ASSERT_TRUE(PumpUntil([this] { return m_Mixer->playState() == CMixer::stopped; }));
    }

    CAudioSession m_Session;
    std::unique_ptr<CMixer> m_Mixer;
    std::atomic<CMixer*> m_Live{nullptr};
    // The frames the gate waits for: the device's buffer size.
    std::atomic<int> m_GateFrames{kBuffer};
};
