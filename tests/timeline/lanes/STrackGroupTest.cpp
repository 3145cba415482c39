// The group lane: its element area, timing band and mix strip with and without the timing
// flag, and the mix regions of a three-layer cue drawn with the transition wedge only where
// a region is wide enough to hold it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sequence/cues/CueFixture.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixTrack.h"
#include "sequence/tracks/STrackChange.h"
#include "support/Screenshot.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/gestures/SMixEndDrag.h"
#include "timeline/lanes/LaneFixture.h"

namespace
{
using lanes::Juce;
using lanes::LaneRig;
using lanes::Palette;

SRect Box(long left, long top, long width, long height)
{
    return SRect(left, top, left + width, top + height);
}

std::string Text(const SRect& r)
{
    return "(" + std::to_string(r.Left()) + ", " + std::to_string(r.Top()) + ", " + std::to_string(r.Width()) + ", " +
           std::to_string(r.Height()) + ")";
}

class GroupLaneTest : public cues::CueFixture
{
protected:
    lanes::LaneEnvironment m_Env;
};

TEST_F(GroupLaneTest, TheMixStripFollowsTheElementAreaOrTheTimingBand)
{
    // A lane of 100 rows from row 10 (margins 2), 100 px/s, 800 px wide; the range is 1 to 2 s.
    const struct
    {
        bool timing;
        long split;
        SRect element, elementRange, timingArea, timingRange, timingPoint, structure;
        long structureFirst, structureEnd;   // rows of the structure strip: [first, end)
    } cases[] = {
        {false, 76, Box(0, 10, 800, 75), Box(100, 12, 100, 73), SRect(), SRect(), SRect(), SRect(), 0, 0},
        {true, 52, Box(0, 10, 800, 52), Box(100, 12, 100, 50), Box(0, 62, 800, 23), Box(100, 62, 100, 23),
         Box(94, 62, 12, 14), Box(100, 72, 100, 13), 72, 85},
    };
    const std::shared_ptr<SSeqTrack> track = GroupTrack();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.timing ? "with the timing band" : "without it");
        LaneRig<STrackGroup> rig(100, track, c.timing);
        STrackGroup& lane = *rig.lane;
        lane.SetTop(10);
        lane.SetHeight(100);
        EXPECT_EQ(lane.GetType(), kTimelineItemGroup);
        EXPECT_EQ(lane.GetBottomOffset(), c.split);
        EXPECT_EQ(Text(lane.GetElementRect()), Text(c.element));
        EXPECT_EQ(Text(lane.ElementRangeToMargin(SRangeTime(1.0, 2.0))), Text(c.elementRange));
        EXPECT_EQ(Text(lane.GetTimingAreaRect()), Text(c.timingArea));
        EXPECT_EQ(Text(lane.TimingAreaRangeToMargin(SRangeTime(1.0, 2.0))), Text(c.timingRange));
        EXPECT_EQ(Text(lane.TimingPtRangeToMargin(1.0)), Text(c.timingPoint));
        EXPECT_EQ(Text(lane.StructurePtRangeToMargin(100, 200)), Text(c.structure));
        // The mix strip is the same in both: rows 85 to 106 above the bottom margin.
        EXPECT_EQ(Text(lane.GetMixRect()), Text(Box(0, 85, 800, 24)));
        EXPECT_EQ(Text(lane.MixRangeToMargin(SRangeTime(1.0, 2.0))), Text(Box(100, 86, 100, 21)));
        for (long y = 80; y < 112; ++y)
        {
            EXPECT_EQ(lane.IsPointInsideMixArea(SPoint(5, y)), y >= 85 && y < 107) << y;
            EXPECT_EQ(lane.IsPointInsideStructurePtArea(SPoint(5, y)), y >= c.structureFirst && y < c.structureEnd) << y;
        }
        EXPECT_EQ(lane.IsPointInsideTimingPtArea(SPoint(5, 62)), c.timing);
        EXPECT_FALSE(lane.IsPointInsideTimingPtArea(SPoint(5, 76)));
    }
}

