#pragma once
// A pop-up box that draws its own arrow after the usual face: a downward triangle of four
// one-pixel lines near its right edge, black, grey when the box is disabled.

#include <array>

#include "JuceHeader.h"

class MPopUpButtonCellDrawCorrection : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    /**
        The arrow's lines for a frame: the first from 13 to 6 points left of the right edge, at
        half the height plus the top minus 2 put on a pixel centre; each next one a point lower
        and a point shorter at both ends.
    */
    static std::array<juce::Line<float>, 4> ArrowLines(juce::Rectangle<float> frame);
    /** A coordinate on a pixel centre: rounded down and 0.5 added unless it already ends in .5. */
    static float OnPixelCentre(float y);

    void paint(juce::Graphics& g) override;
};
