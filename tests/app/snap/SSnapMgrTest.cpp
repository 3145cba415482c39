// The snap manager: registration by context, one point per 10 µs step and owner, the six map
// searches and the four combined ones with their ties, FindSnap's tolerance.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "app/snap/SSnapMgr.h"

namespace
{
// Two owners for each map, so a search can meet its own points, those of another owner in the same
// map, and those of the other map.
constexpr unsigned long kMarkers = 100; // global
constexpr unsigned long kRuler = 200;   // global
constexpr unsigned long kLaneA = 300;   // general
constexpr unsigned long kLaneB = 400;   // general

// Leaves m_lSource as the constructor set it, since the searches write that field into the point
// they return.
SSnapItem Item(double t, long kind = 1)
{
    SSnapItem item;
    item.m_lKind = kind;
    item.m_Time = STime(t);
    return item;
}

// Folds a null answer into the number -1, so that one table column can hold both hits and misses.
// This works because the points in these tests lie at positive times.
double TimeOf(const SSnapItem* item) { return item != nullptr ? item->m_Time.GetSeconds() : -1.0; }

// Starts each test with two owners in the global map and two in the general one. kRuler and kLaneB
// get there through kSnapAll and kSnapOwn, so the fixture also relies on those contexts choosing
// the global and the general map.
class SnapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EXPECT_EQ(m_Snap.Register(kSnapGlobal, kMarkers), kMarkers);
        EXPECT_EQ(m_Snap.Register(kSnapAll, kRuler), kRuler);
        EXPECT_EQ(m_Snap.Register(kSnapGeneral, kLaneA), kLaneA);
        EXPECT_EQ(m_Snap.Register(kSnapOwn, kLaneB), kLaneB);
    }
    SSnapMgr m_Snap;
};
} // namespace

TEST(SnapRegistration, ContextsChooseTheMapAndUnknownOwnersAreRefused)
{
    SSnapMgr snap;
    EXPECT_EQ(snap.FindSnap(STime(1.0), kSnapAll, 0, STime(0.0)), nullptr) << "an empty manager finds nothing";
    EXPECT_EQ(snap.FindFirstSnapLeft(STime(1.0), kSnapAll, 0), nullptr);
    EXPECT_EQ(snap.FindFirstSnapRight(STime(1.0), kSnapAll, 0), nullptr);
    EXPECT_EQ(snap.FindEqOrHiSnapRight(STime(1.0), kSnapAll, 0), nullptr);
    // A context outside the known ones is answered with 0 and registers nothing, which is why Add
    // and RemoveAll for owner 7 must fail right after it.
    EXPECT_EQ(snap.Register(static_cast<eSnapContext>(5), 7), 0u);
    EXPECT_FALSE(snap.Add(7, Item(1.0))) << "not registered";
    EXPECT_FALSE(snap.RemoveAll(7));

    const struct
    {
        eSnapContext context;
        eSnapContext found;
    } cases[] = {{kSnapAll, kSnapGlobal}, {kSnapGlobal, kSnapGlobal}, {kSnapGeneral, kSnapGeneral}, {kSnapOwn, kSnapGeneral}};
    // Owner ids start at 1 because Register answers 0 for a refusal, so an owner 0 could not be
    // told from one.
    unsigned long owner = 1;
    for (const auto& c : cases)
    {
        ASSERT_EQ(snap.Register(c.context, owner), owner);
        // Preset to a value that no row expects, so a GetSnapMap that finds the owner but leaves
        // the context unwritten fails the check below.
        eSnapContext found = kSnapOwn;
        ASSERT_NE(snap.GetSnapMap(owner, &found), nullptr);
        EXPECT_EQ(found, c.found) << "context " << c.context;
        ++owner;
    }

    // Registering again empties the owner's points; Unregister removes it.
    ASSERT_TRUE(snap.Add(1, Item(2.0)));
    // Owner 1 went into the global map through kSnapAll, so this names the same map again and has
    // to drop the point at 2.0.
    snap.Register(kSnapGlobal, 1);
    EXPECT_TRUE(snap.GetSnapMap(1, nullptr)->empty());
    ASSERT_TRUE(snap.Add(1, Item(2.0)));
    EXPECT_TRUE(snap.RemoveAll(1));
    EXPECT_TRUE(snap.GetSnapMap(1, nullptr)->empty());
    EXPECT_TRUE(snap.Unregister(1));
    // Preset again: the kSnapAll expected below must have been written by the failed lookup, not
    // left over from before.
    eSnapContext found = kSnapOwn;
    EXPECT_EQ(snap.GetSnapMap(1, &found), nullptr);
    EXPECT_EQ(found, kSnapAll);
}

