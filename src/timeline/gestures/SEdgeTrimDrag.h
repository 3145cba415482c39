#pragma once
// Sizing an element at its left or right edge: from 5 px sideways the edge follows the
// pointer (snapped) while it stays in the lane's band, never past the other edge, and returns
// beyond it; the release extends the element by the moved distance in one step. While it is
// live the drag draws on its lane what the trim adds to the element or takes away.

#include <optional>

#include "sequence/elements/SElementBase.h"
#include "timeline/gestures/SLaneDrag.h"

class SEdgeTrimDrag final : public SLaneDrag
{
public:
    static constexpr long kThreshold = 5;

    SEdgeTrimDrag(STrackItem& lane, SElementPtr element, bool left);

    bool IsLeft() const noexcept { return m_bLeft; }
    const SElementPtr& GetElement() const noexcept { return m_pElement; }
    /** The shown place of the dragged edge; none until the first step past the threshold takes it up. */
    const std::optional<STime>& GetShownTime() const noexcept { return m_Shown; }

    void DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const override;
    bool IsSizingContentsOf(const STimelineItem& row) const override { return IsOwnLane(&row); }
    eRowCursor GetRowCursor(const STimelineItem& row, const SPoint&) const override
    {
        return IsOwnLane(&row) ? eRowCursor::kKeep : eRowCursor::kRow;
    }

protected:
    void Step(const SPoint& p, bool first, STime& time) override;
    void OnFinish(const SPoint& p) override;
    void OnAbort() override;

private:
    SElementPtr m_pElement;
    bool m_bLeft;
    std::optional<STime> m_Shown;
};
