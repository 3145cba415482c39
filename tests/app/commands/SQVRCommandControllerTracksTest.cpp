// A timeline document's track commands: from a selection each command leaves the tracks and
// the undo steps it should, undoing gives back the same file and redoing the edited one; the
// tri-state toggles over mixed tracks, the track chosen after a deletion, and the queries.
#include "app/commands/CommandFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "app/controllers/SDocumentData.h"

namespace
{
using TrackCommandsTest = CommandTest;

/** A, B and a layered cue's group G (layers Drums, Bass, Keys) after them; A holds a clip. */
struct QVRCommandControllerTracksScene
{
    explicit QVRCommandControllerTracksScene(TrackCommandsTest& test) : controller(&project)
    {
        controller.Initialize();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        command->DeleteAllAudioTracks();
        a = CommandTest::Named(project, u"A");
        b = CommandTest::Named(project, u"B");
        group = test.AddGroup(project);
        group->SetName(SString(u"G"));
        clip = test.Place(*a, 1.0);
    }
    // Counts from 1 and counts only children that are layer tracks, so other children of the group
    // do not shift the numbers: Layer(2) passes the first layer with seen at 1 and returns the
    // next. For 0, or a number beyond the last layer, it returns null, which the callers here do
    // not expect.
    SSeqTrack* Layer(unsigned long n) const
    {
        unsigned long seen = 0;
        for (const auto& child : group->GetChildTrackList())
            if (auto* layer = dynamic_cast<SSeqTrack*>(child.get()); layer != nullptr && layer->IsLayerTrack())
                if (++seen == n)
                    return layer;
        return nullptr;
    }
    // Finds the shared pointer that the parent track already holds for this track. Commands take
    // shared pointers while the scene keeps plain ones, and wrapping a plain pointer anew would
    // create a second owner and delete the track twice. The track must have a parent, so this
    // cannot be used for one that has been removed from the project.
    std::shared_ptr<SSeqTrackBase> Shared(SSeqTrackBase* track) const
    {
        for (const auto& child : track->GetParentTrack()->GetChildTrackList())
            if (child.get() == track)
                return child;
        return nullptr;
    }
    // Gives one digit per track in the fixed order A, B, G, whatever their order in the project:
    // "101" means that A and G have the mark and B does not. The layers of G are not included and
    // need a check of their own.
    std::string Flags(bool (SSeqTrackBase::*mark)() const) const
    {
        std::string flags;
        // The casts give the list one common element type, without which the loop could not deduce
        // it.
        for (const SSeqTrackBase* track : {static_cast<SSeqTrackBase*>(a), static_cast<SSeqTrackBase*>(b),
                                           static_cast<SSeqTrackBase*>(group.get())})
            flags += (track->*mark)() ? "1" : "0";
        return flags;
    }
    SDocumentData project;
    SQVRProjectController controller;
    SQVRCommandController* command = nullptr;
    SSeqTrack* a = nullptr;
    SSeqTrack* b = nullptr;
    std::shared_ptr<SSeqTrack> group;
    std::shared_ptr<Piece> clip;
};

/** The project text without its default-track counter. */
std::string WithoutTrackCounter(std::string xml)
{
    const std::string attribute = " LastDefaultTrackNum=\"";
    // The search text includes the space before the attribute, so what is left stays well spaced:
    // <P LastDefaultTrackNum="4" X="1"> becomes <P X="1">. The erased length runs from that space
    // through the closing quote, and the + 1 takes in the quote itself. Only the first occurrence
    // goes, and a text without the attribute comes back as it was.
    const size_t at = xml.find(attribute);
    if (at != std::string::npos)
        xml.erase(at, xml.find('"', at + attribute.size()) + 1 - at);
    return xml;
}

/** The tracks whose changes were delivered, in order. */
class TrackChangeRecorder : public SProjectMessageListener
{
public:
    // Only the name is stored and not the track, so the record can still be read after the track
    // has been deleted. The flags are left as they came.
    bool OnTrackChanged(SProjectController*, SSeqTrackBase* track, SBitFlags&) override
    {
        names.push_back(track != nullptr ? Utf8(track->GetName()) : "null");
        return true;
    }
    std::vector<std::string> names;
};

TEST_F(TrackCommandsTest, EachTrackCommandLeavesItsStepAndUndoesToTheSameFile)
{
    struct Row
    {
        const char* name;
        std::function<void(QVRCommandControllerTracksScene&)> select;
        // The loop expects this answer to be true exactly when the row leaves a step. A command
        // that breaks this pattern has to check its own answer and return what the loop expects,
        // as the last row does.
        std::function<bool(QVRCommandControllerTracksScene&)> command;
        long steps;
        const char* undoText;
        std::function<void(QVRCommandControllerTracksScene&)> check;
    };
    // Each toggle works on the selected tracks as a whole: if one of them lacks the state, all of
    // them get it, and only when all have it is it taken away. With A enabled and B disabled,
    // enabling gives "111"; with both enabled it gives "001", where G keeps its state because it
    // is not selected.
    const std::vector<Row> rows = {
        {"add with nothing selected goes to the end", [](QVRCommandControllerTracksScene&) {}, [](QVRCommandControllerTracksScene& s) { return s.command->AddTrack(); }, 1,
         "Undo UNDO_TRACK_ADD",
         [](QVRCommandControllerTracksScene& s) {
             // The default name of a new track is not fixed here. The first check therefore covers
             // only the known beginning, and the full row is compared once the name has been read
             // from the added track.
             const std::string rows = CommandTest::Rows(s.project);
             EXPECT_EQ(rows.rfind("A|B|G|", 0), 0u) << rows;
             const SSeqTrack* added = s.command->GetFirstSelectedGroupOrAudioTrack();
             ASSERT_NE(added, nullptr);
             EXPECT_EQ(rows, "A|B|G|" + Utf8(added->GetName()));
             EXPECT_EQ(s.command->GetNumSelectedGroupOrAudioTracks(), 1u) << "only the new track is selected";
         }},
        {"add after the selected track", [](QVRCommandControllerTracksScene& s) { s.a->SetSelected(true); },
         [](QVRCommandControllerTracksScene& s) { return s.command->AddTrack(); }, 1, "Undo UNDO_TRACK_ADD",
         [](QVRCommandControllerTracksScene& s) {
             const SSeqTrack* added = s.command->GetFirstSelectedGroupOrAudioTrack();
             ASSERT_NE(added, nullptr);
             EXPECT_EQ(CommandTest::Rows(s.project), "A|" + Utf8(added->GetName()) + "|B|G");
             EXPECT_FALSE(s.a->IsSelected());
         }},
        {"add with a layer selected goes after its group, not inside",
         [](QVRCommandControllerTracksScene& s) { s.Layer(2)->SetSelected(true); }, [](QVRCommandControllerTracksScene& s) { return s.command->AddTrack(); }, 1,
         "Undo UNDO_TRACK_ADD",
         [](QVRCommandControllerTracksScene& s) {
             const SSeqTrack* added = s.command->GetFirstSelectedGroupOrAudioTrack();
             ASSERT_NE(added, nullptr);
             // The parent is checked as well as the row order, and the layer count must still be
             // 3. Together they show that the new track went beside the group, although the
             // selected track was inside it.
             EXPECT_EQ(added->GetParentTrack(), s.project.GetRootTrack());
             EXPECT_EQ(CommandTest::Rows(s.project), "A|B|G|" + Utf8(added->GetName()));
             EXPECT_EQ(s.group->GetNumChildTracks(SSeqTrackBase::eUsageAudio, false), 3u);
         }},
        {"delete the selected track", [](QVRCommandControllerTracksScene& s) { s.b->SetSelected(true); },
         [](QVRCommandControllerTracksScene& s) { return s.command->DeleteTrack(); }, 1, "Undo UNDO_TRACK_DELETE",
         [](QVRCommandControllerTracksScene& s) {
             EXPECT_EQ(CommandTest::Rows(s.project), "A|G");
             // The selection moves to a neighbour because a following command works on the
             // selected tracks and would otherwise have none to act on.
             EXPECT_TRUE(s.a->IsSelected()) << "the one before it is selected";
         }},
        {"delete with nothing selected", [](QVRCommandControllerTracksScene&) {}, [](QVRCommandControllerTracksScene& s) { return s.command->DeleteTrack(); }, 0, "",
         nullptr},
        {"delete only the first of two", [](QVRCommandControllerTracksScene& s) { s.a->SetSelected(true); s.b->SetSelected(true); },
         [](QVRCommandControllerTracksScene& s) { return s.command->DeleteTrack(); }, 1, "Undo UNDO_TRACK_DELETE",
         [](QVRCommandControllerTracksScene& s) { EXPECT_EQ(CommandTest::Rows(s.project), "B|G"); }},
        {"rename", [](QVRCommandControllerTracksScene& s) { s.b->SetSelected(true); },
         [](QVRCommandControllerTracksScene& s) { return s.command->RenameTrack(SString(u"Strings")); }, 1, "Undo UNDO_TRACK_RENAME",
         [](QVRCommandControllerTracksScene& s) { EXPECT_EQ(CommandTest::Rows(s.project), "A|Strings|G"); }},
        {"rename a layer", [](QVRCommandControllerTracksScene& s) { s.Layer(1)->SetSelected(true); },
         [](QVRCommandControllerTracksScene& s) { return s.command->RenameTrack(SString(u"Strings")); }, 0, "", nullptr},
        {"enable over mixed tracks enables all",
         [](QVRCommandControllerTracksScene& s) { s.a->SetSelected(true); s.b->SetSelected(true); s.b->SetEnabled(false); },
         [](QVRCommandControllerTracksScene& s) { return s.command->EnableTracks(); }, 1, "Undo UNDO_TRACK_ENABLE",
         [](QVRCommandControllerTracksScene& s) { EXPECT_EQ(s.Flags(&SSeqTrackBase::IsEnabled), "111"); }},
        {"enable over enabled tracks disables all", [](QVRCommandControllerTracksScene& s) { s.a->SetSelected(true); s.b->SetSelected(true); },
         [](QVRCommandControllerTracksScene& s) { return s.command->EnableTracks(); }, 1, "Undo UNDO_TRACK_ENABLE",
         [](QVRCommandControllerTracksScene& s) { EXPECT_EQ(s.Flags(&SSeqTrackBase::IsEnabled), "001"); }},
        {"solo over unsoloed tracks solos all", [](QVRCommandControllerTracksScene& s) { s.a->SetSelected(true); s.group->SetSelected(true); },
         [](QVRCommandControllerTracksScene& s) { return s.command->SoloTracks(); }, 1, "Undo UNDO_TRACK_SOLO",
         [](QVRCommandControllerTracksScene& s) {
             // B lies between the two selected tracks and stays unsoloed, so the command goes by
             // the selection and not by a range.
             EXPECT_EQ(s.Flags(&SSeqTrackBase::IsSolo), "101");
             EXPECT_TRUE(s.Layer(3)->IsSolo()) << "a group's layers go with it";
         }},
        {"solo over mixed tracks solos all",
         [](QVRCommandControllerTracksScene& s) { s.a->SetSelected(true); s.b->SetSelected(true); s.a->SetSolo(true); },
         [](QVRCommandControllerTracksScene& s) { return s.command->SoloTracks(); }, 1, "Undo UNDO_TRACK_SOLO",
         [](QVRCommandControllerTracksScene& s) { EXPECT_EQ(s.Flags(&SSeqTrackBase::IsSolo), "110"); }},
        {"lock over mixed tracks locks all and deselects their elements",
         [](QVRCommandControllerTracksScene& s) {
             // The selected clip is on A, the track that is still unlocked. Its deselection
             // therefore comes from the lock that the command sets, and not from the lock that B
             // was given beforehand.
             s.a->SetSelected(true);
             s.b->SetSelected(true);
             s.clip->SetSelected(true);
             s.b->SetLocked(true);
         },
         [](QVRCommandControllerTracksScene& s) { return s.command->LockTracks(); }, 1, "Undo UNDO_TRACK_LOCK",
         [](QVRCommandControllerTracksScene& s) {
             EXPECT_EQ(s.Flags(&SSeqTrackBase::IsLocked), "110");
             EXPECT_FALSE(s.clip->IsSelected());
         }},
        {"lock over locked tracks unlocks all",
         [](QVRCommandControllerTracksScene& s) { s.a->SetSelected(true); s.a->SetLocked(true); },
         [](QVRCommandControllerTracksScene& s) { return s.command->LockTracks(); }, 1, "Undo UNDO_TRACK_LOCK",
         [](QVRCommandControllerTracksScene& s) { EXPECT_EQ(s.Flags(&SSeqTrackBase::IsLocked), "000"); }},
        {"one track disabled", [](QVRCommandControllerTracksScene&) {},
         [](QVRCommandControllerTracksScene& s) { return s.command->SetTrackEnabled(s.Shared(s.b), false); }, 1, "Undo UNDO_TRACK_ENABLE",
         [](QVRCommandControllerTracksScene& s) { EXPECT_EQ(s.Flags(&SSeqTrackBase::IsEnabled), "101"); }},
        {"one track enabled that was", [](QVRCommandControllerTracksScene&) {},
         [](QVRCommandControllerTracksScene& s) { return s.command->SetTrackEnabled(s.Shared(s.b), true); }, 0, "", nullptr},
        {"one track soloed", [](QVRCommandControllerTracksScene&) {}, [](QVRCommandControllerTracksScene& s) { return s.command->SetTrackSolo(s.Shared(s.a), true); }, 1,
         "Undo UNDO_TRACK_SOLO", [](QVRCommandControllerTracksScene& s) { EXPECT_EQ(s.Flags(&SSeqTrackBase::IsSolo), "100"); }},
        {"one group locked deselects its layers' elements",
         [](QVRCommandControllerTracksScene& s) { CommandTest::Placeholder(*s.Layer(1), 0.0, 1.0, 0); },
         [](QVRCommandControllerTracksScene& s) { return s.command->SetTrackLocked(s.group, true); }, 1, "Undo UNDO_TRACK_LOCK",
         [](QVRCommandControllerTracksScene& s) {
             // The command is given only the group, so a locked layer shows that the lock is
             // passed down to the children.
             EXPECT_TRUE(s.Layer(1)->IsLocked());
             EXPECT_EQ(s.Layer(1)->GetFirstSelectedElement(), nullptr);
         }},
        {"a move is always a step", [](QVRCommandControllerTracksScene&) {},
         [](QVRCommandControllerTracksScene& s) { return s.command->MoveTrack(s.Shared(s.a), s.Shared(s.b), true); }, 1, "Undo UNDO_TRACK_MOVE",
         [](QVRCommandControllerTracksScene& s) { EXPECT_EQ(CommandTest::Rows(s.project), "B|A|G"); }},
        {"a move to itself changes nothing and is a step", [](QVRCommandControllerTracksScene&) {},
         [](QVRCommandControllerTracksScene& s) {
             // MoveTrack answers false here and still leaves a step, which the loop's rule for
             // answers does not allow. The row checks the false itself and returns true, so that
             // the step, its name and the undo are tested like the others.
             EXPECT_FALSE(s.command->MoveTrack(s.Shared(s.a), s.Shared(s.a), true));
             return true;
         },
         1, "Undo UNDO_TRACK_MOVE", [](QVRCommandControllerTracksScene& s) { EXPECT_EQ(CommandTest::Rows(s.project), "A|B|G"); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerTracksScene scene(*this);
        row.select(scene);
        Flush();
        // The selection is made before this snapshot, so whatever the project text holds of it
        // belongs to the state that the undo has to restore.
        const std::string before = Xml(scene.project);
        const bool done = row.command(scene);
        Flush();
        // The answer and the undo count are compared separately with the row, so a command that
        // reports success without a step, or leaves a step while reporting failure, is found.
        EXPECT_EQ(done, row.steps > 0);
        const std::string after = Xml(scene.project);
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), row.steps);
        if (row.steps > 0)
        {
            SString text;
            scene.controller.GetUndoController().CanUndo(&text);
            EXPECT_EQ(Utf8(text), row.undoText);
        }
        if (row.check)
            row.check(scene);
        for (long i = 0; i < row.steps; ++i)
            ASSERT_TRUE(scene.command->Undo());
        // Rows without a step skip both loops but still reach this comparison. For them it proves
        // that the refused command left the file as it was.
        EXPECT_EQ(Xml(scene.project), before);
        for (long i = 0; i < row.steps; ++i)
            ASSERT_TRUE(scene.command->Redo());
        // A redo puts back the default-track counter saved with the step, as an undo does.
        EXPECT_EQ(WithoutTrackCounter(Xml(scene.project)), WithoutTrackCounter(after));
    }
}

TEST_F(TrackCommandsTest, ADeletedSoloTrackGivesUpItsSoloFirst)
{
    QVRCommandControllerTracksScene scene(*this);
    scene.a->SetSolo(true);
    scene.a->SetSelected(true);
    Flush();
    // Created only after the flush, so that the change from setting the solo above is not
    // recorded. The first name it holds then comes from the deletion itself.
    TrackChangeRecorder recorder;
    ASSERT_TRUE(scene.command->DeleteTrack());
    Flush();
    // The engine and the panes hear of the solo while the track is still in the project.
    ASSERT_FALSE(recorder.names.empty());
    // Only the first entry is compared, because the deletion may go on to report other tracks.
    // What counts is that A is reported before anything else.
    EXPECT_EQ(recorder.names.front(), "A");
    EXPECT_FALSE(scene.controller.GetSoundController()->IsSomethingSoloing());
    EXPECT_EQ(Rows(scene.project), "B|G");
    ASSERT_TRUE(scene.command->Undo());
    // The restored track is found through the selection and not through scene.a. That is a plain
    // pointer, and nothing in this test keeps the deleted track alive or promises that the undo
    // brings back the same object.
    const SSeqTrack* back = scene.command->GetFirstSelectedGroupOrAudioTrack();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Utf8(back->GetName()), "A");
    EXPECT_TRUE(back->IsSolo()) << "the undo gives the solo back";
}

