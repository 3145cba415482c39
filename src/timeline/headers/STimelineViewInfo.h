#pragma once
// The header column: the pane at the left of the timeline with one header per shown track. It
// builds the rows of the timeline: for every track it makes the header and the lane together
// and puts them at the same place in its own stack and in the lanes pane, so that row i of
// both panes is always the same track. It reorders tracks when a header is dragged, expands
// and collapses groups, applies the track height setting and keeps the timeline's time range
// in the root track's view extras.

#include <functional>
#include <memory>
#include <vector>

#include "app/controllers/SViewPanes.h"
#include "foundation/types/SRect.h"
#include "timeline/framework/STimelineViewBase.h"

class SQVRProjectController;
class SSeqTrack;
class STimelineLabelItem;
class STimelineViewElements;
class SViewExtras;

/** Where a new or kept row goes, relative to a reference header. */
enum eAddNewItemsType : int
{
    kAddBefore = 0,
    kAddAfter = 1,
    kAddAtEnd = 2
};

/** A header and its lane while neither pane holds them. */
struct STimelineRow
{
    std::unique_ptr<STimelineItem> header;
    std::unique_ptr<STimelineItem> lane;
};

class STimelineViewInfo : public STimelineViewBase, public SViewHeaderPane
{
    // The header drag: the pane's press starts it; it shows the insertion mark below and ends in one track move.
    friend class SHeaderReorderDrag;

public:
    /** How close to a header's edge the pointer offers the gap there. */
    static constexpr long kEdgeZone = 9;
    static constexpr long kExtraHeight = 50;

    STimelineViewInfo();
    /** Leaves the view controller. */
    ~STimelineViewInfo() override;

    // ----- set-up -----

    /** Stores the controllers and registers as the view controller's header column. */
    void SetProjectController(SQVRProjectController* controller);
    SQVRProjectController* GetProjectController() const noexcept { return m_pProjectController; }
    /** The lanes pane whose stack this pane keeps in step with its own (and which writes its range back here); not owned. */
    void SetCrossElements(STimelineViewElements* lanes);
    STimelineViewElements* GetLanesPane() const noexcept { return m_pLanes; }

    // ----- the header-pane interface -----

    /** Builds every row of the project (rows already there go first). */
    void Initialize() override;
    /** Destroys every row of both panes; a header drag under way ends. */
    void RemoveAll() override;
    /**
        After a structure change: tracks added at the top level get their rows where they stand
        and only the rows from there down are repainted; any other change of the rows builds
        them all again.
    */
    void OnDocumentChanged(const SBitFlags& flags) override;
    /**
        A structure change (a track attached) of a top-level track that has no row yet, or of a
        track within one, is kept for OnDocumentChanged; one of any other track drops the rows.
        Any other change goes to the headers in order until one takes it.
    */
    bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags) override;
    void PlayheadPosChange(const STime& time) override;
    void ExpandSubTracks(bool expand) override;
    long GetSubTracksExpandState() const override;
    void SizeTrack(bool sized) override;
    long GetTrackSizeState() const override;
    void AdjustTrackHeight() override;

    // ----- building the rows -----

    /** One row at the end for each group or audio child of the parent (no preview track); both stacks arranged. */
    void LoadGroupItems(SSeqTrack* parent);
    /**
        Makes the header and lane of a type 3 (group) or 4 (audio) row for the track, joined to
        each other and to the project controller, and puts them before or after the reference
        header and its lane, or at the end; prepare runs on the header before it initialises.
        Null for any other type. The stacks are not arranged.
    */
    STimelineLabelItem* AddNewItem(const std::shared_ptr<SSeqTrackBase>& track, long type, eAddNewItemsType where,
                                   STimelineLabelItem* reference,
                                   const std::function<void(STimelineLabelItem&)>& prepare = {});
    /** Puts a kept row back the same way and shows it; answers its header. */
    STimelineLabelItem* AddExistingItem(STimelineRow row, eAddNewItemsType where, STimelineLabelItem* reference);
    /** Takes a row out of both stacks without destroying it; with hide, it is hidden too. */
    STimelineRow RemoveNotOwnedItem(STimelineLabelItem* header, bool hide);
    /** Both stacks arranged; with invalidate, the lanes pane resized and both repainted. */
    void ArrangeAndInvalidateItems(bool invalidate);
    /** The row of a header whose track went: its lane destroyed, the header deleted once the change is handled. */
    void RemoveTrackRow(STimelineLabelItem* header);
    /** Destroys a lane of the lanes pane. */
    void DestroyLane(STimelineItem* lane);
    /** Moves a header in this stack to right after another. */
    void MoveHeaderAfter(STimelineLabelItem* header, STimelineLabelItem* after);
    /** Keeps an item alive until the change being handled is done. */
    void Retire(std::unique_ptr<STimelineItem> item);
    /** The header at the index, or null. */
    STimelineLabelItem* GetHeader(long index) const;

    /** Stores the range as the root's project start and end. The lanes pane calls it. */
    void SaveViewRange(const STime& start, const STime& end);
    SViewExtras* GetRootViewExtras() const noexcept { return m_pViewExtras; }

    // ----- drawing and the mouse -----

    /** This pane and the lanes pane. */
    void Invalidate() const override;
    /** This pane only. */
    void Invalidate(const SRect& rect) const override;
    bool OnLButtonDown(const SPoint& p, const SBitFlags& flags) override;
    bool OnLButtonUp(const SPoint& p, const SBitFlags& flags) override;
    bool OnRButtonDown(const SPoint& p, const SBitFlags& flags) override;
    bool OnMouseMove(const SPoint& p, const SBitFlags& flags) override;
    bool AdjustCursor(const SPoint& p) override;
    bool IsMovingContents() const override { return GetMoveItem() != nullptr; }
    bool ShouldScroll() const override { return GetMoveItem() != nullptr; }
    /** The stack's height and 50 more. */
    long GetTimelineHeight() const override;
    void Draw(SDraw& draw, const SRect& clip) const override;
    using STimelineView::Draw;

    /** The header being dragged, or null. */
    STimelineLabelItem* GetMoveItem() const;
    /** The header's track is selected. */
    static bool IsSelectedHeader(const STimelineLabelItem& header);
    bool GetReloadItems() const noexcept { return m_bReloadItems; }

