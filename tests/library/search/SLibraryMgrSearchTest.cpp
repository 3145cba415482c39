// The library manager's side of the music search on the search catalogue: scope switches,
// the categories of both levels, the values of a category with their "all" entry, the
// band lists and band searches, and the search state the searches fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "library/SearchCatalogue.h"
#include "library/SyntheticCatalogue.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/text/SText.h"
#include "library/search/SCategoryConverters.h"
#include "library/search/SCuratorSupport.h"
#include "library/manager/SLibraryMgr.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace library_mgr_search_test
{
using namespace fixture;

namespace {

using LibraryMgrSearchPairs = std::vector<std::pair<std::string, long>>;

// Turns the texts into UTF-8, so that one comparison with plain literals covers text, id and order
// together; the right entries in the wrong order fail too.
LibraryMgrSearchPairs Utf8Pairs(const std::vector<std::pair<SString, long>>& pairs)
{
    LibraryMgrSearchPairs result;
    for (const auto& [text, id] : pairs)
        result.emplace_back(Utf8(text), id);
    return result;
}

// Keeps the ids alone, in the order offered, for checks where the shown texts do not matter.
std::vector<long> Categories(const std::vector<std::pair<SString, long>>& types)
{
    std::vector<long> result;
    for (const auto& type : types)
        result.push_back(type.second);
    return result;
}

/** Every cue of the catalogue a search may find, by title. */
const Ids kLibraryMgrSearchAllFound = {107, 110, 108, 101, 102, 106, 103, 105};

// Gives each test a manager of its own on a catalogue written anew, so a test may change a row,
// close the database or destroy the manager.
class LibraryMgrSearchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = std::make_unique<SLibraryMgr>(true);
        const fs::path file = m_Environment.Root() / "Local.twdb";
        // The rows go into the manager's own database, so a statement run through GetDatabase
        // changes what the manager's searches see.
        WriteSearchCatalogue(m_Manager->GetDatabase(), SFileSpec::FromNativePath(file.string()));
    }

    // Returns the values offered at the first level and drops the success flag. The call also has
    // a lasting effect: the manager remembers the category, and the next GetSearch1Types
    // preselects it if it is offered. Some callers below want just that and ignore the result.
    LibraryMgrSearchPairs Values1(const Ids& cues, eQueryCueType type)
    {
        std::vector<std::pair<SString, long>> values;
        m_Manager->GetSearch1Values(cues, type, values);
        return Utf8Pairs(values);
    }

    // Runs a category search that has to succeed even when it finds nothing. The list starts with
    // -1, so a search that leaves it untouched cannot pass for an empty result. For tempo and
    // intensity the value is a band number, not a tempo or an intensity.
    Ids Found(eQueryCueType first, long firstValue, eQueryCueType second = eQueryUnset, long secondValue = 0,
              const Ids& scope = kEverything)
    {
        Ids cues{-1};
        EXPECT_TRUE(m_Manager->GetCues(cues, scope, first, firstValue, second, secondValue));
        return cues;
    }

    // Declared before the manager, so it is built first and destroyed last: the manager's database
    // file lies under its root.
    LibraryEnvironment m_Environment;
    std::unique_ptr<SLibraryMgr> m_Manager;
};

// Pins the bounds a band number stands for in a search. Intensity bands are whole numbers that
// adjoin, 429 and then 430. A tempo band ends just under the start of the next: 39.999 held as a
// float and printed with six decimals reads 39.999001, and 199.999 reads 199.998993, so a change
// of number type or format shows here.
TEST(SearchBands, RangeTextsOfTheBands)
{
    const struct
    {
        long band;
        const char* low;
        const char* high;
    } intensities[] = {{1, "1", "429"}, {2, "430", "599"}, {3, "600", "674"}, {4, "675", "749"},
                       {5, "750", "1000"}, {0, "kept", "kept"}, {6, "kept", "kept"}};
    for (const auto& c : intensities)
    {
        // Both texts are seeded because some numbers name no band, 0 and 6 here and 0 and 13
        // below. The function then leaves its arguments as they were, so the caller's own values
        // stay in force.
        SString low(u"kept"), high(u"kept");
        SLibrarySearch::IntensityIdToRange(static_cast<SLibrarySearch::eIntensityType>(c.band), low, high);
        EXPECT_EQ(Utf8(low), c.low) << c.band;
        EXPECT_EQ(Utf8(high), c.high) << c.band;
    }
    const struct
    {
        long band;
        const char* low;
        const char* high;
    } tempos[] = {{1, "0.000000", "39.999001"},   {2, "40.000000", "59.999001"},   {5, "100.000000", "109.999001"},
                  {11, "180.000000", "199.998993"}, {12, "200.000000", "300.000000"}, {0, "kept", "kept"},
                  {13, "kept", "kept"}};
    for (const auto& c : tempos)
    {
        SString low(u"kept"), high(u"kept");
        SLibrarySearch::TempoIdToRange(static_cast<SLibrarySearch::eTempoType>(c.band), low, high);
        EXPECT_EQ(Utf8(low), c.low) << c.band;
        EXPECT_EQ(Utf8(high), c.high) << c.band;
    }
}

