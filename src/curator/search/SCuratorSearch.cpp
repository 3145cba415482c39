/*
 * Keeps copies of search states as history entries and steps back and forth through them. An entry
 * saved with a partial result carries its search number until TakeWholeResult swaps in the full
 * cue list and clears that number.
 */
#include "curator/search/SCuratorSearch.h"

void SCuratorSearch::TakeWholeResult(const std::list<long>& cues)
{
    m_State.m_ThirdLevelCues = cues;
    m_State.m_ulPartialSearch = 0;
}

void SCuratorSearchHistoryMgr::AddSearch(const SCuratorSupport& state)
{
    AddItem(std::make_unique<SCuratorSearch>(state));
}

SCuratorSearch* SCuratorSearchHistoryMgr::PreviousSearch()
{
    return static_cast<SCuratorSearch*>(MovePrevious());
}

SCuratorSearch* SCuratorSearchHistoryMgr::NextSearch(std::unique_ptr<SCuratorSearch>& owned)
{
    owned.reset();
    auto* entry = static_cast<SCuratorSearch*>(MoveNext());
    // Asked after the move, so it tells whether the entry just reached is the newest.
    if (entry != nullptr && !IsNextAvailable())
    {
        std::unique_ptr<SHistoryItem> last = PopLastItem();
        owned.reset(static_cast<SCuratorSearch*>(last.release()));
    }
    return entry;
}

void SCuratorSearchHistoryMgr::TakeWholeResult(unsigned long search, const std::list<long>& cues)
{
    // 0 marks entries that are already whole; matching on it would overwrite their results.
    if (search == 0)
        return;
    for (const std::unique_ptr<SHistoryItem>& item : m_Items)
    {
        auto* entry = static_cast<SCuratorSearch*>(item.get());
        if (entry->GetState().m_ulPartialSearch == search)
            entry->TakeWholeResult(cues);
    }
}
