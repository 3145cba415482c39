#pragma once
// The bin's two grids over one sound file: one cell per block of the file's block track, or
// one cell per section (a run of blocks that belong together). The user selects a cell or a
// range with the mouse (shift extends), drags it onto the timeline, double-clicks to preview
// and opens the bin's context menu.

#include <vector>

#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "ui/components/SGridComponent.h"

class SBinBlocksComponent;
class SElementBase;
class SSeqTrackEdit;
class SSoundFile;

class SBlocksGrid : public SGridComponent
{
public:
    /** The owner may be null (a grid shown on its own). */
    explicit SBlocksGrid(SBinBlocksComponent* owner);
    ~SBlocksGrid() override;

    void DrawCell(juce::Graphics& g, int column, int row, SGridCell* cell) override;
    void OnMouseDownInCell(const juce::MouseEvent& e, int column, int row, SGridCell* cell) override;
    void OnMouseUpInCell(const juce::MouseEvent& e, int column, int row, SGridCell* cell) override;
    void OnDoubleClickInCell(const juce::MouseEvent& e, int column, int row, SGridCell* cell) override;
    void OnDragInCell(const juce::MouseEvent& e, int column, int row, SGridCell* cell) override;
    /** Forgets the file and its cells; the selection is reset and reported. */
    virtual void Clear();
    /** One cell per element of the file's track of blocks (either null clears); the track is borrowed. */
    virtual void SetSoundFile(SSoundFile* file, const SSeqTrackEdit* blocks);

    /** From cell 0 to the last, with a file. */
    void SelectAll();
    SSoundFile* GetSoundFile() const { return m_pFile; }
    int GetSelectionStart() const { return m_iSelStart; }
    int GetSelectionEnd() const { return m_iSelEnd; }
    /** Sets the range (−1 for none) as a click would, repainted and reported. */
    void SetSelection(int start, int end);
    /** The block element of cell i of the track of blocks, or null. */
    SElementBase* GetBlock(int index) const;

protected:
    void ReportSelection();

    SBinBlocksComponent* m_pOwner;
    SSoundFile* m_pFile = nullptr;
    const SSeqTrackEdit* m_pBlocks = nullptr;
    int m_iSelStart = -1;
    int m_iSelEnd = -1;
};

class SSectionsGrid final : public SBlocksGrid
{
public:
    /** A run of blocks: its name, first and last block index and its times. */
    struct SSectionTracker
    {
        SString m_Name;
        long m_lFirstBlock = 0;
        long m_lLastBlock = 0;
        STime m_Start;
        STime m_End;
    };

    explicit SSectionsGrid(SBinBlocksComponent* owner);

    void DrawCell(juce::Graphics& g, int column, int row, SGridCell* cell) override;
    void Clear() override;
    void SetSoundFile(SSoundFile* file, const SSeqTrackEdit* blocks) override;

    const std::vector<SSectionTracker>& GetSections() const { return m_Sections; }
    /** The sections of a file: from its blocking's section marks, or one for a file without blocking. */
    static std::vector<SSectionTracker> BuildSections(SSoundFile& file, const SSeqTrackEdit& blocks);

private:
    std::vector<SSectionTracker> m_Sections;
};
