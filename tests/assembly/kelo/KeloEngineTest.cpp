// Arrangements of the assembly engine, checked block by block against the search's candidate
// order. Each expected arrangement was worked out by hand from the cue it runs on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "assembly/BlockingFixture.h"
#include "assembly/XmlText.h"
#include "assembly/kelo/KELO_New.h"
#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "foundation/time/STimer.h"

namespace
{
// Tolerance in seconds for positions that are sums of floating-point block lengths.
constexpr double kKeloEngineEps = 1e-9;

/** Intro, two verses that may repeat in any order, and an ending: lengths 8 + 8k. */
BlxCue VerseCue()
{
    // Each follower list names the block numbers that may come next. With k verses the total is 4
    // + 8k + 4, so 24 s needs two verses and 32 s three, while 28 s cannot be reached.
    BlxCue cue(1, "Verses");
    cue.Tempo(120, 4, 16)
        .Block("Intro", 4, "B", {2, 3})
        .Block("Verse A", 8, "", {2, 3, 4})
        .Block("Verse B", 8, "", {2, 3, 4})
        .Block("End", 4, "E", {});
    return cue;
}

/** An intro and a fadeable theme that may repeat; no ending block. */
BlxCue FadeCue()
{
    BlxCue cue(2, "Fade");
    cue.Tempo(120).Block("Intro", 4, "B", {2}).Block("Theme", 10, "F", {2});
    return cue;
}

/** An intro and a loop body that may lead back into the intro. */
BlxCue LoopCue()
{
    BlxCue cue(3, "Loop");
    cue.Tempo(120).Block("Intro", 4, "B", {2}).Block("Loop", 8, "", {1, 2});
    return cue;
}

/** A short block that may follow itself, then an ending; `startFlags` marks the first block. */
BlxCue RepeatCue(const char* startFlags)
{
    // With n copies of the first block the total is 2n + 1 seconds: 7 s needs three copies and 9 s
    // needs four.
    BlxCue cue(4, "Repeat");
    cue.Tempo(120).Block("A", 2, startFlags, {1, 2}).Block("End", 1, "E", {});
    return cue;
}

/** A not-lengthable sting that plays in recorded order to its first ending. */
BlxCue StingCue()
{
    BlxCue cue(5, "Sting");
    // The recorded path 1, 2, 3 lasts 3 + 5 + 2 = 10 s. "Body" may also go straight to "Tail", and
    // "End A" may go on to it, so stopping at block 3 is a real choice.
    cue.Tempo(120)
        .Block("Sting", 3, "BN", {2})
        .Block("Body", 5, "", {3, 4})
        .Block("End A", 2, "E", {4})
        .Block("Tail", 6, "E", {});
    return cue;
}

/** Two alternating loops between an intro and an ending. */
BlxCue AlternatingCue()
{
    BlxCue cue(6, "Alternating");
    cue.Tempo(120)
        .Block("Intro", 4, "B", {2})
        .Block("Loop A", 8, "", {3, 4})
        .Block("Loop B", 8, "", {2, 4})
        .Block("End", 4, "E", {});
    return cue;
}

/** The arrangement expected: block numbers, and the source end of the last slot when it is cut. */
struct Expected
{
    std::vector<long> blocks;
    double lastSourceEnd = -1.0;
    double fade = 0.0;
};

/** Checks blocks, slot ranges laid end to end, source ranges, length and fade against the cue. */
void ExpectArrangement(const KELO_New& engine, const BlxCue& cue, const Expected& expected, const std::string& what)
{
    // Checked first and fatally, since the loop below asks the engine for one slot per expected
    // block.
    ASSERT_EQ(engine.GetNumSourceClips(), static_cast<long>(expected.blocks.size())) << what;
    double t = 0.0;
    for (size_t i = 0; i < expected.blocks.size(); ++i)
    {
        const SKeloSlot* slot = engine.GetSlot(static_cast<long>(i));
        ASSERT_NE(slot, nullptr);
        const long n = expected.blocks[i];
        ASSERT_EQ(slot->blockNum, n) << what << ", slot " << i;
        // Block numbers count from 1 while the cue's vector counts from 0.
        const BlxBlock& block = cue.blocks[static_cast<size_t>(n - 1)];
        double sourceEnd = block.start + block.length;
        // Only the last slot may be cut short; every earlier one has to play its block to the end.
        if (i + 1 == expected.blocks.size() && expected.lastSourceEnd >= 0.0)
            sourceEnd = expected.lastSourceEnd;
        EXPECT_NEAR(slot->sourceRange.GetStart().GetSeconds(), block.start, kKeloEngineEps) << what << ", slot " << i;
        EXPECT_NEAR(slot->sourceRange.GetEnd().GetSeconds(), sourceEnd, kKeloEngineEps) << what << ", slot " << i;
        EXPECT_NEAR(slot->slotRange.GetStart().GetSeconds(), t, kKeloEngineEps) << what << ", slot " << i;
        // Advancing by the length actually played makes the next slot start exactly where this one
        // ends, so a gap or an overlap shows up as a wrong slot start.
        t += sourceEnd - block.start;
        EXPECT_NEAR(slot->slotRange.GetEnd().GetSeconds(), t, kKeloEngineEps) << what << ", slot " << i;
    }
    EXPECT_NEAR(engine.GetLength().GetSeconds(), t, kKeloEngineEps) << what;
    EXPECT_NEAR(engine.GetFadeableLength().GetSeconds(), expected.fade, kKeloEngineEps) << what;
}

// One call of Initialize and its outcome. An `upper` of 0 leaves the window at the target plus or
// minus 0.5 s, and `expected` is compared only when `succeeds` is true.
struct InitializeCase
{
    const char* what;
    BlxCue (*cue)();
    long start;
    double target;
    double upper;
    bool loop;
    bool succeeds;
    Expected expected;
};

// The table stores cue builders as pointers to functions without parameters, so the two flag
// variants of RepeatCue need wrappers.
BlxCue RepeatPlain() { return RepeatCue("B"); }
BlxCue RepeatFree() { return RepeatCue("BD"); }
} // namespace

