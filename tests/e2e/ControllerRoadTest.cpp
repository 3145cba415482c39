// The main road's project under a timeline document's controllers: the demo's three-layer cue
// placed on its group track in a product project document, played for 2 s on the Virtual
// device through the document's sound controller, the capture equal to an offline render of
// the same range; then an edit made as one undo step and undone gives back the saved project
// file byte for byte, with the root track the same object and the document unmodified.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SSoundController.h"
#include "app/controllers/SUndoAction.h"
#include "e2e/ControllerRoadFixture.h"
#include "engine/device/CAudioDeviceCallback.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/mixer/CMixer.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/render/CAudioRenderInfo.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ScopedEnvironment.h"

namespace
{
using road::Contents;
using road::ThreeLayerCue;
using ControllerRoad = road::RoadTest;
} // namespace

TEST_F(ControllerRoad, TheThreeLayerCuePlaysUnderItsControllersAndAnUndoneEditGivesBackTheSavedFile)
{
    ASSERT_TRUE(MakeDemoLibrary());
    SSoundFile* cueFile = nullptr;
    ASSERT_TRUE(road::OpenThreeLayerCue(cueFile));
    constexpr double kRate = 48000.0;
    constexpr int kBuffer = 512;
    const double playFrom = 12.0;
    const long frames = static_cast<long>(2.0 * kRate);
    std::atomic<CMixer*> live{nullptr};
    const CVirtualDeviceConfig device = road::GatedPlaybackDevice("Controller Road Device", live, kBuffer, frames);
    const road::ControllerRoadStage stage(device);
    {
        // The cue's group track with its layers in a timeline document, a 30 s cue at 2 s.
        road::CueDocument opened(cueFile, 30.0);
        SDocumentData& document = opened.document;
        std::unique_ptr<SQVRProjectController>& controller = opened.controller;
        const std::shared_ptr<SSeqElementSmart>& cue = opened.cue;
        opened.Open();
        SSoundController* sound = controller->GetSoundController();
        ASSERT_NE(sound, nullptr);
        SJuceSoundEngine* engine = sound->GetSoundEngine();
        ASSERT_NE(engine, nullptr);
        EXPECT_NEAR(sound->GetLength().GetSeconds(), document.GetProjectLength().GetSeconds(), 1e-9);

        // 2 s from 12 s through the sound controller.
        live = &engine->GetMixer();
        ASSERT_TRUE(sound->SetTime(STime(playFrom), true));
        ASSERT_TRUE(sound->Play(false));
        auto* output = dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
        ASSERT_NE(output, nullptr) << "the engine plays on the Virtual device";
        ASSERT_TRUE(output->waitForFrames(frames, 120000));
        EXPECT_TRUE(sound->IsPlaying());
        sound->Stop();
        const juce::AudioBuffer<float> played = output->capture();
        live = nullptr;
        ASSERT_GE(played.getNumSamples(), frames);
        EXPECT_GT(played.getMagnitude(0, 0, static_cast<int>(frames)), 0.01f) << "the cue sounds";

        // The same range rendered offline equals what was played, sample for sample.
        CAudioRenderInfo request;
        const SFileSpec rendered = SFileSpec::FromNativePath((m_Environment->Root() / "controller-render.wav").string());
        request.setDestination(juce::String::fromUTF8(rendered.GetNativePath().c_str()));
        request.setStartPosition(static_cast<std::uint64_t>(playFrom * kRate));
        ASSERT_TRUE(request.setStopPosition(static_cast<std::uint64_t>(playFrom * kRate) + static_cast<std::uint64_t>(frames)));
        ASSERT_TRUE(request.setBitDepth(32, true));
        int error = 0;
        ASSERT_TRUE(engine->GetMixer().renderAudio(request, error));
        while (engine->GetMixer().isRendering())
            engine->GetMixer().waitForRender(50);
        ASSERT_TRUE(engine->GetMixer().renderResult(error)) << error;
        const juce::AudioBuffer<float> offline = road::ReadRenderedWav(rendered);
        ASSERT_EQ(offline.getNumSamples(), frames);
        EXPECT_EQ(road::DifferingSamples(offline, played), 0) << "samples differ between the render and the playback";

        // Saved; an edit as one undo step (the cue moved and a track added); undone.
        const SFileSpec saved = SFileSpec::FromNativePath((m_Environment->Root() / "controller.seq").string());
        ASSERT_EQ(document.Save(saved, false, nullptr, nullptr), 0);
        controller->MarkSaved();
        EXPECT_FALSE(controller->IsModified());
        SSeqTrack* const root = document.GetRootTrack();
        std::shared_ptr<SUndoAction> step =
            controller->GetUndoController().PrepareUndo(document.GetRootTrackSP(), SString(u"Move"));
        ASSERT_NE(step, nullptr);
        ASSERT_TRUE(step->HasSnapshot());
        cue->SetStart(STime(6.0));
        document.GetRootTrack()->AddChildTrack(std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio), SSeqTrack::kAppend);
        controller->GetUndoController().PostUndo(step);
        EXPECT_TRUE(controller->IsModified());
        {
            // The edit reaches the project's XML (written in memory: a save would make it the saved state).
            SXMLDatabase xml;
            ASSERT_EQ(document.PrepareProjectForSave(xml), 0);
            SDataBlock block;
            ASSERT_TRUE(xml.ExportXMLString(block));
            EXPECT_NE(std::string(static_cast<const char*>(block.GetPtr()), block.GetSize()), Contents(saved));
        }

        ASSERT_TRUE(controller->UndoCommand());
        EXPECT_EQ(document.GetRootTrack(), root) << "the root keeps its identity";
        EXPECT_FALSE(controller->IsModified());
        const SFileSpec undone = SFileSpec::FromNativePath((m_Environment->Root() / "controller-undone.seq").string());
        ASSERT_EQ(document.Save(undone, false, nullptr, nullptr), 0);
        EXPECT_EQ(Contents(undone), Contents(saved)) << "the undone edit gives back the saved file";

        // The engine was rebuilt from the restored tree and plays it again.
        EXPECT_FALSE(sound->IsInUndo());
        ASSERT_NE(sound->GetSoundEngine(), nullptr);
        controller.reset();
        Flush();
    }
}
