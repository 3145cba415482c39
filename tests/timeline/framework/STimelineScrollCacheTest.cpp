// The picture of a scrolled component's part in view: after scrolls in every direction, jumps
// past the view, marks repainted in part or whole and resizes, the window shows pixel for
// pixel what painting the component afresh shows, and a scroll paints only the strip that
// came into view. A paint of everything that follows no scroll goes straight to the window.
// Once the component rests, the rows above and below the view are painted ahead, so that a
// scroll of a page draws nothing: what it shows is what painting afresh shows.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "JuceHeader.h"
#include "support/Screenshot.h"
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

long PaintedPixels(const juce::RectangleList<int>& areas)
{
    long pixels = 0;
    for (const juce::Rectangle<int>& area : areas)
        pixels += static_cast<long>(area.getWidth()) * area.getHeight();
    return pixels;
}

/** Runs the message loop until the picture has been painted ahead; false after a long while. */
bool RestUntilPaintedAhead(const STimelineScrollCache& cache)
{
    const juce::uint32 giveUp = juce::Time::getMillisecondCounter() + 20000;
    while (cache.IsWaitingToPaintAhead())
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

TEST(STimelineScrollCache, ScrollsShowWhatAFreshPaintShowsAndPaintOnlyTheStripThatCameIntoView)
{
    for (const bool opaque : {false, true})
    {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        View cached(true, opaque);
        View fresh(false, opaque);
        ASSERT_EQ(DifferingPixels(cached.Paint(), fresh.Paint()), 0);
        EXPECT_EQ(PaintedPixels(cached.cache->GetLastPainted()), 200 * 100) << "the first paint draws the whole view";

        struct Step
        {
            int x, y;
            long painted; // pixels the step draws
        };
        // A sideways scroll also draws again the kept columns that come to the view's first or
        // last place or leave it, as a paint of the view cuts its shapes there.
        const Step steps[] = {
            {0, 5, 200 * 100},                   // the first scroll takes the picture
            {0, 15, 200 * 10},                   // down a notch
            {0, 5, 0},                           // and back: those rows are kept above the view
            {30, 5, 30 * 100 + 2 * 100},         // right: the old last and the new first column
            {13, 12, 17 * 100 + 7 * (200 - 17) + 2 * 93}, // left and down at once: the old first, new last
            {13, 112, 200 * 100},                // a page down: nothing of the last view is left
            {500, 40, 200 * 100},                // a jump
            {499, 41, 1 * 100 + 1 * 199 + 2 * 99},       // a pixel each way: the old first, new last
        };
        for (const Step& step : steps)
        {
            cached.ScrollTo(step.x, step.y);
            fresh.ScrollTo(step.x, step.y);
            EXPECT_EQ(DifferingPixels(cached.Paint(), fresh.Paint()), 0) << "scrolled to " << step.x << ", " << step.y;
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
    EXPECT_EQ(DifferingPixels(cached.Paint(), fresh.Paint()), 0);
    // A mark in view, one just below it, then a scroll that shows the second and a resize.
    for (View* view : {&cached, &fresh})
    {
        view->Mark(70 / kCell, 40 / kCell);
        view->Mark(30 / kCell, 104 / kCell);
    }
    EXPECT_EQ(DifferingPixels(cached.Paint(), fresh.Paint()), 0);
    EXPECT_EQ(PaintedPixels(cached.cache->GetLastPainted()), kCell * kCell) << "only the marked cell in view";
    cached.ScrollTo(0, 20);
    fresh.ScrollTo(0, 20);
    EXPECT_EQ(DifferingPixels(cached.Paint(), fresh.Paint()), 0);

    // Marked while scrolled away, then scrolled back.
    for (View* view : {&cached, &fresh})
    {
        view->Mark(0, 0);
        view->ScrollTo(0, 0);
    }
    EXPECT_EQ(DifferingPixels(cached.Paint(), fresh.Paint()), 0);

    // A repaint of the whole component and a change of its size draw everything again.
    for (View* view : {&cached, &fresh})
    {
        view->content.marks.insert({5, 5});
        view->content.repaint();
    }
    EXPECT_EQ(DifferingPixels(cached.Paint(), fresh.Paint()), 0);
    EXPECT_EQ(PaintedPixels(cached.cache->GetLastPainted()), 200 * 100);
    for (View* view : {&cached, &fresh})
    {
        view->content.marks.insert({6, 6});
        view->content.setSize(1500, 900);
    }
    EXPECT_EQ(DifferingPixels(cached.Paint(), fresh.Paint()), 0);
    EXPECT_EQ(PaintedPixels(cached.cache->GetLastPainted()), 200 * 100);

    // A change of its height alone, where it is and past the view (a row added or taken away at
    // the end): what is in view stays, and only what its owner repaints is drawn.
    const struct
    {
        int height;
        bool marked;
        long painted;
    } heights[] = {{1200, true, kCell * kCell}, {600, false, 0}, {601, true, kCell * kCell}};
    for (const int y : {1, 0}) // a scroll takes the picture again
    {
        cached.ScrollTo(0, y);
        cached.Paint();
    }
    fresh.ScrollTo(0, 0);
    for (const auto& step : heights)
    {
        for (View* view : {&cached, &fresh})
        {
            view->content.setSize(1500, step.height);
            if (step.marked)
                view->Mark(step.height / 100, 2);
        }
        EXPECT_EQ(DifferingPixels(cached.Paint(), fresh.Paint()), 0) << step.height;
        EXPECT_EQ(PaintedPixels(cached.cache->GetLastPainted()), step.painted) << step.height;
    }
    // A change of its width draws everything again.
    for (View* view : {&cached, &fresh})
        view->content.setSize(1400, 601);
    EXPECT_EQ(DifferingPixels(cached.Paint(), fresh.Paint()), 0);
    EXPECT_EQ(PaintedPixels(cached.cache->GetLastPainted()), 200 * 100);
}

TEST(STimelineScrollCache, AfterARestTheRowsAroundTheViewArePaintedAheadAndAPageScrollDrawsNothing)
{
    for (const bool opaque : {false, true})
    {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        View cached(true, opaque);
        View fresh(false, opaque);
        cached.parent.setVisible(true);
        const auto scrollBoth = [&](int x, int y) {
            cached.ScrollTo(x, y);
            fresh.ScrollTo(x, y);
        };
        const auto markBoth = [&](int cellX, int cellY) {
            cached.Mark(cellX, cellY);
            fresh.Mark(cellX, cellY);
        };
        const auto expectSame = [&](const char* what, long painted) {
            EXPECT_EQ(DifferingPixels(cached.Paint(), fresh.Paint()), 0) << what;
            EXPECT_EQ(PaintedPixels(cached.cache->GetLastPainted()), painted) << what;
        };
        cached.Paint();
        scrollBoth(0, 300); // takes the picture: rows 200 to 500, the view's 100 in the middle
        expectSame("the first scroll", 200 * 100);
        ASSERT_TRUE(RestUntilPaintedAhead(*cached.cache));

        // Pages down and up within the rows kept, and out to where the picture's rows come
        // round again in its ring.
        scrollBoth(0, 390);
        expectSame("a page down", 0);
        scrollBoth(0, 210);
        expectSame("two pages up: the rows the first left the reach of", 200 * 80);
        ASSERT_TRUE(RestUntilPaintedAhead(*cached.cache));
        scrollBoth(0, 120);
        expectSame("a page further up, after a rest", 0);
        scrollBoth(0, 500);
        expectSame("a jump", 200 * 100);

        // A repaint out of view is painted ahead after the rest; one in view by the paint.
        ASSERT_TRUE(RestUntilPaintedAhead(*cached.cache));
        markBoth(3, 650 / kCell);
        markBoth(4, 440 / kCell);
        markBoth(5, 520 / kCell);
        expectSame("a mark in view", kCell * kCell);
        ASSERT_TRUE(RestUntilPaintedAhead(*cached.cache));
        scrollBoth(0, 590);
        expectSame("down to the mark below", 0);
        ASSERT_TRUE(RestUntilPaintedAhead(*cached.cache));
        scrollBoth(0, 500);
        expectSame("back up", 0);
        ASSERT_TRUE(RestUntilPaintedAhead(*cached.cache));
        scrollBoth(0, 410);
        expectSame("up to the mark above", 0);

        // Sideways: the rows in view move, those around it are painted again after the rest.
        scrollBoth(30, 410);
        expectSame("sideways", 30 * 100 + 2 * 100);
        scrollBoth(30, 500);
        expectSame("down before the rest", 200 * 90);
        ASSERT_TRUE(RestUntilPaintedAhead(*cached.cache));
        scrollBoth(30, 590);
        expectSame("down after it", 0);

        // A repaint of everything goes straight to the window and marks all of the picture; the
        // rest paints it again, the view and the rows around it.
        for (View* view : {&cached, &fresh})
        {
            view->content.marks.insert({30, 70});
            view->content.repaint();
        }
        expectSame("everything", 200 * 100);
        ASSERT_TRUE(RestUntilPaintedAhead(*cached.cache));
        scrollBoth(30, 500);
        expectSame("a page up after everything", 0);
        expectSame("nothing changed", 0);
    }
}

/** Anti-aliased shapes that cross the cells' edges at fractions of a pixel, as the lanes' clips do. */
class Shapes final : public juce::Component
{
public:
    Shapes() { setOpaque(true); }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff202830));
        const juce::Rectangle<int> clip = g.getClipBounds();
        for (int y = clip.getY() / 20 * 20; y < clip.getBottom(); y += 20)
            for (int x = clip.getX() / 37 * 37 - 37; x < clip.getRight(); x += 37)
            {
                const float left = static_cast<float>(x) + 0.3f, top = static_cast<float>(y) + 0.6f;
                g.setColour(juce::Colour(0xff40c0e0));
                g.fillRoundedRectangle(left, top, 41.7f, 13.2f, 4.0f);
                g.setColour(juce::Colour(0xfff0e0a0));
                g.drawRoundedRectangle(left, top, 41.7f, 13.2f, 4.0f, 1.0f);
                g.drawLine(left, top + 15.0f, left + 52.5f, top + 18.3f, 1.3f);
            }
    }
};