// Feeds single values to a converter, which marks the band each falls in, then reads the marked
// bands as a list in ascending order. Values that share a band give one entry: 430 and 599 both
// mark band 2.
TEST(SearchBands, ConvertersMarkTheBandsOfWhatTheCuesHold)
{
    LibraryEnvironment environment; // the text of the lowest tempo band
    SIntensityConverter intensity;
    // 429 and 430 lie on either side of the first edge, so bands 1 and 2 both appear. 0 and -3 add
    // nothing beyond the three entries expected.
    for (long value : {0L, -3L, 1200L, 430L, 429L, 599L})
        intensity(value);
    // The stale entry has to vanish: the converter replaces the list instead of adding to it. The
    // tempo calls below reuse the same list and depend on this too.
    std::vector<std::pair<SString, long>> bands{{SString(u"stale"), 9}};
    intensity.GetIntensityValues(bands);
    // 1200 lies above every search band but still shows as the top band.
    EXPECT_EQ(Utf8Pairs(bands), (LibraryMgrSearchPairs{{"+", 1}, {"++", 2}, {"+++++", 5}}));

    STempoConverter tempo;
    // 39 and 40, 99 and 100, and 199 and 200 each straddle a band edge, so both neighbours of each
    // edge have to be listed.
    for (long value : {-1L, 350L, 39L, 40L, 99L, 100L, 199L, 200L})
        tempo(value);
    tempo.GetTempoValues(bands);
    EXPECT_EQ(Utf8Pairs(bands), (LibraryMgrSearchPairs{{"< 40", 1}, {"40 - 59", 2}, {"80 - 99", 4}, {"100 - 109", 5},
                                       {"180 - 199", 11}, {"> 200", 12}}));
    STempoConverter every;
    // The loop stops at 200, so the last entry appears only because 200 itself belongs to the band
    // labelled "> 200".
    for (long value = 0; value <= 200; ++value)
        every(value);
    every.GetTempoValues(bands);
    EXPECT_EQ(Utf8Pairs(bands),
              (LibraryMgrSearchPairs{{"< 40", 1}, {"40 - 59", 2}, {"60 - 79", 3}, {"80 - 99", 4}, {"100 - 109", 5}, {"110 - 119", 6},
                     {"120 - 129", 7}, {"130 - 139", 8}, {"140 - 159", 9}, {"160 - 179", 10}, {"180 - 199", 11},
                     {"> 200", 12}}));
}

TEST(SearchBands, TheLowestTempoBandTakesItsTextFromTheLibraryManagersPack)
{
    // A string database whose library manager's package lists only the manager's own module:
    // the band text must come from that pack, not from one of the converter's own file.
    LibraryEnvironment environment;
    const fs::path strings = environment.Write(environment.Root() / "Strings.sxl", R"(<?xml version="1.0"?>
<Strings language="en">
  <Package name="Common"><File>Common Strings</File><Language type="en"/></Package>
  <Package name="Library manager"><File>SLibraryMgr.cpp</File>
    <Language type="en"><String ID="TEXT_TEMPO_LOW">below 40</String></Language>
  </Package>
</Strings>
)");
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, Text(strings.string())));
    std::vector<std::pair<SString, long>> bands;
    // A pack passed in and a null pointer have to give the same text: without an argument of its
    // own the converter still ends up with the manager's string.
    for (const bool givenPack : {true, false})
    {
        STempoConverter tempo(givenPack ? &SLibraryMgr::Get()->GetStringPak() : nullptr);
        // 10 marks the band whose text the pack supplies. 45 marks band 2, whose text appears
        // although the pack defines no string for it.
        for (long value : {10L, 45L})
            tempo(value);
        tempo.GetTempoValues(bands);
        EXPECT_EQ(Utf8Pairs(bands), (LibraryMgrSearchPairs{{"below 40", 1}, {"40 - 59", 2}})) << givenPack;
    }
}

