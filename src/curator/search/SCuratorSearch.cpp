#include "curator/search/SCuratorSearch.h"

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
    if (entry != nullptr && !IsNextAvailable())
    {
        std::unique_ptr<SHistoryItem> last = PopLastItem();
        owned.reset(static_cast<SCuratorSearch*>(last.release()));
    }
    return entry;
}
