// A timeline document's export and report requests, and the import of a video's sound: where
// the file goes (the project's name, an untitled project's tab or video, made unique), the
// question over an existing file answered each way, the save panel, a failed extraction that
// leaves an older file as it was, the locked track at the top and its removal at the close.
#include "app/commands/CommandFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/SImportAudioQuestion.h"
#include "app/controllers/SDocumentData.h"
#include "app/shell/controller/SApplicationController.h"
#include "engine/video/VideoFixture.h"
#include "foundation/system/SLocation.h"
#include "project/exporter/SExportController.h"
#include "project/report/SReportController.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

namespace
{
/** The application's export settings without the rest of the shell. */
class SettingsOnly : public SApplicationController
{
public:
    // Registers this object as the application instance, so that the export finds its settings
    // here.
    SettingsOnly() { s_pInstance = this; }
    void OnPeriodicalTimerAction() override {}
    SShellProjectCalls* GetNewProject(SProjectData*) override { return nullptr; }
    SShellProjectCalls* OpenProject(const SFileSpec&) override { return nullptr; }
};

// A document with its controllers and whatever tracks Initialize gives it. Those tracks are kept,
// so tests compare the number of children with an earlier count instead of a fixed one. The
// project comes before the controller that is built with its address.
struct QVRCommandControllerExportDocument
{
    QVRCommandControllerExportDocument() : controller(&project)
    {
        controller.Initialize();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
    }
    SDocumentData project;
    SQVRProjectController controller;
    SQVRCommandController* command = nullptr;
};

// Reads the raw bytes, so two results can be compared to tell whether a file was rewritten. A file
// that can't be opened gives an empty string.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/** The root's first child when it is the track of the video's sound, else null. */
SSeqTrack* VideoSoundTrack(SProjectData& project)
{
    // The empty test has to come before front(). Looking at the first child alone means a sound
    // track further down counts as missing, which is how the tests check that the import puts it
    // at the top.
    const auto& children = project.GetRootTrack()->GetChildTrackList();
    if (children.empty() ||
        static_cast<unsigned long>(children.front()->GetUsage()) != SQVRCommandController::kVideoSoundUsage)
        return nullptr;
    return dynamic_cast<SSeqTrack*>(children.front().get());
}

// Runs imports without a user: the documents folder points into the test's own tree, and answerers
// stand in for message boxes and dialogs while recording what was asked. A test sets m_Answer
// first, runs the command, then reads m_Shown and m_Dialogs.
class VideoSoundTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Must be read before the next line replaces it; TearDown puts it back.
        m_SavedDocuments = SLocation::Get()->GetFolder(eDocumentsFolder);
        ASSERT_TRUE(SLocation::Get()->SetFolder(eDocumentsFolder, m_Tree.Spec("Documents/Tunewright", true)));
        // Every message box is recorded and answered with 1. In the save panel test that answer
        // lets the replacing of an existing file go on to the extraction.
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Shown.push_back(box.GetMessageText().toStdString());
            return 1;
        });
        // Only the question about an existing audio file gets the test's chosen answer. Any other
        // dialog is noted as "other" and answered with 0, which the report test relies on as a
        // cancel.
        SCrossPlatformDlg::SetAnswerer([this](juce::Component& content) {
            auto* question = dynamic_cast<SImportAudioQuestion*>(&content);
            if (question == nullptr)
            {
                m_Dialogs.push_back("other");
                return 0;
            }
            m_Dialogs.push_back(question->GetMessageText().toStdString());
            return static_cast<int>(m_Answer);
        });
    }
    void TearDown() override
    {
        // The answerers hold a pointer to this fixture, so they have to go before it does.
        SCrossPlatformDlg::SetAnswerer(nullptr);
        SFileChooser::SetAnswerer(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::Destroy();
        SImage::Destroy();
        // Restored only when there was a folder to save in the first place.
        if (m_SavedDocuments.IsValid())
            SLocation::Get()->SetFolder(eDocumentsFolder, m_SavedDocuments);
        CommandTest::TearDown();
    }

    /** The folder the sound goes into without the panel. */
    std::string AudioFolder() const { return m_Tree.Path("Documents/Tunewright/Cuesmith Pro"); }

    // With true the import goes straight to the audio folder; with false it opens the save panel.
    // The setting is static and not part of the fixture, so a test that imports chooses it
    // explicitly.
    static void AskNoMore(bool dontAsk)
    {
        SMessageDialogBase::SetDontShow(SMessageDialogBase::kTellVideoAudioLocation, dontAsk);
    }

    SFileSpec m_SavedDocuments;
    // Cancel by default, so a question that a test did not prepare for cannot overwrite a file.
    SImportAudioQuestion::eAnswer m_Answer = SImportAudioQuestion::kCancel;
    std::vector<std::string> m_Shown;
    std::vector<std::string> m_Dialogs;
};

