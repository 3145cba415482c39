// The road's project in a timeline document's header column and lanes: the group of the demo's
// three-layer cue, expanded, gives one row per track in both stacks. A click on the drum
// layer's mute button silences that layer in a 2 s capture on the Virtual device while the
// other two still sound at their mixed gains (the muted mix and the drums alone, soloed, add
// up to the full mix); undo gives the full mix back sample for sample.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SSoundController.h"
#include "e2e/ControllerRoadFixture.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/xml/SXMLDatabase.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ScopedEnvironment.h"
#include "timeline/headers/HeaderFixture.h"

namespace
{
using road::ThreeLayerCue;
using HeaderRoad = road::RoadTest;

/** A click through the toolkit's own path, waited for on the message loop. */
void Click(SStandardButton& button)
{
    button.GetButton()->triggerClick();
    bool done = false;
    juce::MessageManager::callAsync([&done] { done = true; });
    while (!done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

float MaxDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int frames)
{
    float most = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            most = std::max(most, std::fabs(a.getSample(c, i) - b.getSample(c, i)));
    return most;
}
} // namespace

TEST_F(HeaderRoad, TheDrumLayersMuteButtonSilencesItAndUndoBringsItBack)
{
    ASSERT_TRUE(MakeDemoLibrary());
    SSoundFile* cueFile = nullptr;
    ASSERT_TRUE(road::OpenThreeLayerCue(cueFile));
    SColorMgr::Get().BuildColors();

    constexpr double kRate = 48000.0;
    const long frames = static_cast<long>(2.0 * kRate);
    std::atomic<CMixer*> live{nullptr};
    const road::ControllerRoadStage stage(road::GatedPlaybackDevice("Header Road Device", live, 512, frames));
    {
        road::CueDocument opened(cueFile, 30.0, true, [](SSeqTrack& group) {
            static_cast<SViewExtras*>(group.CreateViewExtras())->SetShowSubItems(true);
        });
        std::unique_ptr<SQVRProjectController>& controller = opened.controller;
        auto panes = std::make_unique<headers::Panes>(*controller);
        opened.Open();
        Flush();

        // One row per track, the same track at each row of both stacks.
        ASSERT_EQ(panes->headers.GetItemCount(), 4) << panes->Rows();
        EXPECT_TRUE(panes->Paired());
        STrackLabelItem* drums = nullptr;
        for (long i = 1; i < 4; ++i)
            if (panes->Header(i).GetDisplayText().GetJuceString().containsIgnoreCase("drum"))
                drums = dynamic_cast<STrackLabelItem*>(&panes->Header(i));
        if (drums == nullptr)
            drums = dynamic_cast<STrackLabelItem*>(&panes->Header(1));
        ASSERT_NE(drums, nullptr);
        const std::shared_ptr<SSeqTrackBase> drumTrack = drums->GetTrack();

        SSoundController* sound = controller->GetSoundController();
        ASSERT_NE(sound, nullptr);
        const auto play = [&]() {
            SJuceSoundEngine* engine = sound->GetSoundEngine();
            EXPECT_NE(engine, nullptr);
            live = &engine->GetMixer();
            EXPECT_TRUE(sound->SetTime(STime(12.0), true));
            EXPECT_TRUE(sound->Play(false));
            auto* output =
                dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
            EXPECT_NE(output, nullptr);
            EXPECT_TRUE(output->waitForFrames(frames, 120000));
            sound->Stop();
            live = nullptr;
            juce::AudioBuffer<float> played = output->capture();
            EXPECT_GE(played.getNumSamples(), frames);
            return played;
        };

        const juce::AudioBuffer<float> full = play();
        EXPECT_GT(full.getMagnitude(0, static_cast<int>(frames)), 0.01f) << "the cue sounds";

        Click(drums->GetEnableButton());
        Flush();
        EXPECT_FALSE(drumTrack->IsEnabled());
        EXPECT_TRUE(drums->GetEnableButton().GetState());
        const juce::AudioBuffer<float> muted = play();
        EXPECT_GT(muted.getMagnitude(0, static_cast<int>(frames)), 0.01f) << "the other layers still sound";
        EXPECT_GT(MaxDifference(full, muted, static_cast<int>(frames)), 0.01f) << "the drums are gone";

        ASSERT_TRUE(controller->UndoCommand());
        Flush();
        EXPECT_EQ(panes->headers.GetItemCount(), 4);
        EXPECT_TRUE(panes->Paired());
        drums = dynamic_cast<STrackLabelItem*>(panes->Find(drumTrack->GetName().GetStringRef().c_str()));
        ASSERT_NE(drums, nullptr);
        EXPECT_TRUE(drums->GetTrack()->IsEnabled());
        EXPECT_FALSE(drums->GetEnableButton().GetState());
        const juce::AudioBuffer<float> undone = play();
        EXPECT_EQ(MaxDifference(full, undone, static_cast<int>(frames)), 0.0f) << "undo gives the full mix back";

        // The drums alone, soloed: with the muted mix they make the full mix, so the other two
        // played at their mixed gains.
        Click(drums->GetSoloButton());
        Flush();
        EXPECT_TRUE(drums->GetTrack()->IsSolo());
        const juce::AudioBuffer<float> alone = play();
        juce::AudioBuffer<float> sum(muted);
        for (int c = 0; c < 2; ++c)
            sum.addFrom(c, 0, alone, c, 0, static_cast<int>(frames));
        EXPECT_LT(MaxDifference(full, sum, static_cast<int>(frames)), 1e-4f);

        panes.reset();
        controller.reset();
        Flush();
    }
    // The looks the panes drew with go before the stage.
    SColorMgr::Destroy();
    SImage::Destroy();
    STrackGroup::StaticPurge();
}
