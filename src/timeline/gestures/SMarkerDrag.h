#pragma once
// Dragging the selected markers of the marker lane, from a press on a marker: more than 4 px
// sideways sets the drag up (the press must lie on a selected marker's flag), the flags then
// follow the pointer (snapped to the playhead's ghost, the reference video's end or their own
// start) while it stays in the lane's band and show at their places beyond it; the playhead
// follows the held marker. The release moves the markers by the offset in one step. The drag
// keeps the records of the moving markers and does the move's arithmetic on the lane's
// geometry; while it is live it draws them on the lane with the lane's flags.

#include <optional>

#include "timeline/gestures/STimelineDrag.h"
#include "timeline/lanes/SMoveTimes.h"

class SElementsMarkersItem;

class SMarkerDrag final : public STimelineDrag
{
public:
    /** More than 4 px: a threshold of 5. */
    static constexpr long kThreshold = 5;

    explicit SMarkerDrag(SElementsMarkersItem& lane) noexcept
        : STimelineDrag({kThreshold, eAxes::kHorizontal}), m_Lane(lane)
    {
    }

    SElementsMarkersItem& GetLane() const noexcept { return m_Lane; }
    STimelineItem* GetItem() const noexcept override;
    /** The offset of the last step; none before one. */
    const std::optional<STime>& GetOffset() const noexcept { return m_Offset; }
    /** The moving markers; empty until the threshold sets them up. */
    const SMoveRecords& GetCarried() const noexcept { return m_Carried; }

    bool IsMovingContentsOf(const STimelineItem& row) const override;
    bool IsHoldingContentsOf(const STimelineItem& row) const override;
    /** On its lane, the carried markers where they show. */
    void DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const override;

protected:
    bool OnThresholdPassed(const SPoint& p) override;
    bool OnMotion(const SPoint& p) override;
    void OnFinish(const SPoint& p) override;
    void OnAbort() override;

private:
    /** A time of 0 or more moves the playhead with the drag. */
    bool Follow(const STime& t, bool answer) const;
    /** The records of the selected markers; the one whose flag lies under the press is held and gives the grab. */
    bool TakeUp(STime& t);
    /** One step: in the lane's band the markers follow the pointer, beyond it they show at their places. */
    bool Step(const SPoint& p, STime& t);
    /** The markers placed where the pointer puts the held one (snapped, never before the timeline); whether they moved. */
    bool Place(const SPoint& p, STime& t);
    /** Snapping to the lane's own points: the reference video's end, then the held marker's own start. */
    bool SnapToLane(STime& t) const;
    /** The flags repainted where they show, and with a marker press the playhead state given back. */
    void LetGo();

    SElementsMarkersItem& m_Lane;
    bool m_bInert = false;
    long m_lGrab = 0;
    std::optional<STime> m_Offset;
    SMoveRecords m_Carried;
};