// A project saved as "Film.seq" sends its video's sound to "Film.aiff", where each row has first
// put an older file. The length of the placed sound, 2 s or 10 s, tells which file the track
// plays, and the comparison of bytes tells whether the old one was replaced.
TEST_F(VideoSoundTest, AnExistingFileIsUsedOverwrittenOrTheImportCancelled)
{
    const VideoFiles& videos = VideoFiles::Get();
    AskNoMore(true);
    struct Row
    {
        const char* name;
        SImportAudioQuestion::eAnswer answer;
        bool imported;
        double length; ///< of the placed sound: the old file's 2 s, the video's 10 s
        bool replaced;
    };
    const std::vector<Row> rows = {
        {"use the existing file", SImportAudioQuestion::kUseExisting, true, 2.0, false},
        {"overwrite it", SImportAudioQuestion::kOverwrite, true, 10.0, true},
        {"cancel", SImportAudioQuestion::kCancel, false, 0.0, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The fixture lives through all rows, so the record of the previous one has to be cleared
        // for the count of one question to hold.
        m_Dialogs.clear();
        m_Answer = row.answer;
        const std::string audio = AudioFolder() + "/Film.aiff";
        std::filesystem::create_directories(AudioFolder());
        // 96000 frames at 48000 per second make the old file's 2 seconds.
        ASSERT_TRUE(WriteAudioFile(audio, AudioFileKind::Wav, 48000.0, 2, 48000 * 2, SineSignal(48000.0, 330.0)));
        const std::string old = Contents(audio);
        {
            // The inner block closes the document before the check on the sound file manager that
            // follows it.
            QVRCommandControllerExportDocument document;
            // Saving gives the project the name from which the audio file's name is taken.
            ASSERT_EQ(document.project.Save(m_Tree.Spec("Film.seq"), false, nullptr, nullptr), 0);
            Flush();
            // Counted before the import, so that a cancelled one can be shown to add no track.
            const size_t children = document.project.GetRootTrack()->GetChildTrackList().size();
            EXPECT_EQ(document.command->ImportVideosAudioIntoCurrentProject(SFileSpec::FromNativePath(videos.mov)),
                      row.imported);
            Flush();
            ASSERT_EQ(m_Dialogs.size(), 1U);
            EXPECT_EQ(m_Dialogs.front(), "'" + audio + "' already exists. Use existing audio file or overwrite?");
            EXPECT_EQ(Contents(audio) != old, row.replaced);
            EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), 0) << "not an undo step";
            if (!row.imported)
            {
                EXPECT_EQ(document.project.GetRootTrack()->GetChildTrackList().size(), children);
                EXPECT_EQ(VideoSoundTrack(document.project), nullptr);
                // Leaves the row here: without a track there is nothing further to check. The
                // document still closes on the way out.
                continue;
            }
            SSeqTrack* track = VideoSoundTrack(document.project);
            ASSERT_NE(track, nullptr) << "the video's sound is the top track";
            EXPECT_TRUE(track->IsLocked());
            ASSERT_EQ(track->GetElementList().size(), 1U);
            const SElementPtr& element = track->GetElementList().front();
            EXPECT_NEAR(element->GetStart().GetSeconds(), 0.0, 1e-5);
            // The tolerance of 0.05 s allows for a small difference in the extracted length and is
            // still far from confusing 2 s with 10 s.
            EXPECT_NEAR(element->GetEnd().GetSeconds(), row.length, 0.05);
            EXPECT_FALSE(element->IsSelected());
            SSoundFile* file = element->GetSourceFile();
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(file->GetFile(), SFileSpec::FromNativePath(audio));
            EXPECT_TRUE(file->HasUsageFlag(SSoundFileFlags::eProjectFile)) << "shown in the bin";
        }
        // The document's close took the track and the file's bin usage with it.
        EXPECT_EQ(SSoundFileMgr::Get()->GetSoundFile(SFileSpec::FromNativePath(audio)), nullptr);
        // The next row writes another file to the same path, so it must not meet a manager that
        // still knows the old one.
        SSoundFileMgr::Destroy();
    }
}

