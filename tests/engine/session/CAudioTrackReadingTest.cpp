/*
 * Reads sessions back as blocks of samples and compares them with levels worked out by hand. Each
 * test writes WAV files, places regions on tracks and reads through the session, so a checked
 * value has passed through the region mix, the gain curves of tracks and groups, and the master
 * curve where it has points. Sample rate and block size are set before the tracks are created.
 * Level signals make the second channel twice the first, so lost or swapped channels change the
 * result.
 */
#include <cmath>

#include "engine/EngineFixture.h"
#include "engine/session/CEngineTypes.h"

namespace
{
// A 48 kHz session with the block size of the reader thread's rings.
void Prepare(CAudioSession& session, unsigned blockSize = 2048)
{
    // ASSERT_TRUE compiles only in a function returning void, so Prepare cannot hand back a
    // status; a failure ends this helper and not the test that called it.
    int error = 0;
    ASSERT_TRUE(session.setSampleRate(48000, error));
    session.setBlockSize(blockSize);
}
} // namespace

TEST_F(EngineTest, TracksPlayEachRegionUpToItsEdgeAndSilenceInTheGaps)
{
    Prepare(m_Session);
    const std::string loud = Write("loud.wav", AudioFileKind::Wav, 48000, 2, 10000, Level(0.25f));
    const std::string soft = Write("soft.wav", AudioFileKind::Wav, 48000, 2, 10000, Level(0.125f));
    CAudioTrack* track = m_Session.createTrack(nullptr);
    // The three numbers are track start, file start and length. Soft covers 1300 to 3299, silence
    // follows up to 4999, and the last region ends the session at 5000 + 1000 = 6000.
    AddRegion(*track, loud, 0, 0, 1300);
    AddRegion(*track, soft, 1300, 0, 2000);
    AddRegion(*track, loud, 5000, 0, 1000);
    ASSERT_EQ(6000u, m_Session.numSamples());

    // None of the edges 1300, 3300 and 5000 is a multiple of these sizes, so each change of level
    // falls inside a block and not on its border.
    for (const long block : {512L, 2048L, 333L})
    {
        const Block out = ReadSession(m_Session, 0, 6000, block);
        const struct
        {
            // The frames come in pairs: the last one before an edge and the first one after it, so
            // a region placed one sample off fails.
            long frame;
            float left;
        } steps[] = {{0, 0.25f}, {1299, 0.25f}, {1300, 0.125f}, {3299, 0.125f}, {3300, 0.0f}, {4999, 0.0f}, {5000, 0.25f}, {5999, 0.25f}};
        for (const auto& step : steps)
        {
            EXPECT_FLOAT_EQ(step.left, out.at(0, step.frame)) << "frame " << step.frame << ", blocks of " << block;
            EXPECT_FLOAT_EQ(2.0f * step.left, out.at(1, step.frame)) << "frame " << step.frame << ", blocks of " << block;
        }
    }

    // The window is cut where the region covering its start ends; the next region waits for
    // the next window.
    std::vector<long> lengths;
    int last = -1;
    const auto& regions = track->getRegions(1000, 2048, lengths, last);
    ASSERT_EQ(1u, regions.size());
    // The window starts at 1000 and the first region ends at 1300, which leaves 300 samples of the
    // 2048 asked for.
    EXPECT_EQ(std::vector<long>{300}, lengths);
    EXPECT_EQ(0, last);
    // A window wholly inside a gap selects nothing.
    EXPECT_TRUE(track->getRegions(3400, 1000, lengths, last).empty());
    // The call before left 0 in last, so -1 shows that an empty selection resets it.
    EXPECT_EQ(-1, last);
}

TEST_F(EngineTest, OverlappingRegionsAreSummedAndTheirFadesMeetAtFullLevel)
{
    Prepare(m_Session);
    const std::string flat = Write("flat.wav", AudioFileKind::Wav, 48000, 2, 10000, Level(0.4f));
    CAudioTrack* track = m_Session.createTrack(nullptr);
    // The first region ends at 3000 and the second starts at 2000, so the overlap is 1000 samples,
    // the length of both fades. At 2500 each contributes 0.2, together 0.4.
    CAudioRegion* first = AddRegion(*track, flat, 0, 0, 3000);
    CAudioRegion* second = AddRegion(*track, flat, 2000, 0, 3000);
    first->setFadeOutLen(1000);
    second->setFadeInLen(1000);

    const Block out = ReadSession(m_Session, 0, 5000, 512);
    // 1999 and 3000 lie just outside the overlap, where one region plays alone; 2000 and 2999 are
    // its first and last frames.
    for (const long frame : {1999L, 2000L, 2250L, 2500L, 2999L, 3000L})
        EXPECT_NEAR(0.4f, out.at(0, frame), 2e-4) << frame;
    // One half alone: the fade's midpoint is half the level.
    track->destroyRegions();
    AddRegion(*track, flat, 0, 0, 3000)->setFadeOutLen(1000);
    const Block alone = ReadSession(m_Session, 0, 3000, 512);
    EXPECT_NEAR(0.2f, alone.at(0, 2500), 2e-4);
    EXPECT_NEAR(0.4f, alone.at(1, 2500), 2e-4);
}

