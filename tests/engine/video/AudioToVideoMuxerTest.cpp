#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/video/AAC_Encoder.h"
#include "engine/video/AudioToVideoMuxer.h"
#include "engine/video/SoundtrackFixture.h"
#include "support/FileSizeLimit.h"
#include "support/TempTree.h"

namespace
{
juce::String Text(const std::string& path)
{
    return juce::String::fromUTF8(path.c_str());
}

/** The sound file the movie export muxes for the video: PCM WAV for AVI and WMV, else AAC. */
std::string SoundFor(const TempTree& tree, const std::string& video, double seconds)
{
    const std::string wav = WriteSoundtrack(tree.Path("soundtrack.wav"), seconds);
    if (AudioToVideoMuxer::takesPcmAudio(Text(video)))
        return wav;
    const std::string m4a = tree.Path("soundtrack.m4a");
    int error = 0;
    EXPECT_TRUE(AAC_Encoder::encodePCMtoAAC(juce::File(Text(wav)), juce::File(Text(m4a)), 48000.0, error));
    return m4a;
}

/** The three calls of a mux; the first failure, or 0. */
int Mux(const std::string& audio, const std::string& video, const std::string& output)
{
    AudioToVideoMuxer muxer;
    int result = muxer.init(Text(audio), Text(video), Text(output));
    if (result == 0)
        result = muxer.muxSynchronous();
    const int closed = muxer.close();
    return result != 0 ? result : closed;
}

size_t FilesIn(const TempTree& tree)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(tree.Root()), {}));
}
} // namespace

TEST(AudioToVideoMuxerTest, AviAndWindowsMediaTakePcmTheOthersAac)
{
    for (const char* path : {"/a/clip.avi", "/a/clip.AVI", "/a/b.c/clip.wmv", "clip.Wmv"})
        EXPECT_TRUE(AudioToVideoMuxer::takesPcmAudio(path)) << path;
    for (const char* path : {"/a/clip.mov", "/a/clip.mp4", "/a/avi", "/a.avi/clip", "/a/clip.avi.mov", ""})
        EXPECT_FALSE(AudioToVideoMuxer::takesPcmAudio(path)) << path;
}

// The movie's picture is the input's, packet for packet; its sound is the soundtrack (within
// AAC's loss: the envelopes correlate) for the video's whole length; and the two streams are
// interleaved in the file.
TEST(AudioToVideoMuxerTest, ReplacesTheSoundAndCopiesThePictureUnchanged)
{
    const VideoFiles& files = VideoFiles::Get();
    const struct
    {
        std::string video;
        std::string output;
        const char* codec;
    } cases[] = {
        {files.mov, "movie.mov", "aac"},
        {files.mp4, "movie.mp4", "aac"},
        {files.avi, "movie.avi", "pcm_s16le"},
        {files.wmv, "movie.wmv", "pcm_s16le"},
        {files.unknown, "movie.mov", "aac"},
    };
    for (const auto& each : cases)
    {
        TempTree tree;
        const std::string sound = SoundFor(tree, each.video, 10.0);
        const std::string out = tree.Path(each.output);
        ASSERT_EQ(0, Mux(sound, each.video, out)) << each.video;

        const std::vector<std::string> original = VideoPacketHashes(each.video);
        ASSERT_EQ(250u, original.size()) << each.video;
        EXPECT_EQ(original, VideoPacketHashes(out)) << each.video;
        EXPECT_EQ(1, CountStreams(out, "v"));
        EXPECT_EQ(1, CountStreams(out, "a"));
        EXPECT_EQ(each.codec, Probe(out, "stream=codec_name", "a:0"));
        EXPECT_NEAR(10.0, ProbeNumber(out, "format=duration"), 0.05) << each.video;
        EXPECT_NEAR(10.0, DecodedSeconds(out), 0.05) << each.video;
        EXPECT_GT(StepCorrelation(out, 0, 10.0), 0.98) << each.video;
        EXPECT_GT(StepCorrelation(out, 1, 10.0), 0.98) << each.video;

        // In the file, neither stream runs more than a second ahead of the other.
        double last[2] = {0.0, 0.0};
        double worst = 0.0;
        for (const auto& [type, time] : PacketOrder(out))
        {
            last[type == 'v' ? 0 : 1] = time;
            if (last[0] > 0.0 && last[1] > 0.0)
                worst = std::max(worst, std::abs(last[0] - last[1]));
        }
        EXPECT_LT(worst, 1.0) << each.video;
    }
}