TEST(KeloEngine, InitializeArrangesBlocksAsTheSearchOrderDefines)
{
    // The fade rows follow from the intro and one whole theme taking 14 s. For 17 s the second
    // theme keeps 3 s and ends at 4 + 3 = 7 in the recording. For 15.8 s only 1.8 s would remain,
    // so it is held at 2 s and ends at 6. For 24.2 s the cut of 10.2 s exceeds the theme's 10 s,
    // so the theme stays whole. For 15.5 s the upper bound of 16 leaves exactly 2 s, which is
    // refused.
    const InitializeCase cases[] = {
        {"recorded order fits the target", VerseCue, 1, 24, 0, false, true, {{1, 2, 3, 4}}},
        {"a longer target backtracks into a repeat", VerseCue, 1, 32, 0, false, true, {{1, 2, 3, 2, 4}}},
        {"no arrangement lies within target +- 0.5 s", VerseCue, 1, 28, 0, false, false, {}},
        {"an explicit upper bound widens the window", VerseCue, 1, 28, 32.5, false, true, {{1, 2, 3, 2, 4}}},
        {"a start block beyond the blocks", VerseCue, 5, 24, 0, false, false, {}},
        {"start block 0", VerseCue, 0, 24, 0, false, false, {}},
        {"fade-out cut to the middle of the window", FadeCue, 1, 17, 0, false, true, {{1, 2, 2}, 7.0, 2.0}},
        {"fade-out never cut below 2 s", FadeCue, 1, 15.8, 0, false, true, {{1, 2, 2}, 6.0, 2.0}},
        {"fade-out keeps a block shorter than the cut whole", FadeCue, 1, 24.2, 0, false, true, {{1, 2, 2}, 14.0, 2.0}},
        {"2 s of room before the upper bound is not enough to fade", FadeCue, 1, 15.5, 0, false, false, {}},
        {"a loop ends past the upper bound", LoopCue, 1, 10, 0, true, true, {{1, 2}}},
        {"without the loop flag a cue without endings fails", LoopCue, 1, 10, 0, false, false, {}},
        {"slots 0 to 2 may hold the same block", RepeatPlain, 1, 7, 0, false, true, {{1, 1, 1, 2}}},
        {"the loop dampers refuse a third repeat from slot 3", RepeatPlain, 1, 9, 0, false, false, {}},
        {"no loop dampers lets a block repeat", RepeatFree, 1, 9, 0, false, true, {{1, 1, 1, 1, 2}}},
        {"a not-lengthable start keeps recorded order to its first ending", StingCue, 1, 100, 0, false, true,
         {{1, 2, 3}}},
    };
    for (const InitializeCase& c : cases)
    {
        const BlxCue cue = c.cue();
        // The fixture is declared before the engine and therefore destroyed after it, which keeps
        // the blocking that the id points to alive for as long as the engine exists.
        BlockingFixture file(cue);
        ASSERT_TRUE(file.IsOpen());
        KELO_New engine;
        SKeloID id;
        id.blocking = file.Cue();
        id.startBlock = c.start;
        id.target = STime(c.target);
        id.loop = c.loop;
        EXPECT_EQ(engine.Initialize(id, STime(c.upper)), c.succeeds) << c.what;
        // A failed search leaves slots behind that are no arrangement, so they are not compared
        // here.
        if (c.succeeds)
            ExpectArrangement(engine, cue, c.expected, c.what);
    }
}

