// The Curator's search side: the category and text searches it hands to the library manager,
// the search history, and the tap tempo with the tempo searches' text.
#include "curator/controller/SCuratorSearches.h"

#include <algorithm>
#include <cmath>

#include "JuceHeader.h"
#include "curator/search/SCuratorSearch.h"
#include "curator/search/SCuratorSearchState.h"
#include "library/manager/SLibraryMgr.h"
#include "library/search/SCueTextSearch.h"

SCuratorSearches::SCuratorSearches()
    : m_pSearch(std::make_unique<SCuratorSupport>()), m_pHistory(std::make_unique<SCuratorSearchHistoryMgr>())
{
    // The seed of 100 goes to the averager alone; the tapped tempo keeps its own 120 until a tap
    // yields a mean interval.
    m_TapTempo.Init(kTapSeedTempo);
}

SCuratorSearches::~SCuratorSearches() = default;

// ----- searches -----

bool SCuratorSearches::GetCues(const std::list<long>& scopes, eQueryCueType first, long firstValue,
                                 eQueryCueType second, long secondValue)
{
    // A caller may pass the state's own scope list, which is then already in place.
    if (&scopes != &m_pSearch->m_Scope)
        m_pSearch->m_Scope = scopes;
    m_pSearch->m_FirstCategory = first;
    m_pSearch->m_FirstValue = firstValue;
    // An unset second filter is stored as a keyword filter, while the manager below still receives
    // the unset value. After QueryBase's arguments the state is handed over with second category
    // keyword and value 0.
    m_pSearch->m_SecondCategory = second == eQueryUnset ? eQueryKeyword : second;
    m_pSearch->m_SecondValue = secondValue;
    // The manager marks the state restored. It may read the scopes while it writes the state:
    // it gets its own copy.
    const std::list<long> scope = scopes;
    return SLibraryMgr::Get()->GetCues(*m_pSearch, scope, first, firstValue, second, secondValue);
}

bool SCuratorSearches::GetCuesFromString(const SString& text, const std::list<long>& scopes)
{
    // The library manager marks the category searches; a text search is marked here.
    m_pSearch->m_bRestored = true;
    // Copied for the same reason as in GetCues: the scopes may be the list inside the state that
    // the manager writes to.
    const std::list<long> scope = scopes;
    return SLibraryMgr::Get()->GetCuesFromString(*m_pSearch, text, scope);
}

const std::list<long>* SCuratorSearches::GetCueSubList() const
{
    // The state is held by pointer, so this const method can still clear its restored flag. Test
    // IsRestored before reading the cues.
    return &m_pSearch->GetCueSubList();
}

bool SCuratorSearches::GetSearch1Values(eQueryCueType first, std::vector<std::pair<SString, long>>& values) const
{
    // Works from the first-level cues the state holds now, so the base query has to come first.
    return SLibraryMgr::Get()->GetSearch1Values(m_pSearch->m_FirstLevelCues, first, values);
}

bool SCuratorSearches::GetSearch2Values(eQueryCueType first, long firstValue, eQueryCueType second,
                                          std::vector<std::pair<SString, long>>& values) const
{
    // Uses the second-level cues, so the first filter's query has to have run for the same
    // category and value.
    return SLibraryMgr::Get()->GetSearch().GetSearch2Values(m_pSearch->m_SecondLevelCues, first, firstValue, second, values);
}

// ----- the history -----

void SCuratorSearches::SaveSearch()
{
    m_pHistory->AddSearch(*m_pSearch);
}

void SCuratorSearches::RestoreSearch(const SCuratorSupport& state)
{
    *m_pSearch = state;
    // Set after the copy, because the assignment also brings in the flag the entry was saved with.
    m_pSearch->m_bRestored = true;
}

bool SCuratorSearches::PreviousSearch()
{
    if (!m_pHistory->IsPreviousAvailable())
        return false;
    // With A and B saved and C live, C is added as the newest entry, the first step back lands on
    // C itself and is dropped, and the second one yields B. Further steps back find a next entry
    // and skip this part.
    if (!m_pHistory->IsNextAvailable())
    {
        // On the live search: it becomes the newest entry, so that Forward returns to it.
        m_pHistory->AddSearch(*m_pSearch);
        m_pHistory->PreviousSearch();
    }
    const SCuratorSearch* entry = m_pHistory->PreviousSearch();
    if (entry == nullptr)
        return false;
    RestoreSearch(entry->GetState());
    return true;
}

bool SCuratorSearches::NextSearch()
{
    if (!m_pHistory->IsNextAvailable())
        return false;
    // Must outlive the use of the entry, which may point into it; RestoreSearch copies the state
    // before it goes out of scope.
    std::unique_ptr<SCuratorSearch> owned;
    const SCuratorSearch* entry = m_pHistory->NextSearch(owned);
    if (entry == nullptr)
        return false;
    RestoreSearch(entry->GetState());
    return true;
}

// ----- the search panel's state -----

void SCuratorSearches::SetSearchText(SCuratorSearchState& state, const SString& text) const
{
    state.SetText(text);
}

void SCuratorSearches::SetSearchScopes(SCuratorSearchState& state, const std::list<long>& scopes) const
{
    state.SetScopes(scopes);
}

void SCuratorSearches::SetSearchCategory(SCuratorSearchState& state, bool first, long category) const
{
    state.SetCategory(first, category);
}

void SCuratorSearches::SetSearchValue(SCuratorSearchState& state, bool first, long value) const
{
    state.SetValue(first, value);
}

