// The drawing context painted into images without a display: the colours and rectangles that
// reach the toolkit, the rows and columns each primitive covers, and where text lands.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

namespace
{
// The paper is opaque black, and a pixel counts as drawn when it differs from it. A shape drawn in
// black would therefore go unnoticed by Inked and Count.
const juce::Colour kPaper(0xff000000);
const SColor kRed(1.0f, 0.0f, 0.0f, 1.0f);
const SColor kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const SColor kBlue(0.0f, 0.0f, 1.0f, 1.0f);

/** Limits the drawing to the rectangles of a clip; an empty clip leaves the whole picture. */
void DrawTestClipTo(juce::Graphics& g, const std::vector<juce::Rectangle<int>>& clip)
{
    // Reducing the clip to an empty list would leave nothing to draw on, the opposite of what an
    // empty clip means here.
    if (clip.empty())
        return;
    juce::RectangleList<int> list;
    for (const juce::Rectangle<int>& r : clip)
        list.add(r);
    // The region is read relative to the origin in force at this call. The tests set the clip
    // before they move the origin, which keeps the clip rectangles in picture coordinates.
    g.reduceClipRegion(list);
}

/** An opaque black picture to draw on. */
struct Canvas
{
    // The order of these members matters: the graphics is built on the image and the drawing
    // context on the graphics, and members are initialised in the order they are declared.
    juce::Image image{juce::Image::ARGB, 120, 80, true};
    juce::Graphics g{image};
    SDraw draw{g};
    Canvas() { g.fillAll(kPaper); }

