// Texts of the panels that must be read whole: the bin's Length column and the markers
// panel's two hints, in the real window at its least size and larger, each text measured
// with its font against the room it is drawn in; the bin's rows and the hints read from a
// picture of the window against their backgrounds.

#include "mainwindow/BinFixture.h"

#include <algorithm>

#include "foundation/time/STimeParser.h"
#include "mainwindow/bin/SBinTableComponent.h"
#include "mainwindow/markers/SMarkersComponent.h"
#include "ui/look/SColorMgr.h"
#include "support/TextContrast.h"

namespace
{
/**
    Whether a label shows its whole text at its font, unsquashed: laid out as the look draws a
    label (its border, as many lines as its height holds), nothing is cut or left out.
*/
::testing::AssertionResult ShowsWholeText(juce::Label& label)
{
    juce::LookAndFeel& look = label.getLookAndFeel();
    // The look is asked for the font and border, not the label, because a look may draw a label
    // with others than those the label holds.
    const juce::Font font = look.getLabelFont(label);
    const juce::Rectangle<int> area = look.getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
    // Whole lines that fit the height, never fewer than one: an area 30 px high with a 14 px font
    // gives 30 / 14 = 2.14, cut to 2. An area lower than one line still gets one, so the text is
    // laid out and compared.
    const int lines = std::max(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight()));
    juce::GlyphArrangement glyphs;
    // The last argument is the least horizontal scale. At 1.0 the glyphs may not be squeezed, so
    // text with too little room loses characters or gets an ellipsis, which the comparison below
    // then sees.
    glyphs.addFittedText(font, label.getText(), static_cast<float>(area.getX()), static_cast<float>(area.getY()),
                         static_cast<float>(area.getWidth()), static_cast<float>(area.getHeight()),
                         label.getJustificationType(), lines, 1.0f);
    juce::String shown;
    // Collects the glyphs that were really laid out. Whitespace is skipped since a line break can
    // swallow a space without any loss to the reader.
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (!glyphs.getGlyph(i).isWhitespace())
            shown << juce::String::charToString(glyphs.getGlyph(i).getCharacter());
    // Only plain spaces are taken out here, so the comparison expects label texts without tabs or
    // line breaks.
    const juce::String whole = label.getText().removeCharacters(" ");
    // The box spans all glyphs (-1 means up to the last). It catches text that kept every
    // character but runs past the right edge; half a pixel is allowed for fractional glyph
    // positions.
    const juce::Rectangle<float> inked = glyphs.getBoundingBox(0, -1, true);
    if (shown != whole || inked.getRight() > static_cast<float>(area.getRight()) + 0.5f)
        return ::testing::AssertionFailure()
               << "\"" << label.getText() << "\" (" << font.getStringWidthFloat(label.getText()) << " px) in "
               << area.getWidth() << " x " << area.getHeight() << " px, " << lines << " line(s), shows \"" << shown
               << "\"";
    return ::testing::AssertionSuccess();
}

// Adds the overlap check to the bin's fixture: ShowsWholeText lays a label out on its own and
// cannot notice a sibling covering it.
class PanelTextsFitTest : public BinWindowTest
{
protected:
    /** No other child of the markers panel is laid over its hints. */
    static void ExpectNothingOver(SMarkersComponent& markers, const juce::String& where)
    {
        for (juce::Label* hint : {&markers.GetHintLabel(), &markers.GetAutoShowLabel()})
            for (juce::Component* child : markers.getChildren())
            {
                // The other hint is a child too, so the hints are also checked against each other.
                // Hidden children cover nothing and are passed over.
                if (child != hint && child->isVisible())
                {
                    // Both bounds are in the panel's coordinates and compare directly. Rectangles
                    // that merely share an edge do not intersect, so a button may sit flush
                    // against a hint.
                    EXPECT_FALSE(child->getBounds().intersects(hint->getBounds()))
                        << where << ": " << child->getName() << " over \"" << hint->getText() << "\"";
                }
            }
    }
};
} // namespace

