#pragma once
// One block of wrapped text whose height follows the text: the store inspector's lyrics and
// licence displays. The owner sets the width before the text.

#include "JuceHeader.h"

class STextComponent : public juce::Component
{
public:
    STextComponent() = default;

    void SetBorderSize(int border) { m_iBorder = border; }
    void SetFontSize(float size) { m_fFontSize = size; }
    void SetTextColor(const juce::Colour& colour) { m_Colour = colour; }
    /** Lays the text out over the present width; the height becomes the larger of the text's
        height plus twice the border and the font size. */
    void SetText(const juce::String& text);

    void paint(juce::Graphics& g) override;

private:
    int m_iBorder = 0;
    float m_fFontSize = 14.0f;
    juce::Colour m_Colour = juce::Colours::black;
    juce::TextLayout m_Layout;
};
