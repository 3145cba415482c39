#pragma once

#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/text/SString.h"
#include "library/database/SLibSQLDatabase.h"
#include "library/search/SStringIDValueContainer.h"

class SCuratorSupport;
class SCueTextSearch;
class SStringPak;

/**
 * The library manager's side of the Curator's music search: the scope switches, the
 * categories offered at each of the two levels, the values of a category among a set of
 * cues, the category and text searches that fill the search state, and the intensity and
 * tempo bands with their texts.
 *
 * It reads the catalogue through its manager's database connection, takes its texts from the
 * manager's string pack, and keeps the category chosen at each level in the manager's
 * remembered categories (eQueryCueType, 0 when none).
 */
class SLibrarySearch
{
public:
    /** The intensity bands 1..5 (0: none). */
    enum eIntensityType
    {
        eIntensityNone = 0,
        eIntensityCalm = 1,
        eIntensityModerate = 2,
        eIntensityEnergetic = 3,
        eIntensityVeryEnergetic = 4,
        eIntensityIntense = 5
    };

    /** The tempo bands 1..12 (0: none), named after the lowest tempo of each. */
    enum eTempoType
    {
        eTempoNone = 0,
        eTempoLow = 1,   ///< below 40
        eTempo40 = 2,    ///< 40 to 59.999
        eTempo60 = 3,    ///< 60 to 79.999
        eTempo80 = 4,    ///< 80 to 99.999
        eTempo100 = 5,   ///< 100 to 109.999
        eTempo110 = 6,   ///< 110 to 119.999
        eTempo120 = 7,   ///< 120 to 129.999
        eTempo130 = 8,   ///< 130 to 139.999
        eTempo140 = 9,   ///< 140 to 159.999
        eTempo160 = 10,  ///< 160 to 179.999
        eTempo180 = 11,  ///< 180 to 199.999
        eTempoHigh = 12  ///< 200 to 300
    };

    /** The texts of the intensity bands 1 to 5 in the band lists: "+" to "+++++". */
    static const SString s_sIntensityCalm;
    static const SString s_sIntensityModerate;
    static const SString s_sIntensityEnergetic;
    static const SString s_sIntensityVeryEnergetic;
    static const SString s_sIntensityIntense;
    /**
     * The texts of the tempo bands 2 to 12 in the band lists, "40 - 59" to "> 200" (band 1
     * shows "TEXT_TEMPO_LOW" of the string database). Only the first name fits its text:
     * s_sTempo50s holds "60 - 79", s_sTempo60s "80 - 99", and so on.
     */
    static const SString s_sTempo40s;
    static const SString s_sTempo50s;
    static const SString s_sTempo60s;
    static const SString s_sTempo70s;
    static const SString s_sTempo80s;
    static const SString s_sTempo90s;
    static const SString s_sTempo100s;
    static const SString s_sTempo110s;
    static const SString s_sTempo120s;
    static const SString s_sTempo130s;
    static const SString s_sTempoHigh;

    /**
     * @param database     the manager's connection, which outlives this object
     * @param stringPak    gives the manager's string pack (made on first use)
     * @param search1Type  the manager's remembered first-level category
     * @param search2Type  the manager's remembered second-level category
     */
    SLibrarySearch(const SLibSQLDatabase& database, std::function<const SStringPak&()> stringPak, long& search1Type,
                   long& search2Type);

    // Intensity and tempo texts

    /** The band 1..5 of an intensity; 0 below 1 or above 1000. */
    static long IntensityToIntensityID(long intensity);
    /** The band's text ("+" to "+++++"); empty below 1 or above 1000. */
    static SString IntensityToString(long intensity);
    /** The band's bounds as decimal texts (band 1: "1" and "429"); other bands leave both texts alone. */
    static void IntensityIdToRange(eIntensityType band, SString& low, SString& high);
    /** The tempo band 1..12 (0 and below give 1); 0 above 300. */
    static long TempoToTempoID(float tempo);
    /**
     * The band's single-precision bounds written with "%f" (band 2: "40.000000" and
     * "59.999001"); other bands leave both texts alone.
     */
    static void TempoIdToRange(eTempoType band, SString& low, SString& high);
    /** The tempo with one decimal, a trailing ".0" removed. */
    static void ConvertTempoValue(float tempo, SString& text);
    /**
     * The tempo text of a cue: "n/a" without a tempo, one tempo when the two agree (within 1.0
     * in the short form, 0.1 in the long form), else the range of both.
     */
    static SString TempoDisplayString(float tempo, float secondTempo, bool longForm);