// CAudioTrackTest.cpp counts four region buffers on a track. Six layers at once exceed that, and
// none of them may be dropped from the sum.
TEST_F(EngineTest, MoreThanFourRegionsPlayingAtOnceAreAllHeard)
{
    Prepare(m_Session);
    const std::string flat = Write("flat.wav", AudioFileKind::Wav, 48000, 1, 4000, Level(0.0625f));
    CAudioTrack* track = m_Session.createTrack(nullptr);
    // Six layers start 100 samples apart and all play from 500 to 1600.
    for (int k = 0; k < 6; ++k)
        AddRegion(*track, flat, static_cast<juce::uint64>(100 * k), 0, 1100 - static_cast<juce::uint64>(100 * k) + 500);
    // With mono regions only, the track has one channel and the layers add up without being halved
    // for two sides.
    ASSERT_EQ(1u, track->numChannels());
    // The starts 0 to 500 all lie in one block of 2048, while blocks of 256 put three in the first
    // block and three in the second.
    for (const long block : {2048L, 256L})
    {
        const Block out = ReadSession(m_Session, 0, 1600, block);
        EXPECT_NEAR(0.0625f, out.at(0, 50), 1e-6) << block;
        // Layer k starts at 100 * k and lasts 1600 - 100 * k samples, so all end together at 1600.
        // At 350 the layers 0 to 3 have started, hence four times the level.
        EXPECT_NEAR(4 * 0.0625f, out.at(0, 350), 1e-6) << block;
        EXPECT_NEAR(6 * 0.0625f, out.at(0, 800), 1e-6) << block;
        EXPECT_NEAR(6 * 0.0625f, out.at(0, 1599), 1e-6) << block;
    }

    // Short regions lying wholly inside one window are each read in full.
    track->destroyRegions();
    // No signal is passed, so the default one is written, which the check below computes with
    // Staircase. The six regions start at file frames 0, 1000, 2000, 3000, 0 and 1000, so a read
    // from the wrong place in the file shows.
    const std::string stairs = Write("stairs.wav", AudioFileKind::Wav, 48000, 1, 4000);
    for (int k = 0; k < 6; ++k)
        AddRegion(*track, stairs, static_cast<juce::uint64>(100 + 200 * k), static_cast<juce::uint64>(1000 * k % 4000), 50);
    const Block out = ReadSession(m_Session, 0, 1200, 2048);
    for (int k = 0; k < 6; ++k)
        for (const long offset : {0L, 49L})
            EXPECT_NEAR(Staircase(1000 * k % 4000 + offset, 0), out.at(0, 100 + 200 * k + offset), 1e-4) << k;
    // The region at 100 ends with frame 149, so 150 is the first frame of the gap; the tiny
    // tolerance lets no remainder of a neighbouring region through.
    EXPECT_NEAR(0.0f, out.at(0, 150), 1e-20) << "between the short regions";
}

