// The library manager's side of the Curator's music search: the scope switches, the
// categories offered at each of the two levels, the values of a category among a set of
// cues, and the category and text searches that fill the search state.
#include "library/manager/SLibraryMgr.h"

#include <sqlite3.h>

#include <algorithm>

#include "foundation/system/SAppInfo.h"
#include "foundation/text/SText.h"
#include "foundation/prefs/SUserPrefs.h"
#include "library/search/SCuratorSupport.h"
#include "library/search/SCueTextSearch.h"

namespace {

using SPairs = std::vector<std::pair<SString, long>>;

/** The application mode that offers no favourites and notes. */
constexpr long kNoFavoritesMode = 4;

bool FavoritesOffered()
{
    return SAppInfo::Get()->GetAppMode() != kNoFavoritesMode;
}

/** Sorts by text, case-sensitive, ascending. */
void SortByText(SPairs& pairs)
{
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first.Compare(b.first) < 0; });
}

/** The remembered category when it is offered; else the first offered one, which becomes the remembered one. */
long Preselect(const SPairs& types, long& remembered)
{
    // Writes through the reference: when a scope change hides the remembered category, the
    // fallback replaces it for good. If tempo was remembered and the list turns to sound effects
    // only, the first label becomes the choice, and tempo is not picked again when music comes
    // back.
    const bool offered =
        std::any_of(types.begin(), types.end(), [&](const auto& type) { return type.second == remembered; });
    if (!offered)
        remembered = types.empty() ? 0 : types.front().second;
    return remembered;
}

/** The label key of a category whose values the lists offer; null for the others. */
const char* LabelKey(eQueryCueType type)
{
    switch (type)
    {
    case eQueryInstrument: return "MF_INSTRUMENT_LABEL";
    case eQueryIntensity: return "MF_INTENSITY_LABEL";
    case eQueryTempo: return "MF_TEMPO_LABEL";
    case eQueryKeyword: return "MF_KEYWORD_LABEL";
    case eQueryStyle: return "MF_STYLE_LABEL";
    case eQueryLibrary: return "MF_LIBRARY_LABEL";
    case eQueryComposer: return "MF_COMPOSER_LABEL";
    case eQueryFavoritesAndNotes: return "LIBMGR_FAVORITES_AND_NOTES";
    case eQueryReleaseDate: return "LIBMGR_RELEASE_DATE";
    case eQueryAlbumSeries: return "MF_ALBUM_SERIES_LABEL";
    case eQueryProjectType: return "MF_PROJECT_TYPE_LABEL";
    default: return nullptr;
    }
}

/**
 * The query arguments of one (category, value): the bounds of an intensity or tempo band,
 * else the value as decimal text with no upper bound.
 */
struct SCriterion
{
    // With (eQueryLibrary, 12) low becomes "12" and High() is null. With (eQueryTempo, 0) both
    // texts stay empty, yet High() is not null, so the query is handed an empty upper bound rather
    // than none.
    SCriterion(eQueryCueType type, long value)
    {
        using M = SLibraryMgr;
        if (type == eQueryIntensity || type == eQueryTempo)
        {
            hasHigh = true;
            // A number that names no band leaves both bounds empty: no limit.
            if (type == eQueryIntensity && value >= M::eIntensityCalm && value <= M::eIntensityIntense)
                M::IntensityIdToRange(static_cast<M::eIntensityType>(value), low, high);
            else if (type == eQueryTempo && value >= M::eTempoLow && value <= M::eTempoHigh)
                M::TempoIdToRange(static_cast<M::eTempoType>(value), low, high);
        }
        else
        {
            low = SString(value);
        }
    }
    // The pointer leads into this object, so the criterion has to outlive the query that uses it;
    // GetCues keeps both criteria as locals until its query returns.
    const SString* High() const { return hasHigh ? &high : nullptr; }

    SString low;
    SString high;
    bool hasHigh = false;
};

} // namespace

// Scope switches

void SLibraryMgr::GetScopeValues(std::vector<SStringIDValueContainer>& switches) const
{
    SUserPrefs* prefs = SUserPrefs::Get();
    const SStringPak& pak = GetStringPak();
    // Each entry pairs its text with the scope id that SetScopeValues switches on, so a list taken
    // from here can be edited and handed back whole.
    switches = {
        {pak.GetString("MF_SCOPE_OWNED_TITLES"), eQueryScopeOwned, prefs->GetCuratorScopeOwnedTitles()},
        {pak.GetString("MF_SCOPE_STORE"), eQueryScopeStore, prefs->GetCuratorScopeStore()},
        {pak.GetString("MF_SCOPE_ML_MUSIC"), eQueryScopeMultiLayer, prefs->GetCuratorScopeMLMusic()},
        {pak.GetString("MF_SCOPE_SL_MUSIC"), eQueryScopeSingleLayer, prefs->GetCuratorScopeSLMusic()},
        {pak.GetString("MF_SCOPE_SOUND_FX"), eQueryScopeSoundEffects, prefs->GetCuratorScopeSoundFx()},
    };
}

