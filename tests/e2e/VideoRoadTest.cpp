// The road of a project with a reference video: the video set in the project, saved with it and
// opened again; timed by the mixer's video player; the project's soundtrack rendered (here a
// soundtrack file stands in for the render) and exported together with the video; the movie
// judged by ffprobe and ffmpeg against the video and the soundtrack.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "e2e/RoadFixture.h"
#include "engine/mixer/CMixer.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/video/CVideoPlayer.h"
#include "engine/video/SoundtrackFixture.h"
#include "engine/video/VideoFixture.h"
#include "foundation/types/SResult.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/SyntheticCatalogue.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportSettings.h"
#include "project/export/SExportVideo.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "support/BroadcastFixture.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
namespace fs = std::filesystem;

class VideoRoad : public BroadcastFixture
{
protected:
    void SetUp() override
    {
        BroadcastFixture::SetUp();
        m_Environment = std::make_unique<fixture::LibraryEnvironment>();
        SXMLDatabase::InitializeXMLFramework();
        SMessageDialog::SetAnswerer([](SMessageDialog&) { return 1; });
    }
    void TearDown() override
    {
        SSoundFileMgr::Destroy();
        SMessageDialog::SetAnswerer(nullptr);
        // The engine's settings the playback started go with the test, as the program's end frees them.
        CSoundEngineUtil::closeApp();
        SXMLDatabase::TerminateXMLFramework();
        m_Environment.reset();
        BroadcastFixture::TearDown();
    }

    std::unique_ptr<fixture::LibraryEnvironment> m_Environment;
};
} // namespace

TEST_F(VideoRoad, AProjectsReferenceVideoPlaysAndExportsWithTheSoundtrack)
{
    // The reference video lies beside the project, which keeps it across a save and an open.
    const fs::path media = m_Environment->Root() / "media";
    fs::create_directories(media);
    const fs::path video = media / "picture.mov";
    fs::copy_file(VideoFiles::Get().mov, video);
    const SFileSpec project = SFileSpec::FromNativePath((m_Environment->Root() / "road.seq").string());
    {
        SProjectData document;
        ASSERT_TRUE(document.SetRefVideo(SFileSpec::FromNativePath(video.string())));
        ASSERT_EQ(0, document.Save(project, false, nullptr, nullptr));
    }
    SProjectData document;
    const SRunModeInfo silent{false, true};
    SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
    ASSERT_EQ(0, document.Open(project, SBitFlags(0), saveType, &silent, nullptr));
    const SFileSpec reference = document.GetRefVideo();
    ASSERT_EQ(video.string(), reference.GetNativePath());
    EXPECT_EQ(road::SavedProject(document, SFileSpec::FromNativePath((m_Environment->Root() / "road-again.seq").string())),
              road::Contents(project))
        << "saved again, the same file";

    // The mixer's player times it (no window here: the view without a picture) for as long as
    // ffprobe says it lasts.
    {
        CMixer mixer;
        CVideoPlayer& player = mixer.videoPlayer();
        juce::Component parent;
        parent.setSize(320, 240);
        player.setParentComponent(&parent);
        int error = 0;
        ASSERT_TRUE(player.setFile(juce::String::fromUTF8(reference.GetNativePath().c_str()), error)) << error;
        EXPECT_DOUBLE_EQ(ProbeNumber(video.string(), "format=duration"), player.durationInSeconds());
        EXPECT_EQ(static_cast<juce::uint64>(player.durationInSeconds() * 48000), player.durationInSamples());
        player.close();
    }

    // The soundtrack the movie export renders, then the movie beside the export's target.
    const SFileSpec soundtrack = SExportVideo::TemporarySoundtrack();
    ASSERT_TRUE(soundtrack.IsValid());
    WriteSoundtrack(soundtrack.GetNativePath(), 10.0);
    const fs::path exports = m_Environment->Root() / "exports";
    fs::create_directories(exports);
    const SFileSpec movie =
        SExportVideo::MovieFileFor(SFileSpec::FromNativePath((exports / "Road Cue.wav").string()), reference);
    SExportSettings settings;
    SString reason;
    ASSERT_EQ(0, SExportVideo::MuxSoundtrackIntoVideo(soundtrack, reference, movie, settings, &reason)) << Utf8(reason);
    fs::remove(soundtrack.GetNativePath());

    const std::string path = movie.GetNativePath();
    EXPECT_EQ((exports / "Road Cue.mov").string(), path);
    EXPECT_EQ(VideoPacketHashes(video.string()), VideoPacketHashes(path)) << "the picture is the video's, bit for bit";
    EXPECT_EQ(1, CountStreams(path, "v"));
    EXPECT_EQ(1, CountStreams(path, "a")) << "the video's own sound is replaced";
    EXPECT_NEAR(ProbeNumber(video.string(), "format=duration"), ProbeNumber(path, "format=duration"), 0.05);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_GT(StepCorrelation(path, channel, 10.0), 0.95) << "the sound is the soundtrack, channel " << channel;
}
