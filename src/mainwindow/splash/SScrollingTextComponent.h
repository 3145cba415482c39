#pragma once

#include "JuceHeader.h"

/**
    A block of text that can wait and then scroll up inside its bounds: after the delay it
    moves up by speed / 30 pixels every 33 ms until the text's end reaches the bottom. A
    negative delay keeps the text still. Main thread.
*/
class SScrollingTextComponent : public juce::Component, public juce::Timer
{
public:
    SScrollingTextComponent();
    ~SScrollingTextComponent() override;

    /** The text, its scroll speed (pixels a second), the delay in seconds and the text's height. */
    void Init(const juce::String& text, int speed, float delay, int textHeight);

    void timerCallback() override;
    /** Shows the text at the top left of an area of the width and text height. */
    virtual void SetupText(const juce::String& text, int textHeight, int width, int height);

    float GetOffset() const { return m_fOffset; }
    float GetLowestOffset() const { return m_fLowestOffset; }
    float GetStep() const { return m_fStep; }
    const juce::Label& GetLabel() const { return m_Label; }

private:
    juce::Label m_Label;
    float m_fDelay = 0.0f;
    float m_fOffset = 0.0f;
    float m_fStep = 0.0f;
    float m_fLowestOffset = 0.0f;
};
