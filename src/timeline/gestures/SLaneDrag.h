#pragma once
// The base of the gestures that a press on one track lane starts: the lane they belong to,
// the pointer held at x 0 or more as the lane sees it, and the playhead that follows the time
// a step reports. A lane drag does nothing while the lane has no header.

#include "timeline/gestures/STimelineDrag.h"

class SLanesPaneBase;
class STrackItem;

class SLaneDrag : public STimelineDrag
{
public:
    STrackItem& GetLane() const noexcept { return m_Lane; }
    STimelineItem* GetItem() const noexcept override;

protected:
    SLaneDrag(STrackItem& lane, Threshold threshold) noexcept : STimelineDrag(threshold), m_Lane(lane) {}

    /** The lanes pane holding the lane, or null. */
    SLanesPaneBase* GetPane() const;
    /** Whether the row is the drag's own lane. */
    bool IsOwnLane(const STimelineItem* row) const noexcept;
    /**
        One step of the gesture at the held point; first is the motion that passed the
        threshold. A time of 0 or more left in time moves the playhead with the drag.
    */
    virtual void Step(const SPoint& p, bool first, STime& time) = 0;

    bool OnThresholdPassed(const SPoint& p) final { return Run(p, true); }
    bool OnMotion(const SPoint& p) final { return Run(p, false); }

private:
    bool Run(const SPoint& p, bool first);

    STrackItem& m_Lane;
};
