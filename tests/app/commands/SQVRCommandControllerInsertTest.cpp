// A timeline document's insertions are undo steps: each stores one step named for the Edit
// menu and undoes to the same file; one that fails stores nothing and leaves no trace, even
// after it consumed a placeholder or made a track.
#include "app/commands/CommandFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "foundation/text/SText.h"

namespace
{
using InsertStepTest = CommandTest;

// A project with its controllers. Unlike the document of the hit-file tests it keeps the tracks
// that Initialize leaves, so rows find their own tracks by counting from the end of the list.
struct QVRCommandControllerInsertDocument
{
    QVRCommandControllerInsertDocument() : controller(&project)
    {
        controller.Initialize();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
    }
    // Must stay above the controller, which holds its address: the reverse order of destruction
    // then ends the controller before the project.
    SDocumentData project;
    SQVRProjectController controller;
    SQVRCommandController* command = nullptr;
};

std::string QVRCommandControllerInsertUndoText(SQVRProjectController& controller)
{
    SString text;
    return controller.GetUndoController().CanUndo(&text) ? Utf8(text) : std::string();
}

// Each row runs on a fresh document, so the undo count can be compared with 1 directly. The file
// text is compared after the insertion, after one undo and after one redo.
TEST_F(InsertStepTest, EachInsertionIsOneStepThatUndoesToTheSameFile)
{
    struct Row
    {
        const char* name;
        // Gets the fixture for its sound files and the document to act on; it returns what the
        // command returned, which must be true for the row to go on.
        std::function<bool(InsertStepTest&, QVRCommandControllerInsertDocument&)> insert;
        const char* undoText;
    };
    const std::vector<Row> rows = {
        {"a sound file",
         [](InsertStepTest& t, QVRCommandControllerInsertDocument& d) {
             // No track is chosen: the command gets the address of a null pointer and has to
             // settle on a target track itself.
             SSeqTrack* track = nullptr;
             return d.command->InsertSoundFile(t.m_File, true, &track, STime(1.0), STime(0.0), false, nullptr);
         },
         "Undo UNDO_BLOCK_ADD"},
        {"a sound file dropped by the view",
         [](InsertStepTest& t, QVRCommandControllerInsertDocument& d) { return d.command->InsertSoundFile(&t.m_File, nullptr, STime(1.0)); },
         "Undo UNDO_BLOCK_ADD"},
        {"sound files",
         [](InsertStepTest& t, QVRCommandControllerInsertDocument& d) {
             // Two files go in with one call and must still make one step, so a single undo takes
             // both out.
             std::vector<SSoundFile*> files = {&t.m_File, &t.m_Hit};
             return d.command->InsertSoundFiles(files, true, nullptr, STime(1.0), STime(0.0), false, nullptr);
         },
         "Undo UNDO_BLOCK_ADD"},
        {"the three-layer cue",
         [](InsertStepTest& t, QVRCommandControllerInsertDocument& d) {
             // The cue consists of several layers, yet its insertion is one step under the same
             // name as a plain file.
             SSeqTrack* track = nullptr;
             return d.command->InsertSoundFile(t.m_Cue, true, &track, STime(1.0), STime(0.0), false, nullptr);
         },
         "Undo UNDO_BLOCK_ADD"},
        {"a track's elements",
         [](InsertStepTest& t, QVRCommandControllerInsertDocument& d) {
             // This source is a local track outside the project and is gone when the lambda
             // returns. Undo and redo run after that, so the stored step must not depend on the
             // source track itself.
             SSeqTrack source(SSeqTrackBase::eUsageAudio);
             t.Place(source, 0.0);
             t.Place(source, 3.0);
             return d.command->InsertTrack(&source, nullptr, false, STime(2.0), false, false, nullptr, false);
         },
         "Undo UNDO_BLOCK_ADD"},
        {"selected elements moved to another track",
         [](InsertStepTest&, QVRCommandControllerInsertDocument& d) {
             const auto& children = d.project.GetRootTrack()->GetChildTrackList();
             // The loop adds From and then To at the end of the root, so they are the last two
             // children, whatever tracks the document began with.
             auto* from = dynamic_cast<SSeqTrack*>(children[children.size() - 2].get());
             auto* to = dynamic_cast<SSeqTrack*>(children.back().get());
             // The last argument makes the difference between the two rows: true takes the
             // elements off the source track and names the step a move, false leaves them there
             // and names it a copy.
             return d.command->InsertAndCutTrackElemIntoTrack(from, to, nullptr, STime(5.0), true);
         },
         "Undo UNDO_BLOCK_MOVE"},
        {"selected elements copied to another track",
         [](InsertStepTest&, QVRCommandControllerInsertDocument& d) {
             const auto& children = d.project.GetRootTrack()->GetChildTrackList();
             auto* from = dynamic_cast<SSeqTrack*>(children[children.size() - 2].get());
             auto* to = dynamic_cast<SSeqTrack*>(children.back().get());
             return d.command->InsertAndCutTrackElemIntoTrack(from, to, nullptr, STime(5.0), false);
         },
         "Undo UNDO_BLOCK_COPY"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerInsertDocument document;
        ASSERT_NE(document.command, nullptr);
        // Two more tracks, the first with a selected clip, for the rows that move elements.
        SSeqTrack* from = Named(document.project, u"From");
        Named(document.project, u"To");
        // The clip is selected because the move and copy rows act on selected elements. These
        // preparations store no step, as the count of 1 after the insertion shows.
        Place(*from, 0.0)->SetSelected(true);
        Flush();
        const std::string before = Xml(document.project);
        ASSERT_TRUE(row.insert(*this, document));
        Flush();
        const std::string after = Xml(document.project);
        // Without this check an insertion that did nothing would pass the undo and redo
        // comparisons, since all three texts would be equal.
        EXPECT_NE(after, before);
        EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), 1);
        EXPECT_EQ(QVRCommandControllerInsertUndoText(document.controller), row.undoText);
        ASSERT_TRUE(document.controller.UndoCommand());
        EXPECT_EQ(Xml(document.project), before);
        ASSERT_TRUE(document.controller.RedoCommand());
        EXPECT_EQ(Xml(document.project), after);
    }
}

