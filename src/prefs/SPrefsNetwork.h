#pragma once

#include <memory>

#include "JuceHeader.h"
#include "foundation/text/SText.h"
#include "prefs/SPrefsPanelBase.h"

/**
    The "Network" page of the preferences: the all-users switch "strict_export_naming", which
    puts the strict naming prefix in front of the names of exported audio, with its description.
*/
class SPrefsNetwork : public SPrefsPanelBase, private juce::Button::Listener
{
public:
    SPrefsNetwork();
    ~SPrefsNetwork() override;

    void PanelDisplayed() override;
    void paint(juce::Graphics& g) override;

    juce::DrawableButton& GetStrictBox() { return m_Strict; }
    juce::Label& GetDescription() { return m_Description; }

private:
    void LoadFromPrefs();
    void buttonClicked(juce::Button* button) override;

    std::unique_ptr<SStringPak> m_Strings;
    juce::Label m_Heading;
    juce::Component m_Panel;
    juce::Label m_Description, m_StrictLabel;
    juce::DrawableButton m_Strict{"Add Tunewright", juce::DrawableButton::ImageFitted};
};
