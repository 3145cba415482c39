/*
 * Walks a time range in segments of equal length. Set the length first, then call NextSegment
 * until SegmentReachesEnd holds: 0 to 25 s in steps of 10 gives 0 to 10, 10 to 20 and 20 to 25.
 */
#include "assembly/sound/SSegmentedRange.h"

void SSegmentedRange::CutToRangeEnd()
{
    if (m_Segment.GetEnd() > GetEnd())
        m_Segment.SetEnd(GetEnd());
}

void SSegmentedRange::SetSegmentLength(const STime& length)
{
    if (m_Segment.GetLength() == STime(0.0))
        m_Segment.SetTimes(GetStart(), GetEnd());
    m_Segment.SetLength(length);
    CutToRangeEnd();
}

void SSegmentedRange::SetNumSegments(long n)
{
    SetSegmentLength(n > 1 ? GetLength() / STime(static_cast<double>(n)) : GetLength());
}

long SSegmentedRange::NumSegments() const
{
    const STime segment = m_Segment.GetLength();
    if (segment == STime(0.0))
        return 0;
    return STime::Seconds2Value((GetLength() / segment).GetSeconds(), STime::eTimeSeconds, 0);
}

void SSegmentedRange::NextSegment()
{
    if (m_Segment.GetLength() == STime(0.0))
        m_Segment.SetTimes(GetStart(), GetEnd());
    ++m_lSegmentIndex;
    SetSegmentStart(m_lSegmentIndex == 1 ? GetStart() : m_Segment.GetEnd());
}

void SSegmentedRange::SetSegmentStart(const STime& t)
{
    // The length is read back from the segment itself, so one cut short at the range's end passes
    // its shorter length on until SetSegmentLength is called again.
    const STime length = m_Segment.GetLength();
    m_Segment.SetTimes(t, t + length);
    CutToRangeEnd();
}

bool SSegmentedRange::SegmentReachesEnd() const
{
    return m_Segment.GetStart() <= GetEnd() && GetEnd() <= m_Segment.GetEnd();
}
