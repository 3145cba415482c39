// The drag of a mix region's end.

#include "timeline/gestures/SMixEndDrag.h"

#include "sequence/automation/SParamBase.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackGroup.h"

// Lets the group lane size a mix and keeps the shown end between steps, drawing and release.
// Drawing compares that end with the mix's current one, so the mix itself stays unchanged until
// the release hands both to the group.
SMixEndDrag::SMixEndDrag(STrackGroup& lane, std::shared_ptr<const SParamBase> mix)
    : SLaneDrag(lane, {kThreshold, eAxes::kHorizontal}), m_Group(lane), m_pMix(std::move(mix))
{
}

void SMixEndDrag::Step(const SPoint& p, bool, STime& time)
{
    m_Group.SizeMix(p, time, GetFlags(), *m_pMix, m_Shown);
}

void SMixEndDrag::DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const
{
    if (!IsOwnLane(row))
        return;
    const STime start = m_pMix->GetStart(false);
    const STime end = m_pMix->GetEnd(false);
    const STime shown = m_Shown.value_or(STime(-1.0));
    // With the end at 10 s, a shown end of 8 s draws 8 to 10 s with false, and one of 12 s draws
    // 10 to 12 s with true.
    const bool drawn = shown < end ? m_Group.DrawSizeMix(draw, clip, SRangeTime(shown, end), false)
                                   : m_Group.DrawSizeMix(draw, clip, SRangeTime(end, shown), true);
    if (const SLanesPaneBase* pane = drawn ? GetPane() : nullptr)
        pane->DrawTooltipElement(start, shown - start);
}

void SMixEndDrag::OnFinish(const SPoint&)
{
    if (m_Group.GetHeader() != nullptr)
        m_Group.ReleaseSizingMix(m_pMix, m_Shown);
    m_Group.ClearLocalData();
}

void SMixEndDrag::OnAbort()
{
    m_Group.Invalidate();
    m_Group.ClearLocalData();
}
