#pragma once
// The pan automation of a track and the laws by which it places the track's sound.

#include <vector>

#include "JuceHeader.h"

/** One pan point: from this session sample on, the curve passes through this pan. */
struct CPanPoint
{
    juce::uint64 position = 0; ///< session sample
    float pan = 0.0f;          ///< -1 left .. 0 centre .. +1 right
};

/**
    A track's pan over time: points in ascending position (as the caller builds them), joined
    by straight lines; the curve starts from the centre at sample 0, passes through every point
    and holds the last point's pan after it (the shape of a track's volume curve).

    Two laws place the sound, both linear in the pan p and both unity at the centre, so that a
    track whose curve stays at 0 sounds exactly as it would without one:
    - balance, for a stereo track: the side the sound moves away from is turned down, the other
      side is left as it is: left × (1 − p) for p > 0, right × (1 + p) for p < 0. At +1 the left
      channel is silent and the right unchanged; a stereo image is never folded together.
    - spread, for a mono track: the one channel goes to both sides as left × (1 − p) / 2 and
      right × (1 + p) / 2. At the centre that is the half level on each side at which the mix
      plays every mono track; hard left or right the whole signal is on one side; the two sides
      always add up to the signal.
*/
class CPanCurve
{
public:
    /** Appends a point, its pan limited to -1 .. +1 (a NaN is the centre). */
    void addPoint(juce::uint64 position, float pan);
    void destroyPoints() { m_points.clear(); }
    const std::vector<CPanPoint>& points() const noexcept { return m_points; }
    size_t numPoints() const noexcept { return m_points.size(); }
    /** True when no point leaves the centre: the curve changes nothing. */
    bool isCentred() const noexcept;
    /** The curve's pan at a session sample. */
    double panAt(juce::uint64 position) const;

    /** The balance law over samples [pos, pos + n) of a stereo pair, in place. */
    void applyBalance(juce::uint64 pos, long n, float* left, float* right) const;
    /**
        The spread law over samples [pos, pos + n): mono holds the track's one channel and
        becomes the left side; right receives the right side.
    */
    void applySpread(juce::uint64 pos, long n, float* mono, float* right) const;

private:
    // Calls segment(offset, length, pan at the first sample, pan step per sample) for each
    // straight piece of the curve that covers the window [pos, pos + n), in order.
    template <typename Segment>
    void forEachSegment(juce::uint64 pos, long n, Segment&& segment) const;

    std::vector<CPanPoint> m_points;
};
