#pragma once

#include "foundation/messaging/SHistoryMgr.h"
#include "library/search/SCuratorSupport.h"

/** One entry of the search history: a whole copy of a search state. */
class SCuratorSearch : public SHistoryItem
{
public:
    explicit SCuratorSearch(const SCuratorSupport& state) : m_State(state) {}

    const SCuratorSupport& GetState() const { return m_State; }
    /** The whole result of the text search whose first cues this entry holds. */
    void TakeWholeResult(const std::list<long>& cues);

private:
    SCuratorSupport m_State;
};

/**
    The Back and Forward history of the Curator's searches, at most 20 of them, oldest first.
    Stepping forward onto the newest entry takes it out of the history: the user is on the live
    search again. Main thread.
*/
class SCuratorSearchHistoryMgr : public SHistoryMgr
{
public:
    SCuratorSearchHistoryMgr() = default;

    /** Appends a copy of the state (dropping the entry shown and newer ones after a step back). */
    void AddSearch(const SCuratorSupport& state);
    /** One step back; null when there is none. The history keeps the entry. */
    SCuratorSearch* PreviousSearch();
    /**
        One step forward; null when there is none. When the step reaches the newest entry, that
        entry leaves the history and is handed to the caller; otherwise the history keeps it and
        the answer only borrows it (owned is then null).
    */
    SCuratorSearch* NextSearch(std::unique_ptr<SCuratorSearch>& owned);
    /**
        The whole result of the text search with this number (see SCuratorSupport::m_ulPartialSearch)
        goes to every entry saved while it held only that search's first cues.
    */
    void TakeWholeResult(unsigned long search, const std::list<long>& cues);
};
