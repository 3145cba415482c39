// A timeline document's volume points and mix changes: adding, moving, clearing and toggling
// points (at the playhead, or in an assembled cue's mix track: the mix razor), each leaving the
// steps it should and undoing to the same file; stepping the playhead from point to point; the
// enabling queries; the audition after a volume edit; timing control of the selected cue.
#include "app/commands/CommandFixture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "engine/device/CAudioDeviceCallback.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/mixer/CMixer.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixTrack.h"
#include "engine/MixerGate.h"

namespace
{
// Runs point-editing commands on a document and checks the outcome in three ways: the points
// written as short text, the count and text of the undo steps, and the whole document as XML. The
// table-driven tests build a fresh scene for each row, so undo counts start at zero and one row
// cannot affect the next. In a row, the selection and the playhead are set first, then the command
// runs, and only then are the results read. The fixture's silent device keeps a started transport
// where it was put, which lets playhead times be compared even while playing. The last test
// replaces that device with one that captures its output and measures the level of a tone.
class VolumeCommandTest : public CommandTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first and the device list is replaced after it, still before the
        // test body builds a controller on top of the devices.
        CommandTest::SetUp();
        // A device that never calls back: a started transport stays where it was located.
        CVirtualDeviceConfig device = VirtualDevice("Held Device");
        device.realTime = false;
        // The gate refuses without looking at any state, so starting the transport changes only
        // its playing state and a time such as 10 s can be checked after Play.
        device.gate = [] { return false; };
        CVirtualAudioIODeviceType::setDevices({device});
    }
};

/**
    Track A with volume points at 0 s (1.0), 4 s (0.5) and 8 s (1.5) and a clip at 1 s; track B
    with its default point only; the cue's group track with a block from 10 s to 12 s whose mix
    track changes at 11 s.
*/
struct QVRCommandControllerVolumeScene
{
    // Builds the scene through the controller and the sequence objects. Several tests expect an
    // undo count of 0 after it, so nothing added here may leave a step on the undo stack.
    explicit QVRCommandControllerVolumeScene(VolumeCommandTest& test) : controller(&project)
    {
        controller.Initialize();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        // Clears the audio tracks before A and B are made, so the tests start from tracks they
        // know.
        command->DeleteAllAudioTracks();
        a = CommandTest::Named(project, u"A");
        b = CommandTest::Named(project, u"B");
        volume = a->GetVolumeTrack();
        // Only the points at 4 s and 8 s are made here. The one at 0 s with value 1 comes with the
        // track, which is why the expected texts begin with "0:1".
        at4 = volume->CreateParam(4.0, 0.5f, false);
        at8 = volume->CreateParam(8.0, 1.5f, false);
        clip = test.Place(*a, 1.0);
        group = test.AddGroup(project);
        // The block's own range is 0 to 2 s; adding it to the group at 10 s makes it cover 10 s to
        // 12 s of the project.
        block = SSeqElementBlock::Make(SRangeTime(0.0, 2.0), &test.m_Cue);
        group->AddElement(block, 10.0);
        mix = block->GetMixTrackAsMix();
        // A mix point's time counts from the block's start, so 1.0 here is 11 s in the project. A
        // missing mix track leaves mix11 null; a constructor cannot use a fatal assertion, so that
        // check is left to the test body.
        mix11 = mix != nullptr ? mix->CreateParam(1.0, 0UL, true) : nullptr;
    }

    // Index 0 is the point at 0 s because the list is in time order in this scene and that point
    // keeps its time when it is set.
    SParamPtr First() const { return volume->GetParam(0UL); }
    // A failed locate is recorded but does not end the test, as the helper is also called from
    // inside the rows' lambdas.
    void Playhead(double t) const { EXPECT_TRUE(command->PlayheadLocateAbsolute(t, true, false)); }

    // The project must stay declared before the controller: the controller is built with its
    // address, and members are destroyed in reverse order, so the controller goes first.
    SDocumentData project;
    SQVRProjectController controller;
    SQVRCommandController* command = nullptr;
    // The track pointers are not owned here and name the tracks as they were when the scene was
    // built. An undo puts copies into the document, so after one the tracks have to be looked up
    // again, as VolumeOf does, or compared through the XML.
    SSeqTrack* a = nullptr;
    SSeqTrack* b = nullptr;
    SParamTrack* volume = nullptr;
    SParamPtr at4;
    SParamPtr at8;
    std::shared_ptr<Piece> clip;
    std::shared_ptr<SSeqTrack> group;
    std::shared_ptr<SSeqElementBlock> block;
    SMixTrack* mix = nullptr;
    SParamPtr mix11;
};

