#pragma once
// Reordering tracks by dragging a header, from a left press in the header column: the first
// motion over a selected top-level header arms it, and once the pointer is 6 px or more above
// or below the press the armed header is dragged, an insertion mark showing where it would go
// (never inside its own group, gone beyond 100 px beside the column). The release moves the
// track there in one step; a release without a mark, or a second button, changes nothing.
// The column draws the mark from the drag while it is live.

#include "timeline/gestures/STimelineDrag.h"

class STimelineLabelItem;
class STimelineViewInfo;

class SHeaderReorderDrag final : public STimelineDrag
{
public:
    static constexpr long kThreshold = 6;

    explicit SHeaderReorderDrag(STimelineViewInfo& pane) noexcept
        : STimelineDrag({kThreshold, eAxes::kVertical}), m_Pane(pane)
    {
    }

    /** The header being dragged, or null before the threshold. */
    STimelineLabelItem* GetMoved() const noexcept { return m_pMoved; }
    STimelineLabelItem* GetArmed() const noexcept { return m_pArmed; }
    bool IsDragging() const noexcept { return m_pMoved != nullptr; }
    /** The insertion mark; empty when none shows. */
    const SRect& GetMark() const noexcept { return m_Mark; }

    STimelineItem* GetMovedItem() const noexcept override;
    /** The header it carries and the header armed for the drag. */
    bool Holds(const STimelineItem& row) const override;
    /** Over the headers, the insertion mark. */
    void DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const override;

protected:
    bool OnBelowThreshold(const SPoint& p) override { return Step(p); }
    bool OnThresholdPassed(const SPoint& p) override { return Step(p); }
    bool OnMotion(const SPoint& p) override { return Step(p); }
    void OnFinish(const SPoint& p) override;
    void OnAbort() override;

private:
    bool Step(const SPoint& p);
    /** The dragged header and the mark are repainted and let go. */
    void LetGo();

    STimelineViewInfo& m_Pane;
    STimelineLabelItem* m_pArmed = nullptr;
    STimelineLabelItem* m_pMoved = nullptr;
    SRect m_Mark;
};
