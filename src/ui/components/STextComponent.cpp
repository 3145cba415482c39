/*
 * Wraps the text once in SetText and keeps the layout for paint to draw, so a new width, font size
 * or colour shows only after the next SetText.
 */
#include "ui/components/STextComponent.h"

void STextComponent::SetText(const juce::String& text)
{
    juce::AttributedString attributed;
    attributed.append(text, juce::Font(m_fFontSize, juce::Font::plain), m_Colour);
    // At least 1, so a component narrower than its borders still gets a positive wrapping width.
    m_Layout.createLayout(attributed, static_cast<float>(juce::jmax(1, getWidth() - 2 * m_iBorder)));
    const int height = juce::jmax(static_cast<int>(m_Layout.getHeight()) + 2 * m_iBorder, static_cast<int>(m_fFontSize));
    setSize(getWidth(), height);
    repaint();
}

void STextComponent::paint(juce::Graphics& g)
{
    m_Layout.draw(g, getLocalBounds().reduced(m_iBorder).toFloat());
}
