// The drag of a mix region's end.

#include "timeline/gestures/SMixEndDrag.h"

#include "timeline/lanes/STrackGroup.h"

SMixEndDrag::SMixEndDrag(STrackGroup& lane, std::shared_ptr<const SParamBase> mix)
    : SLaneDrag(lane, {kThreshold, eAxes::kHorizontal}), m_Group(lane), m_pMix(std::move(mix))
{
}

void SMixEndDrag::Step(const SPoint& p, bool, STime& time)
{
    m_Group.SizeMix(p, time, GetFlags(), *m_pMix, m_Shown);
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
