#pragma once
// The master marker lane under the ruler: the markers of the project's master marker track as
// flags with their names, selected by click, Ctrl-click and Shift-click, dragged together with
// their own snapping, added by a Ctrl-double-click. Every marker time is a snap point of the
// project; the reference video's range shows as a checkerboard and the end of the scoring
// range as a box. Every change goes through the view controller.

#include <deque>
#include <optional>
#include <memory>

#include "foundation/time/STime.h"
#include "sequence/elements/SElementBase.h"
#include "timeline/framework/STimelineImage.h"
#include "timeline/framework/STimelineItem.h"
#include "timeline/gestures/STimelineDrag.h"
#include "timeline/lanes/SMoveTimes.h"

class SProjectData;
class SSnapMgr;
class SQVRProjectController;
class SQVRViewController;
class SSeqTrackBase;
class SSeqTrackEdit;

class SElementsMarkersItem : public STimelineItem
{
    // The drag of the selected markers: the press's hit test starts it; it does its own
    // arithmetic on the lane's geometry, draws its feedback with the lane's flags and ends in
    // one view-controller call.
    friend class SMarkerDrag;

public:
    static constexpr long kHeight = 16;
    /** The flag picture's width; it starts 6 px left of the marker's x. */
    static constexpr long kFlagWidth = 12;
    static constexpr long kFlagLeft = 6;
    /** The name's width right of the flag. */
    static constexpr long kNameWidth = 53;
    /** The snapping distance of a marker drag: the one every drag uses. */
    static constexpr long kSnapPixels = STimelineDrag::kSnapPixels;
    static constexpr long kMarkerSnapKind = 1;

    SElementsMarkersItem(SQVRProjectController* controller, std::shared_ptr<SSeqTrackBase> markerTrack);
    ~SElementsMarkersItem() override;

    /** The project's master marker track as its parent holds it; empty when there is none. */
    static std::shared_ptr<SSeqTrackBase> MasterMarkerTrack(const SProjectData* project);

    /** Registers the snap owner (the marker track) and publishes the markers' times. */
    void Initialize() override;
    bool PreDestroy() override;
    /** One snap point per marker; then message 20 with −1 so that snapping users look again. */
    void RefreshSnapPoints() override;
    /** Whether a flag covers the time's x in the middle row of the lane. */
    bool MarkerExistsAt(const STime& t) const;
    /** Returns whether the change concerned the lane. */
    bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags);
    void OnRefVideoChanged();

    bool AdjustCursor(const SPoint& p) override;
    void DrawBack(SDraw& draw, const SRect& area) const override;
    void DrawFront(SDraw& draw, const SRect& area) const override;
    bool OnLButtonDown(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnMouseMove(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnLButtonUp(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnLButtonDblClk(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnRButtonDown(const SPoint& p, const SBitFlags& flags, bool inside) override;
    /** Ends a drag: the lane's live marker drag is aborted, which repaints and gives the playhead back. */
    void CleanUpMoveElementsSameTrack();

    // ----- geometry -----

    void GetImageRect(const STime& t, SRect& rect) const;
    void GetTextRect(const SRect& image, SRect& rect) const;
    /** The flag of a marker at the time, widened by a pixel each side: what its repaint covers. */
    SRect FlagArea(const STime& t) const;
    /** The marker's type (0 when the element is no marker). */
    static long TypeOf(const SElementBase& marker);
    /** The project's snap manager and the lane's owner id in it; null and 0 without a project. */
    SSnapMgr* GetSnapMgr() const;
    unsigned long GetSnapID() const noexcept { return m_ulSnapID; }

    const std::shared_ptr<SSeqTrackBase>& GetMarkerTrack() const noexcept { return m_MarkerTrack; }
    /** The live drag has taken up the lane's markers. */
    bool IsDragging() const;
    /** The live gesture of the pane is this lane's marker drag. */
    bool IsTracking() const;
    long GetRangeAnchorX() const noexcept { return m_lRangeAnchorX; }

private:
    SSeqTrackEdit* GetEditTrack() const;
    SQVRViewController* GetViewController() const;
    /** The lane's bottom line. */
    long Baseline() const { return GetTop() + GetHeight() - GetBottomMargin() - 1; }
    SElementPtr MarkerAt(const SPoint& p) const;
    /** The three presses answer whether they pressed a marker, from which a drag may follow. */
    bool ProcessControlKey(const SPoint& p);
    bool ProcessShiftKey(const SPoint& p);
    bool ProcessKey(const SPoint& p, bool left);
    bool InBand(const SPoint& p) const;
    void DrawMarker(SDraw& draw, long type, bool selected, const SRect& area, const SRect& rect, bool moving) const;
    /** Takes the project's master marker track again. */
    void RetakeMarkerTrack();

    STimelineImage m_MarkerSelected{"MarkerSelected"};
    STimelineImage m_MarkerUnselected{"MarkerUnselected"};
    STimelineImage m_MarkerGhost{"MarkerGhost"};
    unsigned long m_ulSnapID = 0;
    SQVRProjectController* m_pProjectController;
    std::shared_ptr<SSeqTrackBase> m_MarkerTrack;
    long m_lRangeAnchorX = -1;
};
