// The track lane's mouse editing in a window: toolkit mouse events on the real lanes host reach
// its pane and lanes, and every gesture ends as the model and the undo history show it. Presses
// and drags come as tables of steps; snapping, the modifier keys, the moves shared by several
// lanes, the gestures aborted mid-way and the repaints of one move step are checked on small
// documents.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/ControllerFixture.h"
#include "app/controllers/SQVRViewController.h"
#include "app/snap/SSnapMgr.h"
#include "sequence/tracks/STrackChange.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/gestures/SRubberBandDrag.h"
#include "timeline/lanes/LaneFixture.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"
#include "timeline/lanes/STimelineViewElements.h"
#include "timeline/lanes/SAudioItem.h"
#include "timeline/lanes/SnapPieces.h"

namespace track_item_editing_test
{
/** A header that selects its track through the view controller, as the track headers do. */
class SelectingHeader : public lanes::TestHeader
{
public:
    void Select(bool on) override
    {
        lanes::TestHeader::Select(on);
        if (on && view != nullptr)
            view->SelectTrackExclusive(track);
    }
    SQVRViewController* view = nullptr;
};

/** The lanes pane's host: toolkit mouse events become pane calls with the modifier word. */
constexpr int kTrackItemEditingShift = juce::ModifierKeys::shiftModifier;
constexpr int kTrackItemEditingCtrl = juce::ModifierKeys::ctrlModifier;
constexpr int kTrackItemEditingAlt = juce::ModifierKeys::altModifier;
constexpr int kTrackItemEditingLeft = juce::ModifierKeys::leftButtonModifier;
constexpr int kRight = juce::ModifierKeys::rightButtonModifier;

/** One toolkit mouse event: press, drag or release at a point with modifier keys. */
struct MouseStep
{
    char kind;   // 'd' press, 'm' drag, 'u' release
    int x;
    int y;
    int keys = 0;
};

class LaneEditingTest : public ControllerTest
{
protected:
    static constexpr long kLaneHeight = 60;

    void SetUp() override
    {
        ControllerTest::SetUp();
        SUserPrefs::Get()->SetAutoSnap(false);
        m_Controller.Initialize();
        m_View = m_Controller.GetViewController();
        m_Command = dynamic_cast<SQVRCommandController*>(m_Controller.GetCommandController());
        Pane().SetMaxRange(0.0, 600.0);
        Pane().SetScale(0.01);   // 100 px/s
        Pane().SetController(&m_Controller, m_View);
        m_Host.setSize(1200, 400);
        m_Host.addToDesktop(0);
        m_Host.setVisible(true);
    }
    void TearDown() override
    {
        Pane().RemoveAll();
        m_Host.removeFromDesktop();
        m_Headers.clear();
        ControllerTest::TearDown();
    }

    /** A new audio track with its lane at the bottom of the pane. */
    std::shared_ptr<SSeqTrack> AddLane()
    {
        std::shared_ptr<SSeqTrack> track = AddTrack(m_Project);
        auto header = std::make_unique<SelectingHeader>();
        header->track = track;
        header->view = m_View;
        header->SetHeight(kLaneHeight);
        auto* lane = static_cast<SAudioItem*>(Pane().AddItem(std::make_unique<SAudioItem>()));
        lane->SetHeader(header.get());
        lane->SetProjectController(&m_Controller);
        header->SetLaneItem(lane);
        Pane().InitializeItem(lane);
        Pane().ArrangeItems();
        m_Lanes.push_back(lane);
        m_Headers.push_back(std::move(header));
        return track;
    }

    /** An element of the given span on the track; with edges, both its edges are sizable; a bar at the offset. */
    SElementPtr Add(SSeqTrack& track, double start, double length, bool edges = true, double bar = -1.0)
    {
        auto piece = std::make_shared<EdgePiece>(length, edges, bar);
        piece->SetSourceFile(&m_File);
        track.AddElement(piece, start);
        Flush();
        RefreshLanes();
        return piece;
    }

    void RefreshLanes()
    {
        for (SAudioItem* lane : m_Lanes)
            lane->RefreshSnapPoints();
    }