TEST_F(GroupLaneTest, ARegionWiderThanTwentyPixelsShowsItsTransitionWedge)
{
    // The three-layer cue on its group track with mix points at 0, 5.2 and 8.2 s, each but the
    // last with a 2 s transition. At 0.2 s/px the first region is 26 px less its 1-px inset,
    // the second 15 px.
    const std::shared_ptr<SSeqTrack> track = GroupTrack();
    std::shared_ptr<SSeqElementSmart> cue = SSeqElementSmart::Make(20.0, &m_Cue, true);
    track->AddElement(cue, 0.0);
    Flush();
    SMixTrack* mixes = cue->GetMixTrackAsMix();
    ASSERT_NE(mixes, nullptr);
    ASSERT_TRUE(mixes->AddParam(5.2, 1UL, true));
    ASSERT_TRUE(mixes->AddParam(8.2, 2UL, true));
    Flush();
    ASSERT_EQ(mixes->GetNumParams(), 3u);
    for (unsigned long i = 0; i < 2; ++i)
        ASSERT_EQ(static_cast<const SMixParam&>(*mixes->GetParam(i)).GetTransitionDuration(), STime(2.0)) << i;

    LaneRig<STrackGroup> rig(100, track, false, 800, 110);
    rig.pane.SetScale(0.2);
    STrackGroup& lane = *rig.lane;
    const SRect first = lane.MixRangeToMargin(SRangeTime(0.0, 5.2));
    const SRect second = lane.MixRangeToMargin(SRangeTime(5.2, 8.2));
    ASSERT_EQ(first.Width() - 1, 25);
    ASSERT_EQ(second.Width(), 15);
    const juce::Image image = rig.Paint();

    const juce::Colour wedge = Juce(Palette().m_MixTriangle);
    const juce::Colour fill = Juce(Palette().m_MixFill);
    const int top = static_cast<int>(first.Top());
    // The wedge hangs from the region's top right corner back over the transition (10 px).
    const int right1 = static_cast<int>(first.Right());
    EXPECT_EQ(image.getPixelAt(right1 - 3, top + 1), wedge);
    EXPECT_EQ(image.getPixelAt(right1 - 2, top + 15), wedge);
    EXPECT_NE(image.getPixelAt(right1 - 8, top + 15), wedge);
    EXPECT_EQ(image.getPixelAt(right1 - 1, top + 10), Juce(Palette().m_MixBackAlt)) << "the separator";
    EXPECT_EQ(image.getPixelAt(right1 - 14, top + 18), fill);
    // None in the narrower region: fill up to its separator.
    const int right2 = static_cast<int>(second.Right());
    for (int x = right2 - 10; x < right2 - 1; ++x)
        EXPECT_EQ(image.getPixelAt(x, top + 1), fill) << x;
    EXPECT_EQ(image.getPixelAt(right2 - 1, top + 10), Juce(Palette().m_MixBackAlt));
    // The last region ends at the element's end less the inset, with no separator.
    EXPECT_EQ(image.getPixelAt(static_cast<int>(lane.GetPos(15.0)), top + 10), fill);
    EXPECT_NE(image.getPixelAt(static_cast<int>(lane.GetPos(20.0)) - 1, top + 10), fill);

    // A selected mix point's region is framed.
    mixes->GetParam(1UL)->SetSelected(true);
    const juce::Image selected = rig.Paint();
    EXPECT_EQ(selected.getPixelAt(static_cast<int>(second.Left()) + 5, top), Juce(Palette().m_ElementOutlineSelected));
    EXPECT_EQ(selected.getPixelAt(static_cast<int>(second.Left()), top + 10), Juce(Palette().m_ElementOutlineSelected));
    EXPECT_EQ(selected.getPixelAt(static_cast<int>(second.Left()) + 1, top + 10), fill);

    // A mix change of the own track repaints the mix strip; another track's is not the lane's.
    rig.pane.repaints.clear();
    EXPECT_TRUE(lane.TrackChanged(track.get(), SBitFlags(STrackChange::kPointMoved)));
    ASSERT_FALSE(rig.pane.repaints.empty());
    EXPECT_EQ(Text(rig.pane.repaints[0]), Text(lane.GetMixRect()));
    SSeqTrack other(SSeqTrackBase::eUsageGroup);
    EXPECT_FALSE(lane.TrackChanged(&other, SBitFlags(STrackChange::kPointMoved)));
}

