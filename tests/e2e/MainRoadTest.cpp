// The main road of the program on the demo library, one stage after another: a three-layer
// cue opened from the library, placed as a 30 s assembled cue on its group track, arranged
// by the assembly engine, broken into blocks on its layer tracks, and mixed through its mix
// track into the layers' volume, then saved as a project file and opened again. Later stages
// (playing, exporting) extend this road. Expected values come from the engine and the cue's blocking, not from the demo
// score's exact content.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <memory>
#include <vector>

#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/SLayerMix.h"
#include "assembly/kelo/KeloVersions.h"
#include "demo_library/SDemoLibrary.h"
#include "demo_library/SDemoScore.h"
#include "foundation/messaging/SBroadcast.h"
#include "library/SyntheticCatalogue.h"
#include "library/manager/SLibraryMgr.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixTrack.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SProjectDataBase.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/BroadcastFixture.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
/** A project for the road: its end lies well past the cue. */
class RoadProject : public SProjectDataBase
{
public:
    SString NextDefaultTrackName() override { return SString(u"Track"); }
    STime GetProjectEnd() const override { return 600.0; }
};

/** A file's whole content. */
std::string Contents(const SFileSpec& file)
{
    std::ifstream in(file.GetNativePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/** The tree as text: each track's class, usage and name, its elements' kinds, names and ranges, its points. */
void Describe(const SSeqTrackBase& track, std::string& out, int depth = 0)
{
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + std::to_string(track.GetClass()) + " " +
           std::to_string(track.GetUsage()) + " " + Utf8(track.GetName()) + "\n";
    if (const auto* edit = dynamic_cast<const SSeqTrackEdit*>(&track))
        for (const SElementPtr& element : edit->GetElementList())
            out += std::string(static_cast<std::size_t>(depth) * 2 + 2, ' ') + std::to_string(element->GetType()) + " " +
                   Utf8(element->GetName(false)) + " " + std::to_string(element->GetStart().GetSeconds()) + " " +
                   std::to_string(element->GetEnd().GetSeconds()) + "\n";
    if (const auto* param = dynamic_cast<const SParamTrack*>(&track))
        for (const SParamPtr& point : param->GetParamList())
            out += std::string(static_cast<std::size_t>(depth) * 2 + 2, ' ') +
                   std::to_string(point->GetStart(true).GetSeconds()) + " " +
                   std::to_string(static_cast<const SParam&>(*point).GetValue()) + "\n";
    if (const auto* sequence = dynamic_cast<const SSeqTrack*>(&track))
        for (const std::shared_ptr<SSeqTrackBase>& child : sequence->GetChildTrackList())
            Describe(*child, out, depth + 1);
}

/** The first demo cue with three layers. */
const SDemoCue* ThreeLayerCue()
{
    for (const SDemoLibraryInfo& library : GetDemoLibraries())
        for (const SDemoCue& cue : library.cues)
            if (cue.layers.size() == 3)
                return &cue;
    return nullptr;
}

class MainRoad : public BroadcastFixture
{
protected:
    void SetUp() override
    {
        BroadcastFixture::SetUp();
        m_Environment = std::make_unique<fixture::LibraryEnvironment>();
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Shown.push_back(box.GetMessageText().toStdString());
            return 1;
        });
    }
    void TearDown() override
    {
        SSoundFileMgr::Destroy();
        SMessageDialog::SetAnswerer(nullptr);
        m_Environment.reset();
        BroadcastFixture::TearDown();
    }

    static void Flush() { SBroadcast::Get()->BroadcastAllWaiting(); }

    std::unique_ptr<fixture::LibraryEnvironment> m_Environment;
    std::vector<std::string> m_Shown;
};

/** The (time, gain) points of a volume track. */
std::vector<std::pair<double, float>> Points(SParamTrack& volume)
{
    std::vector<std::pair<double, float>> points;
    for (const SParamPtr& point : volume.GetParamList())
        points.emplace_back(point->GetStart(true).GetSeconds(), static_cast<const SParam&>(*point).GetValue());
    return points;
}

