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

/** A constant level per channel (channel c at level × (c + 1)): where a region sounds and how loud. */
inline AudioSignal Level(float level)
{
    return [level](long, int channel) { return level * static_cast<float>(channel + 1); };
}

/** Channel arrays of a block: one vector per channel and the pointers a reader writes through. */
struct Block
{
    Block(unsigned channels, long frames, float fill = 0.0f)
        : samples(channels, std::vector<float>(static_cast<size_t>(frames), fill))
    {
        for (auto& channel : samples)
            pointers.push_back(channel.data());
    }
    float at(unsigned channel, long frame) const { return samples[channel][static_cast<size_t>(frame)]; }

    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};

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

    /** A region of the track on the file, placed and cut as given; at the track's rate. */
    CAudioRegion* AddRegion(CAudioTrack& track, const std::string& path, juce::uint64 trackStart, juce::uint64 fileStart,
                            juce::uint64 length, CAudioSession* session = nullptr)
    {
        auto region = std::make_unique<CAudioRegion>(session != nullptr ? session : &m_Session);
        int error = 0;
        region->setBlockSize(track.blockSize());
        region->setSampleRate(track.sampleRate(), error);
        EXPECT_TRUE(region->setFilepath(juce::String::fromUTF8(path.c_str()), error)) << path;
        region->setTrackStart(trackStart);
        region->setFileStart(fileStart);
        EXPECT_TRUE(region->setLen(length));
        CAudioRegion* added = track.addRegion(std::move(region));
        track.setNumChannels();
        return added;
    }

    /** count samples of the session from pos, read block by block; numChannels vectors. */
    static Block ReadSession(CAudioSession& session, juce::uint64 pos, long count, long block, bool individual = false)
    {
        const unsigned channels = individual ? session.numChannelsIndividualTracks() : session.numChannels();
        Block out(channels, count, 9.0f);
        std::vector<float*> at(channels);
        for (long done = 0; done < count;)
        {
            const long n = std::min(block, count - done);
            for (unsigned c = 0; c < channels; ++c)
                at[c] = out.pointers[c] + done;
            long got = 0;
            int error = 0;
            const int made = session.readSamples(pos + static_cast<juce::uint64>(done), at.data(), n, got, error, individual);
            if (made <= 0)
                break;
            done += made;
        }
        return out;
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
