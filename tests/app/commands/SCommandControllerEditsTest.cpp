// The selection helpers with their layer-track exception, the playhead's locates clamped at the
// left edge, the beginning/ending/loop flag rules and whether a project uses a sound file.
#include "app/commands/CommandFixture.h"

#include <vector>

#include "app/controllers/SDocumentData.h"

namespace
{
using EditsTest = CommandTest;

struct Plain
{
    Plain() : controller(&project)
    {
        controller.Initialize();
        command = controller.GetCommandController();
        command->DeleteAllAudioTracks();
    }
    SDocumentData project;
    SProjectController controller;
    SCommandController* command = nullptr;
};

TEST_F(EditsTest, TheLoopFlagComesWithTheBeginningAndWithoutTheEnding)
{
    constexpr unsigned long B = SCommandController::kBeginningFlag;
    constexpr unsigned long E = SCommandController::kEndingFlag;
    constexpr unsigned long L = SCommandController::kLoopableFlag;
    enum Edit
    {
        kBeginning,
        kEnding,
        kLoopable
    };
    struct Row
    {
        unsigned long before;
        Edit edit;
        bool on;
        unsigned long after;
        bool changed;
    };
    const std::vector<Row> rows = {
        {0, kLoopable, true, B | L, true},      {E, kLoopable, true, B | L, true},
        {B | L, kBeginning, false, 0, true},    {B | L, kEnding, true, B | E, true},
        {B | L, kLoopable, false, B, true},     {B, kBeginning, true, B, false},
        {B | L, kLoopable, true, B | L, false}, {E | L, kEnding, true, E | L, false},
        {0, kEnding, true, E, true},            {B, kBeginning, false, 0, true},
    };
    Plain document;
    SSeqTrack* track = Named(document.project, u"A");
    const auto element = Place(*track, 0.0);
    for (const Row& row : rows)
    {
        element->SetFlags(row.before);
        bool changed = false;
        switch (row.edit)
        {
        case kBeginning: changed = document.command->SetBeginningOnElement(element.get(), row.on); break;
        case kEnding: changed = document.command->SetEndingOnElement(element.get(), row.on); break;
        case kLoopable: changed = document.command->SetLoopableOnElement(element.get(), row.on); break;
        }
        EXPECT_EQ(element->GetElementFlags(), row.after) << "from " << row.before << " edit " << row.edit;
        EXPECT_EQ(changed, row.changed) << "from " << row.before << " edit " << row.edit;
    }
}

TEST_F(EditsTest, LocatesStopAtTheLeftEdgeAndWaitWhilePlaying)
{
    Plain document;
    document.project.SetLeftEdgeOffset(STime(3.0));
    SCommandController& command = *document.command;
    EXPECT_TRUE(command.PlayheadLocateAbsolute(STime(10.0), false, false));
    EXPECT_NEAR(command.GetPlayheadTime().GetSeconds(), 10.0, 1e-5);
    EXPECT_TRUE(command.PlayheadLocateRelative(STime(-20.0), false, false));
    EXPECT_NEAR(command.GetPlayheadTime().GetSeconds(), 3.0, 1e-5) << "raised to the left edge";
    // An empty project's end is -1: the left edge again.
    EXPECT_TRUE(command.PlayheadLocateAbsolute(STime(8.0), false, false));
    EXPECT_TRUE(command.GotoEnd());
    EXPECT_NEAR(command.GetPlayheadTime().GetSeconds(), 3.0, 1e-5);
    Place(*Named(document.project, u"A"), 5.0);
    Flush();
    EXPECT_TRUE(command.GotoEnd());
    EXPECT_NEAR(command.GetPlayheadTime().GetSeconds(), 6.0, 1e-5) << "the end of the one-second clip";
    EXPECT_TRUE(command.GotoStart());
    EXPECT_NEAR(command.GetPlayheadTime().GetSeconds(), 3.0, 1e-5);
}

TEST_F(EditsTest, MainTrackCountsAreNoneWhenALayerTrackIsSelectedFirst)
{
    Plain document;
    SCommandController& command = *document.command;
    auto group = AddGroup(document.project);
    SSeqTrack* plain = Named(document.project, u"Plain");
    plain->SetSelected(true);
    EXPECT_EQ(command.GetNumSelectedMainAudioTracks(), 1UL);
    EXPECT_EQ(command.GetFirstSelectedMainAudioTrack(), plain);
    group->GetChildTrackList().back()->SetSelected(true); // a layer, before the plain track in tree order
    EXPECT_EQ(command.GetNumSelectedMainAudioTracks(), 0UL);
    EXPECT_EQ(command.GetFirstSelectedMainAudioTrack(), nullptr);
    EXPECT_EQ(command.GetNumSelectedGroupOrAudioTracks(), 2UL);
    group->SetSelected(true);
    EXPECT_EQ(command.GetNumSelectedMainGroupOrAudioTracks(), 3UL) << "the group comes first";
    EXPECT_EQ(command.GetFirstSelectedMainGroupOrAudioTrack(), group.get());
}

TEST_F(EditsTest, AFileIsUsedAsAnElementsSourceOrAsAMultiLayerTracksSource)
{
    Plain document;
    SCommandController& command = *document.command;
    unsigned long used = 7;
    EXPECT_TRUE(command.OnIsSoundFileUsed(&m_File, &used));
    EXPECT_EQ(used, 0UL);
    AddGroup(document.project); // no element: the track alone uses the cue
    EXPECT_FALSE(command.OnIsSoundFileUsed(&m_Cue, &used));
    EXPECT_EQ(used, 1UL);
    Place(*Named(document.project, u"A"), 0.0);
    EXPECT_FALSE(command.OnIsSoundFileUsed(&m_File, &used));
    EXPECT_EQ(used, 1UL);
    // The question through the message reaches the project's command controller.
    EXPECT_FALSE(document.controller.OnIsSoundFileUsed(nullptr, &m_File, &used));
    EXPECT_TRUE(document.controller.OnIsSoundFileUsed(reinterpret_cast<SProjectController*>(&used), &m_File, &used))
        << "another project's question is not answered here";
}

TEST_F(EditsTest, SlidesAndLengthsGoThroughTheTrack)
{
    Plain document;
    SCommandController& command = *document.command;
    SSeqTrack* track = Named(document.project, u"A");
    const auto first = Place(*track, 0.0);
    const auto second = Place(*track, 4.0);
    second->SetSelected(true);
    Flush();
    EXPECT_FALSE(command.SlideSelectedElements(STime(5e-6)));
    EXPECT_TRUE(command.SlideSelectedElements(STime(2.0)));
    EXPECT_NEAR(second->GetStart().GetSeconds(), 6.0, 1e-5);
    EXPECT_NEAR(first->GetStart().GetSeconds(), 0.0, 1e-5);
    EXPECT_TRUE(command.MoveElement(second, STime(3.0)));
    EXPECT_NEAR(second->GetStart().GetSeconds(), 3.0, 1e-5);
    EXPECT_FALSE(command.SetElementLength(second, STime(0.0)));
    EXPECT_TRUE(command.SetElementLength(second, STime(0.5)));
    Flush(); // the range follows the duration once the change is delivered
    EXPECT_NEAR(second->GetLength().GetSeconds(), 0.5, 1e-5);
    EXPECT_TRUE(command.DeleteTrack(document.project.GetRootTrack()->GetChildTrackList().back()));
    EXPECT_EQ(Rows(document.project), "");
}
} // namespace
