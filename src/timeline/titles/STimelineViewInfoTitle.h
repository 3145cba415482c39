#pragma once
// The corner pane over the header column: the column titles. It is the view controller's
// corner pane and takes no cursor.

#include "app/controllers/SViewPanes.h"
#include "timeline/framework/STimelineViewBase.h"

class SInfoLabelItem;
class SQVRProjectController;

class STimelineViewInfoTitle : public STimelineViewBase, public SViewCornerPane
{
public:
    /** Builds the column titles at once. */
    STimelineViewInfoTitle();
    ~STimelineViewInfoTitle() override;

    using STimelineViewBase::SetController;
    /** Stores the controllers, registers as the corner pane and gives the titles the controller. */
    void SetController(SQVRProjectController* controller);
    void Initialize() override;
    bool AdjustCursor(const SPoint&) override { return false; }
    std::unique_ptr<STimelineItem> RemoveItem(STimelineItem* item, bool destroy) override;
    void RemoveAll() override;

    using SDrawingView::Invalidate;
    void Invalidate() const override { STimelineViewBase::Invalidate(); }

    SInfoLabelItem* GetInfoLabelItem() const noexcept { return m_pInfoLabelItem; }

private:
    SInfoLabelItem* m_pInfoLabelItem = nullptr;
};