TEST_F(PanelTextsFitTest, TheBinsLengthsAndTheMarkersHintsFitAtEverySizeOfTheWindow)
{
    SMasterWindow& window = Start(1100, 700, true);
    window.Initialize();
    std::vector<SSoundFile*> files;
    for (int i : {0, 2})
        files.push_back(ImportTone(i));
    // The cue joins the two imported tones, which gives the bin the three rows asserted below.
    ASSERT_NE(OpenCueForBin(road::kNightDriveId), nullptr);

    struct Size
    {
        int width, height;
        // Goes into the names of the saved pictures, so it has to differ from size to size.
        const char* picture;
    };
    // The least and default size, the narrow layout's widest, the wide layout, a large screen.
    const Size sizes[] = {{1100, 700, "1100x700"}, {1429, 800, "1429x800"}, {1430, 800, "1430x800"},
                          {1600, 1000, "1600x1000"}};
    for (const Size& size : sizes)
    {
        window.setSize(size.width, size.height);
        Flush();
        const juce::String where = juce::String(size.width) + " x " + juce::String(size.height);

        // Every length the bin lists, and the longest it can list, at the cell's font within its margins.
        window.ShowBin();
        Flush();
        SBinTableComponent& bin = window.GetBin()->GetTable();
        ASSERT_GE(bin.getNumRows(), 3) << where;
        const juce::Font cellFont(SBinTableComponent::kCellFontHeight);
        // The header is asked by column id, not by position: 3 is the Length column, 2 the names.
        const int column = bin.GetTable().getHeader().getColumnWidth(3);
        juce::StringArray lengths;
        for (int row = 0; row < bin.getNumRows(); ++row)
            lengths.add(STimeParser::GetString(bin.GetFiles()[static_cast<size_t>(row)]->GetFileLength(),
                                               eTimeParserConvActualFrameRate, true, false)
                            .GetJuceString());
        // The long sample is 99 h 58 min 58.9 s, or 359938.9 s, formatted with the same arguments
        // as the rows so that both have the same shape.
        lengths.add(STimeParser::GetString(STime(99.0 * 3600.0 + 58.0 * 60.0 + 58.9), eTimeParserConvActualFrameRate,
                                           true, false)
                        .GetJuceString());
        for (const juce::String& length : lengths)
            EXPECT_LE(cellFont.getStringWidthFloat(length), static_cast<float>(column - 2))
                << where << ": \"" << length << "\" in the Length column of " << column << " px";
        // Guards the other side of the bargain: the Length column may not gain its width by
        // squeezing the names below 50 px.
        EXPECT_GE(bin.GetTable().getHeader().getColumnWidth(2), 50) << where << ": the names keep their room";
        // The file name is a temporary string that lives until the end of this statement; its raw
        // pointer must not be kept in a variable for later.
        Save(window.createComponentSnapshot(window.getLocalArea(&bin, bin.getLocalBounds())),
             ("bin_lengths_" + juce::String(size.picture) + ".png").toRawUTF8());

        // The markers panel's two hints.
        window.GetPanelLayout().Show(kPanelMarkers);
        Flush();
        SMarkersComponent& markers = *window.GetMarkers();
        ASSERT_TRUE(markers.isShowing()) << where;
        EXPECT_TRUE(ShowsWholeText(markers.GetHintLabel())) << where << ", panel " << markers.getWidth() << " px";
        EXPECT_TRUE(ShowsWholeText(markers.GetAutoShowLabel())) << where << ", panel " << markers.getWidth() << " px";
        ExpectNothingOver(markers, where);
        Save(window.createComponentSnapshot(window.getLocalArea(&markers, markers.getLocalBounds())),
             ("markers_hints_" + juce::String(size.picture) + ".png").toRawUTF8());
        // Closed again so that the next size measures the bin without this panel open.
        window.GetPanelLayout().Hide(kPanelMarkers);
        Flush();
    }

    // A panel the user has widened holds each hint on one line, where the buttons are.
    window.GetPanelLayout().Show(kPanelMarkers);
    Flush();
    SMarkersComponent& markers = *window.GetMarkers();
    for (const int width : {348, 480, 560, 900})
    {
        // Sizes the panel directly, past the window's layout. setSize runs the panel's own layout
        // before it returns, so the checks can follow without a Flush.
        markers.setSize(width, 500);
        const juce::String where = "panel " + juce::String(width) + " px";
        EXPECT_TRUE(ShowsWholeText(markers.GetHintLabel())) << where;
        EXPECT_TRUE(ShowsWholeText(markers.GetAutoShowLabel())) << where;
        ExpectNothingOver(markers, where);
        // Exact heights are asked only at the widest size; at the narrower ones it is enough that
        // the whole text shows.
        if (width == 900)
        {
            EXPECT_EQ(markers.GetHintLabel().getHeight(), 14) << "one line";
            EXPECT_EQ(markers.GetAutoShowLabel().getHeight(), 18) << "one line";
        }
    }
}

