/*
 * Shows a cue's blocks, or whole sections of them, as a grid of selectable cells. SetSoundFile
 * stores the file and track, gives each cell a raw pointer to its item and drops the old
 * selection; DrawCell casts that pointer back. The selection is one run of cell indexes with -1 at
 * both ends for none, and changes to it end in ReportSelection. SSectionsGrid shares the mouse and
 * selection handling, so its indexes count sections, not blocks. The grids do not own the file or
 * the track, so Clear must come before those go.
 */
#include "mainwindow/panels/SBlocksGrid.h"

#include <algorithm>

#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "mainwindow/panels/SBlockWindowUtils.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "ui/draw/SDraw.h"

namespace
{
SRect GridCellRect(const SGridComponent::SGridCell& cell)
{
    return SRect(0, 0, cell.getWidth(), cell.getHeight());
}
} // namespace

SBlocksGrid::SBlocksGrid(Listener* listener) : m_pListener(listener)
{
    SetNumCells(0);
}

SBlocksGrid::~SBlocksGrid() = default;

SElementBase* SBlocksGrid::GetBlock(int index) const
{
    if (m_pBlocks == nullptr || index < 0)
        return nullptr;
    return m_pBlocks->GetElement(static_cast<unsigned long>(index)).get();
}

// The listener is called last, when both indexes are final, and also hears -1, -1 after a fill or
// a clear.
void SBlocksGrid::ReportSelection()
{
    repaint();
    for (int i = 0; i < GetNumCells(); ++i)
        GetCell(i)->repaint();
    if (m_pListener != nullptr)
        m_pListener->OnBlockSelectionChanged(m_iSelStart, m_iSelEnd);
}

void SBlocksGrid::SetSelection(int start, int end)
{
    // With 10 cells, (3, 15) becomes 3 to 9, (3, 1) becomes 3 to 3, and a start of 12 clears the
    // selection. This test also keeps start at or below the last index, which std::clamp needs for
    // valid bounds.
    if (start < 0 || start >= GetNumCells())
        start = end = -1;
    else
        end = std::clamp(std::max(start, end), start, GetNumCells() - 1);
    m_iSelStart = start;
    m_iSelEnd = end;
    ReportSelection();
}

void SBlocksGrid::Clear()
{
    m_pFile = nullptr;
    m_pBlocks = nullptr;
    SetNumCells(0);
    m_iSelStart = m_iSelEnd = -1;
    ReportSelection();
}

void SBlocksGrid::SetSoundFile(SSoundFile* file, const SSeqTrackEdit* blocks)
{
    if (file == nullptr || blocks == nullptr)
    {
        Clear();
        return;
    }
    m_pFile = file;
    m_pBlocks = blocks;
    const unsigned long count = blocks->GetNumElements();
    SetNumCells(static_cast<unsigned>(count));
    for (unsigned long i = 0; i < count; ++i)
        SetCellData(static_cast<unsigned>(i), blocks->GetElement(i).get());
    m_iSelStart = m_iSelEnd = -1;
    ReportSelection();
}

void SBlocksGrid::SelectAll()
{
    if (m_pFile == nullptr || GetNumCells() == 0)
        return;
    m_iSelStart = 0;
    m_iSelEnd = GetNumCells() - 1;
    ReportSelection();
}

void SBlocksGrid::DrawCell(juce::Graphics& g, int, int, SGridCell* cell)
{
    if (cell == nullptr || cell->GetData() == nullptr)
        return;
    auto& element = *static_cast<SElementBase*>(cell->GetData());
    const int i = cell->GetIndex();
    SDraw draw(g);
    SBlockWindowUtils::DrawBlock(draw, GridCellRect(*cell), element, element, i >= m_iSelStart && i <= m_iSelEnd &&
                                                                               m_iSelStart >= 0);
}

void SBlocksGrid::OnMouseDownInCell(const juce::MouseEvent& e, int, int, SGridCell* cell)
{
    if (cell == nullptr)
        return;
    const int i = cell->GetIndex();
    bool changed = false;
    if (e.mods.isShiftDown())
    {
        // The start of the selection is the anchor, or cell 0 if there was none. From 3 to 5, a
        // shift-click on 8 gives 3 to 8, and one on 1 gives 1 to 3, because the old start becomes
        // the end.
        if (m_iSelStart < 0)
            m_iSelStart = 0;
        if (i < m_iSelStart)
        {
            m_iSelEnd = m_iSelStart;
            m_iSelStart = i;
        }
        else
            m_iSelEnd = i;
        changed = true;
    }
    else if (!(m_iSelStart >= 0 && i >= m_iSelStart && i <= m_iSelEnd))
    {
        // Reached for a plain click outside the selection. A click inside leaves it alone, so that
        // a run of several cells can be dragged or get a context menu as a whole.
        m_iSelStart = m_iSelEnd = i;
        changed = true;
    }
    if (changed)
        ReportSelection();
    // Comes after the selection update, so a right-click on an unselected cell opens the menu for
    // that cell.
    if (e.mods.isPopupMenu() && m_pListener != nullptr)
        m_pListener->OnGridContextMenu(m_iSelStart >= 0);
}