/** The contrast ratio of two opaque colours, as the web's accessibility guidelines define it. */
double ContrastOf(juce::Colour a, juce::Colour b)
{
    const auto linear = [](juce::uint8 c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const auto luminance = [&](juce::Colour c) {
        return 0.2126 * linear(c.getRed()) + 0.7152 * linear(c.getGreen()) + 0.0722 * linear(c.getBlue());
    };
    const double x = luminance(a) + 0.05;
    const double y = luminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

// On the painted lane: the name of an unselected mix region, drawn on the mix fill, reaches a
// contrast of at least 4.5 : 1 against it.
TEST_F(GroupLaneTest, AnUnselectedMixNameCanBeReadOnTheMixFill)
{
    const std::shared_ptr<SSeqTrack> track = GroupTrack();
    std::shared_ptr<SSeqElementSmart> cue = SSeqElementSmart::Make(20.0, &m_Cue, true);
    track->AddElement(cue, 0.0);
    Flush();
    SMixTrack* mixes = cue->GetMixTrackAsMix();
    ASSERT_NE(mixes, nullptr);
    ASSERT_FALSE(mixes->GetParam(0UL)->IsSelected());

    LaneRig<STrackGroup> rig(100, track, false, 800, 110);
    rig.pane.SetScale(0.05);
    STrackGroup& lane = *rig.lane;
    const SRect region = lane.MixRangeToMargin(SRangeTime(0.0, 20.0));
    const juce::Image image = rig.Paint();
    const juce::Colour fill = Juce(Palette().m_MixFill);
    // The name's box: right of the mood picture, ten rows from the region's top.
    double best = 1.0;
    int drawn = 0;
    for (int y = static_cast<int>(region.Top()) + 3; y < static_cast<int>(region.Top()) + 13; ++y)
        for (int x = static_cast<int>(region.Left()) + 23; x < static_cast<int>(region.Left()) + 200; ++x)
            if (const juce::Colour pixel = image.getPixelAt(x, y); pixel != fill)
            {
                ++drawn;
                best = std::max(best, ContrastOf(pixel, fill));
            }
    ASSERT_GT(drawn, 20) << "the name is drawn";
    EXPECT_GE(best, 4.5);
    Save(image, "group_lane_mix_name.png");
}

TEST_F(GroupLaneTest, ARegionsEndDraggedShowsWhereItWillGo)
{
    const std::shared_ptr<SSeqTrack> track = GroupTrack();
    std::shared_ptr<SSeqElementSmart> cue = SSeqElementSmart::Make(20.0, &m_Cue, true);
    track->AddElement(cue, 0.0);
    Flush();
    SMixTrack* mixes = cue->GetMixTrackAsMix();
    ASSERT_TRUE(mixes->AddParam(5.0, 1UL, true));
    Flush();
    LaneRig<STrackGroup> rig(100, track, false, 800, 110);
    rig.pane.SetScale(0.05);   // 20 px/s
    STrackGroup& lane = *rig.lane;
    // Below the first region's transition wedge.
    const int y = static_cast<int>(lane.MixRangeToMargin(SRangeTime(0.0, 1.0)).Top()) + 18;

    // Growing the first region from 5 s to 7 s brightens the strip it gains: the drag of the
    // region's end, pressed in its last pixels and moved past 5 px.
    const SBitFlags plain(kMouseFlagLeftButton);
    const long end = lane.GetPos(5.0);
    rig.pane.GetDrags().Begin(std::make_unique<SMixEndDrag>(lane, mixes->GetParam(0UL)), SPoint(end - 2, y), plain);
    rig.pane.GetDrags().Motion(SPoint(end + 3, y), plain);
    rig.pane.GetDrags().Motion(SPoint(lane.GetPos(7.0), y), plain);
    SColor grown = Palette().m_MixFill;
    grown.SetBrightness(0.6f);
    const juce::Image grow = rig.Paint();
    EXPECT_EQ(grow.getPixelAt(static_cast<int>(lane.GetPos(6.0)), y), Juce(grown));
    EXPECT_NE(grow.getPixelAt(static_cast<int>(lane.GetPos(8.0)), y), Juce(grown));

    // Shrinking it to 3 s shades the strip it loses; aborted, the lane is idle again.
    rig.pane.GetDrags().Motion(SPoint(lane.GetPos(3.0), y), plain);
    const juce::Image shrink = rig.Paint();
    const int lost = static_cast<int>(lane.GetPos(3.25));
    EXPECT_NE(shrink.getPixelAt(lost, y), Juce(Palette().m_MixFill));
    EXPECT_EQ(shrink.getPixelAt(static_cast<int>(lane.GetPos(2.0)), y), Juce(Palette().m_MixFill));
    rig.pane.GetDrags().Abort();
    EXPECT_EQ(mixes->GetParam(0UL)->GetEnd(false), STime(5.0)) << "an aborted drag sizes nothing";
    EXPECT_EQ(rig.Paint().getPixelAt(lost, y), Juce(Palette().m_MixFill));
}
} // namespace
