#pragma once
// The end of a mix region of a group lane, armed by a press within the region's last pixels:
// from 5 px sideways it follows the pointer (snapped), bounded by the mix's start and its
// element's end, returns beyond the band, and the release sets the mix's length in one step.
// While it is live the drag draws on its lane what the mix gains or loses.

#include <memory>
#include <optional>

#include "timeline/gestures/SLaneDrag.h"

class SParamBase;
class STrackGroup;

class SMixEndDrag final : public SLaneDrag
{
public:
    static constexpr long kThreshold = 5;

    SMixEndDrag(STrackGroup& lane, std::shared_ptr<const SParamBase> mix);

    /** The mix point whose end is dragged. */
    const std::shared_ptr<const SParamBase>& GetMix() const noexcept { return m_pMix; }
    /** The shown place of the end; none until the first step past the threshold takes it up. */
    const std::optional<STime>& GetShownEnd() const noexcept { return m_Shown; }

    /** Before the drag takes the end up the strip is drawn from −1 s, as ever. */
    void DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const override;
    eRowCursor GetRowCursor(const STimelineItem& row, const SPoint&) const override
    {
        return IsOwnLane(&row) ? eRowCursor::kResizeLeftRight : eRowCursor::kRow;
    }

protected:
    void Step(const SPoint& p, bool first, STime& time) override;
    void OnFinish(const SPoint& p) override;
    void OnAbort() override;

private:
    STrackGroup& m_Group;
    std::shared_ptr<const SParamBase> m_pMix;
    std::optional<STime> m_Shown;
};
