#pragma once
// The markers panel's marker table: the markers of the current project's master marker track
// in time order, each row with its in-range icon, its time and name as editable text and its
// type as a combo box. Every edit goes through the panel's spotting tools.

#include <memory>

#include "JuceHeader.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/markers/SElementMarker.h"

class SMarkersComponent;
class SMarkersTableModel;

/** A time or name cell: editable on double-click; a click selects rows first. */
class SMarkerTextEntryCell final : public juce::Label
{
public:
    explicit SMarkerTextEntryCell(SMarkersTableModel& model);
    void SetPlace(int column, int row)
    {
        m_iColumn = column;
        m_iRow = row;
    }
    int GetColumn() const { return m_iColumn; }
    int GetRow() const { return m_iRow; }

    void mouseDown(const juce::MouseEvent& e) override;
    void textWasEdited() override;

private:
    SMarkersTableModel& m_Model;
    int m_iColumn = 0;
    int m_iRow = 0;
};

/** A type cell: "Marker", "Music In", "Music Out" (type + 1). */
class SMarkerTypeCell final : public juce::ComboBox, private juce::ComboBox::Listener
{
public:
    explicit SMarkerTypeCell(SMarkersTableModel& model);
    ~SMarkerTypeCell() override;
    void SetRow(int row) { m_iRow = row; }
    int GetRow() const { return m_iRow; }

private:
    void comboBoxChanged(juce::ComboBox* box) override;

    SMarkersTableModel& m_Model;
    int m_iRow = 0;
};

class SMarkersTableModel final : public juce::TableListBoxModel
{
public:
    explicit SMarkersTableModel(SMarkersComponent& panel);
    ~SMarkersTableModel() override;

    /** The rows anew from the spotting tools' marker list. */
    void UpdateTable();
    const SElementList& GetRows() const { return m_Rows; }
    /** The markers of the first and the last selected rows; untouched without a selection. */
    void GetFirstLastSelMarkers(SElementMarker*& first, SElementMarker*& last) const;
    /** A time (column 2) or name (column 3) typed into a row. */
    void TextChanged(int column, int row, const juce::String& text);
    /** A type chosen for a row. */
    void TypeChanged(int column, int row, int type);
    /** Selects rows for a click on a cell, as the table itself would. */
    void SelectRowsForClick(int row, const juce::ModifierKeys& mods);
    /** The marker of a row, or null. */
    SElementMarker* MarkerAt(int row) const;

    int getNumRows() override { return static_cast<int>(m_Rows.size()); }
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell(int row, int column, bool selected, juce::Component* existing) override;
    void cellClicked(int, int, const juce::MouseEvent&) override {}
    void backgroundClicked(const juce::MouseEvent&) override;
    void selectedRowsChanged(int lastRow) override;

private:
    SMarkersComponent& m_Panel;
    SElementList m_Rows;
    std::unique_ptr<juce::Drawable> m_pInRange;
};