TEST(KeloEngine, ExhaustedSearchLeavesTheStartBlockAlone)
{
    const BlxCue cue = FadeCue();
    BlockingFixture file(cue);
    KELO_New engine;
    SKeloID id;
    id.blocking = file.Cue();
    id.startBlock = 1;
    // The window ends at 16 s and the first two blocks take 14 s, so the 2 s left do not allow a
    // fade, and the cue has no ending block to use instead.
    id.target = STime(15.5);
    ASSERT_FALSE(engine.Initialize(id, STime(0.0)));
    EXPECT_EQ(engine.GetNumSourceClips(), 1);
    EXPECT_EQ(engine.GetSlot(0)->blockNum, 1);
    // The remaining slot names its block but adds no time, so one source clip goes together with a
    // length of zero.
    EXPECT_NEAR(engine.GetLength().GetSeconds(), 0.0, kKeloEngineEps);
    EXPECT_EQ(engine.GetCurrentSlot(), 0);
}

TEST(KeloEngine, BlocksAbove220OnlyStartArrangements)
{
    BlxCue cue(7, "Wide");
    cue.Tempo(120).Block("Start", 2, "B", {221}).Block("End", 2, "E", {});
    // The fillers take numbers 3 to 220, which makes the block added after the loop number 221.
    // They are flagged unused and no follower list names them.
    for (long n = 3; n <= 220; ++n)
        cue.Block("Filler", 1, "U", {});
    cue.Block("High", 2, "B", {2});
    BlockingFixture file(cue);
    SCueBlockingInfo* blocking = file.Cue();
    ASSERT_EQ(blocking->GetBlockCount(), 221);

    KELO_New fromStart;
    SKeloID id;
    id.blocking = blocking;
    id.startBlock = 1;
    id.target = STime(4.0);
    EXPECT_FALSE(fromStart.Initialize(id, STime(0.0)));

    KELO_New fromHigh;
    // The target of 4 s is kept from the first search; block 221 and the ending it leads to last 2
    // + 2 s.
    id.startBlock = 221;
    ASSERT_TRUE(fromHigh.Initialize(id, STime(0.0)));
    ExpectArrangement(fromHigh, cue, {{221, 2}}, "from block 221");
}