// The destination is chosen from the title, or from the video's name when the title is empty. A
// name already on disk gets a number starting at 2, and a slash in the title becomes a dash so
// that it can't act as a folder.
TEST_F(VideoSoundTest, AnUntitledProjectsSoundIsNamedAfterItsTabOrItsVideoAndNeverTakesAnExistingName)
{
    // No file is made at this path here; the rows only need its name.
    const SFileSpec video = SFileSpec::FromNativePath(m_Tree.Path("Rushes/Day 2.mov"));
    // One document serves all rows: the second and third titles are refused because of the files
    // on disk left by the rows before them.
    QVRCommandControllerExportDocument document;
    struct Row
    {
        const char* name;
        const char16_t* title;
        const char* file;
    };
    const std::vector<Row> rows = {
        {"the tab's title", u"Scene 4", "Scene 4.aiff"},
        {"a title already used gets a number", u"Scene 4", "Scene 4 2.aiff"},
        {"and the next one", u"Scene 4", "Scene 4 3.aiff"},
        {"no title: the video's name", u"", "Day 2.aiff"},
        {"a title with a path separator", u"Act 1/Scene 2", "Act 1-Scene 2.aiff"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const SFileSpec destination = document.command->VideoAudioDestination(video, SString(row.title));
        ASSERT_TRUE(destination.IsValid());
        EXPECT_EQ(destination.GetNativePath(), AudioFolder() + "/" + row.file);
        // The next row finds this name taken.
        std::ofstream(destination.GetNativePath()) << "taken";
    }
}

// Three imports run in turn against one document: the panel cancelled, a video without sound, and
// a video with sound. The first two must leave no track, so the last one starts from an untouched
// document.
TEST_F(VideoSoundTest, TheSavePanelNamesTheFileAndAFailedExtractionLeavesAnOlderFileAsItWas)
{
    const VideoFiles& videos = VideoFiles::Get();
    AskNoMore(false);
    const std::string chosen = m_Tree.Path("Chosen/Sound.aiff");
    std::filesystem::create_directories(m_Tree.Path("Chosen"));
    std::vector<std::string> proposed;
    bool cancel = false;
    // The flag is captured by reference, which lets the steps below switch between cancelling and
    // choosing. An empty list of files stands for a cancelled panel.
    SFileChooser::SetAnswerer([&](const SFilePanelRequest& request) {
        proposed.push_back(request.fileName.toStdString());
        juce::Array<juce::File> files;
        if (!cancel)
            files.add(juce::File(juce::String(chosen)));
        return files;
    });
    QVRCommandControllerExportDocument document;

    // Cancelled: nothing.
    cancel = true;
    EXPECT_FALSE(document.command->ImportVideosAudioIntoCurrentProject(SFileSpec::FromNativePath(videos.mov),
                                                                       SString(u"Scene 9")));
    ASSERT_EQ(proposed.size(), 1U);
    EXPECT_EQ(proposed.front(), "Scene 9") << "an untitled project proposes its tab's name";
    EXPECT_EQ(VideoSoundTrack(document.project), nullptr);

    // A video without sound: the message, no track, and the file there before is untouched.
    cancel = false;
    // Something has to be at the chosen path, or the failed extraction could not show that it
    // spares an existing file.
    std::ofstream(chosen) << "an older file";
    EXPECT_FALSE(document.command->ImportVideosAudioIntoCurrentProject(SFileSpec::FromNativePath(videos.silent)));
    // The panel asked whether to replace the file there, then the extraction's failure shows.
    ASSERT_EQ(m_Shown.size(), 2U);
    EXPECT_EQ(m_Shown.back(), "EXPORT_EXTRACT_AUDIO_FAILED") << m_Shown.front();
    // The target may be replaced only once the extraction has succeeded; writing into it directly
    // would already have lost the older file.
    EXPECT_EQ(Contents(chosen), "an older file");
    EXPECT_EQ(VideoSoundTrack(document.project), nullptr);
    EXPECT_EQ(m_Dialogs.size(), 0U) << "the panel asked already; no second question";

    // The chosen file takes the video's sound.
    ASSERT_TRUE(document.command->ImportVideosAudioIntoCurrentProject(SFileSpec::FromNativePath(videos.mov)));
    Flush();
    SSeqTrack* track = VideoSoundTrack(document.project);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetElementList().size(), 1U);
    // The track must play the file chosen in the panel, not one in the default audio folder.
    EXPECT_EQ(track->GetElementList().front()->GetSourceFile()->GetFile(), SFileSpec::FromNativePath(chosen));
    EXPECT_NE(Contents(chosen), "an older file");
}