TEST_F(SnapTest, OnePointPerTenMicrosecondStepAndPointsFiveMicrosecondsApartStayApart)
{
    // The two times are 1 µs apart, a tenth of a step, and share one key; the later kind 2 must
    // overwrite kind 1.
    ASSERT_TRUE(m_Snap.Add(kLaneA, Item(5.0, 1)));
    ASSERT_TRUE(m_Snap.Add(kLaneA, Item(5.000001, 2)));
    ASSERT_EQ(m_Snap.GetSnapMap(kLaneA, nullptr)->size(), 1u) << "the second replaces the first";
    EXPECT_EQ(m_Snap.GetSnapMap(kLaneA, nullptr)->begin()->second.m_lKind, 2);

    // 5 µs apart but in different steps: two points, in order, that compare as one time.
    ASSERT_TRUE(m_Snap.Add(kLaneB, Item(2.000002, 3)));
    // In steps of 10 µs the two times are 200000.2 and 200000.7. They become two points only
    // because the key is rounded to the nearest step, giving 200000 and 200001; cutting off the
    // fraction would make them one.
    ASSERT_TRUE(m_Snap.Add(kLaneB, Item(2.000007, 4)));
    ASSERT_EQ(m_Snap.GetSnapMap(kLaneB, nullptr)->size(), 2u);
    // The searches run while this table is built and the loop reads their pointers afterwards, so
    // the map must not change in between. The two points compare as equal times, so neither is
    // strictly before or after the other. The last row asks from 2.0000045 s, 2.5 µs from both,
    // and the left one wins.
    const struct
    {
        const char* what;
        SSnapItem* found;
        double want;
    } cases[] = {
        {"right of 1 s: the earlier", m_Snap.FindFirstSnapRight(STime(1.0), kSnapOwn, kLaneB), 2.000002},
        {"at 2.000007 s: the earlier, which is not before it", m_Snap.FindEqOrHiSnapRight(STime(2.000007), kSnapOwn, kLaneB), 2.000002},
        {"left of 2.00002 s: the later", m_Snap.FindFirstSnapLeft(STime(2.00002), kSnapOwn, kLaneB), 2.000007},
        {"right of 2.000002 s: none after it", m_Snap.FindFirstSnapRight(STime(2.000002), kSnapOwn, kLaneB), -1.0},
        {"left of 2.000007 s: none before it", m_Snap.FindFirstSnapLeft(STime(2.000007), kSnapOwn, kLaneB), -1.0},
        {"snap at 2.0000045 s: the left one of a tie", m_Snap.FindSnap(STime(2.0000045), kSnapOwn, kLaneB, STime(1.0)), 2.000002},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TimeOf(c.found), c.want) << c.what;
}

TEST_F(SnapTest, SearchesTakeTheirContextsMapsAndOwnersAndWriteTheSource)
{
    ASSERT_TRUE(m_Snap.Add(kMarkers, Item(10.0)));
    // Only 5 µs after the global point at 10.0, so the two tie in a comparison of times while the
    // exact value still tells which map the answer came from.
    ASSERT_TRUE(m_Snap.Add(kLaneA, Item(10.000005)));
    ASSERT_TRUE(m_Snap.Add(kLaneB, Item(20.0)));
    ASSERT_TRUE(m_Snap.Add(kLaneA, Item(30.0)));
    ASSERT_TRUE(m_Snap.Add(kRuler, Item(40.0, 6)));

    const struct
    {
        const char* what;
        // A pointer to member lets the three one-directional searches share one table, as their
        // parameters are the same.
        SSnapItem* (SSnapMgr::*search)(const STime&, eSnapContext, unsigned long);
        double t;
        eSnapContext context;
        unsigned long owner;
        double want;
        // What the search writes into the point it returns: 1 for a global owner, 2 for another
        // general owner, 3 for the asking owner. Rows that find nothing hold 0, which is not
        // compared.
        long source;
    } cases[] = {
        {"right, all: a tie goes to the global map", &SSnapMgr::FindFirstSnapRight, 9.0, kSnapAll, kLaneA, 10.0, 1},
        {"right, general: the lane's own", &SSnapMgr::FindFirstSnapRight, 9.0, kSnapGeneral, kLaneA, 10.000005, 3},
        {"right, general from the other lane", &SSnapMgr::FindFirstSnapRight, 9.0, kSnapGeneral, kLaneB, 10.000005, 2},
        {"right, own: only the lane's", &SSnapMgr::FindFirstSnapRight, 9.0, kSnapOwn, kLaneB, 20.0, 3},
        {"right, global: never a lane's", &SSnapMgr::FindFirstSnapRight, 10.5, kSnapGlobal, kLaneA, 40.0, 1},
        {"right, a context above 3", &SSnapMgr::FindFirstSnapRight, 9.0, static_cast<eSnapContext>(4), kLaneA, -1.0, 0},
        {"left, all", &SSnapMgr::FindFirstSnapLeft, 35.0, kSnapAll, kLaneB, 30.0, 2},
        {"left, all: the global wins a tie", &SSnapMgr::FindFirstSnapLeft, 15.0, kSnapAll, kLaneA, 10.0, 1},
        {"left, own", &SSnapMgr::FindFirstSnapLeft, 35.0, kSnapOwn, kLaneB, 20.0, 3},
        {"left, global", &SSnapMgr::FindFirstSnapLeft, 35.0, kSnapGlobal, 0, 10.0, 1},
        {"left of the first", &SSnapMgr::FindFirstSnapLeft, 10.0, kSnapAll, kLaneA, -1.0, 0},
        {"at or right, all: at t", &SSnapMgr::FindEqOrHiSnapRight, 20.0, kSnapAll, kLaneA, 20.0, 2},
        {"at or right, global", &SSnapMgr::FindEqOrHiSnapRight, 20.0, kSnapGlobal, kLaneA, 40.0, 1},
        {"at or right past the last", &SSnapMgr::FindEqOrHiSnapRight, 40.1, kSnapAll, kLaneA, -1.0, 0},
    };
    for (const auto& c : cases)
    {
        // Two traces: kLaneB asks to the right of 9.0 in the general context, its own first point
        // is at 20.0, so kLaneA's 10.000005 is nearer and comes back with source 2. Asked to the
        // left of 10.0, the search finds nothing, because a point at the very time asked for does
        // not count as left of it.
        SSnapItem* found = (m_Snap.*c.search)(STime(c.t), c.context, c.owner);
        EXPECT_DOUBLE_EQ(TimeOf(found), c.want) << c.what;
        if (found != nullptr)
        {
            EXPECT_EQ(found->m_lSource, c.source) << c.what;
        }
    }
}

