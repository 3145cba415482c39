/*
 * Checks float sample buffers and the loader that fills them from audio files. The buffer tests
 * that use time ranges run at 10 frames a second, so a tenth of a second is one frame; the loader
 * tests write files holding a known ramp and compare what arrives. A loader is built for one file
 * and one rate, and LoadSegment then fills a package and returns the seconds it got, 0 when
 * nothing could be read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "assembly/sound/SSoundDataLoaderJuce.h"
#include "assembly/sound/SSoundPackageFloat.h"
#include "foundation/log/SLog.h"
#include "support/AudioFixture.h"
#include "support/TempTree.h"

namespace
{
/** A package holding the given left and right samples. */
void Fill(SSoundPackageFloat& package, const std::vector<float>& left, const std::vector<float>& right)
{
    package.Allocate(static_cast<unsigned long>(left.size()));
    // The package is allocated for the length of left, so right must not be longer.
    std::copy(left.begin(), left.end(), package.GetLeft());
    std::copy(right.begin(), right.end(), package.GetRight());
    package.SetUsed(static_cast<unsigned long>(left.size()));
}

// A sawtooth repeating after 1000 frames, negated on the right, so that a shifted start or swapped
// channels change the values: frame 22050 is 0.05 on the left and -0.05 on the right.
float Ramp(long frame, int channel)
{
    return (channel == 0 ? 1.0f : -1.0f) * static_cast<float>(frame % 1000) / 1000.0f;
}
} // namespace

TEST(SSoundPackageFloat, PeaksOfARangeAndWhereTheLastNewOneLies)
{
    SSoundPackageFloat package;
    EXPECT_EQ(SSoundPackageFloat::kDefaultCapacity, package.GetCapacity());
    Fill(package, {0.1f, -0.3f, 0.5f, 0.2f, -0.6f, 0.4f}, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.7f});
    package.SetSampleRate(10);

    float max = 0.0f;
    float min = 0.0f;
    // The highest left sample is at frame 2 and the lowest at frame 4; the later of the two
    // positions comes back.
    EXPECT_EQ(4, package.GetPeaks(max, min, 0, nullptr));
    EXPECT_EQ(0.5f, max);
    EXPECT_EQ(-0.6f, min);
    EXPECT_EQ(5, package.GetPeaks(max, min, 1, nullptr)) << "channel 1 is the right one";
    EXPECT_EQ(0.7f, max);

    // At 10 frames a second 0.3 s ends before frame 4, so -0.6 is out of reach and the last new
    // peak is the 0.5 at frame 2.
    const SRangeTime firstHalf(STime(0.0), STime(0.3));
    EXPECT_EQ(2, package.GetPeaks(max, min, 0, &firstHalf));
    EXPECT_EQ(0.5f, max);
    EXPECT_EQ(-0.3f, min);
    const SRangeTime flat(STime(0.1), STime(0.1));
    EXPECT_EQ(4, package.GetPeaks(max, min, 0, &flat)) << "a range of no length is the whole package";
}

TEST(SSoundPackageFloat, TheBestUpwardZeroCrossingIsTheOneClosestToTheIdealStep)
{
    SSoundPackageFloat package;
    package.SetSampleRate(10);
    // Crossings after frames 1 and 4; the second steps from -0.005 to +0.005 almost exactly.
    Fill(package, {0.2f, -0.3f, 0.3f, 0.1f, -0.004f, 0.006f, 0.1f}, {0.2f, -0.2f, 0.2f, 0.1f, -0.006f, 0.004f, 0.1f});
    EXPECT_EQ(4, package.FindBestUpZero(nullptr));
    // 0.4 s cuts off the better crossing, which needs frames 4 and 5. The 0.1 s used below is a
    // single frame, with no pair to cross between.
    const SRangeTime early(STime(0.0), STime(0.4));
    EXPECT_EQ(1, package.FindBestUpZero(&early));
    const SRangeTime one(STime(0.0), STime(0.1));
    EXPECT_EQ(-1, package.FindBestUpZero(&one));

    // Being the only crossing is not enough: a step from -2 to +2 is too far from the ideal one.
    Fill(package, {-2.0f, 2.0f}, {-2.0f, 2.0f});
    EXPECT_EQ(-1, package.FindBestUpZero(nullptr)) << "a crossing scoring 4.0 or more does not count";
}

TEST(SSoundPackageFloat, InterleavingPairsTheChannelsFrameByFrame)
{
    const float left[] = {1, 2, 3};
    const float right[] = {4, 5, 6};
    const auto both = SSoundPackageFloat::InterleaveFloatBuffers(left, right, 3);
    ASSERT_NE(nullptr, both);
    EXPECT_EQ(1.0f, both[0]);
    EXPECT_EQ(4.0f, both[1]);
    EXPECT_EQ(6.0f, both[5]);
    EXPECT_EQ(nullptr, SSoundPackageFloat::InterleaveFloatBuffers(left, right, 0));
    EXPECT_EQ(nullptr, SSoundPackageFloat::InterleaveFloatBuffers(nullptr, right, 3));
}