TEST_F(InsertStepTest, InsertedFilesAreShownInTheBinExceptBetweenLayers)
{
    QVRCommandControllerInsertDocument document;
    SSeqTrack* track = nullptr;
    // Makes sure that the flag is not set beforehand, so that finding it after the insertion
    // proves that the insertion set it.
    ASSERT_FALSE(m_File.HasUsageFlag(SSoundFileFlags::eProjectFile));
    ASSERT_TRUE(document.command->InsertSoundFile(m_File, true, &track, STime(0.0), STime(0.0), false, nullptr));
    EXPECT_TRUE(m_File.HasUsageFlag(SSoundFileFlags::eProjectFile));

    // Elements copied from one layer track onto the same layer of another copy of the cue.
    auto first = AddGroup(document.project);
    auto second = AddGroup(document.project);
    // Both groups come from the same cue, so the last child of each is the same layer in two
    // copies; that match is what lets elements pass from one layer track to the other.
    auto* from = dynamic_cast<SSeqTrack*>(first->GetChildTrackList().back().get());
    auto* to = dynamic_cast<SSeqTrack*>(second->GetChildTrackList().back().get());
    ASSERT_TRUE(from != nullptr && from->IsLayerTrack() && to != nullptr && to->IsLayerTrack());
    SSoundFile& keys = *from->GetSourceFile();
    auto piece = std::make_shared<Piece>(0.0, 1.0, 0.0, 0.0, -1.0f);
    piece->SetSourceFile(&keys);
    from->AddElement(piece, 0.0);
    // The copy takes selected elements, so the piece has to be selected or there would be nothing
    // to insert.
    piece->SetSelected(true);
    Flush();
    ASSERT_TRUE(document.command->InsertAndCutTrackElemIntoTrack(from, to, nullptr, STime(4.0), false));
    // The layer's file already belongs to the cue. Copying between layers must not list it in the
    // bin as a file of its own.
    EXPECT_FALSE(keys.HasUsageFlag(SSoundFileFlags::eProjectFile));
}

