#pragma once
// The part of the lanes pane that its track lanes read while they draw: whether waveforms are
// shown (the "show_wave" preference, read again when the setting changes), the state of a
// carried move that tests and the pane read (the lane the move started in, the lane that
// takes it, the blocks carried and the one the mouse holds, where it lands: all the live
// carrying drag's) and the tooltip hooks. It also hands a loaded waveform overview to the
// lanes, and offers their gestures what spans the lanes: snapping, the shift-click anchor
// shared by every lane, the track lanes in stack order, and the step of blocks carried over
// the lanes, which asks the lane under the pointer to take them. The lanes pane builds on it.

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "timeline/framework/STimelineViewBase.h"
#include "timeline/lanes/SMoveTimes.h"

class SCarryingDrag;
class SSeqTrack;
class SSeqTrackBase;
class SSnapMgr;
class SSoundFile;
class STrackItem;

class SLanesPaneBase : public STimelineViewBase
{
public:
    /** The rows of a block previewed below the lowest lane. */
    static constexpr long kMoveBlockHeight = 63;

    /** Waveforms shown as the per-user preference "show_wave" says (true when missing). */
    SLanesPaneBase();
    /** A live gesture is aborted while the pane is whole. */
    ~SLanesPaneBase() override;

    /** The show-wave setting changed: the flag is read again from the preference and the pane repaints. */
    void OnShowWaveData();
    /** A sound file's overview has loaded: every audio and group lane repaints that file's elements. */
    void WaveDataLoaded(SSoundFile* file);
    /** The tooltip hooks of moves and resizes; they draw nothing in this pane. */
    virtual void DrawTooltipElement(const STime&, const STime&) const {}
    virtual void MoveTooltip(const SPoint&) const {}

    bool IsShowWave() const noexcept { return m_bShowWave; }
    void SetShowWave(bool show) noexcept { m_bShowWave = show; }
    /** The live drag when it carries blocks (or keeps the span of a move within the lanes); null without one. */
    SCarryingDrag* GetCarryingDrag() const;
    /**
        The lane the live carrying drag's move started in, and the one that currently takes
        its blocks; null without such a drag. Not owned.
    */
    const STrackItem* GetMoveSourceItem() const;
    const STrackItem* GetDropTargetItem() const;
    /** Whether an element move that may cross lanes is under way (the live drag's). */
    bool IsMovingElements() const;
    /** The blocks the live drag carries across the lanes (a move that left its lane, a drag from another window); null without one. */
    SMoveRecords* GetCarried() const;
    /** One record per carried block; empty without a carrying drag. */
    const std::deque<SMoveTimes>& GetMoveTimes() const;
    /** The record of the carried block the mouse holds, or null. */
    const SMoveTimes* GetMoveAnchor() const;
    /**
        The blocks a carrying drag shows, on the lane that takes them and below the lowest lane,
        are repainted, and the lanes it came from and went to build their snap points again.
        The drag calls it on its release and its abort (it is no longer live then).
    */
    void EndCarry(const SCarryingDrag& carry) const;

    // ----- the lanes' mouse editing -----

    /** Snapping is on when the auto-snap setting (the application's, else the preference) differs from Shift. */
    static bool IsSnapOn(const SBitFlags& flags);
    /** The project's snap manager, through the pane's project controller; null without one. */
    SSnapMgr* GetSnapMgr() const;
    /** With snapping on, t becomes the time of a snap point within 6 px (the owner's own points included); true then. */
    virtual bool FindMovePoint(unsigned long snapID, const SBitFlags& flags, STime& t) const;
    /** A move may leave its lane: no other audio track holds selected elements. */
    virtual bool IsMultiTrackElementsMove(const std::shared_ptr<SSeqTrackBase>& track) const;
    /** The live carrying drag's blocks may go into the target, as the drag asks the view controller. */
    bool IsValidInsertElements(SSeqTrack* target) const;
    /** Every track lane's move ends: the live gesture is aborted, and each lane's snap points are built again. */
    void CleanUpMoveElementsSameTrack();
    /** The group and audio lanes, in stack order. */
    std::vector<STrackItem*> GetTrackLanes() const;
    /** Every track lane selects the elements its rectangle meets and deselects the others. */
    virtual void SelectElementsInRect(const SRect& rect);
    /** A lane starts a rubber band at the point: a rubber-band drag begins; off, the pane's own live gesture aborts. */
    virtual void DrawSelectRect(bool on, const SPoint& anchor);
    /** The playhead follows a drag; negative times are ignored. */
    virtual void SetPlayheadPosElemDrag(const STime& time);
    /** A left press no lane takes deselects every element and starts a rubber band at the point. */
    bool OnLButtonDown(const SPoint& p, const SBitFlags& flags) override;
    /** The live gesture finishes (or, without one, the lane under the point gets the release); then the move state goes. */
    bool OnLButtonUp(const SPoint& p, const SBitFlags& flags) override;
    bool OnRButtonDown(const SPoint& p, const SBitFlags& flags) override;
    bool OnInvalidEvent(const SPoint& p) override;
    /** While a move that left its lane holds blocks the host keeps the drag events coming; else the items say. */
    bool ShouldScroll() const override;
    /**
        One step of a move or drag that may land on any lane: the lane under the point (x held
        at 0 or more) is asked to take the blocks. When none does and a drag from outside is
        set up, the blocks are previewed below the lowest lane at the pointer's time, snapped,
        with the playhead following; over an item that is no track lane that drag is refused.
    */
    virtual bool IsValidDropAtPos(const SPoint& p, const SBitFlags& flags);
    /** The rectangle of one previewed block below the lowest lane (63 rows) at the live drag's drop time; empty without one. */
    SRect GetMoveBlockRect(const SMoveTimes& record) const;
    /** Repaints the previewed blocks (the live drag's, or those given), one pixel wider on every side, when they are shown. */
    void InvalidateMovePosArea() const;
    void InvalidateMovePosArea(const SCarryingDrag& carry) const;
    /** The live drag previews its blocks below the lowest lane. */
    bool IsShowMoveBlocks() const;
    /** The pane's owner id in the project's snap manager; 0 until it registers. */
    unsigned long GetSnapID() const noexcept { return m_ulSnapID; }
    void SetSnapID(unsigned long id) noexcept { m_ulSnapID = id; }
    /** The live gesture aborts (its feedback goes with it) and the playhead stops following a drag; the shift-click anchor stays. */
    virtual void ClearLocalData();
    /** The live drag aborts first, so no drag keeps a lane that is gone. */
    std::unique_ptr<STimelineItem> RemoveItem(STimelineItem* item, bool destroy) override;
    void RemoveAll() override;

    /** The start of a shift-click range that may span lanes; x below 0 means none. */
    const SPoint& GetShiftClickAnchor() const noexcept { return m_ShiftClickAnchor; }
    void SetShiftClickAnchor(const SPoint& p) noexcept { m_ShiftClickAnchor = p; }
    /** Where the held block's start lands; none when unknown or without a carrying drag. */
    std::optional<STime> GetDropTime() const;

private:
    /** Calls act(lane) for every group and audio lane in stack order. */
    template <typename Act> void ForEachTrackLane(Act act) const;

    /** A block's rectangle below the lowest lane when the held block's start lands at the drop time. */
    SRect MoveBlockRectAt(const SMoveTimes& record, const std::optional<STime>& drop) const;

    bool m_bShowWave = true;
    SPoint m_ShiftClickAnchor{-1, -1};
    unsigned long m_ulSnapID = 0;
};
