// A timeline document's reference video set and removed through its commands: each change one
// undo step that takes the file, its range and its markers back and forth, and a file the
// player cannot open refused without any change.
#include "app/commands/CommandFixture.h"

#include <fstream>
#include <string>

#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRUndoController.h"
#include "app/controllers/SSoundController.h"
#include "engine/video/VideoFixture.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectData.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
using CommandVideoTest = CommandTest;

/** A test picture of the length written by ffmpeg at the path; false where the tool cannot write one. */
bool CommandVideoMovie(const std::string& movie, int seconds)
{
    return MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=" + std::to_string(seconds) + ":size=64x48:rate=25",
                           "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", movie},
                          movie);
}

/** The component that hosts the video's view while a test runs. */
struct CommandVideoHost
{
    CommandVideoHost()
    {
        parent.setSize(64, 48);
        SSoundController::SetVideoComponent(&parent);
    }
    ~CommandVideoHost() { SSoundController::SetVideoComponent(nullptr); }
    juce::Component parent;
};

/** The project's video as text: its file's name, its range and the times of the music in and out markers. */
std::string CommandVideoState(const SProjectData& project)
{
    const SFileSpec& video = project.GetRefVideo();
    if (!video.IsValid())
        return "none";
    const SRangeTime& range = project.GetRefVideoRange();
    std::string text = video.GetJuceFile().getFileName().toStdString() + " " +
                       juce::String(range.GetStart().GetSeconds(), 1).toStdString() + "-" +
                       juce::String(range.GetEnd().GetSeconds(), 1).toStdString();
    if (const SSeqTrackEdit* markers = project.GetMasterMarkerTrack())
        for (const auto& element : markers->GetElementList())
            if (const auto* marker = dynamic_cast<const SElementMarker*>(element.get()))
                if (marker->GetMarkerType() == SElementMarker::eMarkerMusicIn ||
                    marker->GetMarkerType() == SElementMarker::eMarkerMusicOut)
                    text += " @" + juce::String(marker->GetStart().GetSeconds(), 1).toStdString();
    return text;
}
} // namespace

TEST_F(CommandVideoTest, SettingAndRemovingTheVideoAreOneUndoStepEachAndAFileThePlayerRefusesChangesNothing)
{
    const std::string three = m_Tree.Path("three.mp4");
    const std::string two = m_Tree.Path("two.mp4");
    if (!CommandVideoMovie(three, 3) || !CommandVideoMovie(two, 2))
        GTEST_SKIP() << "the ffmpeg tool cannot write a test video here";
    {
        std::ofstream broken(m_Tree.Path("broken.mp4"));
        broken << "no video in here";
    }
    const CommandVideoHost host;

    SDocumentData project;
    Place(*AddTrack(project), 0.0);
    project.SetLeftEdgeOffset(STime(1.0));
    Flush();
    SQVRProjectController controller(&project);
    controller.Initialize();
    auto* command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
    ASSERT_NE(command, nullptr);
    SJuceSoundEngine& engine = *controller.GetSoundController()->GetSoundEngine();
    SQVRUndoController& undo = controller.GetUndoController();

    enum class Step
    {
        kSet,
        kRemove,
        kUndo,
        kRedo
    };
    const struct
    {
        Step step;
        const char* file; // for kSet
        bool answer;
        const char* state;
        long undos;
        const char* player; // the file the player holds, "" for none
    } steps[] = {
        {Step::kSet, "three.mp4", true, "three.mp4 1.0-4.0 @1.0 @4.0", 1, "three.mp4"},
        {Step::kSet, "broken.mp4", false, "three.mp4 1.0-4.0 @1.0 @4.0", 1, "three.mp4"},
        {Step::kSet, "two.mp4", true, "two.mp4 1.0-3.0 @1.0 @3.0", 2, "two.mp4"},
        {Step::kSet, "two.mp4", true, "two.mp4 1.0-3.0 @1.0 @3.0", 2, "two.mp4"},
        {Step::kRemove, nullptr, true, "none", 3, "two.mp4"},
        {Step::kRemove, nullptr, false, "none", 3, "two.mp4"},
        {Step::kUndo, nullptr, true, "two.mp4 1.0-3.0 @1.0 @3.0", 2, "two.mp4"},
        {Step::kUndo, nullptr, true, "three.mp4 1.0-4.0 @1.0 @4.0", 1, "two.mp4"},
        {Step::kUndo, nullptr, true, "none", 0, "two.mp4"},
        {Step::kRedo, nullptr, true, "three.mp4 1.0-4.0 @1.0 @4.0", 1, "two.mp4"},
    };
    int row = 0;
    for (const auto& s : steps)
    {
        bool answer = false;
        switch (s.step)
        {
        case Step::kSet: answer = command->SetReferenceVideo(m_Tree.Spec(s.file)); break;
        case Step::kRemove: answer = command->RemoveReferenceVideo(); break;
        case Step::kUndo: answer = command->Undo(); break;
        case Step::kRedo: answer = command->Redo(); break;
        }
        Flush();
        EXPECT_EQ(answer, s.answer) << row;
        EXPECT_EQ(CommandVideoState(project), s.state) << row;
        EXPECT_EQ(undo.GetUndoCount(), s.undos) << row;
        // The commands load the player only to try a new file; a refused one leaves it on the video it had.
        EXPECT_EQ(engine.GetVideoFile().GetJuceFile().getFileName().toStdString(), std::string(s.player)) << row;
        ++row;
    }
    SString text;
    ASSERT_TRUE(undo.CanRedo(&text));
    EXPECT_EQ(text.GetJuceString(), "Redo UNDO_VIDEO_SET");
}
