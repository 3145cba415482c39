/*
 * Checks what tracks and sessions report about themselves, without reading samples: lengths,
 * channel counts, default crossfades, lookup by key and the effect of a playback reset. Regions
 * are placed first, then the step under test is called, such as setDefaultXFades or
 * setNumChannels, and the numbers are compared afterwards. The crossfade tests follow one rule
 * from both sides: regions overlap only when both files hold enough audio beyond the cut.
 */
#include "engine/EngineFixture.h"
#include "engine/session/CEngineTypes.h"


TEST_F(EngineTest, TracksEndAtTheirLastRegionWithALength)
{
    int key = 0;
    CAudioTrack* track = m_Session.createTrack(&key);
    EXPECT_EQ(0u, track->numSamples());
    // A track without regions reports two channels; the mono regions bring this down to one at the
    // end of the test.
    EXPECT_EQ(2u, track->numChannels());

    const std::string mono = Write("mono.wav", AudioFileKind::Wav, 44100, 1, 10000);
    AddRegion(*track, mono, 0, 0, 10000);
    AddRegion(*track, mono, 20000, 0, 5000);
    // The gap from 10000 to 20000 counts: the length is the end of the last region, 20000 + 5000.
    EXPECT_EQ(25000u, track->numSamples());
    // The track takes over ownership of the region.
    track->addRegion(std::make_unique<CAudioRegion>(&m_Session)); // no file, no length
    EXPECT_EQ(25000u, track->numSamples());
    track->setNumChannels();
    EXPECT_EQ(1u, track->numChannels());
}

TEST_F(EngineTest, RegionsThatButtGetADefaultCrossfadeWhenTheFilesHoldTheAudio)
{
    const std::string path = Write("long.wav", AudioFileKind::Wav, 48000, 2, 60000);
    // The second region needs 480 samples of its file ahead of its start: a file start of 1000 has
    // them, 100 does not.
    for (const juce::uint64 secondFileStart : {juce::uint64{1000}, juce::uint64{100}})
    {
        CAudioSession session;
        int error = 0;
        ASSERT_TRUE(session.setSampleRate(48000, error));
        CAudioTrack* track = session.createTrack(nullptr);
        track->setDefaultXFadeLength(480);
        CAudioRegion* first = AddRegion(*track, path, 0, 0, 48000, &session);
        CAudioRegion* second = AddRegion(*track, path, 48000, secondFileStart, 10000, &session);
        // Works on the regions already on the track with the length set above, so it comes after
        // both.
        track->setDefaultXFades();

        // All four edges get the fade in both cases, the outer ones too; only the overlap depends
        // on the files.
        EXPECT_EQ(480u, first->fadeInLen());
        EXPECT_EQ(480u, first->fadeOutLen());
        EXPECT_EQ(480u, second->fadeInLen());
        EXPECT_EQ(480u, second->fadeOutLen());
        if (secondFileStart == 1000)
        {
            EXPECT_EQ(48480u, first->length());
            // The second region starts 480 earlier in the track and in the file and grows by as
            // much, so file frame 1000 still plays at 48000 and the end stays at 58000.
            EXPECT_EQ(47520u, second->trackStart());
            EXPECT_EQ(520u, second->fileStart());
            EXPECT_EQ(10480u, second->length());
            EXPECT_TRUE(first->xFadeOut());
            EXPECT_TRUE(second->xFadeIn());
        }
        else
        {
            // Too little audio before the second region's start: plain fades, no overlap.
            EXPECT_EQ(48000u, first->length());
            EXPECT_EQ(48000u, second->trackStart());
            EXPECT_FALSE(first->xFadeOut());
            EXPECT_FALSE(second->xFadeIn());
        }
    }
}

TEST_F(EngineTest, NoCrossfadeReachesPastTheEndOfTheEarlierRegionsFile)
{
    const std::string path = Write("short.wav", AudioFileKind::Wav, 48000, 2, 48200);
    int error = 0;
    ASSERT_TRUE(m_Session.setSampleRate(48000, error));
    CAudioTrack* track = m_Session.createTrack(nullptr);
    track->setDefaultXFadeLength(480);
    // The first region ends 200 samples before the end of its file: no room for 480 more.
    CAudioRegion* first = AddRegion(*track, path, 0, 0, 48000);
    // A file start of 1000 leaves room enough here, so only the first region's file prevents the
    // overlap.
    CAudioRegion* second = AddRegion(*track, path, 48000, 1000, 1000);
    track->setDefaultXFades();
    EXPECT_EQ(48000u, first->length());
    EXPECT_EQ(48000u, second->trackStart());
    EXPECT_EQ(480u, first->fadeOutLen());
}

