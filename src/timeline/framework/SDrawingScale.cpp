/*
 * Converts between times and pixel columns through one stored value, the seconds per pixel, and
 * derives the ruler's tick intervals from it. Zoom values, fitted ranges and fitted widths are
 * turned into seconds per pixel and end in SetScale, which clamps the value and, when it changed,
 * has SetHashSize choose the ticks. Positions count from the start of the maximum range, so
 * SetMaxRange shifts them without touching scale or ticks. The tick table must be filled, in
 * ascending order, before the first SetScale.
 */
#include "timeline/framework/SDrawingScale.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The foundation's rounding of seconds to whole units: ⌊x + 1e-10⌋. */
long Whole(double x)
{
    return STime::Seconds2Value(x, STime::eTimeSeconds, 0);
}
} // namespace

SDrawingScale::SDrawingScale()
{
    // The table has to come first: with fewer than two intervals stored, SetHashSize returns early
    // and both ticks would stay 0.
    SetUpScaleDivisions();
    // A hundred pixels of the initial scale, fitted to the base view width of 1000: that asks
    // for less than the closest scale, so a new scale holds the closest one (ticks 0.1 s and 0.5 s).
    SetViewableRange(0.0, 100.0 * kInitialSecondsPerPixel);
}

void SDrawingScale::AddTick(double seconds)
{
    if (m_lTickCount < kMaxTicks)
        m_Ticks[static_cast<size_t>(m_lTickCount++)] = seconds;
}

void SDrawingScale::SetUpScaleDivisions()
{
    for (double seconds : {0.005, 0.01, 0.05, 0.1, 0.5, 1.0, 5.0, 30.0, 60.0, 300.0, 1800.0, 3600.0})
        AddTick(seconds);
}

void SDrawingScale::SetMaxRange(const STime& start, const STime& end)
{
    m_MaxRange.SetStart(start);
    m_MaxRange.SetEnd(end);
}

void SDrawingScale::SetZoomValue(unsigned long zoom)
{
    // The cap keeps the curve one-way: because the distance from 100 is squared, a zoom of 150
    // would otherwise widen the scale again.
    const double z = static_cast<double>(std::min(zoom, 100UL));
    const double span = m_MaxSecondsPerPixel.GetSeconds() - m_MinSecondsPerPixel.GetSeconds();
    // Squaring makes the steps finer towards the closest scale. With the default limits, zoom 50
    // adds 2500/10000 of the span: 0.5607 + 0.0023 = 0.5629 s per pixel.
    SetScale((100.0 - z) * (100.0 - z) * span / 10000.0 + m_MinSecondsPerPixel.GetSeconds());
}

bool SDrawingScale::SetScale(const STime& secondsPerPixel)
{
    STime s = secondsPerPixel;
    if (s < m_MinSecondsPerPixel)
        s = m_MinSecondsPerPixel;
    else if (s > m_MaxSecondsPerPixel)
        s = m_MaxSecondsPerPixel;
    // Compared after clamping, so asking for more than a limit that is already held counts as no
    // change and the ticks are left alone.
    if (s == m_SecondsPerPixel)
        return false;
    m_SecondsPerPixel = s;
    SetHashSize();
    return true;
}

long SDrawingScale::GetViewDimension() const
{
    return 1000;
}

STime SDrawingScale::GetMaxStartTime() const
{
    return m_MaxRange.GetStart();
}

STime SDrawingScale::GetMaxEndTime() const
{
    return m_MaxRange.GetEnd();
}

long SDrawingScale::GetStartPos() const
{
    return TimeToPos(m_MaxRange.GetStart());
}

long SDrawingScale::GetEndPos() const
{
    return TimeToPos(m_MaxRange.GetEnd());
}

bool SDrawingScale::ImposeFixedWidthToScale(long width)
{
    if (width <= 0)
        return false;
    // The range's present width in pixels is scaled to the wanted one: 20 s at 0.01 s per pixel
    // are 2000 pixels, so a width of 500 asks for 0.04. An empty range asks for 0 and gets the
    // closest scale.
    const long pixels = Whole(m_MaxRange.GetLength().GetSeconds() / m_SecondsPerPixel.GetSeconds());
    return SetScale(static_cast<double>(pixels) * m_SecondsPerPixel.GetSeconds() / static_cast<double>(width));
}

