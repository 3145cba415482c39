#include <gtest/gtest.h>

#include <cmath>

#include "engine/video/CVideoDecoder.h"
#include "engine/video/VideoFixture.h"
#include "support/TempTree.h"

namespace
{
juce::String VideoDecoderText(const std::string& path)
{
    return juce::String::fromUTF8(path.c_str());
}

/** The frame number the counter video shows: eight columns, column k white for bit k. */
int Counter(const juce::Image& image)
{
    if (!image.isValid() || image.getWidth() != 128 || image.getHeight() != 32)
        return -1;
    int number = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (image.getPixelAt(bit * 16 + 8, 16).getBrightness() > 0.5f)
            number |= 1 << bit;
    return number;
}

/** The number of the frame shown at a time: 25 frames per second, the last one from 9.96 s. */
int FrameAt(double seconds)
{
    return std::clamp(static_cast<int>(std::floor(seconds * 25.0 + 1e-9)), 0, 249);
}

class CVideoDecoderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        int error = -1;
        ASSERT_TRUE(m_Decoder.open(VideoDecoderText(VideoFiles::Counter()), error));
        EXPECT_EQ(0, error);
    }
    CVideoDecoder m_Decoder;
};
} // namespace

TEST_F(CVideoDecoderTest, KnowsTheVideosDurationRateAndSize)
{
    const std::string& counter = VideoFiles::Counter();
    EXPECT_TRUE(m_Decoder.isOpen());
    EXPECT_DOUBLE_EQ(ProbeNumber(counter, "format=duration"), m_Decoder.durationInSeconds());
    EXPECT_DOUBLE_EQ(25.0, m_Decoder.frameRate());
    EXPECT_EQ(128, m_Decoder.width());
    EXPECT_EQ(32, m_Decoder.height());
    m_Decoder.close();
    EXPECT_FALSE(m_Decoder.isOpen());
    EXPECT_EQ(0.0, m_Decoder.durationInSeconds());
    EXPECT_FALSE(m_Decoder.frameAt(1.0).isValid());
}

// Played forward frame by frame, every picture comes in its place although the stream stores
// them out of order (B-frames).
TEST_F(CVideoDecoderTest, PlaysEveryFrameInOrder)
{
    for (int n = 0; n < 250; ++n)
    {
        const double time = n / 25.0 + 0.01;
        ASSERT_EQ(n, Counter(m_Decoder.frameAt(time))) << time;
    }
    // Two asks in one frame's time give that frame; the end stays on the last frame.
    EXPECT_EQ(249, Counter(m_Decoder.frameAt(9.99)));
    EXPECT_EQ(249, Counter(m_Decoder.frameAt(10.0)));
}

// Jumps back, far ahead, to frame boundaries and outside the video find the right picture.
TEST_F(CVideoDecoderTest, SeeksToAnyTime)
{
    const double times[] = {7.3, 2.0, 9.99, 0.0, 5.04, 4.96, 5.0, 4.999, 0.5, 3.98, 1.96, 8.02, 12.0, -1.0, 6.12, 6.08, 6.16};
    for (const double time : times)
        EXPECT_EQ(FrameAt(time), Counter(m_Decoder.frameAt(time))) << time;
    // Small steps back, as a user scrubbing backwards.
    for (double time = 6.0; time > 5.0; time -= 0.07)
        EXPECT_EQ(FrameAt(time), Counter(m_Decoder.frameAt(time))) << time;
}

// Without waiting: a frame not yet decoded sends the thread there; once it is decoded the same
// ask finds it.
TEST_F(CVideoDecoderTest, TriesWithoutWaiting)
{
    juce::Image frame;
    const double time = 8.5;
    if (!m_Decoder.tryFrameAt(time, frame))
    {
        EXPECT_EQ(FrameAt(time), Counter(m_Decoder.frameAt(time)));
    }
    ASSERT_TRUE(m_Decoder.tryFrameAt(time, frame));
    EXPECT_EQ(FrameAt(time), Counter(frame));
    // The frames after it are decoded ahead.
    EXPECT_EQ(FrameAt(time + 0.04), Counter(m_Decoder.frameAt(time + 0.04)));
}

TEST(CVideoDecoderOpenTest, RefusesWhatHoldsNoPicture)
{
    const VideoFiles& files = VideoFiles::Get();
    TempTree tree;
    ASSERT_TRUE(MakeWithFfmpeg({"-i", files.mov, "-vn", "-c:a", "copy", tree.Path("sound.m4a")}, tree.Path("sound.m4a")));
    const struct
    {
        std::string path;
        int error;
    } cases[] = {
        {tree.Path("sound.m4a"), 1},
        {tree.Write("text.mp4", "no picture"), 1},
        {tree.Path("missing.mp4"), 2},
    };
    for (const auto& each : cases)
    {
        CVideoDecoder decoder;
        int error = 0;
        EXPECT_FALSE(decoder.open(VideoDecoderText(each.path), error)) << each.path;
        EXPECT_EQ(each.error, error) << each.path;
        EXPECT_FALSE(decoder.isOpen());
        EXPECT_FALSE(decoder.frameAt(0.0).isValid());
    }
    // Each kind of test video opens and gives its first picture.
    for (const std::string& path : {files.mov, files.mp4, files.avi, files.silent, files.unknown})
    {
        CVideoDecoder decoder;
        int error = 0;
        ASSERT_TRUE(decoder.open(VideoDecoderText(path), error)) << path;
        EXPECT_EQ(320, decoder.width());
        EXPECT_EQ(240, decoder.height());
        const juce::Image first = decoder.frameAt(0.0);
        EXPECT_EQ(320, first.getWidth()) << path;
        EXPECT_EQ(240, first.getHeight()) << path;
        EXPECT_TRUE(decoder.frameAt(9.5).isValid()) << path;
    }
}
