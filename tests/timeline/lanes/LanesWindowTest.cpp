// The lanes host in a window on the display, driven through the window's peer as the toolkit
// delivers the real mouse: a sound file dragged from a source component through
// juce::DragAndDropContainer lands where it is dropped, a move held near the right border
// scrolls the lanes by itself, a right press opens the menu of what it selected once
// 50 ms have passed, and several changes in one tick paint the lanes once.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SQVRViewController.h"
#include "app/shell/windows/SDragDropContainer.h"
#include "timeline/headers/HeaderFixture.h"
#include "timeline/headers/STimelineContextMenus.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"

namespace
{
using headers::HeaderTest;

/** Runs the message loop until the condition holds; false when it has not after a long while. */
bool RunUntil(const std::function<bool()>& condition)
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

/** Starts a drag of its payload at the first drag event, as the bin and the Curator do. */
class DragSource : public juce::Component
{
public:
    void mouseDrag(const juce::MouseEvent&) override
    {
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
        if (container != nullptr && !container->isDragAndDropActive() && payload != nullptr)
            container->startDragging(payload->ToDescription(), this, juce::ScaledImage(juce::Image(juce::Image::ARGB, 8, 8, true)));
    }
    SDragDropContainer::Ptr payload;
};

/** The tab's menus as a test sees them: the menu id and where the press was. */
class LanesWindowRecordingMenus : public STimelineContextMenus
{
public:
    void ShowContextMenu(long menuId, const juce::MouseEvent& event) override
    {
        shown.push_back({menuId, event.getPosition(), juce::Time::getMillisecondCounterHiRes()});
    }
    struct Shown
    {
        long menu;
        juce::Point<int> at;
        double when;
    };
    std::vector<Shown> shown;
};

/**
    The lanes host, counting the window's paints that paint it and the areas each paints (the
    lanes' kept picture may paint them in several parts). A part is counted with the window's
    next paint to end.
*/
class CountingLanesHost : public SJuceTimelineViewElements
{
public:
    void paint(juce::Graphics& g) override
    {
        const int paint = windowPaints != nullptr ? *windowPaints : 0;
        if (painted.empty() || painted.back().first != paint)
            ++paints;
        painted.emplace_back(paint, g.getClipBounds());
        SJuceTimelineViewElements::paint(g);
    }
    /** The parts the first paint recorded painted. */
    juce::RectangleList<int> FirstPaint() const
    {
        juce::RectangleList<int> first;
        for (const auto& [paint, area] : painted)
            if (paint == painted.front().first)
                first.add(area);
        return first;
    }
    const int* windowPaints = nullptr; // how many paints of the window have ended
    int paints = 0;
    std::vector<std::pair<int, juce::Rectangle<int>>> painted;
};

/** Runs the message loop until two rounds of posted messages have been handled. */
bool LanesWindowSettle()
{
    int rounds = 0;
    const std::function<void()> post = [&rounds, &post] {
        if (++rounds < 2)
            juce::MessageManager::callAsync(post);
    };
    juce::MessageManager::callAsync(post);
    return RunUntil([&rounds] { return rounds >= 2; });
}

/** The lanes host in an 800 × 300 viewport over a drag source, its header column beside it off the window. */
struct LanesWindow : public juce::Component, public juce::DragAndDropContainer
{
    explicit LanesWindow(SQVRProjectController& controller)
    {
        host.SetProjectController(&controller);
        host.SetMenus(&menus);
        headers.SetProjectController(&controller);
        host.GetPane().SetInfoView(&headers);
        headers.SetCrossElements(&host.GetPane());
        host.GetPane().SetScale(0.01);
        viewport.setScrollBarsShown(false, false, true, true);
        viewport.setViewedComponent(&host, false);
        viewport.setBounds(0, 0, 800, 300);
        source.setBounds(0, 320, 100, 40);
        addAndMakeVisible(viewport);
        addAndMakeVisible(source);
        setSize(800, 400);
        host.windowPaints = &m_WindowPaints;
        headers.Initialize();
        host.GetPane().Initialize();
        host.GetPane().SetMaxRange(0.0, 0.0);
        host.AdjustTimelineWidthHeight(false);
        addToDesktop(0);
        setVisible(true);
    }
    ~LanesWindow() override
    {
        Send(0.0f, 0.0f, juce::ModifierKeys());
        removeFromDesktop();
        headers.RemoveAll();
        host.GetPane().SetInfoView(nullptr);
        host.PreDestroy();
    }
    LanesWindow(const LanesWindow&) = delete;
    LanesWindow& operator=(const LanesWindow&) = delete;

