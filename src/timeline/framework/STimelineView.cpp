/*
 * Owns an ordered stack of items, draws those that meet a clip and passes events to them. Mouse
 * events go to the item under the pointer or to the live drag, while keys go down the list until
 * one item takes them. A handler may remove items, its own included, so each event runs inside a
 * DispatchScope and removed items wait in m_Retired until no dispatch and no drag call is running.
 * Insertion only places an item in the list; ArrangeItems must run afterwards to give it its rows.
 * List order therefore settles stacking, drawing and hit testing alike.
 */
#include "timeline/framework/STimelineView.h"

#include <algorithm>

#include "ui/draw/SDraw.h"

// Marks, for its lifetime, that an event is being handed out. Scopes nest when a handler causes
// another event on the same view, and only the end of the outermost one lets removed items be
// deleted.
class STimelineView::DispatchScope
{
public:
    explicit DispatchScope(STimelineView& view) : m_View(view) { ++m_View.m_iDispatchDepth; }
    ~DispatchScope()
    {
        // The count must fall before FreeRetired is called, which returns at once while it is
        // above zero.
        --m_View.m_iDispatchDepth;
        m_View.FreeRetired();
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    STimelineView& m_View;
};

STimelineView::STimelineView()
{
    // A drag's call can also run outside any dispatch, where no scope's end would sweep the list.
    // Inside a dispatch this callback does nothing, and the scope deletes the items later.
    m_Drags.SetOnCallsDone([this] { FreeRetired(); });
}

void STimelineView::FreeRetired()
{
    // Both kinds of call must be over: code of a waiting item may still be on the stack in either
    // one.
    if (m_iDispatchDepth > 0 || m_Drags.IsInCall() || m_Retired.empty())
        return;
    // Deleted outside the list, so an item's destructor never meets a half-changed list.
    auto retired = std::move(m_Retired);
    // A moved-from vector is only promised to be valid, not empty, so it is cleared before
    // destructors can lead back here.
    m_Retired.clear();
    for (auto& item : retired)
        item.reset();
}

STimelineView::~STimelineView()
{
    // A gesture still live ends while its items are there.
    m_Drags.Abort();
    // Resetting one by one fixes the order of deletion to list order, which a vector's own clear
    // does not promise.
    for (auto& item : m_Items)
        item.reset();
    m_Items.clear();
    m_Retired.clear();
}

void STimelineView::Dispose(std::unique_ptr<STimelineItem> item)
{
    if (!item)
        return;
    // The same test as in FreeRetired: whatever is kept here is deleted there once both conditions
    // have ended.
    if (m_iDispatchDepth > 0 || m_Drags.IsInCall())
        m_Retired.push_back(std::move(item));
    else
        item.reset();
}

std::unique_ptr<STimelineItem> STimelineView::RemoveItem(STimelineItem* item, bool destroy)
{
    // Null needs its own test because GetItemPos answers −1 for it, which would pass as a position
    // below the count. An item that is not in the list gets the count and is turned away by the
    // second test.
    if (item == nullptr || GetItemPos(item) >= GetItemCount())
        return nullptr;
    // The live gesture may belong to the item: it ends before the item goes.
    m_Drags.Abort();
    if (destroy)
        item->PreDestroy();
    // PreDestroy may have changed the list; find the item again.
    const auto it = std::find_if(m_Items.begin(), m_Items.end(), [item](const auto& p) { return p.get() == item; });
    if (it == m_Items.end())
        return nullptr;
    // The pointer leaves its slot before the erase, so the erase drops an empty slot and the
    // item's destructor runs under Dispose's rules, with the list already whole again.
    std::unique_ptr<STimelineItem> taken = std::move(*it);
    m_Items.erase(it);
    if (!destroy)
        return taken;
    Dispose(std::move(taken));
    return nullptr;
}

void STimelineView::PreDestroy()
{
    // Walks by index and reads the size anew each turn, since an item's PreDestroy may change the
    // list. With A, B, C and i = 1, if B removes A, B is now at 0 and i becomes 1, which is C. If
    // B removes itself, its position equals the count, i stays 1 and that is again C.
    size_t i = 0;
    while (i < m_Items.size())
    {
        STimelineItem* item = m_Items[i].get();
        if (item->PreDestroy())
        {
            // The item may have moved or removed items: go on after wherever it is now.
            const long pos = GetItemPos(item);
            if (pos < GetItemCount())
                i = static_cast<size_t>(pos) + 1;
        }
        else
        {
            ++i;
        }
    }
}

void STimelineView::RemoveAll()
{
    // The order matters: the drag ends while its items exist, PreDestroy runs with the items still
    // listed, and the list is emptied before the first deletion, so a destructor that asks the
    // view finds no items.
    m_Drags.Abort();
    PreDestroy();
    auto items = std::move(m_Items);
    m_Items.clear();
    for (auto& item : items)
        Dispose(std::move(item));
}

long STimelineView::GetTimelineHeight() const
{
    // Heights of 20 and 30 give 50, although ArrangeItems lets the two share a row and they span
    // only 49.
    long height = 0;
    for (const auto& item : m_Items)
        if (item->IsShown())
            height += item->GetHeight();
    return height;
}

void STimelineView::Draw(SDraw& draw) const
{
    Draw(draw, GetViewRect());
}

void STimelineView::Draw(SDraw& draw, const SRect& clip) const
{
    // The background only where no opaque item hides it: the rows above, between and below
    // them. A lanes pane is one such item on another, and a header column one such header on
    // another; painting it all first doubled the fill. Only the rows in the clip ask an item
    // whether it is opaque.
    const long clipTop = std::min(clip.Top(), clip.Bottom());
    const long clipBottom = std::max(clip.Top(), clip.Bottom());
    // The first row not yet filled or hidden by an opaque item. For a clip from 0 to 100 and
    // opaque items at 0 to 40 and 39 to 80, it goes 0, 40, 80, and only 80 to 100 is filled. It
    // moves on only past filled or hidden rows, so items out of vertical order cost extra fill but
    // leave no gap.
    long uncovered = clipTop;
    const auto background = [&](long top, long bottom) {
        if (top < bottom)
            DrawBackground(draw, SRect(clip.Left(), top, clip.Right(), bottom));
    };
    for (const auto& item : m_Items)
    {
        if (!item->IsShown())
            continue;
        const SRect rect = item->GetItemRect();
        if (rect.Left() > clip.Left() || rect.Right() < clip.Right())
            continue;   // the clip reaches past the row's sides
        const long top = std::max(rect.Top(), uncovered);
        const long bottom = std::min(rect.Bottom(), clipBottom);
        if (top >= bottom || !item->IsOpaque())
            continue;
        background(uncovered, top);
        uncovered = bottom;
    }
    // Fills what is left below the last opaque item. The background must be finished before the
    // loop below draws the first item, or it would paint over it.
    background(uncovered, clipBottom);
    // Most items of a tall stack lie above or below the clip: their rows tell so before any
    // rectangle is made. The test is the vertical half of the rectangles' intersection.
    SRect area;
    for (const auto& item : m_Items)
    {
        const long first = item->GetTop();
        const long last = first + item->GetHeight() - 1;
        // The max and min put the two rows in order for a height of 0, where last comes before
        // first.
        if (std::max(first, last) <= clipTop || std::min(first, last) >= clipBottom)
            continue;
        if (clip.Intersect(item->GetItemRect(), area))
            item->Draw(draw, area);
    }
}

void STimelineView::RefreshTimeline(SDraw& draw) const
{
    // No item is asked whether it is opaque here: the whole rectangle is filled and then drawn
    // over.
    DrawBackground(draw, GetViewRect());
    for (const auto& item : m_Items)
        RefreshItem(draw, item.get());
}

void STimelineView::RefreshItem(SDraw& draw, const STimelineItem* item) const
{
    if (item != nullptr)
        item->Draw(draw);
}

void STimelineView::DrawBackground(SDraw& draw, const SRect& area) const
{
    if (!STimelineItem::HasNoBackground(m_Background))
        draw.DrawBox(area, m_Background);
}

// Only the point's y counts; an x beside the item's rectangle still finds it.
STimelineItem* STimelineView::GetItemUnderPoint(const SPoint& p) const
{
    // Two neighbours share a row; the later one is drawn over it, so it is the one under the mouse.
    for (auto it = m_Items.rbegin(); it != m_Items.rend(); ++it)
        if ((*it)->IsShown() && (*it)->IsInside(p.y))
            return it->get();
    return nullptr;
}

STimelineItem* STimelineView::DragRowBesides(const STimelineItem* under) const
{
    const STimelineDrag* drag = m_Drags.GetActive();
    STimelineItem* row = drag != nullptr ? drag->GetItem() : nullptr;
    // When the drag's row is also the item under the point, null is answered, so that item gets
    // the event once and not twice.
    return row != under ? row : nullptr;
}

bool STimelineView::DispatchButton(eMouse kind, const SPoint& p, const SBitFlags& flags)
{
    // Opened before any handler runs, so an item removed by its own handler stays alive until this
    // method returns.
    DispatchScope scope(*this);
    if (kind == eMouse::kLUp && m_Drags.IsActive())
        return m_Drags.Finish(p, flags);
    // A new press starts afresh: a note of an earlier abort must not swallow the release that
    // belongs to this press.
    if (kind == eMouse::kLDown)
        m_Drags.ForgetAbort();
    else if (kind == eMouse::kLUp && m_Drags.WasAborted())
    {
        // The press's gesture was aborted (a second button, Escape, the focus gone): its
        // release does nothing.
        m_Drags.ForgetAbort();
        return false;
    }
    STimelineItem* under = GetItemUnderPoint(p);
    // Remembered to notice handlers that add or remove items. After such a change the item found
    // above may no longer be in the list.
    const size_t count = m_Items.size();
    if (kind == eMouse::kRDown)
        if (STimelineItem* row = DragRowBesides(under))
        {
            row->OnRButtonDown(p, flags, false);
            if (m_Items.size() != count)
                return false;
        }
    if (under == nullptr)
        return false;
    bool answer = false;
    switch (kind)
    {
    case eMouse::kLDown: answer = under->OnLButtonDown(p, flags, true); break;
    case eMouse::kLUp: answer = under->OnLButtonUp(p, flags, true); break;
    case eMouse::kLDblClk: answer = under->OnLButtonDblClk(p, flags, true); break;
    case eMouse::kRDown: answer = under->OnRButtonDown(p, flags, true); break;
    case eMouse::kRUp: answer = under->OnRButtonUp(p, flags, true); break;
    }
    // The answer is dropped when the count changed, even if the handler took the event.
    return m_Items.size() == count && answer;
}

bool STimelineView::OnLButtonDown(const SPoint& p, const SBitFlags& flags)
{
    return DispatchButton(eMouse::kLDown, p, flags);
}

bool STimelineView::OnLButtonUp(const SPoint& p, const SBitFlags& flags)
{
    return DispatchButton(eMouse::kLUp, p, flags);
}

bool STimelineView::OnLButtonDblClk(const SPoint& p, const SBitFlags& flags)
{
    return DispatchButton(eMouse::kLDblClk, p, flags);
}

bool STimelineView::OnRButtonDown(const SPoint& p, const SBitFlags& flags)
{
    return DispatchButton(eMouse::kRDown, p, flags);
}

bool STimelineView::OnRButtonUp(const SPoint& p, const SBitFlags& flags)
{
    return DispatchButton(eMouse::kRUp, p, flags);
}

bool STimelineView::OnInvalidEvent(const SPoint& p)
{
    DispatchScope scope(*this);
    STimelineItem* under = GetItemUnderPoint(p);
    const size_t count = m_Items.size();
    if (STimelineItem* row = DragRowBesides(under))
    {
        row->OnInvalidEvent(p, false);
        if (m_Items.size() != count)
            return false;
    }
    if (under == nullptr)
        return false;
    const bool answer = under->OnInvalidEvent(p, true);
    return m_Items.size() == count && answer;
}

bool STimelineView::OnMouseMove(const SPoint& p, const SBitFlags& flags)
{
    DispatchScope scope(*this);
    // The pressed component's capture brings every motion of a press here: the drag takes it.
    if (m_Drags.IsActive())
        return m_Drags.Motion(p, flags);
    STimelineItem* under = GetItemUnderPoint(p);
    return under != nullptr && under->OnMouseMove(p, flags, true);
}

bool STimelineView::OnKeyDown(eKeyTypes key)
{
    DispatchScope scope(*this);
    // Uses an index and rereads the size because a handler that declines the key may still have
    // changed the list, which would make iterators stale.
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i]->OnKeyDown(key, true))
            return true;
    return false;
}

