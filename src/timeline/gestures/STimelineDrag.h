#pragma once
// One mouse gesture of the timeline, from the press to the release: a drag object is made by
// the hit test of a press, handed to its pane's drag manager and then receives every motion of
// the pressed component's mouse capture until the release finishes it or something aborts it
// (a second button, the pane dropping its rows, the document closing). The base owns what all
// gestures share: the press point and the modifier word of the last event, the move threshold
// a gesture must pass before it changes anything (each gesture gives its own distance and
// axes), the band of 100 px above and below a row that a drag follows, snapping through the
// project's snap manager and the question whether the host should auto-scroll.
//
// While it is live a drag is the one source of what the rows show of the gesture: a row or a
// pane never asks which kind of drag is live, it asks the drag what it shows on the row (its
// feedback, drawn in the row's front pass or over the pane's rows), whether it moves, holds or
// sizes the row's contents, which pointer the row shows and which row it carries elsewhere.

#include <optional>

#include "foundation/types/SBitFlags.h"
#include "foundation/types/SRect.h"
#include "foundation/time/STime.h"

namespace juce
{
class Component;
}
class SCarryingDrag;
class SDraw;
class SSnapMgr;
class STimelineItem;
class STimelineView;

class STimelineDrag
{
public:
    /** Which pointer distances count for the threshold. */
    enum class eAxes
    {
        kHorizontal,   // |dx| alone
        kVertical,     // |dy| alone
        kEither        // |dx| or |dy|
    };
    struct Threshold
    {
        long pixels = 0;   // 0: every motion passes
        eAxes axes = eAxes::kHorizontal;
    };

    /** The pointer over a row while a drag is live. */
    enum class eRowCursor
    {
        kRow,               // the row chooses, as without a drag
        kKeep,              // the pointer stays as it is
        kOpenHand,
        kResizeLeftRight,
        kResizeUpDown,
        kHidden
    };

    /** Pixels above a row's top and below its bottom within which a drag follows the pointer. */
    static constexpr long kBand = 100;
    /** The snapping tolerance, in pixels. */
    static constexpr long kSnapPixels = 6;

    explicit STimelineDrag(Threshold threshold) noexcept : m_Threshold(threshold) {}
    STimelineDrag(const STimelineDrag&) = delete;
    STimelineDrag& operator=(const STimelineDrag&) = delete;
    /** A drag is only dropped by its manager, which aborts it first when it is still live. */
    virtual ~STimelineDrag() = default;

    /** The press that made the drag. */
    void Start(const SPoint& p, const SBitFlags& flags);
    /**
        A pointer motion with the button held. Until the threshold is passed the gesture only
        sees OnBelowThreshold; the first motion past it is OnThresholdPassed, every later one
        OnMotion. Answers whether the gesture used the motion.
    */
    bool Motion(const SPoint& p, const SBitFlags& flags);
    /** The release: the gesture's one edit, when it made one. */
    void Finish(const SPoint& p, const SBitFlags& flags);
    /** Everything back to the state after the press; no edit is made. */
    void Abort();

    /** Started and neither finished nor aborted. */
    bool IsLive() const noexcept { return m_bStarted && !m_bEnded; }
    /** The threshold was passed. */
    bool IsPastThreshold() const noexcept { return m_bPastThreshold; }
    const SPoint& GetPressPoint() const noexcept { return m_Press; }
    /** The modifier word of the last event the drag received. */
    const SBitFlags& GetFlags() const noexcept { return m_Flags; }
    const Threshold& GetThreshold() const noexcept { return m_Threshold; }
    /**
        The row the press was on, which a second button or a cancelled event still reaches
        wherever the pointer is; null for a gesture of the pane itself.
    */
    virtual STimelineItem* GetItem() const noexcept { return nullptr; }
    /** Whether the host keeps drag events coming and scrolls at its border; past the threshold by default. */
    virtual bool WantsAutoScroll() const { return m_bPastThreshold; }
    /** The blocks the drag carries across the lanes, while it carries some; null by default. */
    virtual SCarryingDrag* GetCarrying() noexcept { return nullptr; }

    // ----- what rows and panes show of the live drag -----

    /**
        The gesture's feedback: on a row of the drag's pane, drawn in the row's front pass; with
        no row, over the pane's rows once they are all drawn. Nothing by default.
    */
    virtual void DrawFeedback(SDraw&, const STimelineItem*, const SRect&) const {}
    /** Contents of the row that the drag has taken up show at their moved place. */
    virtual bool IsMovingContentsOf(const STimelineItem&) const { return false; }
    /** The drag has taken up contents of the row, shown at their moved place or back at their own. */
    virtual bool IsHoldingContentsOf(const STimelineItem& row) const { return IsMovingContentsOf(row); }
    /** The drag sizes something of the row. */
    virtual bool IsSizingContentsOf(const STimelineItem&) const { return false; }
    /** The pointer the row shows at p while the drag is live; the row's own choice by default. */
    virtual eRowCursor GetRowCursor(const STimelineItem&, const SPoint&) const { return eRowCursor::kRow; }
    /** The row the drag carries to another place in its pane; none by default. */
    virtual STimelineItem* GetMovedItem() const noexcept { return nullptr; }
    /** Whether the drag keeps the row, so that the row's going ends it; the row it was pressed on by default. */
    virtual bool Holds(const STimelineItem& row) const { return GetItem() == &row; }
    /** A double click reached the drag's row while its press is held; nothing by default. */
    virtual void DoubleClicked() {}
    /** Sets the pointer on the host; false for kRow, which leaves it to the row. */
    static bool SetCursor(eRowCursor cursor, juce::Component* host);

    /** The threshold test against the press point (or the origin set by SetOrigin). */
    bool PassesThreshold(const SPoint& p) const;
    /** Whether y lies strictly inside the band around the rows from top, height high. */
    static bool InBand(long y, long top, long height) noexcept;
    /** Snapping is on when the auto-snap setting (the application's, else the preference) differs from Shift. */
    static bool IsSnapOn(const SBitFlags& flags);
    /**
        With snapping on, t becomes the time of the nearest snap point of the manager within
        6 px of the view's scale (the owner's own points excluded by the manager's rules);
        true then. Without a manager or a view nothing snaps.
    */
    static bool Snap(SSnapMgr* snaps, const STimelineView* view, unsigned long ownerID, const SBitFlags& flags,
                     STime& t);

protected:
    virtual void OnStart(const SPoint&) {}
    virtual bool OnBelowThreshold(const SPoint&) { return false; }
    /** By default the first motion past the threshold is a motion like the others. */
    virtual bool OnThresholdPassed(const SPoint& p) { return OnMotion(p); }
    virtual bool OnMotion(const SPoint& p) = 0;
    virtual void OnFinish(const SPoint& p) = 0;
    virtual void OnAbort() = 0;

    /** The threshold counts from this point instead of the press from now on. */
    void SetOrigin(const SPoint& p) noexcept { m_Origin = p; }

private:
    Threshold m_Threshold;
    SPoint m_Press;
    std::optional<SPoint> m_Origin;
    SBitFlags m_Flags;
    bool m_bStarted = false;
    bool m_bPastThreshold = false;
    bool m_bEnded = false;
};
