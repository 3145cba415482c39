// The Curator's search history through the controller, as the panel's Back and Forward use it,
// and the tap tempo with its search texts on a clock the test moves.
#include "curator/CuratorFixture.h"

#include <list>
#include <map>
#include <string>

#include "curator/controller/SCuratorController.h"
#include "curator/search/SCuratorSearch.h"
#include "foundation/time/STimer.h"

namespace
{
using curator::CuratorTest;
using curator::RecordingTarget;

// Adds the panel's habit of saving before changing to the library fixture. Each test makes its own
// controller, so a history never carries over from one test to another.
class CuratorSearchTest : public CuratorTest
{
protected:
    /** The panel's way of changing the search: the current state is saved first. */
    void NewSearch(SCuratorController& curator, long value)
    {
        // Saving has to come before the assignment: the history takes what the live state holds at
        // that moment, so the other order would store the new value and lose the one being left.
        // After a step back, this same save also drops the newer entries.
        curator.SaveSearch();
        curator.GetSearchState().m_FirstValue = value;
    }
};

// Walks one controller through a single long session, using the first value as a label that tells
// the searches apart. No query runs, so no library is needed. Each step starts from the state the
// previous one left, so steps cannot be reordered or removed alone.
TEST_F(CuratorSearchTest, BackAndForwardStepThroughTwentySearches)
{
    SCuratorController curator;
    SCuratorSearchHistoryMgr& history = curator.GetSearchHistory();
    EXPECT_FALSE(history.IsPreviousAvailable());
    EXPECT_FALSE(history.IsNextAvailable());
    EXPECT_FALSE(curator.PreviousSearch()) << "an empty history";
    EXPECT_FALSE(curator.NextSearch());

    // The live search shows value 0; each new search saves the one shown.
    for (long value = 1; value <= 21; ++value)
        NewSearch(curator, value);
    // The first save stored the starting value 0, so the 21 saves hold 0 to 20 and the limit
    // pushes out the 0. Value 21 is live and not yet an entry.
    EXPECT_EQ(history.GetItemCount(), 20u) << "21 saves keep the newest 20 (values 1 to 20)";
    EXPECT_EQ(curator.GetSearchState().m_FirstValue, 21);

    enum Step
    {
        kBack,
        kForward,
        kNew
    };
    struct Row
    {
        const char* name;
        Step step;
        long value;   ///< for kNew, the new search's value
        bool answer;
        long shown;
        unsigned long count;
        bool back;
        bool forward;
    };
    // The first Back costs an entry for good: 1 to 20 plus the live 21 is one too many, so 1 goes.
    // Forward then takes 21 out again and leaves 19, which is why the later Backs save the live
    // search without losing another entry.
    const std::vector<Row> rows = {
        // Back from the live search saves it first (the oldest, value 1, goes) and shows 20.
        {"back from the live search", kBack, 0, true, 20, 20, true, true},
        {"back again", kBack, 0, true, 19, 20, true, true},
        {"forward", kForward, 0, true, 20, 20, true, true},
        // Onto the newest: the live search is back and leaves the history.
        {"forward onto the live search", kForward, 0, true, 21, 19, true, false},
        {"forward at the live search", kForward, 0, false, 21, 19, true, false},
        {"back once", kBack, 0, true, 20, 20, true, true},
        {"forward once", kForward, 0, true, 21, 19, true, false},
        // Back past the start: the history's oldest is value 2.
        {"back 1", kBack, 0, true, 20, 20, true, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        bool answer = true;
        switch (row.step)
        {
        case kBack: answer = curator.PreviousSearch(); break;
        case kForward: answer = curator.NextSearch(); break;
        case kNew: NewSearch(curator, row.value); break;
        }
        EXPECT_EQ(answer, row.answer);
        EXPECT_EQ(curator.GetSearchState().m_FirstValue, row.shown);
        EXPECT_EQ(history.GetItemCount(), row.count);
        EXPECT_EQ(history.IsPreviousAvailable(), row.back);
        EXPECT_EQ(history.IsNextAvailable(), row.forward);
    }
    int backs = 0;
    // The last row left 20 on show, so the successful steps show 19 down to 2, which makes 18. The
    // call that ends the loop answers false and leaves the oldest search in place.
    while (curator.PreviousSearch())
        ++backs;
    EXPECT_EQ(backs, 18) << "from 20 down to the oldest, 2";
    EXPECT_EQ(curator.GetSearchState().m_FirstValue, 2);
    EXPECT_FALSE(history.IsPreviousAvailable());
    // The steps set the flag and nothing has read the cue list since, so it is still up.
    EXPECT_TRUE(curator.IsSearchRestored());

    // Back twice more would do nothing; a new search now drops the entry shown and every newer one.
    NewSearch(curator, 99);
    // With the oldest entry on show, the save removes it and all the newer ones, then stores the
    // shown search again, leaving value 2 alone.
    EXPECT_EQ(history.GetItemCount(), 1u) << "only the search that was shown";
    EXPECT_FALSE(history.IsNextAvailable());
    EXPECT_FALSE(curator.NextSearch());
    // Back saves the live 99 as an entry, which is what lets the following Forward return to it.
    // Forward takes it out again, so the count ends at 1.
    ASSERT_TRUE(curator.PreviousSearch());
    EXPECT_EQ(curator.GetSearchState().m_FirstValue, 2);
    ASSERT_TRUE(curator.NextSearch());
    EXPECT_EQ(curator.GetSearchState().m_FirstValue, 99) << "forward after the new search returns to it";
    EXPECT_FALSE(history.IsNextAvailable());
    EXPECT_EQ(history.GetItemCount(), 1u);
}

// Runs real searches on the demo library and follows one flag: a search or a successful step
// raises it, reading the cue list lowers it, and a refused step leaves it as it was.
TEST_F(CuratorSearchTest, TheRestoredFlagIsSetBySearchesAndStepsAndClearedWhenTheListIsRead)
{
    ASSERT_TRUE(MakeDemoLibrary());
    const long single = Cue(1).GetCueID();
    const long layered = Cue(3).GetCueID();
    const long library = Cue(1).GetLibraryID();
    ASSERT_GT(single, 0);
    ASSERT_GT(layered, 0);
    const std::list<long> scopes = {1, 2, 3, 4, 5};
    const std::string singleText = "C" + std::to_string(single);
    const std::string layeredText = "C" + std::to_string(layered);

    // What each search finds, asked of the library directly.
    SCuratorSupport scratch;
    // Where the result lands depends on the filters: without one it is in the first-level list,
    // with one in the second-level list. Both are copied out, as the scratch object is used again.
    ASSERT_TRUE(SLibraryMgr::Get()->GetCues(scratch, scopes, eQueryUnset, 0, eQueryUnset, 0));
    const std::list<long> all = scratch.m_FirstLevelCues;
    ASSERT_TRUE(SLibraryMgr::Get()->GetCues(scratch, scopes, eQueryLibrary, library, eQueryUnset, 0));
    const std::list<long> ofLibrary = scratch.m_SecondLevelCues;
    // The two results must differ in size, or reading the wrong list could pass unnoticed.
    ASSERT_GT(all.size(), ofLibrary.size());
    ASSERT_FALSE(ofLibrary.empty());
    const std::map<std::string, std::list<long>> found = {
        {"all", all}, {"library", ofLibrary}, {singleText, {single}}, {layeredText, {layered}}};

    SCuratorController curator;
    SCuratorSearchHistoryMgr& history = curator.GetSearchHistory();
    // The search the state holds: its text, else "library" for a first value, else "all".
    const auto shown = [&curator] {
        const SCuratorSupport& state = curator.GetSearchState();
        if (!state.m_SearchText.IsEmpty())
            return Utf8(state.m_SearchText);
        return std::string(state.m_FirstValue > 0 ? "library" : "all");
    };

    enum Step
    {
        kAll,
        kLibrary,
        kSingle,
        kLayered,
        kRead,
        kBack,
        kForward
    };
    struct Row
    {
        const char* name;
        Step step;
        bool answer;
        bool restored;
        // Serves twice: as the label the state must give after the step, and as the key of the
        // expected cues when the step reads the list.
        std::string shown;
        unsigned long count;
        bool back;
        bool forward;
    };
    // The first search saves the untouched starting state, which also reads as "all". That is why
    // Back is still available while the "all" search is shown. Later, the search from the entry
    // cuts four entries to two, then saves the shown one again, giving 3.
    const std::vector<Row> rows = {
        {"back with an empty history", kBack, false, false, "all", 0, false, false},
        {"every cue", kAll, true, true, "all", 1, true, false},
        {"the list read", kRead, true, false, "all", 1, true, false},
        {"a cue by its id", kSingle, true, true, singleText, 2, true, false},
        {"the list read", kRead, true, false, singleText, 2, true, false},
        {"the list read again", kRead, true, false, singleText, 2, true, false},
        {"a library, its list not read", kLibrary, true, true, "library", 3, true, false},
        // Back saves the live search as the newest entry and shows the one before it.
        {"back from the live search", kBack, true, true, singleText, 4, true, true},
        {"the entry's list read", kRead, true, false, singleText, 4, true, true},
        {"back", kBack, true, true, "all", 4, true, true},
        {"forward, the list not read", kForward, true, true, singleText, 4, true, true},
        // Onto the newest entry: the live search is shown and leaves the history.
        {"forward onto the live search", kForward, true, true, "library", 3, true, false},
        {"the live list read", kRead, true, false, "library", 3, true, false},
        {"forward at the live search", kForward, false, false, "library", 3, true, false},
        {"back once more", kBack, true, true, singleText, 4, true, true},
        {"the entry's list read", kRead, true, false, singleText, 4, true, true},
        // A search from an entry drops it and the newer ones; the entry shown is saved again.
        {"another cue from the entry", kLayered, true, true, layeredText, 3, true, false},
        {"the list read", kRead, true, false, layeredText, 3, true, false},
        {"back from the new search", kBack, true, true, singleText, 4, true, true},
        {"forward, the list not read", kForward, true, true, layeredText, 3, true, false},
        {"forward with nowhere to go keeps the flag", kForward, false, true, layeredText, 3, true, false},
        {"the list read", kRead, true, false, layeredText, 3, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Reading the list gives no yes or no, so those rows keep this value and expect true.
        bool answer = true;
        switch (row.step)
        {
        case kAll:
            // The search writes its result into the current state, so the state being left must be
            // saved first, as in the other search steps.
            curator.SaveSearch();
            answer = curator.GetCues(scopes, eQueryUnset, 0, eQueryUnset, 0);
            break;
        case kLibrary:
            curator.SaveSearch();
            answer = curator.GetCues(scopes, eQueryLibrary, library, eQueryUnset, 0);
            break;
        case kSingle:
        case kLayered: {
            curator.SaveSearch();
            const std::string& text = row.step == kSingle ? singleText : layeredText;
            answer = curator.GetCuesFromString(SString(juce::String(text)), scopes);
            break;
        }
        case kRead: {
            // This read is the one step in the table that takes the flag from true to false.
            // Reading again finds it already down and must return the same cues.
            const std::list<long>* ids = curator.GetCueSubList();
            ASSERT_NE(ids, nullptr);
            EXPECT_EQ(*ids, found.at(row.shown)) << "the list of the search shown, no new query";
            break;
        }
        case kBack: answer = curator.PreviousSearch(); break;
        case kForward: answer = curator.NextSearch(); break;
        }
        EXPECT_EQ(answer, row.answer);
        // The step decides the flag, not the saved entry: the "all" search was saved after its
        // list had been read, with the flag down, yet going back to it raises the flag.
        EXPECT_EQ(curator.IsSearchRestored(), row.restored);
        EXPECT_EQ(curator.GetSearchState().m_bRestored, row.restored) << "the state's own flag";
        EXPECT_EQ(shown(), row.shown);
        EXPECT_EQ(history.GetItemCount(), row.count);
        EXPECT_EQ(history.IsPreviousAvailable(), row.back);
        EXPECT_EQ(history.IsNextAvailable(), row.forward);
    }
}

TEST_F(CuratorSearchTest, TapsGiveATempoEveryFourIntervalsAndItsSearchText)
{
    // The clock reads this variable by reference, so it is declared first and outlives the clock.
    double now = 100.0;
    const STimer::ScopedClock clock([&now] { return now; });
    struct Row
    {
        const char* name;
        std::vector<double> gaps; ///< before each tap, in seconds
        std::vector<bool> ready;  ///< what each tap answers
        long tempo;               ///< the tapped tempo afterwards
    };
    // A tempo is 60 divided by the mean of four intervals, so the first answer comes at the fifth
    // tap, which also starts the next group. In the third row the tap after 0.05 s is not counted,
    // yet the next interval runs from it: four times 0.75 s gives 80, whereas measuring from the
    // tap before would make one interval 0.8 s and give about 78.7.
    const std::vector<Row> rows = {
        {"even 0.5 s after a pause",
         {5.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
         {false, false, false, false, true, false, false, false, true},
         120},
        {"a pause starts again", {0.4, 0.4, 3.0, 0.6, 0.6, 0.6, 0.6}, {false, false, false, false, false, false, true}, 100},
        {"a gap of 0.1 s or less does not count",
         {4.0, 0.75, 0.05, 0.75, 0.75, 0.75},
         {false, false, false, false, false, true},
         80},
        {"uneven gaps take the mean", {3.5, 0.5, 0.6, 0.4, 0.5}, {false, false, false, false, true}, 120},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new controller for each row drops earlier taps and the earlier tempo, while the clock
        // simply runs on.
        SCuratorController curator;
        EXPECT_EQ(curator.GetTappedTempo(), 120) << "before any tap";
        // Gaps and answers are paired by index, so unequal lengths would read past the end of the
        // shorter list.
        ASSERT_EQ(row.gaps.size(), row.ready.size());
        for (size_t i = 0; i < row.gaps.size(); ++i)
        {
            now += row.gaps[i];
            EXPECT_EQ(curator.TapButtonPressed(), row.ready[i]) << "tap " << i + 1;
        }
        EXPECT_EQ(curator.GetTappedTempo(), row.tempo);
        EXPECT_EQ(Utf8(curator.GetTapTempoSearchString()), Utf8(SCuratorController::GetTempoSearchString(row.tempo)));
    }

    // The range reaches 5 to each side and its lower end stops at 1: tempo 5 would start at 0 and
    // is raised to 1, while 6 reaches 1 by itself. Zero and negative tempos give an empty text.
    const std::vector<std::pair<long, const char*>> texts = {
        {3, "T 1-8, Tap = 3"}, {5, "T 1-10, Tap = 5"}, {6, "T 1-11, Tap = 6"},
        {120, "T 115-125, Tap = 120"}, {0, ""}, {-4, ""},
    };
    for (const auto& [tempo, text] : texts)
        EXPECT_EQ(Utf8(SCuratorController::GetTempoSearchString(tempo)), text) << tempo;
}

// The tempo is cut, not rounded: 97.9 becomes 97, and the range 92-102 is built from that whole
// number.
TEST_F(CuratorSearchTest, ATempoSearchGoesToTheTargetWithAWholeTempo)
{
    SCuratorController curator;
    RecordingTarget target;
    curator.SelectSearchUsingTempo(97.9f, STime(4.0), STime(20.0));
    EXPECT_TRUE(target.calls.empty()) << "without a target nothing happens";
    curator.SetNotificationTarget(&target);
    curator.SelectSearchUsingTempo(97.9f, STime(4.0), STime(20.0));
    EXPECT_EQ(target.Take(), std::vector<std::string>{"QueryTempoUsingString(97,T 92-102, Tap = 97)"});
    // The preview starts at the first of the two times passed, not at the second, 20.0.
    EXPECT_NEAR(curator.GetPreviewOffset().GetSeconds(), 4.0, 1e-9);
}
} // namespace
