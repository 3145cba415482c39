/*
 * Ties a track lane to its header and its pane: the header sets the lane's height, is released
 * when the lane dies, and the lane changes place by leaving the stack and being put back.
 */
#include "timeline/lanes/STimelineElementItem.h"

#include "timeline/framework/STimelineDrawHelper.h"
#include "timeline/framework/STimelineView.h"
#include "timeline/headers/STimelineLabelItem.h"

STimelineElementItem::~STimelineElementItem()
{
    // A header already paired with another lane keeps that pointer.
    if (m_pHeader != nullptr && m_pHeader->GetLaneItem() == this)
        m_pHeader->SetLaneItem(nullptr);
}

void STimelineElementItem::DrawBackground(SDraw& draw, const SRect& itemRect, const SRect& clip, bool) const
{
    STimelineItem::DrawBack(draw, clip);
    STimelineDrawHelper::DrawHorizontalBorders(draw, GetTop(), GetTop() + GetHeight() - 1, itemRect.Left(),
                                               itemRect.Right(), itemRect.Left(), itemRect.Right(), clip);
}

void STimelineElementItem::Initialize()
{
    if (m_pHeader != nullptr)
        SetHeight(m_pHeader->GetHeight());
}

void STimelineElementItem::MoveItemToPosition(long index)
{
    STimelineView* view = GetView();
    if (view == nullptr)
        return;
    // With destroy false the lane comes back as an owned pointer, which keeps this object alive
    // until InsertAt takes it. The index therefore counts in the stack without this lane.
    if (std::unique_ptr<STimelineItem> self = view->RemoveItem(this, false))
        view->InsertAt(index, std::move(self));
}
