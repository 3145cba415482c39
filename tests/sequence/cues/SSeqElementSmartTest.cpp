/*
 * Builds cues from songs made of numbered blocks and checks which blocks each cue picks for a
 * duration, how it cuts them and what survives saving. A change to the duration, a flag or the
 * chosen version takes effect in the arrangement only when PerformElementChangedTasks runs, called
 * directly or through Flush for a cue on a track. Tests therefore change first, run the tasks and
 * then compare block numbers. The later tests save a cue, read it into a new element and save that
 * again, expecting the same music and the same text.
 */
#include "sequence/cues/CueFixture.h"

#include "foundation/prefs/SUserPrefs.h"
#include "foundation/time/STimer.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/elements/SElementFactory.h"

#include <functional>
#include <optional>
#include <string>

namespace
{
// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace seq_element_smart_test
{
using namespace cues;
using SmartTest = CueFixture;

/** The block numbers of the arrangement's used slots. */
std::vector<long> BlocksOf(const SSeqElementSmart& cue)
{
    // A cue without an arrangement gives an empty list, so comparing with the expected blocks also
    // catches a search that found nothing.
    std::vector<long> blocks;
    if (const KELO* arrangement = cue.GetArrangement())
        for (long i = 0; i < arrangement->GetNumSourceClips(); ++i)
            blocks.push_back(arrangement->GetSlot(i)->blockNum);
    return blocks;
}

/** A cue of the song at a duration, its arrangement installed. */
std::shared_ptr<SSeqElementSmart> Arranged(SSoundFile& file, double duration, unsigned long clear = 0)
{
    // The flags are cleared before the tasks run, so the first search already goes by them. Zero
    // clears nothing and leaves the beginning and ending flags that Make sets.
    auto cue = SSeqElementSmart::Make(duration, &file, false);
    if (clear != 0)
        cue->SetFlag(clear, false);
    cue->PerformElementChangedTasks();
    return cue;
}

// The two ways to give a short length differ: Make replaces 0.5 s by the default length from the
// preferences, while SetDuration raises 1.0 s to the minimum of 1.6 s. The mask 0x70 covers the
// beginning (0x10), the ending (0x20) and the loop (0x40), so 0x30 means beginning and ending.
TEST_F(SmartTest, ShortRequestsTakeTheDefaultLengthAndDurationsStayAboveTheMinimum)
{
    auto cue = SSeqElementSmart::Make(0.5, &m_Cue, true);
    EXPECT_NEAR(cue->GetDuration().GetSeconds(), SUserPrefs::Get()->GetQFDefaultLength(), 1e-9);
    EXPECT_EQ(Utf8(cue->GetName(false)), "SmartBlock");
    EXPECT_NE(cue->GetMixTrack(), nullptr);
    EXPECT_EQ(cue->GetElementFlags() & 0x70u, 0x30u) << "beginning and ending";
    cue->SetDuration(1.0);
    EXPECT_DOUBLE_EQ(cue->GetDuration().GetSeconds(), 1.6);
}

// The 20 s are filled by 8 + 8 + 4 s, and the song offers two blocks to begin with, hence two
// versions, of which the first is installed. An index past the last version gives an empty name
// and a zero length instead of failing.
TEST_F(SmartTest, VersionsFitTheDurationOnePerBeginningBlock)
{
    auto cue = Arranged(m_Cue, 20.0);
    ASSERT_EQ(cue->GetNumOfVersions(), 2);
    EXPECT_EQ(Utf8(cue->GetNthVersionName(0)), "Intro");
    EXPECT_EQ(Utf8(cue->GetNthVersionName(1)), "Pickup");
    EXPECT_EQ(Utf8(cue->GetNthVersionName(2)), "");
    EXPECT_DOUBLE_EQ(cue->GetNthVersionEndLength(0).GetSeconds(), 4.0) << "the End block";
    EXPECT_DOUBLE_EQ(cue->GetNthVersionEndLength(2).GetSeconds(), 0.0);
    EXPECT_EQ(BlocksOf(*cue), (std::vector<long>{1, 3, 5}));
    EXPECT_EQ(cue->GetVersionIndex(), 0);
    EXPECT_EQ(Utf8(cue->GetName(false)), "Intro");
    EXPECT_TRUE(cue->IsVersionStartingBlockNum(1));

    // One clip per slot, in element time, as the arrangement places them.
    ASSERT_EQ(cue->GetNumSoundClips(), 3);
    // The starts are the running sum of the block lengths in the cue, the sources the places of
    // blocks 1, 3 and 5 in the file. They drift apart because blocks 2 and 4 are skipped: the
    // second clip plays at 8 s but comes from 16 s.
    const double starts[] = {0.0, 8.0, 16.0};
    const double sources[] = {0.0, 16.0, 32.0};
    for (long i = 0; i < 3; ++i)
    {
        SSoundClip clip;
        const STime length = cue->GetSoundClipTimings(i, clip);
        EXPECT_DOUBLE_EQ(clip.GetDestination().GetSeconds(), starts[i]) << i;
        EXPECT_DOUBLE_EQ(clip.GetSourceRange().GetStart().GetSeconds(), sources[i]) << i;
        EXPECT_DOUBLE_EQ(length.GetSeconds(), i == 2 ? 4.0 : 8.0) << i;
        EXPECT_EQ(clip.GetSourceFile(), &m_Cue);
    }

    // A version is chosen by the number of its first block, so 2 finds the Pickup version. Block 4
    // begins no version and is refused, and so is the index already in use. The blocks change only
    // once the tasks have run.
    EXPECT_TRUE(cue->ChooseVersionUsingBlockNum(2));
    cue->PerformElementChangedTasks();
    EXPECT_EQ(BlocksOf(*cue), (std::vector<long>{2, 3, 5}));
    EXPECT_EQ(cue->GetVersionIndex(), 1);
    EXPECT_FALSE(cue->ChooseVersionUsingBlockNum(4));
    EXPECT_FALSE(cue->ChooseVersion(1)) << "already chosen";
}

// The 28 s version is made of blocks 1, 3, 4 and 5. Cut at 15 s, it keeps 8 s of block 1 and 7 s
// of block 3, and the later two drop out.
TEST_F(SmartTest, WithoutAnEndingTheArrangementIsBuiltLongerAndCut)
{
    auto cue = Arranged(m_Cue, 15.0, SSeqElementSmart::kEndingFlag);
    ASSERT_GE(cue->GetNumOfVersions(), 1);
    EXPECT_NEAR(cue->GetVersions().ReturnVersion(0)->GetLength().GetSeconds(), 28.0, 1e-9)
        << "25 s did not fit; the second attempt reached 28 s";
    EXPECT_NEAR(cue->GetDuration().GetSeconds(), 15.0, 1e-9) << "cut at the duration, on a beat";
    EXPECT_EQ(BlocksOf(*cue), (std::vector<long>{1, 3}));

    // With an ending the version is not cut: its own length becomes the duration.
    auto ending = Arranged(m_Cue, 20.3);
    // A request of 20.3 s is met by the 20 s version, and the cue takes over that length.
    EXPECT_NEAR(ending->GetDuration().GetSeconds(), 20.0, 1e-9);
}

// The failed search is remembered: the index is -1, there is no arrangement and no clip, and
// another call to GenerateVersions returns 0 at once. Setting a new duration clears that state by
// itself, but the new versions appear only with the next change tasks.
TEST_F(SmartTest, ALengthWithNoFitShowsNoVariations)
{
    auto cue = Arranged(m_Cue, 12.0);
    EXPECT_EQ(cue->GetNumOfVersions(), 0);
    EXPECT_TRUE(cue->VersionsFailed());
    EXPECT_EQ(cue->GetVersionIndex(), -1);
    EXPECT_EQ(cue->GetName(false), SString(SSeqElementSmart::kNoVariationsName));
    EXPECT_EQ(cue->GetNumSoundClips(), 0);
    EXPECT_EQ(cue->GetArrangement(), nullptr);
    EXPECT_EQ(cue->BustForLayers(0), nullptr);
    EXPECT_EQ(cue->GenerateVersions(), 0) << "no new search until the duration or a flag changes";

    ASSERT_TRUE(cue->SetDuration(20.0));
    EXPECT_FALSE(cue->VersionsFailed());
    cue->PerformElementChangedTasks();
    EXPECT_EQ(cue->GetNumOfVersions(), 2);
    EXPECT_EQ(cue->GetVersionIndex(), 0);
}

TEST_F(SmartTest, EndingAndLoopExcludeEachOther)
{
    const struct
    {
        unsigned long mask;
        bool on;
        std::uint32_t before, after;
    } cases[] = {
        {0x40, true, 0x30, 0x50},  // loop clears the ending
        {0x40, false, 0x50, 0x30}, // no loop sets the ending
        {0x20, true, 0x50, 0x30},  // the ending clears the loop
        {0x20, false, 0x30, 0x10}, // no ending leaves the loop as it was
        {0x20, false, 0x50, 0x50},
    };
    for (const auto& c : cases)
    {
        auto cue = Arranged(m_Cue, 20.0);
        // The whole flag word is set first and the tasks are run, so that the single flag change
        // under test starts from a settled cue.
        cue->SetFlags(c.before);
        cue->PerformElementChangedTasks();
        cue->SetFlag(c.mask, c.on);
        EXPECT_EQ(cue->GetElementFlags() & 0x70u, c.after) << std::hex << c.before << " " << c.mask << " " << c.on;
        // The last row turns off an ending that a loop has already replaced. Nothing changes
        // there, so it says nothing about the arrangement being discarded.
        if (c.before != c.after)
        {
            EXPECT_EQ(cue->GetArrangement(), nullptr) << "a flag change discards the arrangement";
            EXPECT_EQ(cue->GetVersions().GetCount(), 0);
        }
    }
}

// The custom variation takes the index after the presets: with two of them, at 0 and 1, it is 2.
// Choosing a preset puts it aside without deleting it, which is why HasCustomVariation stays true
// while IsCustomVariation turns false.
TEST_F(SmartTest, ACustomVariationIsKeptWhileAPresetPlaysAndChosenAgainByIndexN)
{
    auto cue = Arranged(m_Cue, 20.0);
    cue->MakeCustomVariation(true);
    EXPECT_TRUE(cue->IsCustomVariation());
    EXPECT_EQ(cue->GetVersionIndex(), 2);
    EXPECT_EQ(Utf8(cue->GetName(false)), "Intro *");
    // Kept to compare addresses later: choosing the variation again must bring back this same
    // object, not a rebuilt one with equal blocks.
    const KELO* custom = cue->GetArrangement();

    ASSERT_TRUE(cue->ChooseVersion(1));
    cue->PerformElementChangedTasks();
    EXPECT_FALSE(cue->IsCustomVariation());
    EXPECT_TRUE(cue->HasCustomVariation());
    EXPECT_EQ(BlocksOf(*cue), (std::vector<long>{2, 3, 5}));

    ASSERT_TRUE(cue->ChooseVersion(2));
    cue->PerformElementChangedTasks();
    EXPECT_TRUE(cue->IsCustomVariation());
    EXPECT_EQ(cue->GetArrangement(), custom);
    EXPECT_EQ(Utf8(cue->GetName(false)), "Intro *");
    SString info;
    ASSERT_TRUE(cue->GetCustomVariationInfo(info));
    EXPECT_EQ(Utf8(info), "Intro *");

    // A copy holds its own arrangement, its custom one being the same object as its current.
    const SElementPtr copied = cue->MakeCopy();
    // The reference is valid only while copied holds the element. The copy has an arrangement of
    // its own with the same blocks, so changing one cue cannot reach into the other.
    const auto& copy = static_cast<const SSeqElementSmart&>(*copied);
    EXPECT_NE(copy.GetArrangement(), custom);
    EXPECT_EQ(BlocksOf(copy), BlocksOf(*cue));
    EXPECT_TRUE(copy.IsCustomVariation());
    EXPECT_EQ(copy.GetVersions().GetCount(), 0) << "versions are rebuilt on demand";

    // A flag change ends the custom variation.
    cue->SetFlag(0x40, true);
    EXPECT_FALSE(cue->HasCustomVariation());
    EXPECT_FALSE(cue->IsCustomVariation());
}

// The cue starts at 5 s on the group track, and its slots lie 0, 8, 16 and 24 s after that, which
// gives 5, 13, 21 and 29 s on the layers. Flush brings about both the arrangement and the blocks
// on the layer tracks.
TEST_F(SmartTest, LayersGetTheBlocksThatSoundInThemAndInsertFalseOnlyClears)
{
    std::shared_ptr<SSeqTrack> group = GroupTrack();
    auto cue = SSeqElementSmart::Make(28.0, &m_Cue, false);
    group->AddElement(cue, 5.0);
    Flush();
    ASSERT_EQ(BlocksOf(*cue), (std::vector<long>{1, 3, 4, 5}));
    const std::vector<SSeqTrack*> layers = Layers(*group);
    ASSERT_EQ(layers.size(), 3u);
    // Each block at its slot's place after the cue's start; the Chorus is silent in layer 3.
    using Placed = std::vector<std::pair<long, double>>;
    const Placed all{{1, 5.0}, {3, 13.0}, {4, 21.0}, {5, 29.0}};
    const Placed withoutChorus{{1, 5.0}, {3, 13.0}, {5, 29.0}};
    const Placed expected[] = {all, all, withoutChorus};
    for (std::size_t k = 0; k < 3; ++k)
    {
        Placed placed;
        for (const SElementPtr& element : layers[k]->GetElementList())
        {
            // The layers hold plain blocks and not copies of the cue. Each block points to the
            // file of its own layer, not to the group's file.
            const auto* block = dynamic_cast<const SSeqElementBlock*>(element.get());
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->GetSourceFile(), m_Cue.GetCreateFileVector()[k].get());
            placed.emplace_back(block->GetBlockNum(), element->GetStart().GetSeconds());
        }
        EXPECT_EQ(placed, expected[k]) << "layer " << k + 1;
    }

    // With insert false the layer's blocks are removed and none are put back. The layer number
    // passed counts from 1, while the vector counts from 0.
    cue->PropagateIntoLayer(SBitFlags(SElementBase::kPropagateElements), *layers[0], 1, false);
    EXPECT_EQ(layers[0]->GetNumElements(), 0u);

    // The smart razor gives the same blocks on a track of their own.
    const std::unique_ptr<SSeqTrackEdit> razor = cue->SmartRazor();
    // The razor's track counts from the start of the cue, so the last block lies at 24 s here and
    // not at the 29 s it has on the layers.
    ASSERT_NE(razor, nullptr);
    EXPECT_EQ(razor->GetNumElements(), 4u);
    EXPECT_NEAR(razor->GetElement(3)->GetStart().GetSeconds(), 24.0, 1e-9);
}

TEST_F(SmartTest, TheElementNodeRoundTripsPresetsAndCustomVariations)
{
    SSoundFileMap files{{SString(u"1"), &m_Cue}};
    // The caller passes in the document, so that it can look at the saved nodes after the read.
    // The cast at the end relies on the factory having made the type it was asked for.
    const auto roundTrip = [&](SSeqElementSmart& cue, XmlDocument& doc) {
        EXPECT_TRUE(cue.Serialize(false, &doc.Db(), doc.Root(), files, 101));
        const SElementPtr read = SElementFactory::Create_static(SElementBase::eElementSmart);
        EXPECT_TRUE(read->Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), files, 101));
        return std::static_pointer_cast<SSeqElementSmart>(read);
    };

    // A preset: its index, and its arrangement where a reader of custom variations does not look.
    auto preset = Arranged(m_Cue, 20.0);
    // Version 1 is not the one a new cue starts with, so the read has to use what was saved to
    // arrive at blocks 2, 3 and 5. The tasks must run before the save, or the old arrangement
    // would still be installed.
    preset->ChooseVersion(1);
    preset->PerformElementChangedTasks();
    XmlDocument presetDoc;
    auto presetRead = roundTrip(*preset, presetDoc);
    // The two counts tell the places apart: a preset has no slots directly under the element, only
    // the three inside VersionArrangement. A custom variation has its slots directly under the
    // element.
    EXPECT_EQ(presetDoc.Count(u"/Project/Element/KeloSlotArray"), 0u);
    EXPECT_EQ(presetDoc.Count(u"/Project/Element/VersionArrangement/KeloSlotArray/KeloSlot"), 3u);
    EXPECT_EQ(presetDoc.Count(u"/Project/Element/FocusSlot"), 0u);
    EXPECT_EQ(presetRead->GetVersionIndex(), 1);
    EXPECT_EQ(BlocksOf(*presetRead), (std::vector<long>{2, 3, 5}));
    EXPECT_FALSE(presetRead->IsTimingControlEnabled());

    // A custom variation: its slots and focus come back, with timing control on.
    auto custom = Arranged(m_Cue, 20.0);
    custom->MakeCustomVariation(true);
    // Slots count from 0, so this is the third and last one. A focus other than the first shows
    // that the value was really read.
    custom->SetFocusSlot(2);
    XmlDocument customDoc;
    auto customRead = roundTrip(*custom, customDoc);
    EXPECT_EQ(customDoc.Count(u"/Project/Element/KeloSlotArray"), 1u);
    EXPECT_TRUE(customRead->IsCustomVariation());
    EXPECT_TRUE(customRead->IsTimingControlEnabled());
    EXPECT_EQ(customRead->GetFocusSlot(), 2);
    EXPECT_EQ(BlocksOf(*customRead), (std::vector<long>{1, 3, 5}));
    XmlDocument again;
    EXPECT_TRUE(customRead->Serialize(false, &again.Db(), again.Root(), files, 101));
    EXPECT_EQ(again.Text(), customDoc.Text());

    // Saved as a loop that no version fits, the custom variation is read onto an ending.
    custom->SElementBase::SetFlags(0x50);
    XmlDocument loopDoc;
    auto loopRead = roundTrip(*custom, loopDoc);
    // The flags 0x50, beginning and loop, were set through the base class, so the custom variation
    // was not discarded as it would be by the cue's own flag change. The read turns them into
    // 0x30, beginning and ending, and keeps the blocks.
    EXPECT_EQ(loopRead->GetElementFlags() & 0x70u, 0x30u);
    EXPECT_TRUE(loopRead->IsCustomVariation());
    EXPECT_EQ(BlocksOf(*loopRead), (std::vector<long>{1, 3, 5}));
}

