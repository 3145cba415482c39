// The Curator's preview against the sequence model: the demo's three-layer cue at 15, 30 and
// 45 s in each of its variations, rendered offline from the private project, equals sample for
// sample the same cue placed on a group track of a project of its own with the model's calls.
#include "curator/CuratorFixture.h"

#include "app/controllers/SProjectController.h"
#include "app/controllers/SSoundController.h"
#include "curator/controller/SCuratorController.h"
#include "e2e/RoadFixture.h"
#include "engine/render/CAudioRenderInfo.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
using curator::CuratorTest;

constexpr double kModelRate = 48000.0;

/** The project's offline render from 0 for the length, as read back from its file. */
juce::AudioBuffer<float> RenderProject(SProjectController& controller, double seconds, const SFileSpec& file)
{
    SSoundController* sound = controller.GetSoundController();
    SJuceSoundEngine* engine = sound != nullptr ? sound->GetSoundEngine() : nullptr;
    if (engine == nullptr)
        return {};
    CAudioRenderInfo request;
    request.setDestination(juce::String::fromUTF8(file.GetNativePath().c_str()));
    request.setStartPosition(0);
    if (!request.setStopPosition(static_cast<std::uint64_t>(seconds * kModelRate)) || !request.setBitDepth(32, true))
        return {};
    int error = 0;
    if (!engine->GetMixer().renderAudio(request, error))
        return {};
    while (engine->GetMixer().isRendering())
        engine->GetMixer().waitForRender(50);
    if (!engine->GetMixer().renderResult(error))
        return {};
    return road::ReadRenderedWav(file);
}

TEST_F(CuratorTest, ThePreviewRendersAsTheSameCuePlacedWithTheModelsOwnCalls)
{
    ASSERT_TRUE(MakeDemoLibrary());
    const SCueInfo cue = Cue(3);
    ASSERT_GT(cue.GetCueID(), 0);
    int compared = 0;
    for (const double length : {15.0, 30.0, 45.0})
    {
        SCOPED_TRACE(length);
        SCuratorController fresh;
        ASSERT_TRUE(fresh.SetCueInfo(cue, STime(length)));
        SSeqElementSmart* smart = fresh.GetSmartElement();
        ASSERT_NE(smart, nullptr);
        const long versions = smart->GetNumOfVersions();
        ASSERT_GT(versions, 0) << "the cue has variations at this length";
        SSoundFile* cueFile = smart->GetSourceFile();
        ASSERT_NE(cueFile, nullptr);
        for (long version = 0; version < versions; ++version)
        {
            SCOPED_TRACE(version);
            ASSERT_TRUE(fresh.SetVariation(version) || fresh.GetSmartElement()->GetVersionIndex() == version);
            Flush();
            ASSERT_EQ(fresh.GetSmartElement()->GetVersionIndex(), version);
            const std::string name = std::to_string(static_cast<int>(length)) + "-" + std::to_string(version);
            const juce::AudioBuffer<float> preview = RenderProject(
                *fresh.GetProjectController(), length,
                SFileSpec::FromNativePath((m_Library->Root() / ("curator-" + name + ".wav")).string()));

            // The same cue on a group track of a project of its own, with the model's calls.
            SProjectData project(SProjectData::eScratchProject);
            SProjectController controller(&project);
            controller.Initialize();
            // Alone like the preview: the project's default audio track goes (every track, even an
            // empty one, adds the engine's tiny anti-denormal offset to the mix).
            SSeqTrack::TrackList defaults;
            project.GetRootTrack()->GetChildTracks(defaults, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny,
                                                   false);
            for (const auto& track : defaults)
                project.GetRootTrack()->DetachChildTrack(track);
            auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, cueFile);
            project.GetRootTrack()->AddChildTrack(group, SSeqTrack::kAppend);
            group->CreateLayerTracks();
            const SElementPtr placed = group->InsertSoundFile(*cueFile, SRangeTime(STime(0.0), STime(length)));
            ASSERT_NE(placed, nullptr);
            auto* model = dynamic_cast<SSeqElementSmart*>(placed.get());
            ASSERT_NE(model, nullptr);
            group->ChooseElementVersion(model, version);
            Flush();
            SBroadcast::Get()->Broadcast(kMsgDocumentOpened, false, &controller, nullptr, nullptr);
            ASSERT_EQ(model->GetVersionIndex(), version);
            const juce::AudioBuffer<float> reference = RenderProject(
                controller, length, SFileSpec::FromNativePath((m_Library->Root() / ("model-" + name + ".wav")).string()));

            ASSERT_EQ(preview.getNumSamples(), static_cast<int>(length * kModelRate));
            ASSERT_EQ(reference.getNumSamples(), preview.getNumSamples());
            EXPECT_GT(preview.getMagnitude(0, preview.getNumSamples()), 0.01f) << "the cue sounds";
            EXPECT_EQ(road::DifferingSamples(preview, reference), 0) << "samples differ";
            ++compared;
            project.Destroy();
        }
    }
    EXPECT_GE(compared, 3);
}
} // namespace
