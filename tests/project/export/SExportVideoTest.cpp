// The movie export's mux of a rendered soundtrack into a copy of the reference video, and the
// extraction of a video's sound, judged by ffmpeg, ffprobe and sox.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/session/CEngineTemporaryFiles.h"
#include "engine/video/SoundtrackFixture.h"
#include "engine/video/VideoFixture.h"
#include "foundation/types/SResult.h"
#include "project/ProjectFixture.h"
#include "project/export/SExportSettings.h"
#include "project/export/SExportVideo.h"
#include "support/FakeProgressBox.h"

namespace fs = std::filesystem;

namespace
{
SFileSpec Spec(const std::string& path)
{
    return SFileSpec::FromNativePath(path);
}

/** The files of one kind in the engine's temporary folder. */
size_t TemporaryFiles(const std::string& extension)
{
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(CEngineTemporaryFiles::folder().getFullPathName().toStdString(), error))
        count += entry.path().extension() == extension;
    return count;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

class SExportVideoTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // The shared media are made (in the run's own folder) before the engine's temporary
        // folder moves into this test's tree, where the AAC files in between can be counted.
        VideoFiles::Get();
        m_Environment.Set("TMPDIR", m_Tree.Folder("tmp"));
    }

    std::string Soundtrack(double seconds = 10.0)
    {
        return WriteSoundtrack(m_Tree.Path("Temporary Soundtrack.wav"), seconds);
    }
};
} // namespace

