/*
 * Holds one label item and keeps the pane registered with the current view controller. The item
 * exists from construction on, before any controller is known, so SetController hands the
 * controller to it later. The view owns the item; the pointer here is cleared whenever the item
 * goes.
 */
#include "timeline/titles/STimelineViewInfoTitle.h"

#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "timeline/titles/SInfoLabelItem.h"

STimelineViewInfoTitle::STimelineViewInfoTitle()
{
    // Named with its class because virtual calls in a constructor do not reach further derived
    // classes.
    STimelineViewInfoTitle::Initialize();
}

STimelineViewInfoTitle::~STimelineViewInfoTitle()
{
    if (SQVRViewController* view = GetViewController(); view != nullptr && view->GetCornerPane() == this)
        view->SetCornerPane(nullptr);
}

void STimelineViewInfoTitle::SetController(SQVRProjectController* controller)
{
    // Read before the base call replaces it, so the pane can leave the old view controller, and
    // only if it still holds the slot there.
    SQVRViewController* old = GetViewController();
    if (old != nullptr && old->GetCornerPane() == this)
        old->SetCornerPane(nullptr);
    SQVRViewController* view = controller != nullptr ? controller->GetViewController() : nullptr;
    STimelineViewBase::SetController(controller, view);
    if (view != nullptr)
        view->SetCornerPane(this);
    if (m_pInfoLabelItem != nullptr)
        m_pInfoLabelItem->SetProjectController(controller);
}

void STimelineViewInfoTitle::Initialize()
{
    // Calling this again swaps the label item for a new one instead of stacking two.
    if (m_pInfoLabelItem != nullptr)
        RemoveItem(m_pInfoLabelItem, true);
    auto titles = std::make_unique<SInfoLabelItem>();
    titles->SetProjectController(GetController());
    m_pInfoLabelItem = static_cast<SInfoLabelItem*>(AddItem(std::move(titles)));
    InitializeItem(m_pInfoLabelItem);
    ArrangeItems();
}

std::unique_ptr<STimelineItem> STimelineViewInfoTitle::RemoveItem(STimelineItem* item, bool destroy)
{
    // Cleared before the base call, which may destroy the item.
    if (item != nullptr && item == m_pInfoLabelItem)
        m_pInfoLabelItem = nullptr;
    return STimelineViewBase::RemoveItem(item, destroy);
}

void STimelineViewInfoTitle::RemoveAll()
{
    m_pInfoLabelItem = nullptr;
    STimelineViewBase::RemoveAll();
}
