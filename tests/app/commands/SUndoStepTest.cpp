// The command's undo step: a committed step is on the history under its name, one not
// committed (left by an early return or an exception) leaves no step and no open bracket, a
// step without change stores nothing, a rolled-back step puts the model back, and an inner
// step stores itself before the outer one.
#include "app/commands/CommandFixture.h"

#include <stdexcept>
#include <string>

#include "app/commands/SUndoStep.h"
#include "app/controllers/SDocumentData.h"

namespace
{
using UndoStepTest = CommandTest;

struct UndoStepDocument
{
    explicit UndoStepDocument(UndoStepTest& test) : controller(&project)
    {
        controller.Initialize();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        command->DeleteAllAudioTracks();
        clip = test.Place(*CommandTest::Named(project, u"A"), 0.0);
        Flush();
        controller.MarkSaved();
    }
    static void Flush() { SBroadcast::Get()->BroadcastAllWaiting(); }
    /** The live clip: an undo puts new track objects under the root. */
    SElementPtr Clip() const
    {
        const auto* track = dynamic_cast<const SSeqTrack*>(project.GetRootTrack()->GetChildTrackList().back().get());
        return track != nullptr && track->GetNumElements() == 1 ? track->GetElementList().front() : nullptr;
    }
    long Steps() { return controller.GetUndoController().GetUndoCount(); }
    std::string Menu() const
    {
        SString text;
        command->IsEnabledUndo(&text);
        return Utf8(text);
    }
    std::string Named(const char* key) const { return "Undo " + Utf8(command->GetUndoName(key)); }
    /** Moves the clip to the time: a change of the document. */
    void Move(double t) { ASSERT_TRUE(command->MoveElement(Clip(), STime(t))); }

    SDocumentData project;
    SQVRProjectController controller;
    SQVRCommandController* command = nullptr;
    std::shared_ptr<Piece> clip;
};

TEST_F(UndoStepTest, ACommittedStepIsOnTheHistoryUnderItsNameAndAStepWithoutChangeIsNot)
{
    UndoStepDocument document(*this);
    {
        SUndoStep step(*document.command, "UNDO_BLOCK_MOVE");
        EXPECT_TRUE(step.IsOpen());
        document.Move(2.0);
        EXPECT_TRUE(step.Commit());
        EXPECT_FALSE(step.IsOpen());
        EXPECT_FALSE(step.Commit()) << "a step is stored once";
    }
    EXPECT_EQ(document.Steps(), 1);
    EXPECT_EQ(document.Menu(), document.Named("UNDO_BLOCK_MOVE"));
    EXPECT_TRUE(document.controller.IsModified());

    {
        SUndoStep step(*document.command, SString(u"Nothing"));
        EXPECT_FALSE(step.Commit(false));
    }
    EXPECT_EQ(document.Steps(), 1);
    EXPECT_EQ(document.Menu(), document.Named("UNDO_BLOCK_MOVE"));

    ASSERT_TRUE(document.command->Undo());
    ASSERT_NE(document.Clip(), nullptr);
    EXPECT_NEAR(document.Clip()->GetStart().GetSeconds(), 0.0, 1e-9) << "the step's snapshot is from before the move";
}

/** Opens a step, moves the clip, and leaves before the commit as the early return or the throw says. */
bool EditThatLeaves(UndoStepDocument& document, bool early, bool throws)
{
    SUndoStep step(*document.command, "UNDO_BLOCK_MOVE");
    document.Move(3.0);
    if (early)
        return false;
    if (throws)
        throw std::runtime_error("edit failed");
    return step.Commit();
}

TEST_F(UndoStepTest, AStepLeftWithoutACommitStoresNothingAndClosesItsBracket)
{
    const struct
    {
        const char* how;
        bool early;
        bool throws;
    } leaves[] = {{"early return", true, false}, {"exception", false, true}};
    for (const auto& leave : leaves)
    {
        SCOPED_TRACE(leave.how);
        UndoStepDocument document(*this);
        if (leave.throws)
            EXPECT_THROW(EditThatLeaves(document, leave.early, leave.throws), std::runtime_error);
        else
            EXPECT_FALSE(EditThatLeaves(document, leave.early, leave.throws));
        UndoStepDocument::Flush();
        EXPECT_EQ(document.Steps(), 0);
        EXPECT_EQ(document.Menu(), "Undo");

        // The bracket is closed: a later change outside any step makes the document modified.
        document.controller.MarkSaved();
        document.Move(5.0);
        UndoStepDocument::Flush();
        EXPECT_TRUE(document.controller.IsModified());
    }
}

TEST_F(UndoStepTest, ARolledBackStepPutsTheModelBackAndAnInnerStepStoresBeforeTheOuter)
{
    UndoStepDocument document(*this);
    {
        SUndoStep step(*document.command, "UNDO_BLOCK_MOVE");
        document.Move(4.0);
        step.RollBack();
        EXPECT_FALSE(step.IsOpen());
    }
    UndoStepDocument::Flush();
    ASSERT_NE(document.Clip(), nullptr);
    EXPECT_NEAR(document.Clip()->GetStart().GetSeconds(), 0.0, 1e-9);
    EXPECT_EQ(document.Steps(), 0);

    {
        SUndoStep outer(*document.command, "UNDO_PASTE");
        {
            SUndoStep inner(*document.command, "UNDO_BLOCK_MOVE");
            document.Move(6.0);
            inner.Commit();
        }
        EXPECT_EQ(document.Menu(), document.Named("UNDO_BLOCK_MOVE"));
        outer.Commit();
    }
    EXPECT_EQ(document.Steps(), 2);
    EXPECT_EQ(document.Menu(), document.Named("UNDO_PASTE"));
}
} // namespace
