// The ruler: the playhead shown and repainted, the range held, the ticks and labels drawn,
// and scrubbing and playing with the real mouse through the view controller.

#include "timeline/titles/TitlesFixture.h"

#include "ui/look/SColorMgr.h"

namespace titles
{
namespace
{
using lanes::Juce;
using lanes::Near;

// Drives the ruler item in three settings and compares what it shows, what it paints and where the
// sound controller stands. PaneRig gives a pane that records repaint rectangles and paints into an
// image; the preview test puts the item into a plain STimelineView; the mouse tests send events
// through a TitleWindow and skip without a display. Expected x values follow from the range start
// and the seconds per pixel given to each rig. Playback on the test device runs without advancing,
// so a time read after Play is still the located time.
TEST_F(TitlesTest, TheRangeStartPullsAnEarlierPlayheadAlongAndTellsTheController)
{
    struct Row
    {
        double playhead;
        double newStart;
        double expected;
    };
    // The new start is 12 s in each row: a playhead at 5 s lies before it and is pulled to 12 s,
    // one at 20 s stays, and one exactly on the start stays too.
    for (const Row& row : {Row{5.0, 12.0, 12.0}, Row{20.0, 12.0, 20.0}, Row{12.0, 12.0, 12.0}})
    {
        SCOPED_TRACE(row.playhead);
        Document doc(*this);
        PaneRig rig(doc, 0.0, 60.0, 0.1);
        doc.Sound().SetTime(STime(row.playhead), true);
        rig.pane.PlayheadPosChange(STime(row.playhead));
        rig.pane.SetMaxRange(STime(row.newStart), STime(60.0));
        EXPECT_NEAR(rig.Ruler().GetPlayheadTime().GetSeconds(), row.expected, 1e-6);
        EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), row.expected, 1e-3);
    }
}

TEST_F(TitlesTest, APlayheadMoveRepaintsOnlyTheOldAndNewHandleColumns)
{
    Document doc(*this);
    PaneRig rig(doc, 0.0, 60.0, 0.1);
    rig.pane.PlayheadPosChange(STime(10.0));
    rig.pane.repaints.clear();

    struct Row
    {
        const char* name;
        double to;
        double shown;                ///< the ruler's time afterwards
        std::vector<long> columns;   ///< the x of each repainted column, in order
    };
    // Each row starts where the one before left the playhead, so their order matters. At 0.1 s a
    // pixel 12.0 s is column 120; 12.04 s is 120.4 px, still column 120, so the time changes
    // without a repaint. The way back to 0 repaints column 120 first, then column 0.
    const std::vector<Row> rows = {
        {"a move by two seconds", 12.0, 12.0, {100, 120}},
        {"less than one pixel", 12.04, 12.04, {}},
        {"within the tolerance", 12.040001, 12.04, {}},
        {"back to the start", 0.0, 0.0, {120, 0}},
        {"the engine's before-the-start at 0", -0.5, 0.0, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        rig.pane.PlayheadPosChange(STime(row.to));
        EXPECT_NEAR(rig.Ruler().GetPlayheadTime().GetSeconds(), row.shown, 1e-5);
        // A handle column is 15 px wide around x with the right edge exclusive: x 100 gives 93 to
        // 108. At x 0 it starts at -7, so the request is not clipped to the pane.
        std::vector<SRect> expected;
        for (long x : row.columns)
            expected.push_back(SRect(x - 7, 0, x + 8, 15));
        ASSERT_EQ(rig.pane.repaints.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(rig.pane.repaints[i], expected[i]) << "column " << i;
        rig.pane.repaints.clear();
    }
}

TEST_F(TitlesTest, APressLocatesWithinTheRangeAndTheReleaseLocatesFinally)
{
    Document doc(*this);
    PaneRig rig(doc, 2.0, 30.0, 0.1);
    // Unclamped, x -20 would read as 0 s and x 400 as 42 s; both are held at the ends of the
    // range. In between, x 50 gives 2 + 50 * 0.1 = 7 s.
    struct Row
    {
        long x;
        double expected;
    };
    // x 0 is the range start (2 s); 280 px is its end (30 s).
    for (const Row& row : {Row{-20, 2.0}, Row{50, 7.0}, Row{400, 30.0}})
    {
        SCOPED_TRACE(row.x);
        EXPECT_TRUE(rig.Ruler().OnLButtonDown(SPoint(row.x, 5), SBitFlags(), true));
        EXPECT_TRUE(rig.Ruler().IsPlayheadSelected());
        EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), row.expected, 1e-3);
        EXPECT_TRUE(rig.Ruler().OnLButtonUp(SPoint(row.x, 5), SBitFlags(), true));
        EXPECT_FALSE(rig.Ruler().IsTracking());
        EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), row.expected, 1e-3);
    }
    EXPECT_FALSE(rig.Ruler().OnLButtonDown(SPoint(50, 40), SBitFlags(), false)) << "a press below the ruler is not its";
}

