/*
 * Draws the arrow over the finished combo box face, with its place worked out from the component's
 * bounds on each paint.
 */
#include "ui/controls/buttons/MPopUpButtonCellDrawCorrection.h"

#include <cmath>

float MPopUpButtonCellDrawCorrection::OnPixelCentre(float y)
{
    const float down = std::floor(y);
    // 8.0 and 8.7 both give 8.5, and 8.5 stays; a one-pixel line centred there fills a single
    // pixel row.
    return y - down == 0.5f ? y : down + 0.5f;
}

std::array<juce::Line<float>, 4> MPopUpButtonCellDrawCorrection::ArrowLines(juce::Rectangle<float> frame)
{
    const float y = OnPixelCentre(frame.getHeight() / 2.0f + frame.getY() - 2.0f);
    const float right = frame.getRight();
    std::array<juce::Line<float>, 4> lines;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const float step = static_cast<float>(i);
        // For a frame 100 wide and 20 high at the origin, the first line runs from 87 to 94 at y
        // 8.5 and the last from 90 to 91 at y 11.5.
        lines[i] = {right - 13.0f + step, y + step, right - 6.0f - step, y + step};
    }
    return lines;
}

void MPopUpButtonCellDrawCorrection::paint(juce::Graphics& g)
{
    juce::ComboBox::paint(g);
    g.setColour(isEnabled() ? juce::Colours::black : juce::Colours::grey);
    for (const juce::Line<float>& line : ArrowLines(getLocalBounds().toFloat()))
        g.drawLine(line, 1.0f);
}
