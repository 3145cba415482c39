#pragma once
// One horizontal row of a timeline pane: the ruler, the marker lane, a track header, a track
// lane, a column title. It knows its vertical place and height, draws itself in three passes
// (back, middle, front) through SDraw and receives the pane's mouse and key events with a flag
// that tells whether the event lies in its row.

#include "foundation/time/SRangeTime.h"
#include "foundation/types/SBitFlags.h"
#include "foundation/types/SColor.h"
#include "foundation/types/SRect.h"

class SDraw;
class STimelineDrag;
class STimelineView;

/** The kind of an item, as GetItemTagFromPoint answers it. */
enum eTimelineItemType : long
{
    kTimelineItemNone = 0,    ///< column titles, the store preview's lane, plain items
    kTimelineItemRuler = 1,
    kTimelineItemMarkers = 2,
    kTimelineItemGroup = 3,   ///< group track header and lane
    kTimelineItemAudio = 4    ///< audio track header and lane
};

/** A key passed through to the items; the framework does not interpret it. */
enum eKeyTypes : int
{
    kKeyOther = 0,
    kKeyLeftArrow,
    kKeyRightArrow,
    kKeyUpArrow,
    kKeyDownArrow,
    kKeyDelete,
    kKeyReturn,
    kKeyEscape,
    kKeySpace
};

class STimelineItem
{
public:
    /** The top given to a hidden item: far below every shown row. */
    static constexpr long kHiddenTop = 100000;

    STimelineItem() = default;
    STimelineItem(const STimelineItem&) = delete;
    STimelineItem& operator=(const STimelineItem&) = delete;
    virtual ~STimelineItem() = default;

    virtual void Initialize() {}
    /** Undoes what Initialize registered; true when the item may have changed its view's list. */
    virtual bool PreDestroy() { return false; }
    virtual void SetShow(bool shown) { m_bShown = shown; }
    virtual void SetHeight(long height) { m_lHeight = height; }
    virtual void SetTop(long top) { m_lTop = top; }
    /** height = bottom − top + 1. */
    virtual void SetBottom(long bottom) { SetHeight(bottom - m_lTop + 1); }
    virtual void DrawFront(SDraw&, const SRect&) const {}
    virtual void DrawMiddle(SDraw&, const SRect&) const {}
    /** Fills the whole row in the background colour, or erases it when it has none of its own. */
    virtual void DrawBack(SDraw& draw, const SRect& area) const;
    /**
        Whether the back pass paints every pixel of the item's rectangle (within the area drawn)
        in an opaque colour, so that whatever the view paints below is hidden. False unless an
        item knows.
    */
    virtual bool IsOpaque() const { return false; }
    /** The mouse handlers answer true when the item handled the event. */
    virtual bool OnLButtonDown(const SPoint&, const SBitFlags&, bool /*inside*/) { return false; }
    virtual bool OnLButtonUp(const SPoint&, const SBitFlags&, bool /*inside*/) { return false; }
    virtual bool OnLButtonDblClk(const SPoint&, const SBitFlags&, bool /*inside*/) { return false; }
    virtual bool OnRButtonDown(const SPoint&, const SBitFlags&, bool /*inside*/) { return false; }
    virtual bool OnRButtonUp(const SPoint&, const SBitFlags&, bool /*inside*/) { return false; }
    virtual bool OnMouseMove(const SPoint&, const SBitFlags&, bool /*inside*/) { return false; }
    virtual bool OnKeyDown(eKeyTypes, bool /*inside*/) { return false; }
    /** The current gesture is cancelled (for instance a release outside the view). */
    virtual bool OnInvalidEvent(const SPoint&, bool /*inside*/) { return false; }
    virtual void RefreshSnapPoints() {}
    virtual bool AdjustCursor(const SPoint&) { return false; }
    /** The live drag of the pane moves (or sizes) contents of the row; the drag answers. */
    virtual bool IsMovingContents() const;
    virtual bool IsSizingContents() const;
    /** A track's change-flag word (or a button's kind); whether the item handled it. */
    virtual bool NotifyChange(unsigned long) { return false; }

    /** When shown: the back, middle and front passes over the item's rectangle. */
    void Draw(SDraw& draw) const;
    /** When shown: the three passes over the given area. */
    void Draw(SDraw& draw, const SRect& area) const;

    /**
        The row: from the component's left across its width, from the top, height − 1 high, so
        the rectangle's bottom edge is the last row (shared with the next item). Left and width
        are 0 without a component.
    */
    SRect GetItemRect() const;
    /** The times' x positions over the row's height. */
    SRect RangeToRect(const SRangeTime& range) const;
    /** As RangeToRect, within the top and bottom margins. */
    SRect RangeToMargin(const SRangeTime& range) const;
    void Invalidate() const;
    void InvalidateRect(const SRect& rect) const;
    /** The view's PosToTime and TimeToPos; 0 without a view. */
    STime GetTime(long x) const;
    long GetPos(const STime& t) const;
    /** Whether y lies in the item's rows, top to top + height − 1. */
    bool IsInside(long y) const noexcept { return y >= m_lTop && y <= m_lTop + m_lHeight - 1; }

    long GetType() const noexcept { return m_lType; }
    STimelineView* GetView() const noexcept { return m_pView; }
    /** Set by the view that takes the item. */
    void SetView(STimelineView* view) noexcept { m_pView = view; }
    long GetTop() const noexcept { return m_lTop; }
    long GetHeight() const noexcept { return m_lHeight; }
    long GetTopMargin() const noexcept { return m_lTopMargin; }
    long GetBottomMargin() const noexcept { return m_lBottomMargin; }
    void SetTopMargin(long margin) noexcept { m_lTopMargin = margin; }
    void SetBottomMargin(long margin) noexcept { m_lBottomMargin = margin; }
    const SColor& GetBackgroundColor() const noexcept { return m_Background; }
    /** A red, green or blue of −1 means the row has no background of its own. */
    void SetBackgroundColor(const SColor& color) noexcept { m_Background = color; }
    bool IsShown() const noexcept { return m_bShown; }

    /** The live drag of the item's view; null without one (or without a view). */
    STimelineDrag* GetLiveDrag() const noexcept;
    /** The live drag when it was pressed on this item, else null. */
    STimelineDrag* GetOwnDrag() const noexcept;
    /** The live drag's feedback on this row, drawn over the clip; nothing without a drag. */
    void DrawDragFeedback(SDraw& draw, const SRect& clip) const;
    /** The pointer the live drag asks for at p over this row; false when it leaves the choice to the row. */
    bool AdjustDragCursor(const SPoint& p) const;

    /** Whether a colour says "no background of its own". */
    static bool HasNoBackground(const SColor& color) noexcept
    {
        return color.red == -1.0f || color.green == -1.0f || color.blue == -1.0f;
    }

protected:
    /** Set by a subclass's constructor. */
    void SetType(long type) noexcept { m_lType = type; }

private:
    long m_lType = kTimelineItemNone;
    STimelineView* m_pView = nullptr;
    long m_lTop = 0;
    long m_lHeight = 20;
    long m_lTopMargin = 0;
    long m_lBottomMargin = 0;
    SColor m_Background;
    bool m_bShown = true;
};