void SCuratorSearches::WidenSearchCategories(SCuratorSearchState& state) const
{
    state.WidenCategories();
}

bool SCuratorSearches::QueryBase(const SCuratorSearchState& state)
{
    return GetCues(state.GetScopes(), eQueryUnset, 0, eQueryUnset, 0);
}

bool SCuratorSearches::QueryFirstLevel(const SCuratorSearchState& state)
{
    return GetCues(state.GetScopes(), static_cast<eQueryCueType>(state.GetCategory(true)), state.GetValue(true),
                   eQueryUnset, 0);
}

bool SCuratorSearches::Search(SCuratorSearchState& state)
{
    // Counted before the branch, so text and filter searches both count. A text takes precedence,
    // and the filters are then ignored.
    state.CountSearch();
    if (!state.GetText().IsEmpty())
        return GetCuesFromString(state.GetText(), state.GetScopes());
    return GetCues(state.GetScopes(), static_cast<eQueryCueType>(state.GetCategory(true)), state.GetValue(true),
                   static_cast<eQueryCueType>(state.GetCategory(false)), state.GetValue(false));
}

std::shared_ptr<SCueTextSearch> SCuratorSearches::StartTextSearch(SCuratorSearchState& state, size_t count,
                                                                     bool& whole)
{
    // The next number is only proposed here; the counter moves once the search really runs, so an
    // empty text uses none up.
    return StartTextSearch(state, count, whole, m_ulTextSearches + 1);
}

bool SCuratorSearches::IsSearchPartial() const
{
    return m_pSearch->m_ulPartialSearch != 0;
}

std::shared_ptr<SCueTextSearch> SCuratorSearches::StartTextSearchAgain(SCuratorSearchState& state, size_t count,
                                                                          bool& whole)
{
    whole = false;
    if (!IsSearchPartial())
        return nullptr;
    // Reusing the old number lets TakeTextSearch complete the entries saved from the first run
    // along with the current result.
    return StartTextSearch(state, count, whole, m_pSearch->m_ulPartialSearch);
}

std::shared_ptr<SCueTextSearch> SCuratorSearches::StartTextSearch(SCuratorSearchState& state, size_t count,
                                                                     bool& whole, unsigned long number)
{
    whole = false;
    if (state.GetText().IsEmpty())
        return nullptr;
    state.CountSearch();
    SLibraryMgr* library = SLibraryMgr::Get();
    std::shared_ptr<SCueTextSearch> search = library->GetSearch().MakeTextSearch(state.GetText(), state.GetScopes());
    // Has to run before GetFirstCues is read below, and decides whether the result is marked
    // partial.
    whole = search->FindFirst(count);
    m_pSearch->m_bRestored = true;
    library->GetSearch().SetCuesFromString(*m_pSearch, search->GetText(), search->GetFirstCues());
    // A rerun must not lower the counter: with three searches started, rerunning number 2 leaves
    // it at 3, and the next new search gets 4.
    m_ulTextSearches = std::max(m_ulTextSearches, number);
    // History entries saved from now on carry this number with the state, which is how the whole
    // result finds them later.
    if (!whole)
        m_pSearch->m_ulPartialSearch = number;
    return search;
}

void SCuratorSearches::TakeTextSearch(const SCueTextSearch& search)
{
    // The number of the search whose first cues the current result holds; the entries saved
    // from it take the whole result as well.
    const unsigned long number = m_pSearch->m_ulPartialSearch;
    m_pSearch->m_bRestored = true;
    // Replaces the first cues in the live state. The number was read beforehand, so the history
    // step does not depend on what this call does to it.
    SLibraryMgr::Get()->GetSearch().SetCuesFromString(*m_pSearch, search.GetText(), search.GetAllCues());
    m_pHistory->TakeWholeResult(number, search.GetAllCues());
}

bool SCuratorSearches::PreviousSearch(SCuratorSearchState& state)
{
    if (!PreviousSearch())
        return false;
    // The live state already holds the entry here, so the panel's state is filled from it. When
    // there is no step to take, the panel's state stays as it was.
    state.Restore(*m_pSearch);
    return true;
}

bool SCuratorSearches::NextSearch(SCuratorSearchState& state)
{
    if (!NextSearch())
        return false;
    state.Restore(*m_pSearch);
    return true;
}

// ----- tempo -----

bool SCuratorSearches::TapButtonPressed()
{
    const bool ready = m_TapTempo.Tap();
    // A mean interval of 0.7 seconds gives 85.7, rounded to 86. A mean of zero would divide by
    // zero, so the earlier tempo is kept, though the method still returns true.
    if (ready && m_TapTempo.GetMeanInterval() > 0.0f)
        m_lTappedTempo = static_cast<long>(std::floor(60.0 / m_TapTempo.GetMeanInterval() + 0.5));
    return ready;
}

SString SCuratorSearches::GetTapTempoSearchString() const
{
    // Before a first measured tempo this gives the text for 120: "T 115-125, Tap = 120".
    return GetTempoSearchString(m_lTappedTempo);
}

SString SCuratorSearches::GetTempoSearchString(long tempo)
{
    if (tempo <= 0)
        return SString();
    // The range reaches 5 to both sides, with its lower end held at 1 or above: 100 gives 95-105,
    // 6 gives 1-11 and 3 gives 1-8.
    const long low = tempo >= 6 ? tempo - 5 : 1;
    const long high = tempo + 5;
    return SString(juce::String::formatted("T %ld-%ld, Tap = %ld", low, high, tempo));
}
