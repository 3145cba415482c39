#pragma once

#include <functional>
#include <vector>

#include "JuceHeader.h"
#include "foundation/time/STime.h"
#include "sequence/markers/SMarkerInfo.h"
#include "ui/focus/SFocusable.h"

class SCuratorController;

/**
    The panel of a Final Cut Pro X project imported into the Curator: the markers, chapter
    markers and music placeholders of the Curator's project, one row each with a kind letter,
    start and duration. Selecting rows sets the search panel's target length: a placeholder's
    duration, the span from an "in" marker to the next "out", from a chapter to the next
    chapter, or the span over several rows; a selection that measures nothing gives the
    user's default length. The panel changes no project.

    Where the length goes and how the panel is hidden are hooks its owner sets: the search
    panel's target length and the window's hiding of the panel.
*/
class SFCPXComponent final : public juce::Component,
                             public juce::Button::Listener,
                             public juce::TableListBoxModel,
                             public SFocusable
{
public:
    /** Takes a selection's length: the search panel's SetLength, which applies its own bounds. */
    using SearchLengthHook = std::function<void(const STime& length)>;
    /** Hides the panel: the window's HideFCPX. */
    using HideHook = std::function<void()>;

    enum ColumnID
    {
        kColumnName = 1,
        kColumnType = 2,
        kColumnStart = 3,
        kColumnDuration = 4
    };
    static constexpr int kHeaderHeight = 30;

    /** Over the Curator controller whose project the markers come from (not owned; may be null). */
    explicit SFCPXComponent(SCuratorController* curator);
    ~SFCPXComponent() override;
    SFCPXComponent(const SFCPXComponent&) = delete;
    SFCPXComponent& operator=(const SFCPXComponent&) = delete;

    void SetSearchLengthHook(SearchLengthHook hook) { m_SetSearchLength = std::move(hook); }
    void SetHideHook(HideHook hook) { m_Hide = std::move(hook); }

    /** Each time the panel is shown: the title with the project's name, and the rows afresh. */
    void Initialize();
    /** Empties the rows, deselects them and has the panel hidden. The "Close" button calls it. */
    void Close();

    /** The kind letter of a row: "S" placeholder, "C" chapter, "I" / "O" for "in" / "out", "G" other markers. */
    static juce::String KindLetter(const SMarkerInfo& row);
    /**
        The search length of a selection of the rows (row numbers in order, at least one): 0
        when it measures nothing.
    */
    static STime MeasureSelection(const std::vector<SMarkerInfo>& rows, const juce::SparseSet<int>& selected);

    const std::vector<SMarkerInfo>& GetRows() const { return m_Rows; }
    juce::TableListBox& GetTable() { return m_Table; }
    juce::Label& GetTitle() { return m_Title; }
    juce::TextButton& GetCloseButton() { return m_CloseButton; }
    /** What a cell shows. */
    juce::String GetCellText(int row, int columnId) const;

    // SFocusable
    void GotFocused() override {}
    void GotUnfocused() override {}

    // juce::Button::Listener
    void buttonClicked(juce::Button* button) override;

    // juce::TableListBoxModel
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    SCuratorController* m_pCurator;
    SearchLengthHook m_SetSearchLength;
    HideHook m_Hide;
    std::vector<SMarkerInfo> m_Rows;
    juce::Label m_Title;
    juce::TableListBox m_Table;
    juce::TextButton m_CloseButton{"Close"};
};
