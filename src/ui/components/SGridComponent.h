#pragma once
// A vertically scrolling grid of equal cells: as many columns of at least the minimum width as
// the width holds, spare pixels going one each to the first columns. The Bin's blocks and
// sections grids draw and answer their cells through the virtual operations.

#include <memory>
#include <vector>

#include "JuceHeader.h"

class SGridComponent : public juce::Viewport
{
public:
    /** One cell: its place in the grid and an untyped pointer the owner attaches. */
    class SGridCell : public juce::Component
    {
    public:
        SGridCell(SGridComponent& grid, int index) : m_Grid(grid), m_iIndex(index) {}

        int GetColumn() const noexcept { return m_iColumn; }
        int GetRow() const noexcept { return m_iRow; }
        int GetIndex() const noexcept { return m_iIndex; }
        void* GetData() const noexcept { return m_pData; }
        void SetData(void* data) noexcept { m_pData = data; }
        void SetPlace(int column, int row) noexcept
        {
            m_iColumn = column;
            m_iRow = row;
        }

        void paint(juce::Graphics& g) override;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void mouseDoubleClick(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;

    private:
        SGridComponent& m_Grid;
        int m_iColumn = 0;
        int m_iRow = 0;
        int m_iIndex;
        void* m_pData = nullptr;
    };

    /** The geometry of a layout and what it gives. */
    struct Geometry
    {
        int minCellWidth = 80;
        int cellHeight = 40;
        int gapX = 6;
        int gapY = 6;
    };
    struct Layout
    {
        int columns = 1;
        int rows = 0;
        int cellWidth = 0;
        int sparePixels = 0;
        int contentHeight = 0;
    };
    /** The layout of count cells over a content width (the grid rule). */
    static Layout ComputeLayout(int contentWidth, int count, const Geometry& geometry);

    /** 500 × 400, one cell, vertical scrolling only. */
    SGridComponent();
    ~SGridComponent() override;

    void SetNumCells(unsigned count);
    void SetCellSize(int minWidth, int height, int gapX, int gapY);
    /** An index not below the cell count is ignored. */
    void SetCellData(unsigned index, void* data);

    int GetNumCells() const noexcept { return static_cast<int>(m_Cells.size()); }
    SGridCell* GetCell(int index) const;
    int GetNumColumns() const noexcept { return m_Layout.columns; }
    int GetNumRows() const noexcept { return m_Layout.rows; }
    juce::Component& GetContent() noexcept { return m_Content; }

    void resized() override;
    void paint(juce::Graphics&) override {}

    /** A frame with both diagonals and "column,row" in beige; owners draw their own. */
    virtual void DrawCell(juce::Graphics& g, int column, int row, SGridCell* cell);
    virtual void OnMouseDownInCell(const juce::MouseEvent&, int /*column*/, int /*row*/, SGridCell*) {}
    virtual void OnMouseUpInCell(const juce::MouseEvent&, int /*column*/, int /*row*/, SGridCell*) {}
    virtual void OnDoubleClickInCell(const juce::MouseEvent&, int /*column*/, int /*row*/, SGridCell*) {}
    virtual void OnDragInCell(const juce::MouseEvent&, int /*column*/, int /*row*/, SGridCell*) {}

private:
    void LayOutCells();

    Geometry m_Geometry;
    Layout m_Layout;
    juce::Component m_Content;
    std::vector<std::unique_ptr<SGridCell>> m_Cells;
};