    // The values of a set of cues

    /** The keywords of one word type of a set of cues, as localised texts sorted by text. */
    bool GetDistinctWords(const std::list<long>& cueSet, SLibSQLDatabase::eWordType type,
                          std::vector<std::pair<SString, long>>& words) const;
    /** The intensity bands present among a set of cues, as (text, band) in band order. */
    bool GetDistinctIntensities(const std::list<long>& cueSet, std::vector<std::pair<SString, long>>& bands) const;
    /** The tempo bands present among a set of cues, as (text, band) in band order. */
    bool GetDistinctTempos(const std::list<long>& cueSet, std::vector<std::pair<SString, long>>& bands) const;

    // The music search: scope switches, the categories of both levels, their values among a
    // set of cues, and the searches that fill the Curator's search state

    /** The five scope switches in id order (owned, store, multi-layer, single-layer, effects) with their settings. */
    void GetScopeValues(std::vector<SStringIDValueContainer>& switches) const;
    /** Writes each switch's value into the setting of its id; other ids are ignored. */
    void SetScopeValues(const std::vector<SStringIDValueContainer>& switches) const;
    /** The scope holds sound effects and no kind of music. */
    bool IsSearchSoundFxOnly(const std::list<long>& scopes) const;
    /**
     * The first-level categories as (label, category), sorted by label. Returns the category
     * to preselect: the remembered one when offered, else the first, which is remembered.
     */
    long GetSearch1Types(const std::list<long>& scopes, std::vector<std::pair<SString, long>>& types) const;
    /** The second-level categories offered after `first`, as GetSearch1Types. */
    long GetSearch2Types(const std::list<long>& scopes, eQueryCueType first,
                         std::vector<std::pair<SString, long>>& types) const;
    /** Remembers the first-level category; its values among the cues (GetSearchValuesBase). */
    bool GetSearch1Values(const std::list<long>& cueSet, eQueryCueType type,
                          std::vector<std::pair<SString, long>>& values) const;
    /**
     * Remembers the second-level category; its values among the cues, without the first
     * value when both levels use one category. Nothing (and true) while the first value is 0.
     */
    bool GetSearch2Values(const std::list<long>& cueSet, eQueryCueType first, long firstValue, eQueryCueType second,
                          std::vector<std::pair<SString, long>>& values) const;
    /**
     * The values of a category found among the cues, as (text, id), with an "all" entry of
     * id 0 in front that shows their number; the fixed lists (favourites and notes, release
     * date) have no "all" entry. An empty cue set gives an empty list.
     */
    bool GetSearchValuesBase(const std::list<long>& cueSet, eQueryCueType type, long exclude,
                             std::vector<std::pair<SString, long>>& values) const;
    /** The cues of the scope that meet up to two (category, value) criteria, by title. */
    bool GetCues(std::list<long>& result, const std::list<long>& scope, eQueryCueType first, long firstValue,
                 eQueryCueType second, long secondValue) const;
    /** A category search that fills the level of the search state the chosen values reach and marks it restored. */
    bool GetCues(SCuratorSupport& state, const std::list<long>& scope, eQueryCueType first, long firstValue,
                 eQueryCueType second, long secondValue) const;
    /** A text search into the third level of the search state. */
    bool GetCuesFromString(SCuratorSupport& state, const SString& text, const std::list<long>& scope) const;
    /** A text search in two parts (its first cues, then all), over the catalogue; nothing is run yet. */
    std::shared_ptr<SCueTextSearch> MakeTextSearch(const SString& text, const std::list<long>& scope) const;
    /** The state as GetCuesFromString leaves it, with the cues a text search found. */
    void SetCuesFromString(SCuratorSupport& state, const SString& text, const std::list<long>& cues) const;

private:
    const SStringPak& GetStringPak() const { return m_StringPak(); }

    const SLibSQLDatabase& m_Database;
    std::function<const SStringPak&()> m_StringPak;
    long& m_lSearch1Type;
    long& m_lSearch2Type;
};