/** Whether text (lighter than the ticks and the background) shows between the columns. */
bool HasText(const juce::Image& image, int left, int right)
{
    // One pixel brighter than 0.4 is enough. This relies on the palette keeping ticks and
    // background below that brightness; a lighter tick colour would pass for text. The right
    // column is exclusive.
    for (int y = 1; y < 14; ++y)
        for (int x = left; x < right; ++x)
            if (image.getPixelAt(x, y).getBrightness() > 0.4f)
                return true;
    return false;
}

TEST_F(TitlesTest, TheScaleShowsBigTicksWithTimeCodesAndSmallTicksBetween)
{
    Document doc(*this);
    // 1/16 s a pixel: a second is 16 px, so the big tick is 5 s (80 px) and the small one 1 s.
    PaneRig rig(doc, 0.0, 60.0, 0.0625);
    ASSERT_NEAR(rig.pane.GetBigTick().GetSeconds(), 5.0, 1e-9);
    ASSERT_NEAR(rig.pane.GetSmallTick().GetSeconds(), 1.0, 1e-9);
    rig.pane.PlayheadPosChange(STime(50.0)); // the handle out of the way
    // The area ends at x 193, so the tick of 12 s at x 192 is in its last column. The tick of 13 s
    // would be at x 208, outside the area, and must not appear although the image itself is wider.
    const juce::Image image = rig.Paint(SRect(0, 0, 193, 16));
    const juce::Colour tick = Juce(SColorMgr::Get().m_RulerTick);

    // Labels are drawn over the rows of the ticks' tops, so a column is judged over its rows.
    const auto tickRows = [&](int x, int from, int to) {
        for (int y = from; y < to; ++y)
            if (!Near(image.getPixelAt(x, y), tick))
                return false;
        return true;
    };
    for (int s = 0; s <= 13; ++s)
    {
        const int x = 16 * s;
        // Big ticks stand at 0, 5 and 10 s (x 0, 80, 160) and fill rows 5 to 12. Small ones fill
        // rows 10 to 12 but not the whole stretch from row 5, which is how the two checks below
        // tell them apart.
        const bool big = s % 5 == 0;
        EXPECT_EQ(tickRows(x, 10, 13), s <= 12) << "a tick at " << s << " s";
        EXPECT_EQ(tickRows(x, 5, 13), big && s <= 12) << "from row 5 at " << s << " s";
        EXPECT_FALSE(tickRows(x + 8, 10, 13)) << "nothing between the ticks";
    }
    for (int s : {0, 5, 10})
        EXPECT_TRUE(HasText(image, 16 * s + 6, 16 * s + 14)) << "a label right of " << s << " s";
    EXPECT_FALSE(HasText(image, 16 * 4 + 6, 16 * 5)) << "none right of a small tick";

    // A repaint that starts inside the label of 10 s still draws it: the scale starts 100 px earlier.
    const juce::Image late = rig.Paint(SRect(170, 0, 260, 16));
    EXPECT_TRUE(HasText(late, 170, 180));
}

