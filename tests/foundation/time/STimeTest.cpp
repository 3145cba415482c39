/*
 * Pins down how seconds turn into counted units and back, how times compare with a tolerance, and
 * how ranges built on them behave. Larger sets of cases sit in local tables that a loop runs
 * through, with the input or a row name in the failure message. The rows that change a range start
 * from a fresh one, so no row affects the next. The last test derives a class with its own Spacing
 * and SetStart and shows that inherited range operations go through those overrides.
 */
#include <gtest/gtest.h>

#include "foundation/time/SRangeTime.h"

namespace
{
using T = STime;

// Frame and clock units drop the fraction: 1 s at 29.97 frames is 29 and 1.239 s is 123
// hundredths. A tiny shortfall is forgiven, so 1.0 - 1e-11 s still gives 30 frames, while
// 0.0333333 s (0.999999 of a frame) gives 0.
TEST(STime, Seconds2Value)
{
    struct Case
    {
        double seconds;
        // An int rather than the enum, so that a row can hold 25, which is no named unit; the loop
        // casts it.
        int type;
        long rate;
        long expected;
    };
    // Beats per minute is a reciprocal, 60 / seconds, and is rounded, not cut: 60 / 0.7 = 85.7
    // gives 86. Zero seconds gives 0 instead of a division by zero. The last row asks for 1e15
    // milliseconds and gets the largest 32-bit signed value, so large results saturate and do not
    // wrap.
    const Case cases[] = {
        {1.0, T::eTimeFrames30, 0, 30},
        {0.0333333, T::eTimeFrames30, 0, 0},
        {1.0 - 1e-11, T::eTimeFrames30, 0, 30},
        {1000.0 / 44100.0, T::eTimeSamples, 44100, 1000}, // an exact sample position is not pushed to the next
        {1000.5 / 44100.0, T::eTimeSamples, 44100, 1001},
        {1.2345, T::eTimeMilliseconds, 0, 1234},
        {1.239, T::eTimeHundredths, 0, 123},
        {1.25, T::eTimeTenths, 0, 12},
        {1.25, T::eTimeTenthsAlt, 0, 12},
        {59.99, T::eTimeSeconds, 0, 59},
        {119.0, T::eTimeMinutes, 0, 1},
        {7199.0, T::eTimeHours, 0, 1},
        {0.5, T::eTimeSixtieths, 0, 30},
        {1.001, T::eTimeFrames5994, 0, 60},
        {1.0, T::eTimeFrames50, 0, 50},
        {1.001, T::eTimeFrames2997, 0, 30},
        {1.0, T::eTimeFrames2997, 0, 29},
        {2.0, T::eTimeFrames25, 0, 50},
        {1.0, T::eTimeFrames24, 0, 24},
        {1.001, T::eTimeFrames23976, 0, 24},
        {1.0, T::eTimeFrames20, 0, 20},
        {1.0, T::eTimeFrames15, 0, 15},
        {1.0, T::eTimeFrames12, 0, 12},
        {0.5, T::eTimeBeatsPerMinute, 0, 120},
        {0.7, T::eTimeBeatsPerMinute, 0, 86},
        {0.0, T::eTimeBeatsPerMinute, 0, 0},
        {1.0, 25, 0, 1000}, // an unknown unit counts milliseconds
        {1e12, T::eTimeMilliseconds, 0, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(T::Seconds2Value(c.seconds, static_cast<T::eTimeType>(c.type), c.rate), c.expected)
            << c.seconds << " s as unit " << c.type;
}

// The reverse direction is not a full mirror: unit 25 gives 0 seconds here, although Seconds2Value
// counts it as milliseconds. Zero samples at rate 0 and zero beats per minute also give 0, so
// neither divides by zero.
TEST(STime, Value2Seconds)
{
    struct Case
    {
        double value;
        int type;
        long rate;
        double expected;
    };
    const Case cases[] = {
        {44100, T::eTimeSamples, 44100, 1.0}, {0, T::eTimeSamples, 0, 0.0}, {1500, T::eTimeMilliseconds, 0, 1.5},
        {150, T::eTimeHundredths, 0, 1.5},    {15, T::eTimeTenths, 0, 1.5},  {15, T::eTimeTenthsAlt, 0, 1.5},
        {2, T::eTimeSeconds, 0, 2.0},         {2, T::eTimeMinutes, 0, 120.0}, {2, T::eTimeHours, 0, 7200.0},
        {30, T::eTimeSixtieths, 0, 0.5},      {60, T::eTimeFrames5994, 0, 1.001}, {25, T::eTimeFrames50, 0, 0.5},
        {30, T::eTimeFrames30, 0, 1.0},       {30, T::eTimeFrames2997, 0, 1.001}, {25, T::eTimeFrames25, 0, 1.0},
        {12, T::eTimeFrames24, 0, 0.5},       {24, T::eTimeFrames23976, 0, 1.001}, {10, T::eTimeFrames20, 0, 0.5},
        {15, T::eTimeFrames15, 0, 1.0},       {6, T::eTimeFrames12, 0, 0.5},  {120, T::eTimeBeatsPerMinute, 0, 0.5},
        {0, T::eTimeBeatsPerMinute, 0, 0.0},  {5, 25, 0, 0.0},
    };
    // The margin of 1e-12 demands the exact ratio 1001/1000 for the NTSC rates. Thirty frames last
    // 1.001 s; dividing by a plain 29.97 would give 1.001001 and fail.
    for (const Case& c : cases)
        EXPECT_NEAR(T::Value2Seconds(c.value, static_cast<T::eTimeType>(c.type), c.rate), c.expected, 1e-12)
            << c.value << " of unit " << c.type;
}

TEST(STime, TolerantComparison)
{
    // The tolerance lies between the two gaps: 0.000009 s counts as equal, 0.00002 s does not.
    // Such equality does not chain, since two times that both equal a third can still differ from
    // each other.
    const STime a(1.0), near(1.000009), far(1.00002);
    EXPECT_TRUE(a == near);
    // Equal within the tolerance also means neither less nor greater, so the operators never
    // contradict each other for this pair.
    EXPECT_FALSE(a < near);
    EXPECT_FALSE(near > a);
    EXPECT_TRUE(a <= near && a >= near);
    EXPECT_TRUE(a < far && far > a && a != far);
    EXPECT_FALSE(far <= a);
    EXPECT_DOUBLE_EQ((STime(3) - STime(1) * 2.0 / 4.0).GetSeconds(), 2.5);
    EXPECT_DOUBLE_EQ((-STime(2)).GetSeconds(), -2.0);
}

TEST(STime, SamplesAndText)
{
    // GetNearestSample rounds to the closer sample, and a half goes up: position 10.4 gives 10 and
    // 10.5 gives 11.
    EXPECT_EQ(STime(1.0 / 44100 * 10.4).GetNearestSample(44100), 10);
    EXPECT_EQ(STime(1.0 / 44100 * 10.5).GetNearestSample(44100), 11);
    // The text follows the cutting rule of the frame units: 2.5 s * 25 = 62.5 shows as 62. Samples
    // without a rate have nothing to count with and show as 0.
    EXPECT_EQ(STime(2.5).GetStringValue(T::eTimeFrames25), u"62");
    EXPECT_EQ(STime(2.5).GetStringValue(T::eTimeSamples), u"0");
    // This is the largest finite double, not infinity, so it still compares as an ordinary number.
    EXPECT_EQ(kInfinityEnd, 1.7976931348623157e308);
}

// TimeInRange takes the start but not the end, whereas InRange takes both. The tolerance applies
// at the edges too: 9.999995 counts as the end 10, so TimeInRange refuses it, while 9.99998 is far
// enough away to be inside.
TEST(SRangeTime, Inclusion)
{
    const SRangeTime r(0, 10);
    struct Case
    {
        double t;
        bool timeInRange, inRange;
    };
    const Case cases[] = {
        {10, false, true}, {0, true, true}, {-0.000001, true, true}, {9.99998, true, true},
        {9.999995, false, true}, {10.00002, false, false}, {-0.1, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(r.TimeInRange(c.t), c.timeInRange) << c.t;
        EXPECT_EQ(r.InRange(c.t), c.inRange) << c.t;
    }
    // A range contains itself, as both ends count here; one end outside is enough to fail, as with
    // 2 to 11.
    EXPECT_TRUE(r.IsRangeInRange(SRangeTime(0, 10)));
    EXPECT_TRUE(r.IsRangeInRange(SRangeTime(2, 3)));
    EXPECT_FALSE(r.IsRangeInRange(SRangeTime(2, 11)));
}

TEST(SRangeTime, Length)
{
    SRangeTime r(5, 5);
    EXPECT_EQ(r.GetLength().GetSeconds(), 0.0);
    // An end before the start gives length 0, not -1. A gap of 0.000001, below the tolerance, is
    // also reported as exactly 0.
    r.SetEnd(4);
    EXPECT_EQ(r.GetLength().GetSeconds(), 0.0);
    r.SetEnd(5.000001);
    EXPECT_EQ(r.GetLength().GetSeconds(), 0.0);
    r.SetLength(2.5);
    EXPECT_DOUBLE_EQ(r.GetEnd().GetSeconds(), 7.5);
    EXPECT_DOUBLE_EQ(r.GetLength().GetSeconds(), 2.5);

    SRangeFloat f(1.0f, 1.5f);
    EXPECT_FLOAT_EQ(f.GetLength(), 0.5f);
    f.SetEnd(1.000001f);
    EXPECT_GT(f.GetLength(), 0.0f); // floats have no tolerance
    f.SetEnd(0.5f);
    EXPECT_EQ(f.GetLength(), 0.0f);
    // SetLength measures from the start, whatever the end was: 1 + 2 = 3, though the end stood at
    // 0.5.
    f.SetLength(2.0f);
    EXPECT_FLOAT_EQ(f.GetEnd(), 3.0f);
}

// ExcludeTime moves the nearer edge to the given time, and in a tie the start moves: 5 in 0 to 10
// leaves 5 to 10. IncludeTime treats a start of -1 as not set, so -1 to 8 with 4 becomes 4 to 8
// instead of staying as it is. SlideRelative keeps the length and returns the distance really
// moved: -5 from a start of 2 stops at 0 and returns -2.
TEST(SRangeTime, IncludeExcludeSnapAndSlide)
{
    struct Case
    {
        const char* name;
        double start, end;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*op)(SRangeTime&);
        double expectedStart, expectedEnd;
    };
    const Case cases[] = {
        {"exclude 3", 0, 10, [](SRangeTime& r) { r.ExcludeTime(3); }, 3, 10},
        {"exclude 7", 0, 10, [](SRangeTime& r) { r.ExcludeTime(7); }, 0, 7},
        {"exclude middle", 0, 10, [](SRangeTime& r) { r.ExcludeTime(5); }, 5, 10},
        {"exclude outside", 0, 10, [](SRangeTime& r) { r.ExcludeTime(12); }, 0, 10},
        {"include into empty", -1, -1, [](SRangeTime& r) { r.IncludeTime(4); }, 4, 4},
        {"include keeps later end", -1, 8, [](SRangeTime& r) { r.IncludeTime(4); }, 4, 8},
        {"include before", 2, 6, [](SRangeTime& r) { r.IncludeTime(1); }, 1, 6},
        {"include after", 2, 6, [](SRangeTime& r) { r.IncludeTime(9); }, 2, 9},
        {"include inside", 2, 6, [](SRangeTime& r) { r.IncludeTime(3); }, 2, 6},
        {"slide clamps at 0", 2, 6, [](SRangeTime& r) { EXPECT_DOUBLE_EQ(r.SlideRelative(-5).GetSeconds(), -2); }, 0, 4},
        {"slide", 2, 6, [](SRangeTime& r) { EXPECT_DOUBLE_EQ(r.SlideRelative(1.5).GetSeconds(), 1.5); }, 3.5, 7.5},
        {"snap after", 2, 6, [](SRangeTime& r) { r.SnapAfter(SRangeTime(0, 10)); }, 10, 14},
        {"set times", 2, 6, [](SRangeTime& r) { r.SetTimes(1, 3); }, 1, 3},
    };
    for (const Case& c : cases)
    {
        SRangeTime r(c.start, c.end);
        c.op(r);
        EXPECT_DOUBLE_EQ(r.GetStart().GetSeconds(), c.expectedStart) << c.name;
        EXPECT_DOUBLE_EQ(r.GetEnd().GetSeconds(), c.expectedEnd) << c.name;
    }
    SRangeTime r(0, 10);
    // SnapQuantize returns the nearer edge. Its tie goes to the end, the opposite of ExcludeTime:
    // 4.9 gives 0 but 5 gives 10.
    EXPECT_DOUBLE_EQ(r.SnapQuantize(4.9).GetSeconds(), 0);
    EXPECT_DOUBLE_EQ(r.SnapQuantize(5).GetSeconds(), 10);
    EXPECT_DOUBLE_EQ(r.SnapBeforeTime().GetSeconds(), 0);
}

/** A range with a gap after its end and a start limited at 1, as timeline elements have. */
class SpacedRange : public SRangeTime
{
public:
    using SRangeTime::SRangeTime;
    // The gap counts as part of the length, so 2 to 6 is 4.5 long.
    STime Spacing() const override { return 0.5; }
    void SetStart(const STime& t) override { SRangeTime::SetStart(t < STime(1) ? STime(1) : t); }
};

TEST(SRangeTime, OperationsGoThroughOverrides)
{
    SpacedRange r(2, 6);
    // 6 + 0.5 - 2 = 4.5. SnapAfter has to take the gap off again when it sets the end: 10.5 + 4.5
    // - 0.5 = 14.5.
    EXPECT_DOUBLE_EQ(r.GetLength().GetSeconds(), 4.5);
    r.SnapAfter(SRangeTime(0, 10)); // starts at 10.5, keeps the length 4.5
    EXPECT_DOUBLE_EQ(r.GetStart().GetSeconds(), 10.5);
    EXPECT_DOUBLE_EQ(r.GetEnd().GetSeconds(), 14.5);
    r.ExcludeTime(11); // nearer the start: start = t + spacing
    EXPECT_DOUBLE_EQ(r.GetStart().GetSeconds(), 11.5);
    r.SetTimes(3, 4);
    r.IncludeTime(0.5); // the override limits the start; Include then takes t itself
    EXPECT_DOUBLE_EQ(r.GetStart().GetSeconds(), 0.5);
}
} // namespace
