#pragma once
// A drawing view and a drawing scale in one, owning a vertical stack of timeline items: it
// draws them, hands them the mouse and key events of its host and stacks them so that each
// shown item begins on the last row of the one before. It also holds the one live gesture of
// its items (the drag manager): a pane that lets its items start drags feeds it the motions and
// the release and aborts it before the drag's items or the pane itself go.

#include <memory>
#include <vector>

#include "foundation/types/SBitFlags.h"
#include "foundation/types/SColor.h"
#include "timeline/framework/SDrawingScale.h"
#include "timeline/framework/SDrawingView.h"
#include "timeline/framework/STimelineItem.h"
#include "timeline/gestures/STimelineDragManager.h"

class SDraw;

class STimelineView : public SDrawingView, public SDrawingScale
{
public:
    STimelineView();
    /** Deletes the items still in the list, in list order. */
    ~STimelineView() override;

    virtual void Initialize() {}
    /**
        Takes the item out of the list. With destroy, its PreDestroy runs first and it is
        deleted (the answer is empty); without, the caller receives it (empty when it was not
        in the list). An item removed while the view is handing out an event lives until the
        event has been handed out, so a handler may remove its own item.
    */
    virtual std::unique_ptr<STimelineItem> RemoveItem(STimelineItem* item, bool destroy);
    /** PreDestroy, then every item deleted. */
    virtual void RemoveAll();
    /** The sum of the shown items' heights (shared rows counted twice). */
    virtual long GetTimelineHeight() const;
    /** Draw over the view rectangle. */
    virtual void Draw(SDraw& draw) const;
    /** The background over the clip, then each item that meets it, in list order, over the overlap. */
    virtual void Draw(SDraw& draw, const SRect& clip) const;
    /** The background over the view rectangle and every item whole. */
    virtual void RefreshTimeline(SDraw& draw) const;
    virtual void RefreshItem(SDraw& draw, const STimelineItem* item) const;
    /** Fills the area unless the background has a −1 component. */
    virtual void DrawBackground(SDraw& draw, const SRect& area) const;
    /**
        Mouse dispatch: the press, double click and right release go to the item under the
        point (the later one on a row two items share) and answer its answer, or false when
        none lies there. While a drag is live its release goes to the drag alone, and the
        release of a press whose drag was aborted goes nowhere; a right press
        also reaches the row the drag was pressed on first (told the point is not its own),
        which ends the gesture. When a handler changes the number of items, no other item is
        asked and the answer is false.
    */
    virtual bool OnLButtonDown(const SPoint& p, const SBitFlags& flags);
    virtual bool OnLButtonUp(const SPoint& p, const SBitFlags& flags);
    virtual bool OnLButtonDblClk(const SPoint& p, const SBitFlags& flags);
    virtual bool OnRButtonDown(const SPoint& p, const SBitFlags& flags);
    virtual bool OnRButtonUp(const SPoint& p, const SBitFlags& flags);
    /** To the live drag alone while there is one (true), else to the item under the point. */
    virtual bool OnMouseMove(const SPoint& p, const SBitFlags& flags);
    /** Items in order until one takes the key. */
    virtual bool OnKeyDown(eKeyTypes key);
    /** As a right press: the live drag's row, then the item under the point. */
    virtual bool OnInvalidEvent(const SPoint& p);
    virtual void DisplayStripMessage(const SString&) {}
    virtual void ClearStripMessage() {}
    virtual bool IsMovingContents() const;
    /** Whether an item is moving or sizing contents. */
    virtual bool ShouldScroll() const;
    virtual bool AdjustCursor(const SPoint&) { return false; }
    /** Each item's PreDestroy in list order; an item that answers true may have changed the list. */
    virtual void PreDestroy();

    /** Appends the item (null is ignored) and becomes its view; answers the item. */
    STimelineItem* AddItem(std::unique_ptr<STimelineItem> item);
    /** Next to the anchor, or at the end when the anchor is not in the list; false for null. */
    bool InsertAfter(const STimelineItem* anchor, std::unique_ptr<STimelineItem> item);
    bool InsertBefore(const STimelineItem* anchor, std::unique_ptr<STimelineItem> item);
    /** At the index when it lies from 0 to count − 1, otherwise at the end; false for null. */
    bool InsertAt(long index, std::unique_ptr<STimelineItem> item);
    bool InsertFirst(std::unique_ptr<STimelineItem> item);
    /** The item's Initialize when it is in the list. */
    void InitializeItem(STimelineItem* item);
    /** Stacks the shown items from y = 0, each sharing its first row with the last row of the one before. */
    void ArrangeItems();
    void InvalidateItem(const STimelineItem* item) const;
    /** The first item whose rows hold the point's y; null when none. */
    STimelineItem* GetItemFromPoint(const SPoint& p) const;
    /**
        The item the mouse events at the point go to: the last shown item whose rows hold the
        point's y (of two sharing a row, the one drawn over it); null when none.
    */
    STimelineItem* GetItemUnderPoint(const SPoint& p) const;
    STimelineItem* GetItemFromPos(long index) const;
    /** The item's index; −1 for null, the count when it is not in the list. */
    long GetItemPos(const STimelineItem* item) const;
    long GetItemCount() const noexcept { return static_cast<long>(m_Items.size()); }
    /**
        x relative to the left edge of the visible part of the surface when it lies from 0 to
        the visible width, else −1 (and always −1 without a component). Without a viewport the
        whole component is visible.
    */
    long GetPosPositionInView(long x) const;
    bool IsPosInView(long x) const;
    bool IsStartInView() const;
    /** Whether the maximum range is no wider than the visible width. */
    bool IsEndInView() const;

    /** The view's one live gesture. */
    STimelineDragManager& GetDrags() noexcept { return m_Drags; }
    const STimelineDragManager& GetDrags() const noexcept { return m_Drags; }

    const SColor& GetBackgroundColor() const noexcept { return m_Background; }
    void SetBackgroundColor(const SColor& color) noexcept { m_Background = color; }

private:
    enum class eMouse
    {
        kLDown,
        kLUp,
        kLDblClk,
        kRDown,
        kRUp
    };

    long VisibleLeft() const;
    long VisibleWidth() const;
    bool DispatchButton(eMouse kind, const SPoint& p, const SBitFlags& flags);
    /** The live drag's row when it is not the one given, else null. */
    STimelineItem* DragRowBesides(const STimelineItem* under) const;
    bool Insert(size_t index, std::unique_ptr<STimelineItem> item);
    /** Deletes the item now, or when the event being handed out or the drag's call is done. */
    void Dispose(std::unique_ptr<STimelineItem> item);
    /** Deletes the items kept by Dispose, once no event hand-out and no drag call runs. */
    void FreeRetired();

    /** Counts nested event hand-outs; items removed meanwhile (or in a drag's call) wait in m_Retired. */
    class DispatchScope;

    std::vector<std::unique_ptr<STimelineItem>> m_Items;
    SColor m_Background;
    int m_iDispatchDepth = 0;
    std::vector<std::unique_ptr<STimelineItem>> m_Retired;
    /** After the items, so it goes first: a pane aborts its drag itself while it is whole. */
    STimelineDragManager m_Drags;
};