    /** The events in order, each delivered to the host as the toolkit delivers it; then the changes. */
    void Play(const std::vector<MouseStep>& steps)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        juce::Point<float> down;
        for (const MouseStep& s : steps)
        {
            const juce::Point<float> at(static_cast<float>(s.x), static_cast<float>(s.y));
            if (s.kind == 'd')
                down = at;
            // As the toolkit sends them, the release too carries the button that went up.
            const int buttons = (s.keys & kRight) != 0 ? kRight : kTrackItemEditingLeft;
            const juce::ModifierKeys mods((s.keys & ~(kTrackItemEditingLeft | kRight)) | buttons);
            const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &m_Host, &m_Host, now, down, now, 1, at != down);
            if (s.kind == 'd')
                m_Host.mouseDown(e);
            else if (s.kind == 'm')
                m_Host.mouseDrag(e);
            else
                m_Host.mouseUp(e);
            Flush();
        }
        RefreshLanes();
    }

    /** The row in the middle of the element area of lane i. */
    long Row(size_t i) const { return m_Lanes[i]->GetTop() + 30; }
    long Undos() { return m_Controller.GetUndoController().GetUndoCount(); }

    SDocumentData m_Project;
    SQVRProjectController m_Controller{&m_Project};
    SQVRViewController* m_View = nullptr;
    SQVRCommandController* m_Command = nullptr;
    /** The lanes pane the lanes are in: the host's, which the toolkit's events go to. */
    virtual SLanesPaneBase& Pane() { return m_Host.GetPane(); }

    SJuceTimelineViewElements m_Host;
    std::vector<std::unique_ptr<SelectingHeader>> m_Headers;
    std::vector<SAudioItem*> m_Lanes;
};

std::string Span(const SElementBase& e)
{
    return std::to_string(e.GetStart().GetSeconds()) + ".." + std::to_string(e.GetEnd().GetSeconds());
}

