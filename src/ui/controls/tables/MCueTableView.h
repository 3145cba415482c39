#pragma once
// The table of cues: a Space-key table whose column widths are kept in the user's preferences
// under the table's own name, so a table made at the next start shows the widths the user left,
// and which tells when a drag of its rows ended (the rows' model is the drag source).

#include <functional>
#include <memory>

#include "JuceHeader.h"
#include "ui/controls/tables/MTableViewSpaceKey.h"

class MCueTableView : public MTableViewSpaceKey
{
public:
    explicit MCueTableView(const juce::String& componentName = {}, juce::TableListBoxModel* model = nullptr);
    ~MCueTableView() override;

    /**
        Keeps the column widths under this name from now on: the widths kept last are put back at
        once (give the name once the columns exist), and widths the user sets by dragging a
        column's edge are written when the button is released. An empty name keeps nothing.
    */
    void SetColumnsAutosaveName(const juce::String& name);
    const juce::String& GetColumnsAutosaveName() const noexcept { return m_sAutosaveName; }

    /** The preferences key the widths of a table of that name are kept under. */
    static juce::String PrefsKey(const juce::String& name);
    /** The widths as kept: "id:width" for each column in order, separated by ";". */
    juce::String ColumnWidthsText() const;
    /**
        Puts back widths of that form for the columns that exist; the header then stretches them
        to fit when it does so. False when the text gives no width for any column.
    */
    bool RestoreColumnWidths(const juce::String& text);

    /** Runs after a drag of rows started from this table ended, wherever it was dropped. */
    std::function<void(MCueTableView&)> onDragEnded;

private:
    class Watch;
    void SaveColumnWidths();

    juce::String m_sAutosaveName;
    std::unique_ptr<Watch> m_pWatch;
};
