#pragma once
// The ruler pane over the lanes: the time ruler on top of the master marker lane, on the lanes'
// time range and zoom. It is the view controller's ruler pane.

#include "app/controllers/SViewPanes.h"
#include "timeline/framework/STimelineViewBase.h"

class SElementsMarkersItem;
class SElementsRulerItem;
class SQVRProjectController;

class STimelineViewElementsTitle : public STimelineViewBase, public SViewRulerPane
{
public:
    STimelineViewElementsTitle();
    /** Leaves the view controller. */
    ~STimelineViewElementsTitle() override;

    using STimelineViewBase::SetController;
    /** Stores the controllers and registers as the view controller's ruler pane. */
    void SetController(SQVRProjectController* controller);
    SQVRProjectController* GetProjectController() const noexcept { return m_pProject; }

    /** Builds the ruler and the marker lane afresh. */
    void Initialize() override;
    /** The range; the playhead never stays before its start. */
    void SetMaxRange(const STime& start, const STime& end) override;
    std::unique_ptr<STimelineItem> RemoveItem(STimelineItem* item, bool destroy) override;
    void RemoveAll() override;
    /** The ruler or the marker lane takes the cursor over the handle and the flags; else the arrow. */
    bool AdjustCursor(const SPoint& p) override;
    /** The width of the visible area. */
    long GetViewDimension() const override;

    // ----- what the view controller tells the ruler pane -----

    using SDrawingView::Invalidate;
    void Invalidate() const override { STimelineViewBase::Invalidate(); }
    bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags) override;
    void PlayheadPosChange(const STime& time) override;
    void OnRefVideoChanged() override;
    bool MarkerExistsAt(const STime& time) const override;
    void SetCurrAsPlayheadGhostPos() override;
    void ErasePlayheadGhost() override;

    SElementsRulerItem* GetRulerItem() const noexcept { return m_pRulerItem; }
    SElementsMarkersItem* GetMarkersItem() const noexcept { return m_pMarkersItem; }

private:
    SElementsMarkersItem* m_pMarkersItem = nullptr;
    SElementsRulerItem* m_pRulerItem = nullptr;
    SQVRProjectController* m_pProject = nullptr;
};
