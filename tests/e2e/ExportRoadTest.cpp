// The export road on the demo library: a three-layer cue placed and arranged on its group
// track, exported as WAV without any dialog with the project and its markers embedded, the
// project reopened from the WAV, and the reopened project rendered again to the same samples.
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
#include "support/ExternalTool.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
using road::ThreeLayerCue;

class ExportRoad : public road::RoadTest
{
protected:
    void SetUp() override
    {
        road::RoadTest::SetUp();
        SXMLDatabase::InitializeXMLFramework();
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
    SString error;
    ASSERT_TRUE(SDemoLibrary::Make(SFileSpec::FromNativePath(m_Environment->Common().string(), true), error))
        << Utf8(error);
    ASSERT_TRUE(SLibraryMgr::Get()->Initialize());
    const std::atomic<bool> run{true};
    ASSERT_TRUE(SLibraryMgr::Get()->UpdatePathsForAllCues(run));
    const SDemoCue* demo = ThreeLayerCue();
    ASSERT_NE(demo, nullptr);

    // The cue placed at 2 s for 30 s on a group track of its own, with its layer tracks.
    auto project = std::make_unique<SProjectData>();
    SSoundFile* cueFile = nullptr;
    ASSERT_EQ(SSoundFileMgr::Get()->OpenCue(demo->id, &cueFile, SSoundFileMgr::eLayerModeAll,
                                            project->GetSoundFileFlags(), SStretchSettings(), nullptr, nullptr),
              0);
    auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, cueFile);
    project->GetRootTrack()->AddChildTrack(group, SSeqTrack::kAppend);
    group->CreateLayerTracks();
    std::shared_ptr<SSeqElementSmart> cue = SSeqElementSmart::Make(30.0, cueFile, false);
    group->AddElement(cue, 2.0);
    Flush();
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
} // namespace
