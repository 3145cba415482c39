// The header column builds the timeline's rows: one header and one lane per group or audio
// track, at the same place of both stacks; a group's layer rows right under it while it is
// expanded; rows that go with their track, rows of new top-level tracks made where they stand,
// and all rows thrown away at any other structure change and built again at the document
// change that follows.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "timeline/headers/HeaderFixture.h"
#include "timeline/lanes/SnapPieces.h"

namespace
{
using headers::HeaderTest;
using headers::Panes;

// The tests open a header pane and a lanes pane over one document, change the model, the view
// controller or the panes, and compare the resulting rows as text. In that text rows are joined by
// a bar, G marks a group, A an audio track and a leading dash a layer row. Model changes reach the
// panes as broadcasts, so tests deliver what is waiting before they look, while calls made on a
// pane itself are checked straight away. Tests that run several project shapes drop the panes
// before clearing the tracks.
class HeaderColumn : public HeaderTest
{
public:
    using HeaderTest::AddGroup;
    using HeaderTest::Named;
    // The case lambdas reach the fixture through a HeaderColumn reference, where protected members
    // are out of reach. This accessor and the using declarations above make them public.
    SDocumentData& Document() { return m_Document; }
    /** Marks the track to open with its layer rows shown. */
    static void ShowLayers(SSeqTrack& group)
    {
        // Has to happen before the panes are opened, since the flag is what makes the group's row
        // start out expanded.
        static_cast<SViewExtras*>(group.CreateViewExtras())->SetShowSubItems(true);
    }
};

// One project shape: build fills an empty document, and rows is the text expected once the panes
// are open.
struct RowCase
{
    const char* shape;
    std::function<void(HeaderColumn&)> build;
    const char* rows;
};

TEST_F(HeaderColumn, RowsFollowTheProjectsShapeAndBothStacksAgree)
{
    const std::vector<RowCase> cases = {
        {"a group with three layers, collapsed", [](HeaderColumn& t) { t.AddGroup(t.Document()); }, "G Three Layers"},
        {"a group with three layers, expanded",
         [](HeaderColumn& t) { ShowLayers(*t.AddGroup(t.Document())); },
         "G Three Layers|-A Drums|-A Bass|-A Keys"},
        {"audio tracks and the preview track",
         [](HeaderColumn& t) {
             Named(t.Document(), u"Dialogue");
             // The preview track stands between two audio tracks, so a row made for it by mistake
             // would show up in the middle of the text. The two usage flags are combined as
             // integers, hence the cast back to the enum.
             auto preview = std::make_shared<SSeqTrack>(
                 static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageAudio | SSeqTrackBase::eUsagePreview));
             t.Document().GetRootTrack()->AddChildTrack(preview, SSeqTrack::kAppend);
             Named(t.Document(), u"Effects");
         },
         "A Dialogue|A Effects"},
        {"a group first, then an audio track, expanded",
         [](HeaderColumn& t) {
             ShowLayers(*t.AddGroup(t.Document()));
             Named(t.Document(), u"Dialogue");
         },
         "G Three Layers|-A Drums|-A Bass|-A Keys|A Dialogue"},
    };
    for (const RowCase& c : cases)
    {
        SCOPED_TRACE(c.shape);
        // The rows of the previous case go first, so they do not have to react to their tracks
        // being cleared away.
        m_Panes.reset();
        m_Document.GetRootTrack()->ClearChildTracks();
        c.build(*this);
        Panes& panes = Open();
        EXPECT_EQ(panes.Rows(), c.rows);
        EXPECT_TRUE(panes.Paired());
        // Rows stack from the top, each sharing its first row with the last row of the one before.
        for (long i = 1; i < panes.headers.GetItemCount(); ++i)
            EXPECT_EQ(panes.Header(i).GetTop(), panes.Header(i - 1).GetTop() + panes.Header(i - 1).GetHeight() - 1);
    }
}

