/*
 * Encodes short generated sound files and judges the results from outside: stream and container
 * properties are probed from the finished file, and the sound is compared by its level over time,
 * since lossy coding does not keep the samples. Each test works in its own temporary tree. The
 * failure cases check the error code together with what is left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/video/AAC_Encoder.h"
#include "engine/video/SoundtrackFixture.h"
#include "support/TempTree.h"

namespace
{
juce::File FileAt(const std::string& path)
{
    return juce::File(juce::String::fromUTF8(path.c_str()));
}
} // namespace

// The encoded file is AAC in an MPEG-4 audio file at the rate asked for, of the source's length
// whatever the source's own rate, and sounds like the source: each channel's level steps come
// through (the envelopes correlate), channels not swapped.
TEST(AAC_EncoderTest, EncodesStereoAtTheRateAskedForWhateverTheSourceRate)
{
    TempTree tree;
    // One case keeps the rate, one raises it and one lowers it. All use the same two paths, so the
    // later cases also encode onto an existing file.
    const struct
    {
        double sourceRate;
        double rate;
    } cases[] = {{48000.0, 48000.0}, {44100.0, 48000.0}, {48000.0, 44100.0}};
    for (const auto& each : cases)
    {
        const std::string source = WriteSoundtrack(tree.Path("source.wav"), 6.0, each.sourceRate);
        const std::string out = tree.Path("sound.m4a");
        // Starts at a value other than 0, so the check below proves that success sets it.
        int error = -1;
        ASSERT_TRUE(AAC_Encoder::encodePCMtoAAC(FileAt(source), FileAt(out), each.rate, error)) << each.sourceRate;
        EXPECT_EQ(0, error);
        EXPECT_EQ("aac", Probe(out, "stream=codec_name"));
        EXPECT_EQ(std::to_string(static_cast<int>(each.rate)), Probe(out, "stream=sample_rate"));
        EXPECT_EQ("2", Probe(out, "stream=channels"));
        EXPECT_EQ("M4A ", Probe(out, "format_tags=major_brand"));
        // AAC codes blocks of 1024 samples, about 21 ms at 48000 and 23 ms at 44100, so the length
        // may be off by roughly one block.
        EXPECT_NEAR(6.0, ProbeNumber(out, "stream=duration"), 0.03) << each.sourceRate << " to " << each.rate;
        EXPECT_GT(StepCorrelation(out, 0, 6.0), 0.99) << each.sourceRate << " to " << each.rate;
        EXPECT_GT(StepCorrelation(out, 1, 6.0), 0.99) << each.sourceRate << " to " << each.rate;
    }
}

TEST(AAC_EncoderTest, AMonoSourceIsHeardOnBothChannelsAndMp4NamesGetThatContainer)
{
    TempTree tree;
    const std::string source = WriteSoundtrack(tree.Path("mono.wav"), 4.0, 48000.0, 1);
    const std::string out = tree.Path("sound.mp4");
    int error = -1;
    ASSERT_TRUE(AAC_Encoder::encodePCMtoAAC(FileAt(source), FileAt(out), 48000.0, error));
    EXPECT_EQ("2", Probe(out, "stream=channels"));
    // The source and settings would suit either container; only the destination's extension asks
    // for a different brand here.
    EXPECT_NE("M4A ", Probe(out, "format_tags=major_brand"));
    const std::vector<float> decoded = DecodeAudio(out, 48000, 2);
    EXPECT_GT(Correlation(Envelope(decoded, 2, 0, 4800), Envelope(decoded, 2, 1, 4800)), 0.999);
    EXPECT_GT(StepCorrelation(out, 0, 4.0), 0.99);
}

TEST(AAC_EncoderTest, FailuresLeaveTheDestinationAsItWas)
{
    TempTree tree;
    const std::string source = WriteSoundtrack(tree.Path("source.wav"), 1.0);
    const std::string earlier = tree.Write("earlier.m4a", "the earlier file");
    // Code 1 stands for a source that is missing or holds no sound, 2 for a destination in a
    // folder that does not exist, 4 for the rates 12345 and 0. The last two cases aim at an
    // existing file, once with a bad source and once with a bad rate.
    const struct
    {
        std::string source;
        std::string destination;
        double rate;
        int error;
    } cases[] = {
        {tree.Path("missing.wav"), tree.Path("a.m4a"), 48000.0, 1},
        {tree.Write("text.wav", "no sound here"), tree.Path("b.m4a"), 48000.0, 1},
        {source, tree.Path("c.m4a"), 12345.0, 4},
        {source, tree.Path("no/folder/d.m4a"), 48000.0, 2},
        {tree.Path("missing.wav"), earlier, 48000.0, 1},
        {source, earlier, 0.0, 4},
    };
    for (const auto& each : cases)
    {
        int error = 0;
        EXPECT_FALSE(AAC_Encoder::encodePCMtoAAC(FileAt(each.source), FileAt(each.destination), each.rate, error))
            << each.destination;
        EXPECT_EQ(each.error, error) << each.destination;
        // The earlier file exists throughout, so it is checked by its content after the loop
        // instead.
        if (each.destination != earlier)
        {
            EXPECT_FALSE(std::filesystem::exists(each.destination)) << each.destination;
        }
    }
    std::ifstream in(earlier);
    EXPECT_EQ("the earlier file", std::string(std::istreambuf_iterator<char>(in), {}));
    // The three entries are source.wav, earlier.m4a and text.wav; missing.wav is only ever named,
    // never written.
    EXPECT_EQ(3u, std::distance(std::filesystem::directory_iterator(tree.Root()), {})) << "no temporary file is left";
}