TEST_F(LaneEditingTest, PressDragAndReleaseOnOneLane)
{
    // One lane, one element at 1 to 3 s (x 100 to 300), sizable at both edges unless said; a
    // narrow one of 0.15 s at 4 s (x 400 to 415). Snapping is off.
    struct Case
    {
        const char* what;
        bool edges;
        std::vector<MouseStep> steps;   // rows are offsets from the lane's middle row
        double start, end;         // the wide element afterwards
        double narrowStart;
        long undoSteps;
    };
    const Case cases[] = {
        {"a plain click only selects", true, {{'d', 200, 0}, {'u', 200, 0}}, 1.0, 3.0, 4.0, 0},
        {"a 4 px sideways drag does not move", true, {{'d', 200, 0}, {'m', 204, 0}, {'u', 204, 0}}, 1.0, 3.0, 4.0, 0},
        {"a 5 px drag starts the move", true, {{'d', 200, 0}, {'m', 205, 0}, {'m', 210, 0}, {'u', 210, 0}}, 1.1, 3.1, 4.0, 1},
        {"the move follows the last position", true,
         {{'d', 200, 0}, {'m', 205, 0}, {'m', 250, 0}, {'m', 400, 0}, {'u', 400, 0}}, 3.0, 5.0, 5.0, 1},
        {"a vertical 5 px drag starts the move", true,
         {{'d', 200, 0}, {'m', 200, 5}, {'m', 230, 5}, {'u', 230, 5}}, 1.3, 3.3, 4.0, 1},
        {"4 px inside the left edge sizes it", true, {{'d', 104, 0}, {'m', 90, 0}, {'m', 50, 0}, {'u', 50, 0}}, 0.5, 3.0, 4.0, 1},
        {"the left edge follows only 5 px or more", true, {{'d', 102, 0}, {'m', 98, 0}, {'m', 99, 0}, {'u', 99, 0}}, 1.0, 3.0, 4.0, 0},
        {"the right edge sizes", true, {{'d', 298, 0}, {'m', 290, 0}, {'m', 250, 0}, {'u', 250, 0}}, 1.0, 2.5, 4.0, 1},
        {"the left edge never passes the end", true, {{'d', 102, 0}, {'m', 110, 0}, {'m', 350, 0}, {'u', 350, 0}}, 1.0, 3.0, 4.0, 0},
        {"5 px inside an edge is a dead pixel", true, {{'d', 105, 0}, {'m', 90, 0}, {'m', 50, 0}, {'u', 50, 0}}, 1.0, 3.0, 4.0, 0},
        {"5 px inside the right edge too", true, {{'d', 295, 0}, {'m', 310, 0}, {'m', 350, 0}, {'u', 350, 0}}, 1.0, 3.0, 4.0, 0},
        {"an edge that is not sizable does nothing", false, {{'d', 102, 0}, {'m', 90, 0}, {'m', 50, 0}, {'u', 50, 0}}, 1.0, 3.0, 4.0, 0},
        {"a narrow element only moves", true, {{'d', 401, 0}, {'m', 410, 0}, {'m', 451, 0}, {'u', 451, 0}}, 1.0, 3.0, 4.5, 1},
        {"a size 100 px above the lane returns", true, {{'d', 298, 0}, {'m', 290, 0}, {'m', 250, 0}, {'m', 250, -130}, {'u', 250, -130}},
         1.0, 3.0, 4.0, 0},
        {"a size 99 px above the lane follows", true, {{'d', 298, 0}, {'m', 290, 0}, {'m', 250, 0}, {'m', 260, -129}, {'u', 260, -129}},
         1.0, 2.6, 4.0, 1},
        {"the band's return is undone when coming back", true,
         {{'d', 298, 0}, {'m', 290, 0}, {'m', 250, 0}, {'m', 250, -130}, {'m', 270, 0}, {'u', 270, 0}}, 1.0, 2.7, 4.0, 1},
        {"a right press ends a size", true, {{'d', 298, 0}, {'m', 290, 0}, {'m', 250, 0}, {'d', 250, 0, kRight}, {'u', 250, 0}}, 1.0, 3.0, 4.0, 0},
        {"a move never starts before the timeline", true, {{'d', 200, 0}, {'m', 190, 0}, {'m', 20, 0}, {'u', 20, 0}}, 0.0, 2.0, 4.0, 1},
        // The offset of −1 s is also the drag time's "unset" value: the release still slides.
        {"a move of exactly −1 s is a move", true, {{'d', 200, 0}, {'m', 195, 0}, {'m', 100, 0}, {'u', 100, 0}}, 0.0, 2.0, 4.0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pane().RemoveAll();
        m_Lanes.clear();
        m_Headers.clear();
        std::shared_ptr<SSeqTrack> track = AddLane();
        const SElementPtr wide = Add(*track, 1.0, 2.0, c.edges);
        const SElementPtr narrow = Add(*track, 4.0, 0.15);
        std::vector<MouseStep> steps = c.steps;
        for (MouseStep& s : steps)
            s.y += static_cast<int>(Row(0));
        // The element is selected first, so a press on its body may move it.
        Play({{'d', 200, static_cast<int>(Row(0))}, {'u', 200, static_cast<int>(Row(0))}});
        if (std::string(c.what).find("narrow") != std::string::npos)
            Play({{'d', 405, static_cast<int>(Row(0))}, {'u', 405, static_cast<int>(Row(0))}});
        const long before = Undos();
        const std::string saved = Xml(m_Project);
        Play(steps);
        ASSERT_EQ(track->GetElementList().size(), 2u);
        EXPECT_NEAR(wide->GetStart().GetSeconds(), c.start, 1e-6) << Span(*wide);
        EXPECT_NEAR(wide->GetEnd().GetSeconds(), c.end, 1e-6) << Span(*wide);
        EXPECT_NEAR(narrow->GetStart().GetSeconds(), c.narrowStart, 1e-6) << Span(*narrow);
        EXPECT_EQ(Undos() - before, c.undoSteps);
        EXPECT_FALSE(Pane().IsMovingElements());
        EXPECT_TRUE(Pane().GetMoveTimes().empty());
        EXPECT_FALSE(m_Lanes[0]->IsSizingContents());
        if (c.undoSteps > 0)
        {
            // The gesture's one step is undone and redone as the saved file shows it.
            const std::string edited = Xml(m_Project);
            EXPECT_NE(edited, saved);
            EXPECT_TRUE(m_Controller.UndoCommand());
            EXPECT_EQ(Xml(m_Project), saved);
            EXPECT_TRUE(m_Controller.RedoCommand());
            EXPECT_EQ(Xml(m_Project), edited);
        }
    }
}

TEST_F(LaneEditingTest, AGestureAbortedMidWayLeavesThingsAsAfterThePress)
{
    // Each lane gesture pressed and dragged, then ended before its release: by a right press,
    // by Escape, by the host losing the keyboard focus (as when its window does), or by the
    // document's rows going while the drag is held (as when the document closes).
    // The press's selection stays, nothing is moved or sized, no undo step is added and the
    // pane holds no gesture; the left release that follows does nothing.
    struct Case
    {
        const char* what;
        std::vector<MouseStep> drag;   // rows are offsets from the lane's middle row
        char end;   // 'r' a right press where the drag is, 'e' Escape, 'f' the focus goes, 'x' the rows go
    };
    const Case cases[] = {
        {"a move, right press", {{'d', 200, 0}, {'m', 205, 0}, {'m', 250, 0}}, 'r'},
        {"a move, Escape", {{'d', 200, 0}, {'m', 205, 0}, {'m', 250, 0}}, 'e'},
        {"a move, the rows go", {{'d', 200, 0}, {'m', 205, 0}, {'m', 250, 0}}, 'x'},
        {"a move, the focus goes", {{'d', 200, 0}, {'m', 205, 0}, {'m', 250, 0}}, 'f'},
        {"a move not yet past its threshold, the focus goes", {{'d', 200, 0}, {'m', 203, 0}}, 'f'},
        {"a right-edge trim, right press", {{'d', 298, 0}, {'m', 290, 0}, {'m', 250, 0}}, 'r'},
        {"a right-edge trim, Escape", {{'d', 298, 0}, {'m', 290, 0}, {'m', 250, 0}}, 'e'},
        {"a right-edge trim, the rows go", {{'d', 298, 0}, {'m', 290, 0}, {'m', 250, 0}}, 'x'},
        {"a left-edge trim, the focus goes", {{'d', 102, 0}, {'m', 95, 0}, {'m', 50, 0}}, 'f'},
        {"a left-edge trim, the rows go", {{'d', 102, 0}, {'m', 95, 0}, {'m', 50, 0}}, 'x'},
        {"a move not yet past its threshold, the rows go", {{'d', 200, 0}, {'m', 203, 0}}, 'x'},
        {"a rubber band, right press", {{'d', 700, 0}, {'m', 150, 10}}, 'r'},
        {"a rubber band, Escape", {{'d', 700, 0}, {'m', 150, 10}}, 'e'},
        {"a rubber band, the rows go", {{'d', 700, 0}, {'m', 150, 10}}, 'x'},
        {"a rubber band, the focus goes", {{'d', 700, 0}, {'m', 150, 10}}, 'f'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pane().RemoveAll();
        m_Lanes.clear();
        m_Headers.clear();
        std::shared_ptr<SSeqTrack> track = AddLane();
        const SElementPtr wide = Add(*track, 1.0, 2.0);
        const SElementPtr narrow = Add(*track, 4.0, 0.15);
        const int row = static_cast<int>(Row(0));
        Play({{'d', 200, row}, {'u', 200, row}});
        const long before = Undos();
        std::vector<MouseStep> steps = c.drag;
        for (MouseStep& s : steps)
            s.y += row;
        Play(steps);
        EXPECT_TRUE(Pane().GetDrags().IsActive());
        const MouseStep last = steps.back();
        if (c.end == 'x')
        {
            Pane().RemoveAll();
            m_Lanes.clear();
        }
        else if (c.end == 'e')
            EXPECT_TRUE(m_Host.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &m_Host));
        else if (c.end == 'f')
            m_Host.focusLost(juce::Component::focusChangedByMouseClick);   // what the window's loss of focus sends
        else
            Play({{'d', last.x, last.y, kRight}, {'u', last.x, last.y, kRight}});
        EXPECT_FALSE(Pane().GetDrags().IsActive());
        EXPECT_FALSE(m_Host.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &m_Host))
            << "without a gesture the key is not used";
        Play({{'m', last.x + 40, last.y}, {'u', last.x + 40, last.y}});
        EXPECT_NEAR(wide->GetStart().GetSeconds(), 1.0, 1e-6) << Span(*wide);
        EXPECT_NEAR(wide->GetEnd().GetSeconds(), 3.0, 1e-6) << Span(*wide);
        EXPECT_NEAR(narrow->GetStart().GetSeconds(), 4.0, 1e-6) << Span(*narrow);
        EXPECT_TRUE(wide->IsSelected()) << "the press's selection stays";
        EXPECT_EQ(Undos(), before);
        EXPECT_FALSE(Pane().IsMovingElements());
        EXPECT_TRUE(Pane().GetMoveTimes().empty());
        EXPECT_EQ(Pane().GetDrags().GetActiveAs<SRubberBandDrag>(), nullptr) << "no rubber band is left";
    }
}

