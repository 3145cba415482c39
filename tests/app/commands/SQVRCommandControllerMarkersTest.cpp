// The marker commands of a timeline document: each edit leaves the steps it should under its
// name and undoes to the same file; the selection operations leave exactly the selection the
// user expects.
#include "app/commands/CommandFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "sequence/automation/SParamTrack.h"

namespace
{
using MarkersTest = CommandTest;

/** Markers "Intro" at 2 s and "Verse" at 5 s, and a clip at 0 s on track A. */
struct QVRCommandControllerMarkersScene
{
    // The command controller is fetched after Initialize, and the old audio tracks are deleted
    // before A is made. The commands change the scene for good, so the tests build a new one for
    // each row.
    explicit QVRCommandControllerMarkersScene(MarkersTest& test) : controller(&project)
    {
        controller.Initialize();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        command->DeleteAllAudioTracks();
        a = CommandTest::Named(project, u"A");
        clip = test.Place(*a, 0.0);
        intro = Marker(2.0, u"Intro");
        verse = Marker(5.0, u"Verse");
    }
    // Sets no type, so the marker keeps its default one, which Markers() prints without a suffix.
    // The caller shares ownership with the track, so the pointer stays usable after the marker is
    // removed from it.
    std::shared_ptr<SElementMarker> Marker(double at, const char16_t* name)
    {
        auto marker = std::make_shared<SElementMarker>();
        marker->SetName(SString(name));
        project.GetMasterMarkerTrack()->AddElement(marker, at);
        return marker;
    }
    /** The markers as "name@seconds", with a * for the selected ones. */
    std::string Markers() const
    {
        std::string text;
        for (const SElementPtr& element : project.GetMasterMarkerTrack()->GetElementList())
        {
            const auto* marker = dynamic_cast<const SElementMarker*>(element.get());
            if (!text.empty())
                text += " ";
            // Rounds to whole seconds, so a shift below half a second may not show in the text.
            // The suffix gives the type and the star the selection: a selected Music Out marker at
            // 4 s reads "Music Out@4(out)*".
            text += Utf8(marker->GetName(false)) + "@" + std::to_string(std::lround(marker->GetStart().GetSeconds()));
            text += marker->GetMarkerType() == SElementMarker::eMarkerMusicIn    ? "(in)"
                    : marker->GetMarkerType() == SElementMarker::eMarkerMusicOut ? "(out)"
                                                                                  : "";
            if (marker->IsSelected())
                text += "*";
        }
        return text;
    }

