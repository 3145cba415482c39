/*
 * Keeps a fixed-height row of four column pictures, loaded once in the constructor and drawn in
 * DrawBack over the base background. Layout is static: each picture's place comes from the title
 * table, and no resize moves it.
 */
#include "timeline/titles/SInfoLabelItem.h"

#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

SInfoLabelItem::SInfoLabelItem()
{
    STimelineItem::SetHeight(kHeight);
    SetBackgroundColor(SColorMgr::Get().m_Background);
    for (size_t i = 0; i < 4; ++i)
        m_Pictures[i].SetImage(kTitles[i].picture);
}

void SInfoLabelItem::SetHeight(long)
{
    STimelineItem::SetHeight(kHeight);
}

void SInfoLabelItem::DrawBack(SDraw& draw, const SRect& area) const
{
    STimelineItem::DrawBack(draw, area);
    const SRect row = GetItemRect();
    const SColor& border = SColorMgr::Get().m_BorderLine;
    // The last pixel row inside the item: with top 0 and height 31 the line lies at y 30.
    const long bottom = row.Top() + GetHeight() - 1;
    draw.Line(row.Left(), bottom, row.Left() + row.Width(), bottom, border);
    const long right = row.Left() + row.Width() - 1;
    draw.Line(right, row.Top(), right, row.Top() + GetHeight() - 1, border);
    for (size_t i = 0; i < 4; ++i)
    {
        // Pictures outside the repainted area are skipped.
        const SRect rect = TitleRect(kTitles[i]);
        if (rect.Intersect(area))
            m_Pictures[i].Draw(draw, rect);
    }
}
