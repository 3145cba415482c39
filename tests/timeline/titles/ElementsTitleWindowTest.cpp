// The ruler pane's host in a window, driven by the real mouse: the marker lane's deferred
// context menus, adding, dragging and undoing markers with the saved file checked at each
// step, and the cursor over the handle and the flags.

#include "timeline/titles/TitlesFixture.h"

#include "app/controllers/SQVRUndoController.h"

namespace titles
{
namespace
{
/** Runs the message loop until the condition holds; false when it has not after a long while. */
bool ElementsTitleWindowRunUntil(const std::function<bool()>& condition)
{
    const juce::uint32 giveUp = juce::Time::getMillisecondCounter() + 10000;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

TEST_F(TitlesTest, ARightPressOpensTheMarkerMenusOnlyOnTheLaneOnceItHasSelected)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    Document doc(*this);
    doc.AddMarker(10.0);
    TitleWindow w(doc, 0.0, 60.0, 0.1);
    std::vector<int> menus;
    std::vector<double> contextTimes;
    w.host.SetMenuHandler([&](int menu, juce::Point<int>) {
        menus.push_back(menu);
        contextTimes.push_back(w.host.GetContextTime().GetSeconds());
    });

    struct Row
    {
        const char* name;
        float x;
        bool onLane;
        int menu;   ///< 0: none
    };
    const std::vector<Row> rows = {
        {"on the lane, no marker selected", 300.0f, true, SJuceTimelineViewElementsTitle::kMenuAddMarker},
        {"on a flag, which the press selects", 100.0f, true, SJuceTimelineViewElementsTitle::kMenuMarker},
        {"on the ruler", 300.0f, false, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        menus.clear();
        w.RightPress(row.x, row.onLane ? w.LaneY() : w.RulerY());
        EXPECT_TRUE(w.host.IsContextMenuPending()) << "the menu waits";
        EXPECT_TRUE(menus.empty());
        ASSERT_TRUE(ElementsTitleWindowRunUntil([&] { return !w.host.IsContextMenuPending(); }));
        if (row.menu == 0)
        {
            EXPECT_TRUE(menus.empty());
            continue;
        }
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0], row.menu);
        EXPECT_NEAR(contextTimes.back(), row.x * 0.1, 1e-6);
    }
}

TEST_F(TitlesTest, AMarkerAddedAtThePlayheadIsDraggedByTheMouseAndUndoneWithTheFileMatching)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    Document doc(*this);
    TitleWindow w(doc, 0.0, 60.0, 0.1);
    const std::string empty = Xml(doc.project);
    doc.Sound().SetTime(STime(8.0), true);
    w.Pane().PlayheadPosChange(STime(8.0));

    // Ctrl+K: the command the key will be bound to.
    ASSERT_TRUE(doc.command->IsEnabledAddMarkerAtPlayhead());
    ASSERT_TRUE(doc.command->AddMarkerAtPlayhead(SElementMarker::eMarkerPlain));
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(doc.MarkerTimes(), (std::vector<double>{8.0}));
    EXPECT_EQ(doc.MarkerSelection(), (std::vector<bool>{true}));
    EXPECT_FALSE(doc.command->IsEnabledAddMarkerAtPlayhead()) << "its flag covers the playhead now";
    const std::string added = Xml(doc.project);
    EXPECT_NE(added, empty);

    // Two seconds to the right, Shift held once the drag runs (snapping off).
    w.Press(w.X(8.0), w.LaneY());
    w.Drag(w.X(9.0), w.LaneY(), kShift);
    w.Drag(w.X(10.0), w.LaneY(), kShift);
    EXPECT_TRUE(w.Pane().GetMarkersItem()->IsDragging());
    w.Release(w.X(10.0), w.LaneY(), kShift);
    ASSERT_EQ(doc.MarkerTimes().size(), 1u);
    EXPECT_NEAR(doc.MarkerTimes()[0], 10.0, 1e-6);
    EXPECT_EQ(doc.controller.GetUndoController().GetUndoCount(), 2);
    const std::string dragged = Xml(doc.project);
    EXPECT_NE(dragged, added);

