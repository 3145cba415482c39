#pragma once

#include "foundation/time/SRangeTime.h"

/**
    A time range walked in consecutive segments of one length; the last segment is cut back to
    the range's end. The stretch renderer walks a sound in 0.1 s segments, the waveform summary
    in 10 s reads and each read in summary frames. Comparisons keep the 1e-5 s tolerance.
*/
class SSegmentedRange : public SRangeTime
{
public:
    SSegmentedRange() = default;
    SSegmentedRange(const STime& start, const STime& end) : SRangeTime(start, end) {}
    explicit SSegmentedRange(const SRangeTime& range) : SRangeTime(range) {}

    /** The segment's end := its start + length, cut back to the range's end (a segment without length becomes the range first). */
    void SetSegmentLength(const STime& length);
    /** Segments of the range's length ÷ n (the whole range for n ≤ 1). */
    void SetNumSegments(long n);
    /** Whole segments in the range (a shorter remainder does not count); 0 without a segment length. */
    long NumSegments() const;
    /** The next segment: the first at the range's start, each later one at the previous segment's end. */
    void NextSegment();
    /** Moves the segment to start at t, keeping its length, cut back to the range's end. */
    void SetSegmentStart(const STime& t);

    const SRangeTime& GetSegment() const { return m_Segment; }
    /** 0 before the first NextSegment. */
    long GetSegmentIndex() const { return m_lSegmentIndex; }
    /** segment start ≤ range end ≤ segment end: the segment reaches the range's end. */
    bool SegmentReachesEnd() const;

private:
    void CutToRangeEnd();

    SRangeTime m_Segment{STime(-1.0), STime(-1.0)};
    long m_lSegmentIndex = 0;
};