// Two tracks carry the usage of a video's sound, one at the top and one at the end. Removing must
// take the top one with its elements and its file in the bin, and leave the other in place.
TEST_F(VideoSoundTest, OnlyTheFirstTrackOfTheVideosSoundIsRemoved)
{
    QVRCommandControllerExportDocument document;
    SProjectData& project = document.project;
    // The constant is no value of the track's enum type, hence the cast; VideoSoundTrack casts the
    // other way to compare.
    auto first = std::make_shared<SSeqTrack>(static_cast<SSeqTrackBase::eTrackUsage>(SQVRCommandController::kVideoSoundUsage));
    auto second = std::make_shared<SSeqTrack>(static_cast<SSeqTrackBase::eTrackUsage>(SQVRCommandController::kVideoSoundUsage));
    project.GetRootTrack()->AddChildTrack(first, 0);
    project.GetRootTrack()->AddChildTrack(second, SSeqTrack::kAppend);
    Place(*first, 0.0);
    // The fixture's own file object is not the manager's. The file is imported by its path, and
    // the element is then pointed at the manager's object, so that removing the track has a
    // registered file to close.
    SSoundFileMgr::Get()->ImportSpec(m_File.GetFile(), true);
    SSoundFile* registered = SSoundFileMgr::Get()->GetSoundFile(m_File.GetFile());
    ASSERT_NE(registered, nullptr);
    first->GetElementList().front()->SetSourceFile(registered);
    // Marks the file as one of the project's, the same flag that an import leaves on its sound.
    SSoundFileMgr::Get()->SetSoundFileUsage(*registered, SSoundFileFlags(SSoundFileFlags::eProjectFile));
    Flush();
    // The weak pointer watches the track without owning it. The local owner must be released as
    // well, or the track would survive its removal and the check below would fail.
    const std::weak_ptr<SSeqTrack> removed = first;
    first.reset();
    const size_t children = project.GetRootTrack()->GetChildTrackList().size();
    EXPECT_TRUE(document.command->removeVideoSoundFile());
    Flush();
    const auto& after = project.GetRootTrack()->GetChildTrackList();
    EXPECT_EQ(after.size(), children - 1);
    EXPECT_TRUE(removed.expired()) << "the track went with its elements";
    EXPECT_TRUE(std::find(after.begin(), after.end(), second) != after.end()) << "only the first is handled";
    EXPECT_EQ(SSoundFileMgr::Get()->GetSoundFile(m_File.GetFile()), nullptr) << "the bin closed its file";
    // A repeated call still reports success.
    EXPECT_TRUE(document.command->removeVideoSoundFile());
}

