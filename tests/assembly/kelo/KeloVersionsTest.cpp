/*
 * Checks how arrangements of a requested length are built from a cue, one for each beginning block
 * from which that length can be reached. Cues are described block by block, turned into a blocking
 * by the fixture and handed to a KeloVersions object, whose results are then read by index. The
 * request has to come first, and its results last only until the next one.
 */
#include <gtest/gtest.h>

#include "assembly/BlockingFixture.h"
#include "assembly/kelo/KeloVersions.h"
#include "assembly/blocking/SCueBlockingInfo.h"

namespace
{
/** Beginning blocks 1, 5 and 9; the arrangement from 5 runs into a dead end. */
BlxCue ThreeStarts()
{
    BlxCue cue(20, "Three starts");
    // Blocks are numbered from 1 in the order added, and the braces name the blocks that may
    // follow. Lengths are in seconds: 1, 2, 3 gives 4 + 8 + 4 = 16, and 9, 3 gives 12 + 4 = 16.
    // Block 6 has no follower.
    cue.Tempo(120)
        .Block("Intro A", 4, "B", {2})
        .Block("Body A", 8, "", {3})
        .Block("End A", 4, "E", {})
        .Block("Spare", 4, "U", {})
        .Block("Intro B", 4, "B", {6})
        .Block("Dead End", 8, "", {})
        .Block("Spare", 4, "U", {})
        .Block("Spare", 4, "U", {})
        .Block("Intro C", 12, "B", {3});
    return cue;
}
} // namespace

TEST(KeloVersions, OneVersionPerBeginningBlockThatSucceeds)
{
    BlockingFixture file(ThreeStarts());
    KeloVersions versions;
    ASSERT_EQ(versions.GetVersions(file.Cue(), STime(16.0), STime(0.0)), 2);
    EXPECT_EQ(Utf8(versions.VersionName(0)), "Intro A");
    EXPECT_EQ(Utf8(versions.VersionName(1)), "Intro C");
    EXPECT_EQ(versions.ReturnVersion(0)->GetSlot(0)->blockNum, 1);
    EXPECT_EQ(versions.ReturnVersion(1)->GetNumSourceClips(), 2);
    EXPECT_NEAR(versions.ReturnVersion(1)->GetLength().GetSeconds(), 16.0, 1e-9);

    for (long i : {-1L, 2L})
    {
        EXPECT_EQ(versions.ReturnVersion(i), nullptr) << i;
        EXPECT_TRUE(versions.VersionName(i).IsEmpty()) << i;
    }
}

TEST(KeloVersions, ANewRequestDiscardsThePreviousVersions)
{
    BlockingFixture file(ThreeStarts());
    KeloVersions versions;
    ASSERT_EQ(versions.GetVersions(file.Cue(), STime(16.0), STime(0.0)), 2);
    EXPECT_EQ(versions.GetVersions(file.Cue(), STime(1000.0), STime(0.0)), 0);
    EXPECT_EQ(versions.ReturnVersion(0), nullptr);
    EXPECT_EQ(versions.GetVersions(nullptr, STime(16.0), STime(0.0)), 0);
}

TEST(KeloVersions, TheLoopFlagReachesEveryVersion)
{
    BlxCue cue(21, "Loops");
    cue.Tempo(120).Block("Intro", 4, "B", {2}).Block("Loop", 8, "", {1, 2});
    BlockingFixture file(cue);
    KeloVersions versions;
    // Neither block is an "E" block, so without looping nothing can end. With it 1, 2 is accepted,
    // as block 2 leads back to 1; blocks stay whole, so the 10 s asked for become 4 + 8 = 12.
    EXPECT_EQ(versions.GetVersions(file.Cue(), STime(10.0), STime(0.0)), 0);
    versions.SetLoop(true);
    ASSERT_EQ(versions.GetVersions(file.Cue(), STime(10.0), STime(0.0)), 1);
    EXPECT_TRUE(versions.ReturnVersion(0)->GetLoop());
    EXPECT_NEAR(versions.ReturnVersion(0)->GetLength().GetSeconds(), 12.0, 1e-9);
}

TEST(KeloVersions, ACueWithoutBeginningBlocksHasNoVersions)
{
    BlxCue cue(22, "No start");
    cue.Tempo(120).Block("A", 4, "E", {});
    BlockingFixture file(cue);
    KeloVersions versions;
    EXPECT_EQ(versions.GetVersions(file.Cue(), STime(4.0), STime(0.0)), 0);
}
