#pragma once

#include "prefs/SPrefsPanelBase.h"

/**
    A page of the preferences window until its own part builds it: it shows its name and
    counts how often it was displayed and hidden.
*/
class SPrefsPlaceholderPage final : public SPrefsPanelBase
{
public:
    explicit SPrefsPlaceholderPage(const juce::String& name);

    void PanelDisplayed() override { ++m_iDisplayed; }
    void PanelHidden() override { ++m_iHidden; }
    int GetDisplayedCount() const { return m_iDisplayed; }
    int GetHiddenCount() const { return m_iHidden; }

    void paint(juce::Graphics& g) override;

private:
    int m_iDisplayed = 0;
    int m_iHidden = 0;
};
