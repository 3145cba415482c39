// The library manager's side of the Curator's music search: the intensity and tempo bands of
// cues, the bounds a band search uses, the bands present among a set of cues and the tempo
// texts shown for cues; the scope switches, the categories offered at each of the two levels,
// the values of a category among a set of cues, and the category and text searches that fill
// the search state.
#include "library/search/SLibrarySearch.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/text/SText.h"
#include "library/search/SCategoryConverters.h"
#include "library/search/SCueTextSearch.h"
#include "library/search/SCuratorSupport.h"
// One plus sign per band, from calm to intense; IntensityToString picks among them.
const SString SLibrarySearch::s_sIntensityCalm(u"+");
const SString SLibrarySearch::s_sIntensityModerate(u"++");
const SString SLibrarySearch::s_sIntensityEnergetic(u"+++");
const SString SLibrarySearch::s_sIntensityVeryEnergetic(u"++++");
const SString SLibrarySearch::s_sIntensityIntense(u"+++++");
// Go by the texts and not by the names, which do not match them: s_sTempo50s holds "60 - 79".
// There is no text here for the band below 40.
const SString SLibrarySearch::s_sTempo40s(u"40 - 59");
const SString SLibrarySearch::s_sTempo50s(u"60 - 79");
const SString SLibrarySearch::s_sTempo60s(u"80 - 99");
const SString SLibrarySearch::s_sTempo70s(u"100 - 109");
const SString SLibrarySearch::s_sTempo80s(u"110 - 119");
const SString SLibrarySearch::s_sTempo90s(u"120 - 129");
const SString SLibrarySearch::s_sTempo100s(u"130 - 139");
const SString SLibrarySearch::s_sTempo110s(u"140 - 159");
const SString SLibrarySearch::s_sTempo120s(u"160 - 179");
const SString SLibrarySearch::s_sTempo130s(u"180 - 199");
const SString SLibrarySearch::s_sTempoHigh(u"> 200");

namespace {

/** The bounds of the five intensity bands. */
constexpr long kLibrarySearchIntensityBands[][2] = {{1, 429}, {430, 599}, {600, 674}, {675, 749}, {750, 1000}};

/** The bounds of the twelve tempo bands, in single precision as the search takes them. */
constexpr float kLibrarySearchTempoBands[][2] = {
    {0.0f, 39.999f},    {40.0f, 59.999f},   {60.0f, 79.999f},   {80.0f, 99.999f},
    {100.0f, 109.999f}, {110.0f, 119.999f}, {120.0f, 129.999f}, {130.0f, 139.999f},
    {140.0f, 159.999f}, {160.0f, 179.999f}, {180.0f, 199.999f}, {200.0f, 300.0f}};

/** The application mode whose texts come from the string database. */
constexpr long kLibrarySearchLocalisedTempoTextMode = 4;

// Takes floating-point conversions only. A format with a single conversion ignores b, and a text
// of more than 63 characters is cut off by the buffer.
SString LibrarySearchPrinted(const char* format, double a, double b = 0)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return FromUtf8(buffer);
}

/** The built-in text, or in the localised mode the string database's text of the key. */
SString LibrarySearchModeText(const char16_t* builtIn, const char* key)
{
    // Any other mode returns before the string database is touched, so the built-in texts work
    // without it.
    if (SAppInfo::Get()->GetAppMode() != kLibrarySearchLocalisedTempoTextMode)
        return SString(builtIn);
    // Fetched each time: the string database may have been closed and opened again.
    return SText::Get()->GetStringPak(__FILE__)->GetString(key);
}

} // namespace

// The string pack comes as a function, which is stored and not called here, so the object can be
// built before the pack is available. The two search types hold the remembered categories, and the
// const methods below write to them.
SLibrarySearch::SLibrarySearch(const SLibSQLDatabase& database, std::function<const SStringPak&()> stringPak,
                               long& search1Type, long& search2Type)
    : m_Database(database), m_StringPak(std::move(stringPak)), m_lSearch1Type(search1Type), m_lSearch2Type(search2Type)
{
}

