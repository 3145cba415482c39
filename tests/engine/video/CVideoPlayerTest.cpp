#include <gtest/gtest.h>

#include <cmath>

#include "engine/MixerFixture.h"
#include "engine/video/CHeadlessVideoView.h"
#include "engine/video/CVideoPlayer.h"
#include "engine/video/CVideoSyncCheck.h"

namespace
{
using Step = CVideoSyncCheck::Step;

/** Writes a small test video of the given seconds with the ffmpeg tool; false when it cannot. */
bool WriteVideo(const std::string& path, int seconds)
{
    juce::ChildProcess ffmpeg;
    const juce::StringArray arguments{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                      "testsrc=duration=" + juce::String(seconds) + ":size=64x48:rate=10",
                                      juce::String::fromUTF8(path.c_str())};
    if (!ffmpeg.start(arguments))
        return false;
    ffmpeg.waitForProcessToFinish(60000);
    return ffmpeg.getExitCode() == 0 && juce::File(path).existsAsFile();
}
} // namespace

// At 48 kHz: more than 1/20 s (2400 samples) off after the first 2 s slows or speeds the
// video; back within it, normal speed; the first 2 s and a still picture change nothing.
TEST(VideoSyncCheck, NudgesTheSpeedOnlyForDriftBeyondATwentiethOfASecond)
{
    struct Case
    {
        const char* name;
        juce::uint64 video, mixer;
        Step::Action action;
        float speed;
    };
    const juce::uint64 m = 3 * 48000;
    const Case cases[] = {
        {"2000 ahead", m + 2000, m, Step::keep, 1.0f},
        {"3000 ahead", m + 3003, m, Step::setSpeed, 0.5f},
        {"still ahead", m + 3500, m + 400, Step::keep, 0.5f},
        {"back within 2400", m + 2300, m + 100, Step::setSpeed, 1.0f},
        {"3000 behind", m, m + 3000, Step::setSpeed, 1.5f},
        {"picture stands still", m, m + 9000, Step::keep, 1.5f},
        {"mixer past the video", m + 1, 10 * 48000 + 1, Step::stopVideo, 1.5f},
        {"video past the session", 20 * 48000 + 1, m, Step::end, 1.5f},
    };
    CVideoSyncCheck::State state;
    state.lastVideo = 1;
    for (const Case& test : cases)
    {
        const Step step = CVideoSyncCheck::check(test.video, test.mixer, 10 * 48000, 20 * 48000, 0, 48000.0, state);
        EXPECT_EQ(test.action, step.action) << test.name;
        if (step.action == Step::setSpeed)
        {
            EXPECT_EQ(test.speed, step.speed) << test.name;
        }
        EXPECT_EQ(test.speed, state.speed) << test.name;
    }

    CVideoSyncCheck::State early;
    EXPECT_EQ(Step::keep, CVideoSyncCheck::check(96000 + 40000, 96000, 480000, 960000, 0, 48000.0, early).action)
        << "within the first 2 s nothing changes, however large the drift";
}

TEST_F(MixerTest, TheVideoPlayerLoadsOnceTimesTheVideoAndLengthensTheMixerEnd)
{
    m_Mixer = std::make_unique<CMixer>();
    CVideoPlayer& player = m_Mixer->videoPlayer();
    int error = 0;
    const std::string video = m_Tree.Path("clip.mp4");
    if (!WriteVideo(video, 2))
        GTEST_SKIP() << "the ffmpeg tool cannot write a test video here";

    EXPECT_FALSE(player.setFile(juce::String::fromUTF8(video.c_str()), error));
    EXPECT_EQ(CVideoPlayer::noParentComponent, error);

    juce::Component parent;
    parent.setSize(320, 240);
    player.setParentComponent(&parent);
    error = 0;
    EXPECT_FALSE(player.setFile(juce::String::fromUTF8(m_Tree.Path("missing.mp4").c_str()), error));
    EXPECT_EQ(CVideoPlayer::fileMissing, error);
    EXPECT_FALSE(player.isOpen());
    EXPECT_EQ(CVideoPlayer::stopped, player.getState());
    EXPECT_EQ(1.0f, player.getVolume());

    const std::string sound = Write("sound.wav", kRate, 2, 4800);
    error = 0;
    EXPECT_FALSE(player.setFile(juce::String::fromUTF8(sound.c_str()), error)) << "no video stream";
    EXPECT_EQ(CVideoPlayer::loadFailed, error);
    EXPECT_EQ(nullptr, player.view());

    error = 0;
    ASSERT_TRUE(player.setFile(juce::String::fromUTF8(video.c_str()), error));
    const CVideoView* loaded = player.view();
    EXPECT_TRUE(player.setFile(juce::String::fromUTF8(video.c_str()), error));
    EXPECT_EQ(loaded, player.view()) << "the path already loaded is not loaded again";
    EXPECT_NEAR(2.0, player.durationInSeconds(), 0.05);
    EXPECT_NEAR(96000.0, static_cast<double>(player.durationInSamples()), 2400.0);
    EXPECT_EQ(static_cast<juce::int64>(player.durationInSamples()), m_Mixer->getEndPosition())
        << "the playable end reaches the video's end";

    player.setPosition(48000);
    EXPECT_EQ(48000u, player.getPosition());
    player.setPosition(200000);
    EXPECT_EQ(48000u, player.getPosition()) << "a position past the end leaves the picture";
    player.setVolume(0.8f);
    EXPECT_EQ(0.0f, player.getVolume()) << "the video's own sound stays silent";

    player.setSpeed(0.5f);
    EXPECT_EQ(0.5f, static_cast<CHeadlessVideoView*>(player.view())->rate());
    player.close();
    EXPECT_FALSE(player.isOpen());
    EXPECT_EQ(0u, player.durationInSamples());
}