// Writes only the switches that are in the list: a missing one keeps its preference, an unknown id
// is skipped, and of two entries with the same id the later one wins.
void SLibraryMgr::SetScopeValues(const std::vector<SStringIDValueContainer>& switches) const
{
    SUserPrefs* prefs = SUserPrefs::Get();
    for (const SStringIDValueContainer& entry : switches)
    {
        switch (entry.m_ID)
        {
        case eQueryScopeOwned: prefs->SetCuratorScopeOwnedTitles(entry.m_Value); break;
        case eQueryScopeStore: prefs->SetCuratorScopeStore(entry.m_Value); break;
        case eQueryScopeMultiLayer: prefs->SetCuratorScopeMLMusic(entry.m_Value); break;
        case eQueryScopeSingleLayer: prefs->SetCuratorScopeSLMusic(entry.m_Value); break;
        case eQueryScopeSoundEffects: prefs->SetCuratorScopeSoundFx(entry.m_Value); break;
        default: break;
        }
    }
}

// Only the three kinds of sound count here; owned and store have no say. Sound effects plus store
// gives true, sound effects plus single layer gives false, and so does an empty list.
bool SLibraryMgr::IsSearchSoundFxOnly(const std::list<long>& scopes) const
{
    return SLibSQLDatabase::IsValueInList(scopes, eQueryScopeSoundEffects) &&
           !SLibSQLDatabase::IsValueInList(scopes, eQueryScopeMultiLayer) &&
           !SLibSQLDatabase::IsValueInList(scopes, eQueryScopeSingleLayer);
}

// The categories of both levels

long SLibraryMgr::GetSearch1Types(const std::list<long>& scopes, std::vector<std::pair<SString, long>>& types) const
{
    const SStringPak& pak = GetStringPak();
    types.clear();
    // Only a starting size: a music scope can give eleven entries and the vector then grows, while
    // a scope of sound effects only gives at most eight.
    types.reserve(8);
    const auto add = [&](const char* key, eQueryCueType type) { types.emplace_back(pak.GetString(key), type); };
    if (IsSearchSoundFxOnly(scopes))
    {
        // Sound effects reuse the style category under another label, so the value lists and the
        // searches need no case of their own for them.
        add("MF_EFFECT_TYPE_LABEL", eQueryStyle);
    }
    else
    {
        add("MF_STYLE_LABEL", eQueryStyle);
        add("MF_INTENSITY_LABEL", eQueryIntensity);
        add("MF_TEMPO_LABEL", eQueryTempo);
        add("MF_INSTRUMENT_LABEL", eQueryInstrument);
    }
    add("MF_LIBRARY_LABEL", eQueryLibrary);
    add("MF_KEYWORD_LABEL", eQueryKeyword);
    add("MF_COMPOSER_LABEL", eQueryComposer);
    add("MF_ALBUM_SERIES_LABEL", eQueryAlbumSeries);
    add("MF_PROJECT_TYPE_LABEL", eQueryProjectType);
    if (FavoritesOffered())
        add("LIBMGR_FAVORITES_AND_NOTES", eQueryFavoritesAndNotes);
    add("LIBMGR_RELEASE_DATE", eQueryReleaseDate);
    // Sorting has to come before the preselection, because Preselect falls back to the front
    // entry, which is then the first in label order.
    SortByText(types);
    return Preselect(types, m_lSearch1Type);
}

