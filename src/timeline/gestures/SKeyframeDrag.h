#pragma once
// A particle held by a press in the timing or structure strip. A slidable keyframe follows
// the pointer from 5 px sideways (snapped, within its element, back to its place beyond the
// band) and the release slides it there in one step; a particle that was not dragged is
// clicked on the release when it can be clicked.

#include "sequence/elements/SElementBase.h"
#include "timeline/gestures/SLaneDrag.h"

class SKeyframeDrag final : public SLaneDrag
{
public:
    static constexpr long kThreshold = 5;

    /** The lane keeps its own copy of the particle: the element makes its particles again on changes. */
    SKeyframeDrag(STrackItem& lane, SElementPtr element, const SParticle& particle);

protected:
    void OnStart(const SPoint& p) override;
    void Step(const SPoint& p, bool first, STime& time) override;
    void OnFinish(const SPoint& p) override;
    void OnAbort() override;

private:
    SElementPtr m_pElement;
    SParticle m_Particle;
};