// Six significant digits without trailing zeros hide the rounding of float values: 0.8f widened to
// double is about 0.80000001 and prints as "0.8", while 4.0 prints as "4".
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

/** The points in project time, "*" marking the selected ones, with their values on a value track. */
std::string Points(const SParamTrackBase* track)
{
    // A missing track becomes text, so a comparison fails with a readable message and no null
    // pointer is followed.
    if (track == nullptr)
        return "no track";
    std::string points;
    for (const SParamPtr& point : track->GetParamList())
    {
        if (!points.empty())
            points += " ";
        points += Number(point->GetStart(false).GetSeconds());
        // Only points that carry a value pass this cast. Volume points print as "4:0.5", while mix
        // points fail it and print as a bare time such as "10".
        if (const auto* valued = dynamic_cast<const SParam*>(point.get()))
            points += ":" + Number(valued->GetValue());
        // The star comes last, after the value if there is one: "6:0.8*" for a volume point, "11*"
        // for a mix point.
        if (point->IsSelected())
            points += "*";
    }
    return points;
}

/** The volume track of the root's child of the name; null when there is none. */
SParamTrack* VolumeOf(const SProjectData& project, const std::string& name)
{
    // Looks only at the root's direct children and takes the first track of that name; children of
    // other types fail the cast and are passed over.
    for (const auto& child : project.GetRootTrack()->GetChildTrackList())
        if (auto* track = dynamic_cast<SSeqTrack*>(child.get()); track != nullptr && Utf8(track->GetName()) == name)
            return track->GetVolumeTrack();
    return nullptr;
}

// CanUndo fills the text before it is converted, since the condition is evaluated first. With
// nothing to undo the result is an empty string.
std::string QVRCommandControllerVolumeUndoText(SQVRProjectController& controller)
{
    SString text;
    return controller.GetUndoController().CanUndo(&text) ? Utf8(text) : std::string();
}