// The second list depends on the first choice, so it has to be built again when that changes. The
// preselected category is kept apart from the first level's, in m_lSearch2Type; if it is one that
// may not follow the first choice, the first offered label takes its place.
long SLibraryMgr::GetSearch2Types(const std::list<long>& scopes, eQueryCueType first,
                                  std::vector<std::pair<SString, long>>& types) const
{
    const SStringPak& pak = GetStringPak();
    types.clear();
    types.reserve(8);
    const auto add = [&](const char* key, eQueryCueType type) { types.emplace_back(pak.GetString(key), type); };
    // Styles, instruments, keywords, composers and project types may follow themselves (a
    // second style narrows the first); tempo, intensity, library, favourites, release date
    // and album series may not, and no release date follows a library.
    if (IsSearchSoundFxOnly(scopes))
    {
        add("MF_EFFECT_TYPE_LABEL", eQueryStyle);
    }
    else
    {
        add("MF_STYLE_LABEL", eQueryStyle);
        if (first != eQueryTempo)
            add("MF_TEMPO_LABEL", eQueryTempo);
        if (first != eQueryIntensity)
            add("MF_INTENSITY_LABEL", eQueryIntensity);
        add("MF_INSTRUMENT_LABEL", eQueryInstrument);
    }
    if (first != eQueryLibrary)
        add("MF_LIBRARY_LABEL", eQueryLibrary);
    if (first != eQueryFavoritesAndNotes && FavoritesOffered())
        add("LIBMGR_FAVORITES_AND_NOTES", eQueryFavoritesAndNotes);
    if (first != eQueryLibrary && first != eQueryReleaseDate)
        add("LIBMGR_RELEASE_DATE", eQueryReleaseDate);
    add("MF_KEYWORD_LABEL", eQueryKeyword);
    add("MF_COMPOSER_LABEL", eQueryComposer);
    if (first != eQueryAlbumSeries)
        add("MF_ALBUM_SERIES_LABEL", eQueryAlbumSeries);
    add("MF_PROJECT_TYPE_LABEL", eQueryProjectType);
    SortByText(types);
    return Preselect(types, m_lSearch2Type);
}

// The values of a category

bool SLibraryMgr::GetSearch1Values(const std::list<long>& cueSet, eQueryCueType type,
                                   std::vector<std::pair<SString, long>>& values) const
{
    // Remembered before the query, so the choice stands even when no values are found, and the
    // next GetSearch1Types returns it if it is still offered.
    m_lSearch1Type = type;
    return GetSearchValuesBase(cueSet, type, 0, values);
}

bool SLibraryMgr::GetSearch2Values(const std::list<long>& cueSet, eQueryCueType first, long firstValue,
                                   eQueryCueType second, std::vector<std::pair<SString, long>>& values) const
{
    m_lSearch2Type = second;
    values.clear();
    // Value 0 is the "all" entry of the first level. There is nothing to narrow then, so the list
    // stays empty, without even an "all" entry, and this counts as success.
    if (firstValue == 0)
        return true;
    // The same category again offers the other values only.
    return GetSearchValuesBase(cueSet, second, first == second ? firstValue : 0, values);
}

// The return value does not say whether the list has entries. An empty cue set gives true with no
// entries, the two fixed lists give false with entries, and a failed query gives false with a lone
// "all" entry. Otherwise it is true when the query found at least one value.
bool SLibraryMgr::GetSearchValuesBase(const std::list<long>& cueSet, eQueryCueType type, long exclude,
                                      std::vector<std::pair<SString, long>>& values) const
{
    values.clear();
    if (cueSet.empty())
        return true;

    const SStringPak& pak = GetStringPak();
    const char* labelKey = LabelKey(type);
    const SString label = labelKey ? pak.GetString(labelKey) : SString();
    bool found = false;
    switch (type)
    {
    case eQueryInstrument: found = GetDistinctWords(cueSet, SLibSQLDatabase::eWordInstrument, values); break;
    case eQueryKeyword: found = GetDistinctWords(cueSet, SLibSQLDatabase::eWordKeyOrStyle, values); break;
    case eQueryStyle: found = GetDistinctWords(cueSet, SLibSQLDatabase::eWordStyle, values); break;
    case eQueryAlbumSeries: found = GetDistinctWords(cueSet, SLibSQLDatabase::eWordSeries, values); break;
    case eQueryProjectType: found = GetDistinctWords(cueSet, SLibSQLDatabase::eWordProject, values); break;
    case eQueryIntensity: found = GetDistinctIntensities(cueSet, values); break;
    case eQueryTempo: found = GetDistinctTempos(cueSet, values); break;
    case eQueryLibrary: found = m_Database.QueryLibsForCues(values, cueSet) == SQLITE_OK; break;
    case eQueryComposer:
        found = m_Database.QueryContributorsForCues(values, SLibSQLDatabase::eContributorComposer, cueSet) == SQLITE_OK;
        break;
    case eQueryFavoritesAndNotes:
        // The fixed lists offer their entries as they are, with no "all" entry.
        values = {{pak.GetString("LIBMGR_FAVORITES"), 1}, {pak.GetString("LIBMGR_WITH_USER_NOTES"), 2}};
        return false;
    case eQueryReleaseDate:
        values = {{pak.GetString("LIBMGR_PAST_MONTH"), 1},
                  {pak.GetString("LIBMGR_PAST_3_MONTHS"), 2},
                  {pak.GetString("LIBMGR_PAST_6_MONTHS"), 3},
                  {pak.GetString("LIBMGR_PAST_YEAR"), 4}};
        return false;
    default:
        break;
    }

    bool result = false;
    if (!found)
    {
        values.clear();
    }
    else
    {
        // Taken before the exclusion: if style 7 is the only style left and also the first choice,
        // the result is true although the list ends up with the "all" entry alone.
        result = !values.empty();
        if (exclude != 0)
            values.erase(std::remove_if(values.begin(), values.end(),
                                        [exclude](const auto& value) { return value.second == exclude; }),
                         values.end());
    }
    SString count;
    // Counted after the exclusion and before the "all" entry goes in, so the number covers the
    // real values only. Three values under the label Tempo give "3 Tempo(s)", which is then passed
    // on for the text of the entry.
    count.Format(SString(u"%s %s(s)"), SString(static_cast<long>(values.size())), label);
    values.insert(values.begin(), {pak.GetString("LIST_ELEMENT_ALL_WITH_COUNT", count), 0});
    return result;
}