// Each test relies on the ones before it, so the order must stay ascending: 430 fails the first
// and gives moderate, 1000 reaches the last line, and 0 or 1001 gives none. The edges repeat those
// of kLibrarySearchIntensityBands; change both together, or the band of a cue and the range
// searched for that band would differ.
long SLibrarySearch::IntensityToIntensityID(long intensity)
{
    if (intensity < 1 || intensity > 1000)
        return eIntensityNone;
    if (intensity <= 429)
        return eIntensityCalm;
    if (intensity <= 599)
        return eIntensityModerate;
    if (intensity <= 674)
        return eIntensityEnergetic;
    if (intensity <= 749)
        return eIntensityVeryEnergetic;
    return eIntensityIntense;
}

SString SLibrarySearch::IntensityToString(long intensity)
{
    switch (IntensityToIntensityID(intensity))
    {
    case eIntensityCalm: return s_sIntensityCalm;
    case eIntensityModerate: return s_sIntensityModerate;
    case eIntensityEnergetic: return s_sIntensityEnergetic;
    case eIntensityVeryEnergetic: return s_sIntensityVeryEnergetic;
    case eIntensityIntense: return s_sIntensityIntense;
    default: return SString();
    }
}

void SLibrarySearch::IntensityIdToRange(eIntensityType band, SString& low, SString& high)
{
    // Outside the five bands both texts are left as they came in, not emptied, so a caller that
    // needs "no limit" must pass empty ones.
    if (band < eIntensityCalm || band > eIntensityIntense)
        return;
    // The bands count from 1 and the table from 0: band 2 reads row 1 and gives "430" and "599".
    low = SString(kLibrarySearchIntensityBands[band - 1][0]);
    high = SString(kLibrarySearchIntensityBands[band - 1][1]);
}

// Only upper bounds are compared, in ascending order, so the tiny gaps between rows belong to the
// higher band: 59.9995 gives 3, and 120 gives 7. Zero and negative values give 1. A tempo above
// 300 passes every row and gives 0.
long SLibrarySearch::TempoToTempoID(float tempo)
{
    for (long band = 0; band < 12; ++band)
        if (tempo <= kLibrarySearchTempoBands[band][1])
            return band + 1;
    return 0;
}

void SLibrarySearch::TempoIdToRange(eTempoType band, SString& low, SString& high)
{
    if (band < eTempoLow || band > eTempoHigh)
        return;
    // Printed with six decimals from single precision, so the texts show the stored value and not
    // the one written in the table: band 8 gives "130.000000" and "139.998993".
    low = LibrarySearchPrinted("%f", kLibrarySearchTempoBands[band - 1][0]);
    high = LibrarySearchPrinted("%f", kLibrarySearchTempoBands[band - 1][1]);
}

// On failure the words stay as the query left them, and GetSearchValuesBase clears them.
bool SLibrarySearch::GetDistinctWords(const std::list<long>& cueSet, SLibSQLDatabase::eWordType type,
                                      std::vector<std::pair<SString, long>>& words) const
{
    if (m_Database.QueryWordsForCues(words, type, cueSet) != SQLITE_OK)
        return false;
    // A word that is a string id shows its text; any other word shows as it is.
    for (auto& word : words)
        word.first = GetStringPak().GetString(word.first);
    // The look-up may change the texts, so the sort has to come after it; the order follows the
    // shown text and not the stored word.
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.first.Compare(b.first) < 0; });
    return true;
}

bool SLibrarySearch::GetDistinctIntensities(const std::list<long>& cueSet,
                                            std::vector<std::pair<SString, long>>& bands) const
{
    std::list<long> values;
    // The bands are filled even when the query fails, from whatever values came back; the false
    // result makes GetSearchValuesBase drop them.
    const bool found = m_Database.QueryIntensityForCues(values, cueSet) == SQLITE_OK;
    SIntensityConverter converter;
    for (long& value : values)
        converter(value);
    converter.GetIntensityValues(bands);
    return found;
}

bool SLibrarySearch::GetDistinctTempos(const std::list<long>& cueSet, std::vector<std::pair<SString, long>>& bands) const
{
    std::list<long> values;
    const bool found = m_Database.QueryTemposForCues(values, cueSet) == SQLITE_OK;
    STempoConverter converter(&GetStringPak());
    for (long& value : values)
        converter(value);
    converter.GetTempoValues(bands);
    return found;
}