TEST(KeloEngine, CandidatesCycleFromTheBlockAfterAndStopAtTheFirstTry)
{
    BlxCue cue(8, "Cycle");
    cue.Tempo(120)
        .Block("A", 1, "B", {1, 2, 3, 4})
        .Block("B", 1, "", {1, 2, 3, 4})
        .Block("C", 1, "U", {1, 2, 3, 4})
        .Block("D", 1, "E", {1, 2, 3, 4});
    BlockingFixture file(cue);
    KELO_New engine;
    engine.SetBlocking(file.Cue());
    // The first try belongs to the current slot, so a slot has to be selected before candidates
    // are asked for.
    engine.SetCurrentSlot(0);

    struct Fresh
    {
        long after;
        long next;
        long firstTry;
        const char* what;
    };
    // The rows show the wrap-around: after 7 comes 8, which in a cue of four blocks is (8 - 1) % 4
    // + 1 = 4. The last row leaves 4 as the slot's first try, and the calls after the loop build
    // on that, so a row appended here would change their results.
    const Fresh fresh[] = {
        {0, 1, 1, "before any block comes block 1"},
        {-1, 1, 1, "so it does after a block number below 1"},
        {-6, 1, 1, "however far below"},
        {3, 4, 4, "the block after"},
        {4, 1, 1, "after the last block comes block 1"},
        {2, 4, 3, "an unused block is passed over but is the first try"},
        {7, 4, 4, "numbers beyond the blocks wrap around"},
    };
    for (const Fresh& f : fresh)
    {
        // Clearing the first try makes each row a fresh start; otherwise the value of the previous
        // row would end the cycle early.
        engine.SetFirstTry(-1);
        EXPECT_EQ(engine.NextBlockToTry(f.after), f.next) << f.what;
        EXPECT_EQ(engine.GetFirstTry(), f.firstTry) << f.what;
    }

    // The slot keeps its first try (4): the cycle goes on until it comes back to it.
    EXPECT_EQ(engine.NextBlockToTry(4), 1);
    EXPECT_EQ(engine.NextBlockToTry(1), 2);
    // The walk passes over 3 and reaches 4, which equals the first try, so the cycle is complete
    // and -1 reports that no candidate is left.
    EXPECT_EQ(engine.NextBlockToTry(2), -1) << "3 is unused and 4 was the first try";
    EXPECT_EQ(engine.NextBlockToTry(3), -1) << "the very first candidate equals the first try";
    EXPECT_EQ(engine.GetFirstTry(), 4);

    // Without a blocking there are no blocks to cycle through, and the answer is -1 as well.
    KELO_New empty;
    EXPECT_EQ(empty.NextBlockToTry(0), -1);
}

TEST(KeloEngine, CoreSearchLeadsIntoARequiredBlock)
{
    const BlxCue cue = VerseCue();
    BlockingFixture file(cue);
    KELO_New engine;
    engine.SetBlocking(file.Cue());
    engine.SetCurrentSlot(0);
    // The window applies to the time before the required block: blocks 1 and 2 take 4 + 8 = 12 s,
    // inside 11.5 to 12.5. Block 4 is then appended, so the whole arrangement lasts 16 s.
    ASSERT_TRUE(engine.K_E_L_O_X(1, 4, STime(11.5), STime(12.5)));
    ExpectArrangement(engine, cue, {{1, 2, 4}}, "lead into End");
}

