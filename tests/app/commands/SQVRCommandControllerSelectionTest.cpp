// A timeline document's selection commands, nudges, playhead skips, undo bracket, loop and
// the two dialogs: nudges at 25 frames per second clamped at 0 with the steps they leave,
// a click into a multiple selection keeping it, the skips against snap points playing and
// stopped, message 31 around an undo and a redo, and the offset from the settings dialog.
#include "app/commands/CommandFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRViewController.h"
#include "app/controllers/ViewPaneFakes.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "foundation/time/STimeParser.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/markers/SElementMarker.h"
#include "ui/dialogs/SGoToDlg.h"
#include "ui/dialogs/SJuceProjectSettingsDlg.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SImage.h"

namespace
{
using SelectionCommandsTest = CommandTest;

/** A and B with clips, a marker at 3 s and a volume point at 0.5 s on A; nothing selected. */
struct QVRCommandControllerSelectionScene
{
    // Builds the same starting document for each test: elements at 0.4 s and 2.0 s on A and at 1.0
    // s on B, so starts interleave across the tracks. Many expected values below are worked out
    // from these times, so changing one here means recomputing them.
    explicit QVRCommandControllerSelectionScene(SelectionCommandsTest& test) : controller(&project)
    {
        controller.Initialize();
        // The cast yields null if the controller hands out another command type, and the next line
        // uses the result unchecked.
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        // Clears whatever audio tracks are there first, so A and B are the only ones the tests
        // meet. The row that selects a whole track relies on B being the last child track.
        command->DeleteAllAudioTracks();
        a = CommandTest::Named(project, u"A");
        b = CommandTest::Named(project, u"B");
        // Less than a second from zero on purpose: a one-second nudge back cannot be carried out
        // in full and has to be clamped.
        first = test.Place(*a, 0.4);
        second = test.Place(*a, 2.0);
        other = test.Place(*b, 1.0);
        marker = std::make_shared<SElementMarker>();
        project.GetMasterMarkerTrack()->AddElement(marker, STime(3.0));
        a->GetVolumeTrack()->AddParam(STime(0.5), 0.5f, true);
        // Fetches the point just added, because the tests need a handle on it to select it and
        // read its time.
        point = a->GetVolumeTrack()->GetParam(STime(0.5), SParamTrackBase::eParamAt, true);
        // Delivers the broadcasts still waiting from the setup, so they do not arrive during the
        // first step of a test.
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    // Must stay declared before the controller, which is constructed with its address. Members are
    // destroyed in reverse order, so the document also outlives the controller.
    SDocumentData project;
    SQVRProjectController controller;
    SQVRCommandController* command = nullptr;
    // Plain pointers into the project's tracks. An undo or redo puts new child tracks in, so they
    // must not be used after one.
    SSeqTrack* a = nullptr;
    SSeqTrack* b = nullptr;
    std::shared_ptr<Piece> first, second, other;
    std::shared_ptr<SElementMarker> marker;
    SParamPtr point;
};

// Takes the base element pointer, so it serves clips and markers alike. Volume points are read
// through their own GetStart(false) instead.
double Start(const SElementPtr& element)
{
    return element->GetStart().GetSeconds();
}

/** Sets the frame rate for a scope and puts the old one back. */
struct FrameRate
{
    // The initializer reads the old rate before the body sets the new one. The rate is static
    // state of STimeParser, so without the destructor it would leak into later tests.
    explicit FrameRate(long rate) : old(STimeParser::GetActualFrameRate()) { STimeParser::SetActualFrameRate(rate); }
    ~FrameRate() { STimeParser::SetActualFrameRate(old); }
    long old;
};

// Each row selects something, nudges it and checks the new times, then undoes and redoes the nudge
// and compares the whole project as XML. Elements take precedence over volume points, and markers
// move when no element is selected.
TEST_F(SelectionCommandsTest, NudgesMoveOneKindOfSelectionAndStopAtZero)
{
    // Makes one frame 1/25 = 0.04 s, which the expected values of the frame rows are computed
    // from.
    const FrameRate rate(25);
    struct Row
    {
        const char* name;
        std::function<void(QVRCommandControllerSelectionScene&)> select;
        std::function<bool(SQVRCommandController&)> nudge;
        // Expected answer both of IsNudgeEnabled and of the nudge itself. It also decides whether
        // one undo step or none is left.
        bool moved;
        // May be null, as in the row with nothing selected; the loop tests it before calling.
        std::function<void(QVRCommandControllerSelectionScene&)> check;
    };
    // Moves by a whole second in spite of its name: the marker at 3.0 s ends at 2.0 s. The forward
    // counterpart likewise takes 2.0 s to 3.0 s.
    const auto back = [](SQVRCommandController& c) { return c.NudgeBackHalfSecond(); };
    const std::vector<Row> rows = {
        {"a second back from 0.4 s stops at 0", [](QVRCommandControllerSelectionScene& s) { s.first->SetSelected(true); }, back, true,
         [](QVRCommandControllerSelectionScene& s) {
             // A full second would give 0.4 - 1.0 = -0.6 s, so the start is held at 0.
             EXPECT_NEAR(Start(s.first), 0.0, 1e-9);
             EXPECT_NEAR(s.command->GetPlayheadTime().GetSeconds(), 0.0, 1e-5);
         }},
        {"a frame forward is 1/25 s", [](QVRCommandControllerSelectionScene& s) { s.second->SetSelected(true); },
         [](SQVRCommandController& c) { return c.NudgeForwardFrame(); }, true,
         [](QVRCommandControllerSelectionScene& s) {
             EXPECT_NEAR(Start(s.second), 2.04, 1e-9);
             EXPECT_NEAR(s.command->GetPlayheadTime().GetSeconds(), 2.04, 1e-5);
         }},
        {"a frame back", [](QVRCommandControllerSelectionScene& s) { s.second->SetSelected(true); },
         [](SQVRCommandController& c) { return c.NudgeBackFrame(); }, true,
         [](QVRCommandControllerSelectionScene& s) { EXPECT_NEAR(Start(s.second), 1.96, 1e-9); }},
        {"two tracks move by the same amount, clamped by the earliest",
         [](QVRCommandControllerSelectionScene& s) { s.other->SetSelected(true); s.first->SetSelected(true); }, back, true,
         [](QVRCommandControllerSelectionScene& s) {
             // The earliest element has only 0.4 s of room, so both move by 0.4 s instead of 1 s:
             // 0.4 becomes 0.0 and 1.0 becomes 0.6. Clamping each one separately would put both at
             // 0 and lose the 0.6 s between them.
             EXPECT_NEAR(Start(s.first), 0.0, 1e-9);
             EXPECT_NEAR(Start(s.other), 0.6, 1e-9);
             // The playhead goes to the first listed element's new start.
             const double expected = Start(s.project.GetSelectedElements().front());
             // The order of the selection list is not assumed here: the expected time is 0.0 or
             // 0.6 s, depending on which element is listed first.
             EXPECT_NEAR(s.command->GetPlayheadTime().GetSeconds(), expected, 1e-5);
         }},
        {"elements and a volume point: only the elements",
         [](QVRCommandControllerSelectionScene& s) { s.second->SetSelected(true); s.point->SetSelected(true); },
         [](SQVRCommandController& c) { return c.NudgeForwardHalfSecond(); }, true,
         [](QVRCommandControllerSelectionScene& s) {
             EXPECT_NEAR(Start(s.second), 3.0, 1e-9);
             // The point is still at its 0.5 s although it was selected too, because selected
             // elements win over points.
             EXPECT_NEAR(s.point->GetStart(false).GetSeconds(), 0.5, 1e-9);
         }},
        {"markers when no element is selected", [](QVRCommandControllerSelectionScene& s) { s.marker->SetSelected(true); }, back, true,
         [](QVRCommandControllerSelectionScene& s) {
             EXPECT_NEAR(Start(s.marker), 2.0, 1e-9);
             EXPECT_NEAR(s.command->GetPlayheadTime().GetSeconds(), 2.0, 1e-5);
         }},
        {"volume points alone, the playhead stays", [](QVRCommandControllerSelectionScene& s) { s.point->SetSelected(true); },
         [](SQVRCommandController& c) { return c.NudgeForwardHalfSecond(); }, true,
         [](QVRCommandControllerSelectionScene& s) {
             // The point moves from 0.5 to 1.5 s. The playhead is expected at 0 because, unlike
             // elements and markers, points do not pull it along.
             EXPECT_NEAR(s.point->GetStart(false).GetSeconds(), 1.5, 1e-9);
             EXPECT_NEAR(s.command->GetPlayheadTime().GetSeconds(), 0.0, 1e-5);
         }},
        {"a volume point at 0.5 s a second back stops at 0", [](QVRCommandControllerSelectionScene& s) { s.point->SetSelected(true); }, back, true,
         [](QVRCommandControllerSelectionScene& s) { EXPECT_NEAR(s.point->GetStart(false).GetSeconds(), 0.0, 1e-9); }},
        {"nothing selected", [](QVRCommandControllerSelectionScene&) {}, back, false, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new scene for each row, so the undo count starts at zero and no selection carries
        // over.
        QVRCommandControllerSelectionScene scene(*this);
        row.select(scene);
        Flush();
        ASSERT_EQ(scene.command->IsNudgeEnabled(), row.moved);
        // Taken after the selection and before the nudge, so the comparison after Undo covers just
        // what the nudge changed. Comparing the whole document also catches changes to things the
        // row does not look at.
        const std::string before = Xml(scene.project);
        EXPECT_EQ(row.nudge(*scene.command), row.moved);
        Flush();
        // One step per nudge however many elements moved: the row with elements on two tracks also
        // leaves just one.
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), row.moved ? 1 : 0);
        // Has to run before the Undo below, since the scene's pointers refer to the objects from
        // before a restore.
        if (row.check)
            row.check(scene);
        if (!row.moved)
            continue;
        SString text;
        // CanUndo writes the label of the next undo into the text; the return value is not needed
        // here.
        scene.controller.GetUndoController().CanUndo(&text);
        EXPECT_EQ(Utf8(text), "Undo UNDO_NUDGE");
        const std::string after = Xml(scene.project);
        ASSERT_TRUE(scene.command->Undo());
        EXPECT_EQ(Xml(scene.project), before);
        ASSERT_TRUE(scene.command->Redo());
        EXPECT_EQ(Xml(scene.project), after);
    }
}

// Covers the difference between a nudge that is cut short and one that cannot move at all. The
// first goes 0.4 s back and counts as a step; the following ones have no room left, return false
// and leave the count at 1.
TEST_F(SelectionCommandsTest, ANudgeOfASelectionAlreadyAtZeroLeavesNoStep)
{
    const FrameRate rate(25);
    QVRCommandControllerSelectionScene scene(*this);
    scene.first->SetSelected(true);
    Flush();
    ASSERT_TRUE(scene.command->NudgeBackHalfSecond());
    Flush();
    ASSERT_NEAR(Start(scene.first), 0.0, 1e-9);
    EXPECT_FALSE(scene.command->NudgeBackHalfSecond());
    EXPECT_FALSE(scene.command->NudgeBackFrame());
    Flush();
    EXPECT_NEAR(Start(scene.first), 0.0, 1e-9);
    EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 1);
    // The refusals depend on the direction, not on the element: from 0 it can still go forward,
    // which makes the second step.
    ASSERT_TRUE(scene.command->NudgeForwardFrame()) << "forward still moves";
    EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 2);
}