TEST_F(LaneEditingTest, SnappingFollowsAutoSnapAndShift)
{
    // The right edge of 1 to 3 s dragged to x 497, 3 px before the start edge of 5 to 7 s.
    struct Case
    {
        bool autoSnap;
        int keys;
        double end;
    } cases[] = {
        {true, 0, 5.0},
        {true, kTrackItemEditingShift, 4.97},
        {false, 0, 4.97},
        {false, kTrackItemEditingShift, 5.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("auto snap ") + (c.autoSnap ? "on" : "off") + (c.keys != 0 ? ", shift" : ""));
        Pane().RemoveAll();
        m_Lanes.clear();
        m_Headers.clear();
        SUserPrefs::Get()->SetAutoSnap(c.autoSnap);
        std::shared_ptr<SSeqTrack> track = AddLane();
        const SElementPtr a = Add(*track, 1.0, 2.0);
        Add(*track, 5.0, 2.0);
        const int y = static_cast<int>(Row(0));
        // The press itself carries no shift (a shift press selects a range).
        Play({{'d', 298, y}, {'m', 350, y, c.keys}, {'m', 497, y, c.keys}, {'u', 497, y, c.keys}});
        EXPECT_NEAR(a->GetEnd().GetSeconds(), c.end, 1e-6);
    }
}