// For each row the document is written as XML before and after the command; undoing the expected
// number of steps must give the first text again, and redoing them the second.
TEST_F(VolumeCommandTest, EachPointCommandLeavesItsStepsAndUndoesToTheSameFile)
{
    // A null select leaves the scene as built. With steps at 0 the undo text is not compared; the
    // document must then be unchanged.
    struct Row
    {
        const char* name;
        std::function<void(QVRCommandControllerVolumeScene&)> select;
        std::function<void(QVRCommandControllerVolumeScene&)> command;
        const char* volume; ///< track A's volume points afterwards
        const char* mix;    ///< the block's mix points afterwards
        long steps;
        const char* undoText;
    };
    const std::vector<Row> rows = {
        {"clear the selected track's volume", [](QVRCommandControllerVolumeScene& s) { s.a->SetSelected(true); },
         [](QVRCommandControllerVolumeScene& s) { s.command->ClearVolumeTrack(); }, "0:1", "10 11", 1, "Undo UNDO_VOLUME_CLEAR"},
        {"clearing stores its step even with nothing to clear", [](QVRCommandControllerVolumeScene& s) { s.b->SetSelected(true); },
         [](QVRCommandControllerVolumeScene& s) { s.command->ClearVolumeTrack(); }, "0:1 4:0.5 8:1.5", "10 11", 1, "Undo UNDO_VOLUME_CLEAR"},
        {"add a point: selected alone, the clip deselected", [](QVRCommandControllerVolumeScene& s) { s.clip->SetSelected(true); },
         [](QVRCommandControllerVolumeScene& s) { s.command->AddVolumePoint(s.volume, 6.0, 0.8f); }, "0:1 4:0.5 6:0.8* 8:1.5", "10 11", 1,
         "Undo UNDO_VOLUME_CHANGE"},
        {"an added point's value is clamped", nullptr, [](QVRCommandControllerVolumeScene& s) { s.command->AddVolumePoint(s.volume, 6.0, 3.0f); },
         "0:1 4:0.5 6:2* 8:1.5", "10 11", 1, "Undo UNDO_VOLUME_CHANGE"},
        {"adding where a point lies still stores its step", nullptr,
         [](QVRCommandControllerVolumeScene& s) { s.command->AddVolumePoint(s.volume, 4.0, 0.9f); }, "0:1 4:0.5 8:1.5", "10 11", 1,
         "Undo UNDO_VOLUME_CHANGE"},
        {"move a point", nullptr, [](QVRCommandControllerVolumeScene& s) { EXPECT_TRUE(s.command->SetVolumePoint(s.at4, 5.0, 0.5f)); },
         "0:1 5:0.5 8:1.5", "10 11", 1, "Undo UNDO_VOLUME_CHANGE"},
        {"drag a point only vertically", nullptr,
         [](QVRCommandControllerVolumeScene& s) { EXPECT_TRUE(s.command->SetVolumePoint(s.at4, 4.0, 0.7f)); }, "0:1 4:0.7 8:1.5", "10 11", 1,
         "Undo UNDO_VOLUME_CHANGE"},
        {"a set value is clamped", nullptr, [](QVRCommandControllerVolumeScene& s) { EXPECT_TRUE(s.command->SetVolumePoint(s.at4, 5.0, 9.0f)); },
         "0:1 5:2 8:1.5", "10 11", 1, "Undo UNDO_VOLUME_CHANGE"},
        {"a point set to where it is changes nothing", nullptr,
         [](QVRCommandControllerVolumeScene& s) { EXPECT_FALSE(s.command->SetVolumePoint(s.at4, 4.0, 0.5f)); }, "0:1 4:0.5 8:1.5", "10 11", 0,
         ""},
        {"a point dragged onto another keeps its place and both stay", nullptr,
         [](QVRCommandControllerVolumeScene& s) { EXPECT_FALSE(s.command->SetVolumePoint(s.at4, 8.0, 0.5f)); }, "0:1 4:0.5 8:1.5", "10 11", 0,
         ""},
        {"the point at 0 keeps its time", nullptr,
         [](QVRCommandControllerVolumeScene& s) { EXPECT_TRUE(s.command->SetVolumePoint(s.First(), 3.0, 0.4f)); }, "0:0.4 4:0.5 8:1.5", "10 11",
         1, "Undo UNDO_VOLUME_CHANGE"},
        {"toggle at a point removes it",
         [](QVRCommandControllerVolumeScene& s) {
             // The playhead lies exactly on the point at 4 s, so the toggle takes the removing
             // branch and the step is named as a deletion.
             s.a->SetSelected(true);
             s.Playhead(4.0);
         },
         [](QVRCommandControllerVolumeScene& s) { EXPECT_TRUE(s.command->InsertVolumeAtPlayhead()); }, "0:1 8:1.5", "10 11", 1,
         "Undo UNDO_VOLUME_DELETE"},
        {"toggle between points adds one with the value before it",
         [](QVRCommandControllerVolumeScene& s) {
             // At 6 s, halfway between 0.5 and 1.5, the new point gets 0.5 from the point at 4 s
             // and not the midpoint 1.0.
             s.a->SetSelected(true);
             s.Playhead(6.0);
         },
         [](QVRCommandControllerVolumeScene& s) { EXPECT_TRUE(s.command->InsertVolumeAtPlayhead()); }, "0:1 4:0.5 6:0.5* 8:1.5", "10 11", 1,
         "Undo UNDO_VOLUME_CHANGE"},
        {"toggle twice: removed, then added back",
         [](QVRCommandControllerVolumeScene& s) {
             s.a->SetSelected(true);
             s.Playhead(4.0);
         },
         [](QVRCommandControllerVolumeScene& s) {
             // The first call removes the 0.5 at 4 s. The second finds no point there and takes
             // the value of the one before it, now the point at 0 s, so the result is "4:1" and
             // not the old 0.5. The undo text belongs to the second step.
             EXPECT_TRUE(s.command->InsertVolumeAtPlayhead());
             EXPECT_TRUE(s.command->InsertVolumeAtPlayhead());
         },
         "0:1 4:1* 8:1.5", "10 11", 2, "Undo UNDO_VOLUME_CHANGE"},
        {"a locked track refuses the toggle",
         [](QVRCommandControllerVolumeScene& s) {
             s.a->SetSelected(true);
             // The lock is set after selecting the track, so the refusal comes from the lock alone
             // and not from a missing selection.
             s.a->SetLocked(true);
             s.Playhead(6.0);
         },
         [](QVRCommandControllerVolumeScene& s) { EXPECT_FALSE(s.command->InsertVolumeAtPlayhead()); }, "0:1 4:0.5 8:1.5", "10 11", 0, ""},
        {"the razor in the selected cue",
         [](QVRCommandControllerVolumeScene& s) {
             // The cue is found through both selections, its track's and its own. The playhead at
             // 10.5 s is inside the block and between its mix points, so a point is added.
             s.group->SetSelected(true);
             s.block->SetSelected(true);
             s.Playhead(10.5);
         },
         [](QVRCommandControllerVolumeScene& s) { EXPECT_TRUE(s.command->RazorMixAtPlayhead()); }, "0:1 4:0.5 8:1.5", "10 10.5* 11", 1,
         "Undo UNDO_MIX_ADD"},
        {"the razor where a mix change lies removes it",
         [](QVRCommandControllerVolumeScene& s) {
             // The mix point at 11 s is not selected here, so the razor works on the cue and acts
             // as a toggle: a change already at the playhead is taken away.
             s.group->SetSelected(true);
             s.block->SetSelected(true);
             s.Playhead(11.0);
         },
         [](QVRCommandControllerVolumeScene& s) { EXPECT_TRUE(s.command->RazorMixAtPlayhead()); }, "0:1 4:0.5 8:1.5", "10", 1,
         "Undo UNDO_MIX_REMOVE"},
        {"the razor inside the selected mix point",
         [](QVRCommandControllerVolumeScene& s) {
             // A selected mix point is enough without the cue or its track being selected. The
             // playhead at 11.5 s lies after its start at 11 s, and the new point takes over the
             // selection.
             s.mix11->SetSelected(true);
             s.Playhead(11.5);
         },
         [](QVRCommandControllerVolumeScene& s) { EXPECT_TRUE(s.command->RazorMixAtPlayhead()); }, "0:1 4:0.5 8:1.5", "10 11 11.5*", 1,
         "Undo UNDO_MIX_ADD"},
        {"no razor at the selected mix point's start", [](QVRCommandControllerVolumeScene& s) {
             // Differs from the removing row only in what is selected: with the mix point itself
             // selected, a playhead on its start is refused and nothing is removed.
             s.mix11->SetSelected(true);
             s.Playhead(11.0);
         },
         [](QVRCommandControllerVolumeScene& s) { EXPECT_FALSE(s.command->RazorMixAtPlayhead()); }, "0:1 4:0.5 8:1.5", "10 11*", 0, ""},
        {"no razor in a cue on a track that is not selected", [](QVRCommandControllerVolumeScene& s) {
             // Selecting the block without its group track is not enough, although the playhead at
             // 10.5 s lies inside it.
             s.block->SetSelected(true);
             s.Playhead(10.5);
         },
         [](QVRCommandControllerVolumeScene& s) { EXPECT_FALSE(s.command->RazorMixAtPlayhead()); }, "0:1 4:0.5 8:1.5", "10 11", 0, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerVolumeScene scene(*this);
        ASSERT_NE(scene.mix11, nullptr);
        if (row.select)
            row.select(scene);
        Flush();
        // Taken after the row's selection and playhead are set, so that the comparison covers only
        // what the command itself changed.
        const std::string before = Xml(scene.project);
        row.command(scene);
        Flush();
        const std::string after = Xml(scene.project);
        EXPECT_EQ(Points(scene.volume), row.volume);
        EXPECT_EQ(Points(scene.block->GetMixTrack()), row.mix);
        // The count is compared with the row's total, which holds only because a fresh scene
        // starts with an empty undo stack.
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), row.steps);
        if (row.steps > 0)
        {
            EXPECT_EQ(QVRCommandControllerVolumeUndoText(scene.controller), row.undoText);
        }
        else
        {
            // A command that leaves no step must also leave no change, since such a change could
            // not be undone.
            EXPECT_EQ(after, before);
        }
        // Undoes exactly the expected number of steps; the toggle-twice row needs two to get back
        // to its starting document.
        for (long i = 0; i < row.steps; ++i)
            ASSERT_TRUE(scene.controller.UndoCommand());
        EXPECT_EQ(Xml(scene.project), before);
        for (long i = 0; i < row.steps; ++i)
            ASSERT_TRUE(scene.controller.RedoCommand());
        // The redo is judged by the XML and not by the scene's pointers, as the undo before it has
        // put copies in the document.
        EXPECT_EQ(Xml(scene.project), after);
    }
}

