#include <gtest/gtest.h>

#include <vector>

#include "JuceHeader.h"
#include "ui/components/SBusyIcon.h"
#include "ui/components/SGridComponent.h"
#include "ui/components/SLinkedViewport.h"
#include "ui/components/SMultiTimer.h"
#include "ui/components/SStretchableLayoutManager2.h"
#include "ui/components/STextComponent.h"
#include "ui/components/STitledText.h"

namespace
{
// Makes a left-button event whose position and press point are both in the target's own
// coordinates. The last argument marks it as a drag whenever the two points differ, so passing the
// same point twice gives a plain press. One timestamp serves for both the event and the press.
juce::MouseEvent MouseAt(juce::Component& target, juce::Point<float> position, juce::Point<float> downAt)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &target, &target, now, downAt, now, 1, position != downAt);
}

TEST(STitledText, IndentMustLeaveRoomAndHeightsAddUp)
{
    STitledText titled;
    titled.SetIndent(400);   // not less than 500 − 100
    // The refused 400 leaves 20 in force. 399 is the largest whole number under the limit, which
    // makes these two calls the exact edge of the rule.
    EXPECT_EQ(titled.GetIndent(), 20);
    titled.SetIndent(399);
    EXPECT_EQ(titled.GetIndent(), 399);
    titled.SetIndent(20);

    // With no pairs the total is exactly zero, so no border or leading space is counted.
    EXPECT_EQ(titled.GetTotalHeight(), 0.0f);
    titled.AddText("Title", "A text");
    const float one = titled.GetTotalHeight();
    EXPECT_GT(one, 0.0f);
    titled.AddText("Title", "A text");
    titled.AddText("Title", "A text");
    // Three equal pairs: three heights and two spaces between them.
    EXPECT_FLOAT_EQ(titled.GetTotalHeight(), 3.0f * one + 20.0f);

    titled.SetBorderSize(5);
    titled.DoneAddingText();
    EXPECT_EQ(titled.getWidth(), 500);
    // The total height leaves the border out. The component adds it above and below, 2 × 5 = 10,
    // after the fraction of the text height is cut off.
    EXPECT_EQ(titled.getHeight(), static_cast<int>(titled.GetTotalHeight()) + 10);

    // A pair added after a settings change keeps its own layout; earlier pairs keep theirs.
    titled.SetFontSizes(28.0f, 28.0f);
    titled.AddText("Title", "A text");
    // The 30 is three spaces of 10: two between the old pairs and one before the new pair. What
    // remains after subtracting them and the three old heights is the new pair alone, which must
    // be taller than the old ones because of its larger fonts.
    EXPECT_GT(titled.GetTotalHeight() - (3.0f * one + 30.0f), one);

    titled.ClearText();
    EXPECT_EQ(titled.GetNumPairs(), 0);
    EXPECT_EQ(titled.getWidth(), 500);   // the size stays
}

TEST(STextComponent, HeightFollowsTheTextButNeverBelowTheFont)
{
    STextComponent text;
    text.setSize(200, 1);
    text.SetText("");
    // Empty text still gets the height of one line, and no border has been set yet.
    EXPECT_EQ(text.getHeight(), 14);
    EXPECT_EQ(text.getWidth(), 200);

    text.SetBorderSize(4);
    text.SetText("one line");
    const int single = text.getHeight();
    text.SetText(juce::String::repeatedString("many words that wrap ", 20));
    // A border of 4 above and below takes 8 pixels, so single − 8 is the height of one text line.
    // The 420 characters cannot fit in three lines at a width of 200, while the width itself must
    // not grow.
    EXPECT_GT(text.getHeight(), 3 * (single - 8));
    EXPECT_EQ(text.getWidth(), 200);
}

