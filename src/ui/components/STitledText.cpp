/*
 * Builds a column of title and text pairs whose wrapping is fixed when each pair is added. Width,
 * border, indent, fonts and colours must therefore be set before AddText, since later changes do
 * not wrap or restyle the stored pairs again. DoneAddingText then sizes the component from the
 * stored layouts, and paint walks them in the same order.
 */
#include "ui/components/STitledText.h"

namespace
{
juce::TextLayout Layout(const juce::String& text, const juce::Font& font, juce::Colour colour, int width)
{
    juce::AttributedString attributed;
    attributed.append(text, font, colour);
    juce::TextLayout layout;
    layout.createLayout(attributed, static_cast<float>(juce::jmax(1, width)));
    return layout;
}
} // namespace

void STitledText::SetIndent(int indent)
{
    // The test uses the present width, so the width comes first: at 500 an indent of 399 is taken,
    // and 400 leaves the old one in place.
    if (indent < m_iWidth - 100)
        m_iIndent = indent;
}

void STitledText::SetFontSizes(float title, float text)
{
    m_fTitleSize = title;
    m_fTextSize = text;
}

void STitledText::SetColors(const juce::Colour& title, const juce::Colour& text)
{
    m_TitleColour = title;
    m_TextColour = text;
}

void STitledText::AddText(const juce::String& title, const juce::String& text)
{
    const juce::Font titleFont(m_fTitleSize, m_bTitleBold ? juce::Font::bold : juce::Font::plain);
    const juce::Font textFont(m_fTextSize, juce::Font::plain);
    // The text loses the indent from its wrapping width as well, so it ends at the same right
    // border as the title.
    m_Pairs.push_back({Layout(title, titleFont, m_TitleColour, m_iWidth - 2 * m_iBorder),
                       Layout(text, textFont, m_TextColour, m_iWidth - m_iIndent - 2 * m_iBorder)});
}

void STitledText::DoneAddingText()
{
    setSize(m_iWidth, static_cast<int>(GetTotalHeight()) + 2 * m_iBorder);
    repaint();
}

float STitledText::GetTotalHeight() const
{
    float total = 0.0f;
    for (const Pair& pair : m_Pairs)
        total += pair.title.getHeight() + pair.text.getHeight();
    // The space falls only between pairs: two pairs of 48 with a space of 10 give 106, and none or
    // one adds no space. The test also keeps size() - 1 from wrapping round on an empty list.
    if (m_Pairs.size() > 1)
        total += static_cast<float>(m_iBetweenLines) * static_cast<float>(m_Pairs.size() - 1);
    return total;
}

void STitledText::ClearText()
{
    repaint();
    // The component keeps its old size until DoneAddingText is called again.
    m_Pairs.clear();
}

void STitledText::paint(juce::Graphics& g)
{
    float y = static_cast<float>(m_iBorder);
    const float x = static_cast<float>(m_iBorder);
    for (const Pair& pair : m_Pairs)
    {
        pair.title.draw(g, {x, y, pair.title.getWidth(), pair.title.getHeight()});
        y += pair.title.getHeight();
        pair.text.draw(g, {x + static_cast<float>(m_iIndent), y, pair.text.getWidth(), pair.text.getHeight()});
        y += pair.text.getHeight() + static_cast<float>(m_iBetweenLines);
    }
}
