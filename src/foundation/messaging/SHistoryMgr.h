#pragma once

#include <list>
#include <memory>

/** The base of the items a history keeps; the history owns and deletes them. */
class SHistoryItem
{
public:
    virtual ~SHistoryItem() = default;
};

/**
 * A bounded back-and-forward list of history items, oldest first, with a current position.
 * No current item means the user is at the live state after the newest item; stepping back
 * from there makes the newest item current. Adding an item while stepping through the history
 * drops the current item and everything newer, as a browser's history does. Main thread only.
 */
class SHistoryMgr
{
public:
    /** The number of items a history keeps unless a subclass sets another maximum. */
    static constexpr unsigned long kulDefaultMaximumNumberItems = 20;

    SHistoryMgr() = default;
    SHistoryMgr(const SHistoryMgr&) = delete;
    SHistoryMgr& operator=(const SHistoryMgr&) = delete;
    virtual ~SHistoryMgr() = default;

    /**
     * Appends an item as the newest, first deleting the current item and every newer one when
     * the user has stepped back; the oldest items go when the maximum is exceeded. The current
     * position is cleared. A null item adds nothing.
     * @return the new number of items.
     */
    unsigned long AddItem(std::unique_ptr<SHistoryItem> item);

    /** Whether MovePrevious would give an item. */
    bool IsPreviousAvailable() const;

    /** Whether MoveNext would give an item. */
    bool IsNextAvailable() const;

    /**
     * Steps back: with no current item the newest becomes current, otherwise the one before it.
     * @return the new current item, or null (nothing changed) when the list is empty or the
     *         oldest item is current.
     */
    SHistoryItem* MovePrevious();

    /**
     * Steps forward to the item after the current one.
     * @return the new current item, or null (nothing changed) when the list is empty, there is
     *         no current item or the newest is current.
     */
    SHistoryItem* MoveNext();

    /** Takes the newest item out of the list and hands it to the caller; null when empty. */
    std::unique_ptr<SHistoryItem> PopLastItem();

    /** Deletes every item and clears the current position. */
    void ClearHistory();

    /** The current item, or null at the live state. */
    SHistoryItem* GetCurrentItem() const { return m_pCurrent; }

    /** The number of items. */
    unsigned long GetItemCount() const { return static_cast<unsigned long>(m_Items.size()); }

protected:
    using ItemList = std::list<std::unique_ptr<SHistoryItem>>;

    ItemList::const_iterator FindItem(const SHistoryItem* item) const;

    ItemList m_Items;
    SHistoryItem* m_pCurrent = nullptr;
    unsigned long m_ulMaximum = kulDefaultMaximumNumberItems;
};
