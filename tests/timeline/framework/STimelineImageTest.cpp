// Timeline pictures looked up by name in a pictures folder that holds only the PNG, only the
// SVG, both or neither; drawn fitted and centred.

#include <gtest/gtest.h>

#include "support/TempTree.h"
#include "timeline/framework/STimelineImage.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SImage.h"

namespace
{
/** A pictures folder of its own for one test; every message box is recorded and answered. */
class PictureFolder
{
public:
    // The folder has to be in place before a picture is looked up, so each test declares its
    // PictureFolder first.
    PictureFolder()
    {
        SImage::SetImageFolder(juce::File(m_Tree.Path()));
        // The lambda keeps the address of this object, which is why the class can't be copied and
        // why the destructor takes the lambda out again.
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Boxes.push_back(box.GetMessageText());
            return 1;
        });
    }
    // The body runs before m_Boxes and m_Tree are destroyed, so the answerer that writes to
    // m_Boxes is gone while both still exist. The image folder, which is shared by the whole
    // program, goes back to an empty path for the tests that follow.
    ~PictureFolder()
    {
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::Destroy();
        SImage::Destroy();
        SImage::SetImageFolder(juce::File());
    }
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    /** A square PNG of one colour. */
    void Png(const std::string& name, int size, juce::Colour colour) const
    {
        juce::Image image(juce::Image::ARGB, size, size, true);
        image.clear(image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream(image, out);
        // The length is passed along because PNG data contains zero bytes, and a string made from
        // the pointer alone would end at the first of them.
        m_Tree.Write(name + ".png", std::string(static_cast<const char*>(out.getData()), out.getDataSize()));
    }
    // Width and height are text so that a fraction such as 12.7 reaches the file as written. The
    // view box repeats them and the rectangle fills it, so the whole picture carries ink.
    void Svg(const std::string& name, const std::string& width, const std::string& height, const char* colour) const
    {
        m_Tree.Write(name + ".svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" +
                                        height + "\" viewBox=\"0 0 " + width + " " + height + "\"><rect width=\"" +
                                        width + "\" height=\"" + height + "\" fill=\"" + colour + "\"/></svg>");
    }
    juce::String Path(const std::string& file) const { return juce::String(m_Tree.Path(file)); }

    // The message texts in the order the boxes came up, added up over the whole test.
    std::vector<juce::String> m_Boxes;

private:
    TempTree m_Tree;
};

TEST(STimelineImage, TheSvgWhenPresentElseThePng)
{
    PictureFolder folder;
    folder.Png("OnlyPng", 16, juce::Colours::red);
    folder.Svg("OnlySvg", "12.7", "9.2", "#00ff00");
    // The two pictures named Both differ in size, so a result of 30 × 10 rather than 16 × 16 shows
    // that the SVG was taken.
    folder.Png("Both", 16, juce::Colours::red);
    folder.Svg("Both", "30", "10", "#0000ff");

    struct Case
    {
        const char* name;
        bool found, drawable, bitmap;
        long width, height;
    };
    const Case cases[] = {{"OnlyPng", true, false, true, 16, 16},
                          {"OnlySvg", true, true, false, 12, 9},   // the bounds, truncated
                          {"Both", true, true, false, 30, 10},
                          {"Neither", false, false, false, 0, 0}};
    for (const Case& c : cases)
    {
        // Each case needs a new image: a failed look-up keeps the earlier picture, so a shared one
        // would still show 30 × 10 for Neither.
        STimelineImage image;
        EXPECT_EQ(image.SetImage(c.name), c.found) << c.name;
        EXPECT_EQ(image.HasDrawable(), c.drawable) << c.name;
        EXPECT_EQ(image.HasBitmap(), c.bitmap) << c.name;
        EXPECT_EQ(image.GetWidth(), c.width) << c.name;
        EXPECT_EQ(image.GetHeight(), c.height) << c.name;
        EXPECT_EQ(image.GetSize().Left(), 0);
    }
    // Only the missing PNG is reported; a missing SVG is looked for quietly.
    ASSERT_EQ(folder.m_Boxes.size(), 1u);
    EXPECT_EQ(folder.m_Boxes[0], "Error: Image " + folder.Path("Neither.png") + " missing!");

    // A failed look-up keeps the picture the image had.
    STimelineImage kept("OnlyPng");
    EXPECT_FALSE(kept.SetImage("Neither"));
    EXPECT_TRUE(kept.HasBitmap());
    EXPECT_EQ(kept.GetWidth(), 16);
    // The same missing name is reported again on its second look-up, taking the count from 1 to 2.
    EXPECT_EQ(folder.m_Boxes.size(), 2u);
}

