// The pan of engine tracks, sample by sample: the balance law on stereo tracks, the spread law
// on mono tracks and groups, ramps across reading blocks, the centre leaving a track exactly as
// it is, and pan points in the engine's XML form.
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/EngineFixture.h"
#include "engine/session/CAudioGroupTrack.h"
#include "engine/session/CEngineTypes.h"

namespace
{
using PanCurvePanPoints = std::vector<std::pair<juce::uint64, float>>;

// A non-periodic signal per channel whose 32-bit float files keep every sample exactly.
float PanCurveSignal(long frame, int channel)
{
    return static_cast<float>((frame * 37 + channel * 1001) % 4001 - 2000) / 2500.0f;
}

// The laws written out on their own: the pan at a frame of the points (straight lines from
// the centre at frame 0, the last pan held) ...
double PanCurvePanAt(const PanCurvePanPoints& points, juce::uint64 frame)
{
    double x0 = 0.0;
    double p0 = 0.0;
    for (const auto& [x, p] : points)
    {
        if (x <= frame)
        {
            x0 = static_cast<double>(x);
            p0 = p;
            continue;
        }
        return p0 + (p - p0) * (static_cast<double>(frame) - x0) / (static_cast<double>(x) - x0);
    }
    return p0;
}

// ... the balance of a stereo channel: the side the sound leaves is turned down ...
float Balance(double pan, unsigned channel)
{
    if (channel == 0)
        return pan > 0.0 ? static_cast<float>(1.0 - pan) : 1.0f;
    return pan < 0.0 ? static_cast<float>(1.0 + pan) : 1.0f;
}

// ... and the spread of a mono channel over both sides, half on each at the centre.
float Spread(double pan, unsigned channel)
{
    return static_cast<float>(channel == 0 ? 0.5 * (1.0 - pan) : 0.5 * (1.0 + pan));
}

// The frames of a channel of out that differ from expected(frame) by more than the tolerance;
// the first of them in first.
template <typename Expected>
long PanCurveMismatches(const Block& out, unsigned channel, long count, Expected expected, float tolerance, long& first)
{
    long wrong = 0;
    first = -1;
    for (long i = 0; i < count; ++i)
        if (!(std::abs(out.at(channel, i) - expected(i)) <= tolerance))
        {
            if (first < 0)
                first = i;
            ++wrong;
        }
    return wrong;
}

bool SameBits(const Block& a, unsigned channelA, const Block& b, unsigned channelB, long count)
{
    return std::memcmp(a.samples[channelA].data(), b.samples[channelB].data(), static_cast<size_t>(count) * sizeof(float)) == 0;
}

class PanTest : public EngineTest
{
protected:
    static constexpr long kFrames = 12000;

    void SetUp() override
    {
        int error = 0;
        ASSERT_TRUE(m_Session.setSampleRate(48000, error));
        m_Session.setBlockSize(2048);
    }

    std::string WriteFloat(const std::string& name, int channels, long frames = kFrames,
                           const AudioSignal& signal = PanCurveSignal)
    {
        const std::string path = m_Tree.Path(name);
        EXPECT_TRUE(WriteAudioFile(path, AudioFileKind::Wav, 48000.0, channels, frames, signal, 32)) << path;
        return path;
    }

    static void SetPan(CAudioTrack& track, const PanCurvePanPoints& points)
    {
        track.destroyPanCurve();
        for (const auto& [position, pan] : points)
            track.panCurve().addPoint(position, pan);
        track.setNumChannels();
    }
};
} // namespace

