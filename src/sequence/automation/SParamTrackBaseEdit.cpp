// Moving automation points: sliding one, and dragging the end of a point's segment.
#include "sequence/automation/SParamTrackBase.h"

#include "sequence/elements/SElementBase.h"

void SParamTrackBase::AdjTimeToLimits(STime& t) const
{
    if (t < STime(0.0))
        t = 0.0;
    if (m_pOwner != nullptr && t > m_pOwner->GetLength())
        t = m_pOwner->GetLength();
}

bool SParamTrackBase::SlideParam(const SParamPtr& point, const STime& t, bool trackRelative)
{
    if (point == nullptr || !CanMoveParam(*point))
        return false;
    const SParamPtr keep = point;
    if (!DetachParam(keep))
        return false;
    STime position = GetTrackPos(t, trackRelative);
    AdjTimeToLimits(position);
    keep->SetStart(position);
    if (!AddParam(keep))
        return false;
    // The moved point's new segment needs a redraw, as a start change on the track marks it.
    CacheRange(SRangeTime(keep->GetStart(false), keep->GetEnd(false)));
    return true;
}

/*
    Dragging the end of a point's segment to start + length moves one point onto the new end:
    when the segment shrinks, the point that ends it moves earlier; when it grows, the last
    point at or before the new end moves there, and the points the longer segment now covers
    are removed. The first point of the track never moves.
*/
bool SParamTrackBase::SetParamLength(const SParamBase& point, const STime& length)
{
    if (m_Params.size() <= 1 || !(length > STime(0.0)))
        return false;
    STime target = point.GetStart(true) + length;
    AdjTimeToLimits(target);
    const STime end = point.GetEnd(true);
    if (target == end)
        return false;

    const auto after = GetParamIterator(target, eParamAfter);
    SParamPtr moving;
    if (after != m_Params.end())
        moving = target < end ? *after : *(after - 1);
    else
        moving = m_Params.back();
    if (moving == m_Params.front() || moving->GetStart(true) == point.GetStart(true))
        return false;

    SlideParam(moving, target, true);
    const STime newEnd = point.GetEnd(true);
    if (newEnd < target)
        ClearParams(SRangeTime(newEnd, target), true);
    return true;
}
