// The picture of a scrolled component's part in view: after scrolls in every direction, jumps
// past the view, marks repainted in part or whole and a resize, the window shows pixel for
// pixel what painting the component afresh shows, and a scroll paints only the strip that
// came into view. A paint of everything that follows no scroll keeps no picture.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "JuceHeader.h"
#include "timeline/framework/STimelineScrollCache.h"

namespace
{
constexpr int kCell = 8;

/** Cells coloured by their place; a marked cell is drawn white. An opaque one fills its background. */
class Pattern final : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        const juce::Rectangle<int> clip = g.getClipBounds();
        if (isOpaque())
            g.fillAll(juce::Colours::olive);
        for (int y = clip.getY() / kCell * kCell; y < clip.getBottom(); y += kCell)
            for (int x = clip.getX() / kCell * kCell; x < clip.getRight(); x += kCell)
            {
                const bool marked = marks.count({x / kCell, y / kCell}) != 0;
                g.setColour(marked ? juce::Colours::white
                                   : juce::Colour(static_cast<juce::uint8>(x * 7), static_cast<juce::uint8>(y * 3),
                                                  static_cast<juce::uint8>((x + y) / 5)));
                // Half the cell, so that the parent's background shows between them.
                g.fillRect(x, y, kCell / 2 + 1, kCell);
            }
    }
    std::set<std::pair<int, int>> marks;
};

/** A view of 200 × 100 onto a 2,000 × 1,000 pattern, with or without the picture. */
struct View
{
    explicit View(bool cached, bool opaque = false)
    {
        content.setOpaque(opaque);
        parent.setSize(200, 100);
        parent.addAndMakeVisible(content);
        content.setBounds(0, 0, 2000, 1000);
        if (cached)
        {
            auto made = std::make_unique<STimelineScrollCache>(content);
            cache = made.get();
            content.setCachedComponentImage(made.release());
        }
    }
    juce::Image Paint()
    {
        juce::Image image(juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::darkblue);
        parent.paintEntireComponent(g, true);
        return image;
    }
    void ScrollTo(int x, int y)
    {
        content.setTopLeftPosition(-x, -y);
        if (cache != nullptr)
            cache->NoteMoved();
    }
    void Mark(int cellX, int cellY)
    {
        content.marks.insert({cellX, cellY});
        content.repaint(cellX * kCell, cellY * kCell, kCell, kCell);
    }

    juce::Component parent;
    Pattern content;
    STimelineScrollCache* cache = nullptr;
};

/** The number of pixels in which the two pictures differ. */
int Differences(const juce::Image& a, const juce::Image& b)
{
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            different += a.getPixelAt(x, y) != b.getPixelAt(x, y);
    return different;
}

long PaintedPixels(const juce::RectangleList<int>& areas)
{
    long pixels = 0;
    for (const juce::Rectangle<int>& area : areas)
        pixels += static_cast<long>(area.getWidth()) * area.getHeight();
    return pixels;
}

TEST(STimelineScrollCache, ScrollsShowWhatAFreshPaintShowsAndPaintOnlyTheStripThatCameIntoView)
{
    for (const bool opaque : {false, true})
    {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        View cached(true, opaque);
        View fresh(false, opaque);
        ASSERT_EQ(Differences(cached.Paint(), fresh.Paint()), 0);
        EXPECT_EQ(PaintedPixels(cached.cache->GetLastPainted()), 200 * 100) << "the first paint draws the whole view";

        struct Step
        {
            int x, y;
            long painted; // pixels the step draws
        };
        const Step steps[] = {
            {0, 5, 200 * 100},                   // the first scroll takes the picture
            {0, 15, 200 * 10},                   // down a notch
            {0, 5, 200 * 10},                    // and back
            {30, 5, 30 * 100},                   // right
            {13, 12, 17 * 100 + 7 * (200 - 17)}, // left and down at once
            {13, 112, 200 * 100},                // a page down: nothing of the last view is left
            {500, 40, 200 * 100},                // a jump
            {499, 41, 1 * 100 + 1 * 199},        // a pixel each way
        };
        for (const Step& step : steps)
        {
            cached.ScrollTo(step.x, step.y);
            fresh.ScrollTo(step.x, step.y);
            EXPECT_EQ(Differences(cached.Paint(), fresh.Paint()), 0) << "scrolled to " << step.x << ", " << step.y;
            EXPECT_EQ(PaintedPixels(cached.cache->GetLastPainted()), step.painted)
                << "scrolled to " << step.x << ", " << step.y;
        }
        cached.Paint();
        EXPECT_EQ(PaintedPixels(cached.cache->GetLastPainted()), 0) << "nothing changed, nothing drawn";
    }
}

TEST(STimelineScrollCache, RepaintedPartsAndResizesAreDrawnAgainAlsoWhenTheyComeIntoViewLater)
{
    View cached(true);
    View fresh(false);
    cached.Paint();
    // A scroll takes the picture.
    cached.ScrollTo(0, 1);
    fresh.ScrollTo(0, 1);
    EXPECT_EQ(Differences(cached.Paint(), fresh.Paint()), 0);
    // A mark in view, one just below it, then a scroll that shows the second and a resize.
    for (View* view : {&cached, &fresh})
    {
        view->Mark(70 / kCell, 40 / kCell);
        view->Mark(30 / kCell, 104 / kCell);
    }
    EXPECT_EQ(Differences(cached.Paint(), fresh.Paint()), 0);
    EXPECT_EQ(PaintedPixels(cached.cache->GetLastPainted()), kCell * kCell) << "only the marked cell in view";
    cached.ScrollTo(0, 20);
    fresh.ScrollTo(0, 20);
    EXPECT_EQ(Differences(cached.Paint(), fresh.Paint()), 0);

    // Marked while scrolled away, then scrolled back.
    for (View* view : {&cached, &fresh})
    {
        view->Mark(0, 0);
        view->ScrollTo(0, 0);
    }
    EXPECT_EQ(Differences(cached.Paint(), fresh.Paint()), 0);

    // A repaint of the whole component and a change of its size draw everything again.
    for (View* view : {&cached, &fresh})
    {
        view->content.marks.insert({5, 5});
        view->content.repaint();
    }
    EXPECT_EQ(Differences(cached.Paint(), fresh.Paint()), 0);
    EXPECT_EQ(PaintedPixels(cached.cache->GetLastPainted()), 200 * 100);
    for (View* view : {&cached, &fresh})
    {
        view->content.marks.insert({6, 6});
        view->content.setSize(1500, 900);
    }
    EXPECT_EQ(Differences(cached.Paint(), fresh.Paint()), 0);
    EXPECT_EQ(PaintedPixels(cached.cache->GetLastPainted()), 200 * 100);
}

TEST(STimelineScrollCache, WithoutAParentTheComponentIsPaintedAsUsual)
{
    Pattern alone;
    alone.setSize(300, 50);
    auto made = std::make_unique<STimelineScrollCache>(alone);
    STimelineScrollCache* cache = made.get();
    alone.setCachedComponentImage(made.release());
    juce::Image image(juce::Image::ARGB, 300, 50, true);
    {
        juce::Graphics g(image);
        cache->paint(g);
    }
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colour(0, 0, 0));
    EXPECT_EQ(PaintedPixels(cache->GetLastPainted()), 300 * 50);
}
} // namespace