TEST_F(TrackCommandsTest, AfterADeletionTheNeighbourThatIsAGroupOrAudioTrackIsSelected)
{
    // The root's own first children (markers, automation) stay where they are; the rows put
    // tracks of their own first or last.
    struct Row
    {
        const char* name;
        std::vector<std::pair<const char16_t*, SSeqTrackBase::eTrackUsage>> front; ///< put first, in order
        std::vector<std::pair<const char16_t*, SSeqTrackBase::eTrackUsage>> back;  ///< appended, in order
        const char* deleted;
        const char* selected; ///< "" for none
    };
    const auto audio = SSeqTrackBase::eUsageAudio;
    const auto markers = SSeqTrackBase::eUsageMarkers;
    // Except for a first child, only the direct neighbour before the deleted track is tried. If
    // that one is no group or audio track, the search turns to the tracks after it and passes over
    // those that do not fit. From X, Cues, Y, Z, deleting Y therefore selects Z. From X, Cues, Y
    // it selects nothing, although X is an audio track, because the marker track stands between
    // them and nothing follows Y.
    const std::vector<Row> rows = {
        {"the first child, an audio track after it", {{u"First", audio}, {u"Second", audio}}, {}, "First", "Second"},
        {"the first child, a marker track after it", {{u"First", audio}, {u"Cues", markers}, {u"Third", audio}}, {},
         "First", "Third"},
        {"a later child takes the one before", {}, {{u"X", audio}, {u"Y", audio}, {u"Z", audio}}, "Y", "X"},
        {"a marker track before takes the one after", {}, {{u"X", audio}, {u"Cues", markers}, {u"Y", audio}, {u"Z", audio}},
         "Y", "Z"},
        {"the last after a marker track", {}, {{u"X", audio}, {u"Cues", markers}, {u"Y", audio}}, "Y", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        SDocumentData project;
        SQVRProjectController controller(&project);
        controller.Initialize();
        auto* command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        command->DeleteAllAudioTracks();
        SSeqTrack* root = project.GetRootTrack();
        std::shared_ptr<SSeqTrackBase> doomed;
        // Builds one track, puts it under the root at the given index and remembers it if its name
        // is the one to delete. Names must be unique within a row, since a later track of the same
        // name would replace the remembered one.
        const auto make = [&](const char16_t* name, SSeqTrackBase::eTrackUsage usage, unsigned long index) {
            auto track = std::make_shared<SSeqTrack>(usage);
            track->SetName(SString(name));
            root->AddChildTrack(track, index);
            if (Utf8(SString(name)) == row.deleted)
                doomed = track;
        };
        // Inserting at 0, 1, 2 in turn keeps the order of the row and pushes the root's own
        // children behind the new tracks. Only in this way does the deleted track become the very
        // first child.
        for (unsigned long i = 0; i < row.front.size(); ++i)
            make(row.front[i].first, row.front[i].second, i);
        for (const auto& [name, usage] : row.back)
            make(name, usage, SSeqTrack::kAppend);
        // Stays null when the name to delete matches no track in the row, so a mistyped row ends
        // the test here and does not crash on the next line.
        ASSERT_NE(doomed, nullptr);
        doomed->SetSelected(true);
        Flush();
        ASSERT_TRUE(command->DeleteTrack());
        Flush();
        const SSeqTrack* chosen = command->GetFirstSelectedGroupOrAudioTrack();
        EXPECT_EQ(chosen != nullptr ? Utf8(chosen->GetName()) : std::string(), row.selected);
        // The name above belongs only to the first selected track, so this makes sure that no
        // second one was selected along with it.
        EXPECT_LE(command->GetNumSelectedGroupOrAudioTracks(), 1u);
    }
}

TEST_F(TrackCommandsTest, TheQueriesFollowTheSelectedTracks)
{
    struct Row
    {
        const char* name;
        std::function<void(QVRCommandControllerTracksScene&)> select;
        bool remove, rename, toggle, expand;
        // Both states take the value 0 when no selected track is enabled or soloed, 1 when only
        // some are, and 2 when all are. An empty selection also gives 0.
        int enableState, soloState;
    };
    // Deleting is refused as soon as one selected track is locked, even if the first selected one
    // is not, while renaming a locked track is still allowed. A layer can be toggled but neither
    // deleted nor renamed. Expanding needs a group in the selection.
    const std::vector<Row> rows = {
        {"nothing selected", [](QVRCommandControllerTracksScene&) {}, false, false, false, false, 0, 0},
        {"one audio track", [](QVRCommandControllerTracksScene& s) { s.a->SetSelected(true); }, true, true, true, false, 2, 0},
        {"two audio tracks", [](QVRCommandControllerTracksScene& s) { s.a->SetSelected(true); s.b->SetSelected(true); }, true, false, true,
         false, 2, 0},
        {"a group and an audio track", [](QVRCommandControllerTracksScene& s) { s.group->SetSelected(true); s.b->SetSelected(true); }, true,
         true, true, true, 2, 0},
        {"one layer", [](QVRCommandControllerTracksScene& s) { s.Layer(1)->SetSelected(true); }, false, false, true, false, 2, 0},
        {"a locked track", [](QVRCommandControllerTracksScene& s) { s.a->SetSelected(true); s.a->SetLocked(true); }, false, true, true, false, 2,
         0},
        {"mixed locks", [](QVRCommandControllerTracksScene& s) { s.a->SetSelected(true); s.b->SetSelected(true); s.b->SetLocked(true); }, false,
         false, true, false, 2, 0},
        {"mixed enabled and soloed",
         [](QVRCommandControllerTracksScene& s) {
             s.a->SetSelected(true);
             s.b->SetSelected(true);
             s.a->SetEnabled(false);
             s.b->SetSolo(true);
         },
         true, false, true, false, 1, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerTracksScene scene(*this);
        row.select(scene);
        Flush();
        EXPECT_EQ(scene.command->IsEnabledDeleteTrack(), row.remove);
        EXPECT_EQ(scene.command->IsEnabledRenameTrack(), row.rename);
        // One expected value serves these four queries because they share a condition in all the
        // rows: they are available whenever a track is selected, including a layer or a locked
        // track.
        EXPECT_EQ(scene.command->IsEnabledEnableTracks(), row.toggle);
        EXPECT_EQ(scene.command->IsEnabledSoloTracks(), row.toggle);
        EXPECT_EQ(scene.command->IsEnabledLockTracks(), row.toggle);
        EXPECT_EQ(scene.command->IsEnabledSizeTrack(), row.toggle);
        EXPECT_EQ(scene.command->IsEnabledExpandSubTracks(), row.expand);
        EXPECT_EQ(scene.command->GetTracksEnableState(), row.enableState);
        EXPECT_EQ(scene.command->GetTracksSoloState(), row.soloState);
    }
}

TEST_F(TrackCommandsTest, TrackSelectionWithoutAStep)
{
    QVRCommandControllerTracksScene scene(*this);
    // The selection commands take shared pointers, so the ones held by the root are looked up
    // once. The group needs no lookup because the scene already holds it as shared.
    const auto a = scene.Shared(scene.a);
    const auto b = scene.Shared(scene.b);
    scene.command->SelectTrack(a, true);
    scene.command->SelectTrack(scene.group, true);
    // At this point A and G are selected, so the result "010" shows that the exclusive call both
    // selects B and clears the two others.
    scene.command->SelectTrackExclusive(b);
    Flush();
    EXPECT_EQ(scene.Flags(&SSeqTrackBase::IsSelected), "010");
    // This adds A to the selected B, giving "110". The next call then has something to clear, and
    // only A remains.
    scene.command->SelectTrack(a, true);
    scene.command->UnselectAllTracksExcept(a);
    EXPECT_EQ(scene.Flags(&SSeqTrackBase::IsSelected), "100");
    scene.command->UnselectAllTracks();
    EXPECT_EQ(scene.Flags(&SSeqTrackBase::IsSelected), "000");

    // Another track's selected element counts; the track's own does not.
    scene.clip->SetSelected(true);
    Flush();
    EXPECT_FALSE(scene.command->DoOtherAudioTracksHaveSelElem(a));
    EXPECT_TRUE(scene.command->DoOtherAudioTracksHaveSelElem(b));
    // Selecting tracks changes no content that an undo would have to restore, so the whole
    // sequence must leave the undo stack empty.
    EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 0);
}
} // namespace
