#pragma once
// The lanes pane: one lane per shown track on the pane's time scale, in the same order as the
// header column, which makes, places and removes each lane together with its header. Here it
// holds the lanes' stack, the maximum time range (always reaching 10 minutes past the
// project's end, written back to the header column) and what the view controller asks of it.

#include "app/controllers/SViewPanes.h"
#include "timeline/lanes/SLanesPaneBase.h"

class SQVRProjectController;
class STimelineViewElementsTitle;
class STimelineViewInfo;

class STimelineViewElements : public SLanesPaneBase, public SViewLanesPane
{
public:
    /** The range reaches this far past the project's end. */
    static constexpr double kRangePastEnd = 600.0;
    static constexpr long kExtraHeight = 50;

    STimelineViewElements() = default;
    /** Leaves the view controller. */
    ~STimelineViewElements() override;

    /** Stores the controllers and registers as the view controller's lanes pane. */
    void SetProjectController(SQVRProjectController* controller);
    /** The header column that keeps the time range; not owned. */
    void SetInfoView(STimelineViewInfo* headers) noexcept { m_pInfoView = headers; }
    STimelineViewInfo* GetInfoView() const noexcept { return m_pInfoView; }
    /** The ruler pane, which shares the range and the scale; not owned. */
    void SetTitleView(STimelineViewElementsTitle* title) noexcept { m_pTitleView = title; }

    // ----- the lanes-pane interface -----

    /** The rows come from the header column; nothing here. */
    void Initialize() override {}
    void Invalidate() const override;
    void Invalidate(const SRect& rect) const override;
    /** The range again from its start, its end following the project's length. */
    void AdjustTimelineStartEnd() override;
    /** Offered to every lane; true when one took it. */
    bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags) override;
    void PlayheadPosChange(const STime& time) override;
    void SetShowWave(bool show) override;
    void WaveDataLoaded(SSoundFile* file) override;
    long TimeToPos(const STime& time) const override;
    unsigned long CalcZoomForRange(const STime& start, const STime& end) const override;
    STime GetMaxStartTime() const override;
    /** The range starts at the offset; answers the start now in force. */
    STime SetTimelineOffset(const STime& offset) override;
    void BringPtIntoView(long x, long y) const override;
    void BringSelectionIntoView(const STime& time) override;
    /** Drops at a point come with the lanes' gestures; nothing here yet. */
    void InsertHitFile(const SString& set, const SString& file, const SPoint& point) override;
    void InsertSoundFile(SSoundFile* file, const SPoint& point) override;

    // ----- the scale and the stack -----

    /**
        The end becomes start + project length + 10 minutes unless a later end is asked for; a
        changed range is written back through the header column's SaveViewRange. Then the host
        resizes and the pane repaints.
    */
    void SetMaxRange(const STime& start, const STime& end) override;
    /** The stack's height and 50 more. */
    long GetTimelineHeight() const override;
    /** Any move under way ends first. */
    std::unique_ptr<STimelineItem> RemoveItem(STimelineItem* item, bool destroy) override;
    void RemoveAll() override;
    const STime& GetPlayheadTime() const noexcept { return m_PlayheadTime; }

    /** Every lane's gesture state back to idle, before a context menu. */
    void ClearAllLocalData() { ClearLocalData(); }
    /** The kind of context menu a right click at the point asks for, 0 for none (no menus yet). */
    virtual unsigned long GetContextMenuType(const SPoint&) const { return 0; }

    // ----- zoom and the playhead line -----

    /**
        Sets the zoom and answers whether the scale changed. When the playhead was in view,
        the zoom pin becomes the scroll position that puts it in the middle of the visible
        width under the new scale; otherwise it is −1. The lanes' snap points follow the scale.
    */
    bool SetZoomValueAndPin(unsigned long zoom);
    long GetZoomPinPos() const noexcept { return m_lZoomPinPos; }
    /** Ranges are fitted to the visible width. */
    long GetViewDimension() const override { return GetVisibleViewRect().Width(); }
    /** The scale, shared with the ruler pane; then a repaint. Answers whether it changed. */
    bool SetScale(const STime& secondsPerPixel) override;
    /** Repaints 4 px columns at the playhead and where its line was last drawn. */
    void InvalidatePlayheadPos() const;
    using SLanesPaneBase::Draw;
    /** The lanes, then the playhead line over the view's height. */
    void Draw(SDraw& draw, const SRect& clip) const override;

private:
    /** Every lane's gesture state back to idle. */
    void ClearLocalData();

    SQVRProjectController* m_pProjectController = nullptr;
    STimelineViewInfo* m_pInfoView = nullptr;
    STimelineViewElementsTitle* m_pTitleView = nullptr;
    STime m_PlayheadTime{0.0};
    long m_lZoomPinPos = -1;
    /** Where the playhead line was last drawn; −1 when it has been repainted away. */
    mutable long m_lLastPlayheadPos = -1;
};