// Starts with one selected item of each kind, a clip, a mix point and a volume point, to see which
// of them a toggle deselects.
TEST_F(VolumeCommandTest, AToggleTakesTheSelectionOfItsKindAndLeavesTheOtherKinds)
{
    QVRCommandControllerVolumeScene scene(*this);
    scene.a->SetSelected(true);
    scene.clip->SetSelected(true);
    scene.mix11->SetSelected(true);
    scene.at8->SetSelected(true);
    scene.Playhead(6.0);
    Flush();
    // A volume toggle: the new point alone is selected, mix points and elements lose theirs.
    ASSERT_TRUE(scene.command->InsertVolumeAtPlayhead());
    Flush();
    // The star moved from 8 s to 6 s: the volume selection is replaced, not extended.
    EXPECT_EQ(Points(scene.volume), "0:1 4:0.5 6:0.5* 8:1.5");
    EXPECT_EQ(Points(scene.mix), "10 11");
    EXPECT_FALSE(scene.clip->IsSelected());
    EXPECT_TRUE(scene.project.GetSelectedMixes().empty());
    ASSERT_EQ(scene.project.GetSelectedVolumes().size(), 1U);

    // A mix toggle: the volume selection goes before the step is taken, so undoing the toggle
    // does not bring it back.
    scene.mix11->SetSelected(true);
    // 11.5 s lies between the start of the selected mix point at 11 s and the block's end at 12 s,
    // so the razor adds a point there.
    scene.Playhead(11.5);
    Flush();
    ASSERT_TRUE(scene.command->RazorMixAtPlayhead());
    Flush();
    EXPECT_EQ(Points(scene.volume), "0:1 4:0.5 6:0.5 8:1.5");
    EXPECT_EQ(Points(scene.mix), "10 11 11.5*");
    ASSERT_TRUE(scene.controller.UndoCommand());
    Flush();
    // The undo put copies in the tracks' places.
    EXPECT_EQ(Points(VolumeOf(scene.project, "A")), "0:1 4:0.5 6:0.5 8:1.5");
}

