// The lanes host in a viewport off the desktop: its size, the scrolling keys, the zoom that
// keeps the playhead or the visible place where it was, following the playhead, and the
// playhead line the pane draws and repaints.

#include <gtest/gtest.h>

#include <vector>

#include "JuceHeader.h"
#include "timeline/lanes/LaneFixture.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"
#include "timeline/lanes/STimelineViewElements.h"

namespace
{
using lanes::LaneEnvironment;

constexpr int kViewWidth = 800;
constexpr int kViewHeight = 333;

/** A lanes host over 0 to 600 s at 100 px/s, in a viewport of 800 × 333 without scroll bars. */
class LanesHost : public ::testing::Test
{
protected:
    LanesHost()
    {
        viewport.setScrollBarsShown(false, false, true, true);
        viewport.setSize(kViewWidth, kViewHeight);
        viewport.setViewedComponent(&host, false);
        host.GetPane().SetMaxRange(0.0, 0.0);
        host.GetPane().SetScale(0.01);
        host.AdjustTimelineWidthHeight(false);
    }
    ~LanesHost() override { viewport.setViewedComponent(nullptr, false); }

    void PlayheadAt(double seconds) { host.GetPane().PlayheadPosChange(STime(seconds)); }
    int ScrollX() const { return viewport.getViewPositionX(); }
    /** The time at the middle of the visible width. */
    double MiddleTime() const { return host.GetPane().PosToTime(ScrollX() + kViewWidth / 2).GetSeconds(); }

