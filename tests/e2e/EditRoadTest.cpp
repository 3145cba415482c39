// The editing road on the demo library: an assembled cue placed on its group track is razored
// in two, its second half slid later and given another section under timing control, and the
// project is saved and opened again with every arrangement as it was. At each step the
// arrangements are those the assembly engine gives, and the layer tracks hold the blocks of
// the cues where they now lie.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/kelo/KeloVersions.h"
#include "demo_library/SDemoLibrary.h"
#include "demo_library/SDemoScore.h"
#include "foundation/messaging/SBroadcast.h"
#include "library/SyntheticCatalogue.h"
#include "library/manager/SLibraryMgr.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SProjectDataBase.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/BroadcastFixture.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
class RoadProject : public SProjectDataBase
{
public:
    SString NextDefaultTrackName() override { return SString(u"Track"); }
    STime GetProjectEnd() const override { return 600.0; }
};

std::string Contents(const SFileSpec& file)
{
    std::ifstream in(file.GetNativePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/** One slot as text: block, place, source range. */
struct SlotText
{
    long block;
    double start;
    double sourceStart;
    double sourceEnd;
};

std::vector<SlotText> SlotsOf(const KELO* arrangement)
{
    std::vector<SlotText> slots;
    if (arrangement != nullptr)
        for (long i = 0; i < arrangement->GetNumSourceClips(); ++i)
        {
            const SKeloSlot& s = *arrangement->GetSlot(i);
            slots.push_back({s.blockNum, s.slotRange.GetStart().GetSeconds(), s.sourceRange.GetStart().GetSeconds(),
                             s.sourceRange.GetEnd().GetSeconds()});
        }
    return slots;
}

void ExpectSameSlots(const std::vector<SlotText>& got, const std::vector<SlotText>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ(got[i].block, want[i].block) << what << ", slot " << i;
        EXPECT_NEAR(got[i].start, want[i].start, 1e-6) << what << ", slot " << i;
        EXPECT_NEAR(got[i].sourceStart, want[i].sourceStart, 1e-6) << what << ", slot " << i;
        EXPECT_NEAR(got[i].sourceEnd, want[i].sourceEnd, 1e-6) << what << ", slot " << i;
    }
}

/** The engine's first version of the cue for a duration; empty when none fits. */
std::vector<SlotText> EngineVersion(const SCueBlockingInfo* blocking, double duration)
{
    KeloVersions versions;
    if (versions.GetVersions(blocking, duration, 0.0) < 1)
        return {};
    return SlotsOf(versions.ReturnVersion(0));
}

/** The assembled cues of the group track, in start order. */
std::vector<SSeqElementSmart*> CuesOf(const SSeqTrack& group)
{
    std::vector<SSeqElementSmart*> cues;
    for (const SElementPtr& element : group.GetElementList())
        if (auto* cue = dynamic_cast<SSeqElementSmart*>(element.get()))
            cues.push_back(cue);
    return cues;
}

/** Every layer block lies under a cue, at the place its slot gives. */
void ExpectLayersFollowTheCues(SSeqTrack& group, const char* what)
{
    const std::vector<SSeqElementSmart*> cues = CuesOf(group);
    for (const std::shared_ptr<SSeqTrackBase>& child : group.GetChildTrackList())
    {
        auto* layer = dynamic_cast<SSeqTrack*>(child.get());
        if (layer == nullptr || !layer->IsLayerTrack())
            continue;
        for (const SElementPtr& element : layer->GetElementList())
        {
            const auto* block = dynamic_cast<const SSeqElementBlock*>(element.get());
            ASSERT_NE(block, nullptr) << what;
            bool placed = false;
            for (const SSeqElementSmart* cue : cues)
                for (const SlotText& slot : SlotsOf(cue->GetArrangement()))
                    placed = placed || (slot.block == block->GetBlockNum() &&
                                        std::fabs(cue->GetStart().GetSeconds() + slot.start - block->GetStart().GetSeconds()) < 1e-6);
            EXPECT_TRUE(placed) << what << ": layer block " << block->GetBlockNum() << " at "
                                << block->GetStart().GetSeconds() << " lies under no slot";
        }
    }
}

const SDemoCue* ThreeLayerCue()
{
    for (const SDemoLibraryInfo& library : GetDemoLibraries())
        for (const SDemoCue& cue : library.cues)
            if (cue.layers.size() == 3)
                return &cue;
    return nullptr;
}

class EditRoad : public BroadcastFixture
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

TEST_F(EditRoad, ARazoredSlidAndSectionedCueSurvivesSaveAndReopen)
{
    SString error;
    ASSERT_TRUE(SDemoLibrary::Make(SFileSpec::FromNativePath(m_Environment->Common().string(), true), error))
        << Utf8(error);
    ASSERT_TRUE(SLibraryMgr::Get()->Initialize());
    const std::atomic<bool> run{true};
    ASSERT_TRUE(SLibraryMgr::Get()->UpdatePathsForAllCues(run));
    const SDemoCue* demo = ThreeLayerCue();
    ASSERT_NE(demo, nullptr);
    SSoundFile* cueFile = nullptr;
    ASSERT_EQ(SSoundFileMgr::Get()->OpenCue(demo->id, &cueFile, SSoundFileMgr::eLayerModeAll,
                                            SSoundFileFlags(SSoundFileFlags::eProjectFile), SStretchSettings(),
                                            nullptr, nullptr),
              0);
    ASSERT_NE(cueFile, nullptr);
    const SCueBlockingInfo* blocking = cueFile->GetBlocking();
    ASSERT_NE(blocking, nullptr);

    RoadProject project;
    auto root = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup);
    root->SetParentProject(&project);
    auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, cueFile);
    root->AddChildTrack(group, SSeqTrack::kAppend);
    group->CreateLayerTracks();

    // A 60 s cue at 2 s, placed as the controllers place a dropped cue.
    const double start = 2.0;
    const SElementPtr placed = group->InsertSoundFile(*cueFile, SRangeTime(start, start + 60.0));
    ASSERT_NE(placed, nullptr);
    Flush();
    auto* whole = dynamic_cast<SSeqElementSmart*>(placed.get());
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(whole->GetArrangement(), nullptr);
    const double length = whole->GetLength().GetSeconds();

    // Razored so that the second half is 30 s long: two cues, each the engine's arrangement for its length.
    const double cut = start + length - 30.0;
    ASSERT_TRUE(group->RazorElements(cut));
    Flush();
    std::vector<SSeqElementSmart*> cues = CuesOf(*group);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_NEAR(cues[0]->GetStart().GetSeconds(), start, 1e-9);
    EXPECT_NEAR(cues[1]->GetStart().GetSeconds(), cut, 1e-6);
    ExpectSameSlots(SlotsOf(cues[0]->GetArrangement()), EngineVersion(blocking, cues[0]->GetDuration().GetSeconds()),
                    "first half");
    const std::vector<SlotText> second = EngineVersion(blocking, 30.0);
    ASSERT_FALSE(second.empty()) << "the demo cue fits 30 s";
    ExpectSameSlots(SlotsOf(cues[1]->GetArrangement()), second, "second half");
    ExpectLayersFollowTheCues(*group, "after the razor");

    // The second half slid 10 s later; its layers go with it.
    SSeqElementSmart* half = cues[1];
    ASSERT_TRUE(group->SlideElement(group->GetElement(1), 10.0));
    Flush();
    EXPECT_NEAR(half->GetStart().GetSeconds(), cut + 10.0, 1e-6);
    ExpectSameSlots(SlotsOf(half->GetArrangement()), second, "after the slide");
    ExpectLayersFollowTheCues(*group, "after the slide");

    // Under timing control the second slot takes another section: the head stays, the middle is the engine's.
    ASSERT_GE(second.size(), 2u);
    half->SetTimingControlEnabled(true);
    half->SetFocusedSlot(1);
    long current = 0;
    const std::vector<SBlockInfo*> choices = half->GetSectionChoices(current);
    ASSERT_GE(choices.size(), 2u) << "the demo cue has sections";
    const SBlockInfo* other = choices[static_cast<std::size_t>(current) == 0 ? 1 : 0];
    ASSERT_TRUE(half->SetSectionRequest(other->GetName()));
    Flush();
    KELO middle;
    middle.SetBlocking(blocking);
    const double headLength = second[0].sourceEnd - second[0].sourceStart;
    const double r = 30.0 - headLength;
    middle.SetCurrentSlot(0);
    bool found = middle.SegmentSearch(other->GetBlockNum(), 0, r - 1.0, r + 1.0, 1);
    if (!found)
    {
        middle.SetCurrentSlot(0);
        found = middle.SegmentSearch(other->GetBlockNum(), 0, 1.0, r, 1);
    }
    if (!found)
    {
        middle.SetCurrentSlot(0);
        ASSERT_TRUE(middle.BasicSegment(other->GetBlockNum(), r));
        middle.TrimSlotsAfterTime(r, false, true);
    }
    std::vector<SlotText> want{second[0]};
    for (SlotText slot : SlotsOf(&middle))
    {
        slot.start += headLength;
        want.push_back(slot);
    }
    // The changed-tasks pass may cut the custom arrangement to the element's duration.
    EXPECT_TRUE(half->IsCustomVariation());
    const std::vector<SlotText> sectioned = SlotsOf(half->GetArrangement());
    ASSERT_GE(sectioned.size(), 2u);
    EXPECT_EQ(sectioned[1].block, other->GetBlockNum());
    for (std::size_t i = 0; i < sectioned.size() && i < want.size(); ++i)
    {
        EXPECT_EQ(sectioned[i].block, want[i].block) << "slot " << i;
        EXPECT_NEAR(sectioned[i].start, want[i].start, 1e-6) << "slot " << i;
        EXPECT_NEAR(sectioned[i].sourceStart, want[i].sourceStart, 1e-6) << "slot " << i;
    }
    EXPECT_LE(sectioned.size(), want.size()) << "at most cut to the duration";
    ExpectLayersFollowTheCues(*group, "after the section");

    // Saved and opened again: the tree and every arrangement as they were, and saved again byte for byte.
    const std::vector<SlotText> firstSaved = SlotsOf(cues[0]->GetArrangement());
    SXMLDatabase::InitializeXMLFramework();
    {
        const SFileSpec file = SFileSpec::FromNativePath((m_Environment->Root() / "edit.seq").string());
        {
            SProjectData document;
            root->DetachChildTrack(group);
            document.GetRootTrack()->AddChildTrack(group, SSeqTrack::kAppend);
            Flush();
            ASSERT_EQ(document.Save(file, false, nullptr, nullptr), 0);
        }
        Flush();

        SProjectData reopened;
        SProjectData::eProjectSaveType type = SProjectData::eSaveTypeNone;
        ASSERT_EQ(reopened.Open(file, SBitFlags(0), type, nullptr, nullptr), 0);
        Flush();
        const SSeqTrack* again = nullptr;
        for (const std::shared_ptr<SSeqTrackBase>& child : reopened.GetRootTrack()->GetChildTrackList())
            if (auto* track = dynamic_cast<SSeqTrack*>(child.get()); track != nullptr && track->GetNumElements() == 2)
                again = track;
        ASSERT_NE(again, nullptr);
        const std::vector<SSeqElementSmart*> reread = CuesOf(*again);
        ASSERT_EQ(reread.size(), 2u);
        EXPECT_NEAR(reread[1]->GetStart().GetSeconds(), cut + 10.0, 1e-6);
        ExpectSameSlots(SlotsOf(reread[0]->GetArrangement()), firstSaved, "first half reopened");
        ExpectSameSlots(SlotsOf(reread[1]->GetArrangement()), sectioned, "second half reopened");
        EXPECT_TRUE(reread[1]->IsCustomVariation());
        EXPECT_TRUE(reread[1]->IsTimingControlEnabled());

        const SFileSpec resaved = SFileSpec::FromNativePath((m_Environment->Root() / "edit-again.seq").string());
        ASSERT_EQ(reopened.Save(resaved, false, nullptr, nullptr), 0);
        EXPECT_EQ(Contents(resaved), Contents(file));
    }
    SXMLDatabase::TerminateXMLFramework();
    EXPECT_TRUE(m_Shown.empty()) << m_Shown.front();
}
} // namespace
