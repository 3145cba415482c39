// The system's typefaces as the program reads them: the toolkit's own glyphs, widths, kerning
// and outlines, whatever order the characters are first met in.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ui/look/SFontTypeface.h"
#include "ui/look/SLookAndFeel.h"

namespace
{
/** The toolkit's own typeface for the font, as its look and feel would give it. */
juce::Typeface::Ptr ToolkitTypeface(const juce::Font& font)
{
    return juce::Font::getDefaultTypefaceForFont(font);
}

/** Every way a typeface measures and draws the text, compared with the toolkit's. */
void ExpectSameText(juce::Typeface& ours, juce::Typeface& toolkit, const juce::String& text, const juce::String& font)
{
    SCOPED_TRACE(font + ": \"" + text + "\"");
    EXPECT_EQ(ours.getStringWidth(text), toolkit.getStringWidth(text));
    juce::Array<int> ourGlyphs, toolkitGlyphs;
    juce::Array<float> ourOffsets, toolkitOffsets;
    ours.getGlyphPositions(text, ourGlyphs, ourOffsets);
    toolkit.getGlyphPositions(text, toolkitGlyphs, toolkitOffsets);
    EXPECT_EQ(ourGlyphs, toolkitGlyphs);
    EXPECT_EQ(ourOffsets, toolkitOffsets);
    for (const int glyph : ourGlyphs)
    {
        juce::Path ourShape, toolkitShape;
        EXPECT_EQ(ours.getOutlineForGlyph(glyph, ourShape), toolkit.getOutlineForGlyph(glyph, toolkitShape));
        EXPECT_EQ(ourShape.toString(), toolkitShape.toString()) << "glyph " << glyph;
    }
}

TEST(SFontTypeface, MeasuresAndDrawsAsTheToolkitsTypefaceInAnyOrder)
{
    // Kerned pairs (AV, To, Wa, Ty), accents, ligature letters, a character the font lacks,
    // the empty string, and strings whose characters were met before only alone or in the other order.
    const juce::String texts[] = {"A",       "V",     "AV",      "VA",     "AVATAR To Wa Ty", "Cuesmith Pro 1:23.45",
                                  "fi fl ffi", "",    "x",       juce::String::fromUTF8("\xc3\x80\xc3\x89\xc3\xaf\xc3\xb5 \xc2\xa9"),
                                  juce::String::fromUTF8("\xe4\xb8\xad" "A"), "yT LT P.", "T", "y"};
    struct Case
    {
        const char* label;
        juce::Font font;
    };
    const Case fonts[] = {{"sans", juce::Font(14.0f)},
                          {"sans bold", juce::Font(14.0f, juce::Font::bold)},
                          {"sans italic", juce::Font(11.0f, juce::Font::italic)},
                          {"serif", juce::Font(juce::Font::getDefaultSerifFontName(), 12.0f, juce::Font::plain)},
                          {"mono", juce::Font(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain)}};
    int kerned = 0;
    for (const Case& c : fonts)
    {
        const juce::Typeface::Ptr toolkit = ToolkitTypeface(c.font);
        ASSERT_NE(toolkit, nullptr) << c.label;
        const juce::Typeface::Ptr ours = SFontTypeface::ForSystemTypeface(toolkit);
        ASSERT_NE(dynamic_cast<SFontTypeface*>(ours.get()), nullptr) << c.label << ": " << toolkit->getName();
        EXPECT_EQ(ours->getName(), toolkit->getName());
        EXPECT_EQ(ours->getStyle(), toolkit->getStyle());
        EXPECT_EQ(ours->getAscent(), toolkit->getAscent());
        EXPECT_EQ(ours->getDescent(), toolkit->getDescent());
        for (const juce::String& text : texts)
            ExpectSameText(*ours, *toolkit, text, c.label);
        // The same strings from the end on a fresh typeface: pairs met in the other order.
        const juce::Typeface::Ptr fresh = SFontTypeface::ForSystemTypeface(toolkit);
        for (auto text = std::rbegin(texts); text != std::rend(texts); ++text)
            ExpectSameText(*fresh, *toolkit, *text, c.label);
        if (ours->getStringWidth("AV") != ours->getStringWidth("A") + ours->getStringWidth("V"))
            ++kerned;
    }
    EXPECT_GT(kerned, 0) << "no font kerns AV: the kerning is not tried";
}

TEST(SFontTypeface, TheDefaultSansSerifIsTheToolkitsChoiceWithoutItsFontScan)
{
    struct Case
    {
        const char* label;
        juce::Font font;
    };
    juce::Font book(14.0f);
    book.setTypefaceStyle("Book");
    juce::Font oblique(14.0f);
    oblique.setTypefaceStyle("Oblique");
    juce::Font unknown(14.0f);
    unknown.setTypefaceStyle("No Such Style");
    const Case cases[] = {{"plain", juce::Font(14.0f)},
                          {"bold", juce::Font(12.0f, juce::Font::bold)},
                          {"italic", juce::Font(12.0f, juce::Font::italic)},
                          {"bold italic", juce::Font(12.0f, juce::Font::bold | juce::Font::italic)},
                          {"Book", book},
                          {"Oblique", oblique},
                          {"unknown style", unknown}};
    for (const Case& c : cases)
    {
        const juce::Typeface::Ptr ours = SFontTypeface::ForDefaultSansSerif(c.font);
        ASSERT_NE(dynamic_cast<SFontTypeface*>(ours.get()), nullptr) << c.label;
        const juce::Typeface::Ptr toolkit = ToolkitTypeface(c.font);
        EXPECT_EQ(ours->getName(), toolkit->getName()) << c.label;
        EXPECT_EQ(ours->getStyle(), toolkit->getStyle()) << c.label;
        EXPECT_EQ(ours->getAscent(), toolkit->getAscent()) << c.label;
        for (const juce::String& text : {juce::String("AVATAR To Wa Ty"), juce::String("Cuesmith Pro 1:23.45")})
            ExpectSameText(*ours, *toolkit, text, c.label);
    }
    // Other names are left to the toolkit's choice.
    EXPECT_EQ(SFontTypeface::ForDefaultSansSerif(juce::Font(juce::Font::getDefaultSerifFontName(), 12.0f, 0)), nullptr);
    EXPECT_EQ(SFontTypeface::ForDefaultSansSerif(juce::Font(juce::Font::getDefaultMonospacedFontName(), 12.0f, 0)), nullptr);
}

TEST(SFontTypeface, TheRegularTypefaceReadAheadOnAThreadIsTheToolkitsAndOtherStylesAreTheirOwn)
{
    const juce::Font regular(14.0f);
    const juce::Font bold(14.0f, juce::Font::bold);
    const juce::Typeface::Ptr toolkitRegular = ToolkitTypeface(regular);
    const juce::Typeface::Ptr toolkitBold = ToolkitTypeface(bold);
    // Read ahead and asked for at once, in both orders of starting, and asked for after it was
    // forgotten: the regular font gets the toolkit's regular face every time, the bold its own.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        std::thread reader;
        if (round == 0)
            reader = std::thread([] { SFontTypeface::ReadDefaultSansSerifAhead(); });
        else if (round == 1)
        {
            SFontTypeface::ReadDefaultSansSerifAhead();
            SFontTypeface::ForgetReadAhead();
        }
        else
            SFontTypeface::ReadDefaultSansSerifAhead();
        const juce::Typeface::Ptr boldFace = SFontTypeface::ForDefaultSansSerif(bold);
        const juce::Typeface::Ptr regularFace = SFontTypeface::ForDefaultSansSerif(regular);
        if (reader.joinable())
            reader.join();
        ASSERT_NE(dynamic_cast<SFontTypeface*>(regularFace.get()), nullptr);
        ASSERT_NE(dynamic_cast<SFontTypeface*>(boldFace.get()), nullptr);
        EXPECT_EQ(regularFace->getStyle(), toolkitRegular->getStyle());
        EXPECT_EQ(boldFace->getStyle(), toolkitBold->getStyle());
        ExpectSameText(*regularFace, *toolkitRegular, "AVATAR To Wa Ty", "regular");
        ExpectSameText(*boldFace, *toolkitBold, "AVATAR To Wa Ty", "bold");
    }
    SFontTypeface::ForgetReadAhead();
}

TEST(SFontTypeface, TheLookAndFeelGivesItAndKeepsOthersAsTheyAre)
{
    SLookAndFeel look;
    const juce::Typeface::Ptr sans = look.getTypefaceForFont(juce::Font(13.0f));
    ASSERT_NE(dynamic_cast<SFontTypeface*>(sans.get()), nullptr);
    EXPECT_EQ(sans->getName(), ToolkitTypeface(juce::Font(13.0f))->getName());

    // A typeface that is not a system font's (no name), and none at all, stay what they are.
    const juce::Typeface::Ptr unnamed(std::make_unique<juce::CustomTypeface>().release());
    EXPECT_EQ(SFontTypeface::ForSystemTypeface(unnamed), unnamed);
    EXPECT_EQ(SFontTypeface::ForSystemTypeface(nullptr), nullptr);
}
} // namespace