TEST_F(EngineTest, MonoRegionsSoundOnBothSidesAndWideRegionsAreMixedDown)
{
    Prepare(m_Session);
    const std::string stereo = Write("stereo.wav", AudioFileKind::Wav, 48000, 2, 2000, Level(0.25f));
    const std::string mono = Write("mono.wav", AudioFileKind::Wav, 48000, 1, 2000, Level(0.5f));
    const std::string six = Write("six.wav", AudioFileKind::Wav, 48000, 6, 2000, Level(0.1f));
    CAudioTrack* track = m_Session.createTrack(nullptr);
    // Each region fills its own 1000 samples, and the checks read the middle of each: 500, 1500
    // and 2500.
    AddRegion(*track, stereo, 0, 0, 1000);
    AddRegion(*track, mono, 1000, 0, 1000);
    AddRegion(*track, six, 2000, 0, 1000);
    ASSERT_EQ(2u, track->numChannels()) << "a track delivers at most two channels";
    ASSERT_EQ(2u, m_Session.numChannels());

    const Block out = ReadSession(m_Session, 0, 3000, 512);
    EXPECT_FLOAT_EQ(0.25f, out.at(0, 500));
    EXPECT_FLOAT_EQ(0.5f, out.at(1, 500));
    // The mono region: half its level on each side, as a mono track is mixed.
    EXPECT_FLOAT_EQ(0.25f, out.at(0, 1500));
    EXPECT_FLOAT_EQ(0.25f, out.at(1, 1500));
    // Six channels at 0.1 .. 0.6: left the mean of 0.1, 0.3, 0.5, right of 0.2, 0.4, 0.6.
    EXPECT_NEAR(0.3f, out.at(0, 2500), 1e-4);
    EXPECT_NEAR(0.4f, out.at(1, 2500), 1e-4);

    // A track of mono regions only stays mono.
    CAudioTrack* monoTrack = m_Session.createTrack(nullptr);
    AddRegion(*monoTrack, mono, 0, 0, 2000);
    EXPECT_EQ(1u, monoTrack->numChannels());
    // The session adds up its tracks' channels: two from the first track and one from the mono
    // track.
    EXPECT_EQ(3u, m_Session.numChannels());
}

TEST_F(EngineTest, VolumeCurvesArePiecewiseLinearThroughTheirPoints)
{
    Prepare(m_Session, 512);
    const std::string flat = Write("flat.wav", AudioFileKind::Wav, 48000, 2, 96000, Level(0.5f));
    CAudioTrack* track = m_Session.createTrack(nullptr);
    AddRegion(*track, flat, 0, 0, 96000);
    // Reads one block of count frames from pos and divides the left sample by the file's level,
    // 0.5, which leaves the gain alone.
    const auto gainAt = [&](juce::uint64 pos, long frame, long count = 512) {
        return ReadSession(m_Session, pos, count, count).at(0, frame) / 0.5f;
    };

    // (0, 1.0) to (48000, 0.0): the block at 24000 ramps from 0.5 to about 0.4893.
    track->volumeCurve().addPoint(0, 1.0f);
    track->volumeCurve().addPoint(48000, 0.0f);
    EXPECT_NEAR(0.5, gainAt(24000, 0), 1e-4);
    // The gain at the block's end, 1 - 24512 / 48000 = 0.48933, belongs to the frame after the
    // block. Frame 511 has covered 511/512 of the way there, about 0.48935.
    EXPECT_NEAR(0.5 + (1.0 - 24512.0 / 48000.0 - 0.5) * 511.0 / 512.0, gainAt(24000, 511), 1e-4);
    // After a read the curve keeps the gain of the block's end, 24512, so this check belongs
    // directly after the reads at 24000.
    EXPECT_NEAR(1.0 - 24512.0 / 48000.0, track->volumeCurve().cachedGain(), 1e-6);
    EXPECT_NEAR(0.0, gainAt(60000, 100), 1e-6) << "the last point's gain holds after it";

    // A single point (1000, 0.5): from 1.0 at sample 0 down to 0.5 at 1000, then 0.5.
    track->destroyVolumeCurve();
    track->volumeCurve().addPoint(1000, 0.5f);
    EXPECT_NEAR(1.0, gainAt(0, 0, 2048), 1e-4);
    // The point at 1000 lies inside this one read, so the ramp has to bend within it. The gain
    // falls by 0.0005 per frame, which puts 0.75 at frame 500 and makes the tolerance two frames
    // wide.
    EXPECT_NEAR(0.75, gainAt(0, 500, 2048), 1e-3);
    EXPECT_NEAR(0.5, gainAt(0, 1000, 2048), 1e-4);
    EXPECT_NEAR(0.5, gainAt(0, 2047, 2048), 1e-4);

    // Gains beyond 2.0 are limited on a track.
    track->destroyVolumeCurve();
    track->volumeCurve().addPoint(0, 3.0f);
    EXPECT_NEAR(2.0, gainAt(100, 0), 1e-4);
}

