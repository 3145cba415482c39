// The razor road on the demo library: the three-layer cue placed on its group track in a
// timeline document is cut into its blocks by the smart razor command. The blocks lie where
// the cue's arrangement played them, the layers follow, and undoing and redoing the step give
// back, byte for byte, the project files saved before and after it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "assembly/kelo/KeloVersions.h"
#include "e2e/ControllerRoadFixture.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/xml/SXMLDatabase.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ScopedEnvironment.h"

namespace
{
using road::Contents;
using road::ThreeLayerCue;
using RazorRoad = road::RoadTest;

/** Where a slot of an arrangement plays, in track time. */
struct Place
{
    long block;
    double start;
    double end;
};

std::vector<Place> RazorRoadSlotsOf(const SSeqElementSmart& cue)
{
    std::vector<Place> places;
    if (const KELO* arrangement = cue.GetArrangement())
        for (long i = 0; i < arrangement->GetNumSourceClips(); ++i)
        {
            const SKeloSlot& slot = *arrangement->GetSlot(i);
            places.push_back({slot.blockNum, cue.GetStart().GetSeconds() + slot.slotRange.GetStart().GetSeconds(),
                              cue.GetStart().GetSeconds() + slot.slotRange.GetEnd().GetSeconds()});
        }
    return places;
}

std::vector<Place> BlocksOf(const SSeqTrack& track)
{
    std::vector<Place> places;
    for (const SElementPtr& element : track.GetElementList())
        if (const auto* block = dynamic_cast<const SSeqElementBlock*>(element.get()))
            places.push_back({block->GetBlockNum(), block->GetStart().GetSeconds(), block->GetEnd().GetSeconds()});
    return places;
}

/** The layer tracks of the group. */
std::vector<SSeqTrack*> RazorRoadLayersOf(SSeqTrack& group)
{
    std::vector<SSeqTrack*> layers;
    for (const std::shared_ptr<SSeqTrackBase>& child : group.GetChildTrackList())
        if (auto* layer = dynamic_cast<SSeqTrack*>(child.get()); layer != nullptr && layer->IsLayerTrack())
            layers.push_back(layer);
    return layers;
}
} // namespace

TEST_F(RazorRoad, ASmartRazoredCueLiesInItsBlocksAndUndoesToTheSavedFile)
{
    ASSERT_TRUE(MakeDemoLibrary());
    SSoundFile* cueFile = nullptr;
    ASSERT_TRUE(road::OpenThreeLayerCue(cueFile));
    CVirtualDeviceConfig device;
    device.name = "Razor Road Device";
    device.realTime = false;
    device.gate = [] { return false; }; // nothing plays here
    const road::ControllerRoadStage stage(device);
    {
        // The cue's group track with its layers in a timeline document, a 30 s cue at 2 s.
        road::CueDocument opened(cueFile, 30.0);
        SDocumentData& document = opened.document;
        std::unique_ptr<SQVRProjectController>& controller = opened.controller;
        const std::shared_ptr<SSeqTrack>& group = opened.group;
        const std::shared_ptr<SSeqElementSmart>& cue = opened.cue;
        opened.Open();
        auto* command = dynamic_cast<SQVRCommandController*>(controller->GetCommandController());
        ASSERT_NE(command, nullptr);
        const std::vector<Place> slots = RazorRoadSlotsOf(*cue);
        ASSERT_GE(slots.size(), 2U) << "the cue plays in several blocks";

        cue->SetSelected(true);
        Flush();
        const SFileSpec placed = SFileSpec::FromNativePath((m_Environment->Root() / "razor-placed.seq").string());
        ASSERT_EQ(document.Save(placed, false, nullptr, nullptr), 0);
        ASSERT_TRUE(command->IsEnabledSmartRazor());

        ASSERT_TRUE(command->SmartRazor());
        Flush();
        EXPECT_EQ(controller->GetUndoController().GetUndoCount(), 1);
        // The blocks lie where the arrangement played them, and nothing else is on the track.
        const std::vector<Place> blocks = BlocksOf(*group);
        ASSERT_EQ(blocks.size(), slots.size());
        EXPECT_EQ(group->GetNumElements(), slots.size());
        for (std::size_t i = 0; i < slots.size(); ++i)
        {
            EXPECT_EQ(blocks[i].block, slots[i].block) << "block " << i;
            EXPECT_NEAR(blocks[i].start, slots[i].start, 1e-5) << "block " << i;
            EXPECT_NEAR(blocks[i].end, slots[i].end, 1e-5) << "block " << i;
        }
        // Each layer holds its blocks under the cut blocks.
        std::size_t pieces = 0;
        for (SSeqTrack* layer : RazorRoadLayersOf(*group))
            for (const Place& piece : BlocksOf(*layer))
            {
                ++pieces;
                bool under = false;
                for (const Place& block : blocks)
                    under = under || (piece.start > block.start - 1e-5 && piece.end < block.end + 1e-5);
                EXPECT_TRUE(under) << "a layer piece at " << piece.start << " lies under no block";
            }
        EXPECT_GE(pieces, slots.size()) << "the layers still sound";
        const SFileSpec razored = SFileSpec::FromNativePath((m_Environment->Root() / "razor-cut.seq").string());
        ASSERT_EQ(document.Save(razored, false, nullptr, nullptr), 0);
        EXPECT_NE(Contents(razored), Contents(placed));

        ASSERT_TRUE(controller->UndoCommand());
        Flush();
        const SFileSpec undone = SFileSpec::FromNativePath((m_Environment->Root() / "razor-undone.seq").string());
        ASSERT_EQ(document.Save(undone, false, nullptr, nullptr), 0);
        EXPECT_EQ(Contents(undone), Contents(placed)) << "the undone razor gives back the placed cue's file";

        ASSERT_TRUE(controller->RedoCommand());
        Flush();
        const SFileSpec redone = SFileSpec::FromNativePath((m_Environment->Root() / "razor-redone.seq").string());
        ASSERT_EQ(document.Save(redone, false, nullptr, nullptr), 0);
        EXPECT_EQ(Contents(redone), Contents(razored)) << "the redone razor gives back the razored file";
        controller.reset();
        Flush();
    }
}
