/*
 * Places cells inside a content component that the viewport scrolls, and passes their painting and
 * mouse events to the grid's virtual methods. ComputeLayout does the arithmetic from its arguments
 * alone; LayOutCells applies the result to the cells and sets the content height. It runs again
 * when the cell count, the cell size or the viewport size changes.
 */
#include "ui/components/SGridComponent.h"

SGridComponent::Layout SGridComponent::ComputeLayout(int contentWidth, int count, const Geometry& geometry)
{
    Layout layout;
    // At least 1, so the division below cannot be by zero.
    const int step = juce::jmax(1, geometry.minCellWidth + geometry.gapX);
    // The last column has no gap after it, so one gap is added before dividing: width 500 with the
    // default 80 and 6 gives 506 / 86 = 5 columns.
    layout.columns = juce::jmax(1, (contentWidth + geometry.gapX) / step);
    layout.rows = count / layout.columns + (count % layout.columns != 0 ? 1 : 0);
    // In the same example 506 / 5 - 6 = 95, which leaves 500 - 475 - 24 = 1 spare pixel.
    layout.cellWidth = juce::jmax(geometry.minCellWidth, (contentWidth + geometry.gapX) / layout.columns - geometry.gapX);
    layout.sparePixels =
        juce::jmax(0, contentWidth - layout.columns * layout.cellWidth - (layout.columns - 1) * geometry.gapX);
    // Without cells the sum would be minus one gap; the height stays at one cell.
    layout.contentHeight =
        juce::jmax(geometry.cellHeight, layout.rows * geometry.cellHeight + (layout.rows - 1) * geometry.gapY);
    return layout;
}

SGridComponent::SGridComponent()
{
    setViewedComponent(&m_Content, false);
    setScrollBarsShown(true, false, true, false);
    setSize(500, 400);
    SetNumCells(1);
}

SGridComponent::~SGridComponent()
{
    m_Cells.clear();
    // The content is a member and is destroyed before the Viewport base, so it is detached first.
    setViewedComponent(nullptr, false);
}

void SGridComponent::SetNumCells(unsigned count)
{
    // The old cells go together with their data pointers, so SetCellData has to follow this call.
    m_Cells.clear();
    for (unsigned i = 0; i < count; ++i)
    {
        auto cell = std::make_unique<SGridCell>(*this, static_cast<int>(i));
        m_Content.addAndMakeVisible(*cell);
        m_Cells.push_back(std::move(cell));
    }
    LayOutCells();
}

void SGridComponent::SetCellSize(int minWidth, int height, int gapX, int gapY)
{
    m_Geometry = {minWidth, height, gapX, gapY};
    LayOutCells();
}

void SGridComponent::SetCellData(unsigned index, void* data)
{
    if (index < m_Cells.size())
        m_Cells[index]->SetData(data);
}

SGridComponent::SGridCell* SGridComponent::GetCell(int index) const
{
    return index >= 0 && index < GetNumCells() ? m_Cells[static_cast<size_t>(index)].get() : nullptr;
}

void SGridComponent::resized()
{
    // The bar's width is taken off even while the bar is hidden, so its appearance does not change
    // the columns.
    m_Content.setSize(getWidth() - getScrollBarThickness(), m_Content.getHeight());
    LayOutCells();
    juce::Viewport::resized();
}

void SGridComponent::LayOutCells()
{
    const int width = m_Content.getWidth();
    m_Layout = ComputeLayout(width, GetNumCells(), m_Geometry);
    for (const auto& cell : m_Cells)
    {
        const int column = cell->GetIndex() % m_Layout.columns;
        const int row = cell->GetIndex() / m_Layout.columns;
        // The first sparePixels columns are one pixel wider, so x is the sum of the widths
        // and gaps before the column.
        const int x = column * (m_Layout.cellWidth + m_Geometry.gapX) + juce::jmin(column, m_Layout.sparePixels);
        // With cells of 95, gaps of 6 and one spare pixel, column 0 is 96 wide and column 1 starts
        // at 102.
        const int cellWidth = m_Layout.cellWidth + (column < m_Layout.sparePixels ? 1 : 0);
        cell->SetPlace(column, row);
        cell->setBounds(x, row * (m_Geometry.cellHeight + m_Geometry.gapY), cellWidth, m_Geometry.cellHeight);
    }
    m_Content.setSize(width, m_Layout.contentHeight);
    repaint();
}

void SGridComponent::DrawCell(juce::Graphics& g, int column, int row, SGridCell* cell)
{
    const juce::Rectangle<int> bounds = cell->getLocalBounds();
    g.setColour(juce::Colours::black);
    g.drawRect(bounds, 1);
    g.drawLine(0.0f, 0.0f, static_cast<float>(bounds.getWidth()), static_cast<float>(bounds.getHeight()));
    g.drawLine(0.0f, static_cast<float>(bounds.getHeight()), static_cast<float>(bounds.getWidth()), 0.0f);
    g.setColour(juce::Colours::beige);
    g.drawText(juce::String(column) + "," + juce::String(row),
               juce::Rectangle<int>(0, bounds.getHeight() / 2 - 10, bounds.getWidth(), 18),
               juce::Justification::centred, true);
}

void SGridComponent::SGridCell::paint(juce::Graphics& g)
{
    m_Grid.DrawCell(g, m_iColumn, m_iRow, this);
}

void SGridComponent::SGridCell::mouseDown(const juce::MouseEvent& e)
{
    m_Grid.OnMouseDownInCell(e, m_iColumn, m_iRow, this);
}

void SGridComponent::SGridCell::mouseUp(const juce::MouseEvent& e)
{
    m_Grid.OnMouseUpInCell(e, m_iColumn, m_iRow, this);
}

void SGridComponent::SGridCell::mouseDoubleClick(const juce::MouseEvent& e)
{
    m_Grid.OnDoubleClickInCell(e, m_iColumn, m_iRow, this);
}

void SGridComponent::SGridCell::mouseDrag(const juce::MouseEvent& e)
{
    // JUCE sends drags to the component that was pressed, so column and row stay those of the
    // pressed cell wherever the pointer goes.
    m_Grid.OnDragInCell(e, m_iColumn, m_iRow, this);
}
