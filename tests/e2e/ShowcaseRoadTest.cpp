// The main road on the whole demo, the library a user first opens: a long stereo cue in four
// layers placed on its group track and fitted to 45 s by the assembly engine, beginning on a
// block that may begin and ending on one that may end (or fade); a second preset mix from
// 20 s on; saved as a project file and opened again; exported through the sound engine as a
// WAV file that ffprobe and sox judge; and cut to music, whose markers fall on the cue's beats
// counted from the file's start.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/SLayerMix.h"
#include "assembly/kelo/KELO_New.h"
#include "demo_library/SDemoLibrary.h"
#include "demo_library/SDemoScore.h"
#include "e2e/RoadFixture.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/manager/SLibraryMgr.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportController.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixTrack.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ExternalTool.h"
#include "support/ScopedEnvironment.h"
#include "ui/dialogs/SFileChooser.h"

namespace
{
using road::Contents;

/** The whole demo's first stereo cue in four layers at 44.1 kHz. */
const SDemoCue* ShowcaseCue()
{
    for (const SDemoLibraryInfo& library : GetDemoLibraries(eDemoSet::kFull))
        for (const SDemoCue& cue : library.cues)
            if (cue.layers.size() == 4 && cue.channels == 2 && cue.Rate() == 44100 && cue.bpm > 0.0)
                return &cue;
    return nullptr;
}

class ShowcaseRoad : public road::RoadTest
{
protected:
    void SetUp() override
    {
        road::RoadTest::SetUp();
        SXMLDatabase::InitializeXMLFramework();
        // Exports render through the sound engine on a device of their own.
        m_Device.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
        CVirtualDeviceConfig device;
        device.name = "Showcase Device";
        device.outputChannelNames = CVirtualDeviceConfig::channelNames(2);
        device.realTime = false;
        CVirtualAudioIODeviceType::setDevices({device});
    }
    void TearDown() override
    {
        SFileChooser::SetAnswerer(nullptr);
        SExportController::SetCutVideoDialog(nullptr);
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::resetDevices();
        SSoundFileMgr::Destroy();
        SXMLDatabase::TerminateXMLFramework();
        road::RoadTest::TearDown();
    }

    /** The samples of a WAV file, every channel. */
    static juce::AudioBuffer<float> Samples(const SFileSpec& file, double& rate)
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader(
            format.createReaderFor(new juce::FileInputStream(file.GetJuceFile()), true));
        if (reader == nullptr)
            return {};
        rate = reader->sampleRate;
        juce::AudioBuffer<float> buffer(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
        reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    ScopedEnvironment m_Device;
};

TEST_F(ShowcaseRoad, AFourLayerSongFittedToFortyFiveSecondsIsMixedSavedExportedAndCutToMusic)
{
    ASSERT_TRUE(MakeDemoLibrary(eDemoSet::kFull));
    const SDemoCue* demo = ShowcaseCue();
    ASSERT_NE(demo, nullptr) << "the whole demo has a stereo song in four layers at 44.1 kHz";

    // The song opens with its four layers and its blocking, and is placed at 0 for 45 s.
    auto project = std::make_unique<SProjectData>();
    SSoundFile* cueFile = nullptr;
    ASSERT_EQ(SSoundFileMgr::Get()->OpenCue(demo->id, &cueFile, SSoundFileMgr::eLayerModeAll,
                                            project->GetSoundFileFlags(), SStretchSettings(), nullptr, nullptr),
              0);
    ASSERT_NE(cueFile, nullptr);
    ASSERT_EQ(cueFile->NumberOfChildLayers(), 4u);
    const SCueBlockingInfo* blocking = cueFile->GetBlocking();
    ASSERT_NE(blocking, nullptr);
    auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, cueFile);
    project->GetRootTrack()->AddChildTrack(group, SSeqTrack::kAppend);
    group->CreateLayerTracks();
    std::shared_ptr<SSeqElementSmart> cue = SSeqElementSmart::Make(45.0, cueFile, false);
    group->AddElement(cue, 0.0);
    Flush();

    // Fitted: 45 s within the engine's window, from a beginning block to an ending or a fade.
    const KELO* arrangement = cue->GetArrangement();
    ASSERT_NE(arrangement, nullptr);
    EXPECT_NEAR(cue->GetLength().GetSeconds(), 45.0, KELO_New::kWindowHalfWidth + 1e-9);
    const long slots = arrangement->GetNumSourceClips();
    ASSERT_GE(slots, 3) << "45 s of a long song takes several blocks";
    const SBlockInfo* first = blocking->Get(static_cast<unsigned long>(arrangement->GetSlot(0)->blockNum));
    const SBlockInfo* last = blocking->Get(static_cast<unsigned long>(arrangement->GetSlot(slots - 1)->blockNum));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(first->IsBeginning()) << Utf8(first->GetName());
    EXPECT_TRUE(last->IsEnding() || (last->IsFadeable() && arrangement->GetFadeableLength().GetSeconds() > 0.0))
        << Utf8(last->GetName());
    long layerTracks = 0;
    for (const std::shared_ptr<SSeqTrackBase>& child : group->GetChildTrackList())
        if (auto* layer = dynamic_cast<SSeqTrack*>(child.get()); layer != nullptr && layer->IsLayerTrack())
        {
            ++layerTracks;
            EXPECT_GE(layer->GetNumElements(), 1u) << "every layer sounds somewhere";
        }
    EXPECT_EQ(layerTracks, 4);

