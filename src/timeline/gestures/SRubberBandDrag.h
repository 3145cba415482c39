#pragma once
// The rubber band of the lanes pane, started by a press that no lane takes or by a lane's
// press beside every element: the rectangle from the press to the pointer, normalised,
// selects the elements it meets on every lane at each motion. The release and an abort both
// leave the selection as the band last made it and take the band away.

#include "foundation/types/SRect.h"
#include "timeline/gestures/STimelineDrag.h"

class SLanesPaneBase;

class SRubberBandDrag final : public STimelineDrag
{
public:
    /** The band's repaint margin around its rectangle. */
    static constexpr long kRepaintMargin = 4;

    explicit SRubberBandDrag(SLanesPaneBase& pane) noexcept : STimelineDrag({0, eAxes::kHorizontal}), m_Pane(pane) {}

    /** The band, normalised; empty before the first motion. */
    const SRect& GetRect() const noexcept { return m_Rect; }
    /** Over the lanes, the band's frame. */
    void DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const override;

protected:
    bool OnMotion(const SPoint& p) override;
    void OnFinish(const SPoint& p) override;
    void OnAbort() override;

private:
    void Remove();

    SLanesPaneBase& m_Pane;
    SRect m_Rect;
};
