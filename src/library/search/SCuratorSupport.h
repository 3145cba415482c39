#pragma once

#include <list>

#include "foundation/text/SString.h"
#include "library/database/eQueryCueType.h"

/**
 * The state of one Curator music search: the scope it ran in, the category and value chosen
 * at each of two levels, the search text, and the cue lists each level produced. The library
 * manager's searches fill it; the Curator keeps the current state and a history of earlier
 * ones, so states are plain values that copy whole.
 */
class SCuratorSupport
{
public:
    /** The empty state: no lists, no text, no categories. */
    SCuratorSupport() = default;

    /**
     * The current result: the third-level list once a second value, a third-level result or
     * a search text exists (even when that list is empty); else the second-level list once a
     * first value or a second-level result exists; else the first-level list. Whoever reads
     * it has taken the state, so the restored flag is cleared.
     */
    const std::list<long>& GetCueSubList();

    /** Set by every search and every step through the history; cleared by GetCueSubList. */
    bool m_bRestored = false;
    /** The cues of the whole scope: the result when no category is chosen. */
    std::list<long> m_FirstLevelCues;
    /** The result of the first category value. */
    std::list<long> m_SecondLevelCues;
    /** The result of the second category value, or of a text search. */
    std::list<long> m_ThirdLevelCues;
    /** The text of the last text search; empty after a category search. */
    SString m_SearchText;
    /** The scope values the search ran with. */
    std::list<long> m_Scope;
    eQueryCueType m_FirstCategory = eQueryUnset;
    long m_FirstValue = 0;
    eQueryCueType m_SecondCategory = eQueryUnset;
    long m_SecondValue = 0;
    /** The cue the Curator shows for this state. */
    long m_CurrentCueID = 0;
    /**
     * Nonzero while the third-level list holds only the first cues of a text search whose
     * whole result has not come: the number the Curator gave that search. A state copied
     * meanwhile keeps the number, so that the whole result can still reach the copy. Every
     * search that writes the lists whole clears it.
     */
    unsigned long m_ulPartialSearch = 0;
};
