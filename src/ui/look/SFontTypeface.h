#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "JuceHeader.h"

/**
    A font file's typeface, read with FreeType glyph by glyph as the toolkit's own typeface is,
    with the same outlines, advances, ascent and kerning. The toolkit's looks up a new glyph's
    kerning against every character of the font (thousands of look-ups for each glyph, most of
    a cold start's text); this one looks it up against the glyphs met so far only, both ways,
    and loads all of a string's characters before measuring it, so that every pair in the
    string is known when it is laid out.
*/
class SFontTypeface final : public juce::CustomTypeface
{
public:
    /** The open font file (FreeType's), kept in the .cpp. */
    struct Face;

    /**
        A typeface of this kind for the font file of the toolkit's typeface `system` (found by
        its family and style among the system's fonts); `system` itself when there is none, or
        when the file found is not of that family and style.
    */
    static juce::Typeface::Ptr ForSystemTypeface(const juce::Typeface::Ptr& system);
    /**
        For a font of the toolkit's default sans-serif name: the typeface the toolkit would give
        (the same family and style, read from the same file), found from the system's font list
        (fontconfig's) without the toolkit's opening of every font file on the system; null when
        that list cannot tell for sure which font the toolkit would choose, or for another name.
    */
    static juce::Typeface::Ptr ForDefaultSansSerif(const juce::Font& font);
    /**
        Loads the system's font list (fontconfig's configuration and caches), which the first
        lookup of a typeface would otherwise load; from any thread, ahead of the first text.
    */
    static void LoadFontList();
    /**
        Reads the default sans-serif typeface's regular style ahead of its first use, from any
        thread: ForDefaultSansSerif hands it out (waiting for it while it is being read) to the
        first font that asks for it. ForgetReadAhead lets go of one nobody asked for.
    */
    static void ReadDefaultSansSerifAhead();
    static void ForgetReadAhead();

    SFontTypeface(std::unique_ptr<Face> face, const juce::String& name, const juce::String& style);
    ~SFontTypeface() override;

    float getStringWidth(const juce::String& text) override;
    void getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;

protected:
    bool loadGlyphIfPossible(juce::juce_wchar character) override;

private:
    /** ForDefaultSansSerif's finding for a style asked for. */
    static juce::Typeface::Ptr ForDefaultSansSerifStyle(const juce::String& requestedStyle);

    /** Each character asked for so far: its glyph in the font (0 when not in its map) and whether it loaded. */
    struct Seen
    {
        juce::juce_wchar character;
        unsigned glyphIndex;
        bool loaded;
    };

    const Seen* Find(juce::juce_wchar character) const;
    void LoadAll(const juce::String& text);

    std::unique_ptr<Face> m_pFace;
    std::vector<Seen> m_Seen;
    /** For the first 256 characters, 1 + their place in m_Seen (0: not asked for yet). */
    std::array<std::uint16_t, 256> m_SeenLatin{};
};
