/*
 * Builds a label and a slider for each layer of a mix point and passes slider moves on as a custom
 * mix. The constructor copies the point's mix, and later changes go to this copy, which is handed
 * whole to the curator each time. The labels and sliders sit in two vectors in layer order, so a
 * slider's index plus one is its layer number.
 */
#include "mainwindow/mixes/SMixControl.h"

#include <algorithm>
#include <cmath>

#include "curator/controller/SCuratorController.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/sound/SSoundFile.h"
#include "ui/look/SColorMgr.h"

namespace
{
/** Values strictly between these count as unity gain. */
constexpr double kMixControlUnityLow = 0.98;
constexpr double kMixControlUnityHigh = 1.02;
/** A gain closer than this to the layer's is no change. */
constexpr float kMixControlGainTolerance = 1e-5f;
/** At least this many rows of height, however few layers. */
constexpr int kMixControlMinimumRows = 5;
} // namespace

// A null curator becomes a null point, which leaves the control empty.
SMixControl::SMixControl(SCuratorController* curator)
    : SMixControl(curator, curator != nullptr ? curator->GetMixParam() : nullptr)
{
}

SMixControl::SMixControl(SCuratorController* curator, const SMixParam* point) : m_pCurator(curator)
{
    if (point == nullptr)
        return;
    m_Mix = point->GetMix();
    const int count = std::max(0, static_cast<int>(m_Mix.GetLayerCount()));
    // Three layers still get five rows, 5 * 20 + 20 = 120 high; eight layers get 180. The extra 20
    // is the margin of 10 above and below.
    setSize(kWidth, std::max(count, kMixControlMinimumRows) * kRowHeight + 20);
    const SSoundFile* file = point->GetSourceFile();
    for (int i = 1; i <= count; ++i)
    {
        const int y = 10 + (i - 1) * kRowHeight;
        const auto layer = static_cast<unsigned long>(i);
        auto label = std::make_unique<juce::Label>();
        // Without a source file the layers have no names: their numbers from 0 stand in.
        label->setText(file != nullptr ? file->GetLayerName(layer).GetJuceString() : juce::String(i - 1),
                       juce::dontSendNotification);
        label->setColour(juce::Label::textColourId, kTextColor);
        label->setBounds(10, y, 135, 15);
        addAndMakeVisible(*label);
        m_Labels.push_back(std::move(label));

        auto slider = std::make_unique<juce::Slider>(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider->setRange(kSliderMinimum, kSliderMaximum, 0.0);
        // A gain of 1 shows as 100. A gain of 0 is clipped to the slider's minimum of 1, but the
        // mix keeps its 0 until the slider moves, since nothing is notified here.
        slider->setValue(100.0 * std::sqrt(std::max(0.0f, m_Mix.GetLayerValue(layer))), juce::dontSendNotification);
        slider->setBounds(150, y, 140, 20);
        slider->addListener(this);
        addAndMakeVisible(*slider);
        m_Sliders.push_back(std::move(slider));
    }
}

SMixControl::~SMixControl()
{
    for (const std::unique_ptr<juce::Slider>& slider : m_Sliders)
        slider->removeListener(this);
}

juce::Slider* SMixControl::GetSlider(int layer) const
{
    return layer >= 1 && layer <= GetNumLayers() ? m_Sliders[static_cast<size_t>(layer - 1)].get() : nullptr;
}

juce::Label* SMixControl::GetLabel(int layer) const
{
    return layer >= 1 && layer <= GetNumLayers() ? m_Labels[static_cast<size_t>(layer - 1)].get() : nullptr;
}

float SMixControl::ValueToGain(double value)
{
    // A value of 50 gives 0.25, and 99 snaps to a gain of 1.
    double b = value / 100.0;
    if (b > kMixControlUnityLow && b < kMixControlUnityHigh)
        b = 1.0;
    return static_cast<float>(b * b);
}

void SMixControl::sliderValueChanged(juce::Slider* slider)
{
    const auto found = std::find_if(m_Sliders.begin(), m_Sliders.end(),
                                    [slider](const std::unique_ptr<juce::Slider>& s) { return s.get() == slider; });
    if (found == m_Sliders.end())
        return;
    const auto layer = static_cast<unsigned long>(found - m_Sliders.begin() + 1);
    const float gain = ValueToGain(slider->getValue());
    // Moves that end in the same gain stop here, such as those between 98 and 102 on a layer at
    // unity. The comparison is with the working mix, not the gain the control opened with.
    if (std::abs(gain - m_Mix.GetLayerValue(layer)) <= kMixControlGainTolerance)
        return;
    m_Mix.SetLayerValue(layer, gain);
    // Stays set even when a slider is moved back to where it started.
    m_bChanged = true;
    if (m_pCurator != nullptr)
        m_pCurator->SetCustomMixInfo(m_Mix);
}

void SMixControl::paint(juce::Graphics& g)
{
    g.fillAll(kBackgroundColor);
}