TEST(CPanCurveTest, TheCurveRunsFromTheCentreThroughItsPointsAndHoldsTheLast)
{
    CPanCurve curve;
    EXPECT_TRUE(curve.isCentred()) << "no points: nothing to do";
    curve.addPoint(1000, 1.0f);
    curve.addPoint(3000, -1.0f);
    curve.addPoint(3000, 0.5f); // a step: from here on the later point's pan
    curve.addPoint(4000, 7.0f); // limited to the right
    curve.addPoint(5000, std::numeric_limits<float>::quiet_NaN()); // the centre
    EXPECT_FALSE(curve.isCentred());
    const struct
    {
        juce::uint64 frame;
        double pan;
    } cases[] = {{0, 0.0}, {500, 0.5}, {1000, 1.0}, {2000, 0.0}, {2999, -0.999}, {3000, 0.5},
                 {3500, 0.75}, {4000, 1.0}, {4500, 0.5}, {5000, 0.0}, {900000, 0.0}};
    for (const auto& test : cases)
        EXPECT_NEAR(test.pan, curve.panAt(test.frame), 1e-9) << "frame " << test.frame;
    EXPECT_EQ(1.0f, curve.points()[3].pan);
    EXPECT_EQ(0.0f, curve.points()[4].pan);

    CPanCurve centred;
    centred.addPoint(0, 0.0f);
    centred.addPoint(48000, -0.0f);
    EXPECT_TRUE(centred.isCentred());
}

// A stereo track at a steady pan: the balance law, exactly; at the centre the very same
// samples as without a pan curve.
TEST_F(PanTest, AStereoTrackIsBalancedAndTheCentreLeavesItAsItIs)
{
    CAudioTrack* track = m_Session.createTrack(nullptr);
    AddRegion(*track, WriteFloat("stereo.wav", 2), 0, 0, kFrames);
    const Block reference = ReadSession(m_Session, 0, kFrames, 512);
    for (const float pan : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(pan);
        SetPan(*track, {{0, pan}});
        ASSERT_EQ(2u, track->numChannels());
        const Block out = ReadSession(m_Session, 0, kFrames, 512);
        for (unsigned c = 0; c < 2; ++c)
        {
            long first = 0;
            EXPECT_EQ(0, PanCurveMismatches(out, c, kFrames, [&](long i) { return reference.at(c, i) * Balance(pan, c); }, 0.0f, first))
                << "channel " << c << ", first at " << first;
        }
        if (pan == 0.0f)
        {
            EXPECT_TRUE(SameBits(out, 0, reference, 0, kFrames) && SameBits(out, 1, reference, 1, kFrames));
        }
        // Hard right: the left side is silent and the right side unchanged (and the mirror).
        if (pan == 1.0f)
        {
            EXPECT_TRUE(out.at(0, 100) == 0.0f && out.at(1, 100) == reference.at(1, 100));
        }
        if (pan == -1.0f)
        {
            EXPECT_TRUE(out.at(1, 100) == 0.0f && out.at(0, 100) == reference.at(0, 100));
        }
    }
    // No pan curve at all is the centre too.
    SetPan(*track, {});
    const Block out = ReadSession(m_Session, 0, kFrames, 512);
    EXPECT_TRUE(SameBits(out, 0, reference, 0, kFrames) && SameBits(out, 1, reference, 1, kFrames));
}

// A mono track stays mono at the centre; a pan off the centre spreads it over two channels:
// left × (1 − p) / 2 and right × (1 + p) / 2, the half level of the mix at the centre.
TEST_F(PanTest, AMonoTrackIsSpreadOverTwoChannelsByItsPan)
{
    CAudioTrack* track = m_Session.createTrack(nullptr);
    AddRegion(*track, WriteFloat("mono.wav", 1), 0, 0, kFrames);
    ASSERT_EQ(1u, track->numChannels());
    const Block reference = ReadSession(m_Session, 0, kFrames, 512);
    for (const float pan : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(pan);
        SetPan(*track, {{0, pan}, {6000, pan}});
        const Block out = ReadSession(m_Session, 0, kFrames, 512);
        if (pan == 0.0f)
        {
            ASSERT_EQ(1u, track->numChannels()) << "the centre leaves the track mono";
            EXPECT_TRUE(SameBits(out, 0, reference, 0, kFrames));
            continue;
        }
        ASSERT_EQ(2u, track->numChannels());
        ASSERT_EQ(2u, m_Session.numChannels());
        for (unsigned c = 0; c < 2; ++c)
        {
            long first = 0;
            EXPECT_EQ(0, PanCurveMismatches(out, c, kFrames, [&](long i) { return reference.at(0, i) * Spread(pan, c); }, 0.0f, first))
                << "channel " << c << ", first at " << first;
        }
    }
    // Back at the centre the track is mono again once recounted, as a stop recounts it.
    SetPan(*track, {{0, 0.0f}});
    EXPECT_EQ(1u, track->numChannels());
    track->panCurve().addPoint(100, 0.25f);
    track->resetPlayback(0);
    EXPECT_EQ(2u, track->numChannels());
    // A curve taken away before the next recount: both channels at the centre, half on each.
    track->destroyPanCurve();
    ASSERT_EQ(2u, track->numChannels());
    const Block centred = ReadSession(m_Session, 0, kFrames, 512);
    for (unsigned c = 0; c < 2; ++c)
    {
        long first = 0;
        EXPECT_EQ(0, PanCurveMismatches(centred, c, kFrames, [&](long i) { return 0.5f * reference.at(0, i); }, 0.0f, first))
            << "channel " << c << ", first at " << first;
    }
}

