/*
 * Shows the tempos with their ratings as bars and passes the selected tempo to the panel's label
 * and to the search. UpdateTable runs the tools' calculation, stores its results and selects row
 * 0, so an earlier choice of tempo is not kept. Each selection ends in selectedRowsChanged, which
 * also starts a search while auto-show is on; a recalculation can therefore start one too.
 */
#include "mainwindow/markers/STempoTableModel.h"

#include "mainwindow/markers/SMarkersComponent.h"
#include "ui/look/SColorMgr.h"

STempoTableModel::STempoTableModel(SMarkersComponent& panel) : m_Panel(panel) {}

void STempoTableModel::UpdateTable()
{
    SSpottingTools& tools = m_Panel.GetTools();
    m_Ratings = tools.PerformBeatCalculation();
    m_fHigh = tools.GetHighRating();
    m_fLow = tools.GetLowRating();
    juce::TableListBox& table = m_Panel.GetTempoTable();
    table.updateContent();
    // The label and the automatic search follow once, also when row 0 was selected already.
    const bool unchanged = m_Ratings.empty() || (table.getNumSelectedRows() == 1 && table.isRowSelected(0));
    table.selectRow(0, false, true);
    // An empty list passes -1, which sets the label back to "--" and starts no search.
    if (unchanged)
        selectedRowsChanged(m_Ratings.empty() ? -1 : 0);
    // A new row count can show or hide the scroll bar, so the columns are fitted to the width
    // again.
    table.resized();
    table.repaint();
}

// Returns 0 when no valid row is selected, which SMarkersComponent::IsValidTempoSelected relies
// on.
float STempoTableModel::GetSelectedTempo() const
{
    const int row = m_Panel.GetTempoTable().getSelectedRow(0);
    if (row < 0 || row >= static_cast<int>(m_Ratings.size()))
        return 0.0f;
    return m_Ratings[static_cast<size_t>(row)].first;
}

juce::String STempoTableModel::TempoText(float tempo)
{
    return juce::String(tempo);
}

// The percentage is not clamped, so callers keep it within 0 to 100. The fill lies inside the
// one-pixel frame: a width of 140 at 50 percent fills 138 / 2 = 69 pixels.
void STempoTableModel::DrawFilledBar(juce::Graphics& g, int x, int y, int w, int h, float percent)
{
    g.setColour(kDarkBackgroundColor);
    g.fillRect(x, y, w, h);
    const auto line = [&g](int x1, int y1, int x2, int y2) {
        g.drawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
    };
    g.setColour(juce::Colour(100, 100, 100));
    line(x + 1, y + h - 1, x + w - 1, y + h - 1);
    line(x + w - 1, y + 1, x + w - 1, y + h - 1);
    g.setColour(juce::Colour(50, 50, 50));
    line(x + 1, y + 1, x + 1, y + h - 1);
    line(x + 1, y + 1, x + w - 1, y + 1);
    g.setColour(juce::Colour(0, 0, 255));
    g.fillRect(x + 1, y + 1, static_cast<int>(static_cast<float>(w - 2) * percent / 100.0f), h - 2);
}

void STempoTableModel::paintRowBackground(juce::Graphics& g, int row, int, int, bool selected)
{
    g.fillAll(selected ? kTableSelectedColor : (row % 2 == 1 ? kBackgroundColor : kTableDarkRowColor));
}

void STempoTableModel::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected)
{
    if (row < 0 || row >= static_cast<int>(m_Ratings.size()))
        return;
    const auto& [tempo, rating] = m_Ratings[static_cast<size_t>(row)];
    if (column == 1)
    {
        g.setColour(selected ? kBrightTextColor : kTextColor);
        g.setFont(juce::Font(14.0f));
        g.drawText(TempoText(tempo), 1, 0, width - 2, height, juce::Justification::centredLeft, true);
    }
    else if (column == 2)
    {
        const float span = m_fHigh - m_fLow;
        // Ratings are stretched between the lowest and the highest: with 2 and 6, a rating of 5
        // fills 75 percent. When they are equal, the bars are full and nothing is divided by zero.
        const float percent = span > 0.0f ? (rating - m_fLow) / span * 100.0f : 100.0f;
        DrawFilledBar(g, 5, 7, width - 10, height - 14, percent);
    }
}

void STempoTableModel::cellDoubleClicked(int row, int, const juce::MouseEvent&)
{
    if (row < 0 || row >= static_cast<int>(m_Ratings.size()))
        return;
    // The clicked row is only checked; the tempo comes from the table's selection.
    m_Panel.GetTools().OnLaunchCurator(GetSelectedTempo(), true);
}

void STempoTableModel::selectedRowsChanged(int row)
{
    if (row < 0 || row >= static_cast<int>(m_Ratings.size()))
    {
        m_Panel.SetSelectedTempoText("--");
        m_Panel.UpdateButtons();
        return;
    }
    const float tempo = m_Ratings[static_cast<size_t>(row)].first;
    m_Panel.SetSelectedTempoText(TempoText(tempo));
    if (tempo > 0.0f && m_Panel.AutoShow())
        m_Panel.GetTools().OnLaunchCurator(tempo, false);
    m_Panel.UpdateButtons();
}
