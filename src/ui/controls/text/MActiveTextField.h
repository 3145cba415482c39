#pragma once
// A text that looks and acts like a link: blue, underlined and centred, the pointing hand over
// it, and its action on a release of the button inside it (a release outside does nothing).
// Given an address, the action hands it to the desktop's address opener.

#include <functional>

#include "JuceHeader.h"

class MActiveTextField : public juce::Label
{
public:
    /** The link's colour (red 0.1, green 0.1, blue 1.0). */
    static juce::Colour LinkColour();

    explicit MActiveTextField(const juce::String& componentName = {}, const juce::String& text = {});

    /** Restyles the field as a link: the link's colour, an underlined font, centred. */
    static void SetLinkStyle(juce::Label& label);

    /** Opens the address through the desktop's opener on a click (replaces the action). */
    void SetAddress(const juce::String& address);
    const juce::String& GetAddress() const noexcept { return m_sAddress; }

    /** The action on a release inside; none does nothing. */
    std::function<void()> onClick;

    void mouseUp(const juce::MouseEvent& e) override;

private:
    juce::String m_sAddress;
};
