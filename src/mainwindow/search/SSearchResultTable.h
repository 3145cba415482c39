#pragma once

#include <vector>

#include "JuceHeader.h"
#include "library/records/SUICueInfo.h"
#include "mainwindow/search/SStoreTableModel.h"
#include "ui/controls/tables/MCueTableView.h"

class SCuratorController;

/**
    The search panel's result table with its history buttons: the cue table and its model over
    the rows found, the status line under it, and Search (which saves the search into the
    history), Back and Forward over the Curator's history. The rows are the controller's
    current result, shown; a click, a double click, Space, a drag and the buttons are reported
    to the listener, the panel, which shows the controller's cue. While the table changes its
    own rows or selection it reports nothing.

    It covers the whole panel and takes no click itself, so its controls stand where the panel
    lays them out and a click beside them reaches the panel. Main thread.
*/
class SSearchResultTable final : public juce::Component, public juce::Button::Listener, public SStoreTableOwner
{
public:
    /** The name the cue table's column widths are kept under. */
    static constexpr const char* kCueTableAutosaveName = "StoreCueTable";

    /** What the table tells the panel that shows it. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user changed the selection; the last selected row (-1 without one). */
        virtual void RowClicked(int row) = 0;
        /** A double click on a row's cell other than the favourite's: the preview starts. */
        virtual void RowDoubleClicked() = 0;
        /** Space in the table: the preview plays or stops (from the start with Shift). */
        virtual void PlayPressed(bool fromStart) = 0;
        /** A drag of the rows ended: the selected row's cue is shown again, wherever it went. */
        virtual void RowsDragged() = 0;
        /** The Search button saved the search into the history. */
        virtual void SearchSaved() = 0;
        /** Back or Forward was clicked. */
        virtual void HistoryStepped(bool back) = 0;
    };

    SSearchResultTable(Listener& listener, SCuratorController& curator);
    ~SSearchResultTable() override;
    SSearchResultTable(const SSearchResultTable&) = delete;
    SSearchResultTable& operator=(const SSearchResultTable&) = delete;

    /** The model reads the rows; the table sorts by name. */
    void Setup();
    /**
        The controller's current result as the rows; the status tells how many, "so far" while
        the rest of a text search is still coming. False when there was no result to show.
    */
    bool ShowResult(bool coming);
    /** Back and Forward as the history offers them. */
    void UpdateHistoryButtons();
    /** The cart's cues marked in the rows. */
    void ShowCart();
    /** Selects and shows the row without reporting the selection. */
    void SelectRowQuietly(int row);

    MCueTableView& GetTable() { return m_Table; }
    const MCueTableView& GetTable() const { return m_Table; }
    SStoreTableModel& GetTableModel() { return m_TableModel; }
    std::vector<SUICueInfoPtr>& GetRows() { return m_Rows; }
    const std::vector<SUICueInfoPtr>& GetRows() const { return m_Rows; }
    juce::DrawableButton& GetSearchButton() { return m_SearchButton; }
    juce::DrawableButton& GetBackButton() { return m_BackButton; }
    juce::DrawableButton& GetForwardButton() { return m_ForwardButton; }
    const juce::Label& GetStatusLabel() const { return m_StatusLabel; }

    /** Lays the controls out in the panel's wide or narrow arrangement. */
    void LayOut(bool wide);

    // SStoreTableOwner
    long GetCurrentCueId() const override;
    void OnRowClicked(int row) override;
    void OnCellDoubleClicked(int row, int columnId) override;
    void OnPlayPressed(bool fromStart) override;
    juce::var GetDragDescription() override;

    // Toolkit
    void buttonClicked(juce::Button* button) override;

private:
    Listener& m_Listener;
    SCuratorController& m_Curator;
    /** Set while the table changes its own rows or selection: the table's reports are not the user's. */
    bool m_bQuiet = false;
    std::vector<SUICueInfoPtr> m_Rows;
    juce::DrawableButton m_SearchButton{"Search", juce::DrawableButton::ImageFitted};
    juce::DrawableButton m_BackButton{"Back", juce::DrawableButton::ImageFitted};
    juce::DrawableButton m_ForwardButton{"Forward", juce::DrawableButton::ImageFitted};
    juce::Label m_StatusLabel;
    SStoreTableModel m_TableModel;
    MCueTableView m_Table;
};
