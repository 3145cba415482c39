// The road's placed cue edited through the document's view and command controllers, as the
// timeline's panes will edit it: the cue razored in two, its second half nudged a second
// later, and one of its layers muted. Each edit is undone and redone, and the saved project
// file is compared after each. The muted layer is silent in a 2 s capture on the Virtual
// device and heard again after the undo; the other layers sound on throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/controllers/SSoundController.h"
#include "e2e/RoadFixture.h"
#include "e2e/ToneMarkedDemo.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/mixer/CMixer.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/xml/SXMLDatabase.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ScopedEnvironment.h"

namespace
{
using road::Contents;
using NudgeMuteRoad = road::RoadTest;

// The tone measurement and the length of the capture are both worked out from this rate, so they
// hold only while the device runs at it.
constexpr double kRate = 48000.0;

/** The amplitude of a steady tone in one channel: the median over 25 ms Goertzel windows. */
double NudgeMuteRoadToneAmplitude(const juce::AudioBuffer<float>& buffer, double frequency)
{
    const float* samples = buffer.getReadPointer(0);
    // 1200 samples at 48 kHz, so a 2 s capture of 96000 frames gives 80 windows.
    const long window = static_cast<long>(kRate * 0.025);
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / kRate);
    std::vector<double> amplitudes;
    // The windows do not overlap, and a remainder shorter than one window is dropped.
    for (long at = 0; at + window <= buffer.getNumSamples(); at += window)
    {
        double s1 = 0.0;
        double s2 = 0.0;
        double weights = 0.0;
        for (long i = 0; i < window; ++i)
        {
            // A Hann weight, zero at both ends of the window, keeps the other layers' tones from
            // leaking into this frequency.
            const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(window - 1));
            weights += w;
            const double s0 = w * samples[at + i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // A sine of amplitude 0.1 gives a magnitude of about 0.05 times the summed weights, so
        // doubling and dividing by that sum brings back 0.1. Rounding can push the squared
        // magnitude just below zero, hence the clamp before the root.
        amplitudes.push_back(2.0 * std::sqrt(std::max(s1 * s1 + s2 * s2 - coefficient * s1 * s2, 0.0)) / weights);
    }
    // A buffer shorter than one window has no median to index.
    if (amplitudes.empty())
        return 0.0;
    // The median passes over the few windows where a tone starts, stops or drops out. For 80
    // windows it is the 41st smallest value.
    std::nth_element(amplitudes.begin(), amplitudes.begin() + static_cast<long>(amplitudes.size() / 2), amplitudes.end());
    return amplitudes[amplitudes.size() / 2];
}

/** The cue's group track under the root: the restore of an undo puts new child tracks in. */
std::shared_ptr<SSeqTrack> GroupOf(SProjectData& document, const SSoundFile* cue)
{
    // Tracks are matched by the address of their source file, and the first match wins.
    for (const auto& child : document.GetRootTrack()->GetChildTrackList())
        if (auto group = std::dynamic_pointer_cast<SSeqTrack>(child); group != nullptr && group->GetSourceFile() == cue)
            return group;
    return nullptr;
}

/** The group's layer tracks by layer number (1 to 3). */
std::vector<std::shared_ptr<SSeqTrackBase>> LayersOf(const SSeqTrack& group)
{
    // The slots start out null, so a missing layer leaves a gap at its own index and does not
    // shift the others.
    std::vector<std::shared_ptr<SSeqTrackBase>> layers(3);
    for (const auto& child : group.GetChildTrackList())
        if (const auto* layer = dynamic_cast<const SSeqTrack*>(child.get()); layer != nullptr && layer->IsLayerTrack())
            if (layer->GetLayerNumber() >= 1 && layer->GetLayerNumber() <= 3)
                layers[static_cast<size_t>(layer->GetLayerNumber() - 1)] = child;
    return layers;
}

/** Every element start of the group's layers, layer after layer. */
std::vector<double> LayerStarts(const SSeqTrack& group)
{
    // Missing layers add nothing. The order is that of the layers and their element lists, so two
    // calls can be compared index by index as long as that order stands.
    std::vector<double> starts;
    for (const auto& layer : LayersOf(group))
        if (const auto* track = dynamic_cast<const SSeqTrack*>(layer.get()))
            for (const SElementPtr& element : track->GetElementList())
                starts.push_back(element->GetStart().GetSeconds());
    return starts;
}
} // namespace