bool STimelineView::IsMovingContents() const
{
    return std::any_of(m_Items.begin(), m_Items.end(), [](const auto& item) { return item->IsMovingContents(); });
}

bool STimelineView::ShouldScroll() const
{
    return std::any_of(m_Items.begin(), m_Items.end(),
                       [](const auto& item) { return item->IsMovingContents() || item->IsSizingContents(); });
}

// Every insertion ends here. The item learns its view before it enters the list, and an index
// beyond the end is cut to the end: 9 in a list of 3 becomes 3.
bool STimelineView::Insert(size_t index, std::unique_ptr<STimelineItem> item)
{
    if (!item)
        return false;
    item->SetView(this);
    m_Items.insert(m_Items.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_Items.size())), std::move(item));
    return true;
}

STimelineItem* STimelineView::AddItem(std::unique_ptr<STimelineItem> item)
{
    // Taken before the move, which leaves the unique_ptr empty. For null, Insert refuses and null
    // is answered.
    STimelineItem* raw = item.get();
    Insert(m_Items.size(), std::move(item));
    return raw;
}

bool STimelineView::InsertAfter(const STimelineItem* anchor, std::unique_ptr<STimelineItem> item)
{
    const long pos = GetItemPos(anchor);
    // A null anchor (−1) and an unknown one (the count) both fall through to the end. An anchor at
    // 1 in a list of 3 gives 2 here and 1 in InsertBefore.
    const size_t index = pos >= 0 && pos < GetItemCount() ? static_cast<size_t>(pos) + 1 : m_Items.size();
    return Insert(index, std::move(item));
}