// Follows one selection through three calls. Clicking a selected element keeps the other elements,
// clicking an unselected one replaces them, and passing false deselects.
TEST_F(SelectionCommandsTest, ClickingIntoAMultipleSelectionKeepsIt)
{
    QVRCommandControllerSelectionScene scene(*this);
    scene.first->SetSelected(true);
    scene.second->SetSelected(true);
    scene.marker->SetSelected(true);
    scene.point->SetSelected(true);
    Flush();
    // The second piece is already selected, so the first keeps its selection too; only the marker
    // and the volume point are dropped.
    scene.command->SelectElement(scene.second, true);
    Flush();
    EXPECT_TRUE(scene.first->IsSelected()) << "an already selected element keeps the selection";
    EXPECT_TRUE(scene.second->IsSelected());
    EXPECT_FALSE(scene.marker->IsSelected()) << "other kinds always go";
    EXPECT_FALSE(scene.point->IsSelected());
    scene.command->SelectElement(scene.other, true);
    Flush();
    EXPECT_FALSE(scene.first->IsSelected()) << "an unselected one replaces the selection";
    EXPECT_FALSE(scene.second->IsSelected());
    EXPECT_TRUE(scene.other->IsSelected());
    // The other piece was the only one selected, so taking it out leaves an empty list.
    scene.command->SelectElement(scene.other, false);
    Flush();
    EXPECT_TRUE(scene.project.GetSelectedElements().empty());
}

