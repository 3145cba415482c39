#pragma once
// Title and text pairs laid out one under the other, each text indented under its title: the
// store inspector's information display.

#include <vector>

#include "JuceHeader.h"

class STitledText : public juce::Component
{
public:
    STitledText() = default;

    void SetWidth(int width) { m_iWidth = width; }
    /** Taken only when less than the width minus 100. */
    void SetIndent(int indent);
    void SetBetweenLinesSpace(int space) { m_iBetweenLines = space; }
    void SetBorderSize(int border) { m_iBorder = border; }
    void SetFontSizes(float title, float text);
    void SetColors(const juce::Colour& title, const juce::Colour& text);

    /** Lays the pair out with the present settings and appends it. */
    void AddText(const juce::String& title, const juce::String& text);
    /** The width, and the total height plus twice the border. */
    void DoneAddingText();
    /** Every title and text height, and the space once between each two pairs. */
    float GetTotalHeight() const;
    void ClearText();

    int GetIndent() const noexcept { return m_iIndent; }
    int GetNumPairs() const noexcept { return static_cast<int>(m_Pairs.size()); }

    void paint(juce::Graphics& g) override;

private:
    struct Pair
    {
        juce::TextLayout title;
        juce::TextLayout text;
    };

    std::vector<Pair> m_Pairs;
    int m_iWidth = 500;
    int m_iIndent = 20;
    int m_iBetweenLines = 10;
    int m_iBorder = 5;
    float m_fTitleSize = 14.0f;
    float m_fTextSize = 14.0f;
    bool m_bTitleBold = true;
    juce::Colour m_TitleColour = juce::Colours::black;
    juce::Colour m_TextColour = juce::Colours::black;
};
