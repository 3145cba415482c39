#pragma once
// A particle held by a press in the timing or structure strip. A slidable keyframe follows
// the pointer from 5 px sideways (snapped, within its element, back to its place beyond the
// band) and the release slides it there in one step; a particle that was not dragged is
// clicked on the release when it can be clicked. The lane draws the slide from the drag while
// it is live.

#include <optional>

#include "sequence/elements/SElementBase.h"
#include "timeline/gestures/SLaneDrag.h"

class SKeyframeDrag final : public SLaneDrag
{
public:
    static constexpr long kThreshold = 5;

    /** The drag keeps its own copy of the particle: the element makes its particles again on changes. */
    SKeyframeDrag(STrackItem& lane, SElementPtr element, const SParticle& particle);

    const SParticle& GetParticle() const noexcept { return m_Particle; }
    /** The shown time of a slid keyframe; none until the first step past the threshold takes it up. */
    const std::optional<STime>& GetShownTime() const noexcept { return m_Shown; }

    /** A keyframe taken up shows on its lane where it would land. */
    void DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const override;
    eRowCursor GetRowCursor(const STimelineItem& row, const SPoint&) const override
    {
        return IsOwnLane(&row) && m_Shown ? eRowCursor::kOpenHand : eRowCursor::kRow;
    }

protected:
    void Step(const SPoint& p, bool first, STime& time) override;
    void OnFinish(const SPoint& p) override;
    void OnAbort() override;

private:
    SElementPtr m_pElement;
    SParticle m_Particle;
    std::optional<STime> m_Shown;
};
