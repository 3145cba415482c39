/*
 * Styles a label as a link and runs onClick when the button is let go inside it. SetAddress is one
 * way to fill onClick, and a later assignment replaces it.
 */
#include "ui/controls/text/MActiveTextField.h"

#include "platform/process/UrlOpener.h"

juce::Colour MActiveTextField::LinkColour()
{
    return juce::Colour::fromFloatRGBA(0.1f, 0.1f, 1.0f, 1.0f);
}

MActiveTextField::MActiveTextField(const juce::String& componentName, const juce::String& text)
    : juce::Label(componentName, text)
{
    SetLinkStyle(*this);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void MActiveTextField::SetLinkStyle(juce::Label& label)
{
    label.setColour(juce::Label::textColourId, LinkColour());
    label.setFont(label.getFont().withStyle(juce::Font::underlined));
    label.setJustificationType(juce::Justification::centred);
}

void MActiveTextField::SetAddress(const juce::String& address)
{
    m_sAddress = address;
    // The lambda holds its own copy of the address, so it does not reach back into the field.
    onClick = [address] { platform::GetUrlOpener().Open(address.toStdString()); };
}

void MActiveTextField::mouseUp(const juce::MouseEvent& e)
{
    juce::Label::mouseUp(e);
    if (onClick && getLocalBounds().contains(e.getPosition()))
        onClick();
}