    juce::Colour At(int x, int y) const { return image.getPixelAt(x, y); }
    /** The graphics' current colour, as a fill of the last pixel shows it (the pixel is painted). */
    juce::Colour CurrentColour()
    {
        // Filling without setting a colour shows the one the last call left. It works for opaque
        // colours, as a translucent one would be blended with the paper, and it needs pixel (119,
        // 79) to be inside the clip.
        g.fillRect(image.getWidth() - 1, image.getHeight() - 1, 1, 1);
        const juce::Colour colour = At(image.getWidth() - 1, image.getHeight() - 1);
        // Put back to paper, so that a later Inked or Count does not see the probe.
        image.setPixelAt(image.getWidth() - 1, image.getHeight() - 1, kPaper);
        return colour;
    }
    /** The smallest rectangle holding every pixel that is not paper (empty when none). */
    juce::Rectangle<int> Inked() const
    {
        juce::Rectangle<int> box;
        bool any = false;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (At(x, y) != kPaper)
                {
                    const juce::Rectangle<int> pixel(x, y, 1, 1);
                    // The first drawn pixel starts the box and later ones stretch it. Right and
                    // bottom are exclusive: a last pixel at (19, 14) gives a right of 20 and a
                    // bottom of 15.
                    box = any ? box.getUnion(pixel) : pixel;
                    any = true;
                }
        return box;
    }
    /** Pixels in the area that are not paper. */
    int Count(juce::Rectangle<int> area) const
    {
        // The area has to lie inside the picture. A pixel outside reads as transparent, which is
        // not paper, and would be counted.
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += At(x, y) != kPaper;
        return n;
    }
};

TEST(SDraw, ColoursAndRectanglesReachTheToolkitTruncated)
{
    struct Case
    {
        SColor color;
        juce::uint8 r, g, b, a;
    };
    // Channels are cut off, not rounded: 0.5 * 255 = 127.5 becomes 127, 0.999 * 255 = 254.7
    // becomes 254 and 0.004 * 255 = 1.02 becomes 1. Rounding would give 128 and 255 for the first
    // two.
    const Case cases[] = {
        {SColor(1.0f, 1.0f, 1.0f, 0.5f), 255, 255, 255, 127},
        {SColor(0.157f, 0.0f, 1.0f, 1.0f), 40, 0, 255, 255},
        {SColor(0.999f, 0.5f, 0.004f, 0.0f), 254, 127, 1, 0},
        // −1 ("no background of its own") and values above 1 are held to the range.
        {SColor(-1.0f, 0.0f, 2.0f, 1.0f), 0, 0, 255, 255},
    };
    for (const Case& c : cases)
    {
        const juce::Colour colour = SDraw::JuceColor(c.color);
        EXPECT_EQ(colour.getRed(), c.r);
        EXPECT_EQ(colour.getGreen(), c.g);
        EXPECT_EQ(colour.getBlue(), c.b);
        EXPECT_EQ(colour.getAlpha(), c.a);
    }
    // The program's rectangle holds its right and bottom edges, the toolkit's its width and
    // height: 13 - 3 = 10 and 24 - 4 = 20 one way, -5 + 30 = 25 and 7 + 2 = 9 the other.
    EXPECT_EQ(SDraw::JuceRect(SRect(3, 4, 13, 24)), juce::Rectangle<int>(3, 4, 10, 20));
    EXPECT_EQ(SDraw::SRectFromJuce({-5, 7, 30, 2}), SRect(-5, 7, 25, 9));
}

TEST(SDraw, BoxesFramesAndFills)
{
    {
        Canvas c;
        // Right and bottom are exclusive: a box from 10 to 20 covers columns 10 to 19, and 15 as
        // the bottom makes row 14 the last.
        c.draw.DrawBox(SRect(10, 10, 20, 15), kRed);
        EXPECT_EQ(c.Inked(), juce::Rectangle<int>(10, 10, 10, 5));
        EXPECT_EQ(c.At(19, 14), juce::Colours::red);
        EXPECT_EQ(c.CurrentColour(), juce::Colours::red);   // left set
    }
    {
        Canvas c;
        // The frame lies inside the rectangle, so its far corner is pixel (19, 19), and the middle
        // stays untouched.
        c.draw.DrawFrameBox(SRect(10, 10, 20, 20), kGreen);
        EXPECT_EQ(c.Inked(), juce::Rectangle<int>(10, 10, 10, 10));
        EXPECT_EQ(c.At(10, 15), juce::Colour(0xff00ff00));
        EXPECT_EQ(c.At(19, 19), juce::Colour(0xff00ff00));
        EXPECT_EQ(c.At(15, 15), kPaper);
    }
    {
        // A frame of width 2 inside the fill; width 0 draws no frame at all.
        Canvas c;
        // With a width of 2 the frame takes columns 10 and 11, so the fill begins at column 12. On
        // the far side it takes 28 and 29.
        c.draw.DrawRect(SRect(10, 10, 30, 30), kRed, kBlue, 2);
        EXPECT_EQ(c.At(11, 20), juce::Colours::blue);
        EXPECT_EQ(c.At(12, 20), juce::Colours::red);
        EXPECT_EQ(c.At(28, 28), juce::Colours::blue);
        c.draw.DrawRect(SRect(50, 10, 70, 30), kRed, kBlue, 0);
        // 20 by 20 pixels are covered, and red at both corners shows that no frame was drawn over
        // the fill.
        EXPECT_EQ(c.Count({50, 10, 20, 20}), 400);
        EXPECT_EQ(c.At(50, 10), juce::Colours::red);
        EXPECT_EQ(c.At(69, 29), juce::Colours::red);
    }
    {
        Canvas c;
        // The widths include none at all and one ten times the size of the box. The boxes are
        // drawn over one another, so the checks below see the result of the whole run: both boxes
        // filled up to their last pixel and nothing drawn outside their common bounds.
        for (long width : {0L, 5L, 100L})
        {
            c.draw.DrawHighlightBox(SRect(0, 0, 10, 10), width);
            c.draw.DrawDropShadow(SRect(20, 0, 30, 10), width);
        }
        EXPECT_EQ(c.Count({0, 0, 10, 10}), 100);
        EXPECT_EQ(c.Count({20, 0, 10, 10}), 100);
        EXPECT_EQ(c.At(9, 9), juce::Colours::white);
        EXPECT_EQ(c.At(29, 9), juce::Colours::white);
        EXPECT_EQ(c.Inked(), juce::Rectangle<int>(0, 0, 30, 10));
    }
    {
        Canvas c;
        c.draw.DrawAlphaOverlayBox(SRect(0, 0, 10, 10), SColor(1.0f, 1.0f, 1.0f, 0.5f));
        const juce::Colour over = c.At(5, 5);
        // White at an alpha of 127 over black gives about 127; the tolerance allows for rounding
        // in the blend.
        EXPECT_NEAR(over.getRed(), 127, 1);
        c.draw.EraseBox(SRect(30, 30, 40, 40));
        EXPECT_EQ(c.At(35, 35), kBackgroundColor);
    }
}

TEST(SDraw, RoundRectanglesHaveRoundCorners)
{
    Canvas c;
    c.draw.DrawRoundRect(SRect(10, 10, 60, 40), kRed, kBlue, 1);
    EXPECT_EQ(c.At(10, 10), kPaper);   // the corner is cut away
    EXPECT_EQ(c.At(35, 25), juce::Colours::red);
    EXPECT_NE(c.At(35, 10), kPaper);   // the outline runs along the edge
    EXPECT_GT(c.At(35, 10).getBlue(), 0);
    // Growing the drawn area by one pixel has to be enough to hold the rectangle, so the shape
    // reaches to within a pixel of each side.
    EXPECT_TRUE(c.Inked().expanded(1).contains(juce::Rectangle<int>(10, 10, 50, 30)));
    c.draw.DrawRoundRectOutline(SRect(70, 10, 110, 40), kGreen, 2);
    EXPECT_EQ(c.At(90, 25), kPaper);   // an outline only
    EXPECT_GT(c.At(90, 10).getGreen(), 0);
    EXPECT_EQ(c.At(70, 10), kPaper);
}

/** A picture with a different colour in every pixel, so that any change in blending shows. */
juce::Image Patterned(int width, int height, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    // The image is not cleared first because the loop writes every pixel. A software image keeps
    // its pixels in memory, where SamePixels compares them.
    juce::Image image(format, width, height, false, juce::SoftwareImageType());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt(x, y, juce::Colour(static_cast<juce::uint8>(x * 7), static_cast<juce::uint8>(y * 5),
                                                static_cast<juce::uint8>((x + y) * 3), static_cast<juce::uint8>(160 + (x * y) % 96)));
    return image;
}

/** The raw (premultiplied) pixels of two pictures of one format differ nowhere. */
::testing::AssertionResult SamePixels(const juce::Image& a, const juce::Image& b)
{
    // Goes through the size of the first picture, so the second has to be at least as large. The
    // callers compare copies of one picture.
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
    if (da.pixelFormat != db.pixelFormat)
        return ::testing::AssertionFailure() << "the pictures' formats differ";
    // Comparing pixel by pixel over the stride leaves out any padding at the end of a row, whose
    // content means nothing.
    const auto bytes = static_cast<size_t>(da.pixelStride);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::uint8* pa = da.getPixelPointer(x, y);
            const juce::uint8* pb = db.getPixelPointer(x, y);
            // The stored bytes are compared because turning premultiplied values back into a
            // colour loses precision and could hide a difference. The message shows the converted
            // colours, so the two values in it may look alike.
            if (std::memcmp(pa, pb, bytes) != 0)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex
                                                     << a.getPixelAt(x, y).getARGB() << " against "
                                                     << b.getPixelAt(x, y).getARGB();
        }
    return ::testing::AssertionSuccess();
}

