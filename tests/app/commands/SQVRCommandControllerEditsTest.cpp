// A timeline document's deletion, ripple delete, duplication, closing gaps and crossfades:
// each command from its selection leaves the steps it should, and undoing them gives back
// the same file.
#include "app/commands/CommandFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "app/shell/controller/SApplicationController.h"

namespace
{
using ProductEditsTest = CommandTest;

// A fresh document for one test row: two tracks with known clips, built through the fixture. Place
// gives one-second pieces, as the expected results show: a clip at 5.0 has its copy at 6.0. Track
// a therefore holds 0-1, 2-3 and 5-6, and the clip on track b spans 0.5-1.5, overlapping the first
// one by half a second.
struct Scene
{
    explicit Scene(ProductEditsTest& test) : controller(&project)
    {
        controller.Initialize();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        // Initialize may leave audio tracks of its own; clearing them makes the two named tracks
        // the only rows, which the check on "Drums.1|Drums.2|B" relies on.
        command->DeleteAllAudioTracks();
        a = CommandTest::Named(project, u"Drums.1");
        b = CommandTest::Named(project, u"B");
        clips = {test.Place(*a, 0.0), test.Place(*a, 2.0), test.Place(*a, 5.0)};
        other = test.Place(*b, 0.5);
    }
    // Declared ahead of the controller, which is built with its address, so it is constructed
    // first and destroyed last.
    SDocumentData project;
    SQVRProjectController controller;
    SQVRCommandController* command = nullptr;
    SSeqTrack* a = nullptr;
    SSeqTrack* b = nullptr;
    // Shared ownership keeps a piece valid after a command has taken it out of its track, so
    // checks may still look at it.
    std::vector<std::shared_ptr<Piece>> clips;
    std::shared_ptr<Piece> other;
};

// Writes the start times in tenths of a second, in list order and separated by spaces: starts of
// 0.0, 2.0 and 5.0 give "0 20 50". The cast cuts off anything finer than a tenth.
std::string QVRCommandControllerEditsStarts(const SSeqTrack& track)
{
    std::string starts;
    for (const SElementPtr& element : track.GetElementList())
        starts += (starts.empty() ? "" : " ") + std::to_string(static_cast<int>(element->GetStart().GetSeconds() * 10));
    return starts;
}

// Each row runs one command on its own Scene and compares the project's XML at three points: after
// the command, after undoing its steps and after redoing them. The undo count starts from zero in
// every row, and the row with nothing selected also shows that building the Scene leaves no step.
TEST_F(ProductEditsTest, EachCommandLeavesItsStepAndUndoesToTheSameFile)
{
    struct Row
    {
        const char* name;
        std::function<void(Scene&)> select;
        std::function<bool(SQVRCommandController&)> command;
        long steps;
        // Compared only in rows that expect a step.
        const char* undoText;
        // May be null when the row has nothing beyond the common checks.
        std::function<void(Scene&)> check;
    };
    const std::vector<Row> rows = {
        {"delete a selected element", [](Scene& s) { s.clips[1]->SetSelected(true); },
         [](SQVRCommandController& c) { return c.DeleteElement(); }, 1, "Undo UNDO_BLOCK_DELETE",
         [](Scene& s) { EXPECT_EQ(QVRCommandControllerEditsStarts(*s.a), "0 50"); }},
        {"delete with nothing selected", [](Scene&) {}, [](SQVRCommandController& c) { return c.DeleteElement(); }, 0,
         "", nullptr},
        {"ripple delete closes up behind the element", [](Scene& s) { s.clips[1]->SetSelected(true); },
         [](SQVRCommandController& c) { return c.RippleDelete(); }, 1, "Undo UNDO_RIPPLE_DELETE",
         [](Scene& s) { EXPECT_EQ(QVRCommandControllerEditsStarts(*s.a), "0 40"); }},
        {"duplicate puts the copy right after the element", [](Scene& s) { s.clips[2]->SetSelected(true); },
         [](SQVRCommandController& c) { return c.Duplicate(); }, 1, "Undo UNDO_DUPLICATE_BLOCKS",
         [](Scene& s) {
             // The clip at 5.0 ends at 6.0, where its copy begins. The playhead ends up at 7.0,
             // the end of the copy, and the original loses its selection.
             EXPECT_EQ(QVRCommandControllerEditsStarts(*s.a), "0 20 50 60");
             EXPECT_FALSE(s.clips[2]->IsSelected());
             EXPECT_NEAR(s.command->GetPlayheadTime().GetSeconds(), 7.0, 1e-5);
         }},
        {"duplicate a track", [](Scene& s) { s.a->SetSelected(true); },
         [](SQVRCommandController& c) { return c.DuplicateTrack(); }, 1, "Undo UNDO_DUPLICATE_TRACKS",
         [](Scene& s) { EXPECT_EQ(CommandTest::Rows(s.project), "Drums.1|Drums.2|B"); }},
        {"close the gaps between the selected elements",
         [](Scene& s) {
             // Only the outer two clips are selected, yet the one between them moves too: 0, 2, 5
             // becomes 0, 1, 2.
             s.clips[0]->SetSelected(true);
             s.clips[2]->SetSelected(true);
         },
         [](SQVRCommandController& c) { return c.CloseGaps(); }, 1, "Undo UNDO_CLOSE_GAPS",
         [](Scene& s) { EXPECT_EQ(QVRCommandControllerEditsStarts(*s.a), "0 10 20"); }},
        {"crossfade two overlapping elements",
         [](Scene& s) {
             s.clips[0]->SetSelected(true);
             s.other->SetSelected(true);
         },
         [](SQVRCommandController& c) { return c.Crossfade(); }, 1, "Undo UNDO_CROSSFADE",
         [](Scene& s) {
             // Both fades take the length of the overlap: the first clip ends at 1.0 and the other
             // starts at 0.5.
             EXPECT_NEAR(s.clips[0]->GetRightFadeLength().GetSeconds(), 0.5, 1e-5);
             EXPECT_NEAR(s.other->GetLeftFadeLength().GetSeconds(), 0.5, 1e-5);
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Scene scene(*this);
        row.select(scene);
        Flush();
        // Taken after the selection and its messages have settled, so a difference later on comes
        // from the command alone.
        const std::string before = Xml(scene.project);
        row.command(*scene.command);
        Flush();
        const std::string after = Xml(scene.project);
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), row.steps);
        SString text;
        scene.controller.GetUndoController().CanUndo(&text);
        if (row.steps > 0)
        {
            EXPECT_EQ(Utf8(text), row.undoText);
        }
        if (row.check)
            row.check(scene);
        // With zero steps both loops are skipped, and the comparisons then demand that the command
        // changed nothing at all.
        for (long i = 0; i < row.steps; ++i)
            ASSERT_TRUE(scene.controller.UndoCommand());
        EXPECT_EQ(Xml(scene.project), before);
        for (long i = 0; i < row.steps; ++i)
            ASSERT_TRUE(scene.controller.RedoCommand());
        EXPECT_EQ(Xml(scene.project), after);
    }
}

// Overlap alone is not enough: the rows also refuse two pieces with the same end and two pieces on
// one track, while the order in which the pieces are listed makes no difference.
TEST_F(ProductEditsTest, ACrossfadeNeedsAFifthOfASecondOfOverlapOnTwoTracks)
{
    struct Row
    {
        double aStart, aLength, bStart, bLength;
        bool sameTrack;
        bool enabled;
    };
    const std::vector<Row> rows = {
        {0.0, 1.0, 0.800005, 1.0, false, true}, // 0.199995 s: within the tolerance of 0.2
        {0.0, 1.0, 0.81, 1.0, false, false},    // 0.19 s
        {0.0, 1.0, 0.5, 0.5, false, false},     // the same end
        {0.5, 1.0, 0.0, 1.0, false, true},      // listed the other way round
        {0.0, 1.0, 0.5, 1.0, true, false},      // one track
    };
    for (const Row& row : rows)
    {
        SDocumentData project;
        SQVRProjectController controller(&project);
        controller.Initialize();
        auto* command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        command->DeleteAllAudioTracks();
        SSeqTrack* a = Named(project, u"A");
        // For the one-track row both names point to the same track, so the two pieces overlap
        // inside it.
        SSeqTrack* b = row.sameTrack ? a : Named(project, u"B");
        // Built by hand because the row sets the length, which Place does not take. The source
        // file belongs to the fixture and outlives the project of this iteration.
        auto first = std::make_shared<Piece>(0.0, row.aLength, 0.0, 0.0, -1.0f);
        first->SetSourceFile(&m_File);
        a->AddElement(first, row.aStart);
        auto second = std::make_shared<Piece>(0.0, row.bLength, 0.0, 0.0, -1.0f);
        second->SetSourceFile(&m_File);
        b->AddElement(second, row.bStart);
        first->SetSelected(true);
        second->SetSelected(true);
        // The selection summary follows the change messages, so they must be delivered before the
        // command's enabled state is read.
        Flush();
        EXPECT_EQ(command->IsEnabledCrossfade(), row.enabled) << row.aStart << " " << row.bStart;
    }
}

// Only a positive number behind the last dot is counted on, as a number and not digit by digit:
// "Drums.9" becomes "Drums.10". A zero, a word or nothing behind the dot gets ".1" appended to the
// whole name instead.
TEST_F(ProductEditsTest, ADuplicatedTracksNameCountsOnBehindItsLastDot)
{
    const std::vector<std::pair<const char16_t*, const char*>> rows = {
        {u"Drums", "Drums.1"},     {u"Drums.1", "Drums.2"},   {u"Drums.9", "Drums.10"},
        {u"Drums.0", "Drums.0.1"}, {u"Take.two", "Take.two.1"}, {u"Drums.", "Drums..1"},
        {u"v1.2.3", "v1.2.4"},
    };
    for (const auto& [name, copy] : rows)
        EXPECT_EQ(Utf8(SQVRCommandController::DuplicateTrackName(SString(name))), copy);
}

// The state covers the selected tracks together: 0 with none selected, 1 when just some are
// locked, 2 when all are. One locked track in the selection is enough to disable duplicating.
TEST_F(ProductEditsTest, TheLockStateOfTheSelectedTracks)
{
    Scene scene(*this);
    EXPECT_EQ(scene.command->GetTracksLockState(), 0);
    scene.a->SetSelected(true);
    scene.b->SetSelected(true);
    scene.b->SetLocked(true);
    EXPECT_EQ(scene.command->GetTracksLockState(), 1);
    EXPECT_FALSE(scene.command->IsEnabledTrackDuplicate());
    scene.a->SetLocked(true);
    EXPECT_EQ(scene.command->GetTracksLockState(), 2);
}
} // namespace