// Makes the insertion fail at a late point, when the command has already changed the project, and
// checks that those changes are taken back: same file text, same number of tracks, no step.
TEST_F(InsertStepTest, AFailedInsertionLeavesNoTraceAndNoStep)
{
    // A file that could not be read has no length: no element can be placed for it.
    SSoundFile unreadable;
    // The file is shared by both rows and declared outside the loop, so it outlives each document
    // that is handed it.
    unreadable.SetDisplayName(SString(u"Unreadable"));
    struct Row
    {
        const char* name;
        std::function<void(InsertStepTest&, QVRCommandControllerInsertDocument&)> setup;
    };
    const std::vector<Row> rows = {
        {"after making a new track", [](InsertStepTest&, QVRCommandControllerInsertDocument&) {}},
        {"after consuming a selected placeholder",
         [](InsertStepTest&, QVRCommandControllerInsertDocument& d) {
             // With the other audio tracks gone, the placeholder on P is the place left for the
             // insertion to use up before it fails.
             d.command->DeleteAllAudioTracks();
             Placeholder(*Named(d.project, u"P"), 10.0, 4.0, 0x4);
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerInsertDocument document;
        row.setup(*this, document);
        Flush();
        const std::string before = Xml(document.project);
        // The children of the root are counted apart from the file text, so a track left behind in
        // memory is noticed even if it were not written to the file.
        const size_t children = document.project.GetRootTrack()->GetChildTrackList().size();
        SSeqTrack* track = nullptr;
        EXPECT_FALSE(document.command->InsertSoundFile(unreadable, true, &track, STime(-1.0), STime(0.0), false, nullptr));
        Flush();
        EXPECT_EQ(Xml(document.project), before);
        EXPECT_EQ(document.project.GetRootTrack()->GetChildTrackList().size(), children);
        EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), 0);
        // A failed file must not appear in the bin. As the same object serves both rows, a flag
        // set in the first would also show in the second.
        EXPECT_FALSE(unreadable.HasUsageFlag(SSoundFileFlags::eProjectFile));
    }
}

