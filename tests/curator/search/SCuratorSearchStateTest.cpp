// The search panel's state without a window: the sensory searches' rules (what each offers and
// which filter it takes from a cue, run against the demo catalogue), and the state's changes
// through the controller: the searches it describes, counted, and the history's steps.
#include "curator/CuratorFixture.h"

#include <algorithm>
#include <list>
#include <optional>

#include "curator/search/SCuratorSearchState.h"
#include "library/search/SCueTextSearch.h"
#include "library/search/SCuratorSupport.h"

namespace
{
using curator::CuratorTest;
using SearchState = SCuratorSearchState;

constexpr long kSearchStateNightDrive = 900101;
constexpr long kSearchStateLanternWaltz = 900102;
constexpr long kSearchStatePaperBoats = 900201;

/** Every scope of the demo catalogue: owned and not, multi- and single-layer, effects. */
const std::list<long> kSearchStateAllScopes = {eQueryScopeOwned, eQueryScopeStore, eQueryScopeMultiLayer,
                                               eQueryScopeSingleLayer, eQueryScopeSoundEffects};

/** Searches through a controller of its own on the demo catalogue. */
class CuratorSearchStateTest : public CuratorTest
{
};

bool SearchStateFound(const SCuratorController& curator, long id)
{
    const std::list<long>* found = curator.GetCueSubList();
    return found != nullptr && std::find(found->begin(), found->end(), id) != found->end();
}

TEST(CuratorSearchStateRules, OnlyNewReleasesIsOfferedWithoutACueAndEveryItemWithOne)
{
    for (int item = 0; item <= SearchState::kSensoryCount + 1; ++item)
    {
        const bool known = item >= SearchState::kSimilar && item <= SearchState::kSameTempo;
        EXPECT_EQ(SearchState::IsSensoryItemEnabled(item, false), item == SearchState::kNewReleases) << item;
        EXPECT_EQ(SearchState::IsSensoryItemEnabled(item, true), known) << item;
        EXPECT_EQ(SearchState::FindSensoryRule(item) != nullptr, known) << item;
    }
}

TEST(CuratorSearchStateRules, EachFilteringSearchTakesItsCategoryAndValueFromTheCue)
{
    const auto cueWith = [](long library, long intensity, float tempo) {
        SCueInfo cue;
        cue.SetLibraryID(library);
        cue.SetIntensity(intensity);
        cue.SetTempo2(tempo);
        return cue;
    };
    const struct
    {
        int item;
        SCueInfo cue;
        std::optional<SearchState::SFilter> expected;
    } cases[] = {
        // The moves and the similar search set no filter.
        {SearchState::kSimilar, cueWith(3, 700, 120.0f), std::nullopt},
        {SearchState::kFaster, cueWith(3, 700, 120.0f), std::nullopt},
        {SearchState::kLessIntense, cueWith(3, 700, 120.0f), std::nullopt},
        // New releases whatever the cue; the album as it is.
        {SearchState::kNewReleases, SCueInfo(), SearchState::SFilter{eQueryReleaseDate, 1}},
        {SearchState::kSameAlbum, cueWith(42, 0, 0.0f), SearchState::SFilter{eQueryLibrary, 42}},
        // The intensity's band at the bands' edges; none outside 1 to 1000.
        {SearchState::kSameIntensity, cueWith(3, 1, 0.0f), SearchState::SFilter{eQueryIntensity, 1}},
        {SearchState::kSameIntensity, cueWith(3, 429, 0.0f), SearchState::SFilter{eQueryIntensity, 1}},
        {SearchState::kSameIntensity, cueWith(3, 430, 0.0f), SearchState::SFilter{eQueryIntensity, 2}},
        {SearchState::kSameIntensity, cueWith(3, 700, 0.0f), SearchState::SFilter{eQueryIntensity, 4}},
        {SearchState::kSameIntensity, cueWith(3, 1000, 0.0f), SearchState::SFilter{eQueryIntensity, 5}},
        {SearchState::kSameIntensity, cueWith(3, 0, 0.0f), std::nullopt},
        {SearchState::kSameIntensity, cueWith(3, 1001, 0.0f), std::nullopt},
        // The second tempo's band; none above 300.
        {SearchState::kSameTempo, cueWith(3, 0, 0.0f), SearchState::SFilter{eQueryTempo, 1}},
        {SearchState::kSameTempo, cueWith(3, 0, 301.0f), std::nullopt},
    };
    for (const auto& c : cases)
    {
        const SearchState::SSensoryRule* rule = SearchState::FindSensoryRule(c.item);
        ASSERT_NE(rule, nullptr) << c.item;
        EXPECT_EQ(SearchState::SensoryFilterFor(*rule, c.cue), c.expected) << c.item;
    }
}

TEST_F(CuratorSearchStateTest, TheCueDependentFiltersFindTheCueAndItsKindInTheCatalogue)
{
    ASSERT_TRUE(MakeDemoLibrary());
    SCuratorController curator;
    // Night Drive and Paper Boats share a composer; Lantern Waltz has another.
    const struct
    {
        int item;
        long from;
        eQueryCueType category;
        std::vector<long> found;
        std::vector<long> notFound;
    } cases[] = {
        {SearchState::kSameComposer, kSearchStateNightDrive, eQueryComposer, {kSearchStateNightDrive, kSearchStatePaperBoats},
         {kSearchStateLanternWaltz}},
        {SearchState::kSameComposer, kSearchStateLanternWaltz, eQueryComposer, {kSearchStateLanternWaltz},
         {kSearchStateNightDrive}},
        {SearchState::kSameStyle, kSearchStateNightDrive, eQueryStyle, {kSearchStateNightDrive}, {kSearchStateLanternWaltz}},
        {SearchState::kSameInstrument, kSearchStateLanternWaltz, eQueryInstrument, {kSearchStateLanternWaltz}, {}},
        {SearchState::kSameAlbum, kSearchStateNightDrive, eQueryLibrary, {kSearchStateNightDrive, kSearchStateLanternWaltz},
         {kSearchStatePaperBoats}},
        {SearchState::kSameIntensity, kSearchStateNightDrive, eQueryIntensity, {kSearchStateNightDrive},
         {kSearchStateLanternWaltz}},
        {SearchState::kSameTempo, kSearchStateLanternWaltz, eQueryTempo, {kSearchStateLanternWaltz},
         {kSearchStateNightDrive}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        SCueInfo cue;
        ASSERT_TRUE(SLibraryMgr::Get()->GetCueFromID(c.from, cue));
        const std::optional<SearchState::SFilter> filter =
            SearchState::SensoryFilterFor(*SearchState::FindSensoryRule(c.item), cue);
        ASSERT_TRUE(filter.has_value());
        EXPECT_EQ(filter->m_Category, c.category);

        SearchState state;
        curator.SetSearchScopes(state, kSearchStateAllScopes);
        curator.SetSearchCategory(state, true, filter->m_Category);
        curator.SetSearchValue(state, true, filter->m_lValue);
        ASSERT_TRUE(curator.Search(state));
        for (const long id : c.found)
            EXPECT_TRUE(SearchStateFound(curator, id)) << id;
        for (const long id : c.notFound)
            EXPECT_FALSE(SearchStateFound(curator, id)) << id;
    }
    // A cue outside the catalogue has no composer, style or instrument to filter by.
    for (const int item : {SearchState::kSameComposer, SearchState::kSameStyle, SearchState::kSameInstrument})
        EXPECT_FALSE(SearchState::SensoryFilterFor(*SearchState::FindSensoryRule(item), SCueInfo()).has_value()) << item;
}

TEST_F(CuratorSearchStateTest, TheStateSearchesByItsTextOrItsFiltersAndTheHistoryStepsWriteItBack)
{
    ASSERT_TRUE(MakeDemoLibrary());
    SCuratorController curator;
    SearchState state;
    curator.SetSearchScopes(state, kSearchStateAllScopes);
    curator.SetSearchCategory(state, true, eQueryComposer);
    curator.SetSearchCategory(state, false, eQueryKeyword);

    // By the filters while the text is empty (after the lists the value combos come from, as the
    // panel asks for them): everything, then one composer's cues.
    ASSERT_TRUE(curator.QueryBase(state));
    ASSERT_TRUE(curator.QueryFirstLevel(state));
    ASSERT_TRUE(curator.Search(state));
    EXPECT_EQ(state.GetSearchCount(), 1);
    EXPECT_TRUE(SearchStateFound(curator, kSearchStateLanternWaltz));
    SCueInfo nightDrive;
    ASSERT_TRUE(SLibraryMgr::Get()->GetCueFromID(kSearchStateNightDrive, nightDrive));
    const long composer =
        SearchState::SensoryFilterFor(*SearchState::FindSensoryRule(SearchState::kSameComposer), nightDrive)->m_lValue;
    curator.SaveSearch();
    curator.SetSearchValue(state, true, composer);
    ASSERT_TRUE(curator.QueryFirstLevel(state));
    ASSERT_TRUE(curator.Search(state));
    EXPECT_EQ(curator.GetSearchState().m_FirstValue, composer);
    EXPECT_FALSE(SearchStateFound(curator, kSearchStateLanternWaltz));

    // A text takes over from the filters: the text's cues, the state's filters kept.
    curator.SaveSearch();
    curator.SetSearchText(state, SString(u"waltz"));
    ASSERT_TRUE(curator.Search(state));
    EXPECT_EQ(state.GetSearchCount(), 3);
    EXPECT_EQ(Utf8(curator.GetSearchState().m_SearchText), "waltz");
    EXPECT_TRUE(SearchStateFound(curator, kSearchStateLanternWaltz));
    EXPECT_FALSE(SearchStateFound(curator, kSearchStateNightDrive));
    EXPECT_EQ(state.GetValue(true), composer);

    // Back twice: the composer's search, then everything, each written into the state (no search
    // run); Forward returns to the text.
    const struct
    {
        bool back;
        const char* text;
        long firstValue;
    } steps[] = {{true, "", composer}, {true, "", 0}, {false, "", composer}, {false, "waltz", 0}};
    for (const auto& step : steps)
    {
        ASSERT_TRUE(step.back ? curator.PreviousSearch(state) : curator.NextSearch(state));
        EXPECT_EQ(Utf8(state.GetText()), step.text);
        EXPECT_EQ(state.GetValue(true), step.firstValue);
        EXPECT_EQ(state.GetCategory(true), eQueryComposer);
        EXPECT_EQ(state.GetScopes(), kSearchStateAllScopes);
    }
    EXPECT_FALSE(curator.NextSearch(state)) << "on the live search";
    EXPECT_EQ(state.GetSearchCount(), 3);

    // A cue shown from elsewhere widens favourites and release-date filters to the library.
    const struct
    {
        long category;
        long widened;
    } widen[] = {{eQueryFavoritesAndNotes, eQueryLibrary}, {eQueryReleaseDate, eQueryLibrary}, {eQueryStyle, eQueryStyle}};
    for (const auto& w : widen)
    {
        curator.SetSearchCategory(state, true, w.category);
        curator.SetSearchCategory(state, false, w.category);
        curator.WidenSearchCategories(state);
        EXPECT_EQ(state.GetCategory(true), w.widened) << w.category;
        EXPECT_EQ(state.GetCategory(false), w.widened) << w.category;
    }
}
TEST_F(CuratorSearchStateTest, ATextSearchsWholeResultReachesTheEntriesSavedFromItsFirstCues)
{
    ASSERT_TRUE(MakeDemoLibrary());
    SCuratorSupport scratch;
    ASSERT_TRUE(SLibraryMgr::Get()->GetCuesFromString(scratch, SString(u"   "), kSearchStateAllScopes));
    const std::list<long> every = scratch.m_ThirdLevelCues;
    ASSERT_GE(every.size(), 2u);
    const std::list<long> first = {every.front()};

    SCuratorController curator;
    SearchState state;
    curator.SetSearchScopes(state, kSearchStateAllScopes);
    curator.SetSearchText(state, SString(u"   "));
    const auto start = [&curator, &state] {
        bool whole = true;
        std::shared_ptr<SCueTextSearch> search = curator.StartTextSearch(state, 1, whole);
        EXPECT_NE(search, nullptr);
        EXPECT_FALSE(whole);
        return search;
    };
    const auto take = [&curator](SCueTextSearch& search) {
        ASSERT_TRUE(search.FindAll());
        curator.TakeTextSearch(search);
    };

    // Searches that write the lists whole leave nothing partial.
    start();
    EXPECT_TRUE(curator.IsSearchPartial());
    ASSERT_TRUE(curator.Search(state));
    EXPECT_FALSE(curator.IsSearchPartial()) << "by the text in one go";
    start();
    ASSERT_TRUE(curator.QueryBase(state));
    EXPECT_FALSE(curator.IsSearchPartial()) << "by the filters";

    // One entry saved from a search later cancelled, one from the search whose rest comes.
    const std::shared_ptr<SCueTextSearch> cancelled = start();
    curator.SaveSearch();
    const std::shared_ptr<SCueTextSearch> coming = start();
    cancelled->Cancel(); // as the panel does when a later search starts
    EXPECT_EQ(curator.GetSearchState().m_ThirdLevelCues, first);
    curator.SaveSearch();
    take(*coming);
    EXPECT_EQ(curator.GetSearchState().m_ThirdLevelCues, every);
    EXPECT_FALSE(curator.IsSearchPartial());

    // Back: the second entry is whole, the first still holds its first cue; run again, its
    // whole result reaches it too.
    const struct
    {
        bool back;
        bool again;
        bool partial;
        const std::list<long>* cues;
    } steps[] = {
        {true, false, false, &every},
        {true, true, true, &first},
        {false, false, false, &every},
        {true, false, false, &every},
    };
    for (const auto& step : steps)
    {
        ASSERT_TRUE(step.back ? curator.PreviousSearch(state) : curator.NextSearch(state));
        EXPECT_EQ(curator.IsSearchPartial(), step.partial);
        EXPECT_EQ(curator.GetSearchState().m_ThirdLevelCues, *step.cues);
        bool whole = true;
        const std::shared_ptr<SCueTextSearch> again = curator.StartTextSearchAgain(state, 1, whole);
        EXPECT_EQ(again != nullptr, step.again) << "only a partial entry runs again";
        if (again == nullptr)
            continue;
        EXPECT_FALSE(whole);
        EXPECT_EQ(curator.GetSearchState().m_ThirdLevelCues, first);
        take(*again);
        EXPECT_EQ(curator.GetSearchState().m_ThirdLevelCues, every);
        EXPECT_FALSE(curator.IsSearchPartial());
    }
}
} // namespace
