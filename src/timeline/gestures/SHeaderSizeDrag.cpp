// The drag of a header's bottom line.

#include "timeline/gestures/SHeaderSizeDrag.h"

#include <algorithm>

#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

// Resizes a track header from its bottom line, keeping the live height in m_Rect. The start copies
// the header's rectangle, motions replace its height with what OnAdjustHeight answers, and the
// release passes that height to SetNewHeight. Drawing and the pointer's shape follow m_bSizing,
// which the first motion sets and both endings clear.
STimelineItem* SHeaderSizeDrag::GetItem() const noexcept
{
    return &m_Header;
}

STimelineDrag::eRowCursor SHeaderSizeDrag::GetRowCursor(const STimelineItem& row, const SPoint& p) const
{
    if (!IsSizingContentsOf(row))
        return eRowCursor::kRow;
    // With the top at 100, a grab of 2 and the pointer at 141, the height is 141 - 2 - 100 + 1 =
    // 40. A maximum below the minimum counts as the minimum.
    const long height = p.y - m_lGrab - m_Header.GetTop() + 1;
    const long low = m_Header.GetMinHeight();
    return height >= low && height <= std::max(m_Header.GetMaxHeight(), low) ? eRowCursor::kResizeUpDown
                                                                              : eRowCursor::kHidden;
}

void SHeaderSizeDrag::DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect&) const
{
    if (row != GetItem() || !m_bSizing || m_Rect.Right() <= 0)
        return;
    const long y = m_Rect.Top() + m_Rect.Height() - 1;
    draw.Line(m_Rect.Left(), y, m_Rect.Right(), y, SColorMgr::Get().m_LabelFront);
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
    // The strip is repainted before and after the height changes, so the old line goes and the new
    // one appears.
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
