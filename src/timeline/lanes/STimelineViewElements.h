#pragma once
// The lanes pane: one lane per shown track on the pane's time scale, in the same order as the
// header column, which makes, places and removes each lane together with its header. Here it
// holds the lanes' stack, the maximum time range (always reaching 10 minutes past the
// project's end, written back to the header column) and what the view controller asks of it.

#include "app/controllers/SViewPanes.h"
#include "timeline/lanes/SLanesPaneBase.h"

class SCueInfo;
class SDropDrag;
class SDragDropContainer;
class SQVRProjectController;
class SSeqTrack;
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

    /** Registers the pane once in the project's snap manager (the rows come from the header column). */
    void Initialize() override;
    void Invalidate() const override;
    void Invalidate(const SRect& rect) const override;
    /** The range again from its start, its end following the project's length; all repaints. */
    void AdjustTimelineStartEnd();
    /**
        The same after a document change of the flags. When the change was only to elements
        (their times, settings, selection or names) and the range stays, the lanes have
        repainted what the elements covered as their tracks told them, and the rest of the
        pane is not repainted.
    */
    void AdjustTimelineStartEnd(const SBitFlags& changes) override;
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
    /** At a point of a group or audio lane with a header: the view controller inserts at the lane's time there. */
    void InsertHitFile(const SString& set, const SString& file, const SPoint& point) override;
    /** The same on an audio lane only. */
    void InsertSoundFile(SSoundFile* file, const SPoint& point) override;
    /** A volume point at the point, on the group or audio lane under it. */
    void AddVolumePoint(const SPoint& point);

    // ----- drags from other windows -----

    /**
        The first call of a drag sets it up by the payload's kind (a track without elements, a
        payload without its object and an unknown kind are refused); every call then runs the
        drop step of the move machinery.
    */
    bool IsValidDropAtPos(const SPoint& p, const SBitFlags& flags, const SDragDropContainer* container);
    using SLanesPaneBase::IsValidDropAtPos;
    /** One view-controller insertion at the drop time, into the lane that took the blocks or one the insertion rules choose. */
    bool DropAtPos(const SPoint& p, const SBitFlags& flags, const SDragDropContainer* container);
    /** The drag from outside left the pane or was dropped: it ends, every preview goes. */
    void DragDropCleanUp() { ClearLocalData(); }
    /** One record as long as the length (the quick-fill default when not above 0). */
    bool SetupDragDrop(SCueInfo* cue, const STime& length);
    bool SetupDragDrop(SSoundFile* file);
    /** One record per element of the track, in its order; false for a track without elements. */
    bool SetupDragDrop(SSeqTrack* track);
    /** The drop target's track, else the track of the group or audio lane under the point; empty without a header. */
    std::shared_ptr<SSeqTrackBase> GetPositionTrack(const SPoint& p) const;
    /** The playhead follows the drag: drawn here, moved through the view controller. */
    void SetPlayheadPosElemDrag(const STime& time) override;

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

    /** The pane's and every lane's gesture state back to idle, before a context menu. */
    void ClearAllLocalData();
    /** The pane back to idle: the move state, the preview and the dragged objects. */
    void ClearLocalData() override;
    /**
        The context menu a right click at the point asks for: 0 none (no item, no header, a
        locked track), 3 a group lane's mix area, on a track lane 8 nothing selected, 4 one
        element, 5 one element and volume points, 6 several on one track, 7 on several
        tracks; 1 and 2 an item of type 5 with and without selected volume points.
    */
    virtual unsigned long GetContextMenuType(const SPoint& p) const;
    /** The type of the item under the point; 0 for none, without a header or on a locked track. */
    unsigned long GetItemTagFromPoint(const SPoint& p) const override;
    /** Each item is offered the cursor; the arrow when none takes it. Always true. */
    bool AdjustCursor(const SPoint& p) override;

    // ----- zoom and the playhead line -----

    /**
        Sets the zoom and answers whether the scale changed. When the playhead was in view,
        the zoom pin becomes the scroll position that puts it in the middle of the visible
        width under the new scale; otherwise it is −1. The lanes' snap points are times and stay.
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
    /** SetMaxRange up to the repaints: the range and the host's size; true when the range changed. */
    bool ApplyMaxRange(const STime& start, const STime& end);
    /** The group or audio lane under the point that has a header, or null. */
    STrackItem* TrackLaneAt(const SPoint& p) const;

    SQVRProjectController* m_pProjectController = nullptr;
    STimelineViewInfo* m_pInfoView = nullptr;
    STimelineViewElementsTitle* m_pTitleView = nullptr;
    STime m_PlayheadTime{0.0};
    long m_lZoomPinPos = -1;
    /** Where the playhead line was last drawn; −1 when it has been repainted away. */
    mutable long m_lLastPlayheadPos = -1;
};
