// Shared by the cue-sheet report's tests: the library tests' environment with the synthetic
// catalogue open (cue 101 "Morning Light" has two composers and a publisher), a project whose
// audio track holds clips of sound files made for the test, the documents folder in the test's
// tree, and the viewers that would open the result recorded instead.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/system/SLocation.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/SyntheticCatalogue.h"
#include "library/manager/SLibraryMgr.h"
#include "platform/process/AppLauncher.h"
#include "platform/process/UrlOpener.h"
#include "project/document/SProjectData.h"
#include "project/report/SReportControllerBase.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/BroadcastFixture.h"
#include "ui/dialogs/SMessageDialog.h"

namespace report
{
namespace fs = std::filesystem;

/** An audio-file clip that plays nothing: all the report reads is its place and its file. */
class ReportClip : public SElementBase
{
public:
    explicit ReportClip(double length)
    {
        SetDuration(length);
        SetLength(length);
    }
    SElementPtr MakeCopy() const override
    {
        auto copy = std::make_shared<ReportClip>(GetDuration().GetSeconds());
        copy->Copy(*this);
        return copy;
    }
    eElementType GetType() const override { return eElementFile; }
};

/** Records what would be opened, and whether a viewer accepted it. */
class RecordingUrlOpener : public platform::UrlOpener
{
public:
    explicit RecordingUrlOpener(std::vector<std::string>& opened) : m_Opened(opened) {}
    bool Open(const std::string& address) override
    {
        m_Opened.push_back(address);
        return true;
    }

private:
    std::vector<std::string>& m_Opened;
};

class ReportTest : public BroadcastFixture
{
protected:
    void SetUp() override
    {
        m_Environment = std::make_unique<fixture::LibraryEnvironment>();
        fixture::SyntheticCatalogue::Write(m_Environment->Libraries() / "Catalogue.twdb");
        ASSERT_TRUE(SLibraryMgr::Get()->Initialize());
        SXMLDatabase::InitializeXMLFramework();
        fs::create_directories(Documents());
        SLocation::Get()->SetFolder(eDocumentsFolder, SFileSpec::FromNativePath(Documents().string(), true));
        auto launcher = std::make_unique<platform::MemoryAppLauncher>();
        launcher->accept = false; // no viewer configured: the desktop's opener takes it
        m_Launcher = launcher.get();
        platform::SetAppLauncher(std::move(launcher));
        platform::SetUrlOpener(std::make_unique<RecordingUrlOpener>(m_Opened));
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Boxes.push_back(box.GetMessageText().toStdString());
            return 1;
        });

        m_MorningLight = SoundFile("Morning Light", 101);
        m_NightDrive = SoundFile("Night Drive", 102);
        m_Project = std::make_unique<SProjectData>();
    }

    void TearDown() override
    {
        m_Project.reset();
        m_MorningLight.reset();
        m_NightDrive.reset();
        SMessageDialog::SetAnswerer(nullptr);
        platform::SetUrlOpener(nullptr);
        platform::SetAppLauncher(nullptr);
        SXMLDatabase::TerminateXMLFramework();
        SLibraryMgr::Destroy();
        m_Environment.reset();
    }

    fs::path Documents() const { return m_Environment->Root() / "Documents" / "Tunewright"; }

    static std::shared_ptr<SSoundFile> SoundFile(const char* name, long cueId)
    {
        auto file = std::make_shared<SSoundFile>();
        file->SetDisplayName(FromUtf8(name));
        file->SetCueID(cueId);
        return file;
    }

    /** The project's audio track. */
    SSeqTrackEdit* AudioTrack() const
    {
        SSeqTrack::TrackList tracks;
        m_Project->GetTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny);
        return tracks.empty() ? nullptr : dynamic_cast<SSeqTrackEdit*>(tracks.front().get());
    }

    /** A clip of the file (none for null) at start on the track. */
    static void Place(SSeqTrackEdit* track, SSoundFile* file, double start, double length)
    {
        auto clip = std::make_shared<ReportClip>(length);
        if (file != nullptr)
            clip->SetSourceFile(file);
        track->AddElement(clip, STime(start));
    }

    /**
        Three contiguous clips of "Morning Light" (0-10, 10-20, 20-30), a gap of 0.1 s, a fourth
        (30.1-40), then "Night Drive" right after (40-45) and a clip without a file (50-52).
    */
    void BuildCueSheetProject()
    {
        SSeqTrackEdit* track = AudioTrack();
        ASSERT_NE(track, nullptr);
        Place(track, m_MorningLight.get(), 0.0, 10.0);
        Place(track, m_MorningLight.get(), 10.0, 10.0);
        Place(track, m_MorningLight.get(), 20.0, 10.0);
        Place(track, m_MorningLight.get(), 30.1, 9.9);
        Place(track, m_NightDrive.get(), 40.0, 5.0);
        Place(track, nullptr, 50.0, 2.0);
        SBroadcast::Get()->BroadcastAllWaiting();
    }

    static std::string Read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<fixture::LibraryEnvironment> m_Environment;
    std::shared_ptr<SSoundFile> m_MorningLight;
    std::shared_ptr<SSoundFile> m_NightDrive;
    std::unique_ptr<SProjectData> m_Project;
    platform::MemoryAppLauncher* m_Launcher = nullptr;
    std::vector<std::string> m_Opened;
    std::vector<std::string> m_Boxes;
};

/** The report without a dialog: it produces the type it was given. */
class FixedReport : public SReportControllerBase
{
public:
    explicit FixedReport(int type) : m_Type(type) {}
    int ShowProjectPropsDlg(SProjectData*) override { return m_Type; }

private:
    int m_Type;
};
} // namespace report