// The searches

bool SLibraryMgr::GetCues(std::list<long>& result, const std::list<long>& scope, eQueryCueType first,
                          long firstValue, eQueryCueType second, long secondValue) const
{
    result.clear();
    const SCriterion one(first, firstValue);
    const SCriterion two(second, secondValue);
    return m_Database.QueryCuesBy(result, scope, first, &one.low, one.High(), second, &two.low, two.High()) ==
           SQLITE_OK;
}

// Each level keeps its own list, and a search refills just one: no category fills the first, one
// category the second, two categories the third. Going down a level leaves the lists above as they
// are, so the steps are expected in that order.
bool SLibraryMgr::GetCues(SCuratorSupport& state, const std::list<long>& scope, eQueryCueType first,
                          long firstValue, eQueryCueType second, long secondValue) const
{
    state.m_SearchText = SString();
    state.m_bRestored = true;
    state.m_ulPartialSearch = 0;
    std::list<long>* level = &state.m_ThirdLevelCues;
    if (first == eQueryUnset)
    {
        state.m_SecondLevelCues.clear();
        state.m_ThirdLevelCues.clear();
        level = &state.m_FirstLevelCues;
    }
    else if (second == eQueryUnset)
    {
        state.m_ThirdLevelCues.clear();
        if (firstValue == 0)
        {
            // "All" at the first level: back to the cues of the whole scope.
            state.m_SecondLevelCues.clear();
            // The categories stay as they were; only the values go back to 0, and the first-level
            // list is not touched.
            state.m_FirstValue = 0;
            state.m_SecondValue = 0;
            return true;
        }
        level = &state.m_SecondLevelCues;
    }
    else if (secondValue == 0)
    {
        // "All" at the second level: the second-level cues already hold the answer, so no query is
        // needed.
        state.m_ThirdLevelCues.clear();
        state.m_SecondValue = 0;
        return true;
    }
    // Stored before the query runs, so the state shows the new choice even if the query fails.
    state.m_FirstCategory = first;
    state.m_SecondCategory = second;
    state.m_FirstValue = firstValue;
    state.m_SecondValue = secondValue;
    return GetCues(*level, scope, first, firstValue, second, secondValue);
}

bool SLibraryMgr::GetCuesFromString(SCuratorSupport& state, const SString& text, const std::list<long>& scope) const
{
    state.m_SearchText = text;
    state.m_FirstValue = 0;
    state.m_SecondValue = 0;
    // A text search has no second level, so its cues go straight to the third list. The
    // first-level cues and the two categories keep their contents.
    state.m_SecondLevelCues.clear();
    state.m_ThirdLevelCues.clear();
    state.m_ulPartialSearch = 0;
    return m_Database.QueryCuesByString(state.m_ThirdLevelCues, text, scope) == SQLITE_OK;
}

std::shared_ptr<SCueTextSearch> SLibraryMgr::MakeTextSearch(const SString& text, const std::list<long>& scope) const
{
    return std::make_shared<SCueTextSearch>(m_Database, text, scope);
}

// Leaves the state as GetCuesFromString does after a successful query, but takes the cues
// ready-made. They must not be the state's own second-level list, which is emptied before the
// copy.
void SLibraryMgr::SetCuesFromString(SCuratorSupport& state, const SString& text, const std::list<long>& cues) const
{
    state.m_SearchText = text;
    state.m_FirstValue = 0;
    state.m_SecondValue = 0;
    state.m_SecondLevelCues.clear();
    state.m_ThirdLevelCues = cues;
    state.m_ulPartialSearch = 0;
}
