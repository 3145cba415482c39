#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/session/CAudioRegion.h"
#include "engine/session/CAudioSession.h"
#include "support/AudioFixture.h"
#include "support/TempTree.h"

/** A steep, non-periodic staircase that 16-bit files keep to within 1e-4. */
inline float Staircase(long frame, int channel)
{
    return static_cast<float>((frame * 7 + channel * 13) % 2000 - 1000) / 2000.0f;
}

/** A temporary folder of generated audio files and one session to read them in. */
class EngineTest : public testing::Test
{
protected:
    /** Writes a file into the folder; its path. */
    std::string Write(const std::string& name, AudioFileKind kind, double rate, int channels, long frames,
                      const AudioSignal& signal = Staircase)
    {
        const std::string path = m_Tree.Path(name);
        EXPECT_TRUE(WriteAudioFile(path, kind, rate, channels, frames, signal)) << path;
        return path;
    }

    /** A region of the session on the file, delivering at the session rate (-1: the file's). */
    std::unique_ptr<CAudioRegion> Open(const std::string& path, int sessionRate = -1, unsigned blockSize = 4096)
    {
        auto region = std::make_unique<CAudioRegion>(&m_Session);
        int error = 0;
        region->setBlockSize(blockSize);
        if (sessionRate > 0)
        {
            EXPECT_TRUE(region->setSampleRate(sessionRate, error));
        }
        EXPECT_TRUE(region->setFilepath(juce::String::fromUTF8(path.c_str()), error)) << path;
        EXPECT_EQ(0, error);
        return region;
    }

    /** count samples from pos, read in windows of the given size; one vector per channel. */
    static std::vector<std::vector<float>> Read(CAudioRegion& region, juce::uint64 pos, long count, long window)
    {
        std::vector<std::vector<float>> out(region.numChannels(), std::vector<float>(static_cast<size_t>(count)));
        for (long done = 0; done < count;)
        {
            const long n = std::min(window, count - done);
            std::vector<float*> pointers;
            for (auto& channel : out)
                pointers.push_back(channel.data() + done);
            long got = 0;
            int error = 0;
            region.readSamples(pos + static_cast<juce::uint64>(done), pointers.data(), n, got, error);
            if (got <= 0)
                break;
            done += got;
        }
        return out;
    }

    TempTree m_Tree;
    CAudioSession m_Session;
};