TEST_F(MainRoad, AThreeLayerCueIsArrangedOnItsGroupTrackAndMixedIntoItsLayers)
{
    // The demo library, catalogued and scanned.
    SString error;
    ASSERT_TRUE(SDemoLibrary::Make(SFileSpec::FromNativePath(m_Environment->Common().string(), true), error))
        << Utf8(error);
    ASSERT_TRUE(SLibraryMgr::Get()->Initialize());
    const std::atomic<bool> run{true};
    ASSERT_TRUE(SLibraryMgr::Get()->UpdatePathsForAllCues(run));

    // The cue opens with its three layers and its blocking.
    const SDemoCue* demo = ThreeLayerCue();
    ASSERT_NE(demo, nullptr) << "the demo library has a three-layer cue";
    SSoundFile* cueFile = nullptr;
    ASSERT_EQ(SSoundFileMgr::Get()->OpenCue(demo->id, &cueFile, SSoundFileMgr::eLayerModeAll,
                                            SSoundFileFlags(SSoundFileFlags::eProjectFile), SStretchSettings(),
                                            nullptr, nullptr),
              0);
    ASSERT_NE(cueFile, nullptr);
    ASSERT_TRUE(cueFile->HasBlocking());
    ASSERT_EQ(cueFile->NumberOfChildLayers(), 3u);
    const SCueBlockingInfo* blocking = cueFile->GetBlocking();

    // A group track of the cue under the project's root, its layer tracks below it.
    RoadProject project;
    auto root = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup);
    root->SetParentProject(&project);
    auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, cueFile);
    root->AddChildTrack(group, SSeqTrack::kAppend);
    group->CreateLayerTracks();
    std::vector<SSeqTrack*> layers;
    for (const std::shared_ptr<SSeqTrackBase>& child : group->GetChildTrackList())
        if (auto* layer = dynamic_cast<SSeqTrack*>(child.get()); layer != nullptr && layer->IsLayerTrack())
            layers.push_back(layer);
    ASSERT_EQ(layers.size(), 3u);

    // A 30 s assembled cue placed at 2 s and arranged when its change is handled.
    const double start = 2.0;
    std::shared_ptr<SSeqElementSmart> cue = SSeqElementSmart::Make(30.0, cueFile, false);
    group->AddElement(cue, start);
    Flush();

    // Its arrangement is the engine's first version for 30 s, block by block.
    KeloVersions versions;
    ASSERT_GE(versions.GetVersions(blocking, 30.0, 0.0), 1);
    const KELO& expected = *versions.ReturnVersion(0);
    const KELO* arrangement = cue->GetArrangement();
    ASSERT_NE(arrangement, nullptr);
    EXPECT_EQ(cue->GetNumOfVersions(), versions.GetCount());
    EXPECT_EQ(cue->GetVersionIndex(), 0);
    EXPECT_EQ(cue->GetName(false), versions.VersionName(0));
    ASSERT_EQ(arrangement->GetNumSourceClips(), expected.GetNumSourceClips());
    EXPECT_GE(arrangement->GetNumSourceClips(), 2) << "30 s takes more than one block";
    for (long i = 0; i < expected.GetNumSourceClips(); ++i)
    {
        const SKeloSlot& want = *expected.GetSlot(i);
        const SKeloSlot& got = *arrangement->GetSlot(i);
        EXPECT_EQ(got.blockNum, want.blockNum) << "slot " << i;
        EXPECT_NEAR(got.slotRange.GetStart().GetSeconds(), want.slotRange.GetStart().GetSeconds(), 1e-9) << i;
        EXPECT_NEAR(got.sourceRange.GetStart().GetSeconds(), want.sourceRange.GetStart().GetSeconds(), 1e-9) << i;
        EXPECT_NEAR(got.sourceRange.GetEnd().GetSeconds(), want.sourceRange.GetEnd().GetSeconds(), 1e-9) << i;
    }
    EXPECT_NEAR(cue->GetLength().GetSeconds(), expected.GetLength().GetSeconds(), 1e-9);
    EXPECT_NEAR(cue->GetLength().GetSeconds(), 30.0, KELO_New::kWindowHalfWidth + 1e-9);
    EXPECT_EQ(cue->GetNumSoundClips(), expected.GetNumSourceClips());

    // Each layer track holds the blocks that sound in that layer, at their slots, on the layer's file.
    for (std::size_t k = 0; k < layers.size(); ++k)
    {
        const auto layer = static_cast<long>(layers[k]->GetLayerNumber());
        std::vector<const SKeloSlot*> sounding;
        for (long i = 0; i < expected.GetNumSourceClips(); ++i)
            if (!blocking->Get(static_cast<unsigned long>(expected.GetSlot(i)->blockNum))->IsLayerSilence(layer))
                sounding.push_back(expected.GetSlot(i));
        ASSERT_EQ(layers[k]->GetNumElements(), sounding.size()) << "layer " << layer;
        for (std::size_t i = 0; i < sounding.size(); ++i)
        {
            const auto* block = dynamic_cast<const SSeqElementBlock*>(layers[k]->GetElement(static_cast<unsigned long>(i)).get());
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->GetBlockNum(), sounding[i]->blockNum);
            EXPECT_EQ(block->GetSourceFile(), cueFile->GetCreateFileVector()[k].get());
            EXPECT_NEAR(block->GetStart().GetSeconds(), start + sounding[i]->slotRange.GetStart().GetSeconds(), 1e-9);
            EXPECT_NEAR(block->GetSourceRange().GetStart().GetSeconds(),
                        sounding[i]->sourceRange.GetStart().GetSeconds(), 1e-9);
        }
    }

    // The cue's mix track: a second preset from 12 s on writes its gains into each layer's volume.
    SMixTrack* mix = cue->GetMixTrackAsMix();
    ASSERT_NE(mix, nullptr) << "made on the group track";
    std::vector<SLayerMix> presets;
    ASSERT_GE(blocking->GetMixes(presets, true), 2);
    ASSERT_TRUE(mix->AddParam(12.0, 1UL, true));
    Flush();
    const auto* first = static_cast<const SMixParam*>(mix->GetParam(0UL).get());
    const double transition = first->GetTransitionDuration().GetSeconds();
    EXPECT_DOUBLE_EQ(transition, 2.0);
    const double end = start + cue->GetLength().GetSeconds();
    for (std::size_t k = 0; k < layers.size(); ++k)
    {
        const unsigned long layer = static_cast<unsigned long>(layers[k]->GetLayerNumber());
        const float from = presets[0].GetLayerValue(layer);
        const float to = presets[1].GetLayerValue(layer);
        const std::vector<std::pair<double, float>> want{
            {0.0, 1.0f}, {start, from}, {start + 12.0 - transition - 0.01, from}, {start + 12.0, to}, {end, to}};
        const std::vector<std::pair<double, float>> got = Points(*layers[k]->GetVolumeTrack());
        ASSERT_EQ(got.size(), want.size()) << "layer " << layer;
        for (std::size_t i = 0; i < want.size(); ++i)
        {
            EXPECT_NEAR(got[i].first, want[i].first, 1e-6) << "layer " << layer << ", point " << i;
            EXPECT_NEAR(got[i].second, want[i].second, 1e-6) << "layer " << layer << ", point " << i;
        }
    }

    // The arranged and mixed cue saved in a project file, then opened again as it was.
    SXMLDatabase::InitializeXMLFramework();
    {
        const SFileSpec file = SFileSpec::FromNativePath((m_Environment->Root() / "road.seq").string());
        std::string tree;
        {
            // The saving document holds the file until it closes.
            SProjectData document;
            root->DetachChildTrack(group);
            document.GetRootTrack()->AddChildTrack(group, SSeqTrack::kAppend);
            Flush();
            ASSERT_EQ(document.Save(file, false, nullptr, nullptr), 0);
            Describe(*document.GetRootTrack(), tree);
        }
        Flush();

        SProjectData reopened;
        SProjectData::eProjectSaveType type = SProjectData::eSaveTypeNone;
        ASSERT_EQ(reopened.Open(file, SBitFlags(0), type, nullptr, nullptr), 0);
        EXPECT_EQ(type, SProjectData::eSaveTypeProjectFile);
        Flush();
        std::string reopenedTree;
        Describe(*reopened.GetRootTrack(), reopenedTree);
        EXPECT_EQ(reopenedTree, tree);
        const SFileSpec again = SFileSpec::FromNativePath((m_Environment->Root() / "road-again.seq").string());
        ASSERT_EQ(reopened.Save(again, false, nullptr, nullptr), 0);
        EXPECT_EQ(Contents(again), Contents(file));
    }
    SXMLDatabase::TerminateXMLFramework();
    EXPECT_TRUE(m_Shown.empty()) << m_Shown.front();
}
} // namespace
