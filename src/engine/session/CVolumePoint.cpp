#include "engine/session/CVolumePoint.h"

#include <algorithm>

using juce::uint64;

namespace
{
// Multiplies samples [from, from + n) of every channel by a linear ramp from g0 to g1; the
// ramp reaches g1 at the sample after the last, as juce::AudioBuffer::applyGainRamp does.
void ApplyRamp(float* const* channels, unsigned numChannels, long from, long n, double g0, double g1)
{
    if (n <= 0)
        return;
    if (g0 == g1)
    {
        if (g0 != 1.0)
            for (unsigned c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::multiply(channels[c] + from, static_cast<float>(g0), static_cast<int>(n));
        return;
    }
    const double increment = (g1 - g0) / static_cast<double>(n);
    for (unsigned c = 0; c < numChannels; ++c)
    {
        float* const samples = channels[c] + from;
        for (long i = 0; i < n; ++i)
            samples[i] *= static_cast<float>(g0 + increment * static_cast<double>(i));
    }
}
} // namespace

void CGainCurve::apply(juce::uint64 pos, long n, float* const* channels, unsigned numChannels, bool limit)
{
    if (n <= 0)
        return;
    const auto bounded = [limit](double gain) { return limit ? std::clamp(gain, 0.0, 2.0) : gain; };
    if (m_points.empty())
    {
        if (isCachedGainSet())
            ApplyRamp(channels, numChannels, 0, n, m_cachedGain, m_cachedGain);
        return;
    }

    // The point before the window (or the curve's start, gain 1.0 at sample 0) ...
    double prevPosition = 0.0;
    double prevGain = 1.0;
    size_t k = 0;
    while (k < m_points.size() && m_points[k]->position <= pos)
    {
        prevPosition = static_cast<double>(m_points[k]->position);
        prevGain = m_points[k]->gain;
        ++k;
    }
    // ... then one straight segment per point inside the window, and the last point's gain
    // held after it.
    const uint64 end = pos + static_cast<uint64>(n);
    long offset = 0;
    while (offset < n)
    {
        if (k == m_points.size())
        {
            const double held = bounded(prevGain);
            ApplyRamp(channels, numChannels, offset, n - offset, held, held);
            m_cachedGain = held;
            break;
        }
        const CVolumePoint& point = *m_points[k];
        const double x = static_cast<double>(point.position);
        const auto lineAt = [&](double t) {
            return x > prevPosition ? prevGain + (point.gain - prevGain) * (t - prevPosition) / (x - prevPosition)
                                    : static_cast<double>(point.gain);
        };
        const uint64 segmentEnd = std::min(point.position, end);
        // Points out of order (a caller's mistake) give empty segments, never negative ones.
        const long length = std::max<long>(0, static_cast<long>(segmentEnd - std::min(segmentEnd, pos)) - offset);
        const double g0 = bounded(lineAt(static_cast<double>(pos) + static_cast<double>(offset)));
        const double g1 = bounded(lineAt(static_cast<double>(segmentEnd)));
        ApplyRamp(channels, numChannels, offset, length, g0, g1);
        m_cachedGain = g1;
        offset += length;
        if (point.position <= end)
        {
            prevPosition = x;
            prevGain = point.gain;
            ++k;
        }
    }
}