// Follows the round trip of a user: the bands are derived from a set of cues, then each band
// offered is searched and has to find the cues that belong to it. The list and the search work out
// bands separately, one from values and one from bounds, so a change to either can break the
// match.
TEST_F(LibraryMgrSearchTest, EveryBandOfferedFindsItsCues)
{
    // A fractional tempo just below a band's top: the list shows band 4 (80 - 99) for it,
    // so the band's search must find it.
    ASSERT_EQ(m_Manager->GetDatabase().ExecuteCallback("UPDATE Cues SET Tempo2 = 99.5 WHERE CueID = 105"), 0);
    std::vector<std::pair<SString, long>> bands;
    ASSERT_TRUE(m_Manager->GetSearch().GetDistinctTempos(kLibraryMgrSearchAllFound, bands));
    EXPECT_EQ(Utf8Pairs(bands),
              (LibraryMgrSearchPairs{{"< 40", 1}, {"60 - 79", 3}, {"80 - 99", 4}, {"120 - 129", 7}, {"140 - 159", 9}}));
    // The keys repeat the bands offered above, and together the lists name each of the eight cues
    // once. A cue that fell between two bands, or into two of them, would break one of these
    // searches.
    const std::map<long, Ids> tempoCues = {{1, {107, 108, 106}}, {3, {103}}, {4, {101, 105}}, {7, {102}}, {9, {110}}};
    for (const auto& [band, cues] : tempoCues)
        EXPECT_EQ(Found(eQueryTempo, band), cues) << band;
    // Band 12 was not offered; searching it still succeeds and finds nothing.
    EXPECT_EQ(Found(eQueryTempo, 12), Ids{});

    ASSERT_TRUE(m_Manager->GetSearch().GetDistinctIntensities(kLibraryMgrSearchAllFound, bands));
    EXPECT_EQ(Utf8Pairs(bands), (LibraryMgrSearchPairs{{"+", 1}, {"++", 2}, {"+++", 3}, {"++++", 4}, {"+++++", 5}}));
    const std::map<long, Ids> intensityCues = {
        {1, {108, 101, 105}}, {2, {103}}, {3, {110}}, {4, {102}}, {5, {107, 106}}};
    for (const auto& [band, cues] : intensityCues)
        EXPECT_EQ(Found(eQueryIntensity, band), cues) << band;

    // Both bands have to hold: intensity band 1 has 108, 101 and 105, tempo band 4 has 101 and
    // 105, so 108 drops out.
    EXPECT_EQ(Found(eQueryIntensity, 1, eQueryTempo, 4), (Ids{101, 105}));
    // A number that names no band sets no bound.
    EXPECT_EQ(Found(eQueryTempo, 0), kLibraryMgrSearchAllFound);
    EXPECT_EQ(Found(eQueryIntensity, 9), kLibraryMgrSearchAllFound);
    // Scope 1 is the owned titles and 2 the store. Cues 101 and 105 are both owned, so the band
    // that finds them in one finds nothing in the other.
    EXPECT_EQ(Found(eQueryTempo, 4, eQueryUnset, 0, {2}), Ids{});
    EXPECT_EQ(Found(eQueryTempo, 4, eQueryUnset, 0, {1}), (Ids{101, 105}));
}

