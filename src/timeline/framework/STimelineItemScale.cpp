/*
 * Maps values linearly to rows, the range's start on the bottom row and larger values higher up.
 * Both directions share the value per pixel, which only SetValueScale computes, so a changed
 * offset enters it at the next SetValueScale or SetHeight.
 */
#include "timeline/framework/STimelineItemScale.h"

#include <algorithm>

STimelineItemScale::STimelineItemScale()
{
    SetValueScale(-1.0f, 1.0f);
    m_fCenterValue = 0.0f;
}

long STimelineItemScale::BottomRow() const
{
    return m_lBottomOffset > 0 ? GetTop() + m_lBottomOffset : GetTop() + GetHeight() - GetBottomMargin() - 1;
}

void STimelineItemScale::SetValueScale(float start, float end)
{
    m_ValueRange.SetStart(start);
    m_ValueRange.SetEnd(end);
    const long topRow = m_lTopOffset > 0 ? m_lTopOffset : GetTopMargin();
    // BottomRow includes the item's top but topRow does not: top 100, height 50 and margins of 5
    // give 144 - 5 - 100 = 39.
    const long usable = BottomRow() - topRow - GetTop();
    m_fValuePerPixel = usable > 0 ? (end - start) / static_cast<float>(usable) : 1.0f;
}

long STimelineItemScale::ValueToV(float value) const
{
    return static_cast<long>(static_cast<float>(BottomRow()) - (value - m_ValueRange.GetStart()) / m_fValuePerPixel);
}

float STimelineItemScale::VToValue(long y) const
{
    const float value = m_fValuePerPixel * static_cast<float>(BottomRow() - y) + m_ValueRange.GetStart();
    // Rows outside the usable ones give the nearest end of the range; ValueToV has no such limit.
    return std::max(m_ValueRange.GetStart(), std::min(m_ValueRange.GetEnd(), value));
}

long STimelineItemScale::ZeroLine() const
{
    return ValueToV(0.0f);
}

long STimelineItemScale::CenterLine() const
{
    return ValueToV(m_fCenterValue);
}

void STimelineItemScale::SetHeight(long height)
{
    STimelineItem::SetHeight(height);
    SetValueScale(m_ValueRange.GetStart(), m_ValueRange.GetEnd());
}