TEST_F(PanelTextsFitTest, TheBinsRowsAndTheMarkersHintsStandOutOfTheirBackgroundAtLeastFourAndAHalfToOne)
{
    SMasterWindow& window = Start(1100, 700, true);
    window.Initialize();
    for (int i : {0, 2})
        ImportTone(i);
    ASSERT_NE(OpenCueForBin(road::kNightDriveId), nullptr);
    window.ShowBin();
    Flush();
    SBinTableComponent& bin = window.GetBin()->GetTable();
    ASSERT_GE(bin.getNumRows(), 3);
    // Selected before the picture is taken, so one picture holds all three row looks: dark (0),
    // normal (1) and selected (2).
    bin.GetTable().selectRow(2);
    Flush();
    // The picture's origin is the bin's top left corner, so positions local to the bin serve as
    // pixel positions in it.
    const juce::Image picture = window.createComponentSnapshot(window.getLocalArea(&bin, bin.getLocalBounds()));
    Save(picture, "bin_rows_contrast.png");

    struct Cell
    {
        int row;
        int column;
        juce::Colour background;
        const char* what;
    };
    const Cell cells[] = {{0, 2, kTableDarkRowColor, "a dark row's name"},
                          {0, 3, kTableDarkRowColor, "a dark row's length"},
                          {1, 2, kBackgroundColor, "a normal row's name"},
                          {1, 3, kBackgroundColor, "a normal row's length"},
                          {2, 2, kTableSelectedColor, "the selected row's name"},
                          {2, 3, kTableSelectedColor, "the selected row's length"}};
    for (const Cell& cell : cells)
    {
        // The cell's place relative to the table is carried over to the bin's coordinates, those
        // of the picture. One pixel comes off each side to keep the cell's edges out of the
        // reading: 100 x 20 becomes 98 x 18.
        const juce::Rectangle<int> area =
            bin.getLocalArea(&bin.GetTable(), bin.GetTable().getCellPosition(cell.column, cell.row, true)).reduced(1);
        const text_contrast::TextInk ink = text_contrast::ReadTextInk(picture, area);
        // Comes before the contrast, which says nothing about a cell where no text was found.
        EXPECT_GT(ink.pixels, 10) << cell.what << ": text is drawn";
        // An exact match proves the row was drawn in the state its entry names, so the ratio below
        // is measured on the intended background.
        EXPECT_EQ(ink.background, cell.background) << cell.what;
        EXPECT_GE(text_contrast::Contrast(ink.text, ink.background), 4.5)
            << cell.what << ": " << ink.text.toDisplayString(false) << " on " << ink.background.toDisplayString(false);
    }

    // The markers panel's hints, on the panel's background.
    window.GetPanelLayout().Show(kPanelMarkers);
    Flush();
    SMarkersComponent& markers = *window.GetMarkers();
    ASSERT_TRUE(markers.isShowing());
    const juce::Image hints = window.createComponentSnapshot(window.getLocalArea(&markers, markers.getLocalBounds()));
    Save(hints, "markers_hints_contrast.png");
    for (juce::Label* hint : {&markers.GetHintLabel(), &markers.GetAutoShowLabel()})
    {
        // The picture starts at the panel's top left corner, so the hint's bounds in its parent
        // apply unchanged.
        const text_contrast::TextInk ink = text_contrast::ReadTextInk(hints, hint->getBounds());
        EXPECT_GT(ink.pixels, 10) << hint->getText() << ": text is drawn";
        EXPECT_GE(text_contrast::Contrast(ink.text, ink.background), 4.5)
            << hint->getText() << ": " << ink.text.toDisplayString(false) << " on "
            << ink.background.toDisplayString(false);
    }
}
