// The main road of the program on the demo library, one stage after another: a three-layer
// cue opened from the library, placed as a 30 s assembled cue on its group track, arranged
// by the assembly engine, broken into blocks on its layer tracks, and mixed through its mix
// track into the layers' volume, played on the Virtual device and rendered offline, then saved
// as a project file and opened again, and exported as WAV with the project inside, from which
// it opens and renders the same samples again. Expected values come from the engine, the
// cue's blocking and each layer's own steady tone, not from the demo score's exact content.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "e2e/RoadFixture.h"
#include "demo_library/SDemoScore.h"
#include "e2e/ToneMarkedDemo.h"
#include "engine/device/CAudioDeviceCallback.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/mixer/CMixer.h"
#include "engine/reading/CSdtwInputStream.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/render/CAudioRenderInfo.h"
#include "foundation/messaging/SBroadcast.h"
#include "library/SyntheticCatalogue.h"
#include "library/manager/SLibraryMgr.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "foundation/chunks/SChunkFile.h"
#include "foundation/types/SDataBlock.h"
#include "project/document/SEmbedProjectData.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportController.h"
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
#include "support/ScopedEnvironment.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
using road::Contents;
using road::EmbeddedProject;
using road::SavedProject;
using road::RoadProject;
using road::ThreeLayerCue;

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

using MainRoad = road::RoadTest;

/**
    The amplitude of a steady tone of that frequency in samples [from, from + count) of one
    channel: a Hann-windowed Goertzel filter over windows of 25 ms, the median of their
    amplitudes, so that windows disturbed by the music or a block boundary do not count.
*/
double ToneAmplitude(const float* samples, long from, long count, double rate, double frequency)
{
    const long window = static_cast<long>(rate * 0.025);
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    std::vector<double> amplitudes;
    for (long at = from; at + window <= from + count; at += window)
    {
        double s1 = 0.0;
        double s2 = 0.0;
        double weights = 0.0;
        for (long i = 0; i < window; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(window - 1));
            weights += w;
            const double s0 = w * samples[at + i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        amplitudes.push_back(2.0 * std::sqrt(std::max(power, 0.0)) / weights);
    }
    if (amplitudes.empty())
        return 0.0;
    std::nth_element(amplitudes.begin(), amplitudes.begin() + static_cast<long>(amplitudes.size() / 2), amplitudes.end());
    return amplitudes[amplitudes.size() / 2];
}

/** A layer file's samples, read as the WAV file a library sound file is. */
std::vector<float> ReadLayer(const SSoundFile& file, double& rate)
{
    auto stream = std::make_unique<CSdtwInputStream>(std::make_unique<juce::FileInputStream>(file.GetFile().GetJuceFile()));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(stream.release(), true));
    if (reader == nullptr)
        return {};
    rate = reader->sampleRate;
    juce::AudioBuffer<float> buffer(1, static_cast<int>(reader->lengthInSamples));
    reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return {buffer.getReadPointer(0), buffer.getReadPointer(0) + buffer.getNumSamples()};
}

/** The (time, gain) points of a volume track. */
std::vector<std::pair<double, float>> Points(SParamTrack& volume)
{
    std::vector<std::pair<double, float>> points;
    for (const SParamPtr& point : volume.GetParamList())
        points.emplace_back(point->GetStart(true).GetSeconds(), static_cast<const SParam&>(*point).GetValue());
    return points;
}

/** The gain of the points at a time: linear between them, the last one's after it. */
double GainAt(const std::vector<std::pair<double, float>>& points, double t)
{
    double gain = 1.0;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        if (t < points[i].first)
        {
            if (i == 0)
                return gain;
            const auto& [t0, g0] = points[i - 1];
            const auto& [t1, g1] = points[i];
            return g0 + (g1 - g0) * (t - t0) / (t1 - t0);
        }
        gain = points[i].second;
    }
    return gain;
}