TEST(STimelineScrollCache, AntiAliasedShapesCutByRepaintedStripsAndScrollsShowWhatAFreshPaintShows)
{
    juce::Component cachedParent, freshParent;
    Shapes cached, fresh;
    STimelineScrollCache* cache = nullptr;
    for (auto [parent, content] : {std::pair{&cachedParent, &cached}, std::pair{&freshParent, &fresh}})
    {
        parent->setSize(300, 120);
        parent->addAndMakeVisible(*content);
        content->setBounds(0, 0, 3000, 1200);
    }
    auto made = std::make_unique<STimelineScrollCache>(cached);
    cache = made.get();
    cached.setCachedComponentImage(made.release());
    const auto paint = [](juce::Component& parent) {
        juce::Image image(juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
        juce::Graphics g(image);
        parent.paintEntireComponent(g, true);
        return image;
    };
    const auto scrollTo = [&](int x, int y) {
        for (Shapes* content : {&cached, &fresh})
            content->setTopLeftPosition(-x, -y);
        cache->NoteMoved();
    };
    ASSERT_EQ(DifferingPixels(paint(cachedParent), paint(freshParent)), 0);
    scrollTo(0, 1); // takes the picture
    ASSERT_EQ(DifferingPixels(paint(cachedParent), paint(freshParent)), 0);

    // A playhead's column repainted where it cuts shapes, one strip at a time and two at once.
    for (const int x : {17, 50, 121, 296})
    {
        cached.repaint(x, 0, 4, 1200);
        EXPECT_EQ(DifferingPixels(paint(cachedParent), paint(freshParent)), 0) << "a strip at " << x;
    }
    cached.repaint(60, 0, 4, 1200);
    cached.repaint(200, 30, 5, 20);
    EXPECT_EQ(DifferingPixels(paint(cachedParent), paint(freshParent)), 0) << "two strips";
    // Scattered small areas, as an edit of elements in many lanes repaints them: some near
    // enough to be painted together, the others each on its own.
    for (int k = 0; k < 12; ++k)
        cached.repaint(13 + 23 * k, 7 + 9 * k, 11 + k % 3, 6);
    EXPECT_EQ(DifferingPixels(paint(cachedParent), paint(freshParent)), 0) << "scattered areas";
    // More apart from each other than are painted one by one.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 18; ++x)
            cached.repaint(4 + 16 * x, 3 + 23 * y, 5, 4);
    EXPECT_EQ(DifferingPixels(paint(cachedParent), paint(freshParent)), 0) << "ninety areas";

    // Sideways scrolls both ways, by a notch and by a pixel, and then down and up.
    const juce::Point<int> places[] = {{30, 1}, {31, 1}, {12, 1}, {11, 1}, {160, 1}, {40, 1},
                                       {40, 13}, {40, 2}, {77, 45}, {3, 0}};
    for (const juce::Point<int>& place : places)
    {
        scrollTo(place.x, place.y);
        EXPECT_EQ(DifferingPixels(paint(cachedParent), paint(freshParent)), 0)
            << "scrolled to " << place.x << ", " << place.y;
        cached.repaint(place.x + 100, 0, 4, 1200);
        EXPECT_EQ(DifferingPixels(paint(cachedParent), paint(freshParent)), 0)
            << "a strip after the scroll to " << place.x << ", " << place.y;
    }
}

TEST(STimelineScrollCache, AntiAliasedShapesPaintedAheadStripByStripShowWhatAFreshPaintShows)
{
    // A view wide enough that the view and the rows around it are painted in several strips,
    // each cutting the shapes across their rows.
    juce::Component cachedParent, freshParent;
    Shapes cached, fresh;
    for (auto [parent, content] : {std::pair{&cachedParent, &cached}, std::pair{&freshParent, &fresh}})
    {
        parent->setSize(2400, 300);
        parent->addAndMakeVisible(*content);
        content->setBounds(0, 0, 2400, 3000);
    }
    cachedParent.setVisible(true);
    auto made = std::make_unique<STimelineScrollCache>(cached);
    STimelineScrollCache* cache = made.get();
    cached.setCachedComponentImage(made.release());
    ASSERT_LT(STimelineScrollCache::kStripPixels / 2400, 300) << "more than one strip to a view";
    const auto paint = [](juce::Component& parent) {
        juce::Image image(juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
        juce::Graphics g(image);
        parent.paintEntireComponent(g, true);
        return image;
    };
    const auto scrollTo = [&](int y) {
        for (Shapes* content : {&cached, &fresh})
            content->setTopLeftPosition(0, -y);
        cache->NoteMoved();
    };
    paint(cachedParent); // straight to the window: the rest paints the view into the picture too
    ASSERT_TRUE(RestUntilPaintedAhead(*cache));
    for (const int y : {270, 0, 290, 1000, 1270, 990})
    {
        scrollTo(y);
        EXPECT_EQ(DifferingPixels(paint(cachedParent), paint(freshParent)), 0) << "scrolled to " << y;
        EXPECT_EQ(PaintedPixels(cache->GetLastPainted()), y == 1000 ? 2400 * 300 : 0) << "scrolled to " << y;
        ASSERT_TRUE(RestUntilPaintedAhead(*cache));
    }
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