// A curve that holds the centre, ramps hard left then through to hard right and holds it,
// read in blocks that cut its segments anywhere: every sample follows the law; the samples
// before the curve leaves the centre are those of the track without a pan.
TEST_F(PanTest, ARampFollowsTheLawAcrossBlocksOnStereoAndMonoTracks)
{
    const PanCurvePanPoints ramp = {{0, 0.0f}, {1000, 0.0f}, {5000, -1.0f}, {9000, 1.0f}};
    for (const int channels : {2, 1})
    {
        SCOPED_TRACE(channels);
        CAudioSession session;
        int error = 0;
        ASSERT_TRUE(session.setSampleRate(48000, error));
        session.setBlockSize(2048);
        CAudioTrack* track = session.createTrack(nullptr);
        AddRegion(*track, WriteFloat(channels == 2 ? "ramp2.wav" : "ramp1.wav", channels), 0, 0, kFrames, &session);
        const Block reference = ReadSession(session, 0, kFrames, 333);
        SetPan(*track, ramp);
        ASSERT_EQ(2u, track->numChannels());
        for (const long block : {333L, 2048L, 4000L})
        {
            SCOPED_TRACE(block);
            const Block out = ReadSession(session, 0, kFrames, block);
            for (unsigned c = 0; c < 2; ++c)
            {
                const auto expected = [&](long i) {
                    const double pan = PanCurvePanAt(ramp, static_cast<juce::uint64>(i));
                    return channels == 2 ? reference.at(c, i) * Balance(pan, c) : reference.at(0, i) * Spread(pan, c);
                };
                long first = 0;
                EXPECT_EQ(0, PanCurveMismatches(out, c, kFrames, expected, 1e-6f, first)) << "channel " << c << ", first at " << first;
                // Before frame 1000 the centre: bit for bit what the mix plays without a pan.
                for (long i = 0; i < 1000; ++i)
                {
                    const float unpanned = channels == 2 ? reference.at(c, i) : 0.5f * reference.at(0, i);
                    if (out.at(c, i) != unpanned)
                    {
                        ADD_FAILURE() << "channel " << c << " frame " << i << " differs at the centre";
                        break;
                    }
                }
            }
            // Hard left at 5000, hard right from 9000 on.
            EXPECT_EQ(0.0f, out.at(1, 5000));
            EXPECT_EQ(0.0f, out.at(0, 9000));
            EXPECT_EQ(0.0f, out.at(0, kFrames - 1));
        }
    }
}