TEST_F(HeaderColumn, ExpandingAndCollapsingKeepsTheLayerRowsAndBothStacksInStep)
{
    std::shared_ptr<SSeqTrack> group = AddGroup(m_Document);
    Named(m_Document, u"Dialogue");
    Panes& panes = Open();
    // A cast to a reference throws if the first row is not a group, which ends the test there.
    auto& header = dynamic_cast<STrackLabelGroup&>(panes.Header(0));
    ASSERT_EQ(panes.Rows(), "G Three Layers|A Dialogue");

    header.ExpandSubItems(true);
    EXPECT_EQ(panes.Rows(), "G Three Layers|-A Drums|-A Bass|-A Keys|A Dialogue");
    EXPECT_TRUE(panes.Paired());
    // These pointers are used again after collapsing. That works only because the group keeps its
    // layer rows while they are hidden instead of destroying them.
    const std::vector<STrackLabelItem*> layers = header.GetSubHeaders();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_TRUE(static_cast<SViewExtras*>(group->GetViewExtras())->GetShowSubItems()) << "kept for the next open";

    header.ExpandSubItems(false);
    EXPECT_EQ(panes.Rows(), "G Three Layers|A Dialogue");
    EXPECT_TRUE(panes.Paired());
    EXPECT_FALSE(static_cast<SViewExtras*>(group->GetViewExtras())->GetShowSubItems());
    for (const STrackLabelItem* layer : layers)
        EXPECT_FALSE(layer->IsShown());

    header.ExpandSubItems(true);
    // Compares pointers, so rows that were made anew with the same names would fail.
    EXPECT_EQ(header.GetSubHeaders(), layers) << "the same layer rows come back";
    EXPECT_TRUE(panes.Paired());
    for (const STrackLabelItem* layer : layers)
    {
        EXPECT_TRUE(layer->IsShown());
        // Compares addresses: a layer row refers to the group's own colour object, so equal values
        // in two objects are not enough.
        EXPECT_EQ(&layer->GetTrackColor(), &header.GetTrackColor()) << "a layer row has its group's colour";
    }
}

TEST_F(HeaderColumn, AGroupWithoutLayersStaysCollapsed)
{
    auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup);
    m_Document.GetRootTrack()->AddChildTrack(group, SSeqTrack::kAppend);
    Panes& panes = Open();
    auto& header = dynamic_cast<STrackLabelGroup&>(panes.Header(0));
    // There is nothing to show, so the request is refused, and the expand button must not be left
    // looking pressed either.
    header.ExpandSubItems(true);
    EXPECT_FALSE(header.IsSubItemsExpanded());
    EXPECT_FALSE(header.GetExpandButton().GetState());
    EXPECT_EQ(panes.headers.GetItemCount(), 1);
}

TEST_F(HeaderColumn, ARangeWithinTheTolerancesOfTheStoredOneKeepsTheStoredValue)
{
    AddGroup(m_Document);
    Panes& panes = Open();
    Flush();
    panes.lanes.SetMaxRange(STime(2.0), STime(2400.0));
    SViewExtras& extras = *panes.headers.GetRootViewExtras();
    ASSERT_NEAR(extras.GetProjectEnd(), 2400.0, 1e-9);
    // A range worked out again from times read back from the file, off in the tenth place,
    // stores nothing new; one that differs does.
    const struct
    {
        double start, end;
        // The cases build on each other. The first is off by 4e-10 and 6e-10, so 2 and 2400 stay.
        // The second moves only the end, to 2400.5. The third moves only the start, to 3, and
        // passes the end stored by the second.
        double storedStart, storedEnd;
    } cases[] = {{2.0 + 4e-10, 2400.0 - 6e-10, 2.0, 2400.0}, {2.0, 2400.5, 2.0, 2400.5}, {3.0, 2400.5, 3.0, 2400.5}};
    for (const auto& c : cases)
    {
        panes.headers.SaveViewRange(STime(c.start), STime(c.end));
        // An exact comparison on purpose: a tolerant one would pass even if the slightly different
        // value had been stored.
        EXPECT_EQ(extras.GetProjectStart(), c.storedStart) << c.start;
        EXPECT_EQ(extras.GetProjectEnd(), c.storedEnd) << c.end;
    }
}