// Stepping is navigation: it may move the selection and the playhead, but it changes no point and
// leaves no undo step.
TEST_F(VolumeCommandTest, SteppingFromPointToPoint)
{
    // The volume and mix texts differ from the scene's plain points only by a star, and the test
    // uses that to tell whether a step was made.
    struct Row
    {
        const char* name;
        std::function<void(QVRCommandControllerVolumeScene&)> select;
        double playhead;
        bool previous;
        bool playing;
        const char* volume;
        const char* mix;
        double playheadAfter;
    };
    const std::vector<Row> rows = {
        {"to the previous volume point", [](QVRCommandControllerVolumeScene& s) { s.a->SetSelected(true); }, 5.0, true, false,
         "0:1 4:0.5* 8:1.5", "10 11", 4.0},
        {"to the next volume point", [](QVRCommandControllerVolumeScene& s) { s.a->SetSelected(true); }, 5.0, false, false, "0:1 4:0.5 8:1.5*",
         "10 11", 8.0},
        {"the previous point lies strictly before the playhead", [](QVRCommandControllerVolumeScene& s) { s.a->SetSelected(true); }, 4.0, true,
         false, "0:1* 4:0.5 8:1.5", "10 11", 0.0},
        {"nothing after the last point", [](QVRCommandControllerVolumeScene& s) { s.a->SetSelected(true); }, 9.0, false, false,
         "0:1 4:0.5 8:1.5", "10 11", 9.0},
        {"the selected volume point gives way to the found one",
         [](QVRCommandControllerVolumeScene& s) {
             // The point selected beforehand lies after the playhead at 5 s. The search starts
             // from the playhead and not from the selection, so it finds 4 s.
             s.a->SetSelected(true);
             s.at8->SetSelected(true);
         },
         5.0, true, false, "0:1 4:0.5* 8:1.5", "10 11", 4.0},
        {"with a mix point selected, in its mix track",
         [](QVRCommandControllerVolumeScene& s) {
             // Selects the mix point at 10 s. From 10.5 s the next one in the same mix track is at
             // 11 s, and the volume points are left alone.
             s.group->SetSelected(true);
             s.mix->GetParam(0UL)->SetSelected(true);
         },
         10.5, false, false, "0:1 4:0.5 8:1.5", "10 11*", 11.0},
        {"while playing the point is selected but the playhead stays", [](QVRCommandControllerVolumeScene& s) { s.a->SetSelected(true); }, 5.0,
         true, true, "0:1 4:0.5* 8:1.5", "10 11", 5.0},
        {"no selected track, no step", nullptr, 5.0, true, false, "0:1 4:0.5 8:1.5", "10 11", 5.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerVolumeScene scene(*this);
        if (row.select)
            row.select(scene);
        // The clip is selected in every row so that a step made, which deselects elements, can be
        // told from a step that found nothing.
        scene.clip->SetSelected(true);
        scene.Playhead(row.playhead);
        Flush();
        if (row.playing)
        {
            ASSERT_TRUE(scene.command->StartPlaying(false));
        }
        // True when either expected text contains a star the plain scene does not have. "0:1
        // 4:0.5* 8:1.5" counts as a move, so the clip must be deselected; in the row at 9 s both
        // texts are plain and the clip stays selected.
        const bool moves = std::string(row.volume) != "0:1 4:0.5 8:1.5" || std::string(row.mix) != "10 11";
        if (row.previous)
            scene.command->MoveToPreviousParam();
        else
            scene.command->MoveToNextParam();
        Flush();
        EXPECT_EQ(Points(scene.volume), row.volume);
        EXPECT_EQ(Points(scene.mix), row.mix);
        EXPECT_NEAR(scene.command->GetPlayheadTime().GetSeconds(), row.playheadAfter, 1e-5);
        EXPECT_EQ(scene.clip->IsSelected(), !moves) << "a step deselects the elements";
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 0);
        // Also called for rows that never started playing, so that the scene is torn down with the
        // transport stopped.
        scene.command->StopPlaying();
    }
}