void SLibrarySearch::ConvertTempoValue(float tempo, SString& text)
{
    // A finite number is printed with exactly one decimal, so a final 0 means the last two
    // characters can go: 120 becomes "120.0" and then "120", 92.5 stays "92.5", and 99.96 rounds
    // to "100.0" and gives "100".
    text = LibrarySearchPrinted("%.1f", tempo);
    if (text.Length() >= 2 && text.GetCharAtIndex(text.Length() - 1) == u'0')
        text = text.Left(text.Length() - 2);
}

SString SLibrarySearch::TempoDisplayString(float tempo, float secondTempo, bool longForm)
{
    // The second tempo alone decides whether there is a tempo: below 0.1 the first one is not
    // looked at. A cue with one steady tempo therefore has to pass it twice.
    if (secondTempo < 0.1f)
        return longForm ? LibrarySearchModeText(u"No Specific Tempo", "MF_TEMPO_NOSPECIFIC")
                        : LibrarySearchModeText(u"n/a", "LIBMGR_NOT_APPLICABLE_ABBRV");
    const float difference = std::fabs(tempo - secondTempo);
    // The short form overlooks a difference below one beat, the long form only one below a tenth.
    // For 120 and 120.5 the short text is "120" and the built-in long one "Variable (120 - 120.5
    // BPM)".
    if (difference < (longForm ? 0.1f : 1.0f))
    {
        SString single;
        ConvertTempoValue(tempo, single);
        if (!longForm)
            return single;
        SString text;
        // In the localised mode the format itself comes from the string database, so its text has
        // to keep one %s here and two in the variable form below.
        text.Format(LibrarySearchModeText(u"%s BPM", "MF_TEMPO_FORMAT"), single);
        return text;
    }
    // Rounded to whole numbers: 99.6 and 120.2 give "100 - 120".
    if (!longForm)
        return LibrarySearchPrinted("%.0f - %.0f", tempo, secondTempo);
    SString first;
    SString second;
    ConvertTempoValue(tempo, first);
    ConvertTempoValue(secondTempo, second);
    SString text;
    text.Format(LibrarySearchModeText(u"Variable (%s - %s BPM)", "MF_TEMPO_MULTI_FORMAT"), first, second);
    return text;
}

namespace {

using LibrarySearchPairs = std::vector<std::pair<SString, long>>;

/** The application mode that offers no favourites and notes. */
constexpr long kLibrarySearchNoFavoritesMode = 4;

// The mode compared here has the same number as the one whose tempo texts are localised, so one
// mode both hides favourites and reads those texts from the string database.
bool LibrarySearchFavoritesOffered()
{
    return SAppInfo::Get()->GetAppMode() != kLibrarySearchNoFavoritesMode;
}

/** Sorts by text, case-sensitive, ascending. */
void LibrarySearchSortByText(LibrarySearchPairs& pairs)
{
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first.Compare(b.first) < 0; });
}

/** The remembered category when it is offered; else the first offered one, which becomes the remembered one. */
long LibrarySearchPreselect(const LibrarySearchPairs& types, long& remembered)
{
    // With an empty list any_of is false, so the result is 0 and front() is not called on an empty
    // vector. Otherwise the fallback overwrites the remembered category, and the old one does not
    // return by itself when it is offered again.
    const bool offered =
        std::any_of(types.begin(), types.end(), [&](const auto& type) { return type.second == remembered; });
    if (!offered)
        remembered = types.empty() ? 0 : types.front().second;
    return remembered;
}