// A soundtrack longer than the video ends with the last packet that ends within the video's
// duration; a shorter one ends where it ends, the picture still whole.
TEST(AudioToVideoMuxerTest, TheSoundIsCutAtTheVideosEnd)
{
    const VideoFiles& files = VideoFiles::Get();
    for (const std::string& video : {files.mp4, files.avi})
    {
        TempTree tree;
        const std::string out = tree.Path(video == files.avi ? "movie.avi" : "movie.mp4");
        ASSERT_EQ(0, Mux(SoundFor(tree, video, 15.0), video, out)) << video;
        // The video's duration is its container's (the AVI's AC-3 sound lasts 10.016 s).
        const double duration = ProbeNumber(video, "format=duration");
        const double sound = DecodedSeconds(out);
        EXPECT_LE(sound, duration) << video;
        EXPECT_GT(sound, duration - 0.05) << video;
        EXPECT_EQ(VideoPacketHashes(video), VideoPacketHashes(out)) << video;

        const std::string shorter = tree.Path(video == files.avi ? "short.avi" : "short.mp4");
        ASSERT_EQ(0, Mux(SoundFor(tree, video, 4.0), video, shorter)) << video;
        EXPECT_NEAR(4.0, DecodedSeconds(shorter), 0.05) << video;
        EXPECT_EQ(VideoPacketHashes(video), VideoPacketHashes(shorter)) << video;
    }
}

// Every failure is reported with its own code and leaves no movie (and no temporary file):
// never a success with a missing or broken movie.
TEST(AudioToVideoMuxerTest, FailuresAreReportedAndLeaveNoMovie)
{
    const VideoFiles& files = VideoFiles::Get();
    TempTree tree;
    const std::string wav = WriteSoundtrack(tree.Path("soundtrack.wav"), 2.0);
    const std::string earlier = tree.Write("earlier.mp4", "the earlier movie");
    const struct
    {
        std::string audio;
        std::string video;
        std::string output;
        int result;
    } cases[] = {
        {wav, tree.Path("missing.mov"), tree.Path("a.mov"), AudioToVideoMuxer::kVideoUnreadable},
        {tree.Path("missing.wav"), files.mov, tree.Path("b.mov"), AudioToVideoMuxer::kAudioUnreadable},
        {wav, files.mov, tree.Path("c.xyz"), AudioToVideoMuxer::kNoContainer},
        {wav, wav, tree.Path("d.mov"), AudioToVideoMuxer::kNoVideoStream},
        {files.silent, files.mov, tree.Path("e.mov"), AudioToVideoMuxer::kNoAudioStream},
        // The MPEG-4 container of this FFmpeg takes no PCM sound: the header is refused.
        {wav, files.mp4, tree.Path("f.mp4"), AudioToVideoMuxer::kOutputRefused},
        {wav, files.mov, tree.Path("no/folder/g.mov"), AudioToVideoMuxer::kOutputRefused},
        {wav, files.mp4, earlier, AudioToVideoMuxer::kOutputRefused},
    };
    for (const auto& each : cases)
    {
        AudioToVideoMuxer muxer;
        const int result = muxer.init(Text(each.audio), Text(each.video), Text(each.output));
        EXPECT_EQ(each.result, result) << each.output << ": " << muxer.lastError();
        EXPECT_FALSE(muxer.lastError().isEmpty()) << each.output;
        EXPECT_EQ(0, muxer.close());
        if (each.output != earlier)
        {
            EXPECT_FALSE(std::filesystem::exists(each.output)) << each.output;
        }
    }
    std::ifstream in(earlier);
    EXPECT_EQ("the earlier movie", std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(2u, FilesIn(tree)) << "the soundtrack and the earlier movie only";

    // Copying without a successful start reports failure too.
    AudioToVideoMuxer idle;
    EXPECT_EQ(AudioToVideoMuxer::kCopyFailed, idle.muxSynchronous());
}

// A disk that fills up while the movie is written, part way or only at its end: the mux fails
// and an earlier movie of that name stays as it was.
TEST(AudioToVideoMuxerTest, AMovieTheDiskHasNoRoomForFailsAndKeepsTheEarlierMovie)
{
    const VideoFiles& files = VideoFiles::Get();
    TempTree tree;
    const std::string sound = SoundFor(tree, files.mov, 4.0);
    const std::string whole = tree.Path("whole.mov");
    ASSERT_EQ(0, Mux(sound, files.mov, whole));
    const auto size = static_cast<rlim_t>(std::filesystem::file_size(whole));
    std::filesystem::remove(whole);
    const size_t before = FilesIn(tree);
    for (const rlim_t limit : {rlim_t{65536}, size - 10})
    {
        SCOPED_TRACE(limit);
        const std::string earlier = tree.Write("movie.mov", "the earlier movie");
        int result = 0;
        {
            FileSizeLimit full(limit);
            ASSERT_TRUE(full.IsSet());
            result = Mux(sound, files.mov, earlier);
        }
        EXPECT_NE(0, result);
        EXPECT_EQ("the earlier movie", TempTree::Read(earlier));
        EXPECT_EQ(before + 1, FilesIn(tree)) << "no temporary file is left";
    }
}
