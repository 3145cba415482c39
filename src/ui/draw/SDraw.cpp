#include "ui/draw/SDraw.h"

#include <algorithm>
#include <cstdlib>

#include "ui/look/SColorMgr.h"

namespace
{
juce::uint8 Component255(float value)
{
    return static_cast<juce::uint8>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

constexpr float kCornerSize = 6.0f;

/** The centre of pixel (x, y), where a 1-pixel stroke covers that pixel rather than half of two. */
juce::Point<float> PixelCentre(long x, long y)
{
    return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
}

juce::Path Triangle(const SPoint& p1, const SPoint& p2, const SPoint& p3)
{
    juce::Path path;
    path.startNewSubPath(static_cast<float>(p1.x), static_cast<float>(p1.y));
    path.lineTo(static_cast<float>(p2.x), static_cast<float>(p2.y));
    path.lineTo(static_cast<float>(p3.x), static_cast<float>(p3.y));
    path.closeSubPath();
    return path;
}
} // namespace

juce::Colour SDraw::JuceColor(const SColor& color)
{
    return juce::Colour(Component255(color.red), Component255(color.green), Component255(color.blue),
                        Component255(color.alpha));
}

juce::Rectangle<int> SDraw::JuceRect(const SRect& rect)
{
    return {static_cast<int>(rect.Left()), static_cast<int>(rect.Top()), static_cast<int>(rect.Width()),
            static_cast<int>(rect.Height())};
}

SRect SDraw::SRectFromJuce(const juce::Rectangle<int>& rect)
{
    return SRect(rect.getX(), rect.getY(), rect.getRight(), rect.getBottom());
}

void SDraw::DrawBox(const SRect& rect, const SColor& color)
{
    m_Graphics.setColour(JuceColor(color));
    m_Graphics.fillRect(JuceRect(rect));
}

void SDraw::DrawFrameBox(const SRect& rect, const SColor& color)
{
    m_Graphics.setColour(JuceColor(color));
    m_Graphics.drawRect(JuceRect(rect), 1);
}

void SDraw::DrawRect(const SRect& rect, const SColor& fill, const SColor& frame, long width)
{
    const juce::Rectangle<int> r = JuceRect(rect);
    m_Graphics.setColour(JuceColor(fill));
    m_Graphics.fillRect(r);
    m_Graphics.setColour(JuceColor(frame));
    m_Graphics.drawRect(r, static_cast<int>(width));
}

void SDraw::DrawHighlightBox(const SRect& rect, long)
{
    DrawBox(rect, SColor(1.0f, 1.0f, 1.0f, 1.0f));
}

void SDraw::DrawDropShadow(const SRect& rect, long)
{
    DrawBox(rect, SColor(1.0f, 1.0f, 1.0f, 1.0f));
}

void SDraw::DrawAlphaOverlayBox(const SRect& rect, const SColor& color)
{
    DrawBox(rect, color);
}

void SDraw::EraseBox(const SRect& rect)
{
    m_Graphics.setColour(kBackgroundColor);
    m_Graphics.fillRect(JuceRect(rect));
}

void SDraw::DrawRoundRect(const SRect& rect, const SColor& fill, const SColor& frame, long width)
{
    const juce::Rectangle<float> r = JuceRect(rect).toFloat();
    m_Graphics.setColour(JuceColor(fill));
    m_Graphics.fillRoundedRectangle(r, kCornerSize);
    m_Graphics.setColour(JuceColor(frame));
    m_Graphics.drawRoundedRectangle(r, kCornerSize, static_cast<float>(width));
}

void SDraw::DrawRoundRectOutline(const SRect& rect, const SColor& color, long width)
{
    m_Graphics.setColour(JuceColor(color));
    m_Graphics.drawRoundedRectangle(JuceRect(rect).toFloat(), kCornerSize, static_cast<float>(width));
}

void SDraw::DrawText(const SString& text, const SRect& rect, const SColor& color, short size,
                     SDrawBase::eAlignment alignment, bool bold)
{
    m_Graphics.setColour(JuceColor(color));
    m_Graphics.setFont(juce::Font(static_cast<float>(size), bold ? juce::Font::bold : juce::Font::plain));
    juce::Justification justification = juce::Justification::centredLeft;
    if (alignment == kAlignRight)
        justification = juce::Justification::centredRight;
    else if (alignment == kAlignCenter)
        justification = juce::Justification::centred;
    m_Graphics.drawText(text.GetJuceString(), JuceRect(rect), justification, true);
}

void SDraw::Line(long x1, long y1, long x2, long y2, const SColor& color)
{
    m_Graphics.setColour(JuceColor(color));
    if (y1 == y2 || x1 == x2)
    {
        // A row or column of whole pixels, from the first point up to the second.
        const auto left = static_cast<int>(std::min(x1, x2));
        const auto top = static_cast<int>(std::min(y1, y2));
        if (y1 == y2)
            m_Graphics.fillRect(left, top, static_cast<int>(std::abs(x2 - x1)), 1);
        else
            m_Graphics.fillRect(left, top, 1, static_cast<int>(std::abs(y2 - y1)));
        return;
    }
    m_Graphics.drawLine(juce::Line<float>(PixelCentre(x1, y1), PixelCentre(x2, y2)));
}

void SDraw::XORLine(long x1, long y1, long x2, long y2)
{
    static constexpr float kDashes[] = {3.0f, 3.0f, 4.0f, 4.0f};
    // Centred on the pixels across the line's direction, so the dashes cover whole pixels.
    const float dx = x1 == x2 || y1 != y2 ? 0.5f : 0.0f;
    const float dy = y1 == y2 || x1 != x2 ? 0.5f : 0.0f;
    m_Graphics.setColour(kBrightTextColor);
    m_Graphics.drawDashedLine(juce::Line<float>(static_cast<float>(x1) + dx, static_cast<float>(y1) + dy,
                                                static_cast<float>(x2) + dx, static_cast<float>(y2) + dy),
                              kDashes, 4, 1.0f, 0);
}

void SDraw::Pixel(long x, long y, const SColor& color)
{
    m_Graphics.setColour(JuceColor(color));
    m_Graphics.fillRect(static_cast<int>(x), static_cast<int>(y), 1, 1);
}

void SDraw::Pixel(const SPoint& p, const SColor& color)
{
    Pixel(p.x, p.y, color);
}

void SDraw::DrawTriangle(const SPoint& p1, const SPoint& p2, const SPoint& p3, const SColor& color)
{
    m_Graphics.setColour(JuceColor(color));
    m_Graphics.fillPath(Triangle(p1, p2, p3));
}

void SDraw::DrawTriangleOutline(const SPoint& p1, const SPoint& p2, const SPoint& p3, const SColor& color)
{
    m_Graphics.setColour(JuceColor(color));
    m_Graphics.strokePath(Triangle(p1, p2, p3), juce::PathStrokeType(1.0f), juce::AffineTransform());
}

void SDraw::DrawDiamondSolid(const SPoint& centre, long radius, const SColor& color)
{
    const auto x = static_cast<float>(centre.x);
    const auto y = static_cast<float>(centre.y);
    const auto r = static_cast<float>(radius);
    juce::Path path;
    path.startNewSubPath(x, y - r - 1.0f);
    path.lineTo(x + r + 1.0f, y);
    path.lineTo(x, y + r + 1.0f);
    path.lineTo(x - r, y);
    path.closeSubPath();
    m_Graphics.setColour(JuceColor(color));
    m_Graphics.fillPath(path);
}

void SDraw::DrawPatternRect(const SRect& rect, const SColor& first, const SColor& second)
{
    const juce::Colour a = JuceColor(first);
    m_Graphics.setColour(a);
    m_Graphics.fillCheckerBoard(JuceRect(rect).toFloat(), 4.0f, 4.0f, a, JuceColor(second));
}
