// Each source the registry opens carries its own block track: a cue's blocks from its verified
// blocking, one block over the whole file for a layer, a cue without blocking, a user file and
// a hit file; the file's own blocks never count among its users.
#include "sequence/sound/RegistryFixture.h"

#include <functional>

#include "foundation/system/SLocation.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/tracks/SSeqTrackEdit.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace sound_file_mgr_blocks_test
{
using namespace registry;

namespace
{
constexpr std::uint32_t kBeginning = 0x10;
constexpr std::uint32_t kEnding = 0x20;
constexpr std::uint32_t kHit = 0x10000;

struct ExpectedBlock
{
    const char16_t* name;
    long number;
    double start, end;
    std::uint32_t flags; ///< of beginning, ending and hit file
};

TEST_F(CueRegistryTest, EverySourceOpensWithItsOwnBlocks)
{
    const SFileSpec take = Wav("take.wav", 2.5);
    const fs::path hits = fs::path(SLocation::Get()->GetFolder(eHitSoundFilesFolder).GetNativePath());
    fs::create_directories(hits);
    ASSERT_TRUE(WriteAudioFile((hits / "boom [250].wav").string(), AudioFileKind::Wav, 22050, 1, 22050,
                               SineSignal(22050, 440.0)));
    const SFileSpec boom = SFileSpec::FromNativePath((hits / "boom [250].wav").string());

    const auto cue = [this] { return OpenCueById(101, SSoundFileFlags::eProjectFile); };
    const auto layer = [cue](size_t k) {
        return [cue, k]() -> SSoundFile* {
            SSoundFile* parent = cue();
            return parent != nullptr && parent->NumberOfChildLayers() > k ? parent->GetCreateFileVector()[k].get()
                                                                          : nullptr;
        };
    };
    const struct
    {
        const char* what;
        std::function<SSoundFile*()> open;
        std::vector<ExpectedBlock> blocks;
    } cases[] = {
        {"a cue with its blocking", cue, {{u"Intro", 1, 0.0, 4.0, kBeginning}, {u"End", 2, 4.0, 8.0, kEnding}}},
        {"the cue's first layer", layer(0), {{u"Drums", 0, 0.0, 8.0, 0}}},
        {"the cue's second layer", layer(1), {{u"Bass", 0, 0.0, 8.0, 0}}},
        {"a cue without blocking, opened by its path",
         [this] {
             return Open(SFileSpec::FromNativePath((Sounds() / "Night Drive.sds").string()),
                         SSoundFileFlags::eProjectFile);
         },
         {{u"Night Drive.sds", 0, 0.0, 8.0, 0}}},
        {"a user file", [this, take] { return Open(take, SSoundFileFlags::eProjectFile); },
         {{u"take.wav", 0, 0.0, 2.5, 0}}},
        {"a hit file", [this, boom] { return Open(boom, SSoundFileFlags::eProjectFile); },
         {{u"boom", 0, 0.0, 1.0, kHit}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SSoundFile* file = c.open();
        ASSERT_NE(file, nullptr);
        const SSeqTrackEdit& track = file->GetBlockTrack();
        ASSERT_EQ(track.GetNumElements(), c.blocks.size());
        for (size_t i = 0; i < c.blocks.size(); ++i)
        {
            const ExpectedBlock& expected = c.blocks[i];
            const SElementPtr element = track.GetElement(static_cast<unsigned long>(i));
            const auto* block = dynamic_cast<const SSeqElementBlock*>(element.get());
            ASSERT_NE(block, nullptr) << "a library block, block " << i;
            EXPECT_EQ(block->GetSourceFile(), file);
            EXPECT_EQ(block->GetTrack(), &track);
            EXPECT_EQ(block->GetName(false), SString(expected.name));
            EXPECT_EQ(block->GetBlockNum(), expected.number);
            EXPECT_NEAR(block->GetStart().GetSeconds(), expected.start, 1e-4);
            EXPECT_NEAR(block->GetEnd().GetSeconds(), expected.end, 1e-4);
            EXPECT_NEAR(block->GetSourceRange().GetStart().GetSeconds(), expected.start, 1e-4);
            EXPECT_NEAR(block->GetSourceRange().GetEnd().GetSeconds(), expected.end, 1e-4);
            EXPECT_EQ(block->GetElementFlags() & (kBeginning | kEnding | kHit), expected.flags);
        }
        EXPECT_EQ(file->GetRefCount(), 0) << "the file's own blocks are not its users";
    }
}

TEST_F(CueRegistryTest, RebuildingTheBlocksKeepsTheUsersAndACountedFileClosesWhenTheLastOneGoes)
{
    const SFileSpec take = Wav("take.wav", 2.0);
    const struct
    {
        const char* what;
        std::function<SSoundFile*(std::uint32_t)> open;
        std::function<void(SSoundFile&)> rebuild;
    } cases[] = {
        {"a cue", [this](std::uint32_t flags) { return OpenCueById(101, flags); },
         [](SSoundFile& file) { file.MakeElementsFromCueBlocking(); }},
        {"a user file", [this, take](std::uint32_t flags) { return Open(take, flags); },
         [](SSoundFile& file) { file.MakeElementsFromFile(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SSoundFile* file = c.open(SSoundFileFlags::eCountedUse);
        ASSERT_NE(file, nullptr);
        const unsigned long own = file->GetBlockTrack().GetNumElements();
        ASSERT_GT(own, 0u);

        // Three elements of a project play it: copies of its first block.
        SElementList users;
        for (int i = 0; i < 3; ++i)
            users.push_back(file->GetBlockTrack().GetElement(0)->MakeCopy());
        EXPECT_EQ(file->GetRefCount(), 3);
        c.rebuild(*file);
        EXPECT_EQ(file->GetRefCount(), 3) << "a rebuild neither adds nor drops users";
        EXPECT_EQ(file->GetBlockTrack().GetNumElements(), own) << "the old blocks went";

        // Counted use keeps the file while an element plays it, and not for its own blocks.
        users.resize(1);
        Registry().CloseFilesNoLongerReferenced();
        ASSERT_EQ(Registry().GetOpenFiles().size(), 1u) << "one element still plays it";
        users.clear();
        EXPECT_EQ(file->GetRefCount(), 0);
        Registry().CloseFilesNoLongerReferenced();
        EXPECT_TRUE(Registry().GetOpenFiles().empty());
    }
}
} // namespace
} // namespace sound_file_mgr_blocks_test
