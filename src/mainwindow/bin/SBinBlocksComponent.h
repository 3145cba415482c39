#pragma once
// The right-hand panel of the bin: the shown file's blocks or sections as a grid, three
// labels that describe the grid's selection, and the Blocks/Sections switch. Block ranges
// are inserted into the timeline or dragged onto it as a new track. It listens to its two
// grids; what concerns the bin's file table (its context menus, its preview player) it asks
// through two callbacks, which the table sets.

#include <functional>
#include <memory>

#include "JuceHeader.h"
#include "mainwindow/panels/SBlocksGrid.h"

class SSeqTrack;
class SSeqTrackEdit;
class SSoundFile;

class SBinBlocksComponent final : public juce::Component, public juce::Button::Listener, private SBlocksGrid::Listener
{
public:
    SBinBlocksComponent();
    ~SBinBlocksComponent() override;

    /** The bin's context menu for a grid: with a block range selected or without one. */
    std::function<void(bool blocksSelected)> onContextMenu;
    /** The bin's preview from the first selected block (a grid's double click). */
    std::function<void()> onPreview;

    /** Shows the file when its own block track holds blocks; otherwise forgets the shown file. */
    void OnFileSelect(SSoundFile* file);
    SSoundFile* GetShownFile() const { return m_pFile; }
    /** The shown file's own block track; null without a shown file. */
    const SSeqTrackEdit* GetBlockTrack() const;
    /** The selected block range in block indices (−1 for a side that is not set). */
    void GetBlockSelection(int& first, int& last) const;
    /** True when a block range is selected. */
    bool HasBlockSelection() const;
    /** From the grids: the labels follow, and the play state is announced again. */
    void OnBlockSelectionChanged(int start, int end) override;
    void ShowBlocksView();
    void ShowSectionsView();
    bool IsBlocksView() const { return m_bBlocksView; }
    void SelectAll();
    /** Both grids' cells drawn again. */
    void RepaintGrids();
    /** A drag from a grid cell: once per press, a new track of the range's blocks. */
    void OnDrag(int start, int end, juce::Component* cell) override;
    void SetDragStarted(bool started) { m_bDragStarted = started; }
    /** Inserts copies of the selected blocks as one track into the active or a new project. */
    void InsertIntoTimeline();
    /** A new track of copies of the blocks first..last of the shown file; null without blocks. */
    std::unique_ptr<SSeqTrack> MakeTrackOfBlocks(int first, int last) const;
    /** The grids' context menu: kind 1 with a block range, else kind 2. */
    void OnGridContextMenu(bool blocksSelected) override;
    /** The grids' double-click: the bin's preview from the first selected block. */
    void StartPreview();

    SBlocksGrid& GetBlocksGrid() { return m_Blocks; }
    SSectionsGrid& GetSectionsGrid() { return m_Sections; }
    juce::Label& GetInfoLabel() { return m_Info; }
    juce::Label& GetStartLabel() { return m_Start; }
    juce::Label& GetLengthLabel() { return m_Length; }
    juce::DrawableButton& GetBlocksButton() { return m_BlocksButton; }
    juce::DrawableButton& GetSectionsButton() { return m_SectionsButton; }

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;

private:
    // SBlocksGrid::Listener
    void OnGridDoubleClick() override { StartPreview(); }
    void OnGridMouseUp() override { SetDragStarted(false); }

    /** The visible grid. */
    SBlocksGrid& Visible() { return m_bBlocksView ? static_cast<SBlocksGrid&>(m_Blocks) : m_Sections; }
    const SBlocksGrid& Visible() const
    {
        return m_bBlocksView ? static_cast<const SBlocksGrid&>(m_Blocks) : m_Sections;
    }

    SSoundFile* m_pFile = nullptr;
    bool m_bBlocksView = true;
    bool m_bDragStarted = false;
    juce::Label m_Info;
    juce::Label m_Start;
    juce::Label m_Length;
    SBlocksGrid m_Blocks{this};
    SSectionsGrid m_Sections{this};
    juce::DrawableButton m_BlocksButton{"Blocks", juce::DrawableButton::ImageFitted};
    juce::DrawableButton m_SectionsButton{"Sections", juce::DrawableButton::ImageFitted};
};