TEST_F(MainRoad, AThreeLayerCueIsArrangedOnItsGroupTrackAndMixedIntoItsLayers)
{
    // The demo library, catalogued and scanned; the three-layer cue's layers carry their tones.
    ASSERT_TRUE(MakeDemoLibrary("tone-marked", road::ToneMarkedDemoLibraries()));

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

    // Played: 2 s from 12 s on the Virtual device, while the mix fades the pad out. A device
    // that calls back only while the mixer's output holds a buffer keeps every frame.
    {
        ScopedEnvironment environment;
        environment.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        constexpr double kRate = 48000.0;
        constexpr int kBuffer = 512;
        const double playFrom = 12.0;
        const long frames = static_cast<long>(2.0 * kRate);
        std::atomic<CMixer*> live{nullptr};
        const CVirtualDeviceConfig device = road::GatedPlaybackDevice("Road Device", live, kBuffer, frames);
        CVirtualAudioIODeviceType::setDevices({device});
        juce::AudioBuffer<float> played;
        {
            SJuceSoundEngine engine(root.get());
            engine.OnDocumentOpened(false);
            engine.SetProjectLength(end);
            live = &engine.GetMixer();
            engine.SetTimeEngine(playFrom, false);
            engine.PlayEngine();
            auto* output = dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
            ASSERT_NE(output, nullptr) << "the engine plays on the Virtual device";
            ASSERT_TRUE(output->waitForFrames(frames, 120000));
            engine.StopEngine();
            played = output->capture();
            live = nullptr;
            ASSERT_GE(played.getNumSamples(), frames);

            // Each layer sounds at the gain its mix gives it then: its own tone, measured in
            // half-second steps on the left, is the tone of its file's left channel times
            // that gain (a stereo group plays each channel on its own side at full level).
            constexpr double kStereoLevel = 1.0;
            for (std::size_t k = 0; k < layers.size(); ++k)
            {
                double fileRate = 0.0;
                const std::vector<float> file = ReadLayer(*cueFile->GetCreateFileVector()[k], fileRate);
                ASSERT_FALSE(file.empty());
                const double pilot = road::kLayerToneHz[k];
                const double inFile = ToneAmplitude(file.data(), 0, static_cast<long>(file.size()), fileRate, pilot);
                ASSERT_GT(inFile, 0.005) << "layer " << k << " carries its tone";
                const std::vector<std::pair<double, float>> mixPoints = Points(*layers[k]->GetVolumeTrack());
                for (int step = 0; step < 4; ++step)
                {
                    const double t = playFrom + 0.5 * step + 0.25;
                    const double want = kStereoLevel * GainAt(mixPoints, t) * inFile;
                    const double got = ToneAmplitude(played.getReadPointer(0), static_cast<long>(0.5 * step * kRate),
                                                     static_cast<long>(0.5 * kRate), kRate, pilot);
                    EXPECT_NEAR(got, want, 0.1 * kStereoLevel * inFile) << "layer " << k << " at " << t << " s";
                }
            }

            // The same range rendered offline equals what was played, sample for sample.
            CAudioRenderInfo request;
            const SFileSpec rendered = SFileSpec::FromNativePath((m_Environment->Root() / "road-render.wav").string());
            request.setDestination(juce::String::fromUTF8(rendered.GetNativePath().c_str()));
            request.setStartPosition(static_cast<std::uint64_t>(playFrom * kRate));
            ASSERT_TRUE(request.setStopPosition(static_cast<std::uint64_t>(playFrom * kRate) + static_cast<std::uint64_t>(frames)));
            ASSERT_TRUE(request.setBitDepth(32, true));
            int error = 0;
            ASSERT_TRUE(engine.GetMixer().renderAudio(request, error));
            while (engine.GetMixer().isRendering())
                engine.GetMixer().waitForRender(50);
            ASSERT_TRUE(engine.GetMixer().renderResult(error)) << error;
            const juce::AudioBuffer<float> offline = road::ReadRenderedWav(rendered);
            ASSERT_EQ(offline.getNumSamples(), frames);
            EXPECT_EQ(road::DifferingSamples(offline, played), 0) << "samples differ between the render and the playback";
        }
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::resetDevices();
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

        // The reopened project exported as WAV without any dialog, through a sound engine of its
        // own, with the project and the XMP markers embedded; the project opened from the WAV
        // renders the same samples again.
        CVirtualDeviceConfig exportDevice;
        exportDevice.name = "Export Device";
        exportDevice.outputChannelNames = CVirtualDeviceConfig::channelNames(2);
        exportDevice.realTime = false;
        CVirtualAudioIODeviceType::setDevices({exportDevice});
        {
            const SFileSpec wav = SFileSpec::FromNativePath((m_Environment->Root() / "exports" / "road.wav").string());
            SExportController controller(&reopened);
            SExportSettings settings;
            settings.m_eOperation = eExportToTarget;
            settings.m_TargetFile = wav;
            settings.m_eFileType = SExportSettings::eFileWAV;
            settings.m_lBitDepth = 1;
            settings.m_bEmbedProject = true;
            settings.m_bExportMarkers = true;
            settings.m_lMarkerKind = 4; // the cue's edges
            settings.m_lMarkerTarget = 0;
            ASSERT_TRUE(controller.Export(settings, false)) << (m_Shown.empty() ? std::string() : m_Shown.back());
            {
                SChunkFile chunks;
                SDataBlock data;
                ASSERT_TRUE(chunks.Open(kFilePermRead, wav));
                EXPECT_TRUE(chunks.ReadChunk(SString(SEmbedProjectData::kChunkId), data));
                EXPECT_TRUE(chunks.ReadChunk(SString(u"_PMX"), data));
            }
            juce::WavAudioFormat format;
            const auto samplesOf = [&format](const SFileSpec& sound) {
                std::unique_ptr<juce::AudioFormatReader> reader(
                    format.createReaderFor(new juce::FileInputStream(sound.GetJuceFile()), true));
                juce::AudioBuffer<float> buffer(2, reader ? static_cast<int>(reader->lengthInSamples) : 0);
                if (reader)
                    reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
                return buffer;
            };
            const juce::AudioBuffer<float> exported = samplesOf(wav);
            const double length = reopened.GetLatestElementEnd().GetSeconds();
            ASSERT_EQ(exported.getNumSamples(), static_cast<int>(std::floor(48000.0 * length + 0.5)));
            EXPECT_GT(exported.getMagnitude(0, exported.getNumSamples()), 0.01f) << "the cue sounds";
            Flush();

            SProjectData fromWav;
            SProjectData::eProjectSaveType wavType = SProjectData::eSaveTypeNone;
            ASSERT_EQ(fromWav.Open(wav, SBitFlags(0), wavType, nullptr, nullptr), 0);
            EXPECT_EQ(wavType, SProjectData::eSaveTypeEmbedded);
            Flush();
            std::string wavTree;
            Describe(*fromWav.GetRootTrack(), wavTree);
            EXPECT_EQ(wavTree, tree);
            // Saved, the project read from the WAV is the whole project the WAV carries.
            const std::string carried = EmbeddedProject(wav);
            ASSERT_FALSE(carried.empty());
            EXPECT_EQ(SavedProject(fromWav, SFileSpec::FromNativePath((m_Environment->Root() / "road-from-wav.seq").string())),
                      carried);
            SExportController second(&fromWav);
            SExportSettings again2 = settings;
            again2.m_TargetFile = SFileSpec::FromNativePath((m_Environment->Root() / "exports" / "road-again.wav").string());
            again2.m_bEmbedProject = false;
            again2.m_bExportMarkers = false;
            ASSERT_TRUE(second.Export(again2, false));
            const juce::AudioBuffer<float> rendered = samplesOf(again2.m_TargetFile);
            ASSERT_EQ(rendered.getNumSamples(), exported.getNumSamples());
            long differing = 0;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < exported.getNumSamples(); ++i)
                    differing += rendered.getSample(c, i) != exported.getSample(c, i) ? 1 : 0;
            EXPECT_EQ(differing, 0) << "the project from the WAV renders other samples";
        }
        Flush();
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::resetDevices();
    }
    SXMLDatabase::TerminateXMLFramework();
    EXPECT_TRUE(m_Shown.empty()) << m_Shown.front();
}
} // namespace
