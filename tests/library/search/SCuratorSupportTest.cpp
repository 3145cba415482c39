/*
 * Checks which of the three cue lists GetCueSubList hands out and that reading it resets a flag.
 * Each table row fills a fresh state, names the list it expects and compares addresses, because
 * two of the lists can be empty at the same time. A copy taken before the read shows that only the
 * object read from changes.
 */
#include <gtest/gtest.h>

#include "library/search/SCuratorSupport.h"

namespace {

enum class List
{
    First,
    Second,
    Third
};

TEST(CuratorSupportTest, TheCurrentListFollowsTheDeepestLevelReachedAndReadingItClearsTheRestoredFlag)
{
    const struct
    {
        const char* state;
        long firstValue;
        long secondValue;
        std::list<long> second;
        std::list<long> third;
        const char16_t* text;
        List expected;
    } cases[] = {
        {"fresh", 0, 0, {}, {}, u"", List::First},
        {"first value", 3, 0, {}, {}, u"", List::Second},
        {"second-level result", 0, 0, {7}, {}, u"", List::Second},
        {"second value", 3, 5, {7}, {}, u"", List::Third},
        {"third-level result", 0, 0, {}, {8}, u"", List::Third},
        {"text search without result", 0, 0, {}, {}, u"piano", List::Third},
    };
    for (const auto& c : cases)
    {
        SCuratorSupport state;
        state.m_FirstLevelCues = {1, 2, 3};
        state.m_FirstValue = c.firstValue;
        state.m_SecondValue = c.secondValue;
        state.m_SecondLevelCues = c.second;
        state.m_ThirdLevelCues = c.third;
        state.m_SearchText = c.text;
        // The first-level list is filled in each row, so an empty deeper list is returned only
        // because a value or a text selects it: a first value of 3 picks the empty second list.
        const std::list<long>* expected = c.expected == List::First    ? &state.m_FirstLevelCues
                                          : c.expected == List::Second ? &state.m_SecondLevelCues
                                                                       : &state.m_ThirdLevelCues;
        state.m_bRestored = true;
        const SCuratorSupport copy = state;
        EXPECT_EQ(&state.GetCueSubList(), expected) << c.state;
        EXPECT_FALSE(state.m_bRestored) << c.state << ": the list was read";
        EXPECT_TRUE(copy.m_bRestored) << c.state << ": a copy keeps its own flag";
    }
}

} // namespace
