#include "mainwindow/layout/SPanelTable.h"

#include <algorithm>
#include <array>

namespace
{
// In id order. The control bar's toggles are its panel buttons 0 to 2; its fourth button, the
// pop-out, toggles no panel.
constexpr std::array<SPanelRow, kPanelNone> kPanelTableRows = {{
    {.id = kPanelSearch, .frameName = "Store & Bin", .slot = EPanelSlot::kUpperLeft},
    {.id = kPanelBin, .frameName = "Store & Bin", .slot = EPanelSlot::kUpperLeft},
    {.id = kPanelUpperMiddle, .frameName = "Video", .slot = EPanelSlot::kUpperMiddle, .width = EPanelWidth::kUpperMiddle,
     .panel = kPanelVideo},
    {.id = kPanelInspector, .frameName = "Inspector", .slot = EPanelSlot::kUpperRight, .toggle = 0, .width = EPanelWidth::kUpperRight,
     .yieldsToVideo = true},
    {.id = kPanelMarkers, .frameName = "Markers", .slot = EPanelSlot::kUpperRight, .toggle = 1, .width = EPanelWidth::kUpperRight,
     .yieldsToVideo = true},
    {.id = kPanelVideo, .frameName = "Video", .slot = EPanelSlot::kUpperRight, .toggle = 2, .width = EPanelWidth::kUpperRight},
    // An import in progress keeps the right slot from the video; its frame's width is not kept.
    {.id = kPanelFCPX, .frameName = "Final Cut Pro X Import", .slot = EPanelSlot::kUpperRight},
    {.id = kPanelDocument, .frameName = "Store Preview & Timeline", .slot = EPanelSlot::kLowerLeft},
    {.id = kPanelClipPreview, .frameName = "Store Preview & Timeline", .slot = EPanelSlot::kLowerLeft},
    {.id = kPanelMeters, .frameName = "VU Meter", .slot = EPanelSlot::kLowerRight},
}};

constexpr bool RowsAreInIdOrder()
{
    for (size_t i = 0; i < kPanelTableRows.size(); ++i)
        if (kPanelTableRows[i].id != static_cast<EPanel_ID>(i))
            return false;
    return true;
}
static_assert(RowsAreInIdOrder(), "the panel table has one row per panel id, in id order");
} // namespace

std::span<const SPanelRow> SPanelTable::Rows()
{
    return kPanelTableRows;
}

const SPanelRow* SPanelTable::Find(EPanel_ID id)
{
    if (id < 0 || id >= kPanelNone)
        return nullptr;
    return &kPanelTableRows[static_cast<size_t>(id)];
}

bool SPanelTable::InRightSlot(EPanel_ID id)
{
    const SPanelRow* row = Find(id);
    return row != nullptr && row->slot == EPanelSlot::kUpperRight;
}

EPanel_ID SPanelTable::ForToggle(int toggle)
{
    const auto rows = Rows();
    const auto it = std::find_if(rows.begin(), rows.end(), [toggle](const SPanelRow& row) { return row.toggle == toggle; });
    return it != rows.end() && toggle >= 0 ? it->id : kPanelNone;
}

EPanelWidth SPanelTable::WidthOf(EPanel_ID id)
{
    const SPanelRow* row = Find(id);
    return row != nullptr ? row->width : EPanelWidth::kNone;
}
