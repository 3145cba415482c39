/*
 * Static drawing aids that hold no state: they skip or shorten what lies outside the visible area
 * and draw the block being moved.
 */
#include "timeline/framework/STimelineDrawHelper.h"

#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

void STimelineDrawHelper::DrawHorizontalBorders(SDraw& draw, long y1, long y2, long x1a, long x1b, long x2a,
                                                long x2b, const SRect& clip)
{
    const SColor& color = SColorMgr::Get().m_BorderLine;
    if (y1 >= clip.Top() && y1 <= clip.Bottom())
        draw.Line(x1a, y1, x1b, y1, color);
    if (y2 >= clip.Top() && y2 <= clip.Bottom())
        draw.Line(x2a, y2, x2b, y2, color);
}

void STimelineDrawHelper::AdjustMaxDrawRect(const SRect& limit, SRect& rect)
{
    const long left = limit.Left() - kDrawMargin;
    const long right = limit.Right() + kDrawMargin;
    if (rect.Left() < left)
    {
        // Moving the left edge of such a rectangle to the band would put it past the right edge,
        // so the width is emptied instead. With a limit of 0 to 800, a block from −5000 to 5000
        // becomes −50 to 850.
        if (rect.Right() < left)
            rect.SetWidth(0);
        else
            rect.SetLeft(left);
    }
    if (rect.Right() > right)
        rect.SetRight(right);
}

void STimelineDrawHelper::DrawMoveBlock(SDraw& draw, const SRect& rect, const SColor& frame, const SColor& fill)
{
    // The inset takes a pixel from each side, which would leave almost nothing of a narrower
    // block.
    if (rect.Width() > 3)
    {
        SRect inner = rect;
        inner.DeflateRect(1, 1);
        draw.DrawRoundRect(inner, fill, frame, 2);
        return;
    }
    draw.DrawRoundRect(rect, fill, fill, 1);
    const SRect handle(rect.Left() - 3, rect.Top(), rect.Left() + 5, rect.Top() + 6);
    draw.DrawRoundRect(handle, fill, fill, 1);
}