namespace
{
/** The application's clipboard without the rest of the shell. */
class ClipboardOnly : public SApplicationController
{
public:
    // Registers this object as the application instance, so commands that ask for the application
    // reach its clipboard.
    ClipboardOnly() { s_pInstance = this; }
    void OnPeriodicalTimerAction() override {}
    SShellProjectCalls* GetNewProject(SProjectData*) override { return nullptr; }
    SShellProjectCalls* OpenProject(const SFileSpec&) override { return nullptr; }
};

// Paste leaves two steps, the insertion and the paste itself on top. Undoing the top one already
// restores the whole document, so undoing the insertion below it must be harmless.
TEST_F(ProductEditsTest, APasteLeavesTheInsertionsStepAndThePastesOnTop)
{
    // Declared before the Scene so that it outlives the document using its clipboard.
    ClipboardOnly application;
    Scene scene(*this);
    scene.clips[1]->SetSelected(true);
    Flush();
    ASSERT_TRUE(scene.command->IsEnabledCut());
    ASSERT_TRUE(scene.command->Cut());
    Flush();
    EXPECT_EQ(QVRCommandControllerEditsStarts(*scene.a), "0 50");
    ASSERT_TRUE(scene.command->IsEnabledPaste());
    ASSERT_TRUE(scene.command->PlayheadLocateAbsolute(STime(10.0), true, false));
    // The selected track and the playhead decide where the paste lands; at 10.0 s the new start
    // reads "100".
    scene.a->SetSelected(true);
    Flush();
    const std::string before = Xml(scene.project);
    ASSERT_TRUE(scene.command->Paste());
    Flush();
    // One step from the cut, then the insertion and the paste.
    EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 3);
    SString text;
    scene.controller.GetUndoController().CanUndo(&text);
    EXPECT_EQ(Utf8(text), "Undo UNDO_PASTE");
    // The pasted clip went to the selected track at the playhead.
    EXPECT_EQ(QVRCommandControllerEditsStarts(*scene.a), "0 50 100");
    ASSERT_TRUE(scene.controller.UndoCommand());
    EXPECT_EQ(Xml(scene.project), before);
    scene.controller.GetUndoController().CanUndo(&text);
    EXPECT_EQ(Utf8(text), "Undo UNDO_BLOCK_ADD");
    ASSERT_TRUE(scene.controller.UndoCommand());
    EXPECT_EQ(Xml(scene.project), before) << "the step below the paste changes nothing more";
}