    // The second preset mix from 20 s on.
    std::vector<SLayerMix> presets;
    ASSERT_GE(blocking->GetMixes(presets, true), 2);
    SMixTrack* mix = cue->GetMixTrackAsMix();
    ASSERT_NE(mix, nullptr);
    ASSERT_TRUE(mix->AddParam(20.0, 1UL, true));
    Flush();

    // Saved and opened again: saving the reopened project writes the same file. The saving
    // document holds its file until it closes.
    const double fitted = cue->GetLength().GetSeconds();
    const SFileSpec file = SFileSpec::FromNativePath((m_Environment->Root() / "showcase.seq").string());
    ASSERT_EQ(project->Save(file, false, nullptr, nullptr), 0);
    Flush();
    cue.reset();
    group.reset();
    project->Destroy();
    project.reset();
    Flush();
    SProjectData reopened;
    SProjectData::eProjectSaveType type = SProjectData::eSaveTypeNone;
    ASSERT_EQ(reopened.Open(file, SBitFlags(0), type, nullptr, nullptr), 0);
    Flush();
    const SFileSpec again = SFileSpec::FromNativePath((m_Environment->Root() / "showcase-again.seq").string());
    ASSERT_EQ(reopened.Save(again, false, nullptr, nullptr), 0);
    EXPECT_EQ(Contents(again), Contents(file));
    const double end = reopened.GetLatestElementEnd().GetSeconds();
    EXPECT_NEAR(end, fitted, 1e-9);

    // Exported through the sound engine: stereo, the project's length, music all the way.
    const SFileSpec wav = SFileSpec::FromNativePath((m_Environment->Root() / "exports" / "showcase.wav").string());
    {
        SExportController controller(&reopened);
        SExportSettings settings;
        settings.m_eOperation = eExportToTarget;
        settings.m_TargetFile = wav;
        settings.m_eFileType = SExportSettings::eFileWAV;
        settings.m_lBitDepth = 1; // 32-bit float
        settings.m_bEmbedProject = true;
        ASSERT_TRUE(controller.Export(settings, false)) << (m_Shown.empty() ? std::string() : m_Shown.back());
    }
    double rate = 0.0;
    const juce::AudioBuffer<float> exported = Samples(wav, rate);
    ASSERT_EQ(exported.getNumChannels(), 2);
    ASSERT_GT(rate, 0.0);
    EXPECT_EQ(exported.getNumSamples(), static_cast<int>(std::floor(rate * end + 0.5)));
    const int second = static_cast<int>(rate);
    for (int from = 0; from + 5 * second <= exported.getNumSamples(); from += 5 * second)
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_GT(exported.getRMSLevel(channel, from, 5 * second), 0.005f)
                << "channel " << channel << " is silent from " << from / second << " s";
    if (HaveTool("ffprobe"))
    {
        EXPECT_EQ(RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,channels", "-of", "csv=p=0",
                           wav.GetNativePath()}),
                  juce::String("pcm_f32le,2"));
    }
    if (HaveTool("soxi"))
    {
        EXPECT_NEAR(RunTool({"soxi", "-D", wav.GetNativePath()}).getDoubleValue(), end, 1e-3);
    }
    Flush();

    // Cut to music: the song's beats, from the file's start, as XMP markers.
    SExportController::SetCutVideoDialog([](const SExportDialogRequest& request) {
        request.settings->m_lExportType = 1;
        request.settings->m_lMarkerKind = 0;
        request.settings->m_lMarkerTarget = 0;
        request.settings->m_bExportMarkers = true;
        return true;
    });
    const SFileSpec cut = SFileSpec::FromNativePath((m_Environment->Root() / "exports" / "cut.wav").string());
    SFileChooser::SetAnswerer(
        [&](const SFilePanelRequest&) { return juce::Array<juce::File>{juce::File(cut.GetNativePath())}; });
    {
        SExportController controller(&reopened);
        SExportSettings settings;
        settings.m_eFileType = SExportSettings::eFileWAV;
        controller.ExportCutVideo(settings);
    }
    ASSERT_TRUE(cut.Exists()) << (m_Shown.empty() ? std::string() : m_Shown.back());
    if (HaveTool("exiftool"))
    {
        const juce::var json =
            juce::JSON::parse(RunTool({"exiftool", "-j", "-struct", "-XMP-xmpDM:Tracks", cut.GetNativePath()}));
        const juce::Array<juce::var>* markers = json[0]["Tracks"][0]["Markers"].getArray();
        ASSERT_NE(markers, nullptr);
        // Marker times are counted in frames of the file's own rate.
        double markerRate = 0.0;
        ASSERT_GT(Samples(cut, markerRate).getNumSamples(), 0);
        const double beat = 60.0 / demo->bpm;
        ASSERT_GE(markers->size(), static_cast<int>(end / beat / 2));
        for (const juce::var& marker : *markers)
        {
            const double at = static_cast<double>(static_cast<juce::int64>(marker["StartTime"])) / markerRate;
            EXPECT_NEAR(at / beat, std::round(at / beat), 0.01) << marker["Name"].toString() << " at " << at << " s";
            EXPECT_LE(at, end + 1e-3);
        }
    }
    reopened.Destroy();
    EXPECT_TRUE(m_Shown.empty()) << m_Shown.front();
}
} // namespace