void SBlocksGrid::OnMouseUpInCell(const juce::MouseEvent&, int, int, SGridCell*)
{
    if (m_pListener != nullptr)
        m_pListener->OnGridMouseUp();
}

void SBlocksGrid::OnDoubleClickInCell(const juce::MouseEvent&, int, int, SGridCell*)
{
    if (m_pListener != nullptr)
        m_pListener->OnGridDoubleClick();
}

void SBlocksGrid::OnDragInCell(const juce::MouseEvent& e, int, int, SGridCell* cell)
{
    if (m_pListener != nullptr && !e.mods.isPopupMenu())
        m_pListener->OnDrag(m_iSelStart, m_iSelEnd, cell);
}

// ----- sections -----

SSectionsGrid::SSectionsGrid(Listener* listener) : SBlocksGrid(listener)
{
    SetCellSize(160, 50, 6, 6);
}

std::vector<SSectionsGrid::SSectionTracker> SSectionsGrid::BuildSections(SSoundFile& file,
                                                                        const SSeqTrackEdit& blocks)
{
    std::vector<SSectionTracker> sections;
    SCueBlockingInfo* blocking = file.GetBlocking();
    const long count = blocking != nullptr ? blocking->GetBlockCount() : 0;
    if (count > 0)
    {
        // The blocking numbers blocks from 1, the trackers from 0. Block 1 opens a section whether
        // or not it is marked as a head; the end time given here is a placeholder until the
        // section closes.
        const SBlockInfo* first = blocking->Get(1);
        SSectionTracker current{first->GetName(), 0, 0, first->GetStart(), first->GetStart()};
        for (long k = 2; k <= count; ++k)
        {
            const SBlockInfo* block = blocking->Get(static_cast<unsigned long>(k));
            if (block == nullptr || !block->IsSectionHead())
                continue;
            // A head at k closes the section at block k - 1, whose index from 0 is k - 2. With 5
            // blocks and a second head at 4, the sections are 0 to 2 and 3 to 4.
            current.m_lLastBlock = k - 2;
            current.m_End = blocking->Get(static_cast<unsigned long>(k - 1))->GetEnd();
            sections.push_back(current);
            current = SSectionTracker{block->GetName(), k - 1, k - 1, block->GetStart(), block->GetStart()};
        }
        current.m_lLastBlock = count - 1;
        current.m_End = blocking->Get(static_cast<unsigned long>(count))->GetEnd();
        sections.push_back(current);
        return sections;
    }
    // Without blocking the cue counts as one section made of block 0, with zero times if there is
    // no such element.
    SSectionTracker only{file.GetDisplayName(), 0, 0, STime(0.0), STime(0.0)};
    if (const SElementPtr element = blocks.GetElement(0))
    {
        only.m_Start = element->GetStart();
        only.m_End = element->GetEnd();
    }
    sections.push_back(only);
    return sections;
}

void SSectionsGrid::Clear()
{
    // The cells still point into m_Sections here; the base Clear drops them, so the two calls
    // belong together.
    m_Sections.clear();
    SBlocksGrid::Clear();
}

void SSectionsGrid::SetSoundFile(SSoundFile* file, const SSeqTrackEdit* blocks)
{
    if (file == nullptr || blocks == nullptr)
    {
        Clear();
        return;
    }
    m_pFile = file;
    m_pBlocks = blocks;
    m_Sections = BuildSections(*file, *blocks);
    SetNumCells(static_cast<unsigned>(m_Sections.size()));
    // Cells keep addresses inside m_Sections, so the vector must not grow or be replaced without
    // setting the cell data again.
    for (size_t i = 0; i < m_Sections.size(); ++i)
        SetCellData(static_cast<unsigned>(i), &m_Sections[i]);
    m_iSelStart = m_iSelEnd = -1;
    ReportSelection();
}

void SSectionsGrid::DrawCell(juce::Graphics& g, int, int, SGridCell* cell)
{
    if (cell == nullptr || cell->GetData() == nullptr)
        return;
    const auto& section = *static_cast<const SSectionTracker*>(cell->GetData());
    SElementBase* first = GetBlock(static_cast<int>(section.m_lFirstBlock));
    SElementBase* last = GetBlock(static_cast<int>(section.m_lLastBlock));
    if (first == nullptr || last == nullptr)
        return;
    const int i = cell->GetIndex();
    SDraw draw(g);
    SBlockWindowUtils::DrawBlock(draw, GridCellRect(*cell), *first, *last,
                                 m_iSelStart >= 0 && i >= m_iSelStart && i <= m_iSelEnd);
}
