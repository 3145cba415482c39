// Shared by the export controller's tests: the project document's environment, a project of
// library blocks on user sound files, and the tone engines of ToneExportEngine.h.
#pragma once

#include <memory>
#include <vector>

#include "project/document/ProjectDocumentFixture.h"
#include "project/exporter/ToneExportEngine.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "support/AudioFixture.h"

namespace exporttest
{
class ExportTest : public projectdoc::ProjectDocumentTest
{
protected:
    void SetUp() override
    {
        ProjectDocumentTest::SetUp();
        m_pProject = std::make_unique<SProjectData>();
        m_Engines = std::make_shared<SToneEngineFactory>();
    }

    void TearDown() override
    {
        m_pProject->Destroy();
        m_pProject.reset();
        ProjectDocumentTest::TearDown();
    }

    /** A user sound file of `seconds` of quiet stereo at 48000 Hz, opened for the project. */
    SSoundFile* UserSound(const std::string& name, double seconds)
    {
        const auto path = Root() / "audio" / name;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(WriteAudioFile(path.string(), AudioFileKind::Wav, 48000, 2, static_cast<long>(seconds * 48000),
                                   [](long, int) { return 0.0f; }));
        SSoundFile* source = nullptr;
        SSoundFileMgr::Get()->OpenFile(nullptr, SFileSpec::FromNativePath(path.string()), &source,
                                       SSoundFileMgr::eLayerModeAll, m_pProject->GetSoundFileFlags(), SStretchSettings(),
                                       nullptr, nullptr);
        EXPECT_NE(source, nullptr) << name;
        return source;
    }

    /** The project's first audio track. */
    SSeqTrack* AudioTrack(const SProjectData& project) const
    {
        SSeqTrack::TrackList tracks;
        project.GetRootTrack()->GetChildTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny, false);
        return tracks.empty() ? nullptr : dynamic_cast<SSeqTrack*>(tracks.front().get());
    }

    /** Places a block of the sound over [start, end) on the first audio track. */
    SElementPtr Place(SSoundFile* sound, double start, double end)
    {
        auto block = SSeqElementBlock::Make(SRangeTime(0.0, end - start), sound);
        AudioTrack(*m_pProject)->AddElement(block, start);
        Flush();
        return block;
    }

    SFileSpec Target(const std::string& name) const { return SFileSpec::FromNativePath((Root() / "out" / name).string()); }

    std::unique_ptr<SProjectData> m_pProject;
    std::shared_ptr<SToneEngineFactory> m_Engines;
};

} // namespace exporttest
