#include <gtest/gtest.h>

#include "JuceHeader.h"
#include "timeline/framework/STimelineDrawHelper.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

namespace
{
const juce::Colour kPaper(0xff123456);

struct Canvas
{
    juce::Image image{juce::Image::ARGB, 60, 40, true};
    juce::Graphics g{image};
    SDraw draw{g};
    Canvas() { g.fillAll(kPaper); }
    bool Inked(int x, int y) const { return image.getPixelAt(x, y) != kPaper; }
};

TEST(STimelineDrawHelper, BordersAreDrawnOnlyOnRowsOfTheClip)
{
    SColorMgr::Get().BuildColors();
    struct Case
    {
        long y1, y2;
        bool first, second;
    };
    // The clip holds rows 10 to 20, both ends included.
    const Case cases[] = {{10, 20, true, true}, {9, 21, false, false}, {20, 30, true, false}, {21, 15, false, true},
                          {39, 0, false, false}};
    for (const Case& c : cases)
    {
        Canvas canvas;
        STimelineDrawHelper::DrawHorizontalBorders(canvas.draw, c.y1, c.y2, 0, 30, 30, 60, SRect(0, 10, 60, 20));
        EXPECT_EQ(canvas.Inked(5, static_cast<int>(c.y1)), c.first) << c.y1;
        EXPECT_EQ(canvas.Inked(45, static_cast<int>(c.y2)), c.second) << c.y2;
        if (c.first)
        {
            EXPECT_EQ(canvas.image.getPixelAt(5, static_cast<int>(c.y1)), SDraw::JuceColor(SColorMgr::Get().m_BorderLine));
        }
    }
    SColorMgr::Destroy();
}

TEST(STimelineDrawHelper, DrawingRectanglesStayNearTheVisibleArea)
{
    struct Case
    {
        long left, right;
        long newLeft, newRight;
    };
    // The limit runs from 100 to 500: rectangles keep within 50 to 550.
    const Case cases[] = {{0, 1000, 50, 550}, {0, 40, 0, 0}, {200, 300, 200, 300}, {20, 300, 50, 300},
                          {400, 900, 400, 550}, {50, 550, 50, 550}, {0, 50, 50, 50}};
    for (const Case& c : cases)
    {
        SRect rect(c.left, 7, c.right, 17);
        STimelineDrawHelper::AdjustMaxDrawRect(SRect(100, 0, 500, 30), rect);
        EXPECT_EQ(rect.Left(), c.newLeft) << c.left << "-" << c.right;
        EXPECT_EQ(rect.Right(), c.newRight) << c.left << "-" << c.right;
        EXPECT_EQ(rect.Top(), 7);
        EXPECT_EQ(rect.Height(), 10);
    }
}

TEST(STimelineDrawHelper, MovedBlocks)
{
    const SColor frame(1, 0, 0, 1), fill(0, 0, 1, 1);
    Canvas wide;
    STimelineDrawHelper::DrawMoveBlock(wide.draw, SRect(10, 10, 40, 30), frame, fill);
    EXPECT_FALSE(wide.Inked(9, 20));    // inset by one pixel (the 2-pixel frame is centred on the inset edge)
    EXPECT_TRUE(wide.Inked(12, 20));
    EXPECT_EQ(wide.image.getPixelAt(25, 20), juce::Colours::blue);
    EXPECT_GT(wide.image.getPixelAt(25, 11).getRed(), 0);   // the frame

    // A block 2 pixels wide at x 10 gets a handle from x 7 to x 15, 6 rows high, on its top.
    Canvas thin;
    STimelineDrawHelper::DrawMoveBlock(thin.draw, SRect(10, 10, 12, 30), frame, fill);
    EXPECT_TRUE(thin.Inked(8, 12));
    EXPECT_TRUE(thin.Inked(14, 12));
    EXPECT_FALSE(thin.Inked(16, 12));
    EXPECT_FALSE(thin.Inked(5, 12));
    EXPECT_FALSE(thin.Inked(14, 20));   // below the handle only the block itself
    EXPECT_TRUE(thin.Inked(11, 20));
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(thin.image.getPixelAt(5, y), kPaper);
}
} // namespace
