/*
 * Checks what cue and block blocking answer once read back from a file. Each test describes cues,
 * lets BlockingFixture write and open them, and compares the answers with the description. Blocks
 * are numbered from 1 and belong to the cue's blocking, which hands out plain pointers;
 * CacheBlocks replaces the blocks, so earlier pointers end there. Sections and beat grids are
 * separate steps: IdentifySections and LoadBeatData build them, and both are needed again after
 * CacheBlocks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "assembly/BlockingFixture.h"
#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/SLayerMix.h"

namespace
{
constexpr double kEps = 1e-9;

std::string Text(const SString& s)
{
    return Utf8(s);
}
} // namespace

TEST(SBlockInfo, ReadsTimesFlagsAndLayerSilence)
{
    BlxCue cue(40, "Blocks");
    cue.Tempo(120).Block("Intro", 4, "B", {2}).Block("Verse", 8, "EFNDU", {}).Block("Bare", 2, "", {});
    // Sets bits 0, 2 and 31, so the lookups below can test both ends of the word and a gap between
    // set bits.
    cue.blocks[1].layerSilence = 0x80000005;
    BlxBlock sampled;
    sampled.name = "Sampled";
    sampled.start = 1.0;
    sampled.length = 0.5;
    sampled.inSamples = true;
    cue.Add(sampled);
    BlxBlock empty;
    empty.name = "Empty";
    empty.start = 0.0;
    // Writes the block without its flags element, which differs from Bare above, whose flags are
    // given but empty.
    empty.noFlags = true;
    cue.Add(empty);
    BlockingFixture file(cue);
    SCueBlockingInfo* blocking = file.Cue();
    ASSERT_EQ(blocking->GetBlockCount(), 5);

    const SBlockInfo* intro = blocking->Get(1);
    EXPECT_EQ(Text(intro->GetName()), "Intro");
    EXPECT_EQ(intro->GetBlockNum(), 1);
    EXPECT_NEAR(intro->GetEnd().GetSeconds(), 4.0, kEps);
    EXPECT_TRUE(intro->IsBeginning());
    EXPECT_FALSE(intro->IsEnding() || intro->IsFadeable() || intro->NotLengthable() || intro->NoLoopDampers() ||
                 intro->IsUnused());

    const SBlockInfo* verse = blocking->Get(2);
    EXPECT_NEAR(verse->GetStart().GetSeconds(), 4.0, kEps);
    EXPECT_NEAR(verse->GetLength().GetSeconds(), 8.0, kEps);
    EXPECT_TRUE(verse->IsEnding() && verse->IsFadeable() && verse->NotLengthable() && verse->NoLoopDampers() &&
                verse->IsUnused());
    EXPECT_FALSE(verse->IsBeginning());
    // The layer number is the bit index, counted from 0 and wrapping at 32. Bits 0, 2 and 31 are
    // set, so 0, 2 and 31 are silent and 1 is not; 32 lands on bit 0 again and 33 on bit 1.
    for (const auto& [layer, silent] : {std::pair{0L, true}, {1L, false}, {2L, true}, {31L, true}, {32L, true}, {33L, false}})
        EXPECT_EQ(verse->IsLayerSilence(layer), silent) << layer;
    EXPECT_EQ(verse->GetLayerSilence().m_Flags, 0x80000005u);
    EXPECT_EQ(blocking->Get(3)->GetLayerSilence().m_Flags, 0u);

    const SBlockInfo* inSamples = blocking->Get(4);
    EXPECT_NEAR(inSamples->GetStart().GetSeconds(), 1.0, kEps) << "S in samples when SD is absent";
    EXPECT_NEAR(inSamples->GetLength().GetSeconds(), 0.5, kEps);

    const SBlockInfo* bare = blocking->Get(5);
    EXPECT_NEAR(bare->GetStart().GetSeconds(), 0.0, kEps);
    EXPECT_NEAR(bare->GetLength().GetSeconds(), 0.0, kEps);
    EXPECT_NEAR(bare->GetLength().GetSeconds(), 0.0, kEps) << "a zero length is read again, still 0";
    EXPECT_FALSE(bare->IsBeginning() || bare->IsEnding()) << "no flags element, no flags";

    // Numbers outside 1 to 5 give null, so callers have to check before using the result.
    EXPECT_EQ(blocking->Get(0), nullptr);
    EXPECT_EQ(blocking->Get(6), nullptr);
    // The last block in the file is Empty, which starts and ends at 0. The cue's length follows
    // it, although Verse ends at 12 s, so the order of the blocks matters and not the latest end.
    EXPECT_NEAR(blocking->GetLength().GetSeconds(), 0.0, kEps) << "the cue ends where its last block ends";
}

TEST(SBlockInfo, CompatibilityWordsCoverBlocksUpTo220)
{
    BlxCue cue(41, "Compat");
    BlxBlock words;
    words.name = "Words";
    words.length = 1;
    words.start = 0.0;
    // Bit b of word w stands for block 32 * w + b + 1. Thus 0x5 allows blocks 1 and 3, the top bit
    // of the second word block 64, and bits 27 and 28 of the seventh word blocks 220 and 221. The
    // eighth word is full, to show that it is not read.
    words.words = {0x5, 0x80000000, 0, 0, 0, 0, (1ul << 27) | (1ul << 28), 0xFFFFFFFF};
    cue.Add(words);
    BlxBlock seven = words;
    // The same block without the eighth word, which must still compare equal to the first.
    seven.words.resize(7);
    cue.Add(seven);
    cue.Block("Some", 1, "", {1});
    BlockingFixture file(cue);
    const SBlockInfo* block = file.Cue()->Get(1);

    // Block 221 has its bit set but lies past the limit, 219 is inside it with no bit, and 250
    // falls in the unread eighth word. Zero and negative numbers must be refused before any bit is
    // looked up.
    const std::pair<long, bool> cases[] = {{1, true},    {2, false}, {3, true},  {64, true},   {65, false}, {220, true},
                                           {221, false}, {219, false}, {0, false},   {-3, false}, {250, false}};
    for (const auto& [n, compatible] : cases)
        EXPECT_EQ(block->IsCompatible(n), compatible) << n;

    EXPECT_TRUE(*block == *file.Cue()->Get(2)) << "only the first seven words count";
    EXPECT_FALSE(*block == *file.Cue()->Get(3));
    // References are collected from the other blocks' words, not from the block's own. Bit 2 of
    // the first word is set in blocks 1 and 2, while block 3 lists only block 1.
    EXPECT_EQ(file.Cue()->Get(3)->GetNumReferences(), 2) << "blocks 1 and 2 may be followed by block 3";
    const std::vector<long> references = {1, 2};
    EXPECT_EQ(file.Cue()->Get(3)->GetReferences(), references);
}

TEST(SBlockInfo, BeatsWithinTheToleranceAreNotAddedTwice)
{
    BlxCue cue(42, "Beats");
    cue.Block("A", 4, "B", {});
    BlockingFixture file(cue);
    SBlockInfo* block = file.Cue()->Get(1);
    block->AddBeatData(STime(1.0), kBeatDataBeat);
    // Only 5 µs after the beat at 1.0, so it is dropped. The first entry keeps its kind, which is
    // why a beat and not a bar is expected at that time.
    block->AddBeatData(STime(1.000005), kBeatDataBar);
    block->AddBeatData(STime(0.5), kBeatDataBar);
    block->AddBeatData(STime(0.499995), kBeatDataBeat);
    ASSERT_EQ(block->GetBeatData().size(), 2u);
    // The beat at 0.5 was added after the one at 1.0 but comes first, so the list is kept in order
    // of time.
    EXPECT_NEAR(block->GetBeatData()[0].first.GetSeconds(), 0.5, kEps);
    EXPECT_EQ(block->GetBeatData()[1].second, kBeatDataBeat);

    const SBlockInfo copy(*block);
    EXPECT_EQ(copy.GetBeatData().size(), 2u);
    EXPECT_EQ(copy.GetBlockNum(), 1);
}

TEST(SCueBlockingInfo, SectionsFollowTheFirstWordOfBlockNames)
{
    BlxCue cue(43, "Sections");
    cue.Block("Intro A", 4, "B", {})
        .Block("intro B", 4, "", {})
        .Block("Verse 1", 4, "", {})
        .Block("Verse 2", 4, "B", {})
        .Block("Chorus", 4, "", {});
    BlockingFixture file(cue);
    SCueBlockingInfo* blocking = file.Cue();
    blocking->IdentifySections();
    // The first word is compared without regard to case, so "Intro A" and "intro B" share section
    // 0. A new word opens the next number.
    const long sections[] = {0, 0, 1, 1, 2};
    // A block is a head when it opens a section or carries the beginning flag. Verse 2 continues
    // section 1 but has the flag "B", so four heads belong to three sections.
    const bool heads[] = {true, false, true, true, true};
    for (long n = 1; n <= 5; ++n)
    {
        EXPECT_EQ(blocking->Get(static_cast<unsigned long>(n))->GetSectionIndex(), sections[n - 1]) << n;
        EXPECT_EQ(blocking->Get(static_cast<unsigned long>(n))->IsSectionHead(), heads[n - 1]) << n;
    }
    EXPECT_EQ(blocking->GetSectionHeads().size(), 4u);

    BlxCue unnamed(44, "Unnamed");
    // The name starts with a space, so its first word is empty. Such a block gets no section and
    // uses up no number, and the next one starts at 0.
    unnamed.Block(" lead", 4, "", {}).Block("Next", 4, "", {});
    BlockingFixture other(unnamed);
    other.Cue()->IdentifySections();
    EXPECT_EQ(other.Cue()->Get(1)->GetSectionIndex(), -1) << "an empty first word";
    EXPECT_EQ(other.Cue()->Get(2)->GetSectionIndex(), 0);
}

TEST(SCueBlockingInfo, RebuildingTheBlocksDropsTheSectionsOfTheOldOnes)
{
    BlxCue cue(45, "Rebuilt");
    cue.Tempo(120, 4, 8).Block("Intro A", 4, "B", {}).Block("Verse 1", 4, "", {}).Block("Verse 2", 4, "E", {});
    BlockingFixture file(cue);
    SCueBlockingInfo* blocking = file.Cue();
    blocking->IdentifySections();
    // Sections and beats are both built first, so that there is something for CacheBlocks to drop.
    blocking->LoadBeatData(false);
    ASSERT_EQ(blocking->GetSectionHeads().size(), 2u);
    ASSERT_TRUE(blocking->HasBeatData());

    // The heads pointed at the deleted blocks; every one left must be one of the new blocks.
    blocking->CacheBlocks();
    std::vector<SBlockInfo*> blocks;
    blocking->GetBlocks(blocks);
    // Compares addresses only and never reads through a head, since a stale one would point at a
    // deleted block.
    for (SBlockInfo* head : blocking->GetSectionHeads())
        EXPECT_NE(std::find(blocks.begin(), blocks.end(), head), blocks.end()) << "a head of a deleted block";
    EXPECT_TRUE(blocking->GetSectionHeads().empty());
    EXPECT_FALSE(blocking->HasBeatData()) << "the new blocks have no beat grid yet";

    blocking->IdentifySections();
    ASSERT_EQ(blocking->GetSectionHeads().size(), 2u);
    // The heads are Intro A and Verse 1. Verse 2 repeats the word and has only the flag "E", so
    // index 1 belongs to block 2.
    EXPECT_EQ(blocking->GetSectionHeads()[1], blocking->Get(2));
    EXPECT_EQ(blocking->GetSectionHeads()[1]->GetName(), blocking->Get(2)->GetName());
}

TEST(SCueBlockingInfo, BeatGridMarksBarsByBarsPerBlock)
{
    struct Case
    {
        const char* what;
        long perBlock;
        long perBar;
        bool plain;
        std::vector<int> barBeats; ///< indexes of the bar beats among the block's beats
        size_t beats;
    };
    // The bar marks come every perBlock / perBar beats. With 16 and 4 that is every 4th beat, but
    // with 8 and 4 it is every 2nd, so beats 0, 2, 4 and 6 are marked.
    const Case cases[] = {
        {"16 beats in bars of 4", 16, 4, false, {0, 4, 8, 12}, 16},
        {"8 beats in bars of 4: the modulus is bars per block", 8, 4, false, {0, 2, 4, 6}, 8},
        {"plain marks only the first beat", 8, 4, true, {0}, 8},
    };
    for (const Case& c : cases)
    {
        BlxCue cue(45, "Grid");
        cue.Tempo(120, c.perBar, c.perBlock).Block("A", 4, "B", {}).Block("B", 8, "", {});
        BlockingFixture file(cue);
        SCueBlockingInfo* blocking = file.Cue();
        blocking->LoadBeatData(c.plain);
        EXPECT_TRUE(blocking->HasBeatData());
        for (long n = 1; n <= 2; ++n)
        {
            const SBlockInfo* block = blocking->Get(static_cast<unsigned long>(n));
            const auto& beats = block->GetBeatData();
            ASSERT_EQ(beats.size(), c.beats) << c.what;
            // Both blocks get the same number of beats whatever their length: with 8 beats the
            // step is 0.5 s in the 4 s block and 1 s in the 8 s one.
            const double step = block->GetLength().GetSeconds() / static_cast<double>(c.perBlock);
            for (size_t k = 0; k < beats.size(); ++k)
            {
                const bool bar = std::find(c.barBeats.begin(), c.barBeats.end(), static_cast<int>(k)) != c.barBeats.end();
                EXPECT_EQ(beats[k].second, bar ? kBeatDataBar : kBeatDataBeat) << c.what << ", beat " << k;
                EXPECT_NEAR(beats[k].first.GetSeconds(), block->GetStart().GetSeconds() + step * k, kEps);
            }
        }
    }

    BlxCue own(46, "Own grid");
    own.Tempo(120, 4, 16).Block("A", 4, "B", {});
    // These override the cue's 16 and 4. The marks then fall every 6 / 3 = 2 beats, so beat 2 is a
    // bar; with the cue's counts it would be a plain beat.
    own.blocks[0].beatsPerBlock = 6;
    own.blocks[0].beatsPerBar = 3;
    BlockingFixture file(own);
    file.Cue()->LoadBeatData(false);
    const auto& beats = file.Cue()->Get(1)->GetBeatData();
    ASSERT_EQ(beats.size(), 6u) << "a block's own beat counts win";
    EXPECT_EQ(beats[2].second, kBeatDataBar);
}

TEST(SCueBlockingInfo, WithoutBeatsPerBlockTheMeterComesFromTheBlockStarts)
{
    BlxCue cue(47, "Meter");
    // No beats per block are given. At 120 BPM a beat lasts 0.5 s, and the blocks start at 0, 4, 8
    // and 12 s, which is 8 beats apart.
    cue.Tempo(120, 3).Block("A", 4, "B", {}).Block("B", 4, "", {}).Block("C", 4, "", {}).Block("D", 2, "", {});
    BlockingFixture file(cue);
    SCueBlockingInfo* blocking = file.Cue();
    EXPECT_EQ(blocking->GetBeatsPerBar(), 3);
    EXPECT_EQ(blocking->CalcOptimumBeatsPerBlock(0, 0), 8);
    // The calculation also stores its result: the 3 beats per bar from the file are replaced by 8,
    // so reading the value before or after the call makes a difference.
    EXPECT_EQ(blocking->GetBeatsPerBar(), 8);
    // The meter found above does not stand in for the missing beats per block, so there is still
    // no grid.
    blocking->LoadBeatData(false);
    EXPECT_FALSE(blocking->HasBeatData());
    EXPECT_TRUE(blocking->Get(1)->GetBeatData().empty());

    BlxCue given(48, "Given");
    given.Tempo(120, 0, 16).Block("A", 4, "B", {});
    BlockingFixture other(given);
    EXPECT_EQ(other.Cue()->GetBeatsPerBar(), 4) << "absent beats per bar reads as 4";
    EXPECT_EQ(other.Cue()->CalcOptimumBeatsPerBlock(0, 0), 4) << "beats per block given: nothing changes";
}

TEST(SCueBlockingInfo, MixesWithAndWithoutDefaults)
{
    BlxCue plain(49, "No mixes");
    plain.Block("A", 4, "B", {});
    BlxCue mixed(50, "Mixes");
    mixed.Block("A", 4, "B", {}).Mix("Drums only", {1.0, 0.0, 0.25}).Mix("Strings", {0.5, 0.75});
    BlockingFixture file(std::vector<BlxCue>{plain, mixed});

    // One vector serves all the calls. Each call replaces its contents, as "Drums only" is first
    // again after "Full" was there.
    std::vector<SLayerMix> mixes;
    EXPECT_EQ(file.Cue(49)->GetMixes(mixes, false), 0);
    // A cue without mixes gets two defaults, Full and Silence. A cue with its own gets only
    // Silence, appended after them, so cue 50 has 2 + 1 = 3.
    ASSERT_EQ(file.Cue(49)->GetMixes(mixes, true), 2);
    EXPECT_EQ(Text(mixes[0].GetName()), "Full");
    EXPECT_FLOAT_EQ(mixes[0].GetLayerValue(3), 1.0f);
    EXPECT_EQ(Text(mixes[1].GetName()), "Silence");
    EXPECT_FLOAT_EQ(mixes[1].GetLayerValue(3), 0.0f);

    ASSERT_EQ(file.Cue(50)->GetMixes(mixes, true), 3);
    EXPECT_EQ(Text(mixes[0].GetName()), "Drums only");
    EXPECT_EQ(mixes[0].GetLayerCount(), 3);
    // Layers count from 1 here: the values 1.0, 0.0 and 0.25 belong to layers 1, 2 and 3.
    EXPECT_FLOAT_EQ(mixes[0].GetLayerValue(2), 0.0f);
    EXPECT_FLOAT_EQ(mixes[0].GetLayerValue(3), 0.25f);
    EXPECT_EQ(Text(mixes[1].GetName()), "Strings");
    EXPECT_EQ(mixes[1].GetLayerCount(), 2);
    EXPECT_FLOAT_EQ(mixes[1].GetLayerValue(1), 0.5f);
    EXPECT_EQ(Text(mixes[2].GetName()), "Silence");
    EXPECT_EQ(file.Cue(50)->GetMixes(mixes, false), 2);
}

TEST(SCueBlockingInfo, ScalingRewritesBlockTimesAndNeverGoesNegative)
{
    BlxCue cue(51, "Scaled");
    cue.Block("A", 1, "B", {}).Block("B", 2, "", {});
    BlockingFixture file(cue);
    // Scaling changes the times held by the blocking itself, so it is done on a copy and the
    // fixture's own stays as read.
    SCueBlockingInfo copy(*file.Cue());
    ASSERT_EQ(copy.GetBlockCount(), 2);

    // Halves starts and lengths alike: A becomes 0 to 0.5 and B 0.5 to 1.5.
    copy.ScaleBlockTimes(0.5f, false);
    EXPECT_NEAR(copy.Get(2)->GetStart().GetSeconds(), 0.5, kEps);
    EXPECT_NEAR(copy.Get(2)->GetLength().GetSeconds(), 1.0, kEps);

    // Works on the times already halved, so factor 1 does not bring the old ones back. The flag
    // pulls starts forward by about 0.0267 s: B moves to 0.4733 with its length unchanged, A would
    // start below 0 and is held there, and its length shrinks to 0.4733 so that it still meets B.
    copy.ScaleBlockTimes(1.0f, true);
    EXPECT_NEAR(copy.Get(1)->GetStart().GetSeconds(), 0.0, kEps);
    EXPECT_NEAR(copy.Get(1)->GetLength().GetSeconds(), 0.5 - 0.02666666666666667, 1e-6);
    EXPECT_NEAR(copy.Get(2)->GetStart().GetSeconds(), 0.5 - 0.02666666666666667, 1e-6);
    EXPECT_NEAR(copy.Get(2)->GetLength().GetSeconds(), 1.0, 1e-6);
}

TEST(SCueBlockingInfo, NamesIdsAndTempo)
{
    BlxCue cue(52, "Main Title");
    cue.Tempo(96.5, 4, 16).Block("A", 1, "B", {});
    BlockingFixture file(cue);
    SCueBlockingInfo* blocking = file.Cue();
    EXPECT_EQ(Text(blocking->GetName()), "Main Title");
    EXPECT_EQ(Text(blocking->GetID()), "52");
    EXPECT_DOUBLE_EQ(blocking->GetBPM(), 96.5);
    EXPECT_EQ(blocking->GetBeatsPerBlock(), 16);
    blocking->SetBPM(120.0);
    EXPECT_DOUBLE_EQ(blocking->GetBPM(), 120.0);
    // The caller owns the object returned, so it is compared by value with the blocking and not by
    // address.
    std::unique_ptr<SCueBlockingInfo> parent = blocking->Get(1)->GetParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(*parent == *blocking);
}