TEST_F(EngineTest, SessionsCountTracksChannelsAndFindTracksByKey)
{
    const std::string mono = Write("m.wav", AudioFileKind::Wav, 48000, 1, 4800);
    const std::string stereo = Write("s.wav", AudioFileKind::Wav, 48000, 2, 9600);
    int error = 0;
    ASSERT_TRUE(m_Session.setSampleRate(48000, error));
    m_Session.setBlockSize(512);

    int keys[3] = {};
    CAudioTrack* plain = m_Session.createTrack(&keys[0]);
    AddRegion(*plain, mono, 0, 0, 4800);
    plain->setNumChannels();
    CAudioGroupTrack* group = m_Session.createGroupTrack(&keys[1]);
    CAudioTrack* layer1 = group->createTrack(&keys[2]);
    CAudioTrack* layer2 = group->createTrack(nullptr);
    // The layers are created after the session's rate and block size were set and take both over
    // through the group.
    EXPECT_EQ(48000, layer1->sampleRate());
    EXPECT_EQ(512u, layer2->blockSize());
    AddRegion(*layer1, stereo, 100, 0, 9600);
    AddRegion(*layer2, mono, 0, 0, 4800);
    layer1->setNumChannels();
    layer2->setNumChannels();
    group->setNumChannels();

    // The group counts as one track; its layers do not count.
    EXPECT_EQ(2, m_Session.numTracks());
    EXPECT_EQ(1u + 2u, m_Session.numChannels());
    EXPECT_EQ(1u + 2u + 1u, m_Session.numChannelsIndividualTracks());
    EXPECT_EQ(2u, m_Session.getMaxTrackChannels());
    // The stereo layer starts at 100 and lasts 9600, which makes it the last to end.
    EXPECT_EQ(9700u, m_Session.numSamples());
    group->setBlockSize(512);
    EXPECT_EQ(2u, group->childBuffers().size());
    // The second layer is mono, yet its buffer has two channels.
    EXPECT_EQ(2, group->childBuffers()[1].getNumChannels());
    EXPECT_EQ(4, static_cast<int>(plain->regionBuffers().size()));
    EXPECT_EQ(512, plain->regionBuffers()[0].getNumSamples());

    EXPECT_FALSE(m_Session.setSampleRate(22050, error));
    EXPECT_EQ(CEngine::badSampleRate, error);
    // A refused rate leaves the earlier one in force.
    EXPECT_EQ(48000, m_Session.sampleRate());

    // This int is 0 like the keys, yet it finds no track: a key is compared by its address, not by
    // the value stored there.
    int stranger = 0;
    EXPECT_FALSE(m_Session.deleteTrack(&stranger));
    EXPECT_EQ(2, m_Session.numTracks());
    EXPECT_TRUE(m_Session.deleteTrack(&keys[0]));
    EXPECT_EQ(1, m_Session.numTracks());
    // With the first track gone, the group moves up to index 0.
    EXPECT_EQ(group, m_Session.getTrack(0));
}

TEST_F(EngineTest, ResetPlaybackForgetsOnlyTheVolumeCurvesGain)
{
    CAudioTrack* track = m_Session.createTrack(nullptr);
    track->volumeCurve().addPoint(0, 0.5f);
    // Sets both gains by hand, as if playback had reached them, so the reset has something to
    // clear.
    track->volumeCurve().setCachedGain(0.5);
    track->fadeCurve().setCachedGain(0.25);
    m_Session.resetPlayback(0);
    EXPECT_FALSE(track->volumeCurve().isCachedGainSet());
    // Unset is a marker value, and tracks and the master curve each have their own.
    EXPECT_EQ(CGainCurve::kTrackNotSet, track->volumeCurve().cachedGain());
    EXPECT_EQ(0.25, track->fadeCurve().cachedGain());
    EXPECT_EQ(1u, track->volumeCurve().numPoints());
    EXPECT_EQ(CGainCurve::kMasterNotSet, m_Session.masterVolumeCurve().cachedGain());
}
