#pragma once
// Moving the selected elements in time, from a press on a selected element's body. Past 5 px
// in either direction the move is set up once: when no other audio track holds selected
// elements it may leave its lane, and the lanes pane carries it (the lane under the pointer
// shows where the blocks would land; the release slides them within the lane, or moves them
// to the other lane, Alt copying either way); otherwise every lane moves its own selected
// elements by one common offset, shown while the pointer stays in the pressed lane's band,
// and the release slides them all in one step. A move whose press held no selected element
// does nothing. The drag keeps the records of every lane's moving blocks within the lanes,
// or of the blocks it carries across them, and does all of the move's arithmetic: the lanes
// only answer where a time lies, which elements they hold and what to repaint.

#include <optional>

#include "timeline/gestures/SCarryingDrag.h"
#include "timeline/gestures/SLaneDrag.h"
#include "timeline/lanes/SMoveTimes.h"

class SElementMoveDrag final : public SLaneDrag, public SCarryingDrag
{
public:
    static constexpr long kThreshold = 5;

    explicit SElementMoveDrag(STrackItem& lane);

    /** The move was set up to leave its lane; false before the set-up. */
    bool IsAcross() const noexcept { return m_bAcross; }
    /** The common offset of the last step of a move within the lanes; none before one. */
    const std::optional<STime>& GetOffset() const noexcept { return m_Offset; }
    /** The blocks the lane moves within the lanes; null when it moves none. */
    const SMoveRecords* GetLaneRecords(const STrackItem& lane) const;
    /** A move carries its blocks once it is set up to leave its lane; within the lanes each lane holds its own. */
    SCarryingDrag* GetCarrying() noexcept override { return IsMovingAcross() ? this : nullptr; }

    /** Within the lanes, each lane's old places shaded and its blocks where they show; across them, the carried blocks. */
    void DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const override;
    /** The pressed lane's blocks show at their moved place. */
    bool IsMovingContentsOf(const STimelineItem& row) const override;
    /** The open hand over every lane of a move across the lanes, and over each lane whose blocks move within them. */
    eRowCursor GetRowCursor(const STimelineItem& row, const SPoint& p) const override;
    /** The source lane's track may go into the target, as the view controller answers. */
    bool MayLandOn(SSeqTrack* target, const SQVRViewController& view) const override;
    /**
        The release of a move that left its lane, through the view controller: within the
        source lane a slide (Alt copies), onto another lane a move (Alt copies); false when it
        has nowhere to land.
    */
    bool Land(const SPoint& p) override;

protected:
    void Step(const SPoint& p, bool first, STime& time) override;
    void OnFinish(const SPoint& p) override;
    void OnAbort() override;

private:
    void SetUp(STime& time);
    /**
        The records of the pressed lane's selected elements, with their inner snap times; the
        one under the press x is held and gives the grab offset. False, with nothing kept, when
        no selected element lies under the press.
    */
    bool TakeUpPressed(SMoveRecords& records, STime& time);
    /** The records of another lane's selected elements; the first is held. Nothing on a locked track. */
    void TakeUpOther(STrackItem& lane, SMoveRecords& records);
    /** One step within the lanes: every lane's blocks shown at the common offset, or back at their places outside the band. */
    void StepWithin(const SPoint& p, STime& time);
    /** The common offset at the pointer, every lane's blocks placed and repainted; none without a held block. */
    std::optional<STime> PlaceWithin(const SPoint& p, STime& time);
    /** Every lane repaints its blocks where they show and lets its move go. */
    void ReleaseLanes();
    void FinishWithin(const SPoint& p);
    void FinishAcross(const SPoint& p);


    bool m_bSetUp = false;
    bool m_bInert = false;
    bool m_bAcross = false;
    long m_lGrab = 0;
    std::optional<STime> m_Offset;
    SLaneMoveRecords m_Moves;
};
