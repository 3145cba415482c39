// The drag or click of one held particle.

#include "timeline/gestures/SKeyframeDrag.h"

#include <memory>

#include "timeline/lanes/STrackItem.h"

SKeyframeDrag::SKeyframeDrag(STrackItem& lane, SElementPtr element, const SParticle& particle)
    : SLaneDrag(lane, {kThreshold, eAxes::kHorizontal}), m_pElement(std::move(element)), m_Particle(particle)
{
}

void SKeyframeDrag::OnStart(const SPoint&)
{
    STrackItem& lane = GetLane();
    lane.m_pHeldParticle = std::make_unique<SParticle>(m_Particle);
    lane.m_pActiveElement = m_pElement;
}

void SKeyframeDrag::Step(const SPoint& p, bool, STime& time)
{
    // Only a slidable particle moves; a clickable one waits for the release.
    if ((m_Particle.m_Flags.m_Flags & STrackItem::kParticleSlidable) != 0)
        GetLane().MoveTimingAreaPoint(p, GetFlags(), time);
}

void SKeyframeDrag::OnFinish(const SPoint&)
{
    STrackItem& lane = GetLane();
    if (lane.GetHeader() != nullptr)
        lane.ReleaseHeldParticle(GetFlags());
    lane.ClearLocalData();
}

void SKeyframeDrag::OnAbort()
{
    STrackItem& lane = GetLane();
    lane.Invalidate();
    lane.ClearLocalData();
}
