#pragma once

#include <memory>

#include "JuceHeader.h"
#include "assembly/blocking/SLayerMix.h"

class SMixParam;

/**
    The layers of one mix point as a table: per layer its name, a gain slider on the square-root
    scale (the slider shows √gain, so the middle of its travel is about −6 dB; positions strictly
    between 0.98 and 1.02 count as unity) and the gain in decibels. The sliders change only the
    table's working copy of the point's layer mix; releasing one tells the listener, which
    applies the copy through the project's command controller. The table never edits the point.
*/
class SLayerMixTable : public juce::TableListBox, public juce::TableListBoxModel, public juce::Slider::Listener
{
public:
    /** The column ids, in the order they are added. */
    enum ColumnID
    {
        kColumnLayer = 1,
        kColumnMix = 2,
        kColumnDB = 3
    };
    /** The top of a slider's travel: a little over √2, so a layer can be raised by about 6 dB. */
    static constexpr float kSliderMaximum = 1.41f;

    /** One layer's gain slider: no text box, 0 to 1.41, the wheel ignored, listened to by the table. */
    class SMixSlider : public juce::Slider
    {
    public:
        SMixSlider();
        /** The layer it edits, counted from 1. */
        int GetLayer() const { return m_iLayer; }
        void SetLayer(int layer) { m_iLayer = layer; }

    private:
        int m_iLayer = 1;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A slider of the table was let go; the table's working mix holds its gain. */
        virtual void SliderReleased(const SMixSlider* slider) = 0;
    };

    /** Over the listener (not owned; may be null). */
    explicit SLayerMixTable(Listener* listener);
    ~SLayerMixTable() override;
    SLayerMixTable(const SLayerMixTable&) = delete;
    SLayerMixTable& operator=(const SLayerMixTable&) = delete;

    /**
        Shows the point (not owned; null for none): the working copy becomes its layer mix (a
        default mix without a point), the rows are made again and the table repaints.
    */
    void Update(const SMixParam* point);
    /** A new slider as described, for a cell to own. */
    std::unique_ptr<SMixSlider> CreateNewSlider();

    /** The working copy of the shown point's layer mix, with the sliders' changes. */
    const SLayerMix& GetMix() const { return m_Mix; }
    const SMixParam* GetPoint() const { return m_pPoint; }
    /** The slider of a row, or null while the row has none. */
    SMixSlider* GetSlider(int row) const;
    /** What the layer and decibel columns show in a row (empty for the slider column and rows past the layers). */
    juce::String GetCellText(int row, int columnId) const;

    /** A slider position as a gain: unity strictly between 0.98 and 1.02, else the position squared. */
    static float PositionToGain(double position);

    // juce::TableListBoxModel
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int columnId, bool selected,
                                             juce::Component* existing) override;

    // juce::Slider::Listener
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

private:
    int LayerCount() const;

    Listener* m_pListener;
    const SMixParam* m_pPoint = nullptr;
    SLayerMix m_Mix;
};
