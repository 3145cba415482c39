// The drag or click of one held particle.

#include "timeline/gestures/SKeyframeDrag.h"

#include "foundation/text/SString.h"
#include "timeline/lanes/STrackItem.h"
#include "timeline/lanes/STrackItemMarkEditor.h"
#include "timeline/lanes/STrackItemPainter.h"
#include "ui/look/SColorMgr.h"

// Hands the steps and the release of a held particle to the lane's mark editor. The optional shown
// time links them: steps pass it to the editor, feedback and the open hand appear only once it has
// a value, and the release passes it on with the element and particle. Both endings clear the
// lane's local data.
SKeyframeDrag::SKeyframeDrag(STrackItem& lane, SElementPtr element, const SParticle& particle)
    : SLaneDrag(lane, {kThreshold, eAxes::kHorizontal}), m_pElement(std::move(element)), m_Particle(particle)
{
}

void SKeyframeDrag::Step(const SPoint& p, bool, STime& time)
{
    // Only a slidable particle moves; a clickable one waits for the release.
    if ((m_Particle.m_Flags.m_Flags & STrackItem::kParticleSlidable) != 0)
        GetLane().Marks().MoveTimingAreaPoint(p, GetFlags(), time, *m_pElement, m_Particle, m_Shown);
}

void SKeyframeDrag::DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect&) const
{
    if (IsOwnLane(row) && m_Shown)
        GetLane().Painter().DrawSectionKeyframe(draw, *m_Shown, SColorMgr::Get().m_SectionKeyframe, SRect(), SString(),
                                                false);
}

void SKeyframeDrag::OnFinish(const SPoint&)
{
    STrackItem& lane = GetLane();
    // A lane that has lost its header gets no edit, yet its local data is still cleared.
    if (lane.GetHeader() != nullptr)
        lane.Marks().ReleaseHeldParticle(GetFlags(), m_pElement, m_Particle, m_Shown);
    lane.ClearLocalData();
}

void SKeyframeDrag::OnAbort()
{
    STrackItem& lane = GetLane();
    lane.Invalidate();
    lane.ClearLocalData();
}