/** Which columns of row y carry ink over a black picture, as a string of '#' and '.'. */
std::string TimelineImageRow(const juce::Image& image, int y)
{
    std::string row;
    // Only exact black counts as empty, so the picture must be filled with opaque black first; a
    // transparent pixel would read as ink.
    for (int x = 0; x < image.getWidth(); ++x)
        row += image.getPixelAt(x, y) == juce::Colours::black ? '.' : '#';
    return row;
}

TEST(STimelineImage, DrawnFittedAndCentred)
{
    PictureFolder folder;
    folder.Png("Square", 16, juce::Colours::red);
    folder.Svg("Vector", "16", "16", "#ff0000");
    for (const char* name : {"Square", "Vector"})
    {
        const STimelineImage image(name);
        juce::Image picture(juce::Image::ARGB, 40, 24, true);
        {
            // The inner scope ends the graphics context before the pixels are read.
            juce::Graphics g(picture);
            g.fillAll(juce::Colours::black);
            const SDraw draw(g);
            image.Draw(draw, SRect(4, 2, 36, 22));   // 32 × 20: the square becomes 20 × 20, 6 px in
        }
        // The height limits the fit: 20 / 16 = 1.25 makes the square 20 wide, and it starts at 4 +
        // (32 - 20) / 2 = 10, so columns 10 to 29 carry ink.
        EXPECT_EQ(TimelineImageRow(picture, 12), std::string(10, '.') + std::string(20, '#') + std::string(10, '.')) << name;
        // Rows 2 and 21 are the first and last inside the rectangle, rows 1 and 22 the nearest
        // outside it, as the bottom edge 22 is exclusive.
        EXPECT_EQ(TimelineImageRow(picture, 1), std::string(40, '.')) << name;
        EXPECT_EQ(TimelineImageRow(picture, 2).substr(10, 20), std::string(20, '#')) << name;
        EXPECT_EQ(TimelineImageRow(picture, 21).substr(10, 20), std::string(20, '#')) << name;
        EXPECT_EQ(TimelineImageRow(picture, 22), std::string(40, '.')) << name;
    }
    EXPECT_TRUE(folder.m_Boxes.empty());
}

TEST(STimelineImage, PurgingFreesTheDrawableOnly)
{
    PictureFolder folder;
    folder.Svg("Vector", "16", "8", "#ff0000");
    STimelineImage image("Vector");
    ASSERT_TRUE(image.HasDrawable());
    image.StaticPurge();
    EXPECT_FALSE(image.HasDrawable());
    // The size outlives the drawable; unequal sides would show up a swap of width and height.
    EXPECT_EQ(image.GetWidth(), 16);
    EXPECT_EQ(image.GetHeight(), 8);

    // With no picture left, drawing draws nothing.
    juce::Image picture(juce::Image::ARGB, 20, 20, true);
    juce::Graphics g(picture);
    g.fillAll(juce::Colours::black);
    const SDraw draw(g);
    // Vector.svg is still in the folder, yet drawing after the purge doesn't load it again.
    image.Draw(draw, SRect(0, 0, 20, 20));
    // An image that was never given a name has to leave the picture black too.
    STimelineImage().Draw(draw, SRect(0, 0, 20, 20));
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(TimelineImageRow(picture, y), std::string(20, '.'));
}
} // namespace