TEST(SGridComponent, LayoutRule)
{
    struct Case
    {
        int width, cells;
        SGridComponent::Geometry geometry;
        int columns, rows, cellWidth, spare, height;
    };
    // The expected numbers fit a minimum cell of 80 × 40 with gaps of 6. For 300 pixels, (300 + 6)
    // / (80 + 6) gives 3 columns, and (300 − 2 × 6) / 3 gives cells of 96. Seven cells then need 3
    // rows, 3 × 40 + 2 × 6 = 132 high. At 301 the extra pixel cannot be shared out and is reported
    // as spare.
    const SGridComponent::Geometry defaults;
    const Case cases[] = {
        {300, 7, defaults, 3, 3, 96, 0, 132},
        {301, 7, defaults, 3, 3, 96, 1, 132},
        {50, 3, defaults, 1, 3, 80, 0, 132},      // narrower than one cell: one column of the minimum
        {300, 0, defaults, 3, 0, 96, 0, 40},       // no cells: one cell's height
        {300, 6, defaults, 3, 2, 96, 0, 86},       // a multiple of the columns
        {1000, 25, {100, 20, 0, 2}, 10, 3, 100, 0, 64},
    };
    for (const Case& c : cases)
    {
        const auto layout = SGridComponent::ComputeLayout(c.width, c.cells, c.geometry);
        EXPECT_EQ(layout.columns, c.columns) << c.width << "/" << c.cells;
        EXPECT_EQ(layout.rows, c.rows) << c.width << "/" << c.cells;
        EXPECT_EQ(layout.cellWidth, c.cellWidth) << c.width << "/" << c.cells;
        EXPECT_EQ(layout.sparePixels, c.spare) << c.width << "/" << c.cells;
        EXPECT_EQ(layout.contentHeight, c.height) << c.width << "/" << c.cells;
    }
}

TEST(SGridComponent, CellsArePlacedWithTheSparePixelsOnTheFirstColumns)
{
    SGridComponent grid;
    EXPECT_EQ(grid.GetNumCells(), 1);
    EXPECT_EQ(grid.getWidth(), 500);
    // The content is narrower than the grid by the scroll bar's thickness, even though its 132
    // pixels fit in a height of 200. Adding the thickness here gives a content width of exactly
    // 302.
    grid.setSize(302 + grid.getScrollBarThickness(), 200);
    grid.SetNumCells(7);
    ASSERT_EQ(grid.GetContent().getWidth(), 302);
    // 302 − 3 × 96 − 2 × 6 = 2 spare pixels: columns 0 and 1 are 97 wide.
    const juce::Rectangle<int> expected[] = {{0, 0, 97, 40},   {103, 0, 97, 40}, {206, 0, 96, 40}, {0, 46, 97, 40},
                                             {103, 46, 97, 40}, {206, 46, 96, 40}, {0, 92, 97, 40}};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(grid.GetCell(i)->getBounds(), expected[i]) << i;
        EXPECT_EQ(grid.GetCell(i)->GetColumn(), i % 3);
        EXPECT_EQ(grid.GetCell(i)->GetRow(), i / 3);
    }
    EXPECT_EQ(grid.GetContent().getHeight(), 132);

    int data = 0;
    grid.SetCellData(6, &data);
    grid.SetCellData(7, &data);   // no such cell
    EXPECT_EQ(grid.GetCell(6)->GetData(), &data);
    EXPECT_EQ(grid.GetCell(0)->GetData(), nullptr);

    // The gaps are now 10 across and 4 down. (302 + 10) / (140 + 10) leaves 2 columns of (302 −
    // 10) / 2 = 146 pixels, so the second cell starts at 146 + 10 = 156.
    grid.SetCellSize(140, 30, 10, 4);
    EXPECT_EQ(grid.GetNumColumns(), 2);
    EXPECT_EQ(grid.GetNumRows(), 4);
    EXPECT_EQ(grid.GetCell(1)->getBounds(), juce::Rectangle<int>(156, 0, 146, 30));
    EXPECT_EQ(grid.GetContent().getHeight(), 4 * 30 + 3 * 4);
}

TEST(SGridComponent, CellsHandTheirEventsToTheGrid)
{
    // Keeps the order of the callbacks as text, so that one comparison covers the events, their
    // arguments and their sequence.
    struct Recording : SGridComponent
    {
        std::vector<std::string> events;
        void OnMouseDownInCell(const juce::MouseEvent&, int column, int row, SGridCell* cell) override
        {
            events.push_back("down " + std::to_string(column) + "," + std::to_string(row) + " #" +
                             std::to_string(cell->GetIndex()));
        }
        void OnDoubleClickInCell(const juce::MouseEvent&, int column, int row, SGridCell*) override
        {
            events.push_back("double " + std::to_string(column) + "," + std::to_string(row));
        }
    } grid;
    grid.setSize(300 + grid.getScrollBarThickness(), 200);
    grid.SetNumCells(5);
    // With three columns, index 4 is column 4 % 3 = 1 and row 4 / 3 = 1. The cell's own handlers
    // are called, so the grid hears of the events only if the cell passes them on.
    SGridComponent::SGridCell& cell = *grid.GetCell(4);
    cell.mouseDown(MouseAt(cell, {2, 2}, {2, 2}));
    cell.mouseDoubleClick(MouseAt(cell, {2, 2}, {2, 2}));
    EXPECT_EQ(grid.events, (std::vector<std::string>{"down 1,1 #4", "double 1,1"}));
}