// Removing the middle piece of one layer, 2-3 s, must remove that second from all three layers:
// their pieces at 0, 2 and 4 become 0 and 3. Tracks outside the group stay as they are, and a
// single undo restores everything.
TEST_F(ProductEditsTest, ARippleDeleteOnOneLayerCutsTheSameSpanFromEveryLayer)
{
    Scene scene(*this);
    auto group = AddGroup(scene.project);
    std::vector<SSeqTrack*> layers;
    // Keeps just the group's layer tracks; other children are passed over.
    for (const auto& child : group->GetChildTrackList())
        if (auto* layer = dynamic_cast<SSeqTrack*>(child.get()); layer != nullptr && layer->IsLayerTrack())
            layers.push_back(layer);
    ASSERT_EQ(layers.size(), 3U);
    std::shared_ptr<Piece> middle;
    for (SSeqTrack* layer : layers)
        for (double at : {0.0, 2.0, 4.0})
        {
            auto piece = Place(*layer, at);
            // Exact comparison holds here, because the value comes straight from the literal list
            // above.
            if (layer == layers[1] && at == 2.0)
                middle = piece;
        }
    middle->SetSelected(true);
    Flush();
    const std::string before = Xml(scene.project);
    ASSERT_TRUE(scene.command->RippleDelete());
    Flush();
    for (SSeqTrack* layer : layers)
        EXPECT_EQ(QVRCommandControllerEditsStarts(*layer), "0 30") << Utf8(layer->GetName());
    EXPECT_EQ(QVRCommandControllerEditsStarts(*scene.a), "0 20 50") << "other tracks keep their elements";
    ASSERT_TRUE(scene.controller.UndoCommand());
    EXPECT_EQ(Xml(scene.project), before);
}
} // namespace
