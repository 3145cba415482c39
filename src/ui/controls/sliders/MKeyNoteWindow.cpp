/*
 * Builds a desktop note around one label. The number form of SetKeyNote makes a text and calls the
 * text form, which stores it in the label; ResizeToFit measures it there and sets the bounds, and
 * resized spreads the label over the note. Showing is separate: OrderFront makes the desktop
 * window when there is none, and OrderOut just hides it for reuse.
 */
#include "ui/controls/sliders/MKeyNoteWindow.h"

#include "ui/controls/formatters/MFormatter.h"

namespace
{
constexpr float kFontHeight = 9.0f;
constexpr float kAlpha = 0.8f;
constexpr int kExtraWidth = 5;
} // namespace

juce::Colour MKeyNoteWindow::BackgroundColour()
{
    return juce::Colour::fromFloatRGBA(1.0f, 0.96f, 0.74f, 1.0f);
}

MKeyNoteWindow::MKeyNoteWindow()
{
    setOpaque(false);
    setAlpha(kAlpha);
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);
    m_TextField.setFont(juce::Font(kFontHeight));
    m_TextField.setEditable(false, false, false);
    // A border would take room from the width that ResizeToFit measures for the bare text.
    m_TextField.setBorderSize({});
    m_TextField.setJustificationType(juce::Justification::centredLeft);
    m_TextField.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    m_TextField.setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    m_TextField.setColour(juce::Label::textColourId, juce::Colours::black);
    m_TextField.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(m_TextField);
    setSize(0, 0);
}

MKeyNoteWindow::~MKeyNoteWindow() = default;

void MKeyNoteWindow::SetKeyNote(double value, juce::Point<int> point)
{
    const juce::String text = m_Formatter != nullptr ? m_Formatter->StringForObjectValue(value) : juce::String(value);
    SetKeyNote(text, point);
}

void MKeyNoteWindow::SetKeyNote(const juce::String& text, juce::Point<int> point)
{
    m_TextField.setText(text, juce::dontSendNotification);
    ResizeToFit(point);
}

// The size comes first because the position depends on it: a note of 36 by 9 for the point (100,
// 200) goes to x 82, y 191. An empty text gives a note of zero size at the point itself.
void MKeyNoteWindow::ResizeToFit(juce::Point<int> point)
{
    const juce::String text = m_TextField.getText();
    const juce::Font font = m_TextField.getFont();
    int width = 0;
    int height = 0;
    if (text.isNotEmpty())
    {
        // Rounding up keeps the last character from being cut: a text 30.2 wide takes 31, plus 5
        // makes 36.
        width = juce::roundToInt(std::ceil(font.getStringWidthFloat(text))) + kExtraWidth;
        height = juce::roundToInt(std::ceil(font.getHeight()));
    }
    // Screen y grows downwards here, so a bottom edge at point.y puts the top above it.
    setBounds(point.x - juce::roundToInt(width * 0.5), point.y - height, width, height);
    repaint();
}

void MKeyNoteWindow::OrderFront()
{
    if (!isOnDesktop())
        addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks
                     | juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIgnoresKeyPresses);
    setVisible(true);
    // False leaves the keyboard focus where it is.
    toFront(false);
}

void MKeyNoteWindow::OrderOut()
{
    setVisible(false);
}

juce::String MKeyNoteWindow::GetDescription() const
{
    return "KeyNoteWindow with text = \"" + m_TextField.getText() + "\"";
}

void MKeyNoteWindow::paint(juce::Graphics& g)
{
    g.fillAll(BackgroundColour());
}

void MKeyNoteWindow::resized()
{
    m_TextField.setBounds(getLocalBounds());
}
