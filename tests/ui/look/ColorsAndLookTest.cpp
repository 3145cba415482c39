/*
 * Checks the program's colours at two levels: the values held by the SColorMgr palette, and the
 * pixels that controls show when drawn with SLookAndFeel. The palette is one shared object that
 * Get hands out and BuildColors fills, so the tests call Destroy first to start from a known
 * state. Contrast and ToolkitContrast measure how well texts can be read. Paint draws a control
 * into an image without a window, and the drawing tests then probe single pixels or small areas. A
 * look is a local object in each test and has to be detached from the toolkit or the controls
 * before the test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui/look/SColorMgr.h"
#include "ui/look/SLookAndFeel.h"

namespace
{
TEST(SColorMgr, WhiteUntilBuiltThenTheScheme)
{
    // An earlier test may have left a built palette behind, which would make the checks for white
    // fail.
    SColorMgr::Destroy();
    SColorMgr& before = SColorMgr::Get();
    EXPECT_EQ(before.m_Playhead, SColor(1, 1, 1, 1));
    EXPECT_EQ(before.GetTrackColor(4), SColor(1, 1, 1, 1));
    // The palette is filled in place. References from Get, such as before and p, hold until
    // Destroy and must not be used after it.
    before.BuildColors();
    const SColorMgr& p = SColorMgr::Get();
    EXPECT_EQ(p.m_ElementFill, SColor(0.027f, 0.275f, 0.467f, 1.0f));
    EXPECT_EQ(p.m_RangeHighlight, SColor(0.2f, 0.302f, 0.396f, 0.5f));
    EXPECT_EQ(p.m_BlockWindowOutline, SColor(0.027f, 0.275f, 0.467f, 1.0f));

    const SColor red(0.843f, 0.071f, 0.071f, 1.0f), green(0.404f, 0.678f, 0.278f, 1.0f), cyan(0.21f, 0.761f, 0.812f, 1.0f);
    struct Case
    {
        long index;
        SColor expected;
    };
    // The colours repeat in threes, so 8 gives cyan again (8 % 3 = 2). Index 100 shows that this
    // is no endless cycle: 100 % 3 = 1 would be green, yet red is expected, because an index out
    // of range falls back to the first colour, as −1 does.
    const Case cases[] = {{0, red}, {1, green}, {2, cyan}, {3, red}, {8, cyan}, {9, red}, {100, red}, {-1, red}};
    for (const Case& c : cases)
        EXPECT_EQ(p.GetTrackColor(c.index), c.expected) << c.index;
    EXPECT_EQ(&p.GetTrackColor(-1), &p.GetTrackColor(0));
    SColorMgr::Destroy();
    EXPECT_EQ(SColorMgr::Get().m_ElementFill, SColor(1, 1, 1, 1)); // a new palette is white again
}

/** The contrast ratio of two opaque colours, as the web's accessibility guidelines define it. */
double Contrast(const SColor& a, const SColor& b)
{
    // Undoes the screen's gamma for one channel in 0 to 1, since luminance has to be summed from
    // linear light. Very dark values use the straight part of the curve.
    const auto linear = [](float c) {
        return c <= 0.03928f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto luminance = [&](const SColor& c) {
        return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
    };
    // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21, the
    // largest ratio. Dividing the larger by the smaller makes the order of the arguments
    // irrelevant.
    const double x = luminance(a) + 0.05;
    const double y = luminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

TEST(SColorMgr, TheLanesTextsCanBeReadOnTheirFills)
{
    SColorMgr::Destroy();
    SColorMgr::Get().BuildColors();
    const SColorMgr& p = SColorMgr::Get();
    struct Pair
    {
        const char* what;
        SColor text;
        SColor fill;
    };
    const Pair pairs[] = {
        {"an element's name", p.m_ElementText, p.m_ElementFill},
        {"a selected element's name", p.m_ElementTextAlt, p.m_ElementFill},
        {"a mix's name", p.m_MixText, p.m_MixFill},
        {"a selected mix's name", p.m_MixTextSelected, p.m_MixFill},
    };
    for (const Pair& pair : pairs)
        EXPECT_GE(Contrast(pair.text, pair.fill), 4.5) << pair.what;
    SColorMgr::Destroy();
}

/** The contrast ratio of two toolkit colours (opaque), as Contrast. */
double ToolkitContrast(juce::Colour a, juce::Colour b)
{
    // Alpha is set to 1 and not taken over, so the result means something only for colours that
    // are opaque to begin with.
    return Contrast(SColor(a.getFloatRed(), a.getFloatGreen(), a.getFloatBlue(), 1.0f),
                    SColor(b.getFloatRed(), b.getFloatGreen(), b.getFloatBlue(), 1.0f));
}

TEST(SColorMgr, EveryTextOfTheSchemeStandsOutOfItsBackgroundAtLeastFourAndAHalfToOne)
{
    SLookAndFeel look;
    // The look becomes the default before SetLookAndFeelColors runs, as that call is given no look
    // to work on. The colours are then read back from this same object.
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    SetLookAndFeelColors();
    const auto colour = [&look](int id) { return look.findColour(id); };
    struct Pair
    {
        const char* what;
        juce::Colour text;
        juce::Colour background;
    };
    // The texts as the look and the panels draw them, on what they are drawn on.
    const Pair pairs[] = {
        {"a panel's label", colour(juce::Label::textColourId), kBackgroundColor},
        {"a table's normal row", kTextColor, kBackgroundColor},
        {"a table's dark row", kTextColor, kTableDarkRowColor},
        {"a table's selected row", kBrightTextColor, kTableSelectedColor},
        {"a list's row", kTextColor, colour(juce::ListBox::backgroundColourId)},
        {"a tick box's text", colour(juce::ToggleButton::textColourId), kBackgroundColor},
        {"a combo box's text", colour(juce::ComboBox::textColourId), colour(juce::ComboBox::backgroundColourId)},
        {"a menu item", colour(juce::PopupMenu::textColourId), colour(juce::PopupMenu::backgroundColourId)},
        {"a button's text", colour(juce::TextButton::textColourOffId), colour(juce::TextButton::buttonColourId)},
        {"a tab's name", colour(juce::TabbedButtonBar::tabTextColourId),
         colour(juce::TabbedComponent::backgroundColourId)},
        {"the front tab's name", colour(juce::TabbedButtonBar::frontTextColourId),
         colour(juce::TabbedComponent::backgroundColourId)},
        {"a tip", colour(juce::TooltipWindow::textColourId), colour(juce::TooltipWindow::backgroundColourId)},
        {"a text field", colour(juce::TextEditor::textColourId), colour(juce::TextEditor::backgroundColourId)},
        {"a link", colour(juce::HyperlinkButton::textColourId), kBackgroundColor},
        {"a link in a table's dark row", kHyperlinkColor, kTableDarkRowColor},
    };
    // A failure names the pair and prints both colours in hex without alpha, enough to see which
    // of the two to adjust.
    for (const Pair& pair : pairs)
        EXPECT_GE(ToolkitContrast(pair.text, pair.background), 4.5)
            << pair.what << ": " << pair.text.toDisplayString(false) << " on " << pair.background.toDisplayString(false);
    // The toolkit refers to the default look without owning it, so the default is reset before the
    // local look is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

/** Paints a component on a known background and returns the picture. */
juce::Image Paint(juce::Component& c, juce::Colour background = juce::Colour(0xff102030))
{
    // The component needs its size before the call, because the image is made to match. Filling
    // with an opaque background lets a caller tell an untouched pixel, which still equals that
    // background, from a painted one. Passing true draws the component at full opacity whatever
    // alpha it has itself.
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(background);
    c.paintEntireComponent(g, true);
    return image;
}

/** Whether two colours differ by no more than the rounding of a blend in any channel. */
bool ColorsAndLookClose(juce::Colour a, juce::Colour b)
{
    // The channels are widened to int before the subtraction, so a difference may be negative and
    // does not wrap. Alpha must match exactly.
    return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2 &&
           std::abs(a.getBlue() - b.getBlue()) <= 2 && a.getAlpha() == b.getAlpha();
}

/** The brightest pixel of an area: where a text's strokes cover whole pixels, its colour. */
juce::Colour ColorsAndLookBrightest(const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts from the area's first pixel and replaces it only by a brighter one. This finds a
    // text's colour only where the text is lighter than its ground; stroke edges are blends with
    // the ground and so stay darker than the full colour.
    juce::Colour brightest = image.getPixelAt(area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getBrightness() > brightest.getBrightness())
                brightest = image.getPixelAt(x, y);
    return brightest;
}

// The toolkit's own controls, drawn with the program's look, show the scheme's colours: a combo
// box's field and text, a text field, a list, a scroll bar's thumb, and a picture button that
// is on lets what lies under it show through.
TEST(SLookAndFeel, TheToolkitsControlsAreDrawnInTheSchemesColours)
{
    SLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    SetLookAndFeelColors();
    const juce::Colour under(0xff102030);

    juce::ComboBox box;
    box.addItem("Alphabet Soup", 1);
    box.setSelectedId(1, juce::dontSendNotification);
    box.setSize(200, 24);
    const juce::Image boxShown = Paint(box, under);
    EXPECT_EQ(boxShown.getPixelAt(3, 12), juce::Colour(0xff333333)) << "the field, left of the text";
    // The field is 0x33 in each channel and the text 0x9c, so the brightest pixel belongs to the
    // text. A small tolerance is allowed because the strokes are blended onto the field.
    EXPECT_TRUE(ColorsAndLookClose(ColorsAndLookBrightest(boxShown, {4, 4, 120, 16}), juce::Colour(0xff9c9c9c)))
        << ColorsAndLookBrightest(boxShown, {4, 4, 120, 16}).toDisplayString(true);

    juce::TextEditor field;
    field.setSize(100, 24);
    EXPECT_EQ(Paint(field, under).getPixelAt(50, 12), juce::Colour(0xffcdcdcd));

    juce::ListBox list;
    list.setSize(100, 60);
    EXPECT_EQ(Paint(list, under).getPixelAt(50, 30), juce::Colour(0xff282828)) << "a list, as the panels' background";

    juce::ScrollBar bar(true);
    bar.setRangeLimits(0.0, 100.0);
    // A quarter of the range is visible, so on a bar 200 px long the thumb takes up about the top
    // 50 px. That puts y 25 inside it and y 150 well below it.
    bar.setCurrentRange(0.0, 25.0);
    bar.setSize(14, 200);
    const juce::Image barShown = Paint(bar, under);
    EXPECT_EQ(barShown.getPixelAt(7, 25), juce::Colour(0xff3f3f3f)) << "inside the thumb";
    EXPECT_EQ(barShown.getPixelAt(7, 150), under) << "the track below the thumb is not filled";

    // The button is given no pictures, so any colour other than the one beneath at its centre
    // would come from a background drawn for the on state.
    juce::DrawableButton picture("picture", juce::DrawableButton::ImageFitted);
    picture.setClickingTogglesState(true);
    picture.setToggleState(true, juce::dontSendNotification);
    picture.setSize(40, 40);
    EXPECT_EQ(Paint(picture, under).getPixelAt(20, 20), under);

    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST(SLookAndFeel, ButtonsAndTickBoxes)
{
    SLookAndFeel look;
    // The look is set on the controls themselves here, so the toolkit's default stays as it is.
    // Red is far from the painted ground, which makes a drawn background easy to detect.
    juce::TextButton button; // no text: only the background is drawn
    button.setLookAndFeel(&look);
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::red);

    struct Case
    {
        int w, h;
        bool drawsBackground;
    };
    // A button only 1 px wide or high gets no background. Integer division keeps the probe inside
    // even then: for 1 × 20 it is pixel (0, 10), for 20 × 1 it is (10, 0).
    for (const Case c : {Case{1, 20, false}, Case{20, 1, false}, Case{40, 20, true}})
    {
        button.setSize(c.w, c.h);
        const juce::Image image = Paint(button);
        const juce::Colour centre = image.getPixelAt(c.w / 2, c.h / 2);
        EXPECT_EQ(centre != juce::Colour(0xff102030), c.drawsBackground) << c.w << "x" << c.h;
    }

    // Corners are rounded except where the button is connected to a neighbour.
    button.setSize(40, 20);
    // Pixel (0, 0) lies outside a rounded corner and keeps the ground colour. Connecting the left
    // edge squares that corner, so the pixel is filled, while (39, 0) at the free right end stays
    // rounded.
    const juce::Image rounded = Paint(button);
    button.setConnectedEdges(juce::Button::ConnectedOnLeft);
    const juce::Image connected = Paint(button);
    EXPECT_EQ(rounded.getPixelAt(0, 0), juce::Colour(0xff102030));
    EXPECT_NE(connected.getPixelAt(0, 0), juce::Colour(0xff102030));
    EXPECT_EQ(connected.getPixelAt(39, 0), juce::Colour(0xff102030));

    juce::ToggleButton toggle("Option");
    toggle.setLookAndFeel(&look);
    toggle.setSize(120, 40);
    toggle.setToggleState(true, juce::dontSendNotification);
    const juce::Image on = Paint(toggle);
    toggle.setEnabled(false);
    const juce::Image disabled = Paint(toggle);
    // The tick box is 16.5 px wide at x 4 (font 15, not 30); the tick is blue, grey when disabled.
    bool blue = false, grey = false;
    // The box ends at 4 + 16.5 = 20.5, so columns 4 to 20 cover it, and the rows are the 20 around
    // the middle of the 40 px height.
    for (int x = 4; x < 21; ++x)
        for (int y = 10; y < 30; ++y)
        {
            const juce::Colour a = on.getPixelAt(x, y), b = disabled.getPixelAt(x, y);
            // One matching pixel anywhere is enough. The ground (16, 32, 48) passes neither test:
            // its blue is far below 200, and its red and blue differ by 32, too much to count as
            // grey.
            blue |= a.getBlue() > 200 && a.getRed() < 60;
            grey |= std::abs(b.getRed() - b.getBlue()) < 8 && b.getRed() > 90;
        }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(grey);
    // Both controls let go of the look before it is destroyed at the end of the test.
    toggle.setLookAndFeel(nullptr);
    button.setLookAndFeel(nullptr);
}

TEST(SLookAndFeel, TableHeader)
{
    SLookAndFeel look;
    juce::TableHeaderComponent header;
    header.setLookAndFeel(&look);
    header.addColumn("Name", 1, 100);
    header.addColumn("Len", 2, 6);
    // The width is the sum of both columns, 100 + 6, so the narrow sorted column lies fully inside
    // the picture and is really drawn.
    header.setSize(106, 20);
    header.setSortColumnId(2, true); // a sorted column narrower than 8 px: no text, no arrow, no crash
    const juce::Image image = Paint(header);
    // Row 19 is the last of the 20. Only its being darker than the ground is checked, so the
    // line's exact colour may change without breaking the test.
    EXPECT_EQ(image.getPixelAt(50, 19).getBrightness() < juce::Colour(0xff102030).getBrightness(), true); // bottom line
    EXPECT_EQ(image.getPixelAt(50, 2), juce::Colour(0xff102030)); // no background of its own
    header.setLookAndFeel(nullptr);
}
} // namespace