TEST_F(SelectionCommandsTest, SelectionCommandsEachLeaveTheirSelection)
{
    struct Row
    {
        const char* name;
        std::function<void(QVRCommandControllerSelectionScene&)> select;
        std::function<void(QVRCommandControllerSelectionScene&)> command;
        // One digit per object in that order, 1 for selected: "11001" means first, second and the
        // volume point.
        const char* selected; ///< first, second, other, marker, point
    };
    // Select all takes the elements of both tracks but drops the marker, hence "11100". Adding an
    // element keeps the first and drops the volume point. Selecting to the end from the first
    // piece reaches the second on A, but not the other at 1.0 s, which lies on B.
    const std::vector<Row> rows = {
        {"select all", [](QVRCommandControllerSelectionScene& s) { s.marker->SetSelected(true); }, [](QVRCommandControllerSelectionScene& s) { s.command->SelectAll(); },
         "11100"},
        {"add to the selection", [](QVRCommandControllerSelectionScene& s) { s.first->SetSelected(true); s.point->SetSelected(true); },
         [](QVRCommandControllerSelectionScene& s) { s.command->AddToSelectionElement(s.other, true); }, "10100"},
        {"toggle", [](QVRCommandControllerSelectionScene& s) { s.first->SetSelected(true); s.second->SetSelected(true); },
         [](QVRCommandControllerSelectionScene& s) { s.command->ToggleSelectionElement(s.first); }, "01000"},
        {"all of a track keeps the others'", [](QVRCommandControllerSelectionScene& s) { s.first->SetSelected(true); },
         [](QVRCommandControllerSelectionScene& s) { s.command->SelectAllElements(s.project.GetRootTrack()->GetChildTrackList().back()); },
         "10100"},
        {"all of a track alone", [](QVRCommandControllerSelectionScene& s) { s.other->SetSelected(true); s.marker->SetSelected(true); },
         [](QVRCommandControllerSelectionScene& s) {
             // The command takes the track list's own pointer type, so the entry for A is found by
             // comparing its raw address.
             for (const auto& child : s.project.GetRootTrack()->GetChildTrackList())
                 if (child.get() == s.a)
                     s.command->SelectAllElementsExclusive(child);
         },
         "11000"},
        {"to the end keeps the other kinds", [](QVRCommandControllerSelectionScene& s) { s.first->SetSelected(true); s.point->SetSelected(true); },
         [](QVRCommandControllerSelectionScene& s) { s.command->SelectToEnd(); }, "11001"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerSelectionScene scene(*this);
        row.select(scene);
        Flush();
        row.command(scene);
        Flush();
        std::string selected;
        // The order here has to match the order of digits in the table.
        for (bool on : {scene.first->IsSelected(), scene.second->IsSelected(), scene.other->IsSelected(),
                        scene.marker->IsSelected(), scene.point->IsSelected()})
            selected += on ? "1" : "0";
        EXPECT_EQ(selected, row.selected);
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 0) << "selection is no step";
    }

    QVRCommandControllerSelectionScene scene(*this);
    EXPECT_FALSE(scene.command->IsEnabledSelectToEnd()) << "nothing selected";
    scene.first->SetSelected(true);
    Flush();
    // With the first piece selected at 0.4 s, the unselected second one follows at 2.0 s, so there
    // is something to extend to. Selecting that as well, below, disables the command again.
    EXPECT_TRUE(scene.command->IsEnabledSelectToEnd());
    EXPECT_TRUE(scene.command->IsEnabledDeselectAll());
    scene.second->SetSelected(true);
    Flush();
    EXPECT_FALSE(scene.command->IsEnabledSelectToEnd()) << "nothing unselected follows";
}