bool STimelineView::InsertBefore(const STimelineItem* anchor, std::unique_ptr<STimelineItem> item)
{
    const long pos = GetItemPos(anchor);
    const size_t index = pos >= 0 && pos < GetItemCount() ? static_cast<size_t>(pos) : m_Items.size();
    return Insert(index, std::move(item));
}

bool STimelineView::InsertAt(long index, std::unique_ptr<STimelineItem> item)
{
    const size_t at = index >= 0 && index < GetItemCount() ? static_cast<size_t>(index) : m_Items.size();
    return Insert(at, std::move(item));
}

bool STimelineView::InsertFirst(std::unique_ptr<STimelineItem> item)
{
    return Insert(0, std::move(item));
}

void STimelineView::InitializeItem(STimelineItem* item)
{
    if (item != nullptr && GetItemPos(item) < GetItemCount())
        item->Initialize();
}

// Shown items with heights 20, 30 and 10 get the tops 0, 19 and 48. A hidden item does not move y,
// so its neighbours close up.
void STimelineView::ArrangeItems()
{
    long y = 0;
    for (const auto& item : m_Items)
    {
        if (item->IsShown())
        {
            item->SetTop(y);
            // Goes by the top the item reports back, not by the value handed to it.
            y = item->GetTop() + item->GetHeight() - 1;
        }
        else
        {
            item->SetTop(STimelineItem::kHiddenTop);
        }
    }
}

