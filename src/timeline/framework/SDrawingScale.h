#pragma once
// The time-to-pixel scale of a timeline view: seconds per pixel between a closest and a widest
// zoom, steered by a zoom value from 0 (widest) to 100 (closest), and the intervals of the
// ruler's ticks. x = 0 is the start of the maximum range, not of the visible area: a view's
// surface is as wide as the whole range and the viewport around it scrolls.

#include <array>

#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"

class SDrawingScale
{
public:
    /** Samples per pixel at 44,100 samples a second of the initial, closest and widest scales. */
    static constexpr double kInitialSecondsPerPixel = 500.0 / 44100.0;
    static constexpr double kMinSecondsPerPixel = 100.0 / 44100.0;
    static constexpr double kMaxSecondsPerPixel = 99000.0 / 44100.0;
    static constexpr int kMaxTicks = 20;

    /** Fills the tick table and asks for a range that the closest scale holds (see the .cpp). */
    SDrawingScale();
    SDrawingScale(const SDrawingScale&) = delete;
    SDrawingScale& operator=(const SDrawingScale&) = delete;
    virtual ~SDrawingScale() = default;

    /** Sets the maximum range's start, then its end. */
    virtual void SetMaxRange(const STime& start, const STime& end);
    /** The quadratic zoom: 100 (or more) is the closest scale, 0 the widest. */
    virtual void SetZoomValue(unsigned long zoom);
    /**
        Stores the seconds per pixel, held to the closest and widest scales (within 1e-5), when
        it differs from the current one by more than 1e-5, and recomputes the ticks. Returns
        whether the stored value changed.
    */
    virtual bool SetScale(const STime& secondsPerPixel);
    /** The width in pixels a range is fitted to; 1000 here. */
    virtual long GetViewDimension() const;
    virtual STime GetMaxStartTime() const;
    virtual STime GetMaxEndTime() const;
    virtual long GetStartPos() const;
    virtual long GetEndPos() const;
    /** Scales so that the maximum range spans about width pixels. */
    virtual bool ImposeFixedWidthToScale(long width);
    /** ImposeFixedWidthToScale when the maximum range is wider than width pixels; else false. */
    virtual bool ImposeWidthLimitToScale(long width);
    /** Appends the twelve tick intervals from 5 ms to 1 h. */
    virtual void SetUpScaleDivisions();

    /** SetScale((end − start) / GetViewDimension()); the maximum range is not touched. */
    void SetViewableRange(const STime& start, const STime& end);
    /** The zoom one step wider than the one that fits the range into the view width. */
    unsigned long CalcZoomForRange(const STime& start, const STime& end) const;
    STime PosToTime(long x) const;
    long TimeToPos(const STime& t) const;
    /** A length in pixels and back; no offset. */
    STime PixelToTime(long pixels) const;
    long TimeToPixels(const STime& length) const;
    unsigned long GetZoomValue() const;
    /** The big tick is the first interval from the second on that spans 80 pixels; the small one precedes it. */
    void SetHashSize();
    /** The small-tick grid time at or below t. */
    STime TimetoHash(const STime& t) const;
    /** Whether t lies on a big tick. */
    bool IsBigHash(const STime& t) const;

    STime GetSecondsPerPixel() const noexcept { return m_SecondsPerPixel; }
    STime GetMinSecondsPerPixel() const noexcept { return m_MinSecondsPerPixel; }
    STime GetMaxSecondsPerPixel() const noexcept { return m_MaxSecondsPerPixel; }
    STime GetSmallTick() const noexcept { return m_SmallTick; }
    STime GetBigTick() const noexcept { return m_BigTick; }
    const SRangeTime& GetMaxRange() const noexcept { return m_MaxRange; }
    long GetTickCount() const noexcept { return m_lTickCount; }
    double GetTick(long i) const { return i >= 0 && i < m_lTickCount ? m_Ticks[static_cast<size_t>(i)] : 0.0; }

protected:
    /** The closest and widest scales; the current scale is not touched. */
    void SetScaleLimits(const STime& minSecondsPerPixel, const STime& maxSecondsPerPixel)
    {
        m_MinSecondsPerPixel = minSecondsPerPixel;
        m_MaxSecondsPerPixel = maxSecondsPerPixel;
    }
    /** Appends an interval while fewer than kMaxTicks are stored. */
    void AddTick(double seconds);

private:
    std::array<double, kMaxTicks> m_Ticks{};
    long m_lMinTickSpacing = 80;
    long m_lTickCount = 0;
    SRangeTime m_MaxRange{0.0, 0.0};
    STime m_SecondsPerPixel = kInitialSecondsPerPixel;
    STime m_MinSecondsPerPixel = kMinSecondsPerPixel;
    STime m_MaxSecondsPerPixel = kMaxSecondsPerPixel;
    STime m_SmallTick = 0.0;
    STime m_BigTick = 0.0;
};