// Checks the enabling queries alone; no command that edits points is run.
TEST_F(VolumeCommandTest, WhatTheQueriesAllow)
{
    // One column, insertAndStep, serves three queries, as inserting at the playhead and stepping
    // either way are expected to agree in each of these rows.
    struct Row
    {
        const char* name;
        std::function<void(QVRCommandControllerVolumeScene&)> select;
        double playhead;
        bool clear;
        bool insertAndStep;
        bool razor;
    };
    const std::vector<Row> rows = {
        {"nothing selected", nullptr, 10.5, false, false, false},
        {"one track", [](QVRCommandControllerVolumeScene& s) { s.a->SetSelected(true); }, 10.5, true, true, false},
        {"two tracks",
         [](QVRCommandControllerVolumeScene& s) {
             // Clearing may act on several tracks at once, while inserting and stepping need a
             // single one.
             s.a->SetSelected(true);
             s.b->SetSelected(true);
         },
         10.5, true, false, false},
        {"one of them locked",
         [](QVRCommandControllerVolumeScene& s) {
             s.a->SetSelected(true);
             s.b->SetSelected(true);
             // One locked track among the selected ones is enough to disable clearing, even though
             // track A is not locked.
             s.b->SetLocked(true);
         },
         10.5, false, false, false},
        {"a layer track first", [](QVRCommandControllerVolumeScene& s) { s.group->GetChildTrackList().back()->SetSelected(true); }, 10.5, true,
         false, false},
        {"the cue on its selected track",
         [](QVRCommandControllerVolumeScene& s) {
             s.group->SetSelected(true);
             s.block->SetSelected(true);
         },
         10.5, true, true, true},
        {"the cue starting at the playhead",
         [](QVRCommandControllerVolumeScene& s) {
             // Together with the rows at 12 s and 12.1 s this fixes the range for the razor: both
             // ends of the cue, 10 s and 12 s, count as inside it.
             s.group->SetSelected(true);
             s.block->SetSelected(true);
         },
         10.0, true, true, true},
        {"the cue ending at the playhead",
         [](QVRCommandControllerVolumeScene& s) {
             s.group->SetSelected(true);
             s.block->SetSelected(true);
         },
         12.0, true, true, true},
        {"the playhead past the cue",
         [](QVRCommandControllerVolumeScene& s) {
             s.group->SetSelected(true);
             s.block->SetSelected(true);
         },
         12.1, true, true, false},
        {"inside a selected mix point", [](QVRCommandControllerVolumeScene& s) { s.mix11->SetSelected(true); }, 11.5, false, false, true},
        {"at a selected mix point's start", [](QVRCommandControllerVolumeScene& s) { s.mix11->SetSelected(true); }, 11.0, false, false, false},
        {"a selected mix point wins over the selected cue",
         [](QVRCommandControllerVolumeScene& s) {
             // With the cue alone 10.5 s would allow the razor. The selected mix point starts only
             // at 11 s and decides the answer, so it is refused.
             s.group->SetSelected(true);
             s.block->SetSelected(true);
             s.mix11->SetSelected(true);
         },
         10.5, true, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerVolumeScene scene(*this);
        if (row.select)
            row.select(scene);
        scene.Playhead(row.playhead);
        Flush();
        EXPECT_EQ(scene.command->IsEnabledClearVolumeTrack(), row.clear);
        EXPECT_EQ(scene.command->IsEnabledInsertVolumeAtPlayhead(), row.insertAndStep);
        EXPECT_EQ(scene.command->IsEnabledMoveToPreviousParam(), row.insertAndStep);
        EXPECT_EQ(scene.command->IsEnabledMoveToNextParam(), row.insertAndStep);
        EXPECT_EQ(scene.command->IsEnabledRazorMixAtPlayhead(), row.razor);
    }
}

TEST_F(VolumeCommandTest, AVolumeEditAuditionsFromTwoSecondsBeforeToFiveAfterOnlyFromAStoppedTransport)
{
    SUserPrefs::Get()->SetAutoAudition(true);
    QVRCommandControllerVolumeScene scene(*this);
    SSoundController* sound = scene.controller.GetSoundController();
    ASSERT_NE(sound, nullptr);

    // For a point at 12 s playback starts at 12 - 2 = 10 s, while the play range runs from the
    // point itself to 12 + 5 = 17 s.
    ASSERT_TRUE(scene.command->AddVolumePoint(scene.volume, 12.0, 0.5f));
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_NEAR(sound->GetTime().GetSeconds(), 10.0, 1e-5);
    EXPECT_NEAR(sound->GetPlayRange().GetStart().GetSeconds(), 12.0, 1e-5);
    EXPECT_NEAR(sound->GetPlayRange().GetEnd().GetSeconds(), 17.0, 1e-5);

    // A running transport is left alone.
    scene.command->StopPlaying();
    scene.Playhead(6.0);
    // Clears the range left by the first audition, so that a new one would show as an end other
    // than 0.
    sound->SetPlayRange(SRangeTime(0.0, 0.0));
    ASSERT_TRUE(scene.command->StartPlaying(false));
    // An audition of this edit would start at 3 s and set the range's end to 10 s; the time of 6 s
    // and the end at 0 show that none began.
    ASSERT_TRUE(scene.command->SetVolumePoint(scene.at4, 5.0, 0.5f));
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_NEAR(sound->GetTime().GetSeconds(), 6.0, 1e-5);
    EXPECT_NEAR(sound->GetPlayRange().GetEnd().GetSeconds(), 0.0, 1e-5);

    // Near the start the pre-roll stops at 0.
    scene.command->StopPlaying();
    // 1.5 - 2 would be -0.5 s, so the start is held at 0. The play range is not shifted by that
    // and still runs from 1.5 s to 6.5 s.
    ASSERT_TRUE(scene.command->SetVolumePoint(scene.at4, 1.5, 0.5f));
    EXPECT_NEAR(sound->GetTime().GetSeconds(), 0.0, 1e-5);
    EXPECT_NEAR(sound->GetPlayRange().GetStart().GetSeconds(), 1.5, 1e-5);
    EXPECT_NEAR(sound->GetPlayRange().GetEnd().GetSeconds(), 6.5, 1e-5);
    scene.command->StopPlaying();

    // Without "auto_audition" an edit plays nothing.
    SUserPrefs::Get()->SetAutoAudition(false);
    scene.Playhead(20.0);
    ASSERT_TRUE(scene.command->AddVolumePoint(scene.volume, 22.0, 0.5f));
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_NEAR(sound->GetTime().GetSeconds(), 20.0, 1e-5);
}

// The setting is read from and written to the selected cue, and it counts only while exactly one
// element is selected and that element is an assembled cue.
TEST_F(VolumeCommandTest, TimingControlOfTheOneSelectedAssembledCue)
{
    QVRCommandControllerVolumeScene scene(*this);
    auto cue = std::make_shared<SSeqElementSmart>();
    cue->SetSourceFile(&m_File);
    scene.b->AddElement(cue, 20.0);
    cue->SetSelected(true);
    Flush();
    ASSERT_EQ(scene.command->GetSelectedSmartElement(), cue.get());
    EXPECT_TRUE(scene.command->IsTimingControlAllowed());
    EXPECT_FALSE(scene.command->IsTimingControlOn());
    scene.command->SetTimingControl(true);
    EXPECT_TRUE(cue->IsTimingControlEnabled());
    EXPECT_TRUE(scene.command->IsTimingControlOn());
    // Switching timing control is not an undoable edit, so the stack stays empty.
    EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 0);

    // Two selected elements, or one that is no assembled cue, give none.
    scene.clip->SetSelected(true);
    Flush();
    EXPECT_EQ(scene.command->GetSelectedSmartElement(), nullptr);
    EXPECT_FALSE(scene.command->IsTimingControlOn());
    EXPECT_FALSE(scene.command->IsTimingControlAllowed());
    // With two elements selected there is no cue to act on, so the call has no effect and the cue
    // keeps the setting it was given above.
    scene.command->SetTimingControl(false);
    EXPECT_TRUE(cue->IsTimingControlEnabled());
    // Leaves only the clip selected: a single element, but not an assembled cue.
    cue->SetSelected(false);
    Flush();
    EXPECT_EQ(scene.command->GetSelectedSmartElement(), nullptr);
}

