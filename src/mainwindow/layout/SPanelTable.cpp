/*
 * Answers questions about panels by using the id as an index into the rows, so the rows must stand
 * in the order of EPanel_ID.
 */
#include "mainwindow/layout/SPanelTable.h"

// The table's questions; its rows are the main window's composition (window/SPanelTableRows.cpp).

const SPanelRow* SPanelTable::Find(EPanel_ID id)
{
    const auto rows = Rows();
    if (id < 0 || static_cast<size_t>(id) >= rows.size())
        return nullptr;
    return &rows[static_cast<size_t>(id)];
}

// An id without a row is in no slot, so the answer is false.
bool SPanelTable::InRightSlot(EPanel_ID id)
{
    const SPanelRow* row = Find(id);
    return row != nullptr && row->slot == EPanelSlot::kUpperRight;
}

EPanelWidth SPanelTable::WidthOf(EPanel_ID id)
{
    const SPanelRow* row = Find(id);
    return row != nullptr ? row->width : EPanelWidth::kNone;
}