TEST_F(HeaderColumn, AStructureChangeDropsTheRowsAndTheDocumentChangeBuildsThemAgain)
{
    AddGroup(m_Document);
    Panes& panes = Open();
    Flush();
    // The range the user scrolled to is kept across a new track's row and across the rebuild.
    panes.lanes.SetMaxRange(STime(2.0), STime(2400.0));
    ASSERT_NEAR(panes.headers.GetRootViewExtras()->GetProjectEnd(), 2400.0, 1e-9);
    m_Document.SetLeftEdgeOffset(STime(2.0));

    std::shared_ptr<SSeqTrack> added = AddTrack(m_Document);
    added->SetName(SString(u"Dialogue"));
    // Delivers the new track's messages, upon which its row is made.
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(panes.Rows(), "G Three Layers|A Dialogue");
    EXPECT_TRUE(panes.Paired());
    // The single row was added where it belongs; no rebuild of all rows is left waiting.
    EXPECT_FALSE(panes.headers.GetReloadItems());
    EXPECT_NEAR(panes.lanes.GetMaxRange().GetStart().GetSeconds(), 2.0, 1e-9);
    EXPECT_NEAR(panes.lanes.GetMaxRange().GetEnd().GetSeconds(), 2400.0, 1e-9);

    // A structure change of a track that has its row empties both stacks until the document's
    // change arrives.
    SBitFlags attached(SSeqTrackBase::kChangeAttached);
    // Called directly, without the document change that would normally follow, so that the empty
    // state in between can be seen.
    EXPECT_TRUE(panes.headers.TrackChanged(added.get(), attached));
    EXPECT_EQ(panes.headers.GetItemCount(), 0);
    EXPECT_EQ(panes.lanes.GetItemCount(), 0);
    // No flag is set: the document change alone is enough to build both stacks again.
    panes.headers.OnDocumentChanged(SBitFlags());
    EXPECT_EQ(panes.Rows(), "G Three Layers|A Dialogue");
    EXPECT_TRUE(panes.Paired());
}

TEST_F(HeaderColumn, ARemovedTrackTakesItsRowAlongInBothStacks)
{
    const struct
    {
        const char* which;
        bool expanded;
        // The name by which the row, and through it the track, is found. The three cases cover a
        // top-level track, a child of a group, and a group whose three layer rows must leave with
        // it, taking six rows down to two.
        const char16_t* removed;
        const char* rows;
    } cases[] = {
        {"an audio track", false, u"Dialogue", "G Three Layers|A Effects"},
        {"a layer of an expanded group", true, u"Bass", "G Three Layers|-A Drums|-A Keys|A Dialogue|A Effects"},
        {"the expanded group itself", true, u"Three Layers", "A Dialogue|A Effects"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.which);
        m_Panes.reset();
        m_Document.GetRootTrack()->ClearChildTracks();
        std::shared_ptr<SSeqTrack> group = AddGroup(m_Document);
        if (c.expanded)
            ShowLayers(*group);
        Named(m_Document, u"Dialogue");
        Named(m_Document, u"Effects");
        Panes& panes = Open();
        // Delivers what building the project left waiting, so that the later flush shows the
        // effect of the removal.
        Flush();
        STimelineLabelItem* header = panes.Find(c.removed);
        ASSERT_NE(header, nullptr);
        // An owning copy: detaching drops the parent's reference and the row goes away as well,
        // while the track is still in use here.
        const std::shared_ptr<SSeqTrackBase> track = header->GetTrack();
        // The model announces the removal; the view controller hands it to the header column.
        track->GetParentTrack()->DetachChildTrack(track);
        Flush();
        EXPECT_EQ(panes.Rows(), c.rows);
        EXPECT_TRUE(panes.Paired());
    }
}

