/*
 * Supplies the shared behaviour of a timeline row: its rectangles, its drawing sequence and its
 * questions to the live drag. The row keeps only its vertical placement; width, time conversion,
 * repaints and the drag come from the view, so SetView has to precede any useful geometry. Each
 * call that needs the view checks for null and falls back to 0, false or nothing.
 */
#include "timeline/framework/STimelineItem.h"

#include "timeline/framework/STimelineView.h"
#include "ui/draw/SDraw.h"

void STimelineItem::DrawBack(SDraw& draw, const SRect& area) const
{
    const SRect rect = GetItemRect();
    // The area only decides whether to paint; the fill then covers the full row, not just the
    // overlap.
    if (!rect.Intersect(area))
        return;
    if (HasNoBackground(m_Background))
        draw.EraseBox(rect);
    else
        draw.DrawBox(rect, m_Background);
}

void STimelineItem::Draw(SDraw& draw) const
{
    Draw(draw, GetItemRect());
}

void STimelineItem::Draw(SDraw& draw, const SRect& area) const
{
    if (!m_bShown)
        return;
    // The order is the stacking: the back pass fills the row and would cover anything drawn before
    // it.
    DrawBack(draw, area);
    DrawMiddle(draw, area);
    DrawFront(draw, area);
}

SRect STimelineItem::GetItemRect() const
{
    const juce::Component* component = m_pView != nullptr ? m_pView->GetComponent() : nullptr;
    const long width = component != nullptr ? component->getWidth() : 0;
    // The bottom is inclusive: top 100 and height 20 give 119, matching IsInside.
    return SRect(0, m_lTop, width, m_lTop + m_lHeight - 1);
}

SRect STimelineItem::RangeToRect(const SRangeTime& range) const
{
    const long left = GetPos(range.GetStart());
    return SRect(left, m_lTop, GetPos(range.GetEnd()), m_lTop + m_lHeight - 1);
}

SRect STimelineItem::RangeToMargin(const SRangeTime& range) const
{
    const long left = GetPos(range.GetStart());
    const long top = m_lTop + m_lTopMargin;
    // The top margin is already in top, so it is taken off the height again. Top 100, height 20
    // and margins 2 and 3 give 102 to 116, leaving rows 117 to 119 free below.
    return SRect(left, top, GetPos(range.GetEnd()), top + m_lHeight - m_lTopMargin - m_lBottomMargin - 1);
}

void STimelineItem::Invalidate() const
{
    if (m_pView != nullptr)
        m_pView->InvalidateItem(this);
}

void STimelineItem::InvalidateRect(const SRect& rect) const
{
    if (m_pView != nullptr)
        m_pView->Invalidate(rect);
}

STime STimelineItem::GetTime(long x) const
{
    return m_pView != nullptr ? m_pView->PosToTime(x) : STime(0.0);
}

long STimelineItem::GetPos(const STime& t) const
{
    return m_pView != nullptr ? m_pView->TimeToPos(t) : 0;
}

// ----- the live drag of the view -----

STimelineDrag* STimelineItem::GetLiveDrag() const noexcept
{
    return m_pView != nullptr ? m_pView->GetDrags().GetActive() : nullptr;
}

STimelineDrag* STimelineItem::GetOwnDrag() const noexcept
{
    STimelineDrag* drag = GetLiveDrag();
    // Compares the item the drag was pressed on, so at most one row gets the drag here, while
    // GetLiveDrag returns it to every row of the view.
    return drag != nullptr && drag->GetItem() == this ? drag : nullptr;
}

bool STimelineItem::IsMovingContents() const
{
    // Asks the view's drag rather than GetOwnDrag, so a drag pressed on another row can still
    // report that it moves contents of this one.
    const STimelineDrag* drag = GetLiveDrag();
    return drag != nullptr && drag->IsMovingContentsOf(*this);
}

bool STimelineItem::IsSizingContents() const
{
    const STimelineDrag* drag = GetLiveDrag();
    return drag != nullptr && drag->IsSizingContentsOf(*this);
}

void STimelineItem::DrawDragFeedback(SDraw& draw, const SRect& clip) const
{
    if (const STimelineDrag* drag = GetLiveDrag())
        drag->DrawFeedback(draw, this, clip);
}

bool STimelineItem::AdjustDragCursor(const SPoint& p) const
{
    const STimelineDrag* drag = GetLiveDrag();
    // Without a drag this is false before any cursor is touched; otherwise SetCursor's answer
    // tells whether the drag made the choice.
    return drag != nullptr &&
           STimelineDrag::SetCursor(drag->GetRowCursor(*this, p), m_pView != nullptr ? m_pView->GetComponent() : nullptr);
}
