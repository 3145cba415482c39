// The drag of a header's bottom line.

#include "timeline/gestures/SHeaderSizeDrag.h"

#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/headers/STimelineLabelItem.h"

STimelineItem* SHeaderSizeDrag::GetItem() const noexcept
{
    return &m_Header;
}

bool SHeaderSizeDrag::Beside(const SPoint& p) const
{
    const SRect& r = m_Header.m_SizingRect;
    return p.x > r.Left() - kBand && p.x < r.Right() + kBand;
}

void SHeaderSizeDrag::OnStart(const SPoint&)
{
    m_Header.m_SizingRect = m_Header.GetItemRect();
    m_Header.m_SizingRect.SetHeight(m_Header.GetHeight());
}

bool SHeaderSizeDrag::OnMotion(const SPoint& p)
{
    m_Header.m_bSizing = true;
    m_Header.InvalidateSizingStrip();
    if (Beside(p))
        m_Header.OnAdjustHeight(p, m_lGrab);
    m_Header.InvalidateSizingStrip();
    return true;
}

void SHeaderSizeDrag::OnFinish(const SPoint& p)
{
    if (!m_Header.m_bSizing)
        return;
    m_Header.InvalidateSizingStrip();
    // Beyond the band the last height followed stands.
    if (Beside(p))
        m_Header.OnAdjustHeight(p, m_lGrab);
    m_Header.m_bSizing = false;
    m_Header.SetNewHeight(m_Header.m_SizingRect.Height(), (GetFlags().m_Flags & kMouseFlagCommand) != 0);
}

void SHeaderSizeDrag::OnAbort()
{
    m_Header.CancelSizing();
}