// The check running as "SyncCheckThread" beside a playing mixer whose device runs at 44.1 kHz
// while the session runs at 48 kHz: a picture put 0.3 s ahead is slowed only once the mixer has
// played 2 s of session samples (at the device's rate the check would start 0.16 s early),
// gets its normal speed back once it is in step, and stops when the mixer passes its end.
TEST_F(MixerTest, TheSyncCheckThreadKeepsThePictureWithTheMixerInSessionSamples)
{
    const std::string video = m_Tree.Path("sync.mp4");
    if (!WriteVideo(video, 4))
        GTEST_SKIP() << "the ffmpeg tool cannot write a test video here";
    AddTrack(Write("long.wav", kRate, 2, 7 * 48000));
    CVirtualDeviceConfig config = VirtualDevice("Sync Device", 2);
    config.realTime = true;
    config.sampleRates = {44100.0};
    CVirtualAudioIODeviceType::setDevices({config});
    ASSERT_EQ(0, Start());
    ASSERT_TRUE(m_Mixer->isConverting());
    m_Mixer->setEndPosition(7 * 48000);

    CVideoPlayer& player = m_Mixer->videoPlayer();
    juce::Component parent;
    parent.setSize(64, 48);
    player.setParentComponent(&parent);
    int error = 0;
    ASSERT_TRUE(player.setFile(juce::String::fromUTF8(video.c_str()), error));
    auto* clock = dynamic_cast<CHeadlessVideoView*>(player.view());
    ASSERT_NE(nullptr, clock);

    m_Mixer->setStartPosition(0, true);
    m_Mixer->setPlayState(CMixer::playing, false, true);
    clock->setPlayPosition(0.3);

    ASSERT_TRUE(PumpUntil([&] { return clock->rate() != 1.0f || m_Mixer->playState() != CMixer::playing; }));
    const juce::int64 nudgedAt = m_Mixer->getPosition();
    EXPECT_EQ(0.5f, clock->rate()) << "the picture is ahead";
    EXPECT_GT(nudgedAt, 2 * 48000) << "not before 2 s of session samples were played";
    EXPECT_LT(nudgedAt, 2 * 48000 + 48000 / 2) << "soon after";

    ASSERT_TRUE(PumpUntil([&] { return clock->rate() == 1.0f || m_Mixer->playState() != CMixer::playing; }));
    const double drift = static_cast<double>(player.getPosition()) - static_cast<double>(m_Mixer->getPosition());
    EXPECT_LT(std::abs(drift), 48000 / 10.0) << "back in step at normal speed";

    ASSERT_TRUE(PumpUntil([&] { return m_Mixer->getPosition() > 4 * 48000 + 48000 / 5; }));
    // A clock that merely ran out would run again from an earlier place; a stopped one stays.
    clock->setPlayPosition(1.0);
    EXPECT_FALSE(clock->isPlaying()) << "the mixer passed the video's end: the picture was stopped";
    EXPECT_EQ(1.0f, clock->rate());
    EXPECT_EQ(CMixer::playing, m_Mixer->playState()) << "the music plays on";
    m_Mixer->setPlayState(CMixer::stopped, false, true);
}

// Stopped while its picture has run ahead of the music (as a stop that waits for the sync check
// leaves it), the video shows the picture where the music stopped, with or without an offset.
TEST_F(MixerTest, AStoppedVideoShowsThePictureWhereTheMusicStopped)
{
    const std::string video = m_Tree.Path("stop.mp4");
    if (!WriteVideo(video, 4))
        GTEST_SKIP() << "the ffmpeg tool cannot write a test video here";
    AddTrack(Write("stop.wav", kRate, 2, 5 * 48000));
    CVirtualDeviceConfig config = VirtualDevice("Stop Device", 2);
    config.realTime = true;
    CVirtualAudioIODeviceType::setDevices({config});
    ASSERT_EQ(0, Start());
    m_Mixer->setEndPosition(5 * 48000);
    CVideoPlayer& player = m_Mixer->videoPlayer();
    juce::Component parent;
    parent.setSize(64, 48);
    player.setParentComponent(&parent);
    int error = 0;
    ASSERT_TRUE(player.setFile(juce::String::fromUTF8(video.c_str()), error));
    auto* clock = dynamic_cast<CHeadlessVideoView*>(player.view());
    ASSERT_NE(nullptr, clock);

    for (const double offset : {0.0, 0.5})
    {
        player.setOffset(offset);
        m_Mixer->setStartPosition(48000 / 2, true);
        m_Mixer->setPlayState(CMixer::playing, false, true);
        ASSERT_TRUE(PumpUntil([&] { return m_Mixer->getPosition() > 48000 || m_Mixer->playState() != CMixer::playing; }));
        clock->setPlayPosition(2.5);
        m_Mixer->setPlayState(CMixer::stopped, false, true);
        const juce::int64 stoppedAt = m_Mixer->getPosition();
        EXPECT_GT(stoppedAt, 48000) << offset;
        EXPECT_LT(stoppedAt, 2 * 48000) << offset;
        EXPECT_NEAR(static_cast<double>(player.getPosition()), static_cast<double>(stoppedAt), 48.0) << offset;
        EXPECT_NEAR(player.videoSeconds(), static_cast<double>(stoppedAt) / 48000.0 + offset, 1e-3) << offset;
        EXPECT_EQ(CVideoPlayer::paused, player.getState()) << offset;
    }
}
