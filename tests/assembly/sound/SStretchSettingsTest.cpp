/*
 * Checks stretch settings, meaning a tempo ratio, a pitch shift and a rate change, and a time
 * range that is walked one segment at a time. Both are plain values, so most tests set them up,
 * ask and compare. The description test also needs the application's string database, opened
 * before the first text is built and closed afterwards. A segment range must be given a segment
 * length or count first, and NextSegment has to run once before the first segment can be read.
 */
#include <gtest/gtest.h>

#include "assembly/sound/SSegmentedRange.h"
#include "assembly/sound/SStretchSettings.h"
#include "foundation/text/SText.h"

namespace
{
SStretchSettings Settings(float ratio, long pitch, float rate = 0.0f)
{
    SStretchSettings settings;
    settings.SetTempoRatio(ratio);
    settings.SetPitchShift(pitch);
    settings.SetRateChange(rate);
    return settings;
}
} // namespace

TEST(SStretchSettings, StretchedMeansTheRatioMovedByAThousandthOrMore)
{
    // The limit is not the same on both sides of 1: 1.0004 still counts as unstretched while
    // 0.9999 counts as stretched. That fits a ratio cut down to whole thousandths, 1000 against
    // 999. A rate change alone, as in the last row, sets neither answer.
    const struct
    {
        float ratio;
        long pitch;
        float rate;
        bool stretched;
        bool stretchedOrPitched;
    } cases[] = {{1.0f, 0, 0.0f, false, false},   {1.0004f, 0, 0.0f, false, false}, {0.9999f, 0, 0.0f, true, true},
                 {1.25f, 0, 0.0f, true, true},    {1.0f, -2, 0.0f, false, true},    {1.0f, 0, 5.0f, false, false}};
    for (const auto& c : cases)
    {
        const SStretchSettings settings = Settings(c.ratio, c.pitch, c.rate);
        EXPECT_EQ(c.stretched, settings.IsStretched()) << c.ratio;
        EXPECT_EQ(c.stretchedOrPitched, settings.IsStretchedOrPitched()) << c.ratio << " " << c.pitch;
    }

    // The two expected values differ in the rate change alone, so this shows that the copy carries
    // the rate and that equality looks at it.
    SStretchSettings copy;
    copy.CopyStretchSettings(Settings(1.2f, 3, 1.0f));
    EXPECT_TRUE(copy == Settings(1.2f, 3, 1.0f));
    EXPECT_FALSE(copy == Settings(1.2f, 3, 0.0f));
}

TEST(SStretchSettings, DescriptionsNameTheTempoHeardAndThePitch)
{
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl")));
    // A tempo of 0 means none is known, and the text falls back to the ratio. Rounding differs by
    // branch: 99.6 is shown as 100, but the original tempo 120.7 is shown as 120.
    const struct
    {
        SStretchSettings settings;
        float tempo;
        const char16_t* text;
    } cases[] = {{Settings(1.2f, -2), 100.0f, u"Tempo: 100, pitch -2"},
                 {Settings(1.2f, 3), 100.0f, u"Tempo: 100, pitch +3"},
                 {Settings(1.2f, 0), 0.0f, u"Tempo ratio: 1.200"},
                 {Settings(1.2f, 0), 99.6f, u"Tempo: 100"},
                 {Settings(1.0f, 0), 120.7f, u"Original tempo: 120 BPM"}};
    for (const auto& c : cases)
        EXPECT_EQ(SString(c.text), c.settings.GetDescriptionGivenTempo(c.tempo)) << c.tempo;
    // Here the tempo passed in is the unstretched one, and the ratio is applied to it: 120 × 1.1 =
    // 132.
    EXPECT_EQ(SString(u"Tempo: 132"), Settings(1.1f, 0).GetDescriptionComputeTempo(120.0f));
    SText::Get()->Close();
}

TEST(SSegmentedRange, WalksWholeSegmentsAndARemainder)
{
    SSegmentedRange range(STime(0.0), STime(10.05));
    // Without a segment length there is nothing to divide by, and the count is 0.
    EXPECT_EQ(0, range.NumSegments());
    range.SetSegmentLength(STime(static_cast<double>(0.1f)));
    EXPECT_EQ(100, range.NumSegments());

    long segments = 0;
    // 10.05 s holds 100 whole segments of 0.1 s and a rest of 0.05 s, hence 101 steps. The limit
    // of 200 ends the test if the end is never reached.
    do
    {
        range.NextSegment();
        ++segments;
        ASSERT_LT(segments, 200);
    } while (!range.SegmentReachesEnd());
    EXPECT_EQ(101, segments);
    EXPECT_EQ(101, range.GetSegmentIndex());
    EXPECT_EQ(STime(10.05), range.GetSegment().GetEnd());
    EXPECT_NEAR(0.05, range.GetSegment().GetLength().GetSeconds(), 1e-4);
}

TEST(SSegmentedRange, SegmentsOfAPartOfTheRangeAndMovedSegments)
{
    SSegmentedRange range(STime(2.0), STime(12.0));
    // 10 s in 4 parts gives 2.5 s each, so the first segment runs from 2.0 to 4.5.
    range.SetNumSegments(4);
    EXPECT_EQ(4, range.NumSegments());
    range.NextSegment();
    EXPECT_EQ(STime(2.0), range.GetSegment().GetStart());
    EXPECT_EQ(STime(4.5), range.GetSegment().GetEnd());
    range.NextSegment();
    EXPECT_EQ(STime(4.5), range.GetSegment().GetStart());

    // A full segment from 11.0 would end at 13.5, beyond the range.
    range.SetSegmentStart(STime(11.0));
    EXPECT_EQ(STime(12.0), range.GetSegment().GetEnd()) << "cut back to the range's end";
    EXPECT_TRUE(range.SegmentReachesEnd());

    SSegmentedRange single(STime(0.0), STime(3.0));
    single.SetNumSegments(1);
    EXPECT_EQ(1, single.NumSegments());
    single.NextSegment();
    EXPECT_TRUE(single.SegmentReachesEnd());
}