TEST_F(SmartTest, AVersionOfAnotherLengthThanAskedIsSavedWithTheIndexThatReadingItFinds)
{
    // Two beginnings of unequal length: Intro gives 16.3 s, Pickup 16 s. Asked for 15.7 s
    // only Pickup fits; the element takes its 16 s, at which both fit, Intro first.
    BlxCue unequal(302, "Unequal");
    // The numbers in braces are the blocks that may follow, counted from 1, so both beginnings
    // lead to Verse and on to End. That gives 4.3 + 8 + 4 = 16.3 s and 4 + 8 + 4 = 16 s. At 15.7 s
    // the first is 0.6 s off and does not fit, the second 0.3 s and does.
    unequal.Tempo(120, 4, 8)
        .Block("Intro", 4.3, "B", {3})
        .Block("Pickup", 4.0, "B", {3})
        .Block("Verse", 8.0, "", {4})
        .Block("End", 4.0, "E", {});
    BlockingFixture blocking(unequal);
    SSoundFile file;
    file.SetFileLength(40.0);
    // The song and its file are linked in both directions by hand, because no audio file is opened
    // that could do it.
    blocking.Cue()->SetSoundFile(&file, 0);
    file.SetBlocking(blocking.Cue());

    auto cue = Arranged(file, 15.7);
    ASSERT_NEAR(cue->GetDuration().GetSeconds(), 16.0, 1e-9);
    EXPECT_EQ(BlocksOf(*cue), (std::vector<long>{2, 3, 4}));
    EXPECT_EQ(Utf8(cue->GetName(false)), "Pickup");
    // The name is looked up through the cue's own index. An index left over from the search at
    // 15.7 s, where Pickup was the only version, would be 0 and give Intro.
    EXPECT_EQ(Utf8(cue->GetNthVersionName(static_cast<unsigned long>(cue->GetVersionIndex()))), "Pickup")
        << "the index counts among the versions of the element's own length";

    SSoundFileMap files{{SString(u"1"), &file}};
    XmlDocument doc;
    ASSERT_TRUE(cue->Serialize(false, &doc.Db(), doc.Root(), files, 101));
    const SElementPtr read = SElementFactory::Create_static(SElementBase::eElementSmart);
    ASSERT_TRUE(read->Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), files, 101));
    const auto readCue = std::static_pointer_cast<SSeqElementSmart>(read);
    EXPECT_EQ(BlocksOf(*readCue), (std::vector<long>{2, 3, 4})) << "read back, the same music";
    EXPECT_EQ(Utf8(readCue->GetName(false)), "Pickup");
    XmlDocument again;
    ASSERT_TRUE(readCue->Serialize(false, &again.Db(), again.Root(), files, 101));
    EXPECT_EQ(again.Text(), doc.Text());
}
TEST_F(SmartTest, AVersionCutOnABeatToALengthNoVersionFitsKeepsTheLengthAskedAndReadsBackTheSameMusic)
{
    // One arrangement, 16.2 s, built longer and cut: asked for 3.2 s it is found (the cut
    // allowance reaches it) and cut on the beat at 3 s, where no version fits any more.
    BlxCue single(303, "Single");
    // The blocks follow one another in a single chain of 4 + 8.2 + 4 = 16.2 s. At 120 beats a
    // minute a beat lasts 0.5 s, so the last beat before 3.2 s is at 3 s.
    single.Tempo(120, 4, 8).Block("Intro", 4.0, "B", {2}).Block("Verse", 8.2, "", {3}).Block("End", 4.0, "E", {});
    BlockingFixture blocking(single);
    SSoundFile file;
    file.SetFileLength(40.0);
    blocking.Cue()->SetSoundFile(&file, 0);
    file.SetBlocking(blocking.Cue());

    auto cue = Arranged(file, 3.2, SSeqElementSmart::kEndingFlag);
    ASSERT_NE(cue->GetArrangement(), nullptr);
    // The cue keeps the 3.2 s and not the 3 s of the beat, and its arrangement has the same
    // length. Intro alone lasts 4 s, so it is the only block left.
    EXPECT_NEAR(cue->GetDuration().GetSeconds(), 3.2, 1e-9) << "the length asked for";
    EXPECT_NEAR(cue->GetArrangement()->GetLength().GetSeconds(), 3.2, 1e-9);
    EXPECT_EQ(BlocksOf(*cue), (std::vector<long>{1}));
    EXPECT_EQ(Utf8(cue->GetName(false)), "Intro");
    EXPECT_EQ(Utf8(cue->GetNthVersionName(static_cast<unsigned long>(cue->GetVersionIndex()))), "Intro")
        << "the index counts among the versions of the element's own length";

    SSoundFileMap files{{SString(u"1"), &file}};
    XmlDocument doc;
    ASSERT_TRUE(cue->Serialize(false, &doc.Db(), doc.Root(), files, 101));
    const SElementPtr read = SElementFactory::Create_static(SElementBase::eElementSmart);
    ASSERT_TRUE(read->Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), files, 101));
    const auto readCue = std::static_pointer_cast<SSeqElementSmart>(read);
    // The read must arrive at a name, a block and a length although no version fits 3.2 s on its
    // own, and the second save must repeat the first.
    EXPECT_EQ(Utf8(readCue->GetName(false)), "Intro") << "read back, the same music";
    EXPECT_EQ(BlocksOf(*readCue), (std::vector<long>{1}));
    EXPECT_NEAR(readCue->GetDuration().GetSeconds(), 3.2, 1e-9);
    XmlDocument again;
    ASSERT_TRUE(readCue->Serialize(false, &again.Db(), again.Root(), files, 101));
    EXPECT_EQ(again.Text(), doc.Text());
}
// A layer track makes a cue play the layer's file. An arrangement that still belonged to the
// former song would name blocks of that song, so the test asks whether arrangement and file share
// the same blocking.
TEST_F(SmartTest, ACueALayerTrackTakesIsArrangedOnTheLayersFileAndReadsBackTheSame)
{
    BlxCue rides(305, "Rides");
    rides.Tempo(105, 4, 8)
        .Block("Intro", 4.0, "B", {2, 3})
        .Block("Ride A", 2.0, "", {4})
        .Block("Ride B", 3.0, "", {4})
        .Block("End", 4.0, "E", {});
    BlockingFixture ridesBlocking(rides);
    SSoundFile ridesFile;
    ridesFile.SetFileLength(40.0);
    ridesBlocking.Cue()->SetSoundFile(&ridesFile, 0);
    ridesFile.SetBlocking(ridesBlocking.Cue());

    struct Case
    {
        const char* what;
        SSoundFile* file;
        double duration;
        size_t layer;
    };
    const Case cases[] = {
        {"another cue's element on a layer track", &ridesFile, 10.0, 0},
        {"the group's own cue on one of its layer tracks", &m_Cue, 20.0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a group of its own, so a cue placed by the first cannot affect the
        // second. The layer is a reference into that group, and at() throws if the index has no
        // layer.
        std::shared_ptr<SSeqTrack> group = GroupTrack();
        SSeqTrack& layer = *Layers(*group).at(c.layer);
        auto cue = Arranged(*c.file, c.duration);
        ASSERT_NE(cue->GetArrangement(), nullptr);
        layer.AddElement(cue, 50.0);
        Flush();
        SSoundFile* layerFile = m_Cue.GetCreateFileVector()[c.layer].get();
        ASSERT_EQ(cue->GetSourceFile(), layerFile);
        // The arrangement was required before the move but is not required after it: the layer's
        // song need not have a version of the length brought along. If there is one, it must be
        // made for the new file.
        if (const KELO* arrangement = cue->GetArrangement())
        {
            EXPECT_EQ(arrangement->GetBlocking(), layerFile->GetBlocking()) << "an arrangement of the file it plays";
        }

        // The map names the layer's file and not the one the cue was made with, because by now the
        // cue refers to the layer's file.
        SSoundFileMap files{{SString(u"1"), layerFile}};
        XmlDocument saved;
        ASSERT_TRUE(cue->Serialize(false, &saved.Db(), saved.Root(), files, 101));
        const SElementPtr read = SElementFactory::Create_static(SElementBase::eElementSmart);
        ASSERT_TRUE(read->Serialize(true, &saved.Db(), saved.Find(u"/Project/Element"), files, 101));
        const auto readCue = std::static_pointer_cast<SSeqElementSmart>(read);
        EXPECT_EQ(Utf8(readCue->GetName(false)), Utf8(cue->GetName(false)));
        EXPECT_EQ(BlocksOf(*readCue), BlocksOf(*cue));
        XmlDocument again;
        ASSERT_TRUE(readCue->Serialize(false, &again.Db(), again.Root(), files, 101));
        EXPECT_EQ(again.Text(), saved.Text());
    }
}

TEST_F(SmartTest, AReadBringsBackTheSavedArrangementWhateverTheSearchesFindThen)
{
    // Intro leads to three rides of 2.2, 1.8 and 1.4 s, each into End: 10.2, 9.8 and 9.4 s, in
    // the search's order. Asked for 9 s only 9.4 s fits; searched again at 9.4 s the 9.8 s one
    // comes first, and at 9.8 s the 10.2 s one: the index alone names other music at each length.
    BlxCue rides(304, "Rides");
    rides.Tempo(120, 4, 8)
        .Block("Intro", 4.0, "B", {2, 3, 4})
        .Block("Ride A", 2.2, "", {5})
        .Block("Ride B", 1.8, "", {5})
        .Block("Ride C", 1.4, "", {5})
        .Block("End", 4.0, "E", {});
    BlockingFixture ridesBlocking(rides);
    SSoundFile ridesFile;
    ridesFile.SetFileLength(40.0);
    ridesBlocking.Cue()->SetSoundFile(&ridesFile, 0);
    ridesFile.SetBlocking(ridesBlocking.Cue());

    // A custom variation made at 20 s and shortened to 12 s, where no version fits (nor does a
    // re-fit): cut there, it plays Intro and the start of Verse.
    const auto shortenedCustom = [this] {
        // The variation has to be made at 20 s, where versions exist, and shortened afterwards. At
        // 12 s it keeps the 8 s of block 1 and the first 4 s of block 3, and block 5 drops out.
        auto cue = Arranged(m_Cue, 20.0);
        cue->MakeCustomVariation(true);
        cue->SetDuration(12.0);
        cue->PerformElementChangedTasks();
        return cue;
    };
    // Each case carries a function that makes its cue, so the cue is built inside the loop and
    // under the normal clock; the slow clock is meant for the read alone.
    struct Case
    {
        const char* what;
        SSoundFile* file;
        std::function<std::shared_ptr<SSeqElementSmart>()> make;
        bool slowRead;    ///< every clock reading of the read moves 3 s on: each search runs out
        bool asOldFiles;  ///< the file without the arrangement, as this program wrote it before
        std::vector<long> blocks;
    };
    const Case cases[] = {
        {"a version whose index names other music at the saved length", &ridesFile,
         [&ridesFile] { return Arranged(ridesFile, 9.0); }, false, false, {1, 3, 5}},
        {"a read on a machine too slow for the search budget", &m_Cue, [this] { return Arranged(m_Cue, 20.0); }, true,
         false, {1, 3, 5}},
        {"an older file read on a machine too slow for the search budget", &m_Cue,
         [this] { return Arranged(m_Cue, 20.0); }, true, true, {1, 3, 5}},
        {"a custom variation at a length no version fits", &m_Cue, shortenedCustom, false, false, {1, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto cue = c.make();
        ASSERT_EQ(BlocksOf(*cue), c.blocks);
        SSoundFileMap files{{SString(u"1"), c.file}};
        XmlDocument saved;
        ASSERT_TRUE(cue->Serialize(false, &saved.Db(), saved.Root(), files, 101));
        XmlDocument older;
        std::string text = saved.Text();
        const std::string end = "</VersionArrangement>";
        // Removes the node from its opening tag through the end of its closing tag, which is why
        // the closing tag's length is added to its position. If either tag is absent the text
        // stays as it is. The other cases go through the same parse with the text unchanged.
        if (const size_t from = text.find("<VersionArrangement"), to = text.find(end);
            c.asOldFiles && from != std::string::npos && to != std::string::npos)
            text.erase(from, to + end.size() - from);
        ASSERT_TRUE(older.Parse(text));

        // Declared ahead of the clock because the function given to the clock refers to it and
        // must not outlive it. Each reading adds 3 s, so time passes as often as it is looked at,
        // whatever the real speed of the machine.
        double now = 100.0;
        std::optional<STimer::ScopedClock> clock;
        if (c.slowRead)
            clock.emplace([&now] { return now += 3.0; });
        const SElementPtr read = SElementFactory::Create_static(SElementBase::eElementSmart);
        ASSERT_TRUE(read->Serialize(true, &older.Db(), older.Find(u"/Project/Element"), files, 101));
        // Gives the normal clock back before the checks and the second save, so that only the read
        // has run against the fast one.
        clock.reset();
        const auto readCue = std::static_pointer_cast<SSeqElementSmart>(read);
        EXPECT_EQ(BlocksOf(*readCue), c.blocks);
        EXPECT_EQ(Utf8(readCue->GetName(false)), Utf8(cue->GetName(false)));
        EXPECT_NEAR(readCue->GetDuration().GetSeconds(), cue->GetDuration().GetSeconds(), 1e-9);
        EXPECT_EQ(readCue->GetVersionIndex(), cue->GetVersionIndex());
        EXPECT_EQ(readCue->GetNumSoundClips(), cue->GetNumSoundClips());
        XmlDocument again;
        ASSERT_TRUE(readCue->Serialize(false, &again.Db(), again.Root(), files, 101));
        // Compared with the full save and not with the shortened text: even a cue read without its
        // arrangement node must write that node again, with the same contents.
        EXPECT_EQ(again.Text(), saved.Text());
    }
}
} // namespace

} // namespace seq_element_smart_test
