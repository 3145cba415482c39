// The Curator's search history through the controller, as the panel's Back and Forward use it,
// and the tap tempo with its search texts on a clock the test moves.
#include "curator/CuratorFixture.h"

#include "curator/controller/SCuratorController.h"
#include "curator/search/SCuratorSearch.h"
#include "foundation/time/STimer.h"

namespace
{
using curator::CuratorTest;
using curator::RecordingTarget;

class CuratorSearchTest : public CuratorTest
{
protected:
    /** The panel's way of changing the search: the current state is saved first. */
    void NewSearch(SCuratorController& curator, long value)
    {
        curator.SaveSearch();
        curator.GetSearchState().m_FirstValue = value;
    }
};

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
    while (curator.PreviousSearch())
        ++backs;
    EXPECT_EQ(backs, 18) << "from 20 down to the oldest, 2";
    EXPECT_EQ(curator.GetSearchState().m_FirstValue, 2);
    EXPECT_FALSE(history.IsPreviousAvailable());
    EXPECT_TRUE(curator.IsSearchRestored());

    // Back twice more would do nothing; a new search now drops the entry shown and every newer one.
    NewSearch(curator, 99);
    EXPECT_EQ(history.GetItemCount(), 1u) << "only the search that was shown";
    EXPECT_FALSE(history.IsNextAvailable());
    EXPECT_FALSE(curator.NextSearch());
    ASSERT_TRUE(curator.PreviousSearch());
    EXPECT_EQ(curator.GetSearchState().m_FirstValue, 2);
    ASSERT_TRUE(curator.NextSearch());
    EXPECT_EQ(curator.GetSearchState().m_FirstValue, 99) << "forward after the new search returns to it";
    EXPECT_FALSE(history.IsNextAvailable());
    EXPECT_EQ(history.GetItemCount(), 1u);
}

TEST_F(CuratorSearchTest, TapsGiveATempoEveryFourIntervalsAndItsSearchText)
{
    double now = 100.0;
    const STimer::ScopedClock clock([&now] { return now; });
    struct Row
    {
        const char* name;
        std::vector<double> gaps; ///< before each tap, in seconds
        std::vector<bool> ready;  ///< what each tap answers
        long tempo;               ///< the tapped tempo afterwards
    };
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
        SCuratorController curator;
        EXPECT_EQ(curator.GetTappedTempo(), 120) << "before any tap";
        ASSERT_EQ(row.gaps.size(), row.ready.size());
        for (size_t i = 0; i < row.gaps.size(); ++i)
        {
            now += row.gaps[i];
            EXPECT_EQ(curator.TapButtonPressed(), row.ready[i]) << "tap " << i + 1;
        }
        EXPECT_EQ(curator.GetTappedTempo(), row.tempo);
        EXPECT_EQ(Utf8(curator.GetTapTempoSearchString()), Utf8(SCuratorController::GetTempoSearchString(row.tempo)));
    }

    const std::vector<std::pair<long, const char*>> texts = {
        {3, "T 1-8, Tap = 3"}, {5, "T 1-10, Tap = 5"}, {6, "T 1-11, Tap = 6"},
        {120, "T 115-125, Tap = 120"}, {0, ""}, {-4, ""},
    };
    for (const auto& [tempo, text] : texts)
        EXPECT_EQ(Utf8(SCuratorController::GetTempoSearchString(tempo)), text) << tempo;
}

TEST_F(CuratorSearchTest, ATempoSearchGoesToTheTargetWithAWholeTempo)
{
    SCuratorController curator;
    RecordingTarget target;
    curator.SelectSearchUsingTempo(97.9f, STime(4.0), STime(20.0));
    EXPECT_TRUE(target.calls.empty()) << "without a target nothing happens";
    curator.SetNotificationTarget(&target);
    curator.SelectSearchUsingTempo(97.9f, STime(4.0), STime(20.0));
    EXPECT_EQ(target.Take(), std::vector<std::string>{"QueryTempoUsingString(97,T 92-102, Tap = 97)"});
    EXPECT_NEAR(curator.GetPreviewOffset().GetSeconds(), 4.0, 1e-9);
}
} // namespace