TEST(SSoundDataLoaderJuce, ReadsRangesAtTheFilesOwnRateOrConverted)
{
    TempTree tree;
    const std::string path = tree.Path("cue.wav");
    ASSERT_TRUE(WriteAudioFile(path, AudioFileKind::Sdtw, 44100, 2, 44100, Ramp));

    // A rate of 0 asks for the file's own, so the 0.25 s read below are 44100 / 4 = 11025 frames,
    // beginning at file frame 22050.
    SSoundDataLoaderJuce own(SFileSpec::FromNativePath(path), 0);
    EXPECT_NEAR(1.0, own.GetLength().GetSeconds(), 1e-9);
    EXPECT_EQ(44100, own.GetSampleRate());
    SSoundPackageFloat package;
    EXPECT_NEAR(0.25, own.LoadSegment(package, SRangeTime(STime(0.5), STime(0.75))), 1e-9);
    EXPECT_EQ(11025u, package.GetUsed());
    EXPECT_EQ(44100, package.GetSampleRate());
    EXPECT_NEAR(Ramp(22050, 0), package.GetLeft()[0], 1e-4);
    EXPECT_NEAR(Ramp(22050 + 11024, 1), package.GetRight()[11024], 1e-4);
    // A range past the end is cut to the end; one that begins there gives nothing.
    EXPECT_NEAR(0.1, own.LoadSegment(package, SRangeTime(STime(0.9), STime(2.0))), 1e-9);
    EXPECT_EQ(0.0, own.LoadSegment(package, SRangeTime(STime(1.0), STime(2.0))));

    SSoundDataLoaderJuce converted(SFileSpec::FromNativePath(path), 48000);
    EXPECT_NEAR(1.0, converted.GetLength().GetSeconds(), 1e-9);
    EXPECT_EQ(44100, converted.GetFileSampleRate());
    // The package is used again and takes on the new rate: 0.5 s at 48000 is 24000 frames.
    EXPECT_NEAR(0.5, converted.LoadSegment(package, SRangeTime(STime(0.0), STime(0.5))), 1e-9);
    EXPECT_EQ(24000u, package.GetUsed());
    EXPECT_EQ(48000, package.GetSampleRate());

    // A rate the engine does not play falls back to the file's own.
    SSoundDataLoaderJuce odd(SFileSpec::FromNativePath(path), 22050);
    EXPECT_NEAR(1.0, odd.GetLength().GetSeconds(), 1e-9);
    EXPECT_EQ(44100, odd.GetSampleRate());
}

TEST(SSoundDataLoaderJuce, AMonoFileFillsBothChannels)
{
    TempTree tree;
    const std::string path = tree.Path("mono.aif");
    ASSERT_TRUE(WriteAudioFile(path, AudioFileKind::Aiff, 48000, 1, 4800, Ramp));
    SSoundDataLoaderJuce loader(SFileSpec::FromNativePath(path), 0);
    SSoundPackageFloat package;
    ASSERT_NEAR(0.1, loader.LoadSegment(package, SRangeTime(STime(0.0), STime(0.1))), 1e-9);
    EXPECT_EQ(1u, loader.GetFileChannels());
    // Compared with channel 0 of the ramp, because the right side must repeat the file's one
    // channel; channel 1 would have the opposite sign.
    EXPECT_NEAR(Ramp(321, 0), package.GetRight()[321], 1e-4);
    EXPECT_EQ(package.GetLeft()[4000], package.GetRight()[4000]);
}

TEST(SSoundDataLoaderJuce, UnusableFilesHaveNoLengthAndSayWhy)
{
    TempTree tree;
    tree.Folder("folder.wav");
    const std::string text = tree.Write("text.wav", "no audio here");
    // Three ways to be unusable: no file at all, a folder with a sound file's name, and plain text
    // under such a name.
    for (const std::string& path : {tree.Path("missing.wav"), tree.Path("folder.wav"), text})
    {
        SSoundDataLoaderJuce loader(SFileSpec::FromNativePath(path, path.ends_with("folder.wav")), 0);
        EXPECT_EQ(0.0, loader.GetLength().GetSeconds()) << path;
        SSoundPackageFloat package;
        EXPECT_EQ(0.0, loader.LoadSegment(package, SRangeTime(STime(0.0), STime(1.0))));
        EXPECT_FALSE(loader.IsLoaded());
    }
    SSoundDataLoaderJuce missing(SFileSpec::FromNativePath(tree.Path("missing.wav")), 0);
    EXPECT_FALSE(missing.IsFileUseable());
}
