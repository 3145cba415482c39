// The shared motion of the lane gestures.

#include "timeline/gestures/SLaneDrag.h"

#include <algorithm>

#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackItem.h"

// Turns both threshold and later motions into one guarded step on the lane, then moves the pane's
// playhead if the step reported a time.
STimelineItem* SLaneDrag::GetItem() const noexcept
{
    return &m_Lane;
}

bool SLaneDrag::IsOwnLane(const STimelineItem* row) const noexcept
{
    return row == &m_Lane;
}

SLanesPaneBase* SLaneDrag::GetPane() const
{
    return dynamic_cast<SLanesPaneBase*>(m_Lane.GetView());
}

bool SLaneDrag::Run(const SPoint& p, bool first)
{
    if (m_Lane.GetHeader() == nullptr)
        return true;
    // The time starts at -1, so a step that leaves it alone does not move the playhead.
    STime time(-1.0);
    Step(SPoint(std::max(p.x, 0L), p.y), first, time);
    if (time.GetSeconds() >= 0.0)
        if (SLanesPaneBase* pane = GetPane())
            pane->SetPlayheadPosElemDrag(time);
    return true;
}