    // The project is declared before the controller that gets its address: members are built in
    // this order and destroyed in reverse, so the controller does not outlive it.
    SDocumentData project;
    SQVRProjectController controller;
    SQVRCommandController* command = nullptr;
    SSeqTrack* a = nullptr;
    std::shared_ptr<Piece> clip;
    std::shared_ptr<SElementMarker> intro;
    std::shared_ptr<SElementMarker> verse;
};

// Each row prepares a scene, runs one command and compares the marker text, the undo count and the
// undo text. Rows with a step then go through undo and redo, which are held against the state from
// before and after the command.
TEST_F(MarkersTest, EachEditLeavesItsStepUnderItsName)
{
    struct Row
    {
        const char* name;
        // Runs before the XML and the marker text are taken, so its changes belong to the state an
        // undo is compared with.
        std::function<void(QVRCommandControllerMarkersScene&)> given;
        std::function<bool(QVRCommandControllerMarkersScene&)> command;
        // Also decides the expected return value: a command must return true exactly when it
        // leaves a step.
        long steps;
        const char* undoText;
        const char* markers; ///< afterwards
    };
    const std::vector<Row> rows = {
        {"a marker at the playhead, alone selected",
         [](QVRCommandControllerMarkersScene& s) {
             // Selects a marker and a clip first, so the row can show that adding clears both and
             // leaves the new marker alone selected. The expected name "Music Out" is not passed
             // in; it comes with the type.
             s.intro->SetSelected(true);
             s.clip->SetSelected(true);
             ASSERT_TRUE(s.command->PlayheadLocateAbsolute(STime(4.0), true, false));
         },
         [](QVRCommandControllerMarkersScene& s) { return s.command->AddMarkerAtPlayhead(SElementMarker::eMarkerMusicOut); }, 1,
         "Undo UNDO_MARKER_ADD", "Intro@2 Music Out@4(out)* Verse@5"},
        {"removing a marker", [](QVRCommandControllerMarkersScene&) {}, [](QVRCommandControllerMarkersScene& s) { return s.command->RemoveMarker(s.intro); }, 1,
         "Undo UNDO_MARKER_DELETE", "Verse@5"},
        {"removing no marker", [](QVRCommandControllerMarkersScene&) {}, [](QVRCommandControllerMarkersScene& s) { return s.command->RemoveMarker(nullptr); }, 0, "",
         "Intro@2 Verse@5"},
        {"renaming the selection when one of them has the name already",
         [](QVRCommandControllerMarkersScene& s) {
             // Intro already has the new name and only Verse changes, which is still one step. In
             // the next row nothing would change, and the command returns false without a step.
             s.intro->SetSelected(true);
             s.verse->SetSelected(true);
         },
         [](QVRCommandControllerMarkersScene& s) { return s.command->RenameMarker(SString(u"Intro")); }, 1, "Undo UNDO_MARKER_RENAME",
         "Intro@2* Intro@5*"},
        {"renaming the selection to the name it has", [](QVRCommandControllerMarkersScene& s) { s.intro->SetSelected(true); },
         [](QVRCommandControllerMarkersScene& s) { return s.command->RenameMarker(SString(u"Intro")); }, 0, "", "Intro@2* Verse@5"},
        {"renaming one marker", [](QVRCommandControllerMarkersScene&) {},
         [](QVRCommandControllerMarkersScene& s) { return s.command->RenameMarker(s.verse, SString(u"Chorus")); }, 1, "Undo UNDO_MARKER_RENAME",
         "Intro@2 Chorus@5"},
        {"moving the selected markers", [](QVRCommandControllerMarkersScene& s) { s.intro->SetSelected(true); },
         [](QVRCommandControllerMarkersScene& s) { return s.command->MoveMarkersBy(STime(1.0)); }, 1, "Undo UNDO_MARKER_MOVE",
         "Intro@3* Verse@5"},
        {"moving markers with none selected", [](QVRCommandControllerMarkersScene&) {},
         [](QVRCommandControllerMarkersScene& s) { return s.command->MoveMarkersBy(STime(1.0)); }, 0, "", "Intro@2 Verse@5"},
        {"moving one marker to a time", [](QVRCommandControllerMarkersScene&) {},
         [](QVRCommandControllerMarkersScene& s) { return s.command->MoveMarker(s.verse, STime(9.0)); }, 1, "Undo UNDO_MARKER_MOVE",
         "Intro@2 Verse@9"},
        {"moving a marker to where it is", [](QVRCommandControllerMarkersScene&) {},
         [](QVRCommandControllerMarkersScene& s) { return s.command->MoveMarker(s.verse, STime(5.0)); }, 0, "", "Intro@2 Verse@5"},
        {"changing a marker's type", [](QVRCommandControllerMarkersScene&) {},
         [](QVRCommandControllerMarkersScene& s) { return s.command->ChangeMarkerType(s.intro, SElementMarker::eMarkerMusicIn); }, 1,
         "Undo UNDO_MARKER_CHANGE_TYPE", "Intro@2(in) Verse@5"},
        {"changing a marker to the type it has", [](QVRCommandControllerMarkersScene&) {},
         [](QVRCommandControllerMarkersScene& s) { return s.command->ChangeMarkerType(s.intro, SElementMarker::eMarkerPlain); }, 0, "",
         "Intro@2 Verse@5"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerMarkersScene scene(*this);
        row.given(scene);
        Flush();
        const std::string before = Xml(scene.project);
        const std::string markersBefore = scene.Markers();
        EXPECT_EQ(row.command(scene), row.steps > 0);
        Flush();
        EXPECT_EQ(scene.Markers(), row.markers);
        const std::string after = Xml(scene.project);
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), row.steps);
        // Without a step there is nothing to undo or redo, and the marker text above has already
        // shown the result.
        if (row.steps == 0)
            continue;
        SString text;
        scene.controller.GetUndoController().CanUndo(&text);
        EXPECT_EQ(Utf8(text), row.undoText);
        ASSERT_TRUE(scene.controller.UndoCommand());
        Flush();
        // The other rows must return to the state before. Here that state had Intro and the clip
        // selected, "Intro@2* Verse@5", and the undo gives back the markers without the star, so a
        // comparison with markersBefore would fail.
        if (std::string(row.undoText) == "Undo UNDO_MARKER_ADD")
        {
            // The selection was cleared before the step began: the undo leaves none.
            EXPECT_EQ(scene.Markers(), "Intro@2 Verse@5");
            EXPECT_FALSE(scene.clip->IsSelected());
        }
        else
        {
            EXPECT_EQ(Xml(scene.project), before);
            EXPECT_EQ(scene.Markers(), markersBefore);
        }
        // Redo must reproduce the XML taken right after the command, in the add row too.
        ASSERT_TRUE(scene.controller.RedoCommand());
        EXPECT_EQ(Xml(scene.project), after);
    }
}