TEST_F(SnapTest, FindSnapTakesTheNearestWithinTheToleranceAndATieGoesLeft)
{
    // Around t = 10, points at 9 and 11.5 are 1 s and 1.5 s away. Tolerance 1 still accepts the
    // left one, as the limit itself counts, while 0.5 rejects both. With 9 and 10.75 the distances
    // are 1 and 0.75, so the right one wins.
    const struct
    {
        const char* what;
        std::vector<double> points;
        double t;
        // In seconds. A tolerance of 0 does not mean an exact match: it selects the default of 4
        // s, so 3.9 s away is found and 4.1 s is not.
        double tolerance;
        double want;
    } cases[] = {
        {"9 and 11.5, tolerance 1", {9.0, 11.5}, 10.0, 1.0, 9.0},
        {"9 and 11.5, tolerance 0.5", {9.0, 11.5}, 10.0, 0.5, -1.0},
        {"9.5 and 10.5: the left", {9.5, 10.5}, 10.0, 1.0, 9.5},
        {"exactly at t", {9.0, 10.0}, 10.0, 1.0, 10.0},
        {"nearer on the right", {9.0, 10.75}, 10.0, 1.0, 10.75},
        {"default 4 s: 3.9 s away", {13.9}, 10.0, 0.0, 13.9},
        {"default 4 s: 4.1 s away", {14.1}, 10.0, 0.0, -1.0},
        {"default 4 s: 3.9 s to the left", {6.1}, 10.0, 0.0, 6.1},
        {"default 4 s: 4.1 s to the left", {5.9}, 10.0, 0.0, -1.0},
        {"only a right one at the tolerance", {11.0}, 10.0, 1.0, 11.0},
    };
    for (const auto& c : cases)
    {
        // A new manager for each case, since points left from the row before could be nearer than
        // the ones under test.
        SSnapMgr snap;
        snap.Register(kSnapGeneral, kLaneA);
        for (double point : c.points)
            ASSERT_TRUE(snap.Add(kLaneA, Item(point)));
        SSnapItem* found = snap.FindSnap(STime(c.t), kSnapAll, kLaneA, STime(c.tolerance));
        EXPECT_DOUBLE_EQ(TimeOf(found), c.want) << c.what;
        if (found != nullptr)
        {
            // The lane asks for itself and no other owner is registered, so a hit can only be its
            // own point.
            EXPECT_EQ(found->m_lSource, 3) << c.what;
        }
    }
}