TEST_F(LaneEditingTest, ModifierKeysRazorToggleAndShiftRange)
{
    std::shared_ptr<SSeqTrack> first = AddLane();
    std::shared_ptr<SSeqTrack> second = AddLane();
    const SElementPtr a = Add(*first, 1.0, 2.0);
    const SElementPtr b = Add(*first, 5.0, 1.0);
    const SElementPtr c = Add(*second, 3.0, 1.0);
    const int y0 = static_cast<int>(Row(0));
    const int y1 = static_cast<int>(Row(1));

    // Ctrl-click toggles without touching the others; a Ctrl-click opens no menu, so no right press.
    Play({{'d', 150, y0, kTrackItemEditingCtrl}, {'u', 150, y0, kTrackItemEditingCtrl}});
    Play({{'d', 550, y0, kTrackItemEditingCtrl}, {'u', 550, y0, kTrackItemEditingCtrl}});
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    Play({{'d', 150, y0, kTrackItemEditingCtrl}, {'u', 150, y0, kTrackItemEditingCtrl}});
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());

    // A plain click on the empty area deselects everything and sets the shift-click anchor.
    Play({{'d', 50, y0}, {'u', 50, y0}});
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(Pane().GetShiftClickAnchor(), SPoint(50, y0));
    // Shift-click spans from the anchor across both lanes: 0.5 to 3.5 s meets a and c, not b.
    Play({{'d', 350, y1, kTrackItemEditingShift}, {'u', 350, y1, kTrackItemEditingShift}});
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(c->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(Pane().GetShiftClickAnchor(), SPoint(50, y0));   // the anchor stays

    // Ctrl+Shift razors the element under the pointer at the pointer's time, as one step.
    m_View->SelectTrackExclusive(first);   // as the press leaves it
    Flush();
    const long before = Undos();
    const std::string saved = Xml(m_Project);
    Play({{'d', 520, y0, kTrackItemEditingCtrl | kTrackItemEditingShift}, {'u', 520, y0, kTrackItemEditingCtrl | kTrackItemEditingShift}});
    ASSERT_EQ(first->GetElementList().size(), 3u);
    EXPECT_NEAR(first->GetElementList()[1]->GetEnd().GetSeconds(), 5.2, 1e-6);
    EXPECT_NEAR(first->GetElementList()[2]->GetStart().GetSeconds(), 5.2, 1e-6);
    EXPECT_EQ(Undos() - before, 1);
    EXPECT_TRUE(m_Controller.UndoCommand());
    EXPECT_EQ(Xml(m_Project), saved);
}

TEST(LaneEditingAnchor, AShiftClickWithoutAnchorOnlySetsIt)
{
    lanes::LaneEnvironment env;
    auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    auto piece = std::make_shared<EdgePiece>(2.0, true);
    track->AddElement(piece, 1.0);
    lanes::LaneRig<SAudioItem> rig(60, track);
    EXPECT_EQ(rig.pane.GetShiftClickAnchor(), SPoint(-1, -1));
    EXPECT_TRUE(rig.lane->OnLButtonDown(SPoint(150, 30), SBitFlags(kMouseFlagShift | kMouseFlagLeftButton), true));
    EXPECT_EQ(rig.pane.GetShiftClickAnchor(), SPoint(150, 30));
    EXPECT_FALSE(piece->IsSelected());
    rig.lane->OnLButtonUp(SPoint(150, 30), SBitFlags(), true);
    // A locked track refuses the press, so the pane may start a rubber band.
    track->SetLocked(true);
    EXPECT_FALSE(rig.lane->OnLButtonDown(SPoint(150, 30), SBitFlags(kMouseFlagLeftButton), true));
}

