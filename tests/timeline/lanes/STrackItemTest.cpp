// The track lane: its strips' rectangles with and without the timing band, the volume axis,
// and what its three passes put into an image, pixel by pixel where the drawing fixes them.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

#include "sequence/SequenceFixture.h"
#include "sequence/automation/SParam.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/gestures/SEdgeTrimDrag.h"
#include "timeline/TimelineFixture.h"
#include "timeline/lanes/LaneFixture.h"
#include "timeline/lanes/SAudioItem.h"

namespace
{
using lanes::Juce;
using lanes::LaneRig;
using lanes::Palette;

SRect TrackItemBox(long left, long top, long width, long height)
{
    return SRect(left, top, left + width, top + height);
}

std::string TrackItemText(const SRect& r)
{
    return "(" + std::to_string(r.Left()) + ", " + std::to_string(r.Top()) + ", " + std::to_string(r.Width()) + ", " +
           std::to_string(r.Height()) + ")";
}

class TrackLaneTest : public SequenceFixture
{
protected:
    /** Keeps a sound file for as long as the track whose elements play it. */
    SSoundFile* Keep(std::unique_ptr<SSoundFile> file)
    {
        m_Files.push_back(std::move(file));
        return m_Files.back().get();
    }

    lanes::LaneEnvironment m_Env;
    std::vector<std::unique_ptr<SSoundFile>> m_Files;
    std::shared_ptr<SSeqTrack> m_Track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
};

TEST_F(TrackLaneTest, TheStripsFollowTheTimingFlag)
{
    // A lane of 100 rows from row 10 (margins 2), 100 px/s, 800 px wide.
    const struct
    {
        bool timing;
        long split;
        SRect element, timingArea, elementRange, timingRange, timingPoint, structure;
    } cases[] = {
        {false, 0, SRect(0, 10, 800, 109), SRect(), TrackItemBox(100, 12, 100, 95), SRect(), SRect(), SRect()},
        {true, 74, TrackItemBox(0, 10, 800, 74), TrackItemBox(0, 84, 800, 25), TrackItemBox(100, 12, 100, 72), TrackItemBox(100, 84, 100, 23),
         TrackItemBox(94, 84, 12, 14), TrackItemBox(100, 94, 100, 13)},
    };
    for (const auto& c : cases)
    {
        LaneRig<SAudioItem> rig(100, m_Track, c.timing);
        rig.lane->SetTop(10);
        SAudioItem& lane = *rig.lane;
        SCOPED_TRACE(c.timing ? "with the timing band" : "without it");
        EXPECT_EQ(lane.GetType(), kTimelineItemAudio);
        EXPECT_EQ(lane.GetTopMargin(), 2);
        EXPECT_EQ(lane.GetBottomMargin(), 2);
        EXPECT_EQ(lane.GetTopOffset(), 16);
        EXPECT_FLOAT_EQ(lane.GetValueRange().GetStart(), -0.8f);
        EXPECT_FLOAT_EQ(lane.GetValueRange().GetEnd(), 0.8f);
        EXPECT_EQ(lane.GetBottomOffset(), c.split);
        EXPECT_EQ(lane.AreSubItemsShown(), c.timing);
        EXPECT_EQ(TrackItemText(lane.GetElementRect()), TrackItemText(c.element));
        EXPECT_EQ(TrackItemText(lane.GetTimingAreaRect()), TrackItemText(c.timingArea));
        EXPECT_EQ(TrackItemText(lane.ElementRangeToMargin(SRangeTime(1.0, 2.0))), TrackItemText(c.elementRange));
        EXPECT_EQ(TrackItemText(lane.TimingAreaRangeToMargin(SRangeTime(1.0, 2.0))), TrackItemText(c.timingRange));
        EXPECT_EQ(TrackItemText(lane.TimingPtRangeToMargin(1.0)), TrackItemText(c.timingPoint));
        EXPECT_EQ(TrackItemText(lane.StructurePtRangeToMargin(100, 200)), TrackItemText(c.structure));
        // The timing strip is rows 84 to 97, the structure strip 94 to 106: they share 4 rows.
        const struct
        {
            long y;
            bool timingStrip, structureStrip;
        } rows[] = {{83, false, false}, {84, true, false}, {93, true, false}, {94, true, true},
                    {97, true, true},   {98, false, true}, {106, false, true}, {107, false, false}};
        for (const auto& r : rows)
        {
            EXPECT_EQ(lane.IsPointInsideTimingPtArea(SPoint(300, r.y)), c.timing && r.timingStrip) << r.y;
            EXPECT_EQ(lane.IsPointInsideStructurePtArea(SPoint(300, r.y)), c.timing && r.structureStrip) << r.y;
        }
    }

    // Without a header there are no strips.
    SAudioItem loose;
    loose.SetHeight(100);
    EXPECT_EQ(loose.GetBottomOffset(), 0);
    EXPECT_TRUE(loose.GetTimingAreaRect().IsEmpty());
    EXPECT_FALSE(loose.IsPointInsideTimingPtArea(SPoint(0, 5)));
}

TEST_F(TrackLaneTest, TheVolumeAxisIsLinearInTheSquareRootOfTheGainWithADetentAtUnity)
{
    // Rows 10 to 109: baseline 97 (no split), silence at row 99, the top of the range (1.41²) at row 34.
    LaneRig<SAudioItem> rig(100, m_Track);
    rig.lane->SetTop(10);
    SAudioItem& lane = *rig.lane;
    EXPECT_FLOAT_EQ(lane.GetVolumeRange().GetEnd(), 1.41f);
    EXPECT_FLOAT_EQ(lane.GetUnityValue(), 1.0f);
    const struct
    {
        float gain;
        long y;
    } gains[] = {{0.0f, 99}, {0.25f, 75}, {1.0f, 52}, {1.9881f, 34}, {2.0f, 33}};
    for (const auto& g : gains)
        EXPECT_EQ(lane.VolumeValueToV(g.gain), g.y) << g.gain;

    const struct
    {
        long y;
        float gain;
    } rows[] = {{99, 0.0f},   {200, 0.0f},    {75, 0.27104f}, {53, 1.0f}, {52, 1.0f},
                {51, 1.0841f}, {34, 1.9881f}, {0, 1.9881f}};
    for (const auto& r : rows)
        EXPECT_NEAR(lane.VolumeVToValue(r.y), r.gain, 1e-4) << r.y;
    EXPECT_EQ(lane.VolumeVToValue(52), 1.0f) << "exactly unity within the detent";
    EXPECT_EQ(lane.VolumeVToValue(lane.VolumeValueToV(1.0f)), 1.0f);

    // With the timing band the baseline is the split (74): silence at row 76, the top still at 34.
    LaneRig<SAudioItem> band(100, m_Track, true);
    band.lane->SetTop(10);
    band.lane->SetHeight(100);
    EXPECT_EQ(band.lane->VolumeValueToV(0.0f), 76);
    EXPECT_EQ(band.lane->VolumeValueToV(1.9881f), 34);
}

/** The first and last rows of column x holding waveform colours; (-1, -1) when none. */
std::pair<int, int> WaveExtent(const juce::Image& image, int x)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const juce::Colour c = image.getPixelAt(x, y);
        if (c == Juce(Palette().m_WaveLine) || c == Juce(Palette().m_WavePixel))
        {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

TEST_F(TrackLaneTest, AnElementsBodyAndItsSelectedOutline)
{
    LaneRig<SAudioItem> rig(100, m_Track);   // rows 0 to 99
    auto clip = Clip(2.0);
    m_Track->AddElement(clip, 1.0);   // x 100 to 300; the body is rows 2 to 96
    auto narrow = Clip(0.02);
    m_Track->AddElement(narrow, 5.0);   // x 500 to 502
    Flush();

    const juce::Image plain = rig.Paint();
    EXPECT_EQ(plain.getPixelAt(200, 50), Juce(Palette().m_ElementFill));
    EXPECT_EQ(plain.getPixelAt(200, 3), Juce(Palette().m_ElementFill));
    EXPECT_EQ(plain.getPixelAt(98, 50), Juce(Palette().m_LaneBackground));
    EXPECT_EQ(plain.getPixelAt(200, 98), Juce(Palette().m_LaneBackground));
    EXPECT_EQ(plain.getPixelAt(200, 0), Juce(Palette().m_BorderLine));
    EXPECT_EQ(plain.getPixelAt(200, 99), Juce(Palette().m_BorderLine));
    // A 1-pixel outline along the edge, shared with the column outside it.
    EXPECT_NE(plain.getPixelAt(100, 50), Juce(Palette().m_ElementFill));
    EXPECT_NE(plain.getPixelAt(100, 50), Juce(Palette().m_LaneBackground));
    EXPECT_EQ(plain.getPixelAt(102, 50), Juce(Palette().m_ElementFill));
    // A body of 3 px or less gets an 8 × 6 cap from 3 px left of it, and no outline.
    EXPECT_EQ(plain.getPixelAt(503, 4), Juce(Palette().m_ElementFill));
    EXPECT_EQ(plain.getPixelAt(498, 4), Juce(Palette().m_ElementFill));
    EXPECT_EQ(plain.getPixelAt(503, 20), Juce(Palette().m_LaneBackground));
    EXPECT_NE(plain.getPixelAt(501, 50), Juce(Palette().m_LaneBackground));

    clip->SetSelected(true);
    Flush();
    const juce::Image selected = rig.Paint();
    // Two pixels of the selected outline inside the body's edge, the body within.
    for (const SPoint p : {SPoint(100, 50), SPoint(101, 50), SPoint(298, 50), SPoint(299, 50), SPoint(200, 2),
                           SPoint(200, 3), SPoint(200, 95), SPoint(200, 96)})
        EXPECT_EQ(selected.getPixelAt(static_cast<int>(p.x), static_cast<int>(p.y)), Juce(Palette().m_ElementOutlineSelected))
            << p.x << ", " << p.y;
    EXPECT_EQ(selected.getPixelAt(102, 50), Juce(Palette().m_ElementFill));
    EXPECT_EQ(selected.getPixelAt(200, 4), Juce(Palette().m_ElementFill));
    EXPECT_EQ(selected.getPixelAt(98, 50), Juce(Palette().m_LaneBackground));

    // A clip that spans exactly the element's time still draws it.
    const juce::Image exact = rig.Paint(SRect(100, 0, 300, 100));
    EXPECT_EQ(exact.getPixelAt(200, 50), Juce(Palette().m_ElementFill));
}

TEST_F(TrackLaneTest, TheWaveformRisesPixelByPixelAndSilenceDrawsOnePixelAtTheBottom)
{
    // A ramp of 2 s from silence to ±0.8, and 2 s of silence.
    SSoundFile* ramp = Keep(lanes::SummarisedFile(2.0, [](long k) {
        const float a = 0.8f * static_cast<float>(k) / 88200.0f;
        return k % 2 == 0 ? a : -a;
    }));
    SSoundFile* silence = Keep(lanes::SummarisedFile(2.0, [](long) { return 0.0f; }));
    LaneRig<SAudioItem> rig(100, m_Track);
    auto rising = Clip(2.0);
    rising->SetSourceFile(ramp);
    m_Track->AddElement(rising, 1.0);   // x 100 to 300
    auto quiet = Clip(2.0);
    quiet->SetSourceFile(silence);
    m_Track->AddElement(quiet, 4.0);   // x 400 to 600
    Flush();

    const juce::Image image = rig.Paint();
    // The value scale runs from −0.8 at row 97 to 0.8 at row 16: zero at row 56.
    const long zero = rig.lane->ZeroLine();
    ASSERT_EQ(zero, 56);
    std::pair<int, int> previous = WaveExtent(image, 104);
    ASSERT_GE(previous.first, 0);
    EXPECT_LE(previous.second - previous.first, 2) << "nearly silent at the start";
    for (int x = 105; x < 296; ++x)
    {
        const std::pair<int, int> column = WaveExtent(image, x);
        ASSERT_GE(column.first, 0) << x;
        EXPECT_LE(column.first, previous.first) << x;
        EXPECT_GE(previous.first - column.first, 0) << x;
        EXPECT_LE(previous.first - column.first, 1) << "the top rises one pixel at a time, at " << x;
        EXPECT_GE(column.second, previous.second) << x;
        EXPECT_LE(column.second - previous.second, 1) << x;
        EXPECT_EQ(image.getPixelAt(x, column.first), Juce(Palette().m_WavePixel)) << x;
        EXPECT_EQ(image.getPixelAt(x, column.second), Juce(Palette().m_WavePixel)) << x;
        if (column.second - column.first > 1)
        {
            EXPECT_EQ(image.getPixelAt(x, (column.first + column.second) / 2), Juce(Palette().m_WaveLine)) << x;
        }
        previous = column;
    }
    EXPECT_LE(previous.first, 18) << "loud at the end: near the top of the scale";
    EXPECT_GE(previous.second, 94);

    for (int x = 402; x < 598; ++x)
    {
        EXPECT_EQ(WaveExtent(image, x), std::make_pair(static_cast<int>(zero) - 1, static_cast<int>(zero) - 1)) << x;
        EXPECT_EQ(image.getPixelAt(x, static_cast<int>(zero) - 1), Juce(Palette().m_WavePixel)) << x;
    }
}

TEST_F(TrackLaneTest, WaveformsFollowTheShowWaveSettingAndALoadedOverviewRepaintsItsElements)
{
    SSoundFile* loud = Keep(lanes::SummarisedFile(2.0, [](long k) { return k % 2 == 0 ? 0.5f : -0.5f; }));
    SSoundFile& loading = *Keep(std::make_unique<SSoundFile>());   // its overview never loads
    loading.SetFileLength(2.0);
    LaneRig<SAudioItem> rig(100, m_Track);
    auto shown = Clip(2.0);
    shown->SetSourceFile(loud);
    m_Track->AddElement(shown, 1.0);
    auto waiting = Clip(2.0);
    waiting->SetSourceFile(&loading);
    m_Track->AddElement(waiting, 4.0);
    Flush();

    EXPECT_TRUE(rig.pane.IsShowWave()) << "the preference is on when missing";
    const juce::Image on = rig.Paint();
    EXPECT_GE(WaveExtent(on, 200).first, 0);
    EXPECT_EQ(WaveExtent(on, 500).first, -1) << "an overview not loaded draws no waveform";
    EXPECT_TRUE(loading.IsOverviewRequested()) << "and is asked for";

    // The setting is switched off: message 28 makes the pane read it again and repaint.
    SUserPrefs::Get()->SetShowWave(false);
    rig.pane.OnShowWaveData();
    EXPECT_FALSE(rig.pane.IsShowWave());
    EXPECT_EQ(rig.pane.wholeRepaints, 1);
    const juce::Image off = rig.Paint();
    EXPECT_EQ(WaveExtent(off, 200).first, -1);
    EXPECT_EQ(off.getPixelAt(200, 56), Juce(Palette().m_ElementFill));
    SUserPrefs::Get()->SetShowWave(true);
    rig.pane.OnShowWaveData();
    EXPECT_GE(WaveExtent(rig.Paint(), 200).first, 0);

    // Message 27 for one file repaints the elements that play it, and only them.
    rig.pane.repaints.clear();
    rig.pane.WaveDataLoaded(&loading);
    ASSERT_EQ(rig.pane.repaints.size(), 1u);
    EXPECT_EQ(TrackItemText(rig.pane.repaints[0]), TrackItemText(rig.lane->RangeToMargin(waiting->GetRange())));
    rig.pane.WaveDataLoaded(nullptr);
    EXPECT_EQ(rig.pane.repaints.size(), 1u);
}

/** The first pixel at which two pictures differ, as text; empty when they are the same. */
std::string FirstDifference(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
}

TEST_F(TrackLaneTest, ClipsOfOneFileShareTheirColumnsAndEachPaintReadsTheOverviewAfresh)
{
    SSoundFile* file = Keep(lanes::SummarisedFile(3.0, [](long k) {
        const float a = 0.7f * static_cast<float>(k % 30000) / 30000.0f;
        return k % 2 == 0 ? a : -a;
    }));
    LaneRig<SAudioItem> warm(100, m_Track);
    auto first = Clip(2.0);
    first->SetSourceFile(file);
    m_Track->AddElement(first, 0.5);   // x 50 to 250
    auto second = Clip(2.0);
    second->SetSourceFile(file);
    m_Track->AddElement(second, 3.0);   // x 300 to 500
    Flush();

    // Both play the file from its start: the same columns, 250 px apart.
    const juce::Image before = warm.Paint();
    ASSERT_GE(WaveExtent(before, 150).first, 0);
    for (int x = 60; x < 240; ++x)
        EXPECT_EQ(WaveExtent(before, x), WaveExtent(before, x + 250)) << x;

    // The overview is read again with another signal, then the scale changes: each time the
    // lane that painted before draws what a lane that never painted draws.
    lanes::SignalLoader louder(3.0, [](long k) { return k % 2 == 0 ? 0.6f : -0.6f; });
    const std::atomic<bool> keepGoing{true};
    file->GetOverview().LoadDataSummary(&louder, SRangeTime(), keepGoing);
    const juce::Image reloaded = warm.Paint();
    EXPECT_NE(WaveExtent(reloaded, 70), WaveExtent(before, 70)) << "the new signal shows";
    {
        LaneRig<SAudioItem> fresh(100, m_Track);
        EXPECT_EQ(FirstDifference(reloaded, fresh.Paint()), "");
    }
    warm.pane.SetScale(0.013);
    const juce::Image rescaled = warm.Paint();
    {
        LaneRig<SAudioItem> fresh(100, m_Track);
        fresh.pane.SetScale(0.013);
        EXPECT_EQ(FirstDifference(rescaled, fresh.Paint()), "");
    }
}

TEST_F(TrackLaneTest, ParticlesAtTheirPlacesAndFadesAsTrianglesOfTheirLength)
{
    LaneRig<SAudioItem> rig(100, m_Track);
    auto block = Cue(4.0, SElementBase::eElementBlock);   // a library block: x 100 to 500
    block->AddTestParticle(2.0, SParticle::eParticleHitAnchor);
    block->AddTestParticle(0.0, SParticle::eParticleBeginning);
    block->AddTestParticle(5.0, SParticle::eParticleHitAnchor);   // after the end: not drawn
    m_Track->AddElement(block, 1.0);
    block->SetLeftFadeLength(0.5);
    block->SetRightFadeLength(1.0);
    Flush();
    ASSERT_GE(rig.pane.GetZoomValue(), 50u);

    // Fades are drawn for elements whose fades the user controls; the test block does not say so.
    const juce::Image image = rig.Paint();
    const long centre = rig.lane->CenterLine();
    const long anchor = rig.lane->GetPos(3.0);
    ASSERT_EQ(anchor, 300);
    EXPECT_EQ(image.getPixelAt(300, static_cast<int>(centre) + 2), Juce(Palette().m_AnchorParticle));
    EXPECT_EQ(image.getPixelAt(296, static_cast<int>(centre) + 1), Juce(Palette().m_AnchorParticle));
    EXPECT_NE(image.getPixelAt(308, static_cast<int>(centre) + 1), Juce(Palette().m_AnchorParticle));
    EXPECT_NE(image.getPixelAt(300, static_cast<int>(centre) + 8), Juce(Palette().m_AnchorParticle));
    for (int x = 590; x < 700; ++x)
        EXPECT_NE(image.getPixelAt(x, static_cast<int>(centre) + 2), Juce(Palette().m_AnchorParticle)) << x;
    // The start mark's picture at the area's left + 4, below the top margin.
    int marked = 0;
    for (int y = 5; y < 16; ++y)
        for (int x = 105; x < 114; ++x)
            marked += image.getPixelAt(x, y) != Juce(Palette().m_ElementFill);
    EXPECT_GT(marked, 10);
}

/** An audio-file clip whose fades the user controls, as the file clips are. */
class FadingClip : public TestClip
{
public:
    using TestClip::TestClip;
    bool UserMayControlQuickFades() const override { return true; }
};

TEST_F(TrackLaneTest, FadesAreTrianglesAsWideAsTheirLength)
{
    LaneRig<SAudioItem> rig(100, m_Track);
    auto clip = std::make_shared<FadingClip>(4.0);
    m_Track->AddElement(clip, 1.0);   // x 100 to 500, area 101 to 499
    clip->SetLeftFadeLength(0.5);     // to x 150
    clip->SetRightFadeLength(1.0);    // from x 400
    Flush();
    const juce::Image image = rig.Paint();
    const juce::Colour fade = lanes::Over(Palette().m_ElementFill, Palette().m_FadeTriangle);
    const auto isFade = [&](int x, int y) { return lanes::Near(image.getPixelAt(x, y), fade); };
    // The triangles' top row is T + M + 2 = 4; their bottom T + H − B − 3 = 95.
    const int row = 6;
    EXPECT_TRUE(isFade(103, row));
    EXPECT_TRUE(isFade(146, row));
    EXPECT_FALSE(isFade(152, row));
    EXPECT_TRUE(isFade(497, row));
    EXPECT_TRUE(isFade(404, row));
    EXPECT_FALSE(isFade(398, row));
    EXPECT_FALSE(isFade(300, row));
    // Half way down each is half as wide.
    const int middle = 50;
    EXPECT_TRUE(isFade(122, middle));
    EXPECT_FALSE(isFade(130, middle));
    EXPECT_TRUE(isFade(455, middle));
    EXPECT_FALSE(isFade(444, middle));
    EXPECT_FALSE(isFade(103, 3)) << "nothing above the fade's top";
}

TEST_F(TrackLaneTest, AMutedTrackIsShadedOverTheWholeLane)
{
    LaneRig<SAudioItem> rig(100, m_Track);
    auto clip = Clip(2.0);
    m_Track->AddElement(clip, 1.0);
    Flush();
    const juce::Image plain = rig.Paint();
    rig.header.muted = true;
    const juce::Image muted = rig.Paint();
    const juce::Colour shade = Juce(Palette().m_LaneFrontShade);
    for (const int x : {0, 50, 200, 799})
    {
        for (const int y : {1, 2, 50, 96, 97})
            EXPECT_TRUE(lanes::Near(muted.getPixelAt(x, y), plain.getPixelAt(x, y).overlaidWith(shade))) << x << ", " << y;
        for (const int y : {0, 98, 99})
            EXPECT_EQ(muted.getPixelAt(x, y), plain.getPixelAt(x, y)) << x << ", " << y;
    }
    // The overlay covers the clip only.
    const juce::Image part = rig.Paint(SRect(150, 0, 250, 100));
    EXPECT_TRUE(lanes::Near(part.getPixelAt(200, 50), plain.getPixelAt(200, 50).overlaidWith(shade)));
    EXPECT_EQ(part.getPixelAt(100, 50), juce::Colours::black) << "outside the clip nothing is drawn";
}

TEST_F(TrackLaneTest, TheVolumeEnvelopeJoinsItsPointsAndRunsOnToTheClipsEdge)
{
    LaneRig<SAudioItem> rig(100, m_Track);   // rows 0 to 99: baseline 97, unity at row 42
    rig.header.volume = std::make_shared<SParamTrack>(
        static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsageVolume));
    rig.header.volume->ClearAllParams();
    const long unity = rig.lane->VolumeValueToV(1.0f);
    ASSERT_EQ(unity, 42);
    const juce::Image flat = rig.Paint();
    for (const int x : {0, 300, 799})
    {
        EXPECT_EQ(flat.getPixelAt(x, static_cast<int>(unity)), Juce(Palette().m_VolumeLine)) << x;
        const juce::Colour halo = lanes::Over(Palette().m_LaneBackground, Palette().m_VolumeLineHalo);
        EXPECT_TRUE(lanes::Near(flat.getPixelAt(x, static_cast<int>(unity) - 1), halo)) << x;
        EXPECT_TRUE(lanes::Near(flat.getPixelAt(x, static_cast<int>(unity) + 1), halo)) << x;
    }

    // Points at 0 (unity) and 4 s (a quarter): a slope, then flat on to the edge, and the diamonds.
    ASSERT_TRUE(rig.header.volume->AddParam(0.0, 1.0f, true));
    ASSERT_TRUE(rig.header.volume->AddParam(4.0, 0.25f, true));
    rig.header.volume->GetParam(1UL)->SetSelected(true);
    const long quarter = rig.lane->VolumeValueToV(0.25f);
    const juce::Image curve = rig.Paint();
    EXPECT_EQ(curve.getPixelAt(700, static_cast<int>(quarter)), Juce(Palette().m_VolumeLine));
    EXPECT_EQ(curve.getPixelAt(400, static_cast<int>(quarter)), Juce(Palette().m_VolumePointSelected));
    EXPECT_EQ(curve.getPixelAt(1, static_cast<int>(unity)), Juce(Palette().m_VolumePoint));
    EXPECT_NE(curve.getPixelAt(700, static_cast<int>(unity)), Juce(Palette().m_VolumeLine));
}
} // namespace

