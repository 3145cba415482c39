#pragma once

#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "assembly/kelo/STapTempo.h"
#include "foundation/text/SString.h"
#include "library/database/eQueryCueType.h"
#include "library/search/SCuratorSupport.h"

class SCuratorSearchHistoryMgr;
class SCuratorSearchState;
class SCueTextSearch;

/**
    The Curator's search side: the category and text searches it hands to the library manager,
    the current search state with its history, the one way the search panel's
    SCuratorSearchState changes, and the tap tempo with the tempo searches' text. The Curator
    controller owns it and answers for it. Main thread.
*/
class SCuratorSearches
{
public:
    /** The tempo the tap averager starts from and the tapped tempo before any tap. */
    static constexpr float kTapSeedTempo = 100.0f;
    static constexpr long kInitialTappedTempo = 120;

    SCuratorSearches();
    ~SCuratorSearches();
    SCuratorSearches(const SCuratorSearches&) = delete;
    SCuratorSearches& operator=(const SCuratorSearches&) = delete;

    // ----- searches (the library manager queries; the state keeps their results) -----

    bool GetCues(const std::list<long>& scopes, eQueryCueType first, long firstValue, eQueryCueType second,
                 long secondValue);
    bool GetCuesFromString(const SString& text, const std::list<long>& scopes);
    /** The current result of the state (owned by it); reading it clears the restored flag. */
    const std::list<long>* GetCueSubList() const;
    bool GetSearch1Values(eQueryCueType first, std::vector<std::pair<SString, long>>& values) const;
    bool GetSearch2Values(eQueryCueType first, long firstValue, eQueryCueType second,
                          std::vector<std::pair<SString, long>>& values) const;
    SCuratorSupport& GetState() { return *m_pSearch; }
    const SCuratorSupport& GetState() const { return *m_pSearch; }
    SCuratorSearchHistoryMgr& GetHistory() { return *m_pHistory; }
    /** The state's restored flag: set by every search and history step, cleared by GetCueSubList. */
    bool IsRestored() const { return m_pSearch->m_bRestored; }
    void SaveSearch();
    bool PreviousSearch();
    bool NextSearch();

    // ----- the search panel's state: every change of an SCuratorSearchState is made here -----

    void SetSearchText(SCuratorSearchState& state, const SString& text) const;
    void SetSearchScopes(SCuratorSearchState& state, const std::list<long>& scopes) const;
    /** The first filter's (first) or the second's category, or its value. */
    void SetSearchCategory(SCuratorSearchState& state, bool first, long category) const;
    void SetSearchValue(SCuratorSearchState& state, bool first, long value) const;
    /** Favourites and release-date filters become library filters (a cue shown from elsewhere). */
    void WidenSearchCategories(SCuratorSearchState& state) const;
    /** The whole scope's cues: what the first value list is made from. */
    bool QueryBase(const SCuratorSearchState& state);
    /** The first filter's cues: what the second value list is made from. */
    bool QueryFirstLevel(const SCuratorSearchState& state);
    /** The search the state describes: by its text when it has one, else by both filters; counted in the state. */
    bool Search(SCuratorSearchState& state);
    /**
        The search the state describes when it is a text search, started in two parts and
        counted in the state: its first `count` cues found now and made the current result
        (null, and nothing run, without a text). When the answer's FindFirst part was not the
        whole result, TakeTextSearch makes the whole result current once it is found; until
        then the current result is partial, and so is every history entry saved from it.
    */
    std::shared_ptr<SCueTextSearch> StartTextSearch(SCuratorSearchState& state, size_t count, bool& whole);
    /**
        True when the current result holds only the first cues of a text search whose whole
        result has not been taken: one still coming, or an entry saved while it was.
    */
    bool IsSearchPartial() const;
    /**
        The text search of a partial current result (an entry restored from the history) run
        again, as StartTextSearch runs it; its whole result, taken, completes the entries saved
        from the first run too. Null, and nothing run, when the current result is not partial.
    */
    std::shared_ptr<SCueTextSearch> StartTextSearchAgain(SCuratorSearchState& state, size_t count, bool& whole);
    /**
        The whole result of the text search started here last becomes the current result, and
        the result of every history entry saved while that search was partial.
    */
    void TakeTextSearch(const SCueTextSearch& search);
    /** A step back or forward through the history; the state takes the entry's scopes, filters and text. */
    bool PreviousSearch(SCuratorSearchState& state);
    bool NextSearch(SCuratorSearchState& state);

    // ----- tap tempo -----

    /** One tap; true when four intervals were counted and a new tempo is ready. */
    bool TapButtonPressed();
    long GetTappedTempo() const { return m_lTappedTempo; }
    SString GetTapTempoSearchString() const;
    /** "T low-high, Tap = tempo" for a tempo above 0, else empty. */
    static SString GetTempoSearchString(long tempo);

private:
    /** Copies a history entry's state into the live state. */
    void RestoreSearch(const SCuratorSupport& state);
    /** StartTextSearch's work, the current result partial under the number while not whole. */
    std::shared_ptr<SCueTextSearch> StartTextSearch(SCuratorSearchState& state, size_t count, bool& whole,
                                                    unsigned long number);

    std::unique_ptr<SCuratorSupport> m_pSearch;
    std::unique_ptr<SCuratorSearchHistoryMgr> m_pHistory;
    /** The number of the text searches started in two parts: the last one's number. */
    unsigned long m_ulTextSearches = 0;
    STapTempo m_TapTempo;
    long m_lTappedTempo = kInitialTappedTempo;
};
