/*
 * Turns a track's pan points into gains on blocks of samples. One walk over the points,
 * forEachSegment, cuts the requested window into straight pieces, and panAt, applyBalance and
 * applySpread each pass it a lambda that takes the pan at sample i of a piece as base + slope ×
 * (distance + i). Nothing is remembered between calls, so windows may be asked for in any order.
 */
#include "engine/session/CPanCurve.h"

#include <algorithm>
#include <cmath>

using juce::uint64;

void CPanCurve::addPoint(uint64 position, float pan)
{
    // The NaN test has to come first: comparisons with a NaN are false, so clamp would let it
    // through.
    m_points.push_back({position, std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f)});
}

bool CPanCurve::isCentred() const noexcept
{
    return std::all_of(m_points.begin(), m_points.end(), [](const CPanPoint& point) { return point.pan == 0.0f; });
}

// base is the pan of the point behind the piece, not the pan at its first sample; distance is how
// far that sample lies from the point. With one point of pan 1.0 at 100, the window from 50 over
// 100 samples gives (0, 50, 0.0, 0.01, 50), then (50, 50, 1.0, 0.0, 0).
template <typename Segment>
void CPanCurve::forEachSegment(uint64 pos, long n, Segment&& segment) const
{
    if (n <= 0)
        return;
    // The point at or before the window's start (or the centre at sample 0) ...
    double prevPosition = 0.0;
    double prevPan = 0.0;
    size_t k = 0;
    // Of several points at one position the last wins, and a point exactly at pos already counts
    // as behind.
    while (k < m_points.size() && m_points[k].position <= pos)
    {
        prevPosition = static_cast<double>(m_points[k].position);
        prevPan = m_points[k].pan;
        ++k;
    }
    // ... then one straight piece up to each point inside the window, and the last pan held.
    const uint64 end = pos + static_cast<uint64>(n);
    long offset = 0;
    while (offset < n)
    {
        const double first = static_cast<double>(pos) + static_cast<double>(offset);
        if (k == m_points.size())
        {
            segment(offset, n - offset, prevPan, 0.0, first - prevPosition);
            return;
        }
        const CPanPoint& point = m_points[k];
        const double x = static_cast<double>(point.position);
        // Two points at one position make a jump; the test avoids dividing by a zero width.
        const double slope = x > prevPosition ? (point.pan - prevPan) / (x - prevPosition) : 0.0;
        const uint64 segmentEnd = std::min(point.position, end);
        // Points out of order (a caller's mistake) give empty pieces, never negative ones.
        const long length = std::max<long>(0, static_cast<long>(segmentEnd - std::min(segmentEnd, pos)) - offset);
        if (length > 0)
            segment(offset, length, prevPan, slope, first - prevPosition);
        offset += length;
        // Each round either passes a point or fills the window, so the loop ends.
        if (point.position <= end)
        {
            prevPosition = x;
            prevPan = point.pan;
            ++k;
        }
    }
}

double CPanCurve::panAt(uint64 position) const
{
    double pan = 0.0;
    forEachSegment(position, 1, [&pan](long, long, double base, double slope, double distance) {
        pan = base + slope * distance;
    });
    return std::clamp(pan, -1.0, 1.0);
}

void CPanCurve::applyBalance(uint64 pos, long n, float* left, float* right) const
{
    forEachSegment(pos, n, [=](long offset, long length, double base, double slope, double distance) {
        if (slope == 0.0)
        {
            // A steady pan: one side at a steady level, the other untouched (both at the centre).
            if (base > 0.0)
                juce::FloatVectorOperations::multiply(left + offset, static_cast<float>(1.0 - base), static_cast<int>(length));
            else if (base < 0.0)
                juce::FloatVectorOperations::multiply(right + offset, static_cast<float>(1.0 + base), static_cast<int>(length));
            return;
        }
        for (long i = 0; i < length; ++i)
        {
            // The sign is tested per sample because a sloped piece may cross the centre, where the
            // side turned down changes.
            const double p = std::clamp(base + slope * (distance + static_cast<double>(i)), -1.0, 1.0);
            if (p > 0.0)
                left[offset + i] *= static_cast<float>(1.0 - p);
            else if (p < 0.0)
                right[offset + i] *= static_cast<float>(1.0 + p);
        }
    });
}

void CPanCurve::applySpread(uint64 pos, long n, float* mono, float* right) const
{
    forEachSegment(pos, n, [=](long offset, long length, double base, double slope, double distance) {
        float* const l = mono + offset;
        float* const r = right + offset;
        if (slope == 0.0)
        {
            // At the centre both gains are exactly one half, as the mix spreads a mono track.
            const auto leftGain = static_cast<float>(0.5 * (1.0 - base));
            const auto rightGain = static_cast<float>(0.5 * (1.0 + base));
            // The right side is made first, as the next call overwrites its source. A base of 0.5
            // gives 0.75 right and 0.25 left.
            juce::FloatVectorOperations::multiply(r, l, rightGain, static_cast<int>(length));
            juce::FloatVectorOperations::multiply(l, leftGain, static_cast<int>(length));
            return;
        }
        for (long i = 0; i < length; ++i)
        {
            const double p = std::clamp(base + slope * (distance + static_cast<double>(i)), -1.0, 1.0);
            const float x = l[i];
            l[i] = x * static_cast<float>(0.5 * (1.0 - p));
            r[i] = x * static_cast<float>(0.5 * (1.0 + p));
        }
    });
}