/** A message-31 listener: the statuses it heard and whether the restore had happened by then. */
class UndoStatusRecorder : public SProjectMessageListener
{
public:
    // Takes a callback instead of a fixed value, so the document is read at the moment each
    // message arrives.
    explicit UndoStatusRecorder(std::function<std::string()> state) : m_State(std::move(state)) {}
    bool OnUndoRedoStatus(SProjectController*, unsigned long status) override
    {
        // Joins the status to the state seen with it: "1:3" is status 1 heard while the element
        // still starts at 3 s.
        heard.push_back(std::to_string(status) + ":" + m_State());
        return true;
    }
    std::vector<std::string> heard;

private:
    std::function<std::string()> m_State;
};

// Nudges the second piece from 2 to 3 s, then records each status together with its start. That
// start tells whether the document had already been restored when the message went out.
TEST_F(SelectionCommandsTest, UndoAndRedoSendStatusOneBeforeAndZeroAfterTheRestore)
{
    QVRCommandControllerSelectionScene scene(*this);
    scene.second->SetSelected(true);
    Flush();
    ASSERT_TRUE(scene.command->NudgeForwardHalfSecond());
    Flush();
    // The restore puts new child tracks in: A is looked up afresh each time.
    UndoStatusRecorder recorder([&scene] {
        // Element 1 of A is the second piece, counting from zero. Its start is cut to whole
        // seconds, which is enough to tell 2 from 3.
        for (const auto& child : scene.project.GetRootTrack()->GetChildTrackList())
            if (auto* track = dynamic_cast<SSeqTrack*>(child.get()); track != nullptr && Utf8(track->GetName()) == "A")
                return std::to_string(static_cast<int>(Start(track->GetElement(1))));
        // Spelled out as std::string because all returns of the lambda must have the same type.
        return std::string("none");
    });
    ASSERT_TRUE(scene.command->IsEnabledUndo(nullptr));
    ASSERT_TRUE(scene.command->Undo());
    ASSERT_TRUE(scene.command->Redo());
    // Undo sends 1 while the start is still 3 s and 0 once it is back at 2 s. Redo sends 1 at 2 s
    // and 0 at 3 s.
    const std::vector<std::string> expected = {"1:3", "0:2", "1:2", "0:3"};
    EXPECT_EQ(recorder.heard, expected);
    SString text;
    // The redo has put the nudge back on the undo side, so undo is offered again and redo is not.
    EXPECT_TRUE(scene.command->IsEnabledUndo(&text));
    EXPECT_EQ(Utf8(text), "Undo UNDO_NUDGE");
    EXPECT_FALSE(scene.command->IsEnabledRedo(&text));
}

