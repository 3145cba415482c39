// The rubber band across the lanes.

#include "timeline/gestures/SRubberBandDrag.h"

#include "timeline/lanes/SLanesPaneBase.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

// Selects elements by a rectangle that each motion rebuilds from the press point, and draws its
// frame over the pane's rows. Both endings erase it through Remove.
void SRubberBandDrag::DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect&) const
{
    if (row == nullptr && !m_Rect.IsEmpty())
        draw.DrawFrameBox(m_Rect, SColorMgr::Get().m_ElementOutlineSelected);
}

bool SRubberBandDrag::OnMotion(const SPoint& p)
{
    const SRect old = m_Rect;
    const SPoint& anchor = GetPressPoint();
    SRect band(anchor.x, anchor.y, p.x, p.y);
    band.NormalizeRect();
    m_Rect = band;
    m_Pane.SelectElementsInRect(m_Rect);
    SRect dirty;
    // The union covers the previous frame too, so a shrinking band leaves no trace.
    if (old.IsEmpty())
        dirty = m_Rect;
    else
        dirty.UnionRect(old, m_Rect);
    dirty.InflateRect(kRepaintMargin, kRepaintMargin);
    m_Pane.Invalidate(dirty);
    return true;
}

void SRubberBandDrag::Remove()
{
    // The area is taken before the rectangle is emptied, since afterwards nothing would tell where
    // the frame was.
    SRect dirty = m_Rect;
    dirty.InflateRect(kRepaintMargin, kRepaintMargin);
    m_Pane.Invalidate(dirty);
    m_Rect.Empty();
}

void SRubberBandDrag::OnFinish(const SPoint&)
{
    Remove();
}

void SRubberBandDrag::OnAbort()
{
    Remove();
}