// Three panels side by side with bars between them, as a strip lays them out.
struct Strip : juce::Component
{
    // Declared before the bars, which are given its address, so that it is destroyed after them.
    SStretchableLayoutManager2 layout;
    juce::Component panels[3];
    std::unique_ptr<SStretchableLayoutResizerBar2> bars[2];

    Strip()
    {
        // Even items are panels and odd items are bars, each with a minimum, a maximum and a
        // preferred size. The preferred sizes add up to 300 + 4 + 300 + 4 + 392 = 1000, the width
        // set below, so the first layout needs no stretching.
        layout.setItemLayout(0, 100, 400, 300);
        layout.setItemLayout(1, 4, 4, 4);
        layout.setItemLayout(2, 100, 350, 300);
        layout.setItemLayout(3, 4, 4, 4);
        layout.setItemLayout(4, 100, 1000, 392);
        for (int i = 0; i < 2; ++i)
        {
            // Bar i is layout item 2i + 1, that is 1 or 3, between panels i and i + 1.
            bars[i] = std::make_unique<SStretchableLayoutResizerBar2>(&layout, 2 * i + 1, true);
            addAndMakeVisible(*bars[i]);
        }
        for (auto& p : panels)
            addAndMakeVisible(p);
        // Sized last because setSize calls resized, which hands the bars and panels to the layout.
        setSize(1000, 300);
    }
    void resized() override
    {
        // The order must match the item indexes given to setItemLayout, or a panel would get a
        // bar's limits.
        juce::Component* items[] = {&panels[0], bars[0].get(), &panels[1], bars[1].get(), &panels[2]};
        layout.layOutComponents(items, 5, 0, 0, getWidth(), getHeight(), false, true);
    }
    std::vector<int> Widths() const
    {
        return {panels[0].getWidth(), panels[1].getWidth(), panels[2].getWidth()};
    }
    // Sends one press, one drag over the whole distance and one release. The positions are
    // relative to the bar as it stood at the press.
    void Drag(int bar, int dx)
    {
        auto& b = *bars[bar];
        b.mouseDown(MouseAt(b, {1, 10}, {1, 10}));
        b.mouseDrag(MouseAt(b, {1.0f + static_cast<float>(dx), 10}, {1, 10}));
        b.mouseUp(MouseAt(b, {1.0f + static_cast<float>(dx), 10}, {1, 10}));
    }
};

TEST(SStretchableLayoutManager2, ABarMovesOnlyItsTwoNeighbours)
{
    struct Case
    {
        int bar, dx;
        std::vector<int> widths;
    };
    // Whichever limit is met first ends the move. Dragging bar 0 by −250 asks for a left panel of
    // 50, but the middle one is full at 350 after 50 pixels, so the left stays at 250, well above
    // its minimum of 100. Each row adds up to 992, which with two bars of 4 is the full 1000.
    const Case cases[] = {
        {0, -50, {250, 350, 392}},    // the middle panel reaches its maximum
        {0, 200, {400, 200, 392}},    // stops at the left panel's maximum; the right panel stays
        {0, -250, {250, 350, 392}},   // stops where the middle panel is at its maximum
        {1, 150, {300, 350, 342}},
        {1, -120, {300, 180, 512}},
        {1, -500, {300, 100, 592}},   // the middle panel's minimum
    };
    for (const Case& c : cases)
    {
        // A new strip for each case, so that every drag starts from the preferred widths.
        Strip strip;
        ASSERT_EQ(strip.Widths(), (std::vector<int>{300, 300, 392}));
        strip.Drag(c.bar, c.dx);
        EXPECT_EQ(strip.Widths(), c.widths) << c.bar << " by " << c.dx;
        EXPECT_EQ(strip.panels[2].getRight(), 1000);
    }
}

TEST(SStretchableLayoutManager2, TheOuterItemsAreNoBars)
{
    Strip strip;
    // 0 and 4 are the outer panels, while 7 and −1 lie outside the five items. One strip serves
    // for all four, so a position wrongly accepted would show after the next layout.
    for (int index : {0, 4, 7, -1})
    {
        strip.layout.setItemPosition(index, 10);
        strip.resized();
        EXPECT_EQ(strip.Widths(), (std::vector<int>{300, 300, 392})) << index;
    }
    EXPECT_EQ(strip.layout.GetNumItems(), 5);
}