namespace
{
TEST_F(TrackLaneTest, SizingAndMovingShowWhereTheElementWillBe)
{
    LaneRig<SAudioItem> rig(100, m_Track);
    auto clip = Clip(2.0);
    m_Track->AddElement(clip, 1.0);   // x 100 to 300, body rows 2 to 96
    Flush();
    SAudioItem& lane = *rig.lane;
    const juce::Colour fill = Juce(Palette().m_ElementFill);

    // The right edge dragged out to 4 s: the gained part filled, in a white frame from 1 px in.
    // The trim is the gesture a press on the edge starts; past 5 px it shows where the edge goes.
    const SBitFlags plain(kMouseFlagLeftButton);
    rig.pane.GetDrags().Begin(std::make_unique<SEdgeTrimDrag>(lane, clip, false), SPoint(298, 50), plain);
    rig.pane.GetDrags().Motion(SPoint(303, 50), plain);
    rig.pane.GetDrags().Motion(SPoint(400, 50), plain);
    EXPECT_TRUE(lane.IsSizingContents());
    juce::Image image = rig.Paint();
    EXPECT_EQ(image.getPixelAt(350, 50), fill);
    EXPECT_EQ(image.getPixelAt(301, 50), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(350, 2), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(405, 50), Juce(Palette().m_LaneBackground));
    rig.pane.GetDrags().Abort();
    EXPECT_FALSE(lane.IsSizingContents());
    EXPECT_EQ(clip->GetEnd(), STime(3.0)) << "an aborted trim changes nothing";
    EXPECT_EQ(rig.Paint().getPixelAt(350, 50), Juce(Palette().m_LaneBackground)) << "and leaves no trim drawn";

    // The left edge dragged in to 2 s: the part to lose is shaded.
    rig.pane.GetDrags().Begin(std::make_unique<SEdgeTrimDrag>(lane, clip, true), SPoint(102, 50), plain);
    rig.pane.GetDrags().Motion(SPoint(107, 50), plain);
    rig.pane.GetDrags().Motion(SPoint(200, 50), plain);
    image = rig.Paint();
    EXPECT_TRUE(lanes::Near(image.getPixelAt(150, 50), lanes::Over(Palette().m_ElementFill, Palette().m_SizeBlockShade)));
    EXPECT_EQ(image.getPixelAt(250, 50), fill);
    rig.pane.GetDrags().Abort();
    EXPECT_FALSE(lane.IsSizingContents());
    EXPECT_EQ(rig.Paint().getPixelAt(150, 50), fill) << "the aborted trim's shade goes";

    // Blocks moved in from another lane: where they land, with the snapped inner time lit.
    SMoveTimes record;
    record.m_Start = 1.0;
    record.m_End = 3.0;
    record.m_MovedStart = 5.0;
    record.m_MovedEnd = 6.0;
    record.m_InnerTimes = {0.5};
    record.m_SnappedTime = 5.5;
    rig.pane.GetDrags().Begin(std::make_unique<CarryingDrag>(std::deque<SMoveTimes>{record}), SPoint(0, 0), SBitFlags());
    rig.pane.GetCarryingDrag()->SetTarget(&lane);
    image = rig.Paint();
    EXPECT_EQ(image.getPixelAt(530, 50), fill);
    EXPECT_TRUE(lanes::Near(image.getPixelAt(549, 50), lanes::Over(Palette().m_ElementFill, Palette().m_MoveBlockHighlight)));
    EXPECT_EQ(image.getPixelAt(620, 50), Juce(Palette().m_LaneBackground));
    // Without a snap the inner time is only shaded.
    rig.pane.GetCarried()->m_Records.front().m_SnappedTime.reset();
    image = rig.Paint();
    EXPECT_TRUE(lanes::Near(image.getPixelAt(549, 50), lanes::Over(Palette().m_ElementFill, Palette().m_MoveBlockShade)));

    // A locked track shows no feedback.
    m_Track->SetLocked(true);
    EXPECT_EQ(rig.Paint().getPixelAt(530, 50), Juce(Palette().m_LaneBackground));
    rig.pane.GetCarryingDrag()->SetTarget(nullptr);
    rig.pane.GetDrags().Abort();
}
} // namespace