TEST_F(LaneEditingTest, MovesSharedByLanesUseOneOffsetAndClamp)
{
    // Both lanes hold selected elements, so a move stays within the lanes and all move together.
    struct Case
    {
        const char* what;
        std::vector<MouseStep> steps;
        double aStart, cStart;
        long undoSteps;
    };
    const Case cases[] = {
        {"a drag of 2 s moves both", {{'d', 250, 0}, {'m', 260, 0}, {'m', 450, 0}, {'u', 450, 0}}, 4.0, 3.0, 1},
        {"the earliest block stops at the timeline start", {{'d', 250, 0}, {'m', 240, 0}, {'m', 10, 0}, {'u', 10, 0}},
         1.0, 0.0, 1},
        {"100 px above the lane the blocks return", {{'d', 250, 0}, {'m', 300, 0}, {'m', 300, -130}, {'u', 300, -130}},
         2.0, 1.0, 0},
        {"coming back into the band resumes", {{'d', 250, 0}, {'m', 300, 0}, {'m', 300, -130}, {'m', 350, 0}, {'u', 350, 0}},
         3.0, 2.0, 1},
        {"a right press ends the move without sliding", {{'d', 250, 0}, {'m', 300, 0}, {'d', 290, 0, kRight}, {'u', 290, 0}},
         2.0, 1.0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pane().RemoveAll();
        m_Lanes.clear();
        m_Headers.clear();
        std::shared_ptr<SSeqTrack> first = AddLane();
        std::shared_ptr<SSeqTrack> second = AddLane();
        const SElementPtr a = Add(*first, 2.0, 1.0);
        const SElementPtr cElement = Add(*second, 1.0, 0.5);
        const int y0 = static_cast<int>(Row(0));
        Play({{'d', 250, y0}, {'u', 250, y0}, {'d', 125, static_cast<int>(Row(1)), kTrackItemEditingCtrl}, {'u', 125, static_cast<int>(Row(1)), kTrackItemEditingCtrl}});
        ASSERT_TRUE(a->IsSelected() && cElement->IsSelected());
        const long before = Undos();
        std::vector<MouseStep> steps = c.steps;
        for (MouseStep& s : steps)
            s.y += y0;
        Play(steps);
        EXPECT_NEAR(a->GetStart().GetSeconds(), c.aStart, 1e-6) << Span(*a);
        EXPECT_NEAR(cElement->GetStart().GetSeconds(), c.cStart, 1e-6) << Span(*cElement);
        EXPECT_EQ(Undos() - before, c.undoSteps);
        for (SAudioItem* lane : m_Lanes)
        {
            EXPECT_FALSE(lane->IsMovingContents());
        }
        if (std::string(c.what).find("right press") != std::string::npos)
        {
            EXPECT_TRUE(a->IsSelected());   // the element under the pointer is selected
        }
    }
}

/** The same lanes in a pane that writes down what it repaints, driven by the pane's own calls. */
class LaneRepaintTest : public LaneEditingTest
{
protected:
    SLanesPaneBase& Pane() override { return m_Probe; }
    void Press(long x, long y, std::uint32_t keys = 0)
    {
        m_Probe.OnLButtonDown(SPoint(x, y), SBitFlags(kMouseFlagLeftButton | keys));
        Flush();
    }
    void Drag(long x, long y)
    {
        m_Probe.OnMouseMove(SPoint(x, y), SBitFlags(kMouseFlagLeftButton));
        Flush();
    }
    void Release(long x, long y, std::uint32_t keys = 0)
    {
        m_Probe.OnLButtonUp(SPoint(x, y), SBitFlags(keys));
        Flush();
    }

    lanes::TestLanesPane m_Probe;
};

TEST_F(LaneRepaintTest, OneMoveStepRepaintsOnlyTheOldAndNewBlocks)
{
    std::shared_ptr<SSeqTrack> first = AddLane();
    std::shared_ptr<SSeqTrack> second = AddLane();
    const SElementPtr a = Add(*first, 2.0, 1.0);
    const SElementPtr cElement = Add(*second, 1.0, 0.5);
    const long y0 = Row(0);
    Press(250, y0);
    Release(250, y0);
    Press(125, Row(1), kMouseFlagCommand);
    Release(125, Row(1), kMouseFlagCommand);
    Press(250, y0);
    Drag(260, y0);
    Drag(280, y0);
    m_Probe.repaints.clear();
    Drag(300, y0);
    const auto block = [&](size_t lane, double start, double end) {
        SRect r = m_Lanes[lane]->RangeToMargin(SRangeTime(start, end));
        r.InflateRect(1, 1);
        return r;
    };
    // From 30 px to 50 px: each lane's block at its old and its new place, 1 px wider.
    const std::vector<SRect> expected = {block(0, 2.3, 3.3), block(0, 2.5, 3.5), block(1, 1.3, 1.8), block(1, 1.5, 2.0)};
    ASSERT_EQ(m_Probe.repaints.size(), expected.size());
    for (const SRect& r : expected)
        EXPECT_NE(std::find(m_Probe.repaints.begin(), m_Probe.repaints.end(), r), m_Probe.repaints.end())
            << r.Left() << "," << r.Top() << " " << r.Width() << "x" << r.Height();
    Release(300, y0);
    EXPECT_NEAR(a->GetStart().GetSeconds(), 2.5, 1e-6);
    EXPECT_NEAR(cElement->GetStart().GetSeconds(), 1.5, 1e-6);
}

TEST_F(LaneEditingTest, AMoveAcrossLanesMovesOrWithAltCopies)
{
    for (const bool alt : {false, true})
    {
        SCOPED_TRACE(alt ? "alt copies" : "a plain move");
        Pane().RemoveAll();
        m_Lanes.clear();
        m_Headers.clear();
        std::shared_ptr<SSeqTrack> first = AddLane();
        std::shared_ptr<SSeqTrack> second = AddLane();
        Add(*first, 2.0, 1.0);
        const int y0 = static_cast<int>(Row(0));
        const int y1 = static_cast<int>(Row(1));
        const long before = Undos();
        Play({{'d', 250, y0}, {'u', 250, y0}});
        Play({{'d', 250, y0}, {'m', 250, y0 + 10}, {'m', 350, y1}});
        EXPECT_TRUE(Pane().IsMovingElements());
        EXPECT_EQ(Pane().GetDropTargetItem(), m_Lanes[1]);
        EXPECT_NEAR(Pane().GetDropTime().value().GetSeconds(), 3.0, 1e-6);
        EXPECT_NEAR(m_View->GetPlayheadPos().GetSeconds(), 3.0, 1e-6);   // the playhead follows the held block
        Play({{'u', 350, y1, alt ? kTrackItemEditingAlt : 0}});
        EXPECT_FALSE(Pane().IsMovingElements());
        ASSERT_EQ(second->GetElementList().size(), 1u);
        EXPECT_NEAR(second->GetElementList()[0]->GetStart().GetSeconds(), 3.0, 1e-6);
        EXPECT_EQ(first->GetElementList().size(), alt ? 1u : 0u);
        EXPECT_EQ(Undos() - before, 1);
    }
}
} // namespace