TEST_F(HeaderColumn, DeletingATrackThroughItsCommandRebuildsTheRows)
{
    AddGroup(m_Document);
    std::shared_ptr<SSeqTrack> dialogue = AddTrack(m_Document);
    dialogue->SetName(SString(u"Dialogue"));
    Named(m_Document, u"Effects");
    Panes& panes = Open();
    Flush();
    // DeleteTrack takes no argument and works on the selection, so the track has to be selected
    // first.
    Commands().SelectTrackExclusive(dialogue);
    Flush();
    ASSERT_TRUE(Commands().DeleteTrack());
    Flush();
    EXPECT_EQ(panes.Rows(), "G Three Layers|A Effects");
    EXPECT_TRUE(panes.Paired());

    // Undo gives the track back, and its row.
    ASSERT_TRUE(m_Controller->UndoCommand());
    Flush();
    // The row returns to its old place between the other two rather than to the end.
    EXPECT_EQ(panes.Rows(), "G Three Layers|A Dialogue|A Effects");
    EXPECT_TRUE(panes.Paired());
}

TEST_F(HeaderColumn, ExpandAndSizeStatesOverTheSelectedTracks)
{
    std::shared_ptr<SSeqTrack> first = AddGroup(m_Document);
    std::shared_ptr<SSeqTrack> second = AddGroup(m_Document);
    std::shared_ptr<SSeqTrack> audio = AddTrack(m_Document);
    ShowLayers(*first);
    Panes& panes = Open();
    // The first group is already expanded, but without a selection it does not count.
    EXPECT_EQ(panes.headers.GetSubTracksExpandState(), 0) << "nothing selected";
    first->SetSelected(true);
    second->SetSelected(true);
    // One selected group is expanded and the other is not, which gives the middle value; 2 means
    // all of them are, 0 none.
    EXPECT_EQ(panes.headers.GetSubTracksExpandState(), 1);
    m_Controller->GetViewController()->ExpandSubTracks(true);
    EXPECT_EQ(panes.headers.GetSubTracksExpandState(), 2);
    // Two groups with three layers each and one audio track: 2 + 6 + 1 = 9.
    EXPECT_EQ(panes.headers.GetItemCount(), 9);
    EXPECT_TRUE(panes.Paired());
    m_Controller->GetViewController()->ExpandSubTracks(false);
    EXPECT_EQ(panes.headers.GetSubTracksExpandState(), 0);
    EXPECT_EQ(panes.headers.GetItemCount(), 3);

    // Sizing: the selected rows shrink to their minimum and grow back to their stored height.
    audio->SetSelected(true);
    EXPECT_EQ(panes.headers.GetTrackSizeState(), 2) << "groups at 87, audio at 65";
    m_Controller->GetViewController()->SizeTrack(false);
    EXPECT_EQ(panes.headers.GetTrackSizeState(), 0);
    EXPECT_EQ(panes.Header(0).GetHeight(), STrackLabelGroup::kMinHeight);
    // With both groups collapsed the audio track is the third row, index 2.
    EXPECT_EQ(panes.Header(2).GetHeight(), SAudioLabelItem::kMinHeight);
    m_Controller->GetViewController()->SizeTrack(true);
    EXPECT_EQ(panes.headers.GetTrackSizeState(), 2);
    // The stored heights survive the shrinking, so growing brings back 87 and 65 instead of some
    // default.
    EXPECT_EQ(panes.Header(0).GetHeight(), 87);
    EXPECT_EQ(panes.Header(2).GetHeight(), 65);
    EXPECT_TRUE(panes.Paired());
}

