#pragma once
// What the preferences pages build their controls from: labels in the page's fonts, the
// check boxes with the toolkit's check-box images, text buttons and the thin separator lines.

#include <initializer_list>

#include "JuceHeader.h"

namespace prefs_parts
{
/** A label at bounds with the text; small labels use the plain 12-point font, 0 the default. */
void PlaceLabel(juce::Component& page, juce::Label& label, juce::Rectangle<int> bounds, const juce::String& text,
                float fontHeight = 0.0f);
/** A check box with the check-box images at bounds, named, listened to by listener. */
void PlaceCheckBox(juce::Component& page, juce::DrawableButton& box, juce::Rectangle<int> bounds,
                   juce::Button::Listener* listener);
void PlaceButton(juce::Component& page, juce::Button& button, juce::Rectangle<int> bounds, const juce::String& text,
                 juce::Button::Listener* listener);
/** One-pixel lines from (x1, y) to (x2, y), in the dark background colour. */
struct Line
{
    int x1, x2, y;
};
void PaintLines(juce::Graphics& g, std::initializer_list<Line> lines);
} // namespace prefs_parts