struct CountingTimers : SMultiTimer
{
    using SMultiTimer::SMultiTimer;
    std::vector<unsigned> hits;
    void OnTimerHit(unsigned index) override
    {
        // Recorded before the timer is stopped; stopping it here limits each start to one hit.
        hits.push_back(index);
        StopTimer(index);
    }
};

TEST(SMultiTimer, IndexesOutsideTheCountAreIgnored)
{
    CountingTimers none(0);
    none.StartTimer(0, 10);
    EXPECT_EQ(none.GetNumTimers(), 0u);
    EXPECT_FALSE(none.IsTimerRunning(0));

    CountingTimers timers(5);
    // Index 5 is one past the last timer. The loop runs up to 5 as well, to show that the call did
    // not start some other timer instead.
    timers.StartTimer(5, 100);
    for (unsigned i = 0; i <= 5; ++i)
        EXPECT_FALSE(timers.IsTimerRunning(i)) << i;
    timers.StartTimer(3, 100);
    EXPECT_TRUE(timers.IsTimerRunning(3));
    timers.StopTimer(7);
    EXPECT_TRUE(timers.IsTimerRunning(3));
    timers.StopTimer(3);
    EXPECT_FALSE(timers.IsTimerRunning(3));
}

TEST(SMultiTimer, EachTickNamesItsSubTimer)
{
    CountingTimers timers(4);
    timers.StartTimer(2, 1);
    // Wait for the tick itself; the bound only keeps a broken timer from hanging the run.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (timers.hits.empty() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    // Exactly one hit, since the callback stops its timer, and it carries the index given to
    // StartTimer.
    EXPECT_EQ(timers.hits, std::vector<unsigned>{2});
}

TEST(SBusyIcon, CyclesThroughTwelveFrames)
{
    SBusyIcon icon;
    EXPECT_FALSE(icon.IsRunning());
    icon.Start();
    EXPECT_TRUE(icon.IsRunning());
    // Frames are advanced by hand, so nothing waits for a timer. The count starts at 0, and the
    // twelfth step brings it back there, as 12 % 12 = 0.
    for (int i = 1; i <= 12; ++i)
    {
        icon.Advance();
        EXPECT_EQ(icon.GetFrame(), i % 12);
    }
    icon.Stop();
    EXPECT_FALSE(icon.IsRunning());

    // Every frame draws something of the picture inside the icon.
    icon.setSize(32, 32);
    // Taken after Stop, so a stopped icon must still show its picture. One pixel that is not fully
    // transparent is enough.
    const juce::Image image = icon.createComponentSnapshot(icon.getLocalBounds(), true, 1.0f);
    bool drawn = false;
    for (int y = 0; y < 32 && !drawn; ++y)
        for (int x = 0; x < 32 && !drawn; ++x)
            drawn = image.getPixelAt(x, y).getAlpha() > 0;
    EXPECT_TRUE(drawn);
}

TEST(SLinkedViewport, FollowersTakeOneCoordinateEach)
{
    struct Pane
    {
        SLinkedViewport port;
        juce::Component content;
        Pane()
        {
            content.setSize(2000, 2000);
            // The false leaves ownership with the pane. The content is a member, so the viewport
            // must not delete it.
            port.setViewedComponent(&content, false);
            port.setSize(200, 200);
        }
    };
    Pane lanes, ruler, headers;
    lanes.port.SetHorizontalFollower(&ruler.port);
    lanes.port.SetVerticalFollower(&headers.port);
    // With links in both directions a change must settle instead of being passed back and forth
    // without end.
    ruler.port.SetHorizontalFollower(&lanes.port);     // linked both ways
    headers.port.SetVerticalFollower(&lanes.port);
    // The ruler's 30 and the headers' 40 are in the coordinate that is not shared, so they must
    // survive each move of the lanes.
    ruler.port.setViewPosition(0, 30);
    headers.port.setViewPosition(40, 0);

    lanes.port.setViewPosition(300, 500);
    EXPECT_EQ(ruler.port.getViewPosition(), juce::Point<int>(300, 30));
    EXPECT_EQ(headers.port.getViewPosition(), juce::Point<int>(40, 500));

    // Now a follower leads: the lanes take x = 700 from the ruler and keep their own y of 500.
    ruler.port.setViewPosition(700, 30);
    EXPECT_EQ(lanes.port.getViewPosition(), juce::Point<int>(700, 500));
    headers.port.setViewPosition(40, 100);
    EXPECT_EQ(lanes.port.getViewPosition(), juce::Point<int>(700, 100));
    EXPECT_EQ(ruler.port.getViewPosition(), juce::Point<int>(700, 30));
}
} // namespace