TEST_F(HeaderColumn, TheHeightTypeGivesEveryRowItsDefaultHeight)
{
    std::shared_ptr<SSeqTrack> group = AddGroup(m_Document);
    ShowLayers(*group);
    AddTrack(m_Document);
    Panes& panes = Open();
    const struct
    {
        eTimelineItemSetHeight type;
        // Large comes first because the rows open at the normal heights of 87 and 65; in this
        // order each step really changes the group and audio rows. A layer row is 45 high in both
        // small and normal.
        long group, layer, audio;
    } cases[] = {{kTimelineItemHeightLarge, 167, 65, 145},
                 {kTimelineItemHeightSmall, 67, 45, 45},
                 {kTimelineItemHeightNormal, 87, 45, 65}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        m_Controller->GetViewController()->SetTrackHeight(c.type);
        EXPECT_EQ(panes.Header(0).GetHeight(), c.group);
        EXPECT_EQ(panes.Header(1).GetHeight(), c.layer);
        // The group is row 0 and its three layers are rows 1 to 3, so the audio track is row 4.
        EXPECT_EQ(panes.Header(4).GetHeight(), c.audio);
        EXPECT_TRUE(panes.Paired());
    }
}
TEST_F(HeaderColumn, EitherPaneMayGoFirst)
{
    std::shared_ptr<SSeqTrack> group = AddGroup(m_Document);
    ShowLayers(*group);
    Named(m_Document, u"Dialogue");
    for (const bool headersFirst : {true, false})
    {
        SCOPED_TRACE(headersFirst);
        // Built by hand instead of through Open, so that each pane can be destroyed on its own
        // while the other lives on.
        auto lanes = std::make_unique<STimelineViewElements>();
        auto headers = std::make_unique<STimelineViewInfo>();
        lanes->SetProjectController(m_Controller.get());
        headers->SetProjectController(m_Controller.get());
        headers->SetCrossElements(lanes.get());
        headers->Initialize();
        // A collapsed group keeps its layer rows itself.
        dynamic_cast<STrackLabelGroup&>(*headers->GetHeader(0)).ExpandSubItems(false);
        // Only the group and the audio track are left in the stacks; the layer rows are held by
        // the group, so the teardown has to cope with rows outside the stacks too.
        ASSERT_EQ(lanes->GetItemCount(), 2);
        if (headersFirst)
        {
            headers.reset();
            EXPECT_EQ(lanes->GetInfoView(), nullptr);
            // The lanes stay when the headers go, but each must let go of its header or it would
            // keep a dangling pointer.
            EXPECT_EQ(dynamic_cast<STimelineElementItem&>(*lanes->GetItemFromPos(0)).GetHeader(), nullptr);
        }
        else
        {
            lanes.reset();
            EXPECT_EQ(headers->GetLanesPane(), nullptr);
            EXPECT_EQ(headers->GetHeader(0)->GetLaneItem(), nullptr);
            // Clearing the rows must also work when there is no lanes pane left to clear along
            // with them.
            headers->RemoveAll();
        }
        // Holds in both rounds: the controller has no header pane exactly when the headers were
        // destroyed first, and the next line says the same for the lanes.
        EXPECT_EQ(m_Controller->GetViewController()->GetHeaderPane() == nullptr, headersFirst);
        EXPECT_EQ(m_Controller->GetViewController()->GetLanesPane() == nullptr, !headersFirst);
    }
}
TEST_F(HeaderColumn, TheTimeRangeReachesTenMinutesPastTheEndAndIsSaved)
{
    std::shared_ptr<SSeqTrack> track = AddTrack(m_Document);
    Place(*track, 99.0); // the project is 100 s long
    Panes& panes = Open();
    const double length = m_Document.GetProjectLength().GetSeconds();
    ASSERT_NEAR(length, 100.0, 1e-6);
    const struct
    {
        double start, end;
        // The end is raised to at least start + length + 600 s: from 0 that is 700, from 5 it is
        // 705. An end of 2000 lies beyond it and is kept, while 699 falls just short and becomes
        // 700.
        double rangeEnd;
    } cases[] = {{0.0, 0.0, 700.0}, {5.0, 5.0, 705.0}, {0.0, 2000.0, 2000.0}, {0.0, 699.0, 700.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.end);
        panes.lanes.SetMaxRange(STime(c.start), STime(c.end));
        EXPECT_NEAR(panes.lanes.GetMaxRange().GetStart().GetSeconds(), c.start, 1e-9);
        EXPECT_NEAR(panes.lanes.GetMaxRange().GetEnd().GetSeconds(), c.rangeEnd, 1e-9);
        const SViewExtras* extras = panes.headers.GetRootViewExtras();
        ASSERT_NE(extras, nullptr);
        EXPECT_NEAR(extras->GetProjectStart(), c.start, 1e-9) << "saved in the root's view extras";
        EXPECT_NEAR(extras->GetProjectEnd(), c.rangeEnd, 1e-9);
    }
    EXPECT_NEAR(panes.lanes.SetTimelineOffset(STime(3.0)).GetSeconds(), 3.0, 1e-9);
    // Moving the start to 3 moves the least end along with it: 3 + 100 + 600 = 703.
    EXPECT_NEAR(panes.lanes.GetMaxRange().GetEnd().GetSeconds(), 703.0, 1e-9);
}