private:
    // The insertion mark of a header drag, which the drag keeps and these steps place.
    void FindMovePosition(STimelineLabelItem* item, const SRect& rect, SRect& mark) const;
    void FindMoveToLastPosition(const SPoint& p, SRect& mark) const;
    void InvalidateMovePos(const SRect& mark) const;
    void ClearMoveMark(SRect& mark) const;
    /** A live header drag that holds the header (or any, for null) is aborted; a row's sizing stays. */
    void EndDrag(const STimelineLabelItem* header = nullptr);
    /** The mark follows the pointer over the header under it while the dragged header is carried. */
    void TrackMoveMark(const SPoint& p, STimelineLabelItem* over, STimelineLabelItem& dragged, SRect& mark) const;
    /** The dragged header's track moved to the mark through the view controller, and its rows with it; false when nothing moved. */
    bool DropMovedHeader(STimelineLabelItem& dragged, const SRect& mark);
    STimelineLabelItem* HeaderAt(const SPoint& p) const;
    /** A shown header, not the one under the point, whose bottom line lies within its grab zone of the point; null when none. */
    STimelineLabelItem* HeaderWithLineNear(const SPoint& p) const;
    /**
        The rows of the root's children that have none yet, made where the children stand, the
        other rows kept; the stacks arranged and the rows from the first new one down repainted.
        False, with nothing changed, when the rows shown are not the root's other children in
        their order (a track went or moved), which only building the rows again puts right.
    */
    bool AddRowsOfNewTracks();
    /** The track is a child of the root, or within one, that has no row in this pane. */
    bool IsWithinNewTopLevelTrack(const SSeqTrackBase& track) const;
    /** The first row, from the top, whose track is selected is scrolled into view. */
    void BringSelectedRowIntoView() const;
    /** The visible area, or the component's bounds without a viewport. */
    SRect VisibleArea() const;
    /** Calls act on each header of the types whose track is selected and whose state differs, until none is left. */
    void ForEachDiffering(const std::function<bool(STimelineLabelItem&)>& differs,
                          const std::function<void(STimelineLabelItem&)>& act);
    long SelectedState(const std::function<bool(const STimelineLabelItem&)>& applies,
                       const std::function<bool(const STimelineLabelItem&)>& on) const;

    SViewExtras* m_pViewExtras = nullptr;
    SQVRProjectController* m_pProjectController = nullptr;
    STimelineViewElements* m_pLanes = nullptr;
    bool m_bReloadItems = false;
    /** Top-level tracks came or went: the rows catch up when the document change arrives. */
    bool m_bAddNewRows = false;
    std::vector<std::unique_ptr<STimelineItem>> m_Retired;
    int m_iChangeDepth = 0;
    /** While the rows are built, the stacks are arranged once at the end. */
    int m_iBuilding = 0;
    /** The buttons' pictures, read once while the column lives. */
    std::shared_ptr<void> m_pButtonFaces;
};