TEST_F(NudgeMuteRoad, ANudgedHalfAndAMutedLayerUndoAndRedoToTheirSavedFilesAndSound)
{
    ASSERT_TRUE(MakeDemoLibrary("tone-marked", road::ToneMarkedDemoLibraries()));
    SSoundFile* cueFile = nullptr;
    ASSERT_EQ(SSoundFileMgr::Get()->OpenCue(road::kNightDriveId, &cueFile, SSoundFileMgr::eLayerModeAll,
                                            SSoundFileFlags(SSoundFileFlags::eProjectFile), SStretchSettings(),
                                            nullptr, nullptr),
              0);
    ASSERT_NE(cueFile, nullptr);
    // LayersOf has three slots, and the tone levels are matched to them by index.
    ASSERT_EQ(cueFile->NumberOfChildLayers(), 3u);
    SXMLDatabase::InitializeXMLFramework();
    // The calls are only collected here and not run. The lambda holds this vector by reference, so
    // it has to be unhooked before the test returns.
    std::vector<std::function<void()>> deferred;
    SQVRProjectController::SetDeferredCall(
        [&deferred](int, std::function<void()> call) { deferred.push_back(std::move(call)); });

    ScopedEnvironment environment;
    // The device type is set before the old device manager is destroyed, so that one opened under
    // another setting is not kept.
    environment.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
    CDeviceManager::Destroy();
    CSoundEngineUtil::closeApp();
    constexpr int kBuffer = 512;
    const long frames = static_cast<long>(2.0 * kRate);
    // The device's gate reads this pointer while the test changes it, hence the atomic. Null
    // stands for no capture under way, and the variable must outlive the device that refers to it.
    std::atomic<CMixer*> live{nullptr};
    CVirtualAudioIODeviceType::setDevices({road::GatedPlaybackDevice("Command Road Device", live, kBuffer, frames)});
    {
        // The cue, 40 s at 2 s on its group track, razored at 22 s.
        SDocumentData document;
        auto controller = std::make_unique<SQVRProjectController>(&document);
        {
            auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, cueFile);
            document.GetRootTrack()->AddChildTrack(group, SSeqTrack::kAppend);
            group->CreateLayerTracks();
            group->AddElement(SSeqElementSmart::Make(40.0, cueFile, false), 2.0);
            Flush();
            const double cut = 22.0;
            // The cue runs from 2 s to 42 s, so the halves are 2 to 22 s and 22 to 42 s. The cut
            // is made straight on the track and not through a command, so the first Undo below is
            // expected to take back the nudge.
            ASSERT_TRUE(group->RazorElements(STime(cut)));
            Flush();
            ASSERT_EQ(group->GetNumElements(), 2u);
        }
        controller->Initialize();
        SBroadcast::Get()->Broadcast(kMsgDocumentOpened, false, controller.get(), nullptr, nullptr);
        SQVRViewController& view = *controller->GetViewController();
        auto& command = *dynamic_cast<SQVRCommandController*>(controller->GetCommandController());
        SSoundController& sound = *controller->GetSoundController();

        int saves = 0;
        // Each call writes a file of its own, so equal contents also mean that the file's name
        // leaves no trace in them.
        const auto save = [&]() {
            const SFileSpec file =
                SFileSpec::FromNativePath((m_Environment->Root() / ("road-" + std::to_string(++saves) + ".seq")).string());
            // ASSERT_EQ would not compile here, as it needs a function that returns void.
            EXPECT_EQ(document.Save(file, false, nullptr, nullptr), 0);
            return Contents(file);
        };
        // The second half a second later through the view, as a click and the nudge key do it.
        std::string razored;
        std::string nudged;
        {
            // The group and its half are held in this scope only, because the undo that follows
            // may replace the tracks.
            const std::shared_ptr<SSeqTrack> group = GroupOf(document, cueFile);
            ASSERT_NE(group, nullptr);
            const SElementPtr half = group->GetElement(1);
            const double halfStart = half->GetStart().GetSeconds();
            const std::vector<double> layersBefore = LayerStarts(*group);
            view.SelectElement(half, true);
            Flush();
            // Saved after the selection, so anything the selection writes is already in the file
            // the undo is compared with.
            razored = save();
            // Whatever the name says, the checks below expect a whole second: the half moves from
            // 22 s to 23 s.
            ASSERT_TRUE(command.NudgeForwardHalfSecond());
            Flush();
            EXPECT_NEAR(half->GetStart().GetSeconds(), halfStart + 1.0, 1e-6);
            EXPECT_NEAR(group->GetElement(0)->GetStart().GetSeconds(), 2.0, 1e-9) << "the first half stays";
            std::vector<double> layersWanted;
            // The tolerance counts a layer block that rounding put just before the cut as part of
            // the second half: 21.999995 is moved, 2.0 stays.
            for (double start : layersBefore)
                layersWanted.push_back(start > halfStart - 1e-5 ? start + 1.0 : start);
            const std::vector<double> layersAfter = LayerStarts(*group);
            ASSERT_EQ(layersAfter.size(), layersWanted.size());
            for (size_t i = 0; i < layersWanted.size(); ++i)
                EXPECT_NEAR(layersAfter[i], layersWanted[i], 1e-6) << "the layers' blocks follow their half, " << i;
            nudged = save();
        }
        // If the nudge left the file unchanged, the comparisons after undo and redo would prove
        // nothing.
        EXPECT_NE(nudged, razored);
        ASSERT_TRUE(command.Undo());
        EXPECT_EQ(save(), razored) << "the undone nudge gives back the razored file";
        ASSERT_TRUE(command.Redo());
        // The whole file, the layers' volume points included.
        const std::string redone = save();
        EXPECT_EQ(redone, nudged) << "the redone nudge gives back the nudged file";

        // 2 s from 10 s, in the first half, through the sound controller.
        const auto capture = [&]() {
            juce::AudioBuffer<float> played;
            SJuceSoundEngine* engine = sound.GetSoundEngine();
            if (engine == nullptr)
                return played;
            // Set before Play, since the gate lets the device call back only while this mixer
            // plays and holds a full buffer.
            live = &engine->GetMixer();
            sound.SetTime(STime(10.0), true);
            EXPECT_TRUE(sound.Play(false));
            // With no Virtual device or too few frames the buffer stays empty, and the frame count
            // check below reports it.
            auto* output = dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
            if (output != nullptr && output->waitForFrames(frames, 120000))
                played = output->capture();
            sound.Stop();
            live = nullptr;
            EXPECT_GE(played.getNumSamples(), frames);
            return played;
        };
        const auto tones = [](const juce::AudioBuffer<float>& played) {
            std::vector<double> levels;
            // An empty capture still gives one level per tone, so the indices stay valid.
            for (double hz : road::kLayerToneHz)
                levels.push_back(played.getNumSamples() > 0 ? NudgeMuteRoadToneAmplitude(played, hz) : 0.0);
            return levels;
        };
        const std::vector<double> heard = tones(capture());
        // The layer heard loudest there is muted from its header.
        const size_t muted = static_cast<size_t>(std::max_element(heard.begin(), heard.end()) - heard.begin());
        // The floor makes the later ratio meaningful: 2 % of a barely measurable tone would be
        // lost in noise.
        ASSERT_GT(heard[muted], 0.003) << "the layer's tone sounds before the mute";
        // The tone's index serves as the layer's index, so the tones must be listed in layer
        // order.
        const std::shared_ptr<SSeqTrackBase> layer = LayersOf(*GroupOf(document, cueFile))[muted];
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(view.SetTrackEnabled(layer, false));
        Flush();
        const std::vector<double> whileMuted = tones(capture());
        // A tone heard at 0.1 must fall below 0.002.
        EXPECT_LT(whileMuted[muted], heard[muted] * 0.02) << "the muted layer is silent";
        for (size_t k = 0; k < heard.size(); ++k)
        {
            // Layers too faint before the mute are left out, as 5 % of almost nothing is no usable
            // tolerance. One heard at 0.1 must stay within 0.095 to 0.105.
            if (k != muted && heard[k] > 0.003)
            {
                EXPECT_NEAR(whileMuted[k], heard[k], heard[k] * 0.05) << "layer " << k << " sounds on";
            }
        }
        const std::string mutedFile = save();
        EXPECT_NE(mutedFile, redone);

        // Only the mute is taken back; the nudge stays, so the file must equal the one saved after
        // its redo.
        ASSERT_TRUE(command.Undo());
        EXPECT_EQ(save(), redone) << "the undone mute gives back the file before it";
        // A matching file does not show that the sound engine followed the undo, so the sound is
        // captured again.
        const std::vector<double> afterUndo = tones(capture());
        EXPECT_NEAR(afterUndo[muted], heard[muted], heard[muted] * 0.05) << "the layer is heard again";
        ASSERT_TRUE(command.Redo());
        EXPECT_EQ(save(), mutedFile) << "the redone mute gives back the muted file";
        // The layer is looked up anew, since the one muted earlier may no longer be in the
        // document.
        EXPECT_FALSE(LayersOf(*GroupOf(document, cueFile))[muted]->IsEnabled());

        // The controller was given the document's address and so goes first; the messages still
        // waiting are then delivered while the document exists.
        controller.reset();
        Flush();
    }
    // The device goes before the mixer pointer its gate refers to.
    CDeviceManager::Destroy();
    CSoundEngineUtil::closeApp();
    CVirtualAudioIODeviceType::resetDevices();
    SQVRProjectController::SetDeferredCall(nullptr);
    SUserPrefs::Delete();
    SXMLDatabase::TerminateXMLFramework();
    // The fixture answers each message box and notes its text, so an unexpected one fails the test
    // here. The streamed part is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(m_Shown.empty()) << m_Shown.front();
}
