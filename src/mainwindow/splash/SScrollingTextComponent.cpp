/*
 * Shows a block of text in a label and moves that label up on a 33 ms timer, which stops itself
 * once the text's end is reached.
 */
#include "mainwindow/splash/SScrollingTextComponent.h"

#include "mainwindow/splash/SSplashComponent.h"

SScrollingTextComponent::SScrollingTextComponent() = default;

SScrollingTextComponent::~SScrollingTextComponent()
{
    stopTimer();
}

void SScrollingTextComponent::Init(const juce::String& text, int speed, float delay, int textHeight)
{
    m_fOffset = 0.0f;
    // Zero or negative when the text is at least as tall as the area: the credits, 280 high in
    // 175, end at -105. The height is read here, so the bounds must be set before this call.
    m_fLowestOffset = static_cast<float>(getHeight() - textHeight);
    m_fDelay = delay;
    m_fStep = static_cast<float>(speed) / 30.0f;
    SetupText(text, textHeight, getWidth(), getHeight());
    if (m_fDelay >= 0.0f)
        startTimer(33);
}

void SScrollingTextComponent::SetupText(const juce::String& text, int textHeight, int width, int)
{
    addAndMakeVisible(m_Label);
    m_Label.setFont(juce::Font(12.0f));
    m_Label.setJustificationType(juce::Justification::topLeft);
    m_Label.setColour(juce::Label::textColourId, SSplashComponent::kAboutTextColour);
    m_Label.setBorderSize(juce::BorderSize<int>(0));
    m_Label.setBounds(0, 0, width, textHeight);
    m_Label.setText(text, juce::dontSendNotification);
}

void SScrollingTextComponent::timerCallback()
{
    // Counts the wait down in ticks, about 152 for 5 seconds.
    if (m_fDelay > 0.0f)
    {
        m_fDelay -= 0.033f;
        return;
    }
    m_fOffset -= m_fStep;
    if (m_fOffset <= m_fLowestOffset)
    {
        m_fOffset = m_fLowestOffset;
        stopTimer();
    }
    m_Label.setTopLeftPosition(0, static_cast<int>(m_fOffset));
}
