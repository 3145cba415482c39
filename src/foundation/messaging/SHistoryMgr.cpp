/*
 * Keeps the current position as a raw pointer into a list of owned items, so each move first finds
 * that pointer in the list again. MovePrevious and MoveNext only shift the pointer, while AddItem,
 * PopLastItem and ClearHistory change the list and reset the pointer when its item goes. A null
 * pointer stands for the place after the newest item.
 */
#include "foundation/messaging/SHistoryMgr.h"

#include <algorithm>

SHistoryMgr::ItemList::const_iterator SHistoryMgr::FindItem(const SHistoryItem* item) const
{
    return std::find_if(m_Items.begin(), m_Items.end(),
                        [item](const std::unique_ptr<SHistoryItem>& owned) { return owned.get() == item; });
}

// With A, B, C, D and C current, adding E erases C and D and leaves A, B, E.
unsigned long SHistoryMgr::AddItem(std::unique_ptr<SHistoryItem> item)
{
    if (item == nullptr)
        return GetItemCount();
    if (m_pCurrent != nullptr)
    {
        const auto current = FindItem(m_pCurrent);
        if (current != m_Items.end())
            m_Items.erase(current, m_Items.end());
    }
    // Cleared even when nothing was erased, since the erased current item would otherwise leave a
    // dangling pointer.
    m_pCurrent = nullptr;
    m_Items.push_back(std::move(item));
    while (m_Items.size() > m_ulMaximum)
        m_Items.pop_front();
    return GetItemCount();
}

bool SHistoryMgr::IsPreviousAvailable() const
{
    return !m_Items.empty() && (m_pCurrent == nullptr || m_Items.front().get() != m_pCurrent);
}

bool SHistoryMgr::IsNextAvailable() const
{
    return !m_Items.empty() && m_pCurrent != nullptr && m_Items.back().get() != m_pCurrent;
}

SHistoryItem* SHistoryMgr::MovePrevious()
{
    if (m_Items.empty() || m_Items.front().get() == m_pCurrent)
        return nullptr;
    // The oldest item was ruled out above, so std::prev never steps before the beginning.
    const auto current = m_pCurrent != nullptr ? FindItem(m_pCurrent) : m_Items.end();
    // No current item, or one that has left the list: the newest becomes current.
    m_pCurrent = current == m_Items.end() ? m_Items.back().get() : std::prev(current)->get();
    return m_pCurrent;
}

SHistoryItem* SHistoryMgr::MoveNext()
{
    if (m_Items.empty() || m_pCurrent == nullptr || m_Items.back().get() == m_pCurrent)
        return nullptr;
    const auto current = FindItem(m_pCurrent);
    if (current == m_Items.end())
        return nullptr;
    // The newest item was ruled out above, so std::next never reaches the end.
    m_pCurrent = std::next(current)->get();
    return m_pCurrent;
}

std::unique_ptr<SHistoryItem> SHistoryMgr::PopLastItem()
{
    if (m_Items.empty())
        return nullptr;
    std::unique_ptr<SHistoryItem> last = std::move(m_Items.back());
    m_Items.pop_back();
    // Ownership passes to the caller, who may destroy the item, so the position must not keep
    // pointing at it.
    if (m_pCurrent == last.get())
        m_pCurrent = nullptr;
    return last;
}

void SHistoryMgr::ClearHistory()
{
    m_Items.clear();
    m_pCurrent = nullptr;
}
