/*
 * Draws the page's name, kept as its component name, centred at the top inside a 20-pixel margin.
 */
#include "prefs/SPrefsPlaceholderPage.h"

#include "ui/look/SColorMgr.h"

SPrefsPlaceholderPage::SPrefsPlaceholderPage(const juce::String& name)
{
    setName(name);
}

void SPrefsPlaceholderPage::paint(juce::Graphics& g)
{
    g.setColour(kTextColor);
    g.setFont(15.0f);
    g.drawText(getName(), getLocalBounds().reduced(20), juce::Justification::centredTop, true);
}