TEST_F(HeaderColumn, RemovingALaneEndsAMoveAcrossLanes)
{
    AddTrack(m_Document);
    AddTrack(m_Document);
    Panes& panes = Open();
    auto carrying = std::make_unique<CarryingDrag>(std::deque<SMoveTimes>(1));
    // Index of the one carried entry that serves as the anchor; the deque above has to hold at
    // least that many.
    carrying->GetCarried().m_Anchor = 0;
    carrying->SetMovingAcross(true);
    panes.lanes.GetDrags().Begin(std::move(carrying), SPoint(0, 0), SBitFlags());
    // Checked before the removal, as otherwise the checks after it would pass without a move ever
    // having begun.
    ASSERT_NE(panes.lanes.GetMoveAnchor(), nullptr);
    ASSERT_TRUE(panes.lanes.IsMovingElements());
    // Taking out the header row takes its lane too, and the move cannot go on across a stack that
    // has changed under it: the times and the anchor are dropped.
    panes.headers.RemoveTrackRow(&panes.Header(1));
    EXPECT_FALSE(panes.lanes.IsMovingElements());
    EXPECT_TRUE(panes.lanes.GetMoveTimes().empty());
    EXPECT_EQ(panes.lanes.GetMoveAnchor(), nullptr);
    EXPECT_TRUE(panes.Paired());
    EXPECT_EQ(panes.headers.GetItemCount(), 1);
}
} // namespace

namespace
{
TEST_F(HeaderColumn, BuiltRowsOfferTheirElementsSnapPointsAsSoonAsTheyAreMade)
{
    std::shared_ptr<SSeqTrack> track = AddTrack(m_Document);
    for (const double at : {2.0, 6.0})
    {
        auto piece = std::make_shared<EdgePiece>(1.0, true);
        piece->SetSourceFile(&m_File);
        track->AddElement(piece, at);
    }
    Panes& panes = Open();
    // Built again as a restored snapshot builds them: the rows of the new tree.
    panes.headers.OnDocumentChanged(SBitFlags());
    ASSERT_TRUE(panes.Paired());
    // Fetched after the rebuild, which throws the earlier rows away together with their lanes.
    auto* lane = dynamic_cast<STrackItem*>(panes.Header(0).GetLaneItem());
    ASSERT_NE(lane, nullptr);
    SSnapMgr& snaps = m_Controller->GetSnapMgr();
    // Recorded before the refresh below; taken afterwards, the list could not show whether the
    // points were there from the start.
    const std::vector<std::pair<long, double>> built = SnapPointsOf(snaps, lane->GetSnapID());
    EXPECT_EQ(built.size(), 4u) << "both edges of both pieces";
    lane->RefreshSnapPoints();
    // Laying the points out again must neither add nor move one, so a second run does not pile up
    // duplicates.
    EXPECT_EQ(SnapPointsOf(snaps, lane->GetSnapID()), built) << "the points laid out when the row was made are all of them";
}
} // namespace