bool SDrawingScale::ImposeWidthLimitToScale(long width)
{
    const long pixels = Whole(m_MaxRange.GetLength().GetSeconds() / m_SecondsPerPixel.GetSeconds());
    // Can only zoom out, since a range that already fits is left as it is. The widest scale still
    // bounds the result, so a very long range may stay wider than the limit.
    return pixels > width ? ImposeFixedWidthToScale(width) : false;
}

void SDrawingScale::SetViewableRange(const STime& start, const STime& end)
{
    const long dimension = GetViewDimension();
    if (dimension != 0)
        SetScale((end - start).GetSeconds() / static_cast<double>(dimension));
}

unsigned long SDrawingScale::CalcZoomForRange(const STime& start, const STime& end) const
{
    const long dimension = GetViewDimension();
    if (dimension == 0)
        return 100;
    const double perPixel = (end - start).GetSeconds() / static_cast<double>(dimension);
    const double min = m_MinSecondsPerPixel.GetSeconds();
    if (perPixel < min)
        return 100;
    const double step = (m_MaxSecondsPerPixel.GetSeconds() - min) / 10000.0;
    // Solves SetZoomValue's formula for 100 − zoom, rounded down; taking it from 99 instead of 100
    // gives the spare step that makes the range fit. With the default limits, 562.93 s over 1000
    // pixels gives 50, hence zoom 49.
    const long exact = Whole(std::sqrt((perPixel - min) / step));
    // A range wider than the widest scale fits nowhere; the widest zoom is the closest answer.
    return exact >= 99 ? 0UL : static_cast<unsigned long>(99 - exact);
}

STime SDrawingScale::PosToTime(long x) const
{
    return static_cast<double>(x) * m_SecondsPerPixel.GetSeconds() + m_MaxRange.GetStart().GetSeconds();
}

long SDrawingScale::TimeToPos(const STime& t) const
{
    return Whole((t - m_MaxRange.GetStart()).GetSeconds() / m_SecondsPerPixel.GetSeconds());
}

STime SDrawingScale::PixelToTime(long pixels) const
{
    return static_cast<double>(pixels) * m_SecondsPerPixel.GetSeconds();
}

long SDrawingScale::TimeToPixels(const STime& length) const
{
    return Whole(length.GetSeconds() / m_SecondsPerPixel.GetSeconds());
}

unsigned long SDrawingScale::GetZoomValue() const
{
    const double min = m_MinSecondsPerPixel.GetSeconds();
    const double step = (m_MaxSecondsPerPixel.GetSeconds() - min) / 10000.0;
    // The floor of 0 keeps the square root defined if the limits were moved above the current
    // scale. Rounding down reports the closer zoom for a scale between two steps: 50.7 steps give
    // 50, not 49.
    const long steps = Whole(std::sqrt(std::max(0.0, (m_SecondsPerPixel.GetSeconds() - min) / step)));
    return steps >= 100 ? 0UL : static_cast<unsigned long>(100 - steps);
}

void SDrawingScale::SetHashSize()
{
    const STime spanned = static_cast<double>(m_lMinTickSpacing) * m_SecondsPerPixel.GetSeconds();
    if (m_lTickCount < 2)
        return;
    size_t i = 0;
    // Stops at the first neighbouring pair whose larger interval reaches the minimum spacing, or
    // at the last pair, so i + 1 stays within the stored ticks. At 0.05 s per pixel, 80 pixels
    // span 4 s, which gives 1 s and 5 s.
    while (STime(m_Ticks[i + 1]) < spanned && static_cast<long>(i) + 2 < m_lTickCount)
        ++i;
    m_SmallTick = m_Ticks[i];
    m_BigTick = m_Ticks[i + 1];
}

STime SDrawingScale::TimetoHash(const STime& t) const
{
    const double small = m_SmallTick.GetSeconds();
    if (small <= 0.0)
        return t;
    // The added thousandth of a tick absorbs floating-point error: 0.3 / 0.1 comes out just below
    // 3 and would otherwise fall back to 0.2.
    return small * std::floor(t.GetSeconds() / small + 0.001);
}

bool SDrawingScale::IsBigHash(const STime& t) const
{
    const double small = m_SmallTick.GetSeconds();
    if (small <= 0.0)
        return false;
    // Expects a time already on the small grid, as TimetoHash returns it. The count is rounded
    // down, so with ticks of 0.1 and 0.5 a time of 0.57 counts as 5 and also answers true.
    const long ticks = Whole(t.GetSeconds() / small);
    const long perBig = Whole(m_BigTick.GetSeconds() / small);
    return perBig != 0 && ticks % perBig == 0;
}