// Each case paints the same patterned background twice, once through SDraw and once with the
// toolkit's own rounded rectangle calls, and demands identical bytes. Any shortcut SDraw takes for
// straight rows, narrow shapes or clips therefore has to give the toolkit's exact result, edges
// included.
TEST(SDraw, RoundRectanglesAreTheToolkitsPixelForPixel)
{
    // Far origins as in a scrolled lanes pane, clips that cut through corners and straight
    // rows, translucent colours, rectangles too low or too narrow for straight rows.
    struct Case
    {
        const char* what;
        juce::Rectangle<int> rect;   // in the picture
        juce::Point<int> origin;     // the graphics' origin, so that the rectangle is drawn at rect - origin
        juce::Colour fill;
        juce::Colour frame;
        int width;
        std::vector<juce::Rectangle<int>> clip;   // empty: the whole picture
    };
    // The first byte is alpha: the first two colours are opaque, the third about half and the last
    // about a sixth. Translucent colours reveal a pixel that is painted twice.
    const juce::Colour lane(0xff3a4d6b), outline(0xff9ab0d0), shade(0x80ffc060), faint(0x28204080);
    // The widths go down through 5, 3, 2 and 1 to 0, and the heights through 19, 18, 15 and 14 to
    // 0, so that the corners come to meet or overlap and the straight part vanishes. A new special
    // case in the drawing code needs a row here on either side of its limit.
    const std::vector<Case> cases = {
        {"a lane's element", {10, 10, 150, 70}, {0, 0}, lane, lane, 1, {}},
        {"far along the lanes", {12, 9, 160, 72}, {-40017, -3993}, lane, outline, 1, {}},
        {"translucent", {8, 20, 120, 60}, {-2000, 0}, shade, faint, 1, {}},
        {"a two-pixel outline", {20, 14, 130, 66}, {-301, -77}, outline, lane, 2, {}},
        {"three pixels (the toolkit's own)", {20, 14, 130, 66}, {0, 0}, lane, shade, 3, {}},
        {"narrow", {40, 6, 3, 80}, {-5003, 0}, lane, outline, 1, {}},
        {"no width, as a marker", {40, 6, 0, 80}, {-5003, -61}, lane, lane, 1, {}},
        {"no width under a clip through its rows", {40, 6, 0, 80}, {-31, 0}, shade, outline, 1, {{0, 0, 200, 30}, {0, 50, 200, 7}}},
        {"no width, two pixels", {40, 6, 0, 80}, {0, 0}, lane, outline, 2, {}},
        {"one wide", {40, 6, 1, 80}, {-5003, -61}, lane, lane, 1, {}},
        {"one wide with a two-pixel outline", {40, 6, 1, 80}, {0, 0}, shade, outline, 2, {}},
        {"two wide", {40, 6, 2, 70}, {-977, 0}, lane, outline, 1, {}},
        {"two wide, translucent, two pixels", {40, 6, 2, 70}, {0, -3}, shade, faint, 2, {}},
        {"three wide with a two-pixel outline", {40, 6, 3, 80}, {-12, 0}, outline, lane, 2, {}},
        {"narrow and cut through its rows", {40, 6, 2, 80}, {0, 0}, lane, outline, 1, {{0, 0, 200, 40}, {0, 60, 200, 10}}},
        {"five wide", {40, 6, 5, 80}, {0, 0}, shade, outline, 1, {}},
        {"odd width", {41, 6, 11, 70}, {0, -11}, lane, faint, 1, {}},
        {"too low for straight rows", {10, 30, 150, 18}, {0, 0}, lane, outline, 1, {}},
        {"just high enough", {10, 30, 150, 19}, {0, 0}, lane, outline, 1, {}},
        {"one straight row", {10, 30, 150, 15}, {-7, -3}, lane, outline, 2, {}},
        {"none", {10, 30, 150, 14}, {0, 0}, shade, outline, 1, {}},
        {"no height", {10, 30, 150, 0}, {-40, -7}, lane, outline, 1, {}},
        {"a clip through a corner and the rows",
         {10, 10, 150, 70}, {-977, -4}, lane, outline, 1, {{0, 0, 14, 40}, {60, 50, 200, 9}, {150, 0, 7, 100}}},
        {"a clip ending inside the shape", {10, 10, 150, 70}, {0, 0}, shade, outline, 1, {{0, 0, 100, 30}}},
        {"a clip ending inside the shape in its rows and past it below them",
         {10, 10, 150, 70}, {0, 0}, lane, outline, 2, {{0, 0, 100, 30}, {0, 92, 190, 8}}},
        {"a low shape cut on the right in a tall clip", {10, 40, 150, 12}, {0, 0}, shade, outline, 1, {{0, 0, 90, 100}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::Image ours = Patterned(200, 100);
        juce::Image toolkit = ours.createCopy();
        // Undoes the shift of the origin, so the shape lands at its place in the picture. "far
        // along the lanes" is drawn at 12 + 40017 = 40029 and 9 + 3993 = 4002, and the origin
        // brings it back to (12, 9).
        const juce::Rectangle<int> at = c.rect - c.origin;
        const SRect rect(at.getX(), at.getY(), at.getRight(), at.getBottom());
        // The clip is set before the origin, so it stays in picture coordinates however far the
        // origin is moved. Both sides go through this one function and differ only in the drawing
        // itself.
        const auto paint = [&](juce::Image& image, const std::function<void(juce::Graphics&)>& draw) {
            juce::Graphics g(image);
            DrawTestClipTo(g, c.clip);
            g.setOrigin(c.origin);
            draw(g);
        };
        const auto toFloat = [&] { return at.toFloat(); };
        const auto sColour = [](juce::Colour k) {
            return SColor(k.getFloatRed(), k.getFloatGreen(), k.getFloatBlue(), k.getFloatAlpha());
        };
        // The SColor round trip truncates; both sides draw the colour SDraw hands the toolkit.
        const juce::Colour fill = SDraw::JuceColor(sColour(c.fill));
        const juce::Colour frame = SDraw::JuceColor(sColour(c.frame));

        paint(ours, [&](juce::Graphics& g) {
            SDraw draw(g);
            draw.DrawRoundRect(rect, sColour(c.fill), sColour(c.frame), c.width);
        });
        paint(toolkit, [&](juce::Graphics& g) {
            g.setColour(fill);
            // The radius of 6 has to be the one SDraw uses for its corners; a change there needs
            // the same change in these comparisons.
            g.fillRoundedRectangle(toFloat(), 6.0f);
            g.setColour(frame);
            g.drawRoundedRectangle(toFloat(), 6.0f, static_cast<float>(c.width));
        });
        EXPECT_TRUE(SamePixels(ours, toolkit)) << "filled";

        // The outline goes over what the first pass left in both pictures. A difference found
        // under "filled" can therefore show up again under "outline".
        paint(ours, [&](juce::Graphics& g) {
            SDraw draw(g);
            draw.DrawRoundRectOutline(rect, sColour(c.frame), c.width);
        });
        paint(toolkit, [&](juce::Graphics& g) {
            g.setColour(frame);
            g.drawRoundedRectangle(toFloat(), 6.0f, static_cast<float>(c.width));
        });
        EXPECT_TRUE(SamePixels(ours, toolkit)) << "outline";
    }
}

TEST(SDraw, RoundRectanglesOfOneSizeDrawnAgainAreTheToolkitsPixelForPixelWherever)
{
    // Shapes of one size, drawn one after another across a picture as a lane's elements are:
    // the later ones may be drawn from what the first left. Along rows and columns that cross
    // powers of two on the page (the graphics' origins) and in the picture, and under clips
    // that cut the shapes on every side; in a picture with an alpha channel and in one without
    // (an opaque pane's kept picture).
    struct Shape
    {
        const char* what;
        int width, height, outline;
        bool filled;
    };
    // The flag is 8 by 6, less than two corners of radius 6 in both directions, and the line has
    // no width at all. The selected outline is drawn without a fill, through the other call.
    const Shape shapes[] = {
        {"a clip's body and outline", 40, 30, 1, true},
        {"a selected outline", 40, 30, 2, false},
        {"a marker's flag", 8, 6, 1, true},
        {"a marker's line", 0, 30, 1, true},
    };
    // A picture column x shows page column x minus the origin, so the page crosses powers of two
    // inside the picture: with -4030 column 66 is page column 4096, with -65500 column 36 is
    // 65536, and with -1000 row 24 is 1024. The last origin puts page column 0 at picture column
    // 3.
    const juce::Point<int> origins[] = {{0, 0}, {-4030, -1000}, {-65500, -97}, {3, -130}};
    const std::vector<juce::Rectangle<int>> clips[] = {
        {},
        {{0, 0, 300, 61}, {0, 75, 133, 120}},   // rows cut, and shapes cut on their right
        {{17, 0, 300, 200}},                     // shapes cut on their left
        {{17, 0, 23, 200}},                      // and through their right corners
    };
    const juce::Colour fill(0xff3a4d6b), frame(0xc09ab0d0);
    const auto sColour = [](juce::Colour k) {
        return SColor(k.getFloatRed(), k.getFloatGreen(), k.getFloatBlue(), k.getFloatAlpha());
    };
    for (const juce::Image::PixelFormat format : {juce::Image::ARGB, juce::Image::RGB})
        for (const Shape& shape : shapes)
            for (const juce::Point<int>& origin : origins)
                for (const std::vector<juce::Rectangle<int>>& clip : clips)
                {
                    // Names the combination that failed, as the loops run through 128 of them: 2
                    // formats, 4 shapes, 4 origins and 4 clips.
                    SCOPED_TRACE(std::string(shape.what) + " at origin " + origin.toString().toStdString() + ", clip rects " +
                                 std::to_string(clip.size()) + (format == juce::Image::RGB ? ", no alpha" : ""));
                    juce::Image ours = Patterned(300, 200, format);
                    juce::Image toolkit = ours.createCopy();
                    const auto paint = [&](juce::Image& image, const std::function<void(juce::Graphics&, juce::Rectangle<int>)>& draw) {
                        juce::Graphics g(image);
                        DrawTestClipTo(g, clip);
                        g.setOrigin(origin);
                        // Lays out as many copies as fit whole. The 40 by 30 shape steps by 53
                        // columns and 39 rows, which gives x = 2, 55, 108, 161, 214 and y = 3, 42,
                        // 81, 120, 159, so 25 copies. The same size at different places is what
                        // exercises the reuse of an earlier drawing.
                        for (int y = 3; y + shape.height < 200; y += shape.height + 9)
                            for (int x = 2; x + shape.width < 300; x += shape.width + 13)
                                draw(g, juce::Rectangle<int>(x, y, shape.width, shape.height) - origin);
                    };
                    paint(ours, [&](juce::Graphics& g, juce::Rectangle<int> at) {
                        SDraw draw(g);
                        const SRect rect(at.getX(), at.getY(), at.getRight(), at.getBottom());
                        if (shape.filled)
                            draw.DrawRoundRect(rect, sColour(fill), sColour(frame), shape.outline);
                        else
                            draw.DrawRoundRectOutline(rect, sColour(frame), shape.outline);
                    });
                    paint(toolkit, [&](juce::Graphics& g, juce::Rectangle<int> at) {
                        // A line of no width has no inside, so the toolkit draws only its outline.
                        // SDraw gets the same rectangle with a fill colour and must add nothing
                        // for it.
                        if (shape.filled && !at.isEmpty())
                        {
                            g.setColour(SDraw::JuceColor(sColour(fill)));
                            g.fillRoundedRectangle(at.toFloat(), 6.0f);
                        }
                        g.setColour(SDraw::JuceColor(sColour(frame)));
                        g.drawRoundedRectangle(at.toFloat(), 6.0f, static_cast<float>(shape.outline));
                    });
                    EXPECT_TRUE(SamePixels(ours, toolkit));
                }
}

TEST(SDraw, SlantedLinesTrianglesAndDiamondsAreTheToolkitsPixelForPixel)
{
    // Each shape against the toolkit's own call for it, in a tall picture (the toolkit's rows
    // span the whole clip), moved by the graphics' origin, and under clips that cut through the
    // shape, one of them ending inside it.
    struct Shape
    {
        const char* what;
        std::function<void(SDraw&, SColor)> ours;
        std::function<void(juce::Graphics&)> toolkit;
    };
    // SDraw takes whole pixel coordinates, and a slanted line runs between the centres of those
    // pixels. Without the half the toolkit's line would be shifted and the edge pixels would
    // differ. The triangles are given without it, as their points are used as they are.
    const auto centre = [](long x, long y) { return juce::Point<float>(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f); };
    const auto triangle = [](float x1, float y1, float x2, float y2, float x3, float y3) {
        juce::Path path;
        path.addTriangle(x1, y1, x2, y2, x3, y3);
        return path;
    };
    // Each entry pairs a call on SDraw with the toolkit calls that must give the same pixels. Both
    // sides have the same coordinates written out, so a change to one needs the same change to the
    // other.
    const std::vector<Shape> shapes = {
        {"a shallow line", [](SDraw& d, SColor c) { d.Line(5, 40, 190, 47, c); },
         [&](juce::Graphics& g) { g.drawLine(juce::Line<float>(centre(5, 40), centre(190, 47))); }},
        {"a steep line", [](SDraw& d, SColor c) { d.Line(70, 3, 76, 290, c); },
         [&](juce::Graphics& g) { g.drawLine(juce::Line<float>(centre(70, 3), centre(76, 290))); }},
        {"a line leaving the picture", [](SDraw& d, SColor c) { d.Line(-30, 100, 260, 90, c); },
         [&](juce::Graphics& g) { g.drawLine(juce::Line<float>(centre(-30, 100), centre(260, 90))); }},
        {"a triangle",
         [](SDraw& d, SColor c) { d.DrawTriangle(SPoint(20, 50), SPoint(31, 61), SPoint(20, 72), c); },
         [&](juce::Graphics& g) { g.fillPath(triangle(20, 50, 31, 61, 20, 72)); }},
        {"a triangle's outline",
         [](SDraw& d, SColor c) { d.DrawTriangleOutline(SPoint(120, 40), SPoint(131, 52), SPoint(109, 57), c); },
         [&](juce::Graphics& g) { g.strokePath(triangle(120, 40, 131, 52, 109, 57), juce::PathStrokeType(1.0f)); }},
        {"a diamond", [](SDraw& d, SColor c) { d.DrawDiamondSolid(SPoint(60, 60), 4, c); },
         [](juce::Graphics& g) {
             juce::Path path;
             // The diamond around (60, 60) with radius 4 is not symmetric: it reaches 5 up, right
             // and down, to 55, 65 and 65, but only 4 to the left, to 56.
             path.startNewSubPath(60.0f, 55.0f);
             path.lineTo(65.0f, 60.0f);
             path.lineTo(60.0f, 65.0f);
             path.lineTo(56.0f, 60.0f);
             path.closeSubPath();
             g.fillPath(path);
         }},
    };
    struct Place
    {
        const char* what;
        juce::Point<int> origin;
        std::vector<juce::Rectangle<int>> clip;   // empty: the whole picture
    };
    // In the last place the steep line, in columns 70 to 76, lies between the first two rectangles
    // and shows only through the third, in rows 58 to 60. The diamond is cut at column 62 and goes
    // on beyond it in those same rows.
    const std::vector<Place> places = {
        {"whole", {0, 0}, {}},
        {"moved", {7, -5}, {}},
        {"clipped through the shape", {0, 0}, {{0, 0, 62, 300}, {100, 44, 100, 10}, {0, 58, 200, 3}}},
    };
    const juce::Colour colour = SDraw::JuceColor(SColor(0.8f, 0.7f, 0.2f, 0.6f));
    for (const Place& place : places)
        for (const Shape& shape : shapes)
        {
            SCOPED_TRACE(std::string(place.what) + ", " + shape.what);
            juce::Image ours = Patterned(200, 300);
            juce::Image toolkit = ours.createCopy();
            const auto paint = [&](juce::Image& image, const std::function<void(juce::Graphics&)>& draw) {
                juce::Graphics g(image);
                DrawTestClipTo(g, place.clip);
                g.setOrigin(place.origin);
                draw(g);
            };
            paint(ours, [&](juce::Graphics& g) {
                SDraw draw(g);
                shape.ours(draw, SColor(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                                        colour.getFloatAlpha()));
            });
            paint(toolkit, [&](juce::Graphics& g) {
                // The colour makes the same trip through floats and back that SDraw's argument
                // makes. Since the conversion cuts off, using the colour directly could leave a
                // channel one step apart and fail the comparison without any fault in the shape.
                g.setColour(SDraw::JuceColor(SColor(colour.getFloatRed(), colour.getFloatGreen(),
                                                    colour.getFloatBlue(), colour.getFloatAlpha())));
                shape.toolkit(g);
            });
            EXPECT_TRUE(SamePixels(ours, toolkit));
        }
}

TEST(SDraw, SlantedLinesOfOneSlopeDrawnAgainAreTheToolkitsPixelForPixelWherever)
{
    // A volume envelope's segments, each drawn with a halo above and below, and the same slopes
    // again on the lanes below: the later lines may be drawn from what the first left. Along
    // rows and columns that cross powers of two on the page and in the picture, and under clips
    // that cut the lines on every side, one of them ending inside the lines; in a picture with
    // an alpha channel and in one without.
    struct Slope
    {
        const char* what;
        long dx, dy;
    };
    // The slopes cover mostly level and mostly upright lines in both directions, and lines that
    // change by a single row over their whole length.
    const Slope slopes[] = {
        {"falling gently", 90, 7}, {"rising gently", 90, -7}, {"falling steeply", 6, 40},
        {"rising steeply", 5, -38}, {"one row down", 60, 1}, {"one row up", 60, -1},
    };
    const juce::Point<int> origins[] = {{0, 0}, {-4030, -1000}, {-65500, -97}, {3, -130}};
    const std::vector<juce::Rectangle<int>> clips[] = {
        {},
        {{0, 0, 300, 61}, {0, 75, 133, 120}},   // rows cut, and lines cut on their right
        {{17, 0, 300, 200}},                     // lines cut on their left
    };
    // The halo is translucent and overlaps the line and the other halo, so the order in which the
    // three are drawn shows in the pixels.
    const juce::Colour halo(0x80203040), line(0xffd0c040);
    const auto sColour = [](juce::Colour k) {
        return SColor(k.getFloatRed(), k.getFloatGreen(), k.getFloatBlue(), k.getFloatAlpha());
    };
    const auto centre = [](long x, long y) { return juce::Point<float>(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f); };
    for (const juce::Image::PixelFormat format : {juce::Image::ARGB, juce::Image::RGB})
        for (const Slope& slope : slopes)
            for (const juce::Point<int>& origin : origins)
                for (const std::vector<juce::Rectangle<int>>& clip : clips)
                {
                    SCOPED_TRACE(std::string(slope.what) + " at origin " + origin.toString().toStdString() + ", clip rects " +
                                 std::to_string(clip.size()) + (format == juce::Image::RGB ? ", no alpha" : ""));
                    const juce::Image paper = Patterned(300, 200, format);
                    juce::Image ours = paper.createCopy();
                    juce::Image toolkit = paper.createCopy();
                    const auto paint = [&](juce::Image& image, const std::function<void(juce::Graphics&, long, long)>& draw) {
                        juce::Graphics g(image);
                        DrawTestClipTo(g, clip);
                        g.setOrigin(origin);
                        const long height = std::abs(slope.dy);
                        // A rising line starts at its lower end: with dy = -7 the first y is 3 + 7
                        // = 10 and the line ends at row 3. The 2 in the condition leaves room for
                        // the halo below the last line.
                        for (long y = 3 + (slope.dy < 0 ? height : 0); y + height + 2 < 200; y += height + 9)
                            for (long x = 2; x + slope.dx < 300; x += slope.dx + 13)
                                draw(g, x - origin.x, y - origin.y);
                    };
                    paint(ours, [&](juce::Graphics& g, long x, long y) {
                        SDraw draw(g);
                        // Halo above, the line, halo below: the toolkit's loop over -1, 0 and 1
                        // keeps the same order, without which the overlapping pixels would blend
                        // differently.
                        draw.Line(x, y - 1, x + slope.dx, y + slope.dy - 1, sColour(halo));
                        draw.Line(x, y, x + slope.dx, y + slope.dy, sColour(line));
                        draw.Line(x, y + 1, x + slope.dx, y + slope.dy + 1, sColour(halo));
                    });
                    paint(toolkit, [&](juce::Graphics& g, long x, long y) {
                        for (const long row : {-1L, 0L, 1L})
                        {
                            g.setColour(SDraw::JuceColor(sColour(row == 0 ? line : halo)));
                            g.drawLine(juce::Line<float>(centre(x, y + row), centre(x + slope.dx, y + slope.dy + row)));
                        }
                    });
                    EXPECT_TRUE(SamePixels(ours, toolkit));
                }
}

TEST(SDraw, BoxesInOneCallAreEachBoxDrawn)
{
    const SColor shade(0.9f, 0.4f, 0.1f, 0.5f);
    juce::RectangleList<int> boxes;
    // The boxes are one pixel wide with a free column between them, and they end above row 80,
    // where the wide one starts. As no two overlap, a translucent colour is blended once per pixel
    // in either way of drawing. They are added without merging so that the list keeps them as
    // given.
    for (int x = 3; x < 190; x += 2)
        boxes.addWithoutMerging({x, 10 + x % 37, 1, 5 + x % 11});
    boxes.addWithoutMerging({0, 80, 200, 3});
    juce::Image ours = Patterned(200, 100);
    juce::Image each = ours.createCopy();
    for (const auto& [image, batched] : {std::pair{&ours, true}, std::pair{&each, false}})
    {
        juce::Graphics g(*image);
        // Cuts off the boxes from column 120 on, and the right part of the wide one, so the
        // batched call has to respect the clip as well.
        g.reduceClipRegion(juce::Rectangle<int>(0, 0, 120, 90));
        SDraw draw(g);
        if (batched)
            draw.DrawBoxes(boxes, shade);
        else
            for (const juce::Rectangle<int>& r : boxes)
                draw.DrawBox(SDraw::SRectFromJuce(r), shade);
    }
    EXPECT_TRUE(SamePixels(ours, each));
    // Equal pictures would also result if neither call drew anything. Column 5 has a box from row
    // 10 + 5 = 15 with height 5 + 5 = 10, so row 20 must have changed.
    EXPECT_NE(ours.getPixelAt(5, 20), Patterned(200, 100).getPixelAt(5, 20));
}

TEST(SDraw, RoundRectanglesLeaveTheClipAndTheirColourSet)
{
    Canvas c;
    c.draw.DrawRoundRect(SRect(10, 10, 90, 70), kRed, kBlue, 1);
    // The outline is painted after the fill, so its colour is the one left set. The probe pixel
    // (119, 79) lies outside the shape and shows that colour alone.
    EXPECT_EQ(c.CurrentColour(), juce::Colours::blue);
    c.draw.DrawRoundRectOutline(SRect(10, 10, 90, 70), kGreen, 1);
    EXPECT_EQ(c.CurrentColour(), juce::Colours::lime);
    Canvas clipped;
    clipped.g.reduceClipRegion(0, 0, 100, 75);
    clipped.draw.DrawRoundRect(SRect(10, 10, 90, 70), kRed, kBlue, 1);
    clipped.draw.DrawRoundRectOutline(SRect(10, 10, 90, 70), kGreen, 2);
    // Drawing must not leave the clip narrowed, or whatever is painted next on the same graphics
    // would be cut off.
    EXPECT_EQ(clipped.g.getClipBounds(), juce::Rectangle<int>(0, 0, 100, 75));
}

TEST(SDraw, TextStaysInItsBoxAndFollowsItsAlignment)
{
    const SRect box(10, 20, 110, 40);
    // Each text gets a canvas of its own, so the area returned holds the ink of that one text.
    const auto inked = [&box](SDrawBase::eAlignment alignment, const char* text) {
        Canvas c;
        c.draw.DrawText(SString(text), box, SColor(1, 1, 1, 1), 10, alignment, false);
        return c.Inked();
    };
    const juce::Rectangle<int> left = inked(SDrawBase::kAlignLeft, "Cue");
    const juce::Rectangle<int> right = inked(SDrawBase::kAlignRight, "Cue");
    const juce::Rectangle<int> centre = inked(SDrawBase::kAlignCenter, "Cue");
    // The value 3 has to be drawn just as left alignment is, which the last comparison checks.
    const juce::Rectangle<int> other = inked(static_cast<SDrawBase::eAlignment>(3), "Cue");
    for (const auto& r : {left, right, centre, other})
    {
        ASSERT_FALSE(r.isEmpty());
        EXPECT_TRUE(SDraw::JuceRect(box).contains(r)) << r.toString();
        // Centred vertically: as much room above the glyphs as below them, within a pixel or two.
        EXPECT_NEAR(r.getY() - 20, 40 - r.getBottom(), 3) << r.toString();
    }
    // The box runs from 10 to 110: the ink has to begin within 4 pixels of the left edge, end
    // within 4 of the right one, or have its middle near (10 + 110) / 2 = 60.
    EXPECT_LT(left.getX(), 14);
    EXPECT_GT(right.getRight(), 106);
    EXPECT_NEAR(centre.getCentreX(), 60, 3);
    EXPECT_EQ(other, left);

    // Bold ink is heavier; a text too long for its box is cut with an ellipsis, not spilled.
    Canvas plain, bold;
    plain.draw.DrawText(SString("Cue"), box, SColor(1, 1, 1, 1), 12, SDrawBase::kAlignLeft, false);
    bold.draw.DrawText(SString("Cue"), box, SColor(1, 1, 1, 1), 12, SDrawBase::kAlignLeft, true);
    EXPECT_GT(bold.Count(SDraw::JuceRect(box)), plain.Count(SDraw::JuceRect(box)));
    Canvas longText;
    longText.draw.DrawText(SString("A long cue name that cannot fit in this box at all"), SRect(10, 20, 60, 40),
                           SColor(1, 1, 1, 1), 10, SDrawBase::kAlignLeft, false);
    EXPECT_TRUE(juce::Rectangle<int>(10, 20, 50, 20).contains(longText.Inked()));
    // The box ends at column 60. Ink beyond 50 shows that the text was shortened to fill the box
    // and not dropped.
    EXPECT_GT(longText.Inked().getRight(), 50);
}

TEST(SDraw, LinesCoverTheirOwnRowsAndColumns)
{
    Canvas c;
    c.draw.Line(10, 5, 50, 5, kRed);
    // The end point is not covered: from 10 to 50 the line takes columns 10 to 49, 40 pixels in
    // one row.
    EXPECT_EQ(c.Inked(), juce::Rectangle<int>(10, 5, 40, 1));
    EXPECT_EQ(c.At(10, 5), juce::Colours::red);
    EXPECT_EQ(c.At(49, 5), juce::Colours::red);

    Canvas v;
    // Drawn upwards, yet it covers the same rows 10 to 59 as a line drawn downwards would: the
    // larger coordinate is the one left out, whichever end comes first.
    v.draw.LineWithPoints(SPoint(20, 60), SPoint(20, 10), kGreen);
    EXPECT_EQ(v.Inked(), juce::Rectangle<int>(20, 10, 1, 50));

    Canvas d;
    d.draw.Line(0, 0, 40, 40, kBlue);
    // The diagonal may be smoothed, so its middle only has to be nearly full blue, while a pixel
    // well off the line stays paper.
    EXPECT_GT(d.At(20, 20).getBlue(), 200);
    EXPECT_EQ(d.At(30, 10), kPaper);
}

TEST(SDraw, TheDashedLineIsBrightAndDashedThreeThreeFourFour)
{
    Canvas c;
    c.draw.XORLine(0, 10, 28, 10);
    EXPECT_EQ(c.CurrentColour(), kBrightTextColor);
    std::string row;
    for (int x = 0; x < 28; ++x)
        row += c.At(x, 10) == kBrightTextColor ? '#' : c.At(x, 10) == kPaper ? '.' : '?';
    // One round of dashes is 3 + 3 + 4 + 4 = 14 pixels, so 28 pixels show it twice and prove that
    // it repeats.
    EXPECT_EQ(row, "###...####....###...####....");
    EXPECT_EQ(c.Count({0, 9, 28, 1}) + c.Count({0, 11, 28, 1}), 0);

    Canvas v;
    v.draw.XORLine(5, 0, 5, 14);
    EXPECT_EQ(v.Inked(), juce::Rectangle<int>(5, 0, 1, 10));   // 3 on, 3 off, 4 on, then 4 off
}

TEST(SDraw, PixelsTrianglesAndDiamonds)
{
    Canvas c;
    c.draw.Pixel(3, 4, kRed);
    c.draw.Pixel(SPoint(7, 8), kGreen);
    EXPECT_EQ(c.At(3, 4), juce::Colours::red);
    EXPECT_EQ(c.At(7, 8), juce::Colour(0xff00ff00));
    EXPECT_EQ(c.Count({0, 0, 120, 80}), 2);

    Canvas t;
    t.draw.DrawTriangle(SPoint(10, 10), SPoint(50, 10), SPoint(10, 50), kRed);
    // The slanted side runs along x + y = 60: (15, 15) with a sum of 30 is inside and (45, 45)
    // with 90 is outside.
    EXPECT_EQ(t.At(15, 15), juce::Colours::red);
    EXPECT_EQ(t.At(45, 45), kPaper);
    t.draw.DrawTriangleOutline(SPoint(60, 10), SPoint(110, 10), SPoint(60, 60), kGreen);
    EXPECT_EQ(t.At(70, 20), kPaper);
    EXPECT_GT(t.At(80, 10).getGreen(), 0);

    // Radius r reaches r + 1 up, right and down but only r to the left.
    Canvas d;
    d.draw.DrawDiamondSolid(SPoint(40, 40), 10, kBlue);
    const juce::Rectangle<int> box = d.Inked();
    // With the centre at 40 and a radius of 10, the left is 40 - 10 = 30 and the top 40 - 11 = 29.
    // Right and bottom are the exclusive edges at 40 + 11 = 51.
    EXPECT_EQ(box.getX(), 30);
    EXPECT_EQ(box.getY(), 29);
    EXPECT_EQ(box.getRight(), 51);
    EXPECT_EQ(box.getBottom(), 51);
    Canvas zero;
    // With radius 0 the left point is the centre itself and the other three are one pixel away, so
    // the ink stays in column 40, rows 39 and 40, but does not vanish.
    zero.draw.DrawDiamondSolid(SPoint(40, 40), 0, kBlue);
    EXPECT_TRUE(juce::Rectangle<int>(40, 39, 1, 2).contains(zero.Inked())) << zero.Inked().toString();
    EXPECT_FALSE(zero.Inked().isEmpty());
}

TEST(SDraw, PatternIsAFourPixelCheckerboardFromTheOrigin)
{
    Canvas c;
    c.draw.DrawPatternRect(SRect(10, 10, 26, 22), kRed, kBlue);
    struct Case
    {
        int x, y;
        juce::Colour expected;
    };
    // The squares count from the rectangle's own corner, not the picture's: a pixel is red when (x
    // - 10) / 4 + (y - 10) / 4, in whole numbers, is even. (25, 21) gives 3 + 2 = 5 and is blue,
    // (21, 21) gives 2 + 2 = 4 and is red, and column 26 is already outside.
    const Case cases[] = {{10, 10, juce::Colours::red},  {13, 13, juce::Colours::red},  {14, 10, juce::Colours::blue},
                          {10, 14, juce::Colours::blue}, {14, 14, juce::Colours::red},  {18, 10, juce::Colours::red},
                          {25, 21, juce::Colours::blue}, {21, 21, juce::Colours::red}, {26, 10, kPaper}};
    for (const Case& k : cases)
        EXPECT_EQ(c.At(k.x, k.y), k.expected) << k.x << "," << k.y;
    EXPECT_EQ(c.Inked(), juce::Rectangle<int>(10, 10, 16, 12));
}

TEST(SDraw, FocusCallsAreNoOps)
{
    Canvas c;
    // The lock has to report success, so that a caller that draws only when it got the lock goes
    // on, and none of the three calls may leave a mark on the picture.
    EXPECT_TRUE(c.draw.LockFocus());
    c.draw.UnlockFocus();
    c.draw.FlushGraphics();
    EXPECT_TRUE(c.Inked().isEmpty());
}
} // namespace