/** A document on a device whose gate stays shut: playback runs and never advances. */
class HeldPlaybackTest : public SelectionCommandsTest
{
protected:
    void SetUp() override
    {
        SelectionCommandsTest::SetUp();
        CVirtualDeviceConfig device = VirtualDevice("Held Device");
        device.realTime = false;
        device.gate = [] { return false; };
        // Done before the test body builds its scene, so the controller created there finds this
        // device list.
        CVirtualAudioIODeviceType::setDevices({device});
    }
};

// Puts the playhead at a known time, skips once and checks where it lands and that playback was
// left running or stopped as before.
TEST_F(HeldPlaybackTest, SkipsGoToSnapPointsAndOnPastOneJustLeftWhilePlaying)
{
    struct Row
    {
        const char* name;
        std::vector<double> snaps;
        double from;
        bool playing;
        bool forward;
        double to;
    };
    // From 1.0 s the point at 1.05 is only 0.05 s ahead and is passed over in favour of 1.5. Going
    // back while playing, a point left 0.5 s ago is skipped but one left 1 s ago is not; the rows
    // do not pin the exact limit between the two. While stopped, 2.5 s goes back to 2.0.
    const std::vector<Row> rows = {
        {"forward with no point ahead goes 10 s on", {0.5}, 1.0, false, true, 11.0},
        {"forward to the next point beyond 0.1 s", {1.05, 1.5}, 1.0, false, true, 1.5},
        {"back with no point behind goes to 0", {}, 1.0, false, false, 0.0},
        {"back while stopped goes to the point", {1.0, 2.0}, 2.5, false, false, 2.0},
        {"back while playing 0.5 s after a point goes to the one before", {1.0, 2.0}, 2.5, true, false, 1.0},
        {"back while playing 0.5 s after the only point goes to 0", {2.0}, 2.5, true, false, 0.0},
        {"back while playing 1 s after a point stays on it", {1.0, 2.0}, 3.0, true, false, 2.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerSelectionScene scene(*this);
        Place(*scene.b, 20.0); // playback has room to run
        Flush();
        SSnapMgr& snaps = scene.controller.GetSnapMgr();
        // Registers 7 as a global source of snap points; the points below are added under the same
        // number.
        snaps.Register(kSnapGlobal, 7);
        for (double t : row.snaps)
            snaps.Add(7, SSnapItem{0, 0, STime(t)});
        SSoundController& sound = *scene.controller.GetSoundController();
        ASSERT_NE(sound.GetSoundEngine(), nullptr);
        // Set before playback starts. The shut gate keeps the position there, so the distance to
        // each snap point is exactly the one in the row.
        sound.SetTime(STime(row.from), true);
        if (row.playing)
        {
            ASSERT_TRUE(sound.Play(false));
        }
        ASSERT_TRUE(row.forward ? scene.command->MovePlayheadForwardSkip() : scene.command->MovePlayheadBackSkip());
        EXPECT_NEAR(sound.GetTime().GetSeconds(), row.to, 1e-3);
        EXPECT_EQ(sound.IsPlaying(), row.playing) << "a skip keeps playback as it was";
        // Playback must end before the scene goes out of scope at the end of this pass.
        sound.Stop();
    }
}

// The moves build on each other: 5.0 + 0.04 = 5.04, then - 1.0 = 4.04, then + 1.0 - 0.04 = 5.0.
// Playback is running throughout but held in place, so only the commands change the time.
TEST_F(HeldPlaybackTest, PlayheadMovesByFramesAndSecondsWorkWhilePlaying)
{
    const FrameRate rate(25);
    QVRCommandControllerSelectionScene scene(*this);
    Place(*scene.b, 20.0); // playback has room to run
    Flush();
    SSoundController& sound = *scene.controller.GetSoundController();
    sound.SetTime(STime(5.0), true);
    ASSERT_TRUE(sound.Play(false));
    ASSERT_TRUE(scene.command->MovePlayheadForwardFrame());
    EXPECT_NEAR(sound.GetTime().GetSeconds(), 5.04, 1e-3);
    ASSERT_TRUE(scene.command->MovePlayheadBackHalfSecond());
    EXPECT_NEAR(sound.GetTime().GetSeconds(), 4.04, 1e-3);
    ASSERT_TRUE(scene.command->MovePlayheadForwardHalfSecond());
    ASSERT_TRUE(scene.command->MovePlayheadBackFrame());
    EXPECT_NEAR(sound.GetTime().GetSeconds(), 5.0, 1e-3);
    EXPECT_TRUE(sound.IsPlaying());
    sound.Stop();

    EXPECT_FALSE(scene.command->IsLoopPlayback());
    scene.command->ToggleLoopPlayback();
    EXPECT_TRUE(scene.command->IsLoopPlayback());
    scene.command->ToggleLoopPlayback();
    // Asks the sound controller instead of the command, which shows that the toggle reaches the
    // state playback uses.
    EXPECT_FALSE(sound.GetLoopPlayback());
}

/** How the test answers the two dialogs, and what they showed. */
struct DialogAnswers
{
    // False makes the answer a click on Cancel, and the entered time is then not typed at all.
    bool ok = true;
    STime entered{0.0};
    // Starts at -1, which no test expects to be shown, so a dialog that never appeared is noticed.
    STime shown{-1.0};
    SString message;
    STime maximum{0.0};
    /** The texts of the message boxes the dialogs showed. */
    std::vector<juce::String> refusals;
};

/** Types the time into a dialog's field as time code and clicks OK, or clicks Cancel. */
template <class Dialog>
void Answer(DialogAnswers& answers, Dialog& dialog)
{
    // Read before anything is typed, so it is the time the dialog opened with.
    answers.shown = dialog.GetTimeEdit().GetTime();
    if (!answers.ok)
        return dialog.buttonClicked(&dialog.GetCancelButton());
    // The time goes in as text at the actual frame rate, the way a user would type it. Tests that
    // need an exact value therefore choose times that fall on a whole frame.
    const SString typed = STimeParser::GetString(answers.entered, eTimeParserConvActualFrameRate, true, false);
    dialog.GetTimeEdit().setText(typed.GetJuceString(), false);
    // Calls the handler directly with the dialog's own button, so no window or mouse event is
    // needed.
    dialog.buttonClicked(&dialog.GetOkButton());
}

// Replaces the user for both dialogs and their message boxes. A test fills in the answers, runs a
// command and then reads from the same object what was shown; the answers may be changed between
// two commands.
class DialogCommandsTest : public SelectionCommandsTest
{
protected:
    void SetUp() override
    {
        SelectionCommandsTest::SetUp();
        // Records the text of each box and answers 1, so a refusal does not wait for a click.
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Answers.refusals.push_back(box.GetMessageText());
            return 1;
        });
        // Tells the dialogs apart by the type of their content. A negative end result after the
        // click means the dialog is still open. Content that is not an SQueryDlgBase makes the
        // reference cast throw instead of being answered silently.
        SCrossPlatformDlg::SetAnswerer([this](juce::Component& content) {
            if (auto* goTo = dynamic_cast<SGoToDlg*>(&content))
            {
                m_Answers.message = SString(goTo->GetMessageLabel().getText());
                m_Answers.maximum = goTo->GetMaxTime();
                Answer(m_Answers, *goTo);
            }
            else if (auto* settings = dynamic_cast<SJuceProjectSettingsDlg*>(&content))
            {
                m_Answers.maximum = settings->GetMaximum();
                Answer(m_Answers, *settings);
            }
            // A refused entry leaves the dialog open: the user gives up.
            return dynamic_cast<SQueryDlgBase&>(content).GetEndResult() < 0 ? 0 : -1;
        });
    }
    void TearDown() override
    {
        // Both callbacks hold this fixture's address, so they are removed before it is destroyed.
        SCrossPlatformDlg::SetAnswerer(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        // The boxes and the pictures their dialogs loaded go with the test, not at the process's end.
        SMessageDialog::Destroy();
        SImage::Destroy();
        SelectionCommandsTest::TearDown();
    }
    DialogAnswers m_Answers;
};

