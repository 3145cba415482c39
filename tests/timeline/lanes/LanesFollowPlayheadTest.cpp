// The lanes host following the playhead of a document that plays on a Virtual device: the
// view position after each tick of the playhead, and no following while stopped, with auto
// scroll off or for another document.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/prefs/SUserPrefs.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"
#include "timeline/titles/TitlesFixture.h"

namespace
{
using FollowPlayhead = titles::TitlesTest;

/** The lanes host of a document at 100 px/s in a viewport 800 px wide. */
struct FollowRig
{
    explicit FollowRig(titles::Document& doc)
    {
        viewport.setScrollBarsShown(false, false, true, true);
        viewport.setSize(800, 300);
        viewport.setViewedComponent(&host, false);
        host.SetProjectController(&doc.controller);
        host.GetPane().SetMaxRange(0.0, 0.0);
        host.GetPane().SetScale(0.01);
        host.AdjustTimelineWidthHeight(false);
    }
    ~FollowRig() { viewport.setViewedComponent(nullptr, false); }

    /** One tick of the playhead at the time, as the view controller and the broadcaster hand it out. */
    void Tick(SQVRProjectController& from, double seconds)
    {
        const STime t(seconds);
        host.GetPane().PlayheadPosChange(t);
        host.OnPlayheadPosChanged(&from, &t);
    }

    juce::Viewport viewport;
    SJuceTimelineViewElements host;
};

TEST_F(FollowPlayhead, WhilePlayingTheViewJumpsAPageAtATime)
{
    titles::Document doc(*this);
    FollowRig rig(doc);
    ASSERT_TRUE(SUserPrefs::Get()->GetAutoScroll()) << "auto scroll is on by default";
    ASSERT_TRUE(doc.Sound().Play(false));
    ASSERT_TRUE(doc.Sound().IsPlaying());

    struct Step
    {
        double time;
        int viewX;
    };
    // Past the right edge less 10 px the playhead becomes the left edge; behind the left edge it
    // goes to seven eighths of the width.
    const std::vector<Step> ticks = {{1.0, 0},     {7.8, 0},     {7.91, 791},  {12.0, 791},
                                     {15.8, 791},  {15.82, 1582}, {3.0, 0},    {20.0, 2000},
                                     {19.0, 1200}, {0.0, 0}};
    for (const Step& step : ticks)
    {
        rig.Tick(doc.controller, step.time);
        EXPECT_EQ(rig.viewport.getViewPositionX(), step.viewX) << "at " << step.time << " s";
    }
    doc.Sound().Stop();
}

TEST_F(FollowPlayhead, NotWhileStoppedWithAutoScrollOffOrForAnotherDocument)
{
    titles::Document doc(*this);
    titles::Document other(*this);
    FollowRig rig(doc);

    rig.Tick(doc.controller, 30.0);
    EXPECT_EQ(rig.viewport.getViewPositionX(), 0) << "stopped";

    ASSERT_TRUE(doc.Sound().Play(false));
    rig.Tick(other.controller, 30.0);
    EXPECT_EQ(rig.viewport.getViewPositionX(), 0) << "another document's playhead";

    SUserPrefs::Get()->SetAutoScroll(false);
    rig.Tick(doc.controller, 30.0);
    EXPECT_EQ(rig.viewport.getViewPositionX(), 0) << "auto scroll off";

    SUserPrefs::Get()->SetAutoScroll(true);
    rig.Tick(doc.controller, 30.0);
    EXPECT_EQ(rig.viewport.getViewPositionX(), 3000);
    doc.Sound().Stop();
}
} // namespace

namespace
{
using LanesZoomToAll = titles::TitlesTest;

TEST_F(LanesZoomToAll, FitsTheProjectIntoTheVisibleWidthWithAStepToSpare)
{
    titles::Document doc(*this);
    FollowRig rig(doc);
    rig.viewport.setViewPosition(4000, 0);
    unsigned long told = 1000;
    rig.host.SetZoomHandler([&told](unsigned long zoom) { told = zoom; });

    ASSERT_TRUE(rig.host.CanZoomToAll());
    EXPECT_FALSE(rig.host.CanZoomSelection()) << "nothing selected";
    rig.host.ZoomToAll();

    const STimelineViewElements& pane = rig.host.GetPane();
    const double length = doc.project.GetProjectLength().GetSeconds();
    const double earliest = doc.project.GetEarliestStart().GetSeconds();
    ASSERT_GT(length, 50.0);
    EXPECT_LE(pane.TimeToPixels(STime(length - earliest)), 800) << "the whole project in view";
    EXPECT_GT(pane.TimeToPixels(STime(length - earliest)), 400) << "and no more than a step wider";
    EXPECT_EQ(rig.viewport.getViewPositionX(), std::max(0L, pane.TimeToPos(STime(earliest))));
    EXPECT_EQ(told, pane.GetZoomValue()) << "the tab is told the new zoom";
    EXPECT_EQ(rig.host.getWidth(), pane.TimeToPixels(pane.GetMaxRange().GetLength()));
}
} // namespace