// The three requests are disabled while the document has no elements and enabled once one clip is
// placed. After that, hooks in place of the dialogs write down who was asked, and the list shows
// the order in which the requests pass through.
TEST_F(VideoSoundTest, ExportAndReportGoThroughTheirControllersOnceThereIsMusic)
{
    // Declared before the document, so the settings outlive the controllers that use them.
    SettingsOnly application;
    QVRCommandControllerExportDocument document;
    document.command->DeleteAllAudioTracks();
    Flush();
    EXPECT_FALSE(document.command->IsEnabledExport());
    EXPECT_FALSE(document.command->IsEnabledExportCutVideo());
    EXPECT_FALSE(document.command->IsEnabledReport());
    SSeqTrack* track = Named(document.project, u"A");
    Place(*track, 1.0);
    Flush();
    EXPECT_TRUE(document.command->IsEnabledExport());
    EXPECT_TRUE(document.command->IsEnabledExportCutVideo());
    EXPECT_TRUE(document.command->IsEnabledReport());

    std::vector<std::string> asked;
    // The export without its dialog asks for its file, and is cancelled there.
    SFileChooser::SetAnswerer([&](const SFilePanelRequest&) {
        // Recording the panel shows how far an export got; returning no file cancels it there.
        asked.push_back("panel");
        return juce::Array<juce::File>();
    });
    // The entry holds the operation and the dialog flag as the controller hands them over.
    // Returning false means the dialog was cancelled.
    SExportController::SetExportDialog([&](const SExportDialogRequest& request) {
        asked.push_back("export " + std::to_string(request.settings->m_eOperation) +
                        (request.settings->m_bNoDialog ? " no dialog" : " dialog"));
        return false;
    });
    SExportController::SetCutVideoDialog([&](const SExportDialogRequest& request) {
        asked.push_back("cut video " + std::to_string(request.settings->m_eOperation));
        return false;
    });
    // Playback must be running first, or finding it stopped after the export would prove nothing.
    ASSERT_TRUE(document.controller.GetSoundController()->Play(false));
    EXPECT_FALSE(document.command->Export(eExportInteractive, false)) << "the dialog was cancelled";
    EXPECT_FALSE(document.command->IsPlaying()) << "playback stops first";
    document.command->ExportCutVideo(eExportInteractive, false);
    // No "panel" entry: a cancelled dialog ends the export before a file is asked for.
    EXPECT_EQ(asked, (std::vector<std::string>{"export 0 dialog", "cut video 0"}));
    // The flag goes into the application's settings with the operation.
    EXPECT_FALSE(document.command->Export(eExportInteractive, true));
    EXPECT_TRUE(application.GetExportSettings()->m_bNoDialog);
    // With the flag set, the export skips its dialog and goes directly to the file panel.
    EXPECT_EQ(asked, (std::vector<std::string>{"export 0 dialog", "cut video 0", "panel"})) << "no dialog asked for";
    // The hooks hold references to the local list, so they are taken out before it goes out of
    // scope.
    SExportController::SetExportDialog(nullptr);
    SExportController::SetCutVideoDialog(nullptr);

    // The report's dialog opens for this project; cancelled, no report.
    EXPECT_FALSE(document.command->OnReport(SString(u"Film")));
    // The report's dialog is not the audio question, so the fixture's answerer noted it as "other"
    // and cancelled it.
    EXPECT_EQ(m_Dialogs, (std::vector<std::string>{"other"}));
}
} // namespace