// The same 8.0 s is entered twice, first with Cancel and then with OK, so the button alone makes
// the difference between staying at 1.25 s and moving.
TEST_F(DialogCommandsTest, GoToMovesThePlayheadToTheTimeEnteredUnlessCancelled)
{
    QVRCommandControllerSelectionScene scene(*this);
    ASSERT_TRUE(scene.command->PlayheadLocateAbsolute(STime(1.25), true, false));
    m_Answers.ok = false;
    m_Answers.entered = STime(8.0);
    EXPECT_FALSE(scene.command->GotoTime());
    EXPECT_NEAR(scene.command->GetPlayheadTime().GetSeconds(), 1.25, 1e-5);
    EXPECT_NEAR(m_Answers.shown.GetSeconds(), 1.25, 1e-5) << "the dialog starts at the playhead";
    EXPECT_EQ(Utf8(m_Answers.message), "MOVE_PLAYHEAD");
    // 43200 s is 12 hours, the longest time the dialog accepts.
    EXPECT_NEAR(m_Answers.maximum.GetSeconds(), 43200.0, 1e-9);
    m_Answers.ok = true;
    EXPECT_TRUE(scene.command->GotoTime());
    EXPECT_NEAR(scene.command->GetPlayheadTime().GetSeconds(), 8.0, 1e-5);
}

