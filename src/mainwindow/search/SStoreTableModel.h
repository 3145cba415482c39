#pragma once

#include <vector>

#include "JuceHeader.h"
#include "library/records/SUICueLibrary.h"

/**
    What the cue table reports back to the panel that owns it: the cue the panel shows, the
    selection, double-clicks, Return and the payload of a drag. The search panel is the owner;
    tests put a small double in its place.
*/
class SStoreTableOwner
{
public:
    virtual ~SStoreTableOwner() = default;
    /** The id of the cue the panel shows (0 or below: none). */
    virtual long GetCurrentCueId() const = 0;
    /** The selection changed; the last selected row (-1 without one). */
    virtual void OnRowClicked(int row) = 0;
    virtual void OnCellDoubleClicked(int row, int columnId) = 0;
    /** Play or stop the preview; from the start when asked. */
    virtual void OnPlayPressed(bool fromStart) = 0;
    /** What a drag from the table carries: the previewed cue; void when there is none. */
    virtual juce::var GetDragDescription() = 0;
};

/**
    The model of the search panel's cue table: one row per cue found, read straight from the
    panel's row vector (not owned), with the state icon, the favourite mark, name, album,
    intensity and tempo. Sorting is stable and keeps the panel's cue selected; the neighbour
    searches move the selection by tempo or intensity. Main thread.
*/
class SStoreTableModel final : public juce::TableListBoxModel
{
public:
    using Rows = std::vector<SUICueInfoPtr>;
    using Comparator = bool (*)(const SUICueInfoPtr&, const SUICueInfoPtr&);

    enum eColumn : int
    {
        kColumnIcon = 1,
        kColumnFavorite = 2,
        kColumnName = 3,
        kColumnAlbum = 4,
        kColumnIntensity = 5,
        kColumnTempo = 6
    };

    SStoreTableModel();

    /** The rows, the table that shows them and the owner; none is owned, each may be null. */
    void Setup(Rows* rows, juce::TableListBox* table, SStoreTableOwner* owner);
    /** The six columns, stretched to fit, without the header's pop-up menu. */
    static void AddColumns(juce::TableListBox& table);

    // juce::TableListBoxModel
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int columnId, bool selected, juce::Component* existing) override;
    void cellDoubleClicked(int row, int columnId, const juce::MouseEvent& event) override;
    void sortOrderChanged(int columnId, bool forwards) override;
    juce::String getCellTooltip(int row, int columnId) override;
    void selectedRowsChanged(int lastRow) override;
    void returnKeyPressed(int lastRow) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;

    /** The first row of the cue, or -1. */
    int FindItem(long cueId) const;
    /** The first row whose second tempo equals the tempo exactly (as floats), or -1. */
    int FindItemWhereTempo(long tempo) const;
    /** The table takes the rows again and the current sort is applied once more. */
    void RefreshList();
    /** The row before the selected one; the resulting row (-1 without a selection). */
    int SelectPreviousCue();
    /** The row after the selected one unless it is the last; the resulting row. */
    int SelectNextCue();
    /**
        The row of the nearest second tempo at least 1 BPM faster (below 9999) or slower (above
        0), the first on ties; selected and returned, or -1 with the selection left alone.
    */
    int MoveCueSelectionToNextTempo(float tempo, bool faster);
    /** The same by intensity, in steps of at least 50. */
    int MoveCueSelectionToNextIntensity(long intensity, bool more);

    /** The comparator of a column and direction; null outside columns 1 to 6. */
    static Comparator GetComparator(int columnId, bool forwards);

    static bool SortByIcon(const SUICueInfoPtr& a, const SUICueInfoPtr& b);
    static bool SortByIconReverse(const SUICueInfoPtr& a, const SUICueInfoPtr& b);
    static bool SortByFavorite(const SUICueInfoPtr& a, const SUICueInfoPtr& b);
    static bool SortByFavoriteReverse(const SUICueInfoPtr& a, const SUICueInfoPtr& b);
    static bool SortByName(const SUICueInfoPtr& a, const SUICueInfoPtr& b);
    static bool SortByNameReverse(const SUICueInfoPtr& a, const SUICueInfoPtr& b);
    static bool SortByAlbum(const SUICueInfoPtr& a, const SUICueInfoPtr& b);
    static bool SortByAlbumReverse(const SUICueInfoPtr& a, const SUICueInfoPtr& b);
    static bool SortByIntensity(const SUICueInfoPtr& a, const SUICueInfoPtr& b);
    static bool SortByIntensityReverse(const SUICueInfoPtr& a, const SUICueInfoPtr& b);
    static bool SortByTempo(const SUICueInfoPtr& a, const SUICueInfoPtr& b);
    static bool SortByTempoReverse(const SUICueInfoPtr& a, const SUICueInfoPtr& b);

private:
    const SUICueInfo* RowAt(int row) const;
    /** Selects the one row and scrolls it into view. */
    void SelectOnly(int row);

    Rows* m_pRows = nullptr;
    juce::TableListBox* m_pTable = nullptr;
    SStoreTableOwner* m_pOwner = nullptr;
};