    // A paint of the window ends after its children.
    void paintOverChildren(juce::Graphics&) override { ++m_WindowPaints; }

    /** The pointer with the buttons and keys given; each event comes a step after the last. */
    void Send(float x, float y, juce::ModifierKeys mods, juce::int64 after = 30)
    {
        m_Time += after;
        juce::ModifierKeys::currentModifiers = mods;
        getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {x, y}, mods,
                                    juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    void Press(float x, float y) { Send(x, y, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1000); }
    void Drag(float x, float y) { Send(x, y, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)); }
    void Release(float x, float y) { Send(x, y, juce::ModifierKeys()); }
    /** The window's y of a row inside lane i's element area. */
    float LaneY(long i) const
    {
        return static_cast<float>(host.GetPane().GetItemFromPos(i)->GetTop() + 8 - viewport.getViewPositionY());
    }

    CountingLanesHost host;
    STimelineViewInfo headers;
    headers::PaneHost headersHost{headers, 235, 300};
    juce::Viewport viewport;
    DragSource source;
    LanesWindowRecordingMenus menus;

private:
    juce::int64 m_Time = juce::Time::currentTimeMillis();
    int m_WindowPaints = 0;
};

class LanesWindowTest : public HeaderTest
{
protected:
    void SetUp() override
    {
        HeaderTest::SetUp();
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";
        m_Music = Named(m_Document, u"Music");
        Named(m_Document, u"Second");
        Flush();
    }
    SSeqTrack* m_Music = nullptr;
};

TEST_F(LanesWindowTest, ASoundFileDraggedFromAnotherComponentLandsWhereItIsDropped)
{
    LanesWindow w(*m_Controller);
    w.source.payload = SDragDropContainer::ForSoundFile(&m_File, &w.source);
    const long steps = UndoSteps();
    w.Press(50.0f, 340.0f);
    w.Drag(60.0f, 335.0f);
    ASSERT_TRUE(w.isDragAndDropActive());
    // Over the first lane at 100 px/s: the blocks are shown in the lane and the playhead follows.
    w.Drag(300.0f, w.LaneY(0));
    w.Drag(450.0f, w.LaneY(0));
    ASSERT_TRUE(RunUntil([&] { return w.host.GetPane().GetDropTargetItem() != nullptr; }));
    EXPECT_NEAR(w.host.GetPane().GetDropTime().value().GetSeconds(), 4.5, 1e-6);
    w.Release(450.0f, w.LaneY(0));
    ASSERT_TRUE(RunUntil([&] { return !w.isDragAndDropActive(); }));
    Flush();
    ASSERT_EQ(m_Music->GetElementList().size(), 1u);
    EXPECT_NEAR(m_Music->GetElementList()[0]->GetStart().GetSeconds(), 4.5, 1e-6);
    EXPECT_EQ(UndoSteps() - steps, 1);
    EXPECT_TRUE(w.host.GetPane().GetMoveTimes().empty()) << "the drag was cleaned up";

    // A drag without the payload class is not the lanes' business.
    juce::DragAndDropTarget::SourceDetails plain(juce::var("text"), &w.source, {10, 10});
    EXPECT_FALSE(w.host.isInterestedInDragSource(plain));
}

TEST_F(LanesWindowTest, AMoveHeldNearTheRightBorderScrollsTheLanes)
{
    Place(*m_Music, 2.0);
    Flush();
    LanesWindow w(*m_Controller);
    const float y = w.LaneY(0);
    w.Press(250.0f, y);
    w.Drag(260.0f, y);
    w.Drag(790.0f, y);   // inside the 30 px border
    ASSERT_TRUE(w.host.GetPane().ShouldScroll());
    EXPECT_TRUE(w.host.IsAutoRepeatStarted());
    // The repeated drag events of a resting mouse scroll by at most 20 px each. The toolkit's
    // auto-repeat makes them every 20 ms while the display's button is down; the injected
    // button is not, so the test asks for each fake move the repeat would make.
    std::vector<int> positions = {w.viewport.getViewPositionX()};
    for (int i = 0; i < 6; ++i)
    {
        const int before = w.viewport.getViewPositionX();
        juce::Desktop::getInstance().getMainMouseSource().triggerFakeMove();
        ASSERT_TRUE(RunUntil([&] { return w.viewport.getViewPositionX() != before; }));
        positions.push_back(w.viewport.getViewPositionX());
    }
    EXPECT_EQ(positions, (std::vector<int>{20, 40, 60, 80, 100, 120, 140}));
    // Outside the border the view stays.
    w.Drag(700.0f, y);
    EXPECT_EQ(w.viewport.getViewPositionX(), 140);
    w.Drag(790.0f, y);
    w.Release(790.0f, y);
    Flush();
    // The element moved with the view: it lands where the last move step put it, at the
    // pointer's place before that step scrolled, less the grab of 50 px: (140 + 790 − 50) px
    // at 100 px/s.
    ASSERT_EQ(m_Music->GetElementList().size(), 1u);
    EXPECT_NEAR(m_Music->GetElementList()[0]->GetStart().GetSeconds(), 8.8, 1e-6);
}

TEST_F(LanesWindowTest, ARightPressOpensTheMenuOfItsSelectionFiftyMillisecondsLater)
{
    const auto element = Place(*m_Music, 2.0);
    Flush();
    LanesWindow w(*m_Controller);
    struct Row
    {
        const char* name;
        float x;
        long menu;
    };
    const std::vector<Row> rows = {{"on an element, which the press selects", 250.0f, STimelineContextMenus::kMenuOneElement},
                                   {"on the empty lane", 600.0f, STimelineContextMenus::kMenuLaneNothingSelected}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        w.menus.shown.clear();
        const double pressed = juce::Time::getMillisecondCounterHiRes();
        w.Send(row.x, w.LaneY(0), juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 1000);
        w.Send(row.x, w.LaneY(0), juce::ModifierKeys());
        EXPECT_TRUE(w.host.IsContextMenuPending());
        EXPECT_TRUE(w.menus.shown.empty()) << "the menu waits for the selection";
        ASSERT_TRUE(RunUntil([&] { return !w.host.IsContextMenuPending(); }));
        ASSERT_EQ(w.menus.shown.size(), 1u);
        EXPECT_EQ(w.menus.shown[0].menu, row.menu);
        EXPECT_EQ(w.menus.shown[0].at, juce::Point<int>(static_cast<int>(row.x), static_cast<int>(w.LaneY(0))));
        EXPECT_GE(w.menus.shown[0].when - pressed, 50.0 - 1.0);
    }
    EXPECT_FALSE(element->IsSelected()) << "the press on the empty lane deselected";
}
TEST_F(LanesWindowTest, SeveralChangesInOneTickPaintTheLanesOnce)
{
    // Two elements far apart in one lane, a third change of the playhead between them: each
    // invalidates its own part of the pane, and the window's first paint after them paints all
    // three. (A loaded X server may still send the window's first exposure late, which paints
    // once more: the first paint is judged by what it covers.)
    const auto early = Place(*m_Music, 1.0);
    const auto late = Place(*m_Music, 6.0);
    Flush();
    LanesWindow w(*m_Controller);
    ASSERT_TRUE(RunUntil([&] { return w.host.paints > 0; }));
    // The window's first exposure comes from the X server when it will: on a loaded machine
    // after the first paint. The count starts once a tenth of a second passes without a paint.
    for (int quiet = 0; quiet < 100; ++quiet)
    {
        const int before = w.host.paints;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        ASSERT_TRUE(LanesWindowSettle());
        if (w.host.paints == before)
            break;
    }
    SQVRViewController& view = *m_Controller->GetViewController();
    const auto x = [&](double seconds) { return static_cast<int>(w.host.GetPane().TimeToPos(STime(seconds))); };
    const int y = static_cast<int>(w.LaneY(0));
    for (int tick = 0; tick < 3; ++tick)
    {
        SCOPED_TRACE(tick);
        w.host.paints = 0;
        w.host.painted.clear();
        view.AddToSelectionElement(early, tick % 2 == 0);
        view.AddToSelectionElement(late, tick % 2 == 0);
        w.host.GetPane().PlayheadPosChange(STime(3.0 + tick));
        Flush();
        ASSERT_TRUE(RunUntil([&] { return w.host.paints > 0; }));
        ASSERT_TRUE(LanesWindowSettle());
        ASSERT_FALSE(w.host.painted.empty());
        const juce::RectangleList<int> first = w.host.FirstPaint();
        for (const juce::Point<int> p : {juce::Point<int>(x(1.0) + 2, y), juce::Point<int>(x(6.0) + 2, y),
                                         juce::Point<int>(x(3.0 + tick), y)})
            EXPECT_TRUE(first.containsPoint(p)) << first.getBounds().toString() << " leaves out " << p.toString();
    }
    EXPECT_TRUE(early->IsSelected() && late->IsSelected());
}
} // namespace
