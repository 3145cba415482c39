/*
 * Tests the element that stands for one block of a cue's source file, using the cue, layer files
 * and project from the shared fixture. The first tests build blocks from a plain source range and
 * check how duration, left edge and anchor stay within their limits. The next make blocks from a
 * cue's blocking, compare and join them, and follow their copies into the layer tracks. The last
 * write a block to XML, read it back through the factory and require the second writing to match
 * the first.
 */
#include "sequence/cues/CueFixture.h"

#include "assembly/blocking/SBlockInfo.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/elements/SElementFactory.h"

namespace
{
// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace seq_element_block_test
{
using namespace cues;
using BlockTest = CueFixture;

TEST_F(BlockTest, DurationIsTheSourceRangeKeptInsideTheFile)
{
    // The file ends at 20.0 and the range starts at 10.0, so a request of 15.0 is cut to 10.0. A
    // request of -2.0 gives 0.0, with the range end placed on its start.
    m_Cue.SetFileLength(20.0);
    const struct
    {
        double request;
        double end;
        double duration;
    } cases[] = {{15.0, 20.0, 10.0}, {-2.0, 10.0, 0.0}, {6.0, 16.0, 6.0}, {4.0, 14.0, 4.0}};
    for (const auto& c : cases)
    {
        auto block = SSeqElementBlock::Make(SRangeTime(10.0, 14.0), &m_Cue);
        block->SetDuration(c.request);
        EXPECT_DOUBLE_EQ(block->GetSourceRange().GetEnd().GetSeconds(), c.end) << c.request;
        EXPECT_DOUBLE_EQ(block->GetDuration().GetSeconds(), c.duration) << c.request;
    }
}

TEST_F(BlockTest, ExtendLeftMovesTheSourceStartTheElementAndTheAnchor)
{
    // The source start moves by d within the file's start and the source end. In the second row
    // 1.0 + 3.0 stops at 1.5, a shift of 0.5, so the anchor goes from 3.0 to 2.5. In the third,
    // 1.0 - 2.0 stops at 0.0, a shift of -1.0, so the anchor becomes 4.0. The last shift is too
    // small to count.
    const struct
    {
        double rangeStart, rangeEnd, d;
        double newStart, anchor;
        bool changed;
    } cases[] = {
        {1.0, 5.0, 3.0, 4.0, 0.0, true},    // anchor 3 s earlier
        {1.0, 1.5, 3.0, 1.5, 2.5, true},    // stops at the source end: 0.5 s only
        {1.0, 5.0, -2.0, 0.0, 4.0, true},   // not before the file's start
        {1.0, 5.0, 0.000001, 1.0, 3.0, false},
    };
    for (const auto& c : cases)
    {
        auto track = std::make_shared<SSeqTrackEdit>();
        auto block = SSeqElementBlock::Make(SRangeTime(c.rangeStart, c.rangeEnd), &m_Cue);
        block->SetAnchor(3.0);
        track->AddElement(block, 10.0);
        EXPECT_EQ(block->ExtendLeft(c.d), c.changed) << c.d;
        EXPECT_NEAR(block->GetSourceRange().GetStart().GetSeconds(), c.newStart, 1e-9) << c.d;
        EXPECT_NEAR(block->GetAnchor().GetSeconds(), c.anchor, 1e-9) << c.d;
        // The element's start shifts by as much as the source start, so the remaining sound keeps
        // its place in time: in the first row 10.0 becomes 13.0.
        EXPECT_NEAR(block->GetStart().GetSeconds(), 10.0 + c.newStart - c.rangeStart, 1e-9) << c.d;
        EXPECT_NEAR(block->GetDuration().GetSeconds(), c.rangeEnd - c.newStart, 1e-9) << c.d;
    }
}

TEST_F(BlockTest, AnchorsCountOnlyOnHitFilesInsideTheElement)
{
    // An anchor of 0.04 is too close to the start to count, and 4.0 lies on the element's end and
    // not inside it. The last row has a usable position but no hit flag.
    const struct
    {
        bool hit;
        double anchor;
        double reported;
    } cases[] = {{true, 0.04, 0.0}, {true, 0.5, 0.5}, {true, 4.0, 0.0}, {false, 0.5, 0.0}};
    for (const auto& c : cases)
    {
        auto block = SSeqElementBlock::Make(SRangeTime(0.0, 4.0), &m_Cue);
        // The length is set explicitly so that the element ends at 4.0, the limit the third row
        // tests.
        block->SetLength(4.0);
        block->SetFlag(SSeqElementBlock::kHitFileFlag, c.hit);
        block->SetAnchor(c.anchor);
        EXPECT_DOUBLE_EQ(block->GetAnchorTime().GetSeconds(), c.reported) << c.anchor;
        bool drawn = false;
        for (const SParticle& particle : block->GetParticles())
            drawn = drawn || particle.m_Type == SParticle::eParticleHitAnchor;
        // The anchor mark is drawn exactly when an anchor time is reported, so the two cannot
        // disagree.
        EXPECT_EQ(drawn, c.reported > 0.0) << c.anchor;
    }
}

TEST_F(BlockTest, MakersTakeTheBlocksNameNumberAndEdges)
{
    BlxCue cue(302, "Edges");
    cue.Block("Open", 2.0, "B", {2}).Block("Fade", 3.0, "F", {3}).Block("Close", 2.0, "E", {});
    BlockingFixture file(cue);
    file.Cue()->SetSoundFile(&m_Cue, 3);
    const struct
    {
        long n;
        const char* name;
        bool beginning, ending;
    } cases[] = {{1, "Open", true, false}, {2, "Fade", false, true}, {3, "Close", false, true}};
    for (const auto& c : cases)
    {
        // The last argument asks for a mix track; it is true for block 2 alone, which the final
        // check of the loop relies on.
        auto block = SSeqElementBlock::MakeFromCueBlocking(file.Cue(), c.n, c.n == 2);
        ASSERT_NE(block, nullptr) << c.n;
        EXPECT_EQ(Utf8(block->GetName(false)), c.name);
        EXPECT_EQ(block->GetBlockNum(), c.n);
        EXPECT_EQ((block->GetElementFlags() & 0x10) != 0, c.beginning) << c.n;
        EXPECT_EQ((block->GetElementFlags() & 0x20) != 0, c.ending) << c.n << ": a fadeable block counts as an ending";
        EXPECT_EQ(block->GetSourceFile(), &m_Cue);
        EXPECT_EQ(block->GetMixTrack() != nullptr, c.n == 2);
    }
    // The cue has three blocks, so number 4 gives null, as does a missing blocking. Callers have
    // to check the result.
    EXPECT_EQ(SSeqElementBlock::MakeFromCueBlocking(file.Cue(), 4, false), nullptr);
    EXPECT_EQ(SSeqElementBlock::MakeFromCueBlocking(nullptr, 1, false), nullptr);
    auto fade = SSeqElementBlock::MakeFromCueBlocking(file.Cue(), 2, false);
    // Fade follows the 2.0 s of Open, so its source range starts at 2.0.
    EXPECT_DOUBLE_EQ(fade->GetSourceRange().GetStart().GetSeconds(), 2.0);
    EXPECT_DOUBLE_EQ(fade->GetDuration().GetSeconds(), 3.0);
}

TEST_F(BlockTest, CompatibilityFollowsTheBlockingAndJoiningAddsDurations)
{
    auto intro = SSeqElementBlock::MakeFromCueBlocking(Blocking(), 1, false);
    auto verse = SSeqElementBlock::MakeFromCueBlocking(Blocking(), 3, false);
    auto end = SSeqElementBlock::MakeFromCueBlocking(Blocking(), 5, false);
    SSoundFile other;
    // The foreign block has the Verse's number and length, so the different source file is what
    // makes it incompatible.
    auto foreign = SSeqElementBlock::Make(SRangeTime(4.0, 12.0), &other);
    foreign->SetBlockNum(3);
    EXPECT_TRUE(intro->IsCompatibleToElement(*verse));
    EXPECT_FALSE(intro->IsCompatibleToElement(*end)) << "the intro does not lead to the end";
    EXPECT_TRUE(verse->IsCompatibleToElement(*end));
    EXPECT_FALSE(intro->IsCompatibleToElement(*foreign)) << "another file";
    EXPECT_FALSE(end->IsCompatibleToElement(*verse)) << "nothing follows the end";
    TestClip clip(3.0);
    EXPECT_FALSE(intro->CanJoin(clip));
    // A refused join reports false, and the 16.0 s expected below shows that the clip's 3.0 s were
    // not added.
    EXPECT_FALSE(intro->JoinElement(clip));
    EXPECT_TRUE(intro->JoinElement(*verse));
    EXPECT_DOUBLE_EQ(intro->GetDuration().GetSeconds(), 16.0);
}

TEST_F(BlockTest, LayerCopiesLeaveOutBlocksSilentInTheLayer)
{
    std::shared_ptr<SSeqTrack> group = GroupTrack();
    // The Intro goes at 0.0 and the Chorus at 8.0, directly after it. The Chorus is silent in
    // layer 3.
    for (long n : {1L, 4L})
        group->AddElement(SSeqElementBlock::MakeFromCueBlocking(Blocking(), n, false), n == 1 ? 0.0 : 8.0);
    Flush();
    const std::vector<SSeqTrack*> layers = Layers(*group);
    ASSERT_EQ(layers.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
    {
        // Index 2 is layer 3, which receives the Intro but no copy of the Chorus; the other layers
        // receive both.
        const unsigned long expected = k == 2 ? 1u : 2u;
        ASSERT_EQ(layers[k]->GetNumElements(), expected) << "layer " << k + 1;
        for (unsigned long i = 0; i < expected; ++i)
        {
            const auto* copy = dynamic_cast<const SSeqElementBlock*>(layers[k]->GetElement(i).get());
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->GetSourceFile(), m_Cue.GetCreateFileVector()[k].get()) << "the layer's own file";
            EXPECT_EQ(copy->GetBlockNum(), i == 0 ? 1 : 4);
            EXPECT_FALSE(copy->UserMayControlQuickFades());
        }
    }

    // A chorus already copied onto layer 3 is cleared from under it all the same.
    const SElementPtr chorus = group->GetElement(1);
    // The clip fills the 8 s where the Chorus would lie in layer 3.
    layers[2]->AddElement(std::make_shared<TestClip>(8.0), 8.0);
    ASSERT_EQ(layers[2]->GetNumElements(), 2u);
    // No copy of the Chorus is made, yet its time span in the layer is cleared, so the clip goes
    // and the Intro remains.
    chorus->PropagateIntoLayer(SBitFlags(SElementBase::kPropagateElements), *layers[2], 3, true);
    EXPECT_EQ(layers[2]->GetNumElements(), 1u);
}

TEST_F(BlockTest, TheElementNodeRoundTripsAndAMissingAnchorReadsZero)
{
    auto block = SSeqElementBlock::MakeFromCueBlocking(Blocking(), 2, false);
    block->SetLength(block->GetDuration());
    SSoundFileMap files{{SString(u"1"), &m_Cue}};
    // An anchor of zero is not written at all, so the first pass checks that a missing node reads
    // back as zero, and the second that 1.25 survives.
    for (double anchor : {0.0, 1.25})
    {
        block->SetAnchor(anchor);
        XmlDocument doc;
        ASSERT_TRUE(block->Serialize(false, &doc.Db(), doc.Root(), files, 101));
        EXPECT_EQ(doc.Count(u"/Project/Element/Anchor"), anchor > 0.0 ? 1u : 0u);
        EXPECT_EQ(doc.Count(u"/Project/Element/SmartIndex"), 1u);

        const SElementPtr read = SElementFactory::Create_static(SElementBase::eElementBlock);
        ASSERT_NE(read, nullptr);
        ASSERT_TRUE(read->Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), files, 101));
        const auto& copy = static_cast<const SSeqElementBlock&>(*read);
        // Pickup follows the 8 s Intro, so its source range runs from 8.0 to 16.0.
        EXPECT_DOUBLE_EQ(copy.GetSourceRange().GetStart().GetSeconds(), 8.0);
        EXPECT_DOUBLE_EQ(copy.GetSourceRange().GetEnd().GetSeconds(), 16.0);
        EXPECT_EQ(copy.GetBlockNum(), 2);
        EXPECT_DOUBLE_EQ(copy.GetAnchor().GetSeconds(), anchor);
        EXPECT_EQ(copy.GetSourceFile(), &m_Cue);

        XmlDocument again;
        ASSERT_TRUE(read->Serialize(false, &again.Db(), again.Root(), files, 101));
        EXPECT_EQ(again.Text(), doc.Text());
    }
}