/** The loudest sample of the left channel over [from, to) seconds of the capture. */
float Peak(const juce::AudioBuffer<float>& played, double rate, double from, double to)
{
    // Seconds become frame numbers by dropping the fraction, so 3 s at 48000 frames per second
    // starts at frame 144000. The end is limited to the buffer's length, and a window wholly past
    // it gives 0. The start must not be negative.
    const int first = static_cast<int>(from * rate);
    const int last = std::min(played.getNumSamples(), static_cast<int>(to * rate));
    float peak = 0.0f;
    for (int i = first; i < last; ++i)
        peak = std::max(peak, std::fabs(played.getSample(0, i)));
    return peak;
}

// Built on the plain fixture because this test needs a device that does call back; the silent one
// would never deliver the frames it waits for.
TEST_F(CommandTest, APointSetToHalfGainIsHeardAtHalfTheLevel)
{
    constexpr double kRate = 48000.0;
    constexpr int kBuffer = 512;
    // Playing 4 s from 9.5 s reaches 13.5 s, which takes in the gain change and stays well within
    // the 16 s tone.
    constexpr double kPlayFrom = 9.5;
    constexpr double kPlayFor = 4.0;
    ASSERT_TRUE(WriteAudioFile(m_Tree.Path("long.wav"), AudioFileKind::Wav, kRate, 2, static_cast<long>(16 * kRate),
                               SineSignal(kRate, 440.0)));
    SSoundFile file;
    ASSERT_EQ(0, file.Open(m_Tree.Spec("long.wav")));

    // The device calls back only while the mixer plays and has a buffer ready, so a slow
    // machine loses no frame of the capture.
    std::atomic<CMixer*> live{nullptr};
    CVirtualDeviceConfig device = VirtualDevice("Volume Playback Device");
    device.realTime = false;
    device.defaultBufferSize = kBuffer;
    // 4 s at 48000 frames per second is 192000 frames, the same number the test later waits for.
    device.captureFrames = static_cast<int>(kPlayFor * kRate);
    device.gate = [&live] {
        return MixerHoldsBuffer(live.load(), static_cast<unsigned>(kBuffer));
    };
    CVirtualAudioIODeviceType::setDevices({device});
    {
        // The inner block ends the life of the controller and its mixer while the pointer that the
        // gate reads, declared outside it, still exists.
        SDocumentData project;
        SQVRProjectController controller(&project);
        controller.Initialize();
        auto* command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        command->DeleteAllAudioTracks();
        SSeqTrack* track = nullptr;
        ASSERT_TRUE(command->InsertSoundFile(file, true, &track, 0.0, 16.0, true, nullptr));
        // Unity up to 11 s, half gain from 12 s on.
        ASSERT_TRUE(command->AddVolumePoint(track->GetVolumeTrack(), 11.0, 1.0f));
        // The point at 11 s holds the level at unity until there, so the change falls between 11 s
        // and 12 s, half a second or more away from both measured windows.
        ASSERT_TRUE(command->AddVolumePoint(track->GetVolumeTrack(), 12.0, 0.5f));
        Flush();
        SBroadcast::Get()->Broadcast(kMsgDocumentOpened, false, &controller, nullptr, nullptr);
        SSoundController* sound = controller.GetSoundController();
        ASSERT_NE(sound->GetSoundEngine(), nullptr);

        // Must be set before Play, as the gate asks this mixer whether the device may call back.
        live = &sound->GetSoundEngine()->GetMixer();
        ASSERT_TRUE(sound->SetTime(STime(kPlayFrom), true));
        ASSERT_TRUE(sound->Play(false));
        auto* output =
            dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
        ASSERT_NE(output, nullptr);
        ASSERT_TRUE(output->waitForFrames(static_cast<juce::int64>(kPlayFor * kRate), 120000));
        sound->Stop();
        // Keeps the frames in a local buffer after playback has stopped, so the measuring below
        // works on a finished recording.
        const juce::AudioBuffer<float> played = output->capture();
        // Takes the mixer away from the gate before the block ends and the controller that owns
        // the engine is destroyed.
        live = nullptr;

        // 9.5 s to 10.5 s at unity, 12.5 s to 13.5 s after the point.
        const float unity = Peak(played, kRate, 0.0, 1.0);
        const float half = Peak(played, kRate, 3.0, 4.0);
        // Also guards the division below, which would mean nothing if the capture were silent.
        ASSERT_GT(unity, 0.1f) << "the tone is heard";
        // A ratio cancels the tone's own level and any gain common to both windows: peaks of 0.8
        // and 0.4 give 0.5. Results from 0.49 to 0.51 pass.
        EXPECT_NEAR(half / unity, 0.5f, 0.01f) << unity << " " << half;
    }
}
} // namespace
