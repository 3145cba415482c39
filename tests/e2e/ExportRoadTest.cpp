// The export road on the demo library: a three-layer cue placed and arranged on its group
// track, exported as WAV without any dialog with the project and its markers embedded, the
// project reopened from the WAV, and the reopened project rendered again to the same samples;
// and the same cue cut to music, whose file begins with the cue and carries its beats.
// The render here is the tone engine of the export tests (each element a sine of its own),
// standing in for the sound engine's offline render.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "demo_library/SDemoLibrary.h"
#include "e2e/RoadFixture.h"
#include "demo_library/SDemoScore.h"
#include "foundation/chunks/SChunkFile.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/SyntheticCatalogue.h"
#include "library/manager/SLibraryMgr.h"
#include "project/document/SEmbedProjectData.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportController.h"
#include "project/exporter/ToneExportEngine.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "support/BroadcastFixture.h"
#include "ui/dialogs/SFileChooser.h"
#include "support/ExternalTool.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
using road::EmbeddedProject;
using road::SavedProject;
using road::ThreeLayerCue;

class ExportRoad : public road::RoadTest
{
protected:
    void SetUp() override
    {
        road::RoadTest::SetUp();
        SXMLDatabase::InitializeXMLFramework();
    }
    /** The demo library made and scanned, and its three-layer cue opened with all its layers. */
    const SDemoCue* OpenThreeLayerCue(SSoundFile** cueFile, const SProjectData& project)
    {
        const ::testing::AssertionResult made = MakeDemoLibrary();
        EXPECT_TRUE(made);
        const SDemoCue* demo = ThreeLayerCue();
        if (!made || demo == nullptr ||
            SSoundFileMgr::Get()->OpenCue(demo->id, cueFile, SSoundFileMgr::eLayerModeAll, project.GetSoundFileFlags(),
                                          SStretchSettings(), nullptr, nullptr) != 0)
            return nullptr;
        return demo;
    }
    /** The cue placed at the start for the length on a group track of its own, with its layer tracks. */
    static std::shared_ptr<SSeqElementSmart> Place(SProjectData& project, SSoundFile* cueFile, double start,
                                                   double length)
    {
        auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, cueFile);
        project.GetRootTrack()->AddChildTrack(group, SSeqTrack::kAppend);
        group->CreateLayerTracks();
        std::shared_ptr<SSeqElementSmart> cue = SSeqElementSmart::Make(length, cueFile, false);
        group->AddElement(cue, start);
        Flush();
        return cue;
    }
    void TearDown() override
    {
        SSoundFileMgr::Destroy();
        SXMLDatabase::TerminateXMLFramework();
        road::RoadTest::TearDown();
    }
};

TEST_F(ExportRoad, ThePlacedCuesProjectIsExportedAsWavReopenedFromItAndRendersTheSameSamples)
{
    // The cue placed at 2 s for 30 s on a group track of its own, with its layer tracks.
    auto project = std::make_unique<SProjectData>();
    SSoundFile* cueFile = nullptr;
    ASSERT_NE(OpenThreeLayerCue(&cueFile, *project), nullptr);
    Place(*project, cueFile, 2.0, 30.0);
    const double end = project->GetLatestElementEnd().GetSeconds();
    ASSERT_GT(end, 30.0);

    // Operation 4: no dialog, no panel; the project and the XMP markers go into the WAV.
    auto engines = std::make_shared<exporttest::SToneEngineFactory>();
    SExportController controller(project.get(), engines);
    const SFileSpec wav = SFileSpec::FromNativePath((m_Environment->Root() / "exports" / "road.wav").string());
    SExportSettings settings;
    settings.m_eOperation = eExportToTarget;
    settings.m_TargetFile = wav;
    settings.m_eFileType = SExportSettings::eFileWAV;
    settings.m_bEmbedProject = true;
    settings.m_bExportMarkers = true;
    settings.m_lMarkerKind = 3; // cue edges and sections
    settings.m_lMarkerTarget = 0;
    ASSERT_TRUE(controller.Export(settings, false));
    EXPECT_TRUE(m_Shown.empty());
    ASSERT_TRUE(wav.Exists()) << "the missing folder was made";
    ASSERT_EQ(engines->setups.size(), 1u);
    EXPECT_DOUBLE_EQ(engines->setups[0].length.GetSeconds(), end);

    {
        SChunkFile chunks;
        SDataBlock project_chunk;
        ASSERT_TRUE(chunks.Open(kFilePermRead, wav));
        EXPECT_TRUE(chunks.ReadChunk(SString(SEmbedProjectData::kChunkId), project_chunk));
        SDataBlock xmp;
        EXPECT_TRUE(chunks.ReadChunk(SString(u"_PMX"), xmp)) << "the cue's edges at least are markers";
    }
    if (HaveTool("exiftool"))
    {
        const juce::var json =
            juce::JSON::parse(RunTool({"exiftool", "-j", "-struct", "-XMP-xmpDM:Tracks", wav.GetNativePath()}));
        const juce::Array<juce::var>* markers = json[0]["Tracks"][0]["Markers"].getArray();
        ASSERT_NE(markers, nullptr);
        ASSERT_GE(markers->size(), 2);
        EXPECT_EQ((*markers)[0]["Name"].toString(), "Cue");
        EXPECT_EQ(static_cast<juce::int64>((*markers)[0]["StartTime"]), 96000) << "the cue starts at 2 s";
    }
    if (HaveTool("ffprobe"))
    {
        EXPECT_EQ(RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels,duration_ts", "-of",
                           "csv=p=0", wav.GetNativePath()}),
                  juce::String("48000,2,") + juce::String(static_cast<juce::int64>(std::floor(48000.0 * end + 0.5))));
    }
    const std::vector<float> first = exporttest::ReadSamples(wav);
    ASSERT_FALSE(first.empty());
    Flush();

    // The project reopened from the WAV holds the same tree and renders the same samples.
    auto reopened = std::make_unique<SProjectData>();
    SProjectData::eProjectSaveType type = SProjectData::eSaveTypeNone;
    ASSERT_EQ(reopened->Open(wav, SBitFlags(0), type, nullptr, nullptr), 0);
    EXPECT_EQ(type, SProjectData::eSaveTypeEmbedded);
    Flush();
    EXPECT_NEAR(reopened->GetLatestElementEnd().GetSeconds(), end, 1e-9);
    // Saved, the reopened project is the whole project the WAV carries, to the byte.
    const std::string carried = EmbeddedProject(wav);
    ASSERT_FALSE(carried.empty());
    EXPECT_EQ(SavedProject(*reopened, SFileSpec::FromNativePath((m_Environment->Root() / "from-wav.seq").string())),
              carried);
    SExportController again(reopened.get(), engines);
    SExportSettings second = settings;
    second.m_TargetFile = SFileSpec::FromNativePath((m_Environment->Root() / "exports" / "again.wav").string());
    second.m_bEmbedProject = false;
    second.m_bExportMarkers = false;
    ASSERT_TRUE(again.Export(second, false));
    EXPECT_EQ(exporttest::ReadSamples(second.m_TargetFile), first);

    reopened->Destroy();
    project->Destroy();
}

