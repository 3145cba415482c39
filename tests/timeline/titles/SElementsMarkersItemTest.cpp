// The marker lane: flags where the markers are, selection by click, Ctrl-click and
// Shift-click, dragging the selected markers with their snapping rules, adding with a
// Ctrl-double-click, the snap points it publishes, and its drawing.

#include "timeline/titles/TitlesFixture.h"

#include "app/controllers/SQVRUndoController.h"
#include "ui/look/SColorMgr.h"

namespace titles
{
namespace
{
// No modifier key held; it is also the default for the gestures below, so a test names flags only
// where Ctrl or Shift matters.
const SBitFlags kPlain;
const SBitFlags kCommand(kMouseFlagCommand);
const SBitFlags kShiftKey(kMouseFlagShift);

/** A press on the lane at x, then moves to each x given (on the lane's row unless y is given). */
struct Gesture
{
    // The gesture keeps no state between events, only this reference, so the rig must outlive it
    // and several gestures may act on one rig in turn.
    PaneRig& rig;
    // The message loop runs between two events of the mouse: the project's summaries are fresh.
    void Press(long x, const SBitFlags& flags = kPlain)
    {
        rig.pane.OnLButtonDown(rig.OnLane(x), flags);
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    void Move(long x, const SBitFlags& flags = kPlain, long dy = 0)
    {
        // The point starts on the lane's row and dy shifts it vertically, so a drag can leave the
        // lane while x still follows the time axis.
        SPoint p = rig.OnLane(x);
        p.y += dy;
        rig.pane.OnMouseMove(p, flags);
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    void Release(long x, const SBitFlags& flags = kPlain, long dy = 0)
    {
        SPoint p = rig.OnLane(x);
        p.y += dy;
        rig.pane.OnLButtonUp(p, flags);
        SBroadcast::Get()->BroadcastAllWaiting();
    }
};

TEST_F(TitlesTest, AClickSelectsTheMarkerWhoseFlagItHitsAndElsewhereDeselects)
{
    Document doc(*this);
    doc.AddMarker(10.0);
    doc.AddMarker(20.0);
    doc.AddMarker(30.0);
    PaneRig rig(doc, 0.0, 60.0, 0.1);
    SRect flag;
    rig.Markers().GetImageRect(STime(10.0), flag);
    // At 0.1 s a pixel with the range starting at 0, 10 s lies at x 100. The flag reaches 6 px
    // either way, and the right edge 106 is exclusive, so 105 still hits and 106 misses.
    EXPECT_EQ(flag, SRect(94, 17, 106, 29)) << "x 94 to 105 over the lane's bottom line";

    struct Row
    {
        const char* name;
        long x;
        SBitFlags flags;
        std::vector<bool> selected;
    };
    // The rows share one document, so each starts from the selection and anchor the row before it
    // left; their order matters. The Ctrl-click at 150 selects nothing but sets the anchor. Shift
    // at 100 then covers 100 to 150 and takes the 10 s marker. Shift-clicks leave the anchor
    // alone, so 250 covers 150 to 250 (only 20 s) and 350 covers 150 to 350 (20 s and 30 s).
    const std::vector<Row> rows = {
        {"the flag's left edge", 94, kPlain, {true, false, false}},
        {"just right of it", 106, kPlain, {false, false, false}},
        {"the flag's right edge", 105, kPlain, {true, false, false}},
        {"another flag alone", 200, kPlain, {false, true, false}},
        {"Ctrl adds one", 300, kCommand, {false, true, true}},
        {"Ctrl takes one away", 200, kCommand, {false, false, true}},
        {"Ctrl between the flags changes nothing", 150, kCommand, {false, false, true}},
        {"Shift from the last click's x (150)", 100, kShiftKey, {true, false, false}},
        {"Shift again from the same anchor", 250, kShiftKey, {false, true, false}},
        {"and across two flags", 350, kShiftKey, {false, true, true}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Gesture g{rig};
        g.Press(row.x, row.flags);
        g.Release(row.x, row.flags);
        EXPECT_EQ(doc.MarkerSelection(), row.selected);
    }
    EXPECT_EQ(doc.controller.GetUndoController().GetUndoCount(), 0) << "selecting is no step";
}

TEST_F(TitlesTest, AShiftClickBeforeAnyOtherOnlySetsTheAnchor)
{
    Document doc(*this);
    doc.AddMarker(10.0);
    doc.AddMarker(20.0);
    doc.AddMarker(30.0);
    PaneRig rig(doc, 0.0, 60.0, 0.1);
    Gesture g{rig};
    // With no anchor yet there is no range to select, so this click only stores x 50. The next one
    // spans 50 to 250, which holds the flags at 100 and 200 but not the one at 300.
    g.Press(50, kShiftKey);
    g.Release(50, kShiftKey);
    EXPECT_EQ(rig.Markers().GetRangeAnchorX(), 50);
    EXPECT_EQ(doc.MarkerSelection(), (std::vector<bool>{false, false, false}));
    g.Press(250, kShiftKey);
    g.Release(250, kShiftKey);
    EXPECT_EQ(doc.MarkerSelection(), (std::vector<bool>{true, true, false}));
}

TEST_F(TitlesTest, DraggingTheSelectedMarkersFollowsTheirSnappingRules)
{
    struct Row
    {
        const char* name;
        std::vector<double> markers;
        // Matched to markers by index, so both lists must have the same length.
        std::vector<bool> selected;
        SBitFlags pressFlags;
        long press;                    ///< x of the press
        // Must not be empty, since the release takes its x from the last entry. Rows that repeat
        // an x send a second motion at the same place after the one that crosses the drag
        // threshold.
        std::vector<long> moves;       ///< x of each move
        SBitFlags flags;               ///< of the moves and the release
        long dy;                       ///< of the last move and the release
        bool dragging;                 ///< before the release
        std::vector<double> after;
    };
    // One pixel is 0.1 s. Pressed at 98 and moved to 118, the pointer travels 20 px, so the marker
    // goes from 10.0 to 12.0 and not to the pointer's 11.8. Moving from 100 to -50 asks for -15 s,
    // but the marker at 2.0 can give only 2 s, so the whole group shifts by -2 s and 10.0 becomes
    // 8.0. At 148 the marker is 2 px from its neighbour at 150 and still stays at 14.8.
    const std::vector<Row> rows = {
        {"4 px is no drag", {10.0}, {true}, kPlain, 100, {104, 104}, kShiftKey, 0, false, {10.0}},
        {"5 px is", {10.0}, {true}, kPlain, 100, {105, 105}, kShiftKey, 0, true, {10.5}},
        {"within 6 px of the start it snaps back", {10.0}, {true}, kPlain, 100, {105, 105}, kPlain, 0, true, {10.0}},
        {"further it does not", {10.0}, {true}, kPlain, 100, {107, 107}, kPlain, 0, true, {10.7}},
        {"the marker keeps its place under the pointer", {10.0}, {true}, kPlain, 98, {118, 118}, kShiftKey, 0, true,
         {12.0}},
        {"the earliest stops at the range start", {2.0, 10.0}, {true, true}, kPlain, 100, {60, -50}, kShiftKey, 0, true,
         {0.0, 8.0}},
        {"never to another marker", {10.0, 15.0}, {true, false}, kPlain, 100, {120, 148}, kPlain, 0, true, {14.8, 15.0}},
        {"to the playhead's ghost", {10.0}, {true}, kPlain, 100, {120, 197}, kPlain, 0, true, {20.0}},
        {"Shift snaps to nothing", {10.0}, {true}, kPlain, 100, {120, 197}, kShiftKey, 0, true, {19.7}},
        {"to the end of the reference video", {10.0}, {true}, kPlain, 100, {120, 403}, kPlain, 0, true, {40.0}},
        {"far below the lane nothing moves", {10.0}, {true}, kPlain, 100, {150, 150}, kPlain, 150, true, {10.0}},
        {"a press that lets go of its marker drags nothing", {10.0, 30.0}, {true, true}, kCommand, 300, {350, 350}, kPlain, 0,
         false, {10.0, 30.0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Document doc(*this);
        // The video's end at 40 s is x 400, so the row that moves to 403 is 3 px away and snaps to
        // it.
        doc.project.SetRefVideoRange(SRangeTime(STime(0.0), STime(40.0)));
        for (size_t i = 0; i < row.markers.size(); ++i)
            doc.AddMarker(row.markers[i])->SetSelected(row.selected[i]);
        PaneRig rig(doc, 0.0, 60.0, 0.1);
        // The playhead at 20 s is x 200. The drag to 197 snaps to this place, 3 px off, although
        // the playhead itself follows the marker meanwhile.
        doc.Sound().SetTime(STime(20.0), true);
        rig.pane.PlayheadPosChange(STime(20.0));
        Gesture g{rig};
        SBroadcast::Get()->BroadcastAllWaiting();
        // A Ctrl-press toggles what it hits and leaves the rest selected.
        g.Press(row.press, row.pressFlags);
        // Only the last move gets dy. In the row far below the lane, the first move to 150 is
        // still on the lane and the second leaves it, which must bring the marker back to 10.0.
        for (size_t i = 0; i < row.moves.size(); ++i)
            g.Move(row.moves[i], row.flags, i + 1 == row.moves.size() ? row.dy : 0);
        // Has to be read before the release, which ends the drag.
        EXPECT_EQ(rig.Markers().IsDragging(), row.dragging);
        g.Release(row.moves.back(), row.flags, row.dy);
        SBroadcast::Get()->BroadcastAllWaiting();
        const std::vector<double> times = doc.MarkerTimes();
        ASSERT_EQ(times.size(), row.after.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], row.after[i], 1e-6) << "marker " << i;
        // An exact comparison, unlike the check above: a marker that snapped back to its start
        // must hold the very same value, and such a drag adds no undo step even though it ran.
        const bool moved = times != row.markers;
        EXPECT_EQ(doc.controller.GetUndoController().GetUndoCount(), moved ? 1 : 0);
        EXPECT_FALSE(rig.Markers().IsDragging());
        EXPECT_EQ(rig.Ruler().GetGhostX(), -1) << "the ghost goes with the drag";
    }
}

TEST_F(TitlesTest, DuringADragThePlayheadFollowsTheMarkerAndItsOldPlaceStaysAsAGhost)
{
    Document doc(*this);
    doc.AddMarker(10.0)->SetSelected(true);
    PaneRig rig(doc, 0.0, 60.0, 0.1);
    doc.Sound().SetTime(STime(20.0), true);
    rig.pane.PlayheadPosChange(STime(20.0));
    Gesture g{rig};
    g.Press(100);
    g.Move(130, kShiftKey);
    g.Move(130, kShiftKey);
    EXPECT_EQ(rig.Ruler().GetGhostX(), 200);
    // 30 px to the right of the press is 3 s, so the marker, and the playhead with it, is at 13.0
    // while the ghost keeps x 200, the old 20 s.
    EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), 13.0, 1e-3);
    EXPECT_TRUE(rig.Markers().IsMovingContents());
    // A right press ends the drag where it is, moving nothing.
    rig.pane.OnRButtonDown(rig.OnLane(130), kPlain);
    EXPECT_FALSE(rig.Markers().IsDragging());
    EXPECT_EQ(rig.Ruler().GetGhostX(), -1);
    EXPECT_EQ(doc.MarkerTimes(), (std::vector<double>{10.0}));
}

TEST_F(TitlesTest, ACtrlDoubleClickAddsAMarkerOnlyWhereNoFlagIs)
{
    Document doc(*this);
    doc.AddMarker(10.0);
    PaneRig rig(doc, 0.0, 60.0, 0.1);
    struct Row
    {
        const char* name;
        long x;
        SBitFlags flags;
        std::vector<double> after;
    };
    // All rows act on one document, so the marker list grows only at the last row. The flag of the
    // 10 s marker covers 94 to 105, which is why 103 adds nothing.
    const std::vector<Row> rows = {
        {"on a flag", 103, kCommand, {10.0}},
        {"without Ctrl", 300, kPlain, {10.0}},
        {"on free ground", 300, kCommand, {10.0, 30.0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        rig.pane.OnLButtonDblClk(rig.OnLane(row.x), row.flags);
        SBroadcast::Get()->BroadcastAllWaiting();
        const std::vector<double> times = doc.MarkerTimes();
        ASSERT_EQ(times.size(), row.after.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], row.after[i], 1e-6);
    }
    EXPECT_EQ(doc.MarkerSelection(), (std::vector<bool>{false, true})) << "the new marker alone selected";
    // The one step belongs to the double-click that added a marker; the two that were turned down
    // leave none.
    EXPECT_EQ(doc.controller.GetUndoController().GetUndoCount(), 1);
}

TEST_F(TitlesTest, WhetherAMarkerFitsAtThePlayheadDependsOnTheZoom)
{
    Document doc(*this);
    doc.AddMarker(10.0);
    EXPECT_TRUE(doc.command->IsEnabledAddMarkerAtPlayhead()) << "no ruler pane yet";
    PaneRig rig(doc, 0.0, 60.0, 0.1);
    doc.Sound().SetTime(STime(10.5), true);
    struct Row
    {
        double secondsPerPixel;
        bool free;
    };
    // 0.5 s from the marker is 5 px at 0.1 s a pixel (under its flag) and 50 px at 0.01.
    for (const Row& row : {Row{0.1, false}, Row{0.01, true}, Row{0.05, true}, Row{0.2, false}})
    {
        SCOPED_TRACE(row.secondsPerPixel);
        // Only the zoom changes between rows, the times stay. At 0.05 the 0.5 s gap is 10 px,
        // clear of the 6 px half flag; at 0.2 it is 2.5 px and blocked.
        rig.pane.SetScale(STime(row.secondsPerPixel));
        EXPECT_EQ(doc.command->IsEnabledAddMarkerAtPlayhead(), row.free);
        // The command takes its time from the playhead and the view is given the same time
        // directly; both must answer alike.
        EXPECT_EQ(doc.view->CanAddMarker(STime(10.5)), row.free);
    }
}

TEST_F(TitlesTest, TheLanePublishesEveryMarkerAsASnapPointAndFollowsItsTrack)
{
    Document doc(*this);
    doc.AddMarker(10.0);
    PaneRig rig(doc, 0.0, 60.0, 0.1);
    SSnapMgr& snaps = doc.controller.GetSnapMgr();
    const auto snapAt = [&](double t) {
        const SSnapItem* item = snaps.FindSnap(STime(t), kSnapGlobal, 0, STime(0.01));
        // The kind is checked as well as the place, so a snap point of another sort at that time
        // does not count as a marker.
        return item != nullptr && item->m_lKind == SElementsMarkersItem::kMarkerSnapKind;
    };
    EXPECT_TRUE(snapAt(10.0));

    struct Locates : SProjectMessageListener
    {
        bool OnPlayheadLocate(SProjectController*, const STime* t) override
        {
            // A null time is stored as -2.0 to keep it apart from the -1.0 expected below, which
            // must arrive as a real time value.
            times.push_back(t != nullptr ? t->GetSeconds() : -2.0);
            return true;
        }
        std::vector<double> times;
    } listener;
    std::vector<double>& locates = listener.times;
    ASSERT_TRUE(doc.command->AddMarker(STime(25.0), SElementMarker::eMarkerPlain));
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_TRUE(snapAt(25.0)) << "an added marker is a snap point";
    ASSERT_FALSE(locates.empty()) << "message 20 tells the snapping users";
    EXPECT_EQ(locates.back(), -1.0);

    // Undoing has to withdraw the snap point together with the marker, and leave the one at 10 s
    // published.
    ASSERT_TRUE(doc.controller.UndoCommand());
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_FALSE(snapAt(25.0)) << "undone";
    EXPECT_TRUE(snapAt(10.0));
    EXPECT_TRUE(rig.pane.MarkerExistsAt(STime(10.0)));
    EXPECT_FALSE(rig.pane.MarkerExistsAt(STime(25.0)));
}

TEST_F(TitlesTest, MarkerExistsAtAnswersFalseBeforeTheLaneExists)
{
    Document doc(*this);
    doc.AddMarker(10.0);
    // Built without the rig and given only a controller, so the pane has no marker lane, though
    // the document does hold a marker at 10 s.
    SpyRulerPane pane;
    pane.SetController(&doc.controller);
    EXPECT_FALSE(pane.MarkerExistsAt(STime(10.0)));
    pane.PlayheadPosChange(STime(3.0)); // nothing to forward to yet
    pane.ErasePlayheadGhost();
    // The view already hands out this pane, so callers can reach it before its lane exists; that
    // is why the calls above must cope with the lane's absence.
    EXPECT_EQ(doc.view->GetRulerPane(), &pane);
}
} // namespace
} // namespace titles
