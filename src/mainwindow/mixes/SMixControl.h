#pragma once

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "assembly/blocking/SLayerMix.h"

class SCuratorController;
class SMixParam;

/**
    One slider per layer of the cue the Curator previews, for a custom mix of it. The sliders
    show 100 × √gain on 1 to 141, so a layer goes down to −80 dB but never to silence, and
    count as unity strictly between 98 and 102. Every change is applied to the preview at once
    through the Curator controller's SetCustomMixInfo; the caller reads afterwards whether
    anything changed and the mix made. Without a mix point in the preview the control is empty,
    has no size and reports no change. Lives while its modal window is open. Main thread.
*/
class SMixControl : public juce::Component, public juce::Slider::Listener
{
public:
    static constexpr double kSliderMinimum = 1.0;
    static constexpr double kSliderMaximum = 141.0;
    static constexpr int kWidth = 300;
    static constexpr int kRowHeight = 20;

    /** Builds itself from the controller's current mix point (the controller not owned; may be null). */
    explicit SMixControl(SCuratorController* curator);
    /** Builds itself from the point (not owned; null for none); changes go to the controller. */
    SMixControl(SCuratorController* curator, const SMixParam* point);
    ~SMixControl() override;
    SMixControl(const SMixControl&) = delete;
    SMixControl& operator=(const SMixControl&) = delete;

    /** Whether any slider changed a layer's gain. */
    bool IsChanged() const { return m_bChanged; }
    /** The working mix, with every change made. */
    const SLayerMix& GetMix() const { return m_Mix; }
    int GetNumLayers() const { return static_cast<int>(m_Sliders.size()); }
    /** Layer i's slider and label, counted from 1. */
    juce::Slider* GetSlider(int layer) const;
    juce::Label* GetLabel(int layer) const;

    /** A slider value as a gain: unity strictly between 98 and 102, else (value / 100)². */
    static float ValueToGain(double value);

    // juce::Slider::Listener
    void sliderValueChanged(juce::Slider* slider) override;

    void paint(juce::Graphics& g) override;

private:
    SCuratorController* m_pCurator;
    SLayerMix m_Mix;
    bool m_bChanged = false;
    std::vector<std::unique_ptr<juce::Label>> m_Labels;
    std::vector<std::unique_ptr<juce::Slider>> m_Sliders;
};