/** The label key of a category whose values the lists offer; null for the others. */
const char* LibrarySearchLabelKey(eQueryCueType type)
{
    // Every category that the two type lists can offer has a key here. A new one without a key
    // would still be listed, but its "all" entry would carry an empty label.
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
struct SLibrarySearchCriterion
{
    // Tempo 3 gives "60.000000" and "79.999001", intensity 5 gives "750" and "1000", and keyword
    // 42 gives "42" with a null High().
    SLibrarySearchCriterion(eQueryCueType type, long value)
    {
        using M = SLibrarySearch;
        if (type == eQueryIntensity || type == eQueryTempo)
        {
            // Set for the category alone, before the number is checked. A number such as 0 then
            // passes two empty texts, whereas a plain value passes no upper bound at all.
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
    const SString* High() const { return hasHigh ? &high : nullptr; }

    SString low;
    SString high;
    bool hasHigh = false;
};

} // namespace

// Scope switches

void SLibrarySearch::GetScopeValues(std::vector<SStringIDValueContainer>& switches) const
{
    SUserPrefs* prefs = SUserPrefs::Get();
    const SStringPak& pak = GetStringPak();
    switches = {
        {pak.GetString("MF_SCOPE_OWNED_TITLES"), eQueryScopeOwned, prefs->GetCuratorScopeOwnedTitles()},
        {pak.GetString("MF_SCOPE_STORE"), eQueryScopeStore, prefs->GetCuratorScopeStore()},
        {pak.GetString("MF_SCOPE_ML_MUSIC"), eQueryScopeMultiLayer, prefs->GetCuratorScopeMLMusic()},
        {pak.GetString("MF_SCOPE_SL_MUSIC"), eQueryScopeSingleLayer, prefs->GetCuratorScopeSLMusic()},
        {pak.GetString("MF_SCOPE_SOUND_FX"), eQueryScopeSoundEffects, prefs->GetCuratorScopeSoundFx()},
    };
}

void SLibrarySearch::SetScopeValues(const std::vector<SStringIDValueContainer>& switches) const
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

bool SLibrarySearch::IsSearchSoundFxOnly(const std::list<long>& scopes) const
{
    // Owned and store do not count, so sound effects with store is still true. An empty list is
    // false.
    return SLibSQLDatabase::IsValueInList(scopes, eQueryScopeSoundEffects) &&
           !SLibSQLDatabase::IsValueInList(scopes, eQueryScopeMultiLayer) &&
           !SLibSQLDatabase::IsValueInList(scopes, eQueryScopeSingleLayer);
}

// The categories of both levels

long SLibrarySearch::GetSearch1Types(const std::list<long>& scopes, std::vector<std::pair<SString, long>>& types) const
{
    const SStringPak& pak = GetStringPak();
    types.clear();
    types.reserve(8);
    const auto add = [&](const char* key, eQueryCueType type) { types.emplace_back(pak.GetString(key), type); };
    if (IsSearchSoundFxOnly(scopes))
    {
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
    if (LibrarySearchFavoritesOffered())
        add("LIBMGR_FAVORITES_AND_NOTES", eQueryFavoritesAndNotes);
    add("LIBMGR_RELEASE_DATE", eQueryReleaseDate);
    LibrarySearchSortByText(types);
    return LibrarySearchPreselect(types, m_lSearch1Type);
}

// Starts from the same categories as GetSearch1Types and leaves out those that cannot follow the
// first choice. After tempo, for example, the music list lacks only tempo; after a library it
// lacks both library and release date.
long SLibrarySearch::GetSearch2Types(const std::list<long>& scopes, eQueryCueType first,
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
    if (first != eQueryFavoritesAndNotes && LibrarySearchFavoritesOffered())
        add("LIBMGR_FAVORITES_AND_NOTES", eQueryFavoritesAndNotes);
    if (first != eQueryLibrary && first != eQueryReleaseDate)
        add("LIBMGR_RELEASE_DATE", eQueryReleaseDate);
    add("MF_KEYWORD_LABEL", eQueryKeyword);
    add("MF_COMPOSER_LABEL", eQueryComposer);
    if (first != eQueryAlbumSeries)
        add("MF_ALBUM_SERIES_LABEL", eQueryAlbumSeries);
    add("MF_PROJECT_TYPE_LABEL", eQueryProjectType);
    LibrarySearchSortByText(types);
    return LibrarySearchPreselect(types, m_lSearch2Type);
}

// The values of a category

bool SLibrarySearch::GetSearch1Values(const std::list<long>& cueSet, eQueryCueType type,
                                      std::vector<std::pair<SString, long>>& values) const
{
    m_lSearch1Type = type;
    return GetSearchValuesBase(cueSet, type, 0, values);
}

bool SLibrarySearch::GetSearch2Values(const std::list<long>& cueSet, eQueryCueType first, long firstValue,
                                      eQueryCueType second, std::vector<std::pair<SString, long>>& values) const
{
    m_lSearch2Type = second;
    values.clear();
    // Without a value at the first level there is nothing to narrow, so the list stays fully
    // empty, with no "all" entry.
    if (firstValue == 0)
        return true;
    // The same category again offers the other values only.
    return GetSearchValuesBase(cueSet, second, first == second ? firstValue : 0, values);
}

// Callers cannot read the list's size from the result: the fixed lists return false although
// filled, a failed query returns false with one "all" entry, and an empty cue set returns true
// with nothing.
bool SLibrarySearch::GetSearchValuesBase(const std::list<long>& cueSet, eQueryCueType type, long exclude,
                                         std::vector<std::pair<SString, long>>& values) const
{
    values.clear();
    if (cueSet.empty())
        return true;

    const SStringPak& pak = GetStringPak();
    const char* labelKey = LibrarySearchLabelKey(type);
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
        // Read before the exclusion, so it tells whether the cues have values at all, not whether
        // any remain to choose from.
        result = !values.empty();
        if (exclude != 0)
            values.erase(std::remove_if(values.begin(), values.end(),
                                        [exclude](const auto& value) { return value.second == exclude; }),
                         values.end());
    }
    SString count;
    // The "all" entry is not counted, since it goes in afterwards. Five styles with one excluded
    // give 4 here.
    count.Format(SString(u"%s %s(s)"), SString(static_cast<long>(values.size())), label);
    values.insert(values.begin(), {pak.GetString("LIST_ELEMENT_ALL_WITH_COUNT", count), 0});
    return result;
}

// The searches

bool SLibrarySearch::GetCues(std::list<long>& result, const std::list<long>& scope, eQueryCueType first,
                             long firstValue, eQueryCueType second, long secondValue) const
{
    // Emptied before the query reads scope, so the two must be different lists.
    result.clear();
    // Both criteria are named locals because the query gets pointers into them.
    const SLibrarySearchCriterion one(first, firstValue);
    const SLibrarySearchCriterion two(second, secondValue);
    return m_Database.QueryCuesBy(result, scope, first, &one.low, one.High(), second, &two.low, two.High()) ==
           SQLITE_OK;
}

// The number of set categories picks the list to fill, and deeper lists are cleared as they no
// longer fit. The third level leaves the second-level cues alone and so counts on an earlier call
// with one category.
bool SLibrarySearch::GetCues(SCuratorSupport& state, const std::list<long>& scope, eQueryCueType first,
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
            state.m_FirstValue = 0;
            state.m_SecondValue = 0;
            return true;
        }
        level = &state.m_SecondLevelCues;
    }
    else if (secondValue == 0)
    {
        // "All" at the second level needs no query, as the second-level cues are the answer. The
        // stored categories are left unchanged.
        state.m_ThirdLevelCues.clear();
        state.m_SecondValue = 0;
        return true;
    }
    state.m_FirstCategory = first;
    state.m_SecondCategory = second;
    state.m_FirstValue = firstValue;
    state.m_SecondValue = secondValue;
    return GetCues(*level, scope, first, firstValue, second, secondValue);
}

