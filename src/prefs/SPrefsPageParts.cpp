/*
 * Sets up labels, check boxes, buttons and separator lines for the preferences pages. The controls
 * stay owned by the caller: they are only configured and added to the given parent, so they must
 * be members that outlive the call.
 */
#include "prefs/SPrefsPageParts.h"

#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace prefs_parts
{
void PlaceLabel(juce::Component& page, juce::Label& label, juce::Rectangle<int> bounds, const juce::String& text,
                float fontHeight)
{
    label.setBounds(bounds);
    label.setText(text, juce::dontSendNotification);
    label.setBorderSize({});
    label.setMinimumHorizontalScale(1.0f);
    label.setJustificationType(juce::Justification::topLeft);
    // A height of zero or less leaves the label's own font untouched.
    if (fontHeight > 0.0f)
        label.setFont(juce::Font(fontHeight));
    page.addAndMakeVisible(label);
}

void PlaceCheckBox(juce::Component& page, juce::DrawableButton& box, juce::Rectangle<int> bounds,
                   juce::Button::Listener* listener)
{
    SImage::SetupCheckboxImages(box);
    box.setBounds(bounds);
    // A null listener is allowed and leaves the box without one.
    if (listener != nullptr)
        box.addListener(listener);
    page.addAndMakeVisible(box);
}

void PlaceButton(juce::Component& page, juce::Button& button, juce::Rectangle<int> bounds, const juce::String& text,
                 juce::Button::Listener* listener)
{
    button.setButtonText(text);
    button.setBounds(bounds);
    if (listener != nullptr)
        button.addListener(listener);
    page.addAndMakeVisible(button);
}

void PaintLines(juce::Graphics& g, std::initializer_list<Line> lines)
{
    g.setColour(kDarkBackgroundColor);
    // The width is x2 - x1, so x2 itself is not painted: {80, 555, 34} fills x 80 to 554.
    for (const Line& line : lines)
        g.fillRect(juce::Rectangle<int>(line.x1, line.y, line.x2 - line.x1, 1));
}
} // namespace prefs_parts