TEST_F(TitlesTest, TheHandleAndTheGhostAreDrawnWhereThePlayheadIsAndWas)
{
    Document doc(*this);
    PaneRig rig(doc, 0.0, 60.0, 0.1);
    rig.pane.PlayheadPosChange(STime(10.0));
    rig.pane.SetCurrAsPlayheadGhostPos();
    EXPECT_EQ(rig.Ruler().GetGhostX(), 100);
    // Searching from 10.2 s finds the point at 10 s with the ghost's own snap kind, so the ghost
    // takes part in snapping until it is erased.
    SSnapItem* snap = doc.controller.GetSnapMgr().FindSnap(STime(10.2), kSnapAll, 0, STime(1.0));
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->m_lKind, SElementsRulerItem::kGhostSnapKind);
    // This puts the handle at x 300 while the ghost stays at x 100, so each can be counted in a
    // column of its own.
    rig.pane.PlayheadPosChange(STime(30.0));
    const juce::Image image = rig.Paint();
    const juce::Colour background = Juce(SColorMgr::Get().m_RulerBackground);
    const auto drawnIn = [&](int left, int right) {
        int n = 0;
        // Tick pixels are left out of the count as well as the background, otherwise a tick in the
        // same columns could pass for a drawn handle.
        for (int y = 1; y < 14; ++y)
            for (int x = left; x < right; ++x)
                n += !Near(image.getPixelAt(x, y), background) && !Near(image.getPixelAt(x, y), Juce(SColorMgr::Get().m_RulerTick));
        return n;
    };
    EXPECT_GT(drawnIn(93, 108), 20) << "the ghost";
    EXPECT_GT(drawnIn(293, 308), 20) << "the handle";

    rig.pane.repaints.clear();
    // Erasing sets the ghost's x to -1, takes its snap point away and repaints its old column
    // alone; the handle at x 300 needs no repaint.
    rig.pane.ErasePlayheadGhost();
    EXPECT_EQ(rig.Ruler().GetGhostX(), -1);
    EXPECT_EQ(doc.controller.GetSnapMgr().FindSnap(STime(10.2), kSnapAll, 0, STime(1.0)), nullptr);
    ASSERT_EQ(rig.pane.repaints.size(), 1u);
    EXPECT_EQ(rig.pane.repaints[0], SRect(93, 0, 108, 15));
}

TEST_F(TitlesTest, InTheStorePreviewAPressWhilePlayingStopsLocatesAndPlaysOn)
{
    SDocumentData project;
    Place(*AddTrack(project), 59.0);
    SBroadcast::Get()->BroadcastAllWaiting();
    SProjectController preview(&project);
    preview.Initialize();
    SSoundController& sound = *preview.GetSoundController();
    juce::Component host;
    host.setSize(600, 16);
    STimelineView view;
    view.SetComponent(&host);
    view.SetMaxRange(STime(0.0), STime(60.0));
    view.SetScale(STime(0.1));
    auto* ruler = static_cast<SElementsRulerItem*>(view.AddItem(std::make_unique<SElementsRulerItem>()));
    ruler->SetPreviewController(&preview);
    // The time is set before InitializeItem and the test makes no PlayheadPosChange call, so the 4
    // s expected below can only come from the preview controller.
    sound.SetTime(STime(4.0), true);
    view.InitializeItem(ruler);
    EXPECT_NEAR(ruler->GetPlayheadTime().GetSeconds(), 4.0, 1e-3) << "the preview's time";

    struct Row
    {
        bool playing;
        long x;
    };
    for (const Row& row : {Row{true, 200}, Row{false, 300}})
    {
        SCOPED_TRACE(row.playing);
        if (row.playing)
        {
            ASSERT_TRUE(sound.Play(false));
        }
        EXPECT_TRUE(view.OnLButtonDown(SPoint(row.x, 5), SBitFlags()));
        // This is checked before the release: in the preview, playback goes on within the press
        // itself, whereas the document's ruler stays paused until the button comes up.
        EXPECT_EQ(sound.IsPlaying(), row.playing) << "playing again, or still stopped";
        EXPECT_NEAR(sound.GetTime().GetSeconds(), row.x / 10.0, 1e-3);
        view.OnLButtonUp(SPoint(row.x, 5), SBitFlags());
        sound.Stop();
    }
    EXPECT_TRUE(ruler->OnLButtonDblClk(SPoint(100, 5), SBitFlags(), true));
    EXPECT_TRUE(sound.IsPlaying()) << "a double click plays the preview";
    sound.Stop();
    // The view took the ruler over as a unique_ptr, so the plain pointer must not be used from
    // here on.
    view.RemoveAll();
    view.SetComponent(nullptr);
}

// ----- with the mouse -----

