#pragma once
// Gain points and the curves made of them: track volume and fade automation, the session's
// master volume.

#include <memory>
#include <vector>

#include "JuceHeader.h"

/** One gain point: from this session sample on, the curve passes through this gain. */
struct CVolumePoint
{
    juce::uint64 position = 0; ///< session sample
    float gain = 1.0f;         ///< linear; loaders accept 0.0 to 2.0
};

/**
    An ordered curve of gain points (ascending position, as the caller builds it) with the gain
    reached at the end of the last block played. The cache holds a not-set marker until a
    block sets it: -2.0 for track curves, -1.0 for the session's master curve.
*/
class CGainCurve
{
public:
    static constexpr double kTrackNotSet = -2.0;
    static constexpr double kMasterNotSet = -1.0;

    explicit CGainCurve(double notSetMarker) : m_notSet(notSetMarker), m_cachedGain(notSetMarker) {}

    /** Appends a point; the curve owns it. */
    CVolumePoint* addPoint(juce::uint64 position, float gain)
    {
        m_points.push_back(std::make_unique<CVolumePoint>(CVolumePoint{position, gain}));
        return m_points.back().get();
    }
    /** Deletes every point; the cached gain stays. */
    void destroyPoints() { m_points.clear(); }

    const std::vector<std::unique_ptr<CVolumePoint>>& points() const noexcept { return m_points; }
    size_t numPoints() const noexcept { return m_points.size(); }

    double cachedGain() const noexcept { return m_cachedGain; }
    void setCachedGain(double gain) noexcept { m_cachedGain = gain; }
    bool isCachedGainSet() const noexcept { return m_cachedGain != m_notSet; }
    /** Puts the not-set marker back into the cache. */
    void resetCachedGain() noexcept { m_cachedGain = m_notSet; }
    double notSetMarker() const noexcept { return m_notSet; }

    /**
        Multiplies n samples of each of the channels, starting at session sample pos, by the
        curve: a piecewise-linear envelope that starts from gain 1.0 at sample 0, passes through
        every point and holds the last point's gain after it. Gains are limited to 0.0 .. 2.0
        when limit is set (track curves), not for the master curve. A curve without points
        applies the cached gain when it is set, and nothing otherwise. The cache receives the
        gain reached at the end of the window.
    */
    void apply(juce::uint64 pos, long n, float* const* channels, unsigned numChannels, bool limit);

private:
    std::vector<std::unique_ptr<CVolumePoint>> m_points;
    double m_notSet;
    double m_cachedGain;
};