bool SLibrarySearch::GetCuesFromString(SCuratorSupport& state, const SString& text, const std::list<long>& scope) const
{
    state.m_SearchText = text;
    state.m_FirstValue = 0;
    state.m_SecondValue = 0;
    // The cues of a text go to the third list with the second left empty; the first-level cues and
    // the categories are kept.
    state.m_SecondLevelCues.clear();
    state.m_ThirdLevelCues.clear();
    state.m_ulPartialSearch = 0;
    return m_Database.QueryCuesByString(state.m_ThirdLevelCues, text, scope) == SQLITE_OK;
}

// Touches no search state; finished cues are put in through SetCuesFromString.
std::shared_ptr<SCueTextSearch> SLibrarySearch::MakeTextSearch(const SString& text, const std::list<long>& scope) const
{
    return std::make_shared<SCueTextSearch>(m_Database, text, scope);
}

// Ends in the same state as a successful GetCuesFromString, without a query. The copy is made
// after the second-level list is cleared, so cues must not refer to that list.
void SLibrarySearch::SetCuesFromString(SCuratorSupport& state, const SString& text, const std::list<long>& cues) const
{
    state.m_SearchText = text;
    state.m_FirstValue = 0;
    state.m_SecondValue = 0;
    state.m_SecondLevelCues.clear();
    state.m_ThirdLevelCues = cues;
    state.m_ulPartialSearch = 0;
}
