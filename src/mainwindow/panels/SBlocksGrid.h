#pragma once
// The bin's two grids over one sound file: one cell per block of the file's block track, or
// one cell per section (a run of blocks that belong together). The user selects a cell or a
// range with the mouse (shift extends), drags it onto the timeline, double-clicks to preview
// and opens the bin's context menu. A grid knows its file and its listener, not the panel that
// shows it: the selection, the context click, the double click and the drags are told to the
// listener.

#include <vector>

#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "ui/components/SGridComponent.h"

class SElementBase;
class SSeqTrackEdit;
class SSoundFile;

class SBlocksGrid : public SGridComponent
{
public:
    /** What a grid tells the panel that shows it. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The selection changed: start and end cell (−1, −1 for none). */
        virtual void OnBlockSelectionChanged(int start, int end) = 0;
        /** A pop-up click in a cell, with a range selected or without one. */
        virtual void OnGridContextMenu(bool blocksSelected) = 0;
        /** A double click in a cell. */
        virtual void OnGridDoubleClick() = 0;
        /** The mouse drags in a cell over the selection start..end. */
        virtual void OnDrag(int start, int end, juce::Component* cell) = 0;
        /** The mouse went up in a cell: the press that may have started a drag is over. */
        virtual void OnGridMouseUp() = 0;
    };

    /** The listener may be null (a grid shown on its own). */
    explicit SBlocksGrid(Listener* listener);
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

    Listener* m_pListener;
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

    explicit SSectionsGrid(Listener* listener);

    void DrawCell(juce::Graphics& g, int column, int row, SGridCell* cell) override;
    void Clear() override;
    void SetSoundFile(SSoundFile* file, const SSeqTrackEdit* blocks) override;

    const std::vector<SSectionTracker>& GetSections() const { return m_Sections; }
    /** The sections of a file: from its blocking's section marks, or one for a file without blocking. */
    static std::vector<SSectionTracker> BuildSections(SSoundFile& file, const SSeqTrackEdit& blocks);

private:
    std::vector<SSectionTracker> m_Sections;
};