TEST(KeloEngine, SegmentSearchWalksWindowsUpwardOrOutward)
{
    const BlxCue cue = VerseCue();
    BlockingFixture file(cue);
    struct Case
    {
        const char* what;
        long outward;
        std::vector<long> blocks;
    };
    // Both rows search 11.6 to 20.6 s, where lead-ins of 12 s and 20 s fit. Going upward meets 12
    // s first. The middle is 16.1 s, from which 20 s is 3.9 s away and 12 s is 4.1 s away, so
    // going outward settles on the longer one.
    const Case cases[] = {
        {"upward from the lower bound finds the shortest lead-in", 0, {1, 2, 4}},
        {"outward from the middle finds the one nearest the middle", 1, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        KELO_New engine;
        engine.SetBlocking(file.Cue());
        engine.SetCurrentSlot(0);
        ASSERT_TRUE(engine.SegmentSearch(1, 4, STime(11.6), STime(20.6), c.outward)) << c.what;
        ExpectArrangement(engine, cue, {c.blocks}, c.what);
    }

    KELO_New none;
    none.SetBlocking(file.Cue());
    none.SetCurrentSlot(0);
    EXPECT_FALSE(none.SegmentSearch(1, 4, STime(13.0), STime(13.0), 0)) << "no window between equal bounds";
}

TEST(KeloEngine, BasicSegmentRunsPastTheTimeAndCutsAfterIt)
{
    const BlxCue cue = AlternatingCue();
    BlockingFixture file(cue);
    KELO_New engine;
    engine.SetBlocking(file.Cue());
    engine.SetCurrentSlot(0);
    // The intro covers 0 to 4 s and "Loop A" 4 to 12 s, so the slot holding 10 s is the second and
    // everything behind it is dropped.
    ASSERT_TRUE(engine.BasicSegment(1, STime(10.0)));
    ExpectArrangement(engine, cue, {{1, 2}}, "cut after the slot holding 10 s");

    KELO_New whole;
    whole.SetBlocking(file.Cue());
    whole.SetCurrentSlot(0);
    // The second argument is 0 instead of a block to lead into, and the arrangement has its own
    // ending inside the window: 4 s of intro, eight loops of 8 s and 4 s of ending make 72 s,
    // between 70 and 74.
    ASSERT_TRUE(whole.SegmentSearch(1, 0, STime(70.0), STime(74.0), 0));
    ExpectArrangement(whole, cue, {{1, 2, 3, 2, 3, 2, 3, 2, 3, 4}}, "the arrangement before the cut");
}

TEST(KeloEngine, RecordedOrderSkipsBlocksThatMayNotFollowAndDropsTheRestAfterTheLastEnding)
{
    BlxCue cue(9, "Recorded");
    cue.Tempo(120)
        .Block("Intro", 4, "B", {3})
        .Block("Alt", 6, "B", {3})
        .Block("Body", 8, "E", {4})
        .Block("Coda", 4, "E", {5})
        .Block("Outro", 2, "", {});
    BlockingFixture file(cue);

    KELO_New engine;
    engine.SetBlocking(file.Cue());
    // Block 2 is skipped because "Intro" allows only 3. The walk could go on to 5, but the last
    // block flagged as an ending is 4, so "Outro" is dropped and 4 + 8 + 4 = 16 s remain.
    ASSERT_TRUE(engine.BuildOriginalLength(1));
    ExpectArrangement(engine, cue, {{1, 3, 4}}, "from Intro");

    long start = 0;
    // Two blocks are flagged as beginnings. Starting from 1 gives 16 s and from 2 gives 6 + 8 + 4
    // = 18 s, so the start block reported through the second argument is 2.
    EXPECT_NEAR(KELO_New::s_GetOriginalLength(file.Cue(), start).GetSeconds(), 18.0, kKeloEngineEps);
    EXPECT_EQ(start, 2) << "the longest recorded-order arrangement wins";

    KELO_New last;
    last.SetBlocking(file.Cue());
    EXPECT_FALSE(last.BuildOriginalLength(5)) << "the last block has nothing after it";
}

TEST(KeloEngine, NaturalLengthFallsBackWithoutBeginningBlocks)
{
    BlxCue cue(10, "No start");
    cue.Tempo(120).Block("A", 4, "E", {2}).Block("B", 4, "E", {});
    BlockingFixture file(cue);
    // An arbitrary value that no search would return, so the check below can tell that the
    // argument was left untouched when the fixed 150 s are returned.
    long start = 77;
    EXPECT_NEAR(KELO_New::s_GetOriginalLength(file.Cue(), start).GetSeconds(), 150.0, kKeloEngineEps);
    EXPECT_EQ(start, 77);
    EXPECT_NEAR(KELO_New::s_GetOriginalLength(nullptr, start).GetSeconds(), 150.0, kKeloEngineEps);
}

TEST(KeloEngine, ResultsNameSectionsAndWholeBlocks)
{
    BlxCue cue(11, "Sections");
    cue.Tempo(120)
        .Block("Intro A", 4, "B", {2})
        .Block("Intro B", 4, "", {3})
        .Block("Verse 1", 8, "F", {3, 4})
        .Block("End", 4, "E", {});
    // The flags must be set before the fixture is built from the cue, since the engine sees the
    // blocking and not this description. Index 2 is block 3, "Verse 1".
    cue.blocks[2].layerSilence = 0x6;
    BlockingFixture file(cue);
    SCueBlockingInfo* blocking = file.Cue();
    blocking->IdentifySections();

    KELO_New engine;
    SKeloID id;
    id.blocking = blocking;
    id.startBlock = 1;
    // Playing all four blocks takes 20 s, beyond the window, so the search fades instead: the
    // intros take 8 s and the verse keeps 7 s, ending at 8 + 7 = 15 in the recording.
    id.target = STime(15.0);
    ASSERT_TRUE(engine.Initialize(id, STime(0.0)));
    ExpectArrangement(engine, cue, {{1, 2, 3}, 15.0, 2.0}, "faded verse");
    // The section fields of the slots are read after this call. Both intro blocks share section 0,
    // and the verse opens section 1.
    engine.AnalizeSlots();

    EXPECT_EQ(Utf8(engine.GetName()), "Intro A");
    const bool newSection[] = {true, false, true};
    const long section[] = {0, 0, 1};
    for (long i = 0; i < 3; ++i)
    {
        EXPECT_EQ(engine.GetSlot(i)->newSection, newSection[i]) << i;
        EXPECT_EQ(engine.GetSlot(i)->sectionIndex, section[i]) << i;
    }
    EXPECT_TRUE(engine.IsSlotSameAsOriginal(0));
    EXPECT_FALSE(engine.IsSlotSameAsOriginal(2)) << "the faded block is cut";
    // Slot 5 lies beyond the three slots; an index out of range gives false here, and slot 9 below
    // gives empty layer flags.
    EXPECT_FALSE(engine.IsSlotSameAsOriginal(5));
    EXPECT_EQ(engine.GetClipLayerUsageFlags(2).m_Flags, 0x6u);
    EXPECT_EQ(engine.GetClipLayerUsageFlags(9).m_Flags, 0u);
    EXPECT_TRUE(engine.HasBeatInfo());
    // One beat at 120 beats per minute lasts 60 / 120 = 0.5 s.
    EXPECT_NEAR(engine.GetOneBeat(), 0.5, kKeloEngineEps);
}

TEST(KeloEngine, ASavedArrangementCarriesItsOwnName)
{
    BlxCue cue(12, "Two Starts");
    cue.Tempo(120)
        .Block("Intro A", 4, "B", {2, 3})
        .Block("Verse", 8, "B", {3})
        .Block("End", 4, "E", {});
    BlockingFixture file(cue);
    KELO_New engine;
    SKeloID id;
    id.blocking = file.Cue();
    id.startBlock = 1;
    id.target = STime(16.0);
    ASSERT_TRUE(engine.Initialize(id, STime(0.0)));
    // Asking for the name at this point matters: it makes the engine hold the intro's name before
    // it is arranged again from another block.
    ASSERT_EQ(Utf8(engine.GetName()), "Intro A");

    // Arranged again from the verse: the saved name is the verse's, not the cached intro's.
    id.startBlock = 2;
    id.target = STime(12.0);
    ASSERT_TRUE(engine.Initialize(id, STime(0.0)));
    XmlText out("<Project/>");
    ASSERT_TRUE(engine.Serialize(false, &out.Database(), out.Root(), 0));
    const std::string text = out.Text();
    EXPECT_NE(text.find("Name=\"Verse\""), std::string::npos) << text;

    // A loaded arrangement without its blocking keeps the name it was saved with.
    XmlText back(text);
    KELO_New loaded;
    // Loading takes the saved slot array element itself, whereas saving takes the parent to write
    // under. The loaded engine is given no blocking, so the name can come only from the XML.
    ASSERT_TRUE(loaded.Serialize(true, &back.Database(), back.Find("//KeloSlotArray"), 0));
    XmlText again("<Project/>");
    ASSERT_TRUE(loaded.Serialize(false, &again.Database(), again.Root(), 0));
    EXPECT_NE(again.Text().find("Name=\"Verse\""), std::string::npos) << again.Text();
}

TEST(KeloEngine, ASearchThatRunsOutOfItsBudgetFails)
{
    const BlxCue cue = VerseCue();
    BlockingFixture file(cue);
    SKeloID id;
    id.blocking = file.Cue();
    id.startBlock = 1;

    // The clock is read once at the start and once after every pass; a target of 24 s is
    // found in the third pass, one of 32 s in the seventh.
    struct Case
    {
        const char* what;
        double target;
        double step; ///< how far the clock moves at each reading
        bool succeeds;
        std::vector<long> blocks;
    };
    // After p passes the elapsed time is p times the step, and the search ends once that exceeds 2
    // s. Two passes of 1.0 s give exactly 2 s and may continue, two of 1.5 s give 3 s and may not.
    // Six passes of 0.3 s give 1.8 s, while six of 0.35 s give 2.1 s, one pass before the 32 s
    // arrangement would be found.
    const Case cases[] = {
        {"a stopped clock never runs out", 32, 0.0, true, {1, 2, 3, 2, 4}},
        {"2 s after two passes is still inside the budget", 24, 1.0, true, {1, 2, 3, 4}},
        {"more than 2 s after two passes ends the search", 24, 1.5, false, {}},
        {"six passes of 0.3 s leave room for the seventh", 32, 0.3, true, {1, 2, 3, 2, 4}},
        {"a search fails although it would have succeeded in its next pass", 32, 0.35, false, {}},
    };
    for (const Case& c : cases)
    {
        double now = 50.0;
        // The clock holds references to `now` and `c`, so it must not outlive this iteration; its
        // scope ends together with theirs.
        STimer::ScopedClock clock([&now, &c] { return now += c.step; });
        KELO_New engine;
        id.target = STime(c.target);
        EXPECT_EQ(engine.Initialize(id, STime(0.0)), c.succeeds) << c.what;
        if (c.succeeds)
            ExpectArrangement(engine, cue, {c.blocks}, c.what);
    }

    // The slots stay where the search stopped.
    double now = 0.0;
    STimer::ScopedClock clock([&now] { return now += 1.5; });
    KELO_New engine;
    id.target = STime(32.0);
    ASSERT_FALSE(engine.Initialize(id, STime(0.0)));
    // The budget runs out after the second pass, at 3 s, with blocks 1, 2 and 3 in place. A caller
    // must go by the return value and not by the presence of slots.
    EXPECT_EQ(engine.GetNumSourceClips(), 3);
    EXPECT_EQ(engine.GetSlot(2)->blockNum, 3);
}

TEST(KeloEngine, CountedSearchesAreBoundedByTheirPassesAndNeverByTheClock)
{
    const BlxCue cue = VerseCue();
    BlockingFixture file(cue);
    SKeloID id;
    id.blocking = file.Cue();
    id.startBlock = 1;
    // Every reading of this clock ends a search that the clock bounds after its first pass.
    double now = 0.0;
    STimer::ScopedClock clock([&now] { return now += 5.0; });

    // A target of 24 s is found in the third pass, one of 32 s in the seventh.
    struct Case
    {
        const char* what;
        double target;
        long passes;
        bool succeeds;
    };
    const Case cases[] = {
        {"three passes find 24 s", 24, 3, true},
        {"two passes do not", 24, 2, false},
        {"seven passes find 32 s", 32, 7, true},
        {"six passes do not", 32, 6, false},
        {"the read's bound finds it", 32, KELO_New::kCountedSearchPasses, true},
    };
    for (const Case& c : cases)
    {
        // The scope object needs a name: an unnamed temporary would be destroyed at the end of
        // this statement, before Initialize runs.
        const KELO_New::StCountedSearches counted(c.passes);
        KELO_New engine;
        id.target = STime(c.target);
        EXPECT_EQ(engine.Initialize(id, STime(0.0)), c.succeeds) << c.what;
    }

    // Scopes nest: the inner one's bound holds while it lives, the outer one's again after it,
    // and the clock's once both are gone.
    id.target = STime(32.0);
    // Each call builds a new engine with the same id, so only the bound in force can make the
    // results differ.
    const auto search = [&id] {
        KELO_New engine;
        return engine.Initialize(id, STime(0.0));
    };
    {
        const KELO_New::StCountedSearches outer;
        {
            // Six passes are one too few for 32 s, so the failure shows that this bound replaces
            // the larger outer one.
            const KELO_New::StCountedSearches inner(6);
            EXPECT_EQ(KELO_New::StCountedSearches::Passes(), 6);
            EXPECT_FALSE(search());
        }
        EXPECT_EQ(KELO_New::StCountedSearches::Passes(), KELO_New::kCountedSearchPasses);
        EXPECT_TRUE(search());
    }
    // Zero passes stands for no counted scope being active, which hands the limit back to the
    // clock.
    EXPECT_EQ(KELO_New::StCountedSearches::Passes(), 0);
    EXPECT_FALSE(search()) << "the clock bounds it again";
}
