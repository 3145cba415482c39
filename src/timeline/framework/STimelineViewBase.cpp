/*
 * Links a timeline view to controllers it does not own and reports the type of the item at a point
 * as a number.
 */
#include "timeline/framework/STimelineViewBase.h"

void STimelineViewBase::SetController(SProjectController* controller, SQVRViewController* viewController)
{
    m_pProjectController = controller;
    m_pViewController = viewController;
}

unsigned long STimelineViewBase::GetItemTagFromPoint(const SPoint& p) const
{
    const STimelineItem* item = GetItemFromPoint(p);
    return item != nullptr ? static_cast<unsigned long>(item->GetType()) : 0UL;
}