// Sets both markers' selection by row, adds a selected clip and a selected volume point, and runs
// one operation. Whatever it does to the markers, the clip and the point must end up deselected
// and the undo count must stay 0.
TEST_F(MarkersTest, TheSelectionOperationsLeaveTheSelectionTheUserExpects)
{
    struct Row
    {
        const char* name;
        bool introSelected, verseSelected;
        std::function<void(QVRCommandControllerMarkersScene&)> operation;
        const char* markers;
    };
    // SelectMarker works on the whole marker selection: deselecting Intro while Verse is selected
    // too clears both, but deselecting an Intro that was not selected leaves Verse as it was. The
    // add and the toggle touch just the marker given.
    const std::vector<Row> rows = {
        {"selecting a marker makes it the only one", false, true,
         [](QVRCommandControllerMarkersScene& s) { s.command->SelectMarker(s.intro, true); }, "Intro@2* Verse@5"},
        {"deselecting a selected marker leaves no marker selected", true, true,
         [](QVRCommandControllerMarkersScene& s) { s.command->SelectMarker(s.intro, false); }, "Intro@2 Verse@5"},
        {"deselecting an unselected marker changes no marker", false, true,
         [](QVRCommandControllerMarkersScene& s) { s.command->SelectMarker(s.intro, false); }, "Intro@2 Verse@5*"},
        {"adding to the selection", false, true, [](QVRCommandControllerMarkersScene& s) { s.command->AddToSelectionMarker(s.intro, true); },
         "Intro@2* Verse@5*"},
        {"toggling", true, true, [](QVRCommandControllerMarkersScene& s) { s.command->ToggleSelectionMarker(s.verse); }, "Intro@2* Verse@5"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerMarkersScene scene(*this);
        scene.intro->SetSelected(row.introSelected);
        scene.verse->SetSelected(row.verseSelected);
        scene.clip->SetSelected(true);
        // A selected volume point on track A gives the operation something to clear; without it
        // the check for an empty volume selection would pass with no work done.
        scene.a->GetVolumeTrack()->AddParam(STime(0.5), 0.5f, true);
        scene.a->GetVolumeTrack()->GetParam(0UL)->SetSelected(true);
        Flush();
        row.operation(scene);
        Flush();
        EXPECT_EQ(scene.Markers(), row.markers);
        EXPECT_FALSE(scene.clip->IsSelected()) << "the elements are deselected in every case";
        EXPECT_TRUE(scene.project.GetSelectedVolumes().empty()) << "and the volume points";
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 0) << "selection is no step";
    }
}

TEST_F(MarkersTest, TheQueriesFollowTheSelectionAndTheMarkerLane)
{
    QVRCommandControllerMarkersScene scene(*this);
    Flush();
    EXPECT_FALSE(scene.command->IsEnabledRenameMarker());
    scene.verse->SetSelected(true);
    Flush();
    EXPECT_TRUE(scene.command->IsEnabledRenameMarker());

    EXPECT_TRUE(scene.command->IsEnabledAddMarkerAtPlayhead()) << "no marker lane: nothing covers the playhead";
    // The lane's test: a flag 1 s wide covers the playhead.
    std::vector<double> asked;
    // The test returns true where a new marker may go. It refuses from 5 s up to but not including
    // 6 s, so 5.5 disables the command and 7.0 enables it. The times asked about are recorded.
    scene.command->SetMarkerPlaceTest([&](const STime& t) {
        asked.push_back(t.GetSeconds());
        return !(t >= STime(5.0) && t < STime(6.0));
    });
    for (double t : {5.5, 7.0})
    {
        ASSERT_TRUE(scene.command->PlayheadLocateAbsolute(STime(t), true, false));
        EXPECT_EQ(scene.command->IsEnabledAddMarkerAtPlayhead(), t > 6.0) << t;
    }
    // One question per query: moving the playhead asks none. The assertion also guards the index
    // access below.
    ASSERT_EQ(asked.size(), 2U);
    EXPECT_NEAR(asked[0], 5.5, 1e-5) << "the lane is asked about the playhead";
}
} // namespace