// Runs through a cancelled dialog, an entry equal to the present offset and a new one. Only the
// last returns true and changes the project.
TEST_F(DialogCommandsTest, TheProjectOffsetChangesOnlyForANewValueAndIsNoStep)
{
    QVRCommandControllerSelectionScene scene(*this);
    // Nothing in the project bounds the offset.
    scene.command->DeleteAllAudioTracks();
    // The marker at 3 s would otherwise cap the offset, and the values here are an hour and more.
    ASSERT_TRUE(scene.project.GetMasterMarkerTrack()->DetachElement(scene.marker));
    // Declared after the scene, so the fakes are gone before the view controller they were given.
    panes::Set fakes(*scene.controller.GetViewController());
    // The lanes and the project are set to the same hour, so they agree on the offset in force
    // before the dialog opens.
    fakes.lanes.offset = STime(3600.0);
    scene.project.SetLeftEdgeOffset(STime(3600.0));
    STime offset(0.0);

    m_Answers.ok = false;
    m_Answers.entered = STime(7200.0);
    EXPECT_FALSE(scene.command->OnProjectSettings(offset)) << "cancelled";
    EXPECT_NEAR(m_Answers.shown.GetSeconds(), 3600.0, 1e-9) << "the dialog shows the offset in force";

    m_Answers.ok = true;
    // One microsecond off is far less than a frame, so it counts as the same offset and the
    // command reports no change.
    m_Answers.entered = STime(3600.000001);
    EXPECT_FALSE(scene.command->OnProjectSettings(offset)) << "the offset already in force";
    EXPECT_NEAR(scene.project.GetLeftEdgeOffset().GetSeconds(), 3600.0, 1e-9);

    // The lanes accept whole seconds only: what they accept is applied everywhere.
    fakes.lanes.accept = [](const STime& t) { return STime(static_cast<double>(static_cast<long>(t.GetSeconds()))); };
    // The lanes cut 7200.5 to 7200 s. That accepted value, not the typed one, has to show up in
    // the returned offset, the project and the playhead.
    m_Answers.entered = STime(7200.5);
    ASSERT_TRUE(scene.command->OnProjectSettings(offset));
    EXPECT_NEAR(offset.GetSeconds(), 7200.0, 1e-9);
    EXPECT_NEAR(scene.project.GetLeftEdgeOffset().GetSeconds(), 7200.0, 1e-9);
    EXPECT_NEAR(scene.command->GetPlayheadTime().GetSeconds(), 7200.0, 1e-5);
    EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 0);
}

