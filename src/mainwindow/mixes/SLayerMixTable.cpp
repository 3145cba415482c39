/*
 * Lists a mix point's layers with name, gain slider and decibels. Update copies the point's mix,
 * slider moves write to that copy, and the end of a drag tells the listener to pick it up. Sliders
 * are created or reused whenever the table refreshes its cells, so the copy and not the slider
 * holds the lasting value. Rows count from 0 and layers from 1. The point is kept as a plain
 * pointer and read again for layer names, so it must stay alive until another Update replaces it.
 */
#include "mainwindow/mixes/SLayerMixTable.h"

#include <algorithm>
#include <cmath>

#include "foundation/types/SVolumeConv.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/sound/SSoundFile.h"
#include "ui/look/SColorMgr.h"

namespace
{
/** Slider positions strictly between these count as unity gain. */
constexpr double kLayerMixUnityLow = 0.98;
constexpr double kLayerMixUnityHigh = 1.02;
constexpr float kLayerMixDBFontHeight = 14.0f;
} // namespace

SLayerMixTable::SMixSlider::SMixSlider()
{
    setSliderStyle(juce::Slider::LinearHorizontal);
    setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    setRange(0.0, static_cast<double>(kSliderMaximum), 0.0);
    setValue(1.0, juce::dontSendNotification);
    // With the wheel off, scrolling over a slider cannot change a gain.
    setScrollWheelEnabled(false);
}

SLayerMixTable::SLayerMixTable(Listener* listener) : juce::TableListBox("Layer Mix"), m_pListener(listener)
{
    // No point is set yet, so the table starts with no rows.
    setModel(this);
    juce::TableHeaderComponent& header = getHeader();
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    header.addColumn("Layer", kColumnLayer, 100, 80, 150, flags);
    // The -1 means no upper width, so this column takes the space that the limits of the other two
    // leave when the header stretches.
    header.addColumn("Mix", kColumnMix, 100, 80, -1, flags);
    header.addColumn("dB", kColumnDB, 35, 30, 40, flags);
    header.setStretchToFitActive(true);
    header.setPopupMenuActive(false);
    setOutlineThickness(1);
    setMouseClickGrabsKeyboardFocus(false);
    setWantsKeyboardFocus(false);
}

SLayerMixTable::~SLayerMixTable()
{
    // The cells' sliders listen to this table: they go first.
    setModel(nullptr);
}

void SLayerMixTable::Update(const SMixParam* point)
{
    // Point and copy are both set before updateContent, because the refreshed cells read their row
    // count and gains from them.
    m_pPoint = point;
    m_Mix = point != nullptr ? point->GetMix() : SLayerMix();
    // Every shown row asks for its cells again: the sliders take the new gains.
    updateContent();
    resized();
    repaint();
}

std::unique_ptr<SLayerMixTable::SMixSlider> SLayerMixTable::CreateNewSlider()
{
    auto slider = std::make_unique<SMixSlider>();
    slider->addListener(this);
    return slider;
}

SLayerMixTable::SMixSlider* SLayerMixTable::GetSlider(int row) const
{
    // A row scrolled out of view has no cell component, and the cast passes the null on.
    return dynamic_cast<SMixSlider*>(getCellComponent(kColumnMix, row));
}

int SLayerMixTable::LayerCount() const
{
    // Without a point the count is 0, whatever the default mix holds. This check also guards the
    // use of m_pPoint in GetCellText.
    return m_pPoint != nullptr ? std::max(0, static_cast<int>(m_Mix.GetLayerCount())) : 0;
}

float SLayerMixTable::PositionToGain(double position)
{
    // Snaps near-unity positions: 0.99 gives 1, while 0.98 itself gives 0.9604. Elsewhere 0.5
    // gives 0.25, and the top of 1.41 gives about 1.99.
    const double v = position > kLayerMixUnityLow && position < kLayerMixUnityHigh ? 1.0 : position;
    return static_cast<float>(v * v);
}

juce::String SLayerMixTable::GetCellText(int row, int columnId) const
{
    if (row < 0 || row >= LayerCount())
        return {};
    const auto layer = static_cast<unsigned long>(row + 1);
    switch (columnId)
    {
    case kColumnLayer:
        if (const SSoundFile* file = m_pPoint->GetSourceFile())
            return file->GetLayerName(layer).GetJuceString();
        return "Layer " + juce::String(row + 1);
    case kColumnDB:
        return SVolumeConv::GetDBJuceStringFromActualScale(m_Mix.GetLayerValue(layer), false);
    default:
        return {};
    }
}

int SLayerMixTable::getNumRows()
{
    return LayerCount();
}

void SLayerMixTable::paintRowBackground(juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll(selected ? kTableSelectedColor : kComboBoxBackground);
}

void SLayerMixTable::paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (row >= LayerCount())
        return;
    // The bright text on every row: the dim text colour stands only 3.7:1 out of the rows'
    // grey, too little to read; the selection shows by its row's colour.
    g.setColour(kBrightTextColor);
    if (columnId == kColumnLayer)
        g.drawText(GetCellText(row, columnId), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    else if (columnId == kColumnDB)
    {
        g.setFont(kLayerMixDBFontHeight);
        g.drawText(GetCellText(row, columnId), 1, 0, width - 2, height, juce::Justification::centredRight, true);
    }
}

juce::Component* SLayerMixTable::refreshComponentForCell(int row, int columnId, bool, juce::Component* existing)
{
    // The table owns what this returns; a cell component not handed back is this call's to delete.
    std::unique_ptr<juce::Component> old(existing);
    // Returning here deletes the old component through its unique_ptr.
    if (columnId != kColumnMix || row >= LayerCount())
        return nullptr;
    std::unique_ptr<SMixSlider> slider;
    // Ownership moves only after the cast succeeds; a component of another type stays in old and
    // is deleted on return.
    if (dynamic_cast<SMixSlider*>(old.get()) != nullptr)
        slider.reset(static_cast<SMixSlider*>(old.release()));
    else
        slider = CreateNewSlider();
    // A reused slider may have served another row, so its layer and value are set on every
    // refresh.
    slider->SetLayer(row + 1);
    // The inverse of PositionToGain: a gain of 0.25 puts the slider at 0.5. The maximum keeps a
    // negative gain from becoming NaN, and the silent set keeps a refresh from writing back into
    // the mix.
    slider->setValue(std::sqrt(std::max(0.0f, m_Mix.GetLayerValue(static_cast<unsigned long>(row + 1)))),
                     juce::dontSendNotification);
    return slider.release();
}

void SLayerMixTable::sliderValueChanged(juce::Slider* slider)
{
    const auto* mixSlider = dynamic_cast<SMixSlider*>(slider);
    if (mixSlider == nullptr)
        return;
    m_Mix.SetLayerValue(static_cast<unsigned long>(mixSlider->GetLayer()), PositionToGain(slider->getValue()));
    // Redraws the decibel cell, which is painted from the mix just changed.
    repaint();
}

void SLayerMixTable::sliderDragEnded(juce::Slider* slider)
{
    const auto* mixSlider = dynamic_cast<SMixSlider*>(slider);
    // The moves of the drag have already stored the gain in m_Mix, so the listener can read it
    // through GetMix.
    if (mixSlider != nullptr && m_pListener != nullptr)
        m_pListener->SliderReleased(mixSlider);
}
