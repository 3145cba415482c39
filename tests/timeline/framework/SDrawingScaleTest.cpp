// The drawing scale: clamping, the quadratic zoom and its exact round trip, the tick intervals
// at both ends of the range, the conversions and the width-imposing operations.

#include <gtest/gtest.h>

#include "timeline/framework/SDrawingScale.h"

namespace
{
constexpr double kMin = 100.0 / 44100.0;
constexpr double kMax = 99000.0 / 44100.0;

/** A scale whose view is as wide as a test needs. */
class WideScale : public SDrawingScale
{
public:
    explicit WideScale(long width) : m_lWidth(width) {}
    long GetViewDimension() const override { return m_lWidth; }

private:
    long m_lWidth;
};

/** A scale that may come closer than the program's, for the smallest tick intervals. */
class CloseScale : public SDrawingScale
{
public:
    CloseScale() { SetScaleLimits(0.0001, kMax); }
};

TEST(SDrawingScale, ANewScaleHoldsTheClosestZoom)
{
    const SDrawingScale scale;
    EXPECT_DOUBLE_EQ(scale.GetSecondsPerPixel().GetSeconds(), kMin);
    EXPECT_DOUBLE_EQ(scale.GetSmallTick().GetSeconds(), 0.1);
    EXPECT_DOUBLE_EQ(scale.GetBigTick().GetSeconds(), 0.5);
    EXPECT_EQ(scale.GetZoomValue(), 100u);
    EXPECT_EQ(scale.GetViewDimension(), 1000);
    ASSERT_EQ(scale.GetTickCount(), 12);
    const double ticks[] = {0.005, 0.01, 0.05, 0.1, 0.5, 1, 5, 30, 60, 300, 1800, 3600};
    for (long i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(scale.GetTick(i), ticks[i]) << i;
}

TEST(SDrawingScale, SetScaleHoldsToTheRangeAndIgnoresTinyChanges)
{
    struct Case
    {
        double asked;
        double stored;
        bool changed;
    };
    // Each case starts from 500/44100 s per pixel.
    const double start = 500.0 / 44100.0;
    const Case cases[] = {{10.0, kMax, true},
                          {0.0, kMin, true},
                          {-3.0, kMin, true},
                          {start + 0.000005, start, false},
                          {start - 0.000005, start, false},
                          {start + 0.00002, start + 0.00002, true},
                          {kMin - 0.000005, kMin - 0.000005, true}};   // within the tolerance of the minimum
    for (const Case& c : cases)
    {
        SDrawingScale scale;
        ASSERT_TRUE(scale.SetScale(start));
        const STime small = scale.GetSmallTick(), big = scale.GetBigTick();
        EXPECT_EQ(scale.SetScale(c.asked), c.changed) << c.asked;
        EXPECT_DOUBLE_EQ(scale.GetSecondsPerPixel().GetSeconds(), c.stored) << c.asked;
        if (!c.changed)
        {
            EXPECT_DOUBLE_EQ(scale.GetSmallTick().GetSeconds(), small.GetSeconds());
            EXPECT_DOUBLE_EQ(scale.GetBigTick().GetSeconds(), big.GetSeconds());
        }
    }
}

TEST(SDrawingScale, ZoomRoundTripsExactlyForEveryValue)
{
    SDrawingScale scale;
    for (unsigned long z = 0; z <= 100; ++z)
    {
        scale.SetZoomValue(z);
        EXPECT_EQ(scale.GetZoomValue(), z);
        const double expected = (100.0 - z) * (100.0 - z) * (kMax - kMin) / 10000.0 + kMin;
        EXPECT_NEAR(scale.GetSecondsPerPixel().GetSeconds(), expected, 1e-12) << z;
    }
    // And downwards, each step from its neighbour.
    for (unsigned long z = 101; z-- > 0;)
    {
        scale.SetZoomValue(z);
        EXPECT_EQ(scale.GetZoomValue(), z);
    }
    scale.SetZoomValue(150);
    EXPECT_EQ(scale.GetZoomValue(), 100u);
    EXPECT_DOUBLE_EQ(scale.GetSecondsPerPixel().GetSeconds(), kMin);
    scale.SetZoomValue(0);
    EXPECT_DOUBLE_EQ(scale.GetSecondsPerPixel().GetSeconds(), kMax);
}

TEST(SDrawingScale, TicksSpanAtLeastEightyPixels)
{
    struct Case
    {
        double secondsPerPixel;
        double small, big;
    };
    const auto zoom = [](double z) { return (100.0 - z) * (100.0 - z) * (kMax - kMin) / 10000.0 + kMin; };
    const Case cases[] = {
        {zoom(100), 0.1, 0.5},           // 80 px = 0.181 s
        {500.0 / 44100.0, 0.5, 1.0},     // 0.907 s
        {zoom(90), 1.0, 5.0},            // 1.98 s
        {zoom(75), 5.0, 30.0},           // 11.4 s
        {zoom(50), 30.0, 60.0},          // 45.0 s
        {zoom(25), 60.0, 300.0},         // 101 s
        {zoom(0), 60.0, 300.0},          // 180 s
        {1.0 / 80.0, 0.5, 1.0},          // 80 px = exactly 1 s: an equal interval spans them
        {0.5 / 80.0, 0.1, 0.5},
    };
    for (const Case& c : cases)
    {
        SDrawingScale scale;
        scale.SetScale(c.secondsPerPixel);
        EXPECT_DOUBLE_EQ(scale.GetSmallTick().GetSeconds(), c.small) << c.secondsPerPixel;
        EXPECT_DOUBLE_EQ(scale.GetBigTick().GetSeconds(), c.big) << c.secondsPerPixel;
    }
}

TEST(SDrawingScale, ConversionsCountFromTheStartOfTheMaximumRange)
{
    WideScale wide(1000);
    wide.SetMaxRange(10.0, 70.0);
    wide.SetViewableRange(0.0, 10.0);
    ASSERT_DOUBLE_EQ(wide.GetSecondsPerPixel().GetSeconds(), 0.01);
    struct Case
    {
        double t;
        long x;
    };
    const Case cases[] = {{10.5, 50}, {10.0, 0}, {9.995, -1}, {9.99, -1}, {10.0099999, 0}, {70.0, 6000}};
    for (const Case& c : cases)
        EXPECT_EQ(wide.TimeToPos(c.t), c.x) << c.t;
    EXPECT_DOUBLE_EQ(wide.PosToTime(50).GetSeconds(), 10.5);
    EXPECT_DOUBLE_EQ(wide.PosToTime(-100).GetSeconds(), 9.0);
    EXPECT_DOUBLE_EQ(wide.PixelToTime(50).GetSeconds(), 0.5);
    EXPECT_EQ(wide.TimeToPixels(0.5), 50);
    EXPECT_EQ(wide.TimeToPixels(0.0299999999999), 3);   // the 1e-10 nudge
    EXPECT_EQ(wide.GetStartPos(), 0);
    EXPECT_EQ(wide.GetEndPos(), 6000);
    EXPECT_DOUBLE_EQ(wide.GetMaxStartTime().GetSeconds(), 10.0);
    EXPECT_DOUBLE_EQ(wide.GetMaxEndTime().GetSeconds(), 70.0);
}

TEST(SDrawingScale, ZoomForARangeIsOneStepWider)
{
    struct Case
    {
        double length;
        unsigned long zoom;
    };
    const auto perPixel = [](double z) { return (100.0 - z) * (100.0 - z) * (kMax - kMin) / 10000.0 + kMin; };
    const Case cases[] = {
        {perPixel(60) * 1000.0, 59},
        {perPixel(60) * 1000.0 * 1.001, 59},    // a little more than zoom 60 holds
        {perPixel(99.5) * 1000.0, 99},
        {0.5, 100},                              // fits at any zoom
        {0.0, 100},
        {perPixel(1) * 1000.0, 0},
        {kMax * 1000.0, 0},                      // only the widest zoom comes near
        {kMax * 5000.0, 0},
    };
    for (const Case& c : cases)
    {
        const SDrawingScale scale;
        EXPECT_EQ(scale.CalcZoomForRange(3.0, 3.0 + c.length), c.zoom) << c.length;
    }
    // Zooming to the answer makes the range fit the view.
    const WideScale scale(800);
    WideScale fitted(800);
    const unsigned long z = scale.CalcZoomForRange(0.0, 333.0);
    fitted.SetZoomValue(z);
    EXPECT_LE(333.0 / fitted.GetSecondsPerPixel().GetSeconds(), 800.0);
    fitted.SetZoomValue(z + 1);
    EXPECT_GT(333.0 / fitted.GetSecondsPerPixel().GetSeconds(), 800.0);
}

TEST(SDrawingScale, TickGridAndBigTicks)
{
    SDrawingScale scale;
    scale.SetScale(0.5 / 80.0 * 2.0);   // 80 px = 1 s: ticks 0.5 s and 1 s
    ASSERT_DOUBLE_EQ(scale.GetSmallTick().GetSeconds(), 0.5);
    EXPECT_DOUBLE_EQ(scale.TimetoHash(0.9995).GetSeconds(), 1.0);   // the 0.001 tick tolerance
    EXPECT_DOUBLE_EQ(scale.TimetoHash(0.99).GetSeconds(), 0.5);
    EXPECT_DOUBLE_EQ(scale.TimetoHash(7.3).GetSeconds(), 7.0);
    EXPECT_TRUE(scale.IsBigHash(2.0));
    EXPECT_FALSE(scale.IsBigHash(2.5));

    // 5 ms and 10 ms ticks need a closer scale than the program's closest.
    CloseScale close;
    ASSERT_TRUE(close.SetScale(0.01 / 80.0));
    ASSERT_DOUBLE_EQ(close.GetSmallTick().GetSeconds(), 0.005);
    ASSERT_DOUBLE_EQ(close.GetBigTick().GetSeconds(), 0.01);
    EXPECT_FALSE(close.IsBigHash(0.015));
    EXPECT_TRUE(close.IsBigHash(0.02));
    EXPECT_TRUE(close.IsBigHash(0.0));
}

TEST(SDrawingScale, ImposingAWidth)
{
    WideScale scale(1000);
    scale.SetMaxRange(0.0, 100.0);
    scale.SetViewableRange(0.0, 10.0);   // 0.01 s per pixel: the range is 10,000 px wide
    ASSERT_EQ(scale.TimeToPixels(scale.GetMaxRange().GetLength()), 10000);

    // Already narrower than, or exactly, the limit: nothing changes.
    for (long limit : {10000L, 20000L})
    {
        EXPECT_FALSE(scale.ImposeWidthLimitToScale(limit)) << limit;
        EXPECT_DOUBLE_EQ(scale.GetSecondsPerPixel().GetSeconds(), 0.01);
    }
    EXPECT_TRUE(scale.ImposeWidthLimitToScale(2000));
    EXPECT_DOUBLE_EQ(scale.GetSecondsPerPixel().GetSeconds(), 0.05);
    EXPECT_EQ(scale.TimeToPixels(scale.GetMaxRange().GetLength()), 2000);

    EXPECT_TRUE(scale.ImposeFixedWidthToScale(4000));
    EXPECT_DOUBLE_EQ(scale.GetSecondsPerPixel().GetSeconds(), 0.025);
    EXPECT_FALSE(scale.ImposeFixedWidthToScale(4000));   // no change the second time
    EXPECT_FALSE(scale.ImposeFixedWidthToScale(0));      // no width to fit: nothing happens
    EXPECT_DOUBLE_EQ(scale.GetSecondsPerPixel().GetSeconds(), 0.025);

    // The viewable range leaves the maximum range alone; a zero-width view ignores it.
    scale.SetViewableRange(0.0, 1.0);
    EXPECT_DOUBLE_EQ(scale.GetMaxEndTime().GetSeconds(), 100.0);
    WideScale none(0);
    none.SetViewableRange(0.0, 1000.0);
    EXPECT_DOUBLE_EQ(none.GetSecondsPerPixel().GetSeconds(), kMin);
}
} // namespace