TEST_F(BlockTest, TheSourcesIndexReadsBackAsItWasWrittenEmptyOrMissing)
{
    // A block whose source the file list did not hold was written with an empty index; one
    // without a source, with none. Either reads back without a source and is written again
    // exactly as it was read, and so is a copy of it (an undo step's).
    auto block = SSeqElementBlock::MakeFromCueBlocking(Blocking(), 2, false);
    block->SetLength(block->GetDuration());
    const struct
    {
        const char* what;
        bool listed;          ///< the file list holds the block's source
        unsigned long index;  ///< SoundFileIndex nodes written
    } cases[] = {
        {"a listed source", true, 1},
        {"a source the list did not hold", false, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // For the unlisted case the map stays empty while the block still has its source, which
        // makes the writer leave the index empty.
        SSoundFileMap files;
        if (c.listed)
            files[SString(u"1")] = &m_Cue;
        XmlDocument doc;
        ASSERT_TRUE(block->Serialize(false, &doc.Db(), doc.Root(), files, 101));
        ASSERT_EQ(doc.Count(u"/Project/Element/SoundFileIndex"), c.index);

        const SElementPtr read = SElementFactory::Create_static(SElementBase::eElementBlock);
        ASSERT_TRUE(read->Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), files, 101));
        EXPECT_EQ(read->GetSourceFile(), c.listed ? &m_Cue : nullptr);
        // The copy is written as well, because it has to remember whether an index node was read
        // even when it has no source.
        for (const SElementPtr& again : {read, read->MakeCopy()})
        {
            XmlDocument written;
            ASSERT_TRUE(again->Serialize(false, &written.Db(), written.Root(), files, 101));
            EXPECT_EQ(written.Text(), doc.Text());
        }

        // Written again without the index node at all, it stays without one.
        if (!c.listed)
        {
            std::string text = doc.Text();
            const size_t at = text.find("<SoundFileIndex");
            ASSERT_NE(at, std::string::npos);
            // Erases from the tag to the end of its line, which works because the writer puts this
            // node on a line of its own. The check above keeps erase from being called with npos,
            // which would throw.
            text.erase(at, text.find('\n', at) + 1 - at);
            XmlDocument bare;
            ASSERT_TRUE(bare.Parse(text));
            const SElementPtr none = SElementFactory::Create_static(SElementBase::eElementBlock);
            ASSERT_TRUE(none->Serialize(true, &bare.Db(), bare.Find(u"/Project/Element"), files, 101));
            XmlDocument written;
            ASSERT_TRUE(none->Serialize(false, &written.Db(), written.Root(), files, 101));
            // The result is compared with the edited text, so an empty index and a missing one
            // have to stay distinct through reading and writing.
            EXPECT_EQ(written.Text(), bare.Text());
        }
    }
}
} // namespace

} // namespace seq_element_block_test