namespace track_item_editing_test
{
TEST_F(LaneEditingTest, TheLaneOffersItsEdgesAndBarsAsSnapPointsUnderItsTrack)
{
    std::shared_ptr<SSeqTrack> track = AddLane();
    std::shared_ptr<SSeqTrack> other = AddLane();
    Add(*track, 1.0, 2.0, true, 0.5);
    Add(*track, 5.0, 1.0, false);   // no edge particles: no points
    SSnapMgr& snaps = m_Controller.GetSnapMgr();
    const unsigned long id = m_Lanes[0]->GetSnapID();
    EXPECT_EQ(id, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(track.get())));
    eSnapContext found = kSnapAll;
    ASSERT_NE(snaps.GetSnapMap(id, &found), nullptr);
    EXPECT_EQ(found, kSnapGeneral);
    // Kind 2 the start edge, 4 the bar, 3 the end edge.
    using Seen = std::vector<std::pair<long, double>>;
    EXPECT_EQ(SnapPointsOf(snaps, id), (Seen{{2, 1.0}, {4, 1.5}, {3, 3.0}}));

    // While its element moves, a selected element's bars give no point; its edges still do.
    const int y = static_cast<int>(Row(0));
    Play({{'d', 200, y}, {'u', 200, y}, {'d', 200, y}, {'m', 200, y + 10}});
    ASSERT_TRUE(Pane().IsMovingElements());
    EXPECT_EQ(SnapPointsOf(snaps, id), (Seen{{2, 1.0}, {3, 3.0}}));
    Play({{'u', 200, y + 10}});
    EXPECT_EQ(SnapPointsOf(snaps, id), (Seen{{2, 1.0}, {4, 1.5}, {3, 3.0}}));

    // A layer track's elements offer none.
    Add(*other, 1.0, 2.0, true, 0.5);
    const unsigned long otherId = m_Lanes[1]->GetSnapID();
    EXPECT_EQ(SnapPointsOf(snaps, otherId).size(), 3u);
    other->SetSourceFile(&m_File);
    snaps.RemoveAll(otherId);
    m_Lanes[1]->RefreshSnapPoints();
    EXPECT_TRUE(SnapPointsOf(snaps, otherId).empty());
    other->SetSourceFile(nullptr);

    // Taking the lane away takes its points.
    Pane().RemoveItem(m_Lanes[0], true);
    m_Lanes.erase(m_Lanes.begin());
    EXPECT_EQ(snaps.GetSnapMap(id, &found), nullptr);
}
} // namespace

