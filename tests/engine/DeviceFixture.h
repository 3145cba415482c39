#pragma once
// Rings fed like the mixer feeds them, and a test environment of virtual devices only.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "JuceHeader.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/threads/RingBuffer.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"

/**
    The content of frame `frame` on ring channel 0 (left) or 1 (right): multiples of 1/8192,
    left below 0.5 and right from 0.5 on, so every frame names its place, and the sum of both
    sides is exact.
*/
inline float Content(juce::int64 frame, int channel)
{
    return static_cast<float>(frame % 4096) / 8192.0f + (channel == 0 ? 0.0f : 0.5f);
}

/**
    Four rings filled the way the mixer fills its output rings: a ring is written whole, and
    only when it is empty, in the order 0, 1, 2, 3, 0. A thread of its own refills them each
    time the callback signals that it drained one, until `total` frames of Content were given.
*/
class RingFeeder
{
public:
    RingFeeder(unsigned short channels, unsigned capacity, juce::int64 total) : m_total(total)
    {
        for (auto& ring : m_rings)
            ring = std::make_unique<RingBuffer<float>>(channels, capacity);
        for (size_t i = 0; i < m_rings.size(); ++i)
            m_pointers[i] = m_rings[i].get();
        m_block.assign(channels, std::vector<float>(m_rings[0]->capacity()));
        fill();
    }
    ~RingFeeder() { stop(); }

    /** Refills on every drained signal from now on. */
    void start()
    {
        m_thread = std::thread([this] {
            while (!m_stop)
            {
                m_drained.wait(20);
                fill();
            }
        });
    }
    void stop()
    {
        m_stop = true;
        m_drained.signal();
        if (m_thread.joinable())
            m_thread.join();
    }

    RingBuffer<float>* const* rings() const { return m_pointers.data(); }
    RingBuffer<float>& ring(int i) { return *m_rings[static_cast<size_t>(i)]; }
    juce::WaitableEvent& drained() { return m_drained; }
    juce::int64 written() const { return m_written; }
    bool done() const { return m_written >= m_total; }

private:
    void fill()
    {
        while (!done() && m_rings[static_cast<size_t>(m_next)]->available() == 0)
        {
            RingBuffer<float>& ring = *m_rings[static_cast<size_t>(m_next)];
            const juce::int64 count = std::min<juce::int64>(ring.capacity(), m_total - m_written);
            std::vector<const float*> sources;
            for (size_t c = 0; c < m_block.size(); ++c)
            {
                for (juce::int64 i = 0; i < count; ++i)
                    m_block[c][static_cast<size_t>(i)] = Content(m_written + i, static_cast<int>(c));
                sources.push_back(m_block[c].data());
            }
            ring.write(sources.data(), static_cast<unsigned>(count));
            m_written += count;
            m_next = (m_next + 1) % 4;
        }
    }

    std::array<std::unique_ptr<RingBuffer<float>>, 4> m_rings;
    std::array<RingBuffer<float>*, 4> m_pointers{};
    std::vector<std::vector<float>> m_block;
    juce::WaitableEvent m_drained;
    const juce::int64 m_total;
    std::atomic<juce::int64> m_written{0};
    int m_next = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

/** A stereo virtual device of the given name (channel names "Output 1", ...). */
inline CVirtualDeviceConfig VirtualDevice(const juce::String& name, int outputs = 2)
{
    CVirtualDeviceConfig config;
    config.name = name;
    config.outputChannelNames = CVirtualDeviceConfig::channelNames(outputs);
    return config;
}

/**
    A test whose engine settings live in a temporary configuration folder and whose device
    manager offers only the virtual devices the test configures. Everything process-wide (the
    toolkit's device manager, the settings, the virtual devices) is put back when it ends.
*/
class DeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        m_Environment.Set("XDG_CONFIG_HOME", m_Tree.Path("config"));
        m_Environment.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
        CVirtualAudioIODeviceType::resetDevices();
    }
    void TearDown() override
    {
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::resetDevices();
    }

    /** The settings file as the engine writes it. */
    std::string SettingsFile() const { return m_Tree.Path("config/Tunewright/TunewrightEngine.settings"); }

    /** The device the toolkit's device manager has open, as a virtual device; null when none is. */
    static CVirtualAudioIODevice* OpenDevice()
    {
        return dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
    }

    TempTree m_Tree;
    ScopedEnvironment m_Environment;
};
