#pragma once
// The markers panel's tempo table: the ten best-rated tempos for the markers in the scoring
// range, each with a bar that shows its rating between the lowest and the highest.

#include "JuceHeader.h"
#include "assembly/kelo/SBeatCalculator.h"

class SMarkersComponent;

class STempoTableModel final : public juce::TableListBoxModel
{
public:
    explicit STempoTableModel(SMarkersComponent& panel);

    /** Recalculates through the spotting tools and selects row 0. */
    void UpdateTable();
    /** The selected row's tempo; 0 without one. */
    float GetSelectedTempo() const;
    const STempoRatings& GetRatings() const { return m_Ratings; }
    float GetHighRating() const { return m_fHigh; }
    float GetLowRating() const { return m_fLow; }
    /** The bar: a frame in two greys and a blue fill of the percentage. */
    static void DrawFilledBar(juce::Graphics& g, int x, int y, int w, int h, float percent);
    /** A tempo as the table writes it (whole tempos without decimals). */
    static juce::String TempoText(float tempo);

    int getNumRows() override { return static_cast<int>(m_Ratings.size()); }
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int, int, bool, juce::Component* existing) override { return existing; }
    void cellDoubleClicked(int row, int column, const juce::MouseEvent& e) override;
    void selectedRowsChanged(int row) override;

private:
    SMarkersComponent& m_Panel;
    STempoRatings m_Ratings;
    float m_fHigh = 10.0f;
    float m_fLow = 0.0f;
};
