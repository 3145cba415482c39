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
    return p.x > m_Rect.Left() - kBand && p.x < m_Rect.Right() + kBand;
}

void SHeaderSizeDrag::OnStart(const SPoint&)
{
    m_Rect = m_Header.GetItemRect();
    m_Rect.SetHeight(m_Header.GetHeight());
}

bool SHeaderSizeDrag::OnMotion(const SPoint& p)
{
    m_bSizing = true;
    m_Header.InvalidateSizingStrip(m_Rect);
    if (Beside(p))
        m_Rect.SetHeight(m_Header.OnAdjustHeight(p, m_lGrab));
    m_Header.InvalidateSizingStrip(m_Rect);
    return true;
}

void SHeaderSizeDrag::OnFinish(const SPoint& p)
{
    if (!m_bSizing)
        return;
    m_Header.InvalidateSizingStrip(m_Rect);
    // Beyond the band the last height followed stands.
    if (Beside(p))
        m_Rect.SetHeight(m_Header.OnAdjustHeight(p, m_lGrab));
    m_bSizing = false;
    m_Header.SetNewHeight(m_Rect.Height(), (GetFlags().m_Flags & kMouseFlagCommand) != 0);
}

void SHeaderSizeDrag::OnAbort()
{
    if (m_bSizing)
        m_Header.InvalidateSizingStrip(m_Rect);
    m_bSizing = false;
}
