#pragma once
// The drawing context over the toolkit's graphics: a host builds one on the stack in its paint
// call and hands it to its platform-neutral view for the length of that call.

#include <memory>

#include "JuceHeader.h"
#include "ui/draw/SDrawBase.h"

/**
    The one implementation of SDrawBase. It holds the graphics it draws into without owning it
    and leaves no graphics state changed but the current colour: each primitive sets the colour
    (and, for text, the font) and leaves it set. The rounded rectangles draw their corner rows
    under a clip of their own, saved and restored around them.
*/
class SDraw : public SDrawBase
{
public:
    explicit SDraw(juce::Graphics& g);
    ~SDraw() override;
    SDraw(const SDraw&) = delete;
    SDraw& operator=(const SDraw&) = delete;

    void DrawBox(const SRect& rect, const SColor& color) override;
    /**
        Each rectangle of the list filled with the one colour, in the list's order: DrawBox for
        each, with the colour set once (for many small boxes, such as a waveform's columns).
    */
    virtual void DrawBoxes(const juce::RectangleList<int>& boxes, const SColor& color);
    /** A picture scaled to fit the area with its proportions kept, centred in it. */
    virtual void DrawPicture(const juce::Drawable& drawable, const juce::Rectangle<float>& area) const;
    virtual void DrawPicture(const juce::Image& bitmap, const juce::Rectangle<float>& area) const;
    /** A 1-pixel frame inside the rectangle. */
    void DrawFrameBox(const SRect& rect, const SColor& color) override;
    /** Fills, then a frame of the given width inside the rectangle (0 draws none). */
    void DrawRect(const SRect& rect, const SColor& fill, const SColor& frame, long width) override;
    /** Both fill the rectangle opaque white; the width is not used. */
    void DrawHighlightBox(const SRect& rect, long width) override;
    void DrawDropShadow(const SRect& rect, long width) override;
    /** DrawBox: the overlay comes from the colour's alpha. */
    void DrawAlphaOverlayBox(const SRect& rect, const SColor& color) override;
    /** Fills with the toolkit's background colour. */
    void EraseBox(const SRect& rect) override;
    /**
        Rounded with corner 6, filled, then outlined with the given line thickness: the toolkit's
        rounded rectangle pixel for pixel, its straight rows drawn as plain rectangles.
    */
    void DrawRoundRect(const SRect& rect, const SColor& fill, const SColor& frame, long width) override;
    void DrawRoundRectOutline(const SRect& rect, const SColor& color, long width) override;
    /** One line, shortened with an ellipsis when too long; any alignment but right and centre is left. */
    void DrawText(const SString& text, const SRect& rect, const SColor& color, short size,
                  SDrawBase::eAlignment alignment, bool bold) override;
    /**
        A 1-pixel line. A horizontal or vertical one covers the whole pixels of its row or
        column from the first point up to (not including) the second; a slanted one is
        anti-aliased along the pixels' centres.
    */
    void Line(long x1, long y1, long x2, long y2, const SColor& color) override;
    /**
        A dashed line (3 on, 3 off, 4 on, 4 off) in the bright text colour, on whole pixels
        across its direction. It does not invert
        what lies below: it is drawn over it and removed by repainting.
    */
    void XORLine(long x1, long y1, long x2, long y2) override;
    void Pixel(long x, long y, const SColor& color) override;
    void Pixel(const SPoint& p, const SColor& color) override;
    void DrawTriangle(const SPoint& p1, const SPoint& p2, const SPoint& p3, const SColor& color) override;
    void DrawTriangleOutline(const SPoint& p1, const SPoint& p2, const SPoint& p3, const SColor& color) override;
    /** The closed path (x, y − r − 1), (x + r + 1, y), (x, y + r + 1), (x − r, y), filled. */
    void DrawDiamondSolid(const SPoint& centre, long radius, const SColor& color) override;
    /** A checkerboard of 4 × 4 squares, the first colour at the rectangle's origin. */
    void DrawPatternRect(const SRect& rect, const SColor& first, const SColor& second) override;

    /**
        The toolkit colour: each component times 255, truncated toward zero (1.0 gives 255,
        0.157 gives 40). Components outside 0 to 1 (the −1 of "no background") are held to it.
    */
    static juce::Colour JuceColor(const SColor& color);
    static juce::Rectangle<int> JuceRect(const SRect& rect);
    static SRect SRectFromJuce(const juce::Rectangle<int>& rect);

    class RoundStrokes;

private:
    /** The rounded shapes of this thread's paints (kept from one paint to the next). */
    static RoundStrokes& Strokes();

    juce::Graphics& m_Graphics;
};