// A group mixes its children, applies its volume and then its pan: a group of mono layers is
// spread like a mono track. Delivered one child after another, the group's pan balances each
// stereo child and leaves a mono child's one channel.
TEST_F(PanTest, AGroupPansItsMixAndEachStereoChildDeliveredAlone)
{
    CAudioGroupTrack* group = m_Session.createGroupTrack(nullptr);
    CAudioTrack* first = group->createTrack(nullptr);
    CAudioTrack* second = group->createTrack(nullptr);
    AddRegion(*first, WriteFloat("a.wav", 1), 0, 0, kFrames);
    AddRegion(*second, WriteFloat("b.wav", 1, kFrames, [](long frame, int) { return PanCurveSignal(frame * 3, 1); }), 0, 0, kFrames);
    group->setNumChannels();
    ASSERT_EQ(1u, group->numChannels());
    const Block reference = ReadSession(m_Session, 0, kFrames, 1000);
    SetPan(*group, {{0, 0.5f}});
    ASSERT_EQ(2u, group->numChannels());
    const Block out = ReadSession(m_Session, 0, kFrames, 1000);
    for (unsigned c = 0; c < 2; ++c)
    {
        long at = 0;
        EXPECT_EQ(0, PanCurveMismatches(out, c, kFrames, [&](long i) { return reference.at(0, i) * Spread(0.5, c); }, 0.0f, at))
            << "channel " << c << ", first at " << at;
    }

    // A stereo child beside a mono one, delivered alone.
    second->destroyRegions();
    AddRegion(*second, WriteFloat("c.wav", 2), 0, 0, kFrames);
    SetPan(*group, {});
    ASSERT_EQ(3u, group->numChannelsIndividualTracks());
    const Block alone = ReadSession(m_Session, 0, kFrames, 1000, true);
    SetPan(*group, {{0, -0.5f}});
    const Block panned = ReadSession(m_Session, 0, kFrames, 1000, true);
    ASSERT_EQ(3u, group->numChannelsIndividualTracks());
    EXPECT_TRUE(SameBits(panned, 0, alone, 0, kFrames)) << "the mono child keeps its channel";
    for (unsigned c = 0; c < 2; ++c)
    {
        long at = 0;
        EXPECT_EQ(0, PanCurveMismatches(panned, c + 1, kFrames, [&](long i) { return alone.at(c + 1, i) * Balance(-0.5, c); }, 0.0f, at))
            << "stereo child channel " << c << ", first at " << at;
    }
}

// Pan points in the engine's XML form, read as volume points are: a position is required, a
// pan outside -1 .. +1 is the centre; a mono track they spread delivers two channels.
TEST_F(PanTest, PanPointsAreReadFromTheEngineXml)
{
    const std::string mono = WriteFloat("mono.wav", 1);
    const juce::String region = "<AudioRegion><File>" + juce::String::fromUTF8(mono.c_str()) + "</File></AudioRegion>";
    const juce::String points = "<PanPoint><Position>0</Position><Pan>-0.5</Pan></PanPoint>"
                                "<PanPoint><Position>4000</Position><Pan>1.5</Pan></PanPoint>"
                                "<PanPoint><Position>8000</Position></PanPoint>";
    struct Case
    {
        const char* name;
        juce::String text;
        bool ok;
        PanCurvePanPoints want;
        unsigned channels;
    };
    const Case cases[] = {
        {"points", "<AudioTrack>" + region + points + "</AudioTrack>", true, {{0, -0.5f}, {4000, 0.0f}, {8000, 0.0f}}, 2},
        {"a point without a position is left out",
         "<AudioTrack>" + region + "<PanPoint><Pan>1</Pan></PanPoint><PanPoint><Position>10</Position><Pan>1</Pan></PanPoint></AudioTrack>",
         false, {{10, 1.0f}}, 2},
        {"centred points leave the track mono", "<AudioTrack>" + region + "<PanPoint><Position>0</Position></PanPoint></AudioTrack>",
         true, {{0, 0.0f}}, 1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        CAudioTrack* track = m_Session.createTrack(nullptr);
        SetPan(*track, {{0, 1.0f}}); // what the load replaces
        juce::String text = test.text;
        int error = 0;
        std::vector<juce::String> missing;
        EXPECT_EQ(test.ok, track->loadXml(text, error, missing));
        PanCurvePanPoints got;
        for (const CPanPoint& point : track->panCurve().points())
            got.emplace_back(point.position, point.pan);
        EXPECT_EQ(test.want, got);
        EXPECT_EQ(test.channels, track->numChannels());
    }

    // A group reads its own pan points.
    CAudioGroupTrack* group = m_Session.createGroupTrack(nullptr);
    juce::String text = "<AudioGroupTrack><AudioTrack>" + region + "</AudioTrack>" + points + "</AudioGroupTrack>";
    int error = 0;
    std::vector<juce::String> missing;
    EXPECT_TRUE(group->loadXml(text, error, missing));
    EXPECT_EQ(3u, group->panCurve().numPoints());
    EXPECT_EQ(2u, group->numChannels());
}