// Follows the switches from the manager to the user preferences and back, then checks how a scope
// is recognised as sound effects only.
TEST_F(LibraryMgrSearchTest, ScopeSwitchesKeepTheirSettings)
{
    std::vector<SStringIDValueContainer> switches;
    m_Manager->GetScopeValues(switches);
    // Reads the switches by reference, so each call shows what the latest GetScopeValues put
    // there.
    const auto texts = [&] {
        std::vector<std::tuple<std::string, long, bool>> result;
        for (const auto& entry : switches)
            result.emplace_back(Utf8(entry.m_Text), entry.m_ID, entry.m_Value);
        return result;
    };
    using Row = std::tuple<std::string, long, bool>;
    EXPECT_EQ(texts(), (std::vector<Row>{{"Owned Titles", 1, true},
                                         {"Store", 2, true},
                                         {"Multi-Layer Music", 3, true},
                                         {"Single-Layer Music", 4, true},
                                         {"Sound Effects", 5, false}}));

    // Switches are matched by id, so the texts may stay empty. Id 7 is not among the five offered,
    // and id 1 is left out of the call, so the owned titles have to stay on.
    m_Manager->GetSearch().SetScopeValues({{SString(), 5, true}, {SString(), 2, false}, {SString(), 7, false}});
    EXPECT_TRUE(SUserPrefs::Get()->GetCuratorScopeSoundFx());
    EXPECT_FALSE(SUserPrefs::Get()->GetCuratorScopeStore());
    EXPECT_TRUE(SUserPrefs::Get()->GetCuratorScopeOwnedTitles());
    // Positions 1 and 4 are ids 2 and 5. The call has to replace the old entries; if it appended,
    // these positions would still show the values from before.
    m_Manager->GetScopeValues(switches);
    EXPECT_EQ(std::get<2>(texts()[1]), false);
    EXPECT_EQ(std::get<2>(texts()[4]), true);

    // The answer is true when 5 is in the scope and neither kind of music, 3 or 4, is. Ownership
    // (1, 2) and 9 make no difference, and an empty scope is not effects only.
    const struct
    {
        Ids scope;
        bool effectsOnly;
    } cases[] = {{{5}, true}, {{1, 2, 5}, true}, {{5, 9}, true}, {{3, 5}, false}, {{4, 5}, false}, {{}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(m_Manager->GetSearch().IsSearchSoundFxOnly(c.scope), c.effectsOnly) << testing::PrintToString(c.scope);
}

// Checks the categories offered for a scope and the one preselected. The steps share the category
// the manager remembers, so their order matters: each preselection depends on the calls before it.
TEST_F(LibraryMgrSearchTest, CategoriesOfTheFirstLevel)
{
    std::vector<std::pair<SString, long>> types;
    // Nothing remembered yet: the first entry is preselected and remembered.
    EXPECT_EQ(m_Manager->GetSearch1Types({1, 2, 3, 4}, types), eQueryAlbumSeries);
    // Sorted by the text shown, not by id, which is why 12 comes first.
    EXPECT_EQ(Utf8Pairs(types), (LibraryMgrSearchPairs{{"Album Series", 12}, {"Composer", 7}, {"Favorites and Notes", 8},
                                       {"Instrument", 1}, {"Intensity", 2}, {"Keyword", 4}, {"Library", 6},
                                       {"Project Type", 13}, {"Release Date", 9}, {"Style", 5}, {"Tempo", 3}}));
    // Effects next to music do not shorten the list; that takes a scope of effects without music.
    EXPECT_EQ(m_Manager->GetSearch1Types({3, 5}, types), eQueryAlbumSeries);
    EXPECT_EQ(types.size(), 11u);

    // Sound effects only: the effect type stands for style, intensity, tempo and instrument.
    EXPECT_EQ(m_Manager->GetSearch1Types({5}, types), eQueryAlbumSeries);
    // Effect Type keeps the id of Style, 5, and moves to its own place in the alphabet. Ids 1, 2
    // and 3 disappear, so eleven entries become eight.
    EXPECT_EQ(Utf8Pairs(types), (LibraryMgrSearchPairs{{"Album Series", 12}, {"Composer", 7}, {"Effect Type", 5},
                                       {"Favorites and Notes", 8}, {"Keyword", 4}, {"Library", 6},
                                       {"Project Type", 13}, {"Release Date", 9}}));

    // The category the user chose stays preselected while it is offered.
    Values1(kLibraryMgrSearchAllFound, eQueryTempo);
    EXPECT_EQ(m_Manager->GetSearch1Types({1, 2, 3, 4}, types), eQueryTempo);
    // Tempo is not offered for effects, so the first entry is preselected and also replaces the
    // remembered choice. That is why the next call, back on music, returns the album series and
    // not the tempo.
    EXPECT_EQ(m_Manager->GetSearch1Types({5}, types), eQueryAlbumSeries);
    EXPECT_EQ(m_Manager->GetSearch1Types({1, 2, 3, 4}, types), eQueryAlbumSeries);
    Values1(kLibraryMgrSearchAllFound, eQueryStyle);
    // Style survives the change to effects because its id is still offered there, under the other
    // text.
    EXPECT_EQ(m_Manager->GetSearch1Types({5}, types), eQueryStyle);

    SAppInfo::Get()->SetAppMode(4);
    m_Manager->GetSearch1Types({1, 2, 3, 4}, types);
    // The same order as before with id 8, favorites and notes, gone from between 7 and 1. The
    // second level has to leave it out as well.
    EXPECT_EQ(Categories(types), (std::vector<long>{12, 7, 1, 2, 4, 6, 13, 9, 5, 3}));
    m_Manager->GetSearch().GetSearch2Types({1, 2, 3, 4}, eQueryStyle, types);
    const std::vector<long> second = Categories(types);
    EXPECT_EQ(std::count(second.begin(), second.end(), eQueryFavoritesAndNotes), 0);
}

// The second level remembers a category of its own, and what it offers depends on both the scope
// and the first category. The first half checks the remembered choice, the table the categories
// left out.
TEST_F(LibraryMgrSearchTest, CategoriesOfTheSecondLevelDependOnTheFirst)
{
    std::vector<std::pair<SString, long>> types;
    EXPECT_EQ(m_Manager->GetSearch().GetSearch2Types({1, 2, 3, 4}, eQueryStyle, types), eQueryAlbumSeries);
    std::vector<std::pair<SString, long>> values;
    // Called for its side effect: the fourth argument becomes the remembered second category. It
    // then stays preselected for the first categories style, composer and library, since each of
    // them still offers it.
    m_Manager->GetSearch().GetSearch2Values(kLibraryMgrSearchAllFound, eQueryStyle, 3, eQueryComposer, values);
    EXPECT_EQ(m_Manager->GetSearch().GetSearch2Types({1, 2, 3, 4}, eQueryStyle, types), eQueryComposer);
    EXPECT_EQ(m_Manager->GetSearch().GetSearch2Types({1, 2, 3, 4}, eQueryComposer, types), eQueryComposer);
    EXPECT_EQ(m_Manager->GetSearch().GetSearch2Types({1, 2, 3, 4}, eQueryLibrary, types), eQueryComposer);

    // The ids offered when nothing is left out. Each row names only what is missing from this set,
    // so a new category has to be added here and, where it is not offered, in the rows.
    const std::set<long> music = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13};
    const struct
    {
        Ids scope;
        eQueryCueType first;
        std::set<long> missing;
    } cases[] = {
        {{1, 2, 3, 4}, eQueryStyle, {}},         // a second style narrows the first
        {{1, 2, 3, 4}, eQueryInstrument, {}},
        {{1, 2, 3, 4}, eQueryTempo, {3}},
        {{1, 2, 3, 4}, eQueryIntensity, {2}},
        {{1, 2, 3, 4}, eQueryLibrary, {6, 9}},
        {{1, 2, 3, 4}, eQueryFavoritesAndNotes, {8}},
        {{1, 2, 3, 4}, eQueryReleaseDate, {9}},
        {{1, 2, 3, 4}, eQueryAlbumSeries, {12}},
        {{1, 2, 3, 4}, eQueryProjectType, {}},
        {{5}, eQueryStyle, {1, 2, 3}},           // effect type for style; no music categories
        {{5}, eQueryLibrary, {1, 2, 3, 6, 9}},
    };
    for (const auto& c : cases)
    {
        m_Manager->GetSearch().GetSearch2Types(c.scope, c.first, types);
        std::set<long> expected;
        for (long type : music)
            if (!c.missing.count(type))
                expected.insert(type);
        const std::vector<long> offered = Categories(types);
        // The set ignores order and repeats, so the size check after it catches an id offered
        // twice, and the last check covers the order of the texts.
        EXPECT_EQ(std::set<long>(offered.begin(), offered.end()), expected) << c.first;
        EXPECT_EQ(offered.size(), expected.size()) << c.first;
        EXPECT_TRUE(std::is_sorted(types.begin(), types.end(),
                                   [](const auto& a, const auto& b) { return a.first.Compare(b.first) < 0; }));
    }
}

// Checks the values offered for each category. The "all" entry has id 0, the same 0 that means "no
// narrowing" when it comes back as a value, and its number counts the values after it, not the
// cues. A word can serve two categories: Calm has id 3 under both style and keyword.
TEST_F(LibraryMgrSearchTest, ValuesOfACategoryWithTheAllEntry)
{
    const struct
    {
        eQueryCueType type;
        LibraryMgrSearchPairs expected;
    } cases[] = {
        {eQueryStyle, {{"All (3 Style(s))", 0}, {"Calm", 3}, {"Dark", 6}, {"Explosion", 7}}},
        {eQueryInstrument, {{"All (4 Instrument(s))", 0}, {"Drums", 5}, {"Piano", 1}, {"Strings", 2}, {"Synth", 4}}},
        {eQueryKeyword, {{"All (4 Keyword(s))", 0}, {"C major", 8}, {"Calm", 3}, {"Dark", 6}, {"Explosion", 7}}},
        {eQueryAlbumSeries, {{"All (1 Album Series(s))", 0}, {"Epic Series", 10}}},
        {eQueryProjectType, {{"All (1 Project Type(s))", 0}, {"Trailer", 9}}},
        {eQueryIntensity,
         {{"All (5 Intensity(s))", 0}, {"+", 1}, {"++", 2}, {"+++", 3}, {"++++", 4}, {"+++++", 5}}},
        {eQueryTempo,
         {{"All (5 Tempo(s))", 0}, {"< 40", 1}, {"60 - 79", 3}, {"80 - 99", 4}, {"120 - 129", 7}, {"140 - 159", 9}}},
        // Hidden library 3 is not owned, so not offered; hidden library 4 is owned.
        {eQueryLibrary,
         {{"All (4 Library(s))", 0}, {"Hidden Treasures", 4}, {"Orchestral Colours", 1}, {"Sound Effects Vol 1", 5},
          {"Urban Beats", 2}}},
        {eQueryComposer, {{"All (3 Composer(s))", 0}, {"Lee, Ann", 1}, {"Stone, Bob", 2}, {"Ångström, Zoë", 4}}},
        // The fixed lists have no "all" entry.
        {eQueryFavoritesAndNotes, {{"Favorites", 1}, {"With Notes", 2}}},
        {eQueryReleaseDate, {{"Past Month", 1}, {"Past 3 Months", 2}, {"Past 6 Months", 3}, {"Past Year", 4}}},
        // No values to offer: only the "all" entry, counting nothing.
        {eQueryCueID, {{"All (0 (s))", 0}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Values1(kLibraryMgrSearchAllFound, c.type), c.expected) << c.type;

    std::vector<std::pair<SString, long>> values{{SString(u"stale"), 1}};
    // True here means that the cues have values in the category. The stale entry is gone, and only
    // styles found on 101 and 103 are left, so the count drops from 3 to 1.
    EXPECT_TRUE(m_Manager->GetSearch1Values({101, 103}, eQueryStyle, values));
    EXPECT_EQ(Utf8Pairs(values), (LibraryMgrSearchPairs{{"All (1 Style(s))", 0}, {"Calm", 3}}));
    EXPECT_FALSE(m_Manager->GetSearch1Values({101}, eQueryAlbumSeries, values)) << "none of the cues has one";
    EXPECT_EQ(Utf8Pairs(values), (LibraryMgrSearchPairs{{"All (0 Album Series(s))", 0}}));
    // False does not mean an empty list: the table above shows four entries for the release dates.
    // The empty cue set below is the reverse, true with no entries, so a caller that wants to know
    // whether there is anything to show has to look at the list.
    EXPECT_FALSE(m_Manager->GetSearch1Values(kLibraryMgrSearchAllFound, eQueryReleaseDate, values));
    EXPECT_FALSE(m_Manager->GetSearch1Values(kLibraryMgrSearchAllFound, eQueryCueID, values));

    // An empty cue set offers nothing, not even "all".
    for (eQueryCueType type : {eQueryStyle, eQueryReleaseDate, eQueryFavoritesAndNotes})
    {
        EXPECT_TRUE(m_Manager->GetSearch1Values({}, type, values));
        EXPECT_TRUE(values.empty()) << type;
    }

    // A failed query offers the "all" entry alone.
    m_Manager->GetDatabase().Close();
    // The closed database makes the query fail. The list is still rewritten, so entries from an
    // earlier call cannot remain beside a false result.
    EXPECT_FALSE(m_Manager->GetSearch1Values(kLibraryMgrSearchAllFound, eQueryStyle, values));
    EXPECT_EQ(Utf8Pairs(values), (LibraryMgrSearchPairs{{"All (0 Style(s))", 0}}));
    EXPECT_FALSE(m_Manager->GetSearch1Values(kLibraryMgrSearchAllFound, eQueryTempo, values));
    EXPECT_EQ(Utf8Pairs(values), (LibraryMgrSearchPairs{{"All (0 Tempo(s))", 0}}));
}

// A value chosen at the first level is not offered again at the second, where it could narrow
// nothing. This holds only when both levels use the same category.
TEST_F(LibraryMgrSearchTest, TheSecondLevelLeavesOutTheFirstValue)
{
    std::vector<std::pair<SString, long>> values{{SString(u"stale"), 1}};
    // "All" at the first level: nothing to narrow yet.
    EXPECT_TRUE(m_Manager->GetSearch().GetSearch2Values(kLibraryMgrSearchAllFound, eQueryInstrument, 0, eQueryStyle, values));
    EXPECT_TRUE(values.empty());

    const Ids piano = Found(eQueryInstrument, 1);
    ASSERT_EQ(piano, (Ids{101, 103}));
    EXPECT_TRUE(m_Manager->GetSearch().GetSearch2Values(piano, eQueryInstrument, 1, eQueryInstrument, values));
    // Cues 101 and 103 carry Piano and Strings between them. Piano is the first value and is left
    // out before the count is made, so "all" says 1.
    EXPECT_EQ(Utf8Pairs(values), (LibraryMgrSearchPairs{{"All (1 Instrument(s))", 0}, {"Strings", 2}}));
    // The first value was the only one: still found, so true, with nothing left to offer.
    const Ids calm = Found(eQueryStyle, 3);
    EXPECT_TRUE(m_Manager->GetSearch().GetSearch2Values(calm, eQueryStyle, 3, eQueryStyle, values));
    EXPECT_EQ(Utf8Pairs(values), (LibraryMgrSearchPairs{{"All (0 Style(s))", 0}}));
    // Another category keeps every value, even one whose id equals the first value.
    EXPECT_TRUE(m_Manager->GetSearch().GetSearch2Values(calm, eQueryStyle, 1, eQueryInstrument, values));
    EXPECT_EQ(Utf8Pairs(values), (LibraryMgrSearchPairs{{"All (2 Instrument(s))", 0}, {"Piano", 1}, {"Strings", 2}}));
    // Searching the value just offered narrows the two piano cues to the one that has both
    // instruments.
    EXPECT_EQ(Found(eQueryInstrument, 1, eQueryInstrument, 2), Ids{101});
}

// Runs one state through a series of searches, each starting from what the last one left. The
// results land in the list of the deepest level with a value, and GetCueSubList has to pick that
// list each time.
TEST_F(LibraryMgrSearchTest, CategorySearchesFillTheLevelTheValuesReach)
{
    SCuratorSupport state;
    // Leftovers of a text search. Either of them would make GetCueSubList return the third level,
    // so a category search has to clear both.
    state.m_SearchText = u"piano";
    state.m_ThirdLevelCues = {1};

    // No category: the cues of the whole scope.
    ASSERT_TRUE(m_Manager->GetCues(state, kEverything, eQueryUnset, 0, eQueryUnset, 0));
    EXPECT_TRUE(state.m_SearchText.IsEmpty());
    EXPECT_EQ(state.m_FirstLevelCues, kLibraryMgrSearchAllFound);
    EXPECT_TRUE(state.m_ThirdLevelCues.empty());
    // With no values, no text and empty lower lists, the first level is what remains. The address
    // is compared, so an equal list at another level would not do.
    EXPECT_EQ(&state.GetCueSubList(), &state.m_FirstLevelCues);

    // A first value: its cues at the second level.
    ASSERT_TRUE(m_Manager->GetCues(state, kEverything, eQueryInstrument, 1, eQueryUnset, 0));
    EXPECT_EQ(state.m_SecondLevelCues, (Ids{101, 103}));
    EXPECT_EQ(state.m_FirstCategory, eQueryInstrument);
    EXPECT_EQ(state.m_FirstValue, 1);
    EXPECT_EQ(state.GetCueSubList(), (Ids{101, 103}));

    // A second value narrows them at the third level.
    ASSERT_TRUE(m_Manager->GetCues(state, kEverything, eQueryInstrument, 1, eQueryStyle, 3));
    EXPECT_EQ(state.m_ThirdLevelCues, (Ids{101, 103}));
    ASSERT_TRUE(m_Manager->GetCues(state, kEverything, eQueryInstrument, 1, eQueryInstrument, 2));
    EXPECT_EQ(state.m_ThirdLevelCues, Ids{101});
    EXPECT_EQ(state.m_SecondCategory, eQueryInstrument);
    EXPECT_EQ(state.m_SecondValue, 2);
    EXPECT_EQ(state.m_SecondLevelCues, (Ids{101, 103}));
    EXPECT_EQ(state.GetCueSubList(), Ids{101});

    // A second category with "all" only clears the third level.
    ASSERT_TRUE(m_Manager->GetCues(state, {2}, eQueryInstrument, 1, eQueryComposer, 0));
    EXPECT_TRUE(state.m_ThirdLevelCues.empty());
    EXPECT_EQ(state.m_SecondValue, 0);
    EXPECT_EQ(state.m_SecondCategory, eQueryInstrument) << "no query, nothing else stored";
    EXPECT_EQ(state.m_SecondLevelCues, (Ids{101, 103}));
    EXPECT_EQ(state.GetCueSubList(), (Ids{101, 103}));

    // "All" at the first level: back to the whole scope.
    ASSERT_TRUE(m_Manager->GetCues(state, kEverything, eQueryInstrument, 0, eQueryUnset, 0));
    EXPECT_TRUE(state.m_SecondLevelCues.empty());
    EXPECT_EQ(state.m_FirstValue, 0);
    EXPECT_EQ(state.GetCueSubList(), kLibraryMgrSearchAllFound);

    // Within the scope: every piano cue is owned, so the store has none.
    ASSERT_TRUE(m_Manager->GetCues(state, {2}, eQueryInstrument, 1, eQueryUnset, 0));
    EXPECT_TRUE(state.m_SecondLevelCues.empty());
    ASSERT_TRUE(m_Manager->GetCues(state, {1}, eQueryReleaseDate, 1, eQueryUnset, 0));
    EXPECT_EQ(state.m_SecondLevelCues, (Ids{101, 103}));
    // Favorites are 102 and 106, and of these only 106 lies in library 4.
    ASSERT_TRUE(m_Manager->GetCues(state, kEverything, eQueryFavoritesAndNotes, 1, eQueryLibrary, 4));
    EXPECT_EQ(state.m_ThirdLevelCues, Ids{106});

    m_Manager->GetDatabase().Close();
    // False stands for a failed query. The store search above found nothing and still returned
    // true, so the two cases stay distinct.
    EXPECT_FALSE(m_Manager->GetCues(state, kEverything, eQueryStyle, 3, eQueryUnset, 0));
}

// The flag has to be set on each path through GetCues, including those where a value of 0 makes a
// query unnecessary; a mark set only after a query would miss them.
TEST_F(LibraryMgrSearchTest, EveryCategorySearchMarksTheStateRestored)
{
    const struct
    {
        const char* name;
        eQueryCueType first;
        long firstValue;
        eQueryCueType second;
        long secondValue;
    } cases[] = {
        {"no category", eQueryUnset, 0, eQueryUnset, 0},
        {"all at the first level, no query", eQueryInstrument, 0, eQueryUnset, 0},
        {"a first value", eQueryInstrument, 1, eQueryUnset, 0},
        {"all at the second level, no query", eQueryInstrument, 1, eQueryStyle, 0},
        {"both values", eQueryInstrument, 1, eQueryStyle, 3},
    };
    for (const auto& c : cases)
    {
        // A new state for each row, so a flag that is set can only come from this one call.
        SCuratorSupport state;
        ASSERT_FALSE(state.m_bRestored) << "a fresh state";
        ASSERT_TRUE(m_Manager->GetCues(state, kEverything, c.first, c.firstValue, c.second, c.secondValue)) << c.name;
        EXPECT_TRUE(state.m_bRestored) << c.name;
        // Called for its side effect, since reading the list clears the flag; the list itself is
        // not needed.
        state.GetCueSubList();
        EXPECT_FALSE(state.m_bRestored) << c.name;
    }
}

// A text search replaces whatever a category search left in the state: it stores the text, fills
// the third level and clears the second level and both values.
TEST_F(LibraryMgrSearchTest, TextSearchesFillTheThirdLevel)
{
    SCuratorSupport state;
    state.m_SecondLevelCues = {1};
    state.m_FirstValue = 4;
    state.m_SecondValue = 5;
    ASSERT_TRUE(m_Manager->GetCuesFromString(state, u"piano", kEverything));
    EXPECT_EQ(Utf8(state.m_SearchText), "piano");
    EXPECT_EQ(state.m_ThirdLevelCues, (Ids{101, 103}));
    EXPECT_TRUE(state.m_SecondLevelCues.empty());
    EXPECT_EQ(state.m_FirstValue, 0);
    EXPECT_EQ(state.m_SecondValue, 0);

    ASSERT_TRUE(m_Manager->GetCuesFromString(state, u"xyzzy", kEverything));
    EXPECT_TRUE(state.m_ThirdLevelCues.empty());
    // Each list is empty at this point, so only the address tells which one was picked. The stored
    // text is what keeps an unsuccessful search from showing the first level instead.
    EXPECT_EQ(&state.GetCueSubList(), &state.m_ThirdLevelCues) << "an empty result is still the result";
    // The text is a code for tempo 95, which 101 and 105 have. Scope 4, single-layer music, leaves
    // 105.
    ASSERT_TRUE(m_Manager->GetCuesFromString(state, u"T95", {4}));
    EXPECT_EQ(state.m_ThirdLevelCues, (Ids{105}));

    m_Manager->GetDatabase().Close();
    EXPECT_FALSE(m_Manager->GetCuesFromString(state, u"piano", kEverything));
}

// Checks that the categories of both levels reach the user preferences when the manager is
// destroyed.
TEST_F(LibraryMgrSearchTest, TheChosenCategoriesAreWrittenBackAtTheEnd)
{
    std::vector<std::pair<SString, long>> values;
    m_Manager->GetSearch1Values(kLibraryMgrSearchAllFound, eQueryTempo, values);
    // The first value is 0, so no values are offered, but the second category is remembered all
    // the same.
    m_Manager->GetSearch().GetSearch2Values(kLibraryMgrSearchAllFound, eQueryTempo, 0, eQueryLibrary, values);
    // Destroying the manager has to come before the preferences are read. They are reached through
    // their own accessor and outlive it; m_Manager is null from here on.
    m_Manager.reset();
    EXPECT_EQ(SUserPrefs::Get()->GetSearch1Type(), eQueryTempo);
    EXPECT_EQ(SUserPrefs::Get()->GetSearch2Type(), eQueryLibrary);
}

} // namespace

} // namespace library_mgr_search_test