namespace track_item_editing_test
{
TEST_F(LaneEditingTest, ChangedElementTimesRefreshTheSnapPointsEvenWithoutARecordedSpan)
{
    std::shared_ptr<SSeqTrack> track = AddLane();
    Add(*track, 1.0, 2.0);
    // A second element arrives; its change was announced, so no span of changed times is left.
    auto piece = std::make_shared<EdgePiece>(1.0, true);
    track->AddElement(piece, 5.0);
    Flush();
    ASSERT_EQ(track->GetOriginalRange(), nullptr);
    EXPECT_TRUE(m_Lanes[0]->TrackChanged(track.get(), SBitFlags(STrackChange::kElementTiming)));
    const std::vector<std::pair<long, double>> expected = {{2, 1.0}, {3, 3.0}, {2, 5.0}, {3, 6.0}};
    EXPECT_EQ(SnapPointsOf(m_Controller.GetSnapMgr(), m_Lanes[0]->GetSnapID()), expected);
    // Flags outside the lane's concern are taken without any work.
    EXPECT_TRUE(m_Lanes[0]->TrackChanged(track.get(), SBitFlags(STrackChange::kTrackSelection)));
    EXPECT_FALSE(m_Lanes[0]->TrackChanged(nullptr, SBitFlags(STrackChange::kElementTiming)));
}

TEST_F(LaneEditingTest, TheCursorFollowsTheZones)
{
    // 1 to 3 s sizable and selected (x 100 to 300); 5 to 7 s not sizable and not selected.
    std::shared_ptr<SSeqTrack> track = AddLane();
    Add(*track, 1.0, 2.0);
    Add(*track, 5.0, 2.0, false);
    const int y = static_cast<int>(Row(0));
    Play({{'d', 200, y}, {'u', 200, y}});
    using Cursor = juce::MouseCursor;
    const Cursor marker(Cursor::CrosshairCursor);
    const struct
    {
        int x;
        bool taken;
        Cursor::StandardCursorType cursor;   // CrosshairCursor: left as it was
    } cases[] = {
        {200, true, Cursor::PointingHandCursor},     // the body of a selected element
        {102, true, Cursor::LeftRightResizeCursor},  // the left zone of a sizable edge
        {298, true, Cursor::LeftRightResizeCursor},
        {105, true, Cursor::CrosshairCursor},        // the dead pixels change nothing
        {295, true, Cursor::CrosshairCursor},
        {550, true, Cursor::NormalCursor},           // an unselected body
        {502, true, Cursor::NormalCursor},           // an edge that is not sizable
        {450, false, Cursor::CrosshairCursor},       // no element
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        m_Host.setMouseCursor(marker);
        EXPECT_EQ(m_Lanes[0]->AdjustCursor(SPoint(c.x, y)), c.taken);
        EXPECT_TRUE(m_Host.getMouseCursor() == Cursor(c.cursor));
    }
    // A locked track shows the arrow over all of its rows.
    track->SetLocked(true);
    m_Host.setMouseCursor(marker);
    EXPECT_TRUE(m_Lanes[0]->AdjustCursor(SPoint(450, y)));
    EXPECT_TRUE(m_Host.getMouseCursor() == Cursor(Cursor::NormalCursor));
}
} // namespace

namespace track_item_editing_test
{
TEST_F(LaneEditingTest, AnElementOfThreePixelsOrLessIsHitThreePixelsBesideIt)
{
    // 0.03 s at 8 s: x 800 to 803; its hit rectangle reaches from 797 to 806.
    std::shared_ptr<SSeqTrack> track = AddLane();
    const SElementPtr thin = Add(*track, 8.0, 0.03);
    const int y = static_cast<int>(Row(0));
    const struct
    {
        int x;
        bool hit;
    } cases[] = {{796, false}, {797, true}, {801, true}, {805, true}, {806, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        Play({{'d', 50, y}, {'u', 50, y}});   // the empty area deselects
        Play({{'d', c.x, y}, {'u', c.x, y}});
        EXPECT_EQ(thin->IsSelected(), c.hit);
    }
}
} // namespace

namespace track_item_editing_test
{
TEST_F(LaneEditingTest, ALaneTakenAwayDuringAMoveEndsTheMove)
{
    std::shared_ptr<SSeqTrack> first = AddLane();
    std::shared_ptr<SSeqTrack> second = AddLane();
    const SElementPtr a = Add(*first, 2.0, 1.0);
    const int y0 = static_cast<int>(Row(0));
    const int y1 = static_cast<int>(Row(1));
    Play({{'d', 250, y0}, {'u', 250, y0}, {'d', 250, y0}, {'m', 250, y0 + 10}, {'m', 350, y1}});
    ASSERT_TRUE(Pane().IsMovingElements());
    const long before = Undos();
    Pane().RemoveItem(m_Lanes[0], true);
    m_Lanes.erase(m_Lanes.begin());
    EXPECT_FALSE(Pane().IsMovingElements());
    EXPECT_EQ(Pane().GetMoveSourceItem(), nullptr);
    EXPECT_EQ(Pane().GetDropTargetItem(), nullptr);
    EXPECT_TRUE(Pane().GetMoveTimes().empty());
    Play({{'m', 360, y1 - static_cast<int>(kLaneHeight) + 1}, {'u', 360, y1 - static_cast<int>(kLaneHeight) + 1}});
    EXPECT_NEAR(a->GetStart().GetSeconds(), 2.0, 1e-6);
    EXPECT_EQ(Undos(), before);
}
} // namespace
