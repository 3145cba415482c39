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
#include "e2e/RoadFixture.h"
#include "demo_library/SDemoScore.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/mixer/CMixer.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/render/CAudioRenderInfo.h"
#include "foundation/messaging/SBroadcast.h"
#include "library/SyntheticCatalogue.h"
#include "library/manager/SLibraryMgr.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SProjectDataBase.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/AudioFixture.h"
#include "support/BroadcastFixture.h"
#include "support/ScopedEnvironment.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
using road::Contents;
using road::RoadProject;
using road::ThreeLayerCue;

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

using EditRoad = road::RoadTest;

TEST_F(EditRoad, ARazoredSlidAndSectionedCueSurvivesSaveAndReopen)
{
    ASSERT_TRUE(MakeDemoLibrary());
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

/** The largest step from one sample to the next of a channel over [from, to) frames. */
float LargestStep(const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    float largest = 0.0f;
    for (int i = std::max(from, 1); i < std::min(to, buffer.getNumSamples()); ++i)
        largest = std::max(largest, std::fabs(buffer.getSample(channel, i) - buffer.getSample(channel, i - 1)));
    return largest;
}

TEST_F(EditRoad, AUserFileAutoFittedToFortySecondsRendersItsCrossfadeWithoutAClick)
{
    // A 60 s take, off a whole number of cycles per 20 s so that head and tail meet out of phase.
    constexpr double kRate = 48000.0;
    const std::string take = (m_Environment->Root() / "take.wav").string();
    ASSERT_TRUE(WriteAudioFile(take, AudioFileKind::Wav, kRate, 1, static_cast<long>(60 * kRate),
                               SineSignal(kRate, 220.13, 0.5f)));
    SSoundFile file;
    ASSERT_EQ(file.Open(SFileSpec::FromNativePath(take)), 0);

    RoadProject project;
    auto root = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup);
    root->SetParentProject(&project);
    auto audio = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    root->AddChildTrack(audio, SSeqTrack::kAppend);
    const SElementPtr placed = audio->InsertSoundFile(file, SRangeTime(0.0, 40.0));
    auto* clip = dynamic_cast<SSeqElementFile*>(placed.get());
    ASSERT_NE(clip, nullptr);
    clip->SetFlag(SSeqElementFile::kEndingFlag, true);
    Flush();
    ASSERT_TRUE(clip->DoAutoFit());
    ASSERT_NEAR(clip->GetCrossfadeTime().GetSeconds(), 20.0, 1e-9);

    ScopedEnvironment environment;
    environment.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
    CDeviceManager::Destroy();
    CSoundEngineUtil::closeApp();
    juce::AudioBuffer<float> rendered;
    {
        SJuceSoundEngine engine(root.get());
        engine.OnDocumentOpened(false);
        engine.SetProjectLength(40.0);

        // 15 s to 30 s: the crossfade from 20 s to 25 s with plain playing on either side.
        CAudioRenderInfo request;
        const SFileSpec out = SFileSpec::FromNativePath((m_Environment->Root() / "fit-render.wav").string());
        request.setDestination(juce::String::fromUTF8(out.GetNativePath().c_str()));
        request.setStartPosition(static_cast<std::uint64_t>(15 * kRate));
        ASSERT_TRUE(request.setStopPosition(static_cast<std::uint64_t>(30 * kRate)));
        ASSERT_TRUE(request.setBitDepth(32, true));
        int error = 0;
        ASSERT_TRUE(engine.GetMixer().renderAudio(request, error));
        while (engine.GetMixer().isRendering())
            engine.GetMixer().waitForRender(50);
        ASSERT_TRUE(engine.GetMixer().renderResult(error)) << error;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(new juce::FileInputStream(out.GetJuceFile()), true));
        ASSERT_NE(reader, nullptr);
        rendered.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
        reader->read(&rendered, 0, rendered.getNumSamples(), 0, true, true);
    }
    CDeviceManager::Destroy();
    CSoundEngineUtil::closeApp();
    CVirtualAudioIODeviceType::resetDevices();

    ASSERT_EQ(rendered.getNumSamples(), static_cast<int>(15 * kRate));
    const auto frame = [&](double t) { return static_cast<int>((t - 15.0) * kRate); };
    // The take's own largest step, as the render plays it before the crossfade.
    const float own = LargestStep(rendered, 0, frame(15.0), frame(19.5));
    ASSERT_GT(own, 0.0f) << "the take is heard";
    EXPECT_LE(LargestStep(rendered, 0, frame(19.5), frame(25.5)), own * 1.02f) << "no click at the join";
    EXPECT_NEAR(LargestStep(rendered, 0, frame(25.5), frame(30.0)), own, own * 0.02f) << "the tail at full level";
    // The level stays up through the crossfade: no hole between head and tail.
    float quietest = 1.0f;
    for (double t = 19.0; t < 26.0; t += 0.05)
    {
        float peak = 0.0f;
        for (int i = frame(t); i < frame(t + 0.05); ++i)
            peak = std::max(peak, std::fabs(rendered.getSample(0, i)));
        quietest = std::min(quietest, peak);
    }
    const float full = own / static_cast<float>(2.0 * 3.14159265 * 220.13 / kRate);
    EXPECT_GT(quietest, 0.2f * full) << "out of phase, the two halves still sum to a third of the level at worst";
}
} // namespace