    ASSERT_TRUE(doc.controller.UndoCommand());
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Xml(doc.project), added) << "the drag undone";
    EXPECT_TRUE(w.Pane().MarkerExistsAt(STime(8.0))) << "the lane shows the marker back in place";
    ASSERT_TRUE(doc.controller.UndoCommand());
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Xml(doc.project), empty) << "the add undone";
    EXPECT_FALSE(w.Pane().MarkerExistsAt(STime(8.0)));
    ASSERT_TRUE(doc.controller.RedoCommand());
    ASSERT_TRUE(doc.controller.RedoCommand());
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Xml(doc.project), dragged);
    EXPECT_TRUE(w.Pane().MarkerExistsAt(STime(10.0)));

    // A Ctrl-double-click on free ground adds one more; on the flag, none.
    w.DoubleClick(w.X(30.0), w.LaneY(), kCtrl);
    w.DoubleClick(w.X(10.0), w.LaneY(), kCtrl);
    EXPECT_EQ(doc.MarkerTimes(), (std::vector<double>{10.0, 30.0}));
    EXPECT_EQ(doc.MarkerSelection(), (std::vector<bool>{false, true}));
}

TEST_F(TitlesTest, TheHostLosingTheFocusEndsAMarkerDragAndAScrubAsAfterThePress)
{
    // The window losing the focus reaches the host as a focus loss (called here directly, so
    // that the test does not wait on the X server to move the focus).
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    Document doc(*this);
    TitleWindow w(doc, 0.0, 60.0, 0.1);
    doc.Sound().SetTime(STime(8.0), true);
    w.Pane().PlayheadPosChange(STime(8.0));
    ASSERT_TRUE(doc.command->AddMarkerAtPlayhead(SElementMarker::eMarkerPlain));
    SBroadcast::Get()->BroadcastAllWaiting();
    const std::string added = Xml(doc.project);
    const int steps = doc.controller.GetUndoController().GetUndoCount();

    // A marker carried 2 s: it stays at 8 s, selected, and no undo step is added.
    w.Press(w.X(8.0), w.LaneY());
    w.Drag(w.X(9.0), w.LaneY());
    w.Drag(w.X(10.0), w.LaneY());
    ASSERT_TRUE(w.Pane().GetMarkersItem()->IsDragging());
    w.host.focusLost(juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE(w.Pane().GetDrags().IsActive());
    EXPECT_FALSE(w.Pane().GetMarkersItem()->IsDragging());
    w.Drag(w.X(11.0), w.LaneY());
    w.Release(w.X(11.0), w.LaneY());
    EXPECT_EQ(doc.MarkerTimes(), (std::vector<double>{8.0}));
    EXPECT_EQ(doc.MarkerSelection(), (std::vector<bool>{true})) << "the press's selection stays";
    EXPECT_EQ(doc.controller.GetUndoController().GetUndoCount(), steps);
    EXPECT_EQ(Xml(doc.project), added);

    // A scrub from 20 s towards 30 s: the handle lets go where the last motion put the
    // playhead, and the release that follows locates nothing.
    w.Press(w.X(20.0), w.RulerY());
    EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), 20.0, 1e-3);
    w.Drag(w.X(25.0), w.RulerY());
    ASSERT_TRUE(w.Pane().GetRulerItem()->IsTracking());
    w.host.focusLost(juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE(w.Pane().GetRulerItem()->IsTracking());
    EXPECT_FALSE(w.Pane().GetRulerItem()->IsPlayheadSelected());
    w.Drag(w.X(30.0), w.RulerY());
    w.Release(w.X(30.0), w.RulerY());
    EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), 25.0, 1e-3);
    EXPECT_EQ(doc.controller.GetUndoController().GetUndoCount(), steps);
}

TEST_F(TitlesTest, TheHandleAndTheFlagsTakeTheCursorAndElsewhereItIsTheArrow)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    Document doc(*this);
    doc.AddMarker(10.0);
    TitleWindow w(doc, 0.0, 60.0, 0.1);
    w.Pane().PlayheadPosChange(STime(30.0));
    struct Row
    {
        const char* name;
        float x;
        bool lane;
        juce::MouseCursor::StandardCursorType cursor;
    };
    const std::vector<Row> rows = {
        {"the handle", 303.0f, false, juce::MouseCursor::PointingHandCursor},
        {"the ruler beside it", 320.0f, false, juce::MouseCursor::NormalCursor},
        {"a flag", 100.0f, true, juce::MouseCursor::PointingHandCursor},
        {"the lane beside it", 120.0f, true, juce::MouseCursor::NormalCursor},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        w.Send(row.x, row.lane ? w.LaneY() : w.RulerY(), juce::ModifierKeys());
        EXPECT_TRUE(w.host.getMouseCursor() == juce::MouseCursor(row.cursor));
    }
}
} // namespace
} // namespace titles