TEST_F(ExportRoad, TheCueCutToMusicBeginsItsFileAndMarksItsBeatsFromThere)
{
    // The cue at 2 s for 30 s: the cut file is the cue alone, so its markers count from the
    // cue's start, not from the project's.
    auto project = std::make_unique<SProjectData>();
    SSoundFile* cueFile = nullptr;
    const SDemoCue* demo = OpenThreeLayerCue(&cueFile, *project);
    ASSERT_NE(demo, nullptr);
    ASSERT_GT(demo->bpm, 0.0);
    Place(*project, cueFile, 2.0, 30.0);

    auto engines = std::make_shared<exporttest::SToneEngineFactory>();
    SExportController controller(project.get(), engines);
    SExportController::SetCutVideoDialog([](const SExportDialogRequest& request) {
        request.settings->m_lExportType = 1;
        request.settings->m_lMarkerKind = 0; // every kind, down to the beats
        request.settings->m_lMarkerTarget = 0;
        request.settings->m_bExportMarkers = true;
        return true;
    });
    const SFileSpec wav = SFileSpec::FromNativePath((m_Environment->Root() / "cut.wav").string());
    SFileChooser::SetAnswerer(
        [&](const SFilePanelRequest&) { return juce::Array<juce::File>{juce::File(wav.GetNativePath())}; });
    SExportSettings settings;
    settings.m_eFileType = SExportSettings::eFileWAV;
    controller.ExportCutVideo(settings);
    SFileChooser::SetAnswerer(nullptr);
    SExportController::SetCutVideoDialog(nullptr);
    EXPECT_TRUE(m_Shown.empty());
    ASSERT_TRUE(wav.Exists());
    ASSERT_EQ(engines->setups.size(), 1u);
    EXPECT_NEAR(engines->setups[0].start.GetSeconds(), 2.0, 1e-9);
    const double length = engines->setups[0].length.GetSeconds();
    EXPECT_NEAR(length, 30.0, 0.05);
    Flush();

    if (!HaveTool("exiftool"))
        GTEST_SKIP() << "exiftool reads the markers";
    const juce::var json =
        juce::JSON::parse(RunTool({"exiftool", "-j", "-struct", "-XMP-xmpDM:Tracks", wav.GetNativePath()}));
    const juce::Array<juce::var>* markers = json[0]["Tracks"][0]["Markers"].getArray();
    ASSERT_NE(markers, nullptr);
    // The cue's beat grid counts from the file's start: every marker falls on a beat of the
    // cue's tempo, the first on 0 and the last on the end, and every beat has its marker (the
    // edges, sections and blocks take the beats they fall on).
    const double beat = 60.0 / demo->bpm;
    std::vector<double> times;
    long beatMarkers = 0;
    for (const juce::var& marker : *markers)
    {
        times.push_back(static_cast<double>(static_cast<juce::int64>(marker["StartTime"])) / 48000.0);
        const juce::String name = marker["Name"].toString();
        if (name == "Beat" || name == "Downbeat")
            ++beatMarkers;
    }
    ASSERT_FALSE(times.empty());
    EXPECT_EQ((*markers)[0]["Name"].toString(), "Cue");
    EXPECT_NEAR(times.front(), 0.0, 1e-3) << "the cue's start is the file's start";
    EXPECT_NEAR(times.back(), length, 1e-3) << "the cue's end is the file's end";
    for (const double at : times)
        EXPECT_NEAR(at / beat, std::round(at / beat), 0.01) << "a marker at " << at << " s lies off the beat";
    EXPECT_EQ(static_cast<long>(times.size()), std::lround(length / beat) + 1);
    EXPECT_GT(beatMarkers, static_cast<long>(times.size()) / 2);
    project->Destroy();
}
} // namespace
