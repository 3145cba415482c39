#pragma once
// Text contrast read off a picture, as the web's accessibility guidelines (WCAG 2) define it.

#include <algorithm>
#include <cmath>
#include <map>

#include "JuceHeader.h"

namespace text_contrast
{
/** The relative luminance of a colour. */
inline double Luminance(juce::Colour c)
{
    const auto channel = [](juce::uint8 v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.getRed()) + 0.7152 * channel(c.getGreen()) + 0.0722 * channel(c.getBlue());
}

/** The contrast ratio of two colours: 1 to 21. */
inline double Contrast(juce::Colour a, juce::Colour b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/**
    The text of an area of a picture against its background: the background is the area's most
    common colour, the text's colour that of the pixel that stands out of it most (a glyph's
    core, where the smoothing of its edges does not reach). Counts the pixels that differ.
*/
struct TextInk
{
    juce::Colour background;
    juce::Colour text;
    int pixels = 0;
};

inline TextInk ReadTextInk(const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt(x, y).getARGB()];
    TextInk ink;
    int most = 0;
    for (const auto& [argb, n] : counts)
        if (n > most)
        {
            most = n;
            ink.background = juce::Colour(argb);
        }
    double best = 1.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const juce::Colour c = image.getPixelAt(x, y);
            if (c == ink.background)
                continue;
            ++ink.pixels;
            if (const double ratio = Contrast(c, ink.background); ratio > best)
            {
                best = ratio;
                ink.text = c;
            }
        }
    return ink;
}
} // namespace text_contrast