TEST(SnapReplacement, ReplaceAllLeavesWhatRemovingAndAddingLeaves)
{
    // Each case: the points before, the replacement; the map must match RemoveAll + Add in order.
    struct Case
    {
        const char* what;
        std::vector<SSnapItem> before;
        std::vector<SSnapItem> after;
    };
    // Times are chosen around the 10 µs step: 1.0 and 1.000002 share a key, so a replacement that
    // compared keys alone would keep the old time. Where 1.0 and 1.000001 are both given, the
    // first equals the stored point, yet the second must still overwrite it.
    const std::vector<Case> cases = {
        {"the same points", {Item(1.0, 2), Item(3.0, 3)}, {Item(1.0, 2), Item(3.0, 3)}},
        {"given out of order", {Item(1.0, 2), Item(3.0, 3)}, {Item(3.0, 3), Item(1.0, 2)}},
        {"a kind changed", {Item(1.0, 2), Item(3.0, 3)}, {Item(1.0, 2), Item(3.0, 4)}},
        {"a time moved within its step", {Item(1.0, 2)}, {Item(1.000002, 2)}},
        {"a point gone", {Item(1.0, 2), Item(3.0, 3)}, {Item(1.0, 2)}},
        {"a point more", {Item(1.0, 2)}, {Item(1.0, 2), Item(2.0, 4)}},
        {"two in one step: the last stays", {Item(1.0, 3)}, {Item(1.0, 2), Item(1.000001, 3)}},
        {"two in one step, the first as before", {Item(1.0, 2)}, {Item(1.0, 2), Item(1.000001, 3)}},
        {"every point moved a frame", {Item(1.0, 2), Item(2.0, 3), Item(3.0, 4)},
         {Item(1.04, 2), Item(2.04, 3), Item(3.04, 4)}},
        {"moved past each other, one fewer", {Item(1.0, 2), Item(2.0, 3), Item(3.0, 4)}, {Item(2.5, 4), Item(0.5, 3)}},
        {"all gone", {Item(1.0, 2)}, {}},
        {"from none", {}, {Item(5.0, 4)}},
    };
    // Lists key, kind and exact time, so a point that kept its key but not its time shows up as a
    // difference. The source is left out of the comparison.
    const auto contents = [](SSnapMgr& snap, unsigned long owner) {
        std::vector<std::tuple<std::int64_t, long, double>> out;
        for (const auto& [key, item] : *snap.GetSnapMap(owner, nullptr))
            out.emplace_back(key, item.m_lKind, item.m_Time.GetSeconds());
        return out;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SSnapMgr replaced;
        SSnapMgr rebuilt;
        // Both managers get the same starting points. One is then changed by ReplaceAll, the other
        // by RemoveAll and single Adds, which serves as the reference.
        for (SSnapMgr* snap : {&replaced, &rebuilt})
        {
            snap->Register(kSnapGeneral, kLaneA);
            for (const SSnapItem& item : c.before)
                snap->Add(kLaneA, item);
        }
        EXPECT_TRUE(replaced.ReplaceAll(kLaneA, c.after));
        rebuilt.RemoveAll(kLaneA);
        for (const SSnapItem& item : c.after)
            rebuilt.Add(kLaneA, item);
        EXPECT_EQ(contents(replaced, kLaneA), contents(rebuilt, kLaneA));
    }
}

TEST(SnapReplacement, UnchangedPointsStayPutAndOwnersInBothMapsKeepOnlyTheGlobalOnes)
{
    SSnapMgr snap;
    EXPECT_FALSE(snap.ReplaceAll(kLaneA, {Item(1.0)}));   // not registered
    snap.Register(kSnapGeneral, kLaneA);
    snap.ReplaceAll(kLaneA, {Item(1.0, 2), Item(2.0, 3)});
    SSnapItem* found = snap.FindSnap(STime(1.0), kSnapOwn, kLaneA, STime(0.5));
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found->m_lSource, 0);
    // Nothing changed: the answer stays valid, its written source cleared as a fresh add has it.
    snap.ReplaceAll(kLaneA, {Item(1.0, 2), Item(2.0, 3)});
    // The same address shows that the point was kept and not removed and added anew. This search
    // writes the source again, so a second ReplaceAll is needed before the source can be seen
    // cleared.
    EXPECT_EQ(snap.FindSnap(STime(1.0), kSnapOwn, kLaneA, STime(0.5)), found);
    snap.ReplaceAll(kLaneA, {Item(1.0, 2), Item(2.0, 3)});
    EXPECT_EQ(found->m_lSource, 0);

    // Registered in both maps: as RemoveAll then Add, the general points go and the global ones
    // are the given ones.
    snap.Register(kSnapGlobal, kLaneA);
    // The owner now stands in both maps, with 1.0 and 2.0 still in the general one from the
    // earlier replacement.
    snap.Add(kLaneA, Item(1.0, 2));
    ASSERT_TRUE(snap.ReplaceAll(kLaneA, {Item(1.0, 2)}));
    eSnapContext where = kSnapAll;
    ASSERT_EQ(snap.GetSnapMap(kLaneA, &where)->size(), 1U);
    // The general map held a point at exactly 2.0 before, and kSnapOwn would have found it there.
    EXPECT_EQ(snap.FindSnap(STime(2.0), kSnapOwn, kLaneA, STime(0.1)), nullptr);
}