void STimelineView::InvalidateItem(const STimelineItem* item) const
{
    if (item != nullptr)
        Invalidate(item->GetItemRect());
}

// Searches forward and does not ask whether an item is shown, unlike GetItemUnderPoint. On row 19,
// shared by items with tops 0 and 19, this finds the first and the other finds the second.
STimelineItem* STimelineView::GetItemFromPoint(const SPoint& p) const
{
    for (const auto& item : m_Items)
        if (item->IsInside(p.y))
            return item.get();
    return nullptr;
}

STimelineItem* STimelineView::GetItemFromPos(long index) const
{
    return index >= 0 && index < GetItemCount() ? m_Items[static_cast<size_t>(index)].get() : nullptr;
}

// The pointer is only compared and never followed, so PreDestroy can ask about an item that may
// have left the list. Callers must test the answer against the count, not just for −1.
long STimelineView::GetItemPos(const STimelineItem* item) const
{
    if (item == nullptr)
        return -1;
    const auto it = std::find_if(m_Items.begin(), m_Items.end(), [item](const auto& p) { return p.get() == item; });
    return static_cast<long>(it - m_Items.begin());
}

long STimelineView::VisibleLeft() const
{
    const juce::Viewport* viewport = GetViewport();
    return viewport != nullptr ? viewport->getViewPositionX() : 0;
}

long STimelineView::VisibleWidth() const
{
    if (const juce::Viewport* viewport = GetViewport())
        return viewport->getViewWidth();
    const juce::Component* component = GetComponent();
    return component != nullptr ? component->getWidth() : 0;
}

long STimelineView::GetPosPositionInView(long x) const
{
    if (GetComponent() == nullptr)
        return -1;
    const long relative = x - VisibleLeft();
    // Both edges count as visible. With a left edge of 100 and a width of 300, x = 150 gives 50
    // and x = 400 gives 300, while 99 and 401 give −1.
    return relative >= 0 && relative <= VisibleWidth() ? relative : -1;
}

bool STimelineView::IsPosInView(long x) const
{
    return GetPosPositionInView(x) != -1;
}

bool STimelineView::IsStartInView() const
{
    return IsPosInView(0);
}

bool STimelineView::IsEndInView() const
{
    if (GetComponent() == nullptr)
        return false;
    // The scroll position plays no part: a range of 800 pixels in a width of 600 answers false
    // even when scrolled to its end.
    return TimeToPixels(GetMaxRange().GetLength()) <= VisibleWidth();
}