TEST_F(EngineTest, TheFadeCurveAppliesBeforeTheVolumeCurveAndHoldsItsLastGainAfterALocate)
{
    Prepare(m_Session, 512);
    const std::string flat = Write("flat.wav", AudioFileKind::Wav, 48000, 2, 20000, Level(0.5f));
    CAudioTrack* track = m_Session.createTrack(nullptr);
    AddRegion(*track, flat, 0, 0, 20000);
    track->fadeCurve().addPoint(0, 1.0f);
    track->fadeCurve().addPoint(1000, 0.5f);
    track->volumeCurve().addPoint(0, 0.5f);

    // File level 0.5, volume 0.5 and a fade gain of 0.75, halfway between 1.0 and 0.5, give
    // 0.1875.
    EXPECT_NEAR(0.5f * 0.5f * 0.75f, ReadSession(m_Session, 0, 512, 512).at(0, 500), 1e-3);
    // Located past the fade curve's last point, its gain is that point's, not the gain the
    // curve had reached where playing stopped.
    EXPECT_NEAR(0.5f * 0.5f * 0.5f, ReadSession(m_Session, 5000, 512, 512).at(0, 0), 1e-4);
    // The reset leaves the fade curve's stored gain in place, so the next read must still take its
    // gain from the curve's points.
    m_Session.resetPlayback(0);
    EXPECT_NEAR(0.5f * 0.5f * 0.5f, ReadSession(m_Session, 6000, 512, 512).at(0, 0), 1e-4);
}

TEST_F(EngineTest, TheMasterCurveAppliesOverEveryChannelWithoutLimits)
{
    Prepare(m_Session, 512);
    const std::string flat = Write("flat.wav", AudioFileKind::Wav, 48000, 2, 20000, Level(0.25f));
    // Two stereo tracks give four channels, with the left sides at 0 and 2 and the right sides at
    // 1 and 3.
    AddRegion(*m_Session.createTrack(nullptr), flat, 0, 0, 20000);
    AddRegion(*m_Session.createTrack(nullptr), flat, 0, 0, 20000);
    m_Session.masterVolumeCurve().addPoint(0, 0.8f);
    m_Session.masterVolumeCurve().addPoint(1000, 0.2f);

    // Position 500 is halfway from 0.8 to 0.2, a master gain of 0.5.
    const Block half = ReadSession(m_Session, 500, 16, 16);
    for (unsigned c = 0; c < 4; ++c)
        EXPECT_NEAR(0.5f * 0.25f * static_cast<float>(c % 2 + 1), half.at(c, 0), 1e-4) << c;
    // Starting after the last point plays at that point's gain.
    EXPECT_NEAR(0.2f * 0.25f, ReadSession(m_Session, 8000, 16, 16).at(2, 0), 1e-5);

    m_Session.masterVolumeCurve().destroyPoints();
    m_Session.masterVolumeCurve().addPoint(0, 4.0f);
    // The full 4.0 applies and gives 1.0; a track's limit of 2.0 would give 0.5.
    EXPECT_NEAR(4.0f * 0.25f, ReadSession(m_Session, 100, 16, 16).at(0, 0), 1e-4);
}

TEST_F(EngineTest, AResampledRegionReadsTheSameInOneCallAndInManySmallOnes)
{
    const std::string path = Write("sine.wav", AudioFileKind::Wav, 44100, 2, 44100, SineSignal(44100, 440.0));
    // Each read builds its own session, so no resampling state passes from one block size to the
    // next. AddRegion is given that session, as the track is not one of m_Session's.
    const auto read = [&](long block) {
        CAudioSession session;
        Prepare(session, 4096);
        CAudioTrack* track = session.createTrack(nullptr);
        AddRegion(*track, path, 1000, 0, 44100, &session);
        return ReadSession(session, 0, 49000, block).samples;
    };
    const auto whole = read(49000);
    // The comparison is exact: a resampler that restarted or rounded its position at a block
    // border would differ in some sample.
    EXPECT_EQ(whole, read(512));
    EXPECT_EQ(whole, read(4096));
    EXPECT_EQ(whole, read(1000));

    const auto ideal = SineSignal(48000, 440.0);
    double worst = 0.0;
    // The 44100 file frames last 48000 frames at the session's rate, so the region spans 1000 to
    // 48999. The comparison leaves out 200 frames at each end, where a resampling filter reaches
    // past the signal.
    for (int c = 0; c < 2; ++c)
        for (long k = 1200; k < 48800; ++k)
            worst = std::max(worst, static_cast<double>(std::fabs(whole[c][k] - ideal(k - 1000, c))));
    EXPECT_LT(worst, 0.01);
    EXPECT_EQ(0.0f, whole[0][999]) << "silence before the region's start";
}