// Unlike the other tables, all rows share one scene, so their order matters and each change stays
// in force for the rows after it. The limit goes from 0.4 s, the first element, to 3.0 s, the
// marker, once the tracks are deleted, and then to none.
TEST_F(DialogCommandsTest, TheOffsetMayNotPassTheEarliestElementOrMarker)
{
    // At 30 frames per second 0.4 s is exactly 12 frames, so the limit itself can be typed without
    // rounding.
    const FrameRate rate(30);
    QVRCommandControllerSelectionScene scene(*this);
    panes::Set fakes(*scene.controller.GetViewController());
    STime offset(0.0);
    struct Row
    {
        const char* name;
        std::function<void(QVRCommandControllerSelectionScene&)> change;
        // The maximum is the limit the dialog reports, with -1 for no limit. An entry equal to it
        // is still taken, as 0.4 against 0.4 shows.
        double maximum, entered;
        bool taken;
    };
    const std::vector<Row> rows = {
        {"past the first element", [](QVRCommandControllerSelectionScene&) {}, 0.4, 1.0, false},
        {"at the first element", [](QVRCommandControllerSelectionScene&) {}, 0.4, 0.4, true},
        {"only a marker left", [](QVRCommandControllerSelectionScene& s) { s.command->DeleteAllAudioTracks(); }, 3.0, 3.5, false},
        {"up to the marker", [](QVRCommandControllerSelectionScene&) {}, 3.0, 2.0, true},
        {"an empty project",
         [](QVRCommandControllerSelectionScene& s) { ASSERT_TRUE(s.project.GetMasterMarkerTrack()->DetachElement(s.marker)); }, -1.0, 7200.0, true},
    };
    for (const Row& row : rows)
    {
        row.change(scene);
        m_Answers.refusals.clear();
        // Read anew for each row because earlier rows have moved it: when 3.5 s is refused, the
        // offset must still be the 0.4 s taken just before.
        const double before = scene.project.GetLeftEdgeOffset().GetSeconds();
        m_Answers.entered = STime(row.entered);
        EXPECT_EQ(scene.command->OnProjectSettings(offset), row.taken) << row.name;
        EXPECT_NEAR(m_Answers.maximum.GetSeconds(), row.maximum, 1e-9) << row.name;
        EXPECT_NEAR(scene.project.GetLeftEdgeOffset().GetSeconds(), row.taken ? row.entered : before, 1e-9) << row.name;
        if (row.taken)
            EXPECT_TRUE(m_Answers.refusals.empty()) << row.name;
        else
        {
            // An assertion, because the next check indexes the first refusal and must not run on
            // an empty list.
            ASSERT_EQ(m_Answers.refusals.size(), 1u) << row.name;
            // Formatted with the same arguments as the typed text, so the expected message shows
            // the limit as time code.
            const SString limit = STimeParser::GetString(STime(row.maximum), eTimeParserConvActualFrameRate, true, false);
            EXPECT_EQ(m_Answers.refusals[0], "Time entered exceeded the permitted maximum " + limit.GetJuceString() + ".")
                << row.name;
        }
    }
}

// Checks that the limit is inclusive: the longest project length is taken and one frame more is
// refused. The entry of 12 s afterwards shows that a refusal does not affect the next call.
TEST_F(DialogCommandsTest, GoToRefusesATimePastTheLongestProject)
{
    const FrameRate rate(30);
    QVRCommandControllerSelectionScene scene(*this);
    // Read from the constant, but the message below and the 43200 s in the earlier test are
    // written out, so a change of the constant means changing those too.
    const double longest = SProjectData::s_tMaxProjectLength.GetSeconds();
    struct Row
    {
        double entered;
        bool taken;
    };
    // 1/30 s is one frame at the rate set above, the smallest excess the time code can express.
    for (const Row row : {Row{longest, true}, Row{longest + 1.0 / 30.0, false}, Row{12.0, true}})
    {
        m_Answers.refusals.clear();
        m_Answers.entered = STime(row.entered);
        EXPECT_EQ(scene.command->GotoTime(), row.taken) << row.entered;
        EXPECT_EQ(m_Answers.refusals.size(), row.taken ? 0u : 1u) << row.entered;
        if (row.taken)
        {
            EXPECT_NEAR(scene.command->GetPlayheadTime().GetSeconds(), row.entered, 1e-5);
        }
        else if (!m_Answers.refusals.empty())
        {
            EXPECT_EQ(m_Answers.refusals[0], "Time entered exceeded the permitted maximum 12:00:00:00");
        }
    }
}

TEST_F(SelectionCommandsTest, WithoutDialogsGoToAndSettingsChangeNothing)
{
    // No box may open: both dialogs answer as closed.
    SModalBox::SetSilent(true);
    QVRCommandControllerSelectionScene scene(*this);
    // Starts at a value other than zero, so the check below would notice a command that cleared
    // the offset although nothing was entered.
    STime offset(5.0);
    EXPECT_FALSE(scene.command->GotoTime());
    EXPECT_FALSE(scene.command->OnProjectSettings(offset));
    EXPECT_NEAR(offset.GetSeconds(), 5.0, 1e-9);
    // The commands stay enabled even though no dialog can open; only running them has no effect.
    EXPECT_TRUE(scene.command->IsEnabledProjectSettings());
    EXPECT_TRUE(scene.command->IsEnabledGotoStart());
    EXPECT_TRUE(scene.command->IsEnabledGotoEnd());
    // Put back by hand because the switch is static. The checks above are all EXPECT, which carry
    // on after a failure; an ASSERT would return early and leave later tests silent.
    SModalBox::SetSilent(false);
}
} // namespace
