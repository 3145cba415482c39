#pragma once
// The base of the track headers: the header of one track row in the header column, linked to
// the lane of the same track in the lanes pane. Each of the pair points to the other; whichever
// is destroyed first clears the other's pointer.

#include "timeline/framework/STimelineItem.h"

class STimelineLabelItem : public STimelineItem
{
public:
    STimelineLabelItem() = default;
    /** Clears the lane's pointer to this header. */
    ~STimelineLabelItem() override;

    /** The track's lane item in the lanes pane (not owned), or null. */
    STimelineItem* GetLaneItem() const noexcept { return m_pLaneItem; }
    void SetLaneItem(STimelineItem* lane) noexcept { m_pLaneItem = lane; }

private:
    STimelineItem* m_pLaneItem = nullptr;
};