TEST_F(TitlesTest, AScrubWhilePlayingPausesAndTheReleaseResumesFromWhereItEnded)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    Document doc(*this);
    TitleWindow w(doc, 0.0, 60.0, 0.05);
    doc.Sound().SetTime(STime(1.0), true);
    ASSERT_TRUE(doc.Sound().Play(false));

    w.Press(w.X(8.0), w.RulerY());
    EXPECT_FALSE(doc.Sound().IsPlaying()) << "the press pauses";
    EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), 8.0, 0.05);
    // The pointer is at y 68 here, well below the ruler, and still scrubs. The next test uses y
    // 158 as outside, so the band's edge lies between the two.
    w.Drag(w.X(10.0), w.RulerY() + 60.0f);
    EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), 10.0, 0.05) << "within the band";
    w.Drag(w.X(12.0), w.RulerY());
    EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), 12.0, 0.05);
    EXPECT_FALSE(doc.Sound().IsPlaying());
    w.Release(w.X(12.0), w.RulerY());
    EXPECT_TRUE(doc.Sound().IsPlaying()) << "the release resumes";
    EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), 12.0, 0.05);
    doc.Sound().Stop();
}

TEST_F(TitlesTest, OutsideTheBandTheHandleLetsGoButTheReleaseStillLocates)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    Document doc(*this);
    TitleWindow w(doc, 0.0, 60.0, 0.05);
    w.Press(w.X(5.0), w.RulerY());
    EXPECT_TRUE(w.Pane().GetRulerItem()->IsPlayheadSelected());
    w.Drag(w.X(9.0), w.RulerY() + 150.0f);
    EXPECT_FALSE(w.Pane().GetRulerItem()->IsPlayheadSelected());
    EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), 5.0, 0.05) << "no locate from outside the band";
    // The drag outside the band dropped the handle but did not end the tracking, so this release
    // is still the ruler's and locates at its own x, 15 s, rather than at the last accepted 5 s.
    w.Release(w.X(15.0), w.RulerY() + 150.0f);
    EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), 15.0, 0.05) << "the final locate";
    EXPECT_FALSE(w.Pane().GetRulerItem()->IsTracking());
}

TEST_F(TitlesTest, ADoubleClickPlaysFromThereAndNothingLocatesAfterIt)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    Document doc(*this);
    TitleWindow w(doc, 0.0, 60.0, 0.05);
    // This sends press, release, press and release. Playback must survive the last release, and
    // the time must stay at the clicked 6 s.
    w.DoubleClick(w.X(6.0), w.RulerY());
    ASSERT_TRUE(doc.Sound().IsPlaying()) << "the double click plays";
    EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), 6.0, 0.01);
    EXPECT_FALSE(w.Pane().GetRulerItem()->IsTracking());
    // The pointer hovering afterwards moves nothing.
    w.Send(w.X(20.0), w.RulerY(), {});
    EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), 6.0, 0.01);
    doc.Sound().Stop();

    // The double click leaves nothing behind: the next click locates on its release as ever.
    w.Press(w.X(9.0), w.RulerY());
    w.Drag(w.X(11.0), w.RulerY());
    w.Release(w.X(11.0), w.RulerY() + 150.0f);
    EXPECT_NEAR(doc.Sound().GetTime().GetSeconds(), 11.0, 0.01);
    EXPECT_FALSE(doc.Sound().IsPlaying());
}

TEST_F(TitlesTest, TheRulerScrollsAlongTimeOnly)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    Document doc(*this);
    TitleWindow w(doc, 0.0, 600.0, 0.05, 400);
    // At 0.05 s a pixel 30 s is x 600, far from both ends of the 12000 px wide ruler, so there is
    // room to scroll on.
    w.host.ScrollToPos(STime(30.0));
    EXPECT_EQ(w.viewport.getViewPositionX(), 600);
    EXPECT_EQ(w.viewport.getViewPositionY(), 0);

    w.Press(200.0f, w.RulerY());
    // x 396 is 4 px from the right edge of the 400 px viewport. The extra 20 px downwards would
    // show up as a vertical scroll if the ruler followed that direction too.
    w.Drag(396.0f, w.RulerY() + 20.0f);
    EXPECT_GT(w.viewport.getViewPositionX(), 600) << "near the right edge it scrolls on";
    EXPECT_EQ(w.viewport.getViewPositionY(), 0) << "never vertically";
    w.Release(396.0f, w.RulerY());
}
} // namespace
} // namespace titles