    LaneEnvironment env;
    juce::Viewport viewport;
    SJuceTimelineViewElements host;
};

TEST_F(LanesHost, TakesTheWidthOfTheRangeAndAtLeastTheViewportsHeight)
{
    // Ten minutes past an empty project's end at 100 px/s, and never less than the viewport.
    EXPECT_EQ(host.getWidth(), 60000);
    EXPECT_EQ(host.getHeight(), kViewHeight);
    host.GetPane().SetScale(1.0);
    host.AdjustTimelineWidthHeight(false);
    EXPECT_EQ(host.getWidth(), kViewWidth);
}

TEST_F(LanesHost, TheRangeEndsTenMinutesPastTheContentOrWhereItWasAskedToEndLater)
{
    STimelineViewElements& pane = host.GetPane();
    struct Case
    {
        const char* name;
        double askedEnd;
        double end;
    };
    // An empty project: its content ends at 0, so the range reaches at least 600 s.
    const Case cases[] = {
        {"an earlier end", 100.0, 600.0},
        {"a later end", 700.0, 700.0},
        {"an end as a saved view holds it, a little short of the sum", 600.0 - 5e-6, 600.0 - 5e-6},
        {"an end a little past the sum", 600.0 + 5e-6, 600.0 + 5e-6},
    };
    for (const Case& c : cases)
    {
        pane.SetMaxRange(0.0, 1000.0); // away from every case, so each one changes the range
        pane.SetMaxRange(0.0, c.askedEnd);
        EXPECT_DOUBLE_EQ(pane.GetMaxRange().GetEnd().GetSeconds(), c.end) << c.name;
        EXPECT_DOUBLE_EQ(pane.GetMaxRange().GetStart().GetSeconds(), 0.0) << c.name;
    }
}

class TallItem : public STimelineItem
{
public:
    TallItem() { SetHeight(5000); }
};

TEST_F(LanesHost, KeysScrollByLinesAndPages)
{
    // Lanes 5000 px high: the host follows the pane's height, whatever it is given.
    host.GetPane().AddItem(std::make_unique<TallItem>());
    host.GetPane().ArrangeItems();
    host.AdjustTimelineWidthHeight(false);
    ASSERT_EQ(host.getHeight(), 5050);
    struct Case
    {
        int key;
        int fromY;
        int toY;
    };
    // A page is 0.9 of the visible height, truncated: 299 of 333.
    const std::vector<Case> cases = {{juce::KeyPress::downKey, 0, 22},
                                     {juce::KeyPress::upKey, 44, 22},
                                     {juce::KeyPress::upKey, 10, 0},
                                     {juce::KeyPress::pageDownKey, 0, 299},
                                     {juce::KeyPress::pageUpKey, 598, 299}};
    for (const Case& c : cases)
    {
        viewport.setViewPosition(120, c.fromY);
        EXPECT_TRUE(host.keyPressed(juce::KeyPress(c.key), &host)) << c.key;
        EXPECT_EQ(viewport.getViewPositionY(), c.toY) << c.key << " from " << c.fromY;
        EXPECT_EQ(viewport.getViewPositionX(), 120) << c.key;
    }
    // Other keys are not taken, and Home and End need a project.
    EXPECT_FALSE(host.keyPressed(juce::KeyPress('a'), &host));
    EXPECT_FALSE(host.keyPressed(juce::KeyPress(juce::KeyPress::homeKey), &host));
}

TEST_F(LanesHost, ZoomKeepsAVisiblePlayheadInTheMiddle)
{
    viewport.setViewPosition(9800, 0);
    PlayheadAt(100.0);
    for (unsigned long zoom : {90UL, 95UL, 85UL, 99UL, 88UL})
    {
        host.SetZoom(zoom);
        const long playheadX = host.GetPane().TimeToPos(STime(100.0));
        EXPECT_NEAR(playheadX - ScrollX(), kViewWidth / 2, 1) << "zoom " << zoom;
        EXPECT_EQ(host.getWidth(), host.GetPane().TimeToPos(host.GetPane().GetMaxEndTime())) << "zoom " << zoom;
    }
}

TEST_F(LanesHost, ZoomWithThePlayheadOutOfViewKeepsTheStartTheEndOrTheMiddle)
{
    PlayheadAt(550.0);

    // The range's start in view: it stays at the left edge.
    viewport.setViewPosition(0, 0);
    host.SetZoom(90);
    EXPECT_EQ(ScrollX(), 0);

    // Somewhere in the middle: the time at the middle of the visible width stays there.
    host.GetPane().SetScale(0.01);
    host.AdjustTimelineWidthHeight(false);
    viewport.setViewPosition(20000, 0);
    const double before = MiddleTime();
    for (unsigned long zoom : {95UL, 85UL, 92UL})
    {
        host.SetZoom(zoom);
        // The share is single precision: a few pixels of the new scale.
        EXPECT_NEAR(MiddleTime(), before, 4 * host.GetPane().GetSecondsPerPixel().GetSeconds()) << "zoom " << zoom;
    }

    // Scrolled to the range's end: the end stays within 10 px of the right edge.
    PlayheadAt(0.0);
    for (unsigned long zoom : {90UL, 97UL, 80UL})
    {
        viewport.setViewPosition(host.getWidth() - kViewWidth, 0);
        host.SetZoom(zoom);
        EXPECT_GT(ScrollX(), 0) << "zoom " << zoom;
        EXPECT_GE(ScrollX() + kViewWidth, host.getWidth() - 10) << "zoom " << zoom;
    }
}

TEST_F(LanesHost, AZoomEqualToTheCurrentOneChangesNothing)
{
    host.SetZoom(90);
    viewport.setViewPosition(3000, 0);
    PlayheadAt(35.0);
    const int width = host.getWidth();
    host.SetZoom(90);
    EXPECT_EQ(ScrollX(), 3000);
    EXPECT_EQ(host.getWidth(), width);
}

TEST_F(LanesHost, CanZoomInAndOutExceptAtTheEnds)
{
    struct Case
    {
        unsigned long zoom;
        bool in;
        bool out;
    };
    for (const Case& c : std::vector<Case>{{0, true, false}, {50, true, true}, {100, false, true}})
    {
        host.GetPane().SetZoomValue(c.zoom);
        EXPECT_EQ(host.CanZoomIn(), c.in) << c.zoom;
        EXPECT_EQ(host.CanZoomOut(), c.out) << c.zoom;
    }
    // Without a project there is no selection and nothing to fit.
    EXPECT_FALSE(host.CanZoomSelection());
    EXPECT_FALSE(host.CanZoomToAll());
}

TEST_F(LanesHost, FollowingThePlayheadScrollsOnlyWhenItLeavesTheView)
{
    struct Case
    {
        int viewX;
        long playheadX;
        int expectedX;
    };
    const std::vector<Case> cases = {
        {0, 795, 795},      // 5 px before the right edge: the playhead becomes the left edge
        {0, 790, 0},        // 10 px before it: still in view
        {0, 400, 0},
        {500, 100, 0},      // seven eighths of 800 is 700; not below 0
        {5000, 4000, 3300},
        {5000, 5000, 5000}, // at the left edge: in view
    };
    for (const Case& c : cases)
    {
        viewport.setViewPosition(c.viewX, 0);
        PlayheadAt((static_cast<double>(c.playheadX) + 0.5) * 0.01);
        ASSERT_EQ(host.GetPane().TimeToPos(host.GetPane().GetPlayheadTime()), c.playheadX);
        host.FollowPlayhead();
        EXPECT_EQ(ScrollX(), c.expectedX) << "view " << c.viewX << ", playhead " << c.playheadX;
    }
}

TEST_F(LanesHost, ThePlayheadOfAnotherProjectDoesNotMoveTheView)
{
    viewport.setViewPosition(0, 0);
    PlayheadAt(20.0);
    const STime t(20.0);
    EXPECT_TRUE(host.OnPlayheadPosChanged(nullptr, &t));
    EXPECT_EQ(ScrollX(), 0);
}

TEST_F(LanesHost, RightClickTypesMapToTheTabsMenus)
{
    const std::vector<std::pair<unsigned long, int>> table = {{0, 0}, {1, 4}, {2, 5}, {3, 6}, {4, 9},
                                                              {5, 10}, {6, 11}, {7, 12}, {8, 7}, {9, 0}};
    for (const auto& [type, menu] : table)
        EXPECT_EQ(SJuceTimelineViewElements::MenuForContextType(type), menu) << type;
}

/** A lanes pane that writes down what it is asked to repaint. */
class RepaintSpyPane : public STimelineViewElements
{
public:
    void Invalidate(const SRect& rect) const override { repaints.push_back(rect); }
    mutable std::vector<SRect> repaints;
};

TEST(LanesPlayhead, RepaintsTheNewColumnAndWhereTheLineWasDrawn)
{
    LaneEnvironment env;
    juce::Viewport viewport;
    juce::Component surface;
    viewport.setScrollBarsShown(false, false, true, true);
    viewport.setSize(kViewWidth, kViewHeight);
    surface.setSize(60000, 400);
    viewport.setViewedComponent(&surface, false);
    viewport.setViewPosition(0, 30);

    RepaintSpyPane pane;
    pane.SetComponent(&surface);
    pane.SetMaxRange(0.0, 0.0);
    pane.SetScale(0.01);

    pane.PlayheadPosChange(STime(1.005));
    ASSERT_EQ(pane.repaints.size(), 1U);
    // Every row of the lanes: those out of view are kept in the picture around the view.
    EXPECT_EQ(pane.repaints[0], SRect(98, 0, 102, 400));

    // Drawn at 100: the next move repaints its new column and the old line.
    juce::Image image(juce::Image::ARGB, kViewWidth, 400, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        SDraw draw(g);
        pane.Draw(draw, SRect(0, 0, kViewWidth, 400));
    }
    // One pixel wide, over the background.
    EXPECT_NE(image.getPixelAt(100, 200), image.getPixelAt(101, 200));
    EXPECT_EQ(image.getPixelAt(99, 200), image.getPixelAt(101, 200));
    // Above the view as well.
    EXPECT_EQ(image.getPixelAt(100, 5), image.getPixelAt(100, 200));

    pane.repaints.clear();
    pane.PlayheadPosChange(STime(2.005));
    ASSERT_EQ(pane.repaints.size(), 2U);
    EXPECT_EQ(pane.repaints[0], SRect(198, 0, 202, 400));
    EXPECT_EQ(pane.repaints[1], SRect(98, 0, 102, 400));

    // Not drawn since: only the new column.
    pane.repaints.clear();
    pane.PlayheadPosChange(STime(3.005));
    EXPECT_EQ(pane.repaints.size(), 1U);
    pane.SetComponent(nullptr);
}
} // namespace
