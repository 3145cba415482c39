#pragma once

#include <memory>

#include "JuceHeader.h"
#include "foundation/text/SText.h"
#include "prefs/SPrefsPanelBase.h"

/**
    The "Internet" page of the preferences: may the program download cue previews, does it check
    for content updates by itself, Clear Cache, Check Now, and the date of the last update check
    (the locale's full date style).
*/
class SPrefsInternet : public SPrefsPanelBase, public juce::Button::Listener
{
public:
    static constexpr int kWidth = 575;
    static constexpr int kHeight = 360;

    SPrefsInternet();
    ~SPrefsInternet() override;

    void PanelDisplayed() override;
    void ShowLastUpdateTime();
    void OnClearPreviewButton();
    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics& g) override;

    /** A date (seconds since 2001 GMT) in the current locale's full style, without the time. */
    static juce::String FormatFullDate(double seconds);

    juce::DrawableButton& GetPreviewsBox() { return m_Previews; }
    juce::DrawableButton& GetUpdatesBox() { return m_Updates; }
    juce::TextButton& GetClearButton() { return m_Clear; }
    juce::TextButton& GetCheckNowButton() { return m_CheckNow; }
    juce::Label& GetLastUpdateLabel() { return m_LastUpdate; }

private:
    std::unique_ptr<SStringPak> m_Strings;
    juce::Label m_PreviewsSection, m_PreviewsBody, m_PreviewsLabel;
    juce::DrawableButton m_Previews{"Automatically Download", juce::DrawableButton::ImageFitted};
    juce::TextButton m_Clear;
    juce::Label m_UpdatesSection, m_UpdatesBody, m_UpdatesLabel, m_UpdateNowLabel;
    juce::DrawableButton m_Updates{"Automatically Check", juce::DrawableButton::ImageFitted};
    juce::TextButton m_CheckNow;
    juce::Label m_LastUpdate;
};