// Every kind of reference video: the movie's picture packets are the video's, bit for bit; its
// one sound is the soundtrack (PCM for AVI and WMV, AAC at the quality's rate otherwise),
// recognisable within AAC's loss on both channels; it lasts as long as the video; the AAC
// file in between is gone.
TEST_F(SExportVideoTest, TheMovieIsTheVideosPictureWithTheSoundtrack)
{
    const VideoFiles& files = VideoFiles::Get();
    const std::string soundtrack = Soundtrack(12.0); // longer than the video: cut at its end
    const struct
    {
        std::string video;
        SExportSettings::ExportQuality quality;
        const char* codec;
        const char* rate;
    } cases[] = {
        {files.mov, SExportSettings::eQuality48k, "aac", "48000"},
        {files.mp4, SExportSettings::eQuality44k, "aac", "44100"},
        {files.avi, SExportSettings::eQuality48k, "pcm_s16le", "48000"},
        {files.wmv, SExportSettings::eQuality44k, "pcm_s16le", "48000"},
        {files.silent, SExportSettings::eQuality48k, "aac", "48000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.video);
        SExportSettings settings;
        settings.m_eQuality = c.quality;
        FakeProgressBox progress;
        settings.m_pProgressBox = &progress;
        const SFileSpec movie = SExportVideo::MovieFileFor(Spec(m_Tree.Path("out/My Cue.wav")), Spec(c.video));
        fs::create_directories(m_Tree.Path("out"));
        SString reason;
        ASSERT_EQ(0, SExportVideo::MuxSoundtrackIntoVideo(Spec(soundtrack), Spec(c.video), movie, settings, &reason))
            << Utf8(reason);
        const std::string path = movie.GetNativePath();
        EXPECT_EQ(fs::path(path).extension(), fs::path(c.video).extension());
        EXPECT_EQ(1, progress.begun);
        EXPECT_EQ(1, progress.finished);
        EXPECT_EQ(FromUtf8("Exporting \"") + movie.GetFileName() + FromUtf8("\"..."), progress.task);
        EXPECT_EQ(FromUtf8("Prepare Sound for Video..."), progress.progressLine);

        EXPECT_EQ(VideoPacketHashes(c.video), VideoPacketHashes(path)) << "the picture is copied bit for bit";
        EXPECT_EQ(1, CountStreams(path, "v"));
        EXPECT_EQ(1, CountStreams(path, "a"));
        EXPECT_EQ(c.codec, Trimmed(Probe(path, "stream=codec_name", "a:0")));
        EXPECT_EQ(c.rate, Trimmed(Probe(path, "stream=sample_rate", "a:0")));
        EXPECT_NEAR(ProbeNumber(c.video, "format=duration"), ProbeNumber(path, "format=duration"), 0.05)
            << "as long as the video";
        EXPECT_NEAR(10.0, DecodedSeconds(path), 0.1) << "the sound is cut at the video's end";
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_GT(StepCorrelation(path, channel, 10.0), 0.95) << "channel " << channel;
        EXPECT_EQ(0u, TemporaryFiles(".mp4")) << "the AAC file in between is deleted";
    }
}

// A failing step fails the export with its code and leaves no movie; an older movie of that
// name stays as it was.
TEST_F(SExportVideoTest, AFailedStepLeavesNoMovie)
{
    const VideoFiles& files = VideoFiles::Get();
    const std::string soundtrack = Soundtrack();
    const std::string junk = m_Tree.Path("junk.wav");
    std::ofstream(junk) << "no sound in here";
    const struct
    {
        const char* why;
        std::string sound;
        std::string video;
        short code;
    } cases[] = {
        {"missing soundtrack", m_Tree.Path("absent.wav"), files.mov, -43},
        {"missing video", soundtrack, m_Tree.Path("absent.mov"), -43},
        {"unreadable soundtrack for AAC", junk, files.mp4, 1},
        {"unreadable soundtrack for PCM", junk, files.avi, -3},
        {"no container for the video's extension", soundtrack, files.unknown, -5},
        {"no picture in the video", soundtrack, soundtrack, -6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        const SFileSpec movie = SExportVideo::MovieFileFor(Spec(m_Tree.Path("My Cue.wav")), Spec(c.video));
        std::ofstream(movie.GetNativePath()) << "older movie";
        EXPECT_EQ(c.code, SExportVideo::MuxSoundtrackIntoVideo(Spec(c.sound), Spec(c.video), movie, SExportSettings()));
        EXPECT_EQ("older movie", TempTree::Read(movie.GetNativePath()));
        fs::remove(movie.GetNativePath());
    }
    EXPECT_EQ(0u, TemporaryFiles(".mp4"));
}

TEST_F(SExportVideoTest, TheMovieIsNamedAfterTheTargetWithTheVideosExtension)
{
    EXPECT_EQ("/a/b/My Cue.MOV",
              SExportVideo::MovieFileFor(Spec("/a/b/My Cue.wav"), Spec("/v/clip.MOV")).GetNativePath());
    EXPECT_EQ("/a/My Cue.avi", SExportVideo::MovieFileFor(Spec("/a/My Cue"), Spec("/v/x.y/clip.avi")).GetNativePath());
    EXPECT_FALSE(SExportVideo::MovieFileFor(Spec("/a/My Cue.wav"), SFileSpec()).IsValid());
    EXPECT_EQ("Temporary Soundtrack.wav", fs::path(SExportVideo::TemporarySoundtrack().GetNativePath()).filename());

    SExportSettings settings;
    settings.m_lExportType = 2;
    SExportVideo::PrepareSoundtrackRender(settings);
    EXPECT_EQ(1, settings.m_lExportType);
    EXPECT_EQ(SExportSettings::eFileWAV, settings.m_eFileType);
    EXPECT_TRUE(settings.m_bRenderStep);
    EXPECT_FALSE(settings.m_bEmbedProject) << "the temporary soundtrack carries no project";
}

// A video's sound becomes a 48 kHz 16-bit stereo WAV of its length, the 5.1 channels mixed
// down (front left on the left, front right on the right, the centre on both); a video
// without sound, or a missing one, gives no file and leaves an older one as it was.
TEST_F(SExportVideoTest, ExtractsAVideosSoundAsStereoWav)
{
    const VideoFiles& files = VideoFiles::Get();
    const SRunModeInfo silent{false, true};
    for (const std::string& video : {files.mov, files.avi})
    {
        SCOPED_TRACE(video);
        const std::string audio = m_Tree.Path("extracted.wav");
        ASSERT_EQ(0, SExportVideo::ExtractAudioFromVideo(Spec(video), Spec(audio), &silent));
        EXPECT_EQ("48000", Trimmed(RunTool("/usr/bin/sox", {"--i", "-r", audio})));
        EXPECT_EQ("2", Trimmed(RunTool("/usr/bin/sox", {"--i", "-c", audio})));
        EXPECT_EQ("16", Trimmed(RunTool("/usr/bin/sox", {"--i", "-b", audio})));
        EXPECT_NEAR(480000.0, std::stod(RunTool("/usr/bin/sox", {"--i", "-s", audio})), 4800.0);
        const std::vector<float> decoded = DecodeAudio(audio, 48000, 2);
        const std::vector<double> left = Envelope(decoded, 2, 0, 48000);
        const std::vector<double> right = Envelope(decoded, 2, 1, 48000);
        ASSERT_GE(left.size(), 9u);
        EXPECT_GT(left[0], 4.0 * right[0]) << "front left on the left";
        EXPECT_GT(right[2], 4.0 * left[2]) << "front right on the right";
        EXPECT_NEAR(left[4], right[4], 0.2 * left[4]) << "the centre on both";
    }

    const std::string older = m_Tree.Path("older.wav");
    std::ofstream(older) << "older";
    EXPECT_EQ(1, SExportVideo::ExtractAudioFromVideo(Spec(files.silent), Spec(older), &silent));
    EXPECT_EQ(-43, SExportVideo::ExtractAudioFromVideo(Spec(m_Tree.Path("absent.mov")), Spec(older), &silent));
    EXPECT_EQ("older", TempTree::Read(older));
    const std::string none = m_Tree.Path("none.wav");
    EXPECT_EQ(1, SExportVideo::ExtractAudioFromVideo(Spec(files.silent), Spec(none), &silent));
    EXPECT_FALSE(fs::exists(none));
}

// The whole movie export after the target is chosen: the render gets the temporary soundtrack
// and the settings of a plain WAV render, the movie is written beside the target, the
// temporary soundtrack goes; a failed or cancelled render fails the export with its code.
TEST_F(SExportVideoTest, TheMovieExportRendersTheSoundtrackThenMuxesIt)
{
    const VideoFiles& files = VideoFiles::Get();
    const SFileSpec target = Spec(m_Tree.Path("My Cue.wav"));
    SExportSettings settings;
    settings.m_lExportType = 2;
    settings.m_eFileType = SExportSettings::eFileAIFF;
    std::vector<std::string> rendered;
    const auto render = [&](const SFileSpec& soundtrack, SExportSettings& s) -> short {
        rendered.push_back(soundtrack.GetNativePath());
        EXPECT_EQ(1, s.m_lExportType);
        EXPECT_EQ(SExportSettings::eFileWAV, s.m_eFileType);
        EXPECT_FALSE(s.m_bEmbedProject);
        WriteSoundtrack(soundtrack.GetNativePath(), 10.0);
        return 0;
    };
    SFileSpec movie;
    ASSERT_EQ(0, SExportVideo::ExportMovie(target, Spec(files.mp4), settings, render, movie));
    EXPECT_EQ(m_Tree.Path("My Cue.mp4"), movie.GetNativePath());
    ASSERT_EQ(1u, rendered.size());
    EXPECT_EQ(SExportVideo::TemporarySoundtrack().GetNativePath(), rendered[0]);
    EXPECT_FALSE(fs::exists(rendered[0])) << "the temporary soundtrack is deleted";
    EXPECT_EQ(2, settings.m_lExportType);
    EXPECT_EQ(VideoPacketHashes(files.mp4), VideoPacketHashes(movie.GetNativePath()));
    EXPECT_GT(StepCorrelation(movie.GetNativePath(), 0, 10.0), 0.95);

    const SFileSpec other = Spec(m_Tree.Path("Other Cue.wav"));
    SFileSpec none;
    EXPECT_EQ(-128, SExportVideo::ExportMovie(other, Spec(files.mov), settings,
                                              [](const SFileSpec&, SExportSettings&) { return short(-128); }, none));
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(fs::exists(m_Tree.Path("Other Cue.mov")));
    EXPECT_FALSE(SExportVideo::TemporarySoundtrack().Exists());
}
