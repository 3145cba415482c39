/*
 * Draws a single line of title text and lets mouse clicks fall through to whatever lies beneath
 * it.
 */
#include "mainwindow/inspector/SInspectorPageSlot.h"

#include "ui/look/SColorMgr.h"

SInspectorPageSlot::SInspectorPageSlot(const juce::String& title) : m_sTitle(title)
{
    setInterceptsMouseClicks(false, false);
}

void SInspectorPageSlot::paint(juce::Graphics& g)
{
    g.setColour(kBrightTextColor);
    g.setFont(juce::Font(14.0f));
    g.drawText(m_sTitle, 10, 5, getWidth() - 20, 18, juce::Justification::centredLeft);
}