// Asks which drops are allowed without performing them. Tracks are matched by the cue or layer
// file behind them, so a second cue with its own layer is built to supply the mismatches.
TEST_F(InsertStepTest, DropValidityFollowsTheKindsOfTrack)
{
    QVRCommandControllerInsertDocument document;
    SProjectData& project = document.project;
    auto group = AddGroup(project);
    auto other = std::make_shared<SSoundFile>(); // another layered cue
    auto otherLayer = std::make_shared<SSoundFile>();
    otherLayer->SetLayerNumber(1);
    // The second cue is put together by hand from a parent file and one layer file. It need not
    // hold any sound, as the checks look at the kinds of track and file.
    other->GetCreateFileVector().push_back(otherLayer);
    auto otherGroup = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, other.get());
    project.GetRootTrack()->AddChildTrack(otherGroup, SSeqTrack::kAppend);
    // The layer tracks are made from the cue's layer files, so the layer has to be in the cue
    // before this call; otherwise the group would have no child to fetch below.
    otherGroup->CreateLayerTracks();
    auto* layer = dynamic_cast<SSeqTrack*>(group->GetChildTrackList().back().get());
    auto* otherLayerTrack = dynamic_cast<SSeqTrack*>(otherGroup->GetChildTrackList().back().get());
    SSeqTrack* plain = Named(project, u"Plain");
    SSeqTrack* plain2 = Named(project, u"Plain 2");
    ASSERT_TRUE(layer != nullptr && layer->IsLayerTrack() && otherLayerTrack != nullptr);
    SQVRCommandController& c = *document.command;

    struct Row
    {
        const char* name;
        SSeqTrack* source;
        SSeqTrack* target;
        // When exact is false, a group may go onto one of its own layer tracks. The rows with true
        // pair a layer with a target directly and pass just when both have the same layer file.
        bool exact;
        bool valid;
    };
    const std::vector<Row> rows = {
        {"no source", nullptr, plain, false, false},
        {"no target", plain, nullptr, false, true},
        {"plain onto plain", plain, plain2, false, true},
        {"a cue's group onto the same cue's group", group.get(), group.get(), false, true},
        {"a cue's group onto another cue's group", group.get(), otherGroup.get(), false, false},
        {"plain onto a group", plain, group.get(), false, false},
        {"a group onto one of its layers, not exact", group.get(), layer, false, true},
        {"a group onto another cue's layer, not exact", group.get(), otherLayerTrack, false, false},
        {"a group onto a plain track", group.get(), plain, false, false},
        {"a layer onto the same layer file, exact", layer, layer, true, true},
        {"a layer onto another layer file, exact", layer, otherLayerTrack, true, false},
        {"a layer onto a plain track, exact", layer, plain, true, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(c.IsValidInsertElements(row.source, row.target, row.exact), row.valid) << row.name;

    // A bare nullptr has no pointer type of its own, so the cast names the overload for sound
    // files. As with tracks, a missing source is refused while a missing target is accepted.
    EXPECT_FALSE(c.IsValidInsertElements(static_cast<SSoundFile*>(nullptr), plain));
    EXPECT_TRUE(c.IsValidInsertElements(&m_File, nullptr));
    EXPECT_TRUE(c.IsValidInsertElements(&m_File, plain));
    EXPECT_FALSE(c.IsValidInsertElements(&m_File, layer)) << "no plain file on a layer track";
    EXPECT_FALSE(c.IsValidInsertElements(&m_Cue, plain)) << "no layered cue on a plain track";
    // The group was made from this cue, so the cue fits it, while the plain file in the next check
    // does not: group tracks take layered material and plain tracks take plain files.
    EXPECT_TRUE(c.IsValidInsertElements(&m_Cue, group.get()));
    EXPECT_FALSE(c.IsValidInsertElements(&m_File, group.get()));
}
} // namespace

namespace
{
// The other tests in this group see raw keys such as UNDO_BLOCK_ADD as step names. This one opens
// the English strings and expects the same insertion to read "Undo Add".
TEST_F(InsertStepTest, StepsAreNamedFromTheStringDatabase)
{
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl")));
    {
        // The inner block ends the document before the string database is closed, so nothing in it
        // can ask for a text afterwards.
        QVRCommandControllerInsertDocument document;
        SSeqTrack* track = nullptr;
        ASSERT_TRUE(document.command->InsertSoundFile(m_File, true, &track, STime(0.0), STime(0.0), false, nullptr));
        EXPECT_EQ(QVRCommandControllerInsertUndoText(document.controller), "Undo Add");
        for (const char* key : {"UNDO_BLOCK_MOVE", "UNDO_BLOCK_COPY", "UNDO_CUT", "UNDO_PASTE", "UNDO_BLOCK_DELETE",
                                "UNDO_VOLUME_DELETE", "UNDO_MARKER_DELETE", "UNDO_MIX_REMOVE", "UNDO_RIPPLE_DELETE",
                                "UNDO_DUPLICATE_BLOCKS", "UNDO_DUPLICATE_TRACKS", "UNDO_CLOSE_GAPS", "UNDO_CROSSFADE",
                                "MOVE_SECTION", "CYCLE_SECTION"})
            EXPECT_NE(Utf8(document.command->GetUndoName(key)), key);
    }
    // SText is shared by the whole test program. Closing the database returns it to the state in
    // which the other tests expect raw keys, whichever order they run in.
    SText::Get()->Close();
}
} // namespace