TEST_F(EngineTest, GroupsMixTheirAudibleChildrenWithSoloAndMute)
{
    Prepare(m_Session, 512);
    const std::string a = Write("a.wav", AudioFileKind::Wav, 48000, 2, 4000, Level(0.125f));
    const std::string b = Write("b.wav", AudioFileKind::Wav, 48000, 1, 4000, Level(0.25f));
    const std::string c = Write("c.wav", AudioFileKind::Wav, 48000, 2, 4000, Level(0.0625f));
    CAudioGroupTrack* group = m_Session.createGroupTrack(nullptr);
    CAudioTrack* layers[3] = {group->createTrack(nullptr), group->createTrack(nullptr), group->createTrack(nullptr)};
    AddRegion(*layers[0], a, 0, 0, 4000);
    AddRegion(*layers[1], b, 0, 0, 4000);
    AddRegion(*layers[2], c, 0, 0, 4000);
    // Counts the group's channels now that its layers have regions: the widest layer is stereo, so
    // the mix has two, while the layers side by side need 2 + 1 + 2 = 5.
    group->setNumChannels();
    ASSERT_EQ(2u, m_Session.numChannels());
    ASSERT_EQ(5u, m_Session.numChannelsIndividualTracks());

    const auto mixed = [&] {
        const Block out = ReadSession(m_Session, 1000, 512, 512);
        return std::make_pair(out.at(0, 10), out.at(1, 10));
    };
    // All three: the mono layer at half level on both sides.
    EXPECT_NEAR(0.125f + 0.125f + 0.0625f, mixed().first, 1e-6);
    EXPECT_NEAR(0.25f + 0.125f + 0.125f, mixed().second, 1e-6);

    // A muted layer and a soloed one: only the soloed layer sounds.
    layers[0]->setMute(true);
    // Layer 1 is neither muted nor soloed, yet it falls silent because a sibling is soloed.
    layers[2]->setSolo(true);
    EXPECT_NEAR(0.0625f, mixed().first, 1e-6);
    EXPECT_NEAR(0.125f, mixed().second, 1e-6);
    // A soloed layer plays even when it is muted.
    layers[2]->setSolo(false);
    layers[1]->setSolo(true);
    layers[1]->setMute(true);
    EXPECT_NEAR(0.125f, mixed().first, 1e-6);

    // The individual layout gives each layer its own channels; silent layers are zeros.
    layers[1]->setSolo(false);
    layers[1]->setMute(false);
    group->volumeCurve().addPoint(0, 0.5f);
    const Block individual = ReadSession(m_Session, 2000, 512, 512, true);
    // Layer 0 is still muted from above, hence two zeros. The mono layer has one channel here and
    // keeps its full 0.25, not half on each side, before the group's gain of 0.5.
    const float expected[5] = {0.0f, 0.0f, 0.25f * 0.5f, 0.0625f * 0.5f, 0.125f * 0.5f};
    for (unsigned ch = 0; ch < 5; ++ch)
        EXPECT_NEAR(expected[ch], individual.at(ch, 100), 1e-6) << ch;
    // The group's volume curve applies to the mix too.
    EXPECT_NEAR(0.5f * (0.125f + 0.0625f), mixed().first, 1e-6);
}

TEST_F(EngineTest, SessionsLayTheirTracksChannelsSideBySideAndStopAtTheirEnd)
{
    Prepare(m_Session, 512);
    const std::string mono = Write("m.wav", AudioFileKind::Wav, 48000, 1, 3000, Level(0.5f));
    const std::string stereo = Write("s.wav", AudioFileKind::Wav, 48000, 2, 3000, Level(0.125f));
    AddRegion(*m_Session.createTrack(nullptr), mono, 0, 0, 3000);
    AddRegion(*m_Session.createTrack(nullptr), stereo, 500, 0, 2500);
    ASSERT_EQ(3000u, m_Session.numSamples());

    float left[512], right[512], third[512];
    float* out[3] = {left, right, third};
    long got = 0;
    int error = 0;
    // From 2900 only 100 samples remain before the end at 3000, so a request for 512 comes back
    // short, in the return value and in got alike.
    EXPECT_EQ(100, m_Session.readSamples(2900, out, 512, got, error));
    EXPECT_EQ(100, got);
    // The buffers are not initialised, so only indexes below got hold samples; 99 is the last of
    // them.
    EXPECT_FLOAT_EQ(0.5f, left[99]);
    // The mono track takes the first buffer alone, so right holds the stereo track's left channel
    // and third its right channel.
    EXPECT_FLOAT_EQ(0.125f, right[99]);
    EXPECT_FLOAT_EQ(0.25f, third[99]);
    EXPECT_EQ(0, m_Session.readSamples(3000, out, 512, got, error));
}
