// Lines drawn under a repaint region of several rectangles, as a lane's volume envelope is
// painted when more than one part of the lanes was invalidated: the toolkit's edge table
// clips every scanline of each line to the region, and no line may trip the address checker.

#include <gtest/gtest.h>

#include <random>

#include "JuceHeader.h"
#include "ui/draw/SDraw.h"

namespace
{
TEST(SDrawClippedLines, LinesUnderARegionOfSeveralRectanglesPaintWithoutAnOverlappingCopy)
{
    std::mt19937 draws(58);
    auto below = [&draws](int n) { return static_cast<int>(draws() % static_cast<unsigned>(n)); };
    long outside = 0;
    for (int round = 0; round < 250; ++round)
    {
        juce::Image image(juce::Image::ARGB, 200, 60, true);
        juce::Graphics g(image);
        // Many narrow areas side by side in the same rows, as separate repaints leave them.
        juce::RectangleList<int> region;
        const int step = 3 + below(3);
        for (int x = below(step); x < 200; x += step)
            region.addWithoutMerging({x, below(10), 1 + below(step - 1), 20 + below(40)});
        g.reduceClipRegion(region);
        SDraw draw(g);
        const SColor colour(1.0f, 1.0f, 1.0f, 1.0f);
        for (int l = 0; l < 20; ++l)
        {
            // Long, nearly level lines: each scanline of such a line holds many edges.
            const long x = below(400) - 200;
            const long y = below(60);
            draw.Line(x, y, x + below(3000), y + 1 + below(8), colour);
        }
        // And nothing lands outside the region.
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
                if (!region.containsPoint(x, y) && image.getPixelAt(x, y).getAlpha() != 0)
                    ++outside;
    }
    EXPECT_EQ(outside, 0);
}
} // namespace
