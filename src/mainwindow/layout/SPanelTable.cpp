#include "mainwindow/layout/SPanelTable.h"

#include <algorithm>
#include <array>

#include "mainwindow/bin/SBinComponent.h"
#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/fcpx/SFCPXComponent.h"
#include "mainwindow/inspector/SInspectorComponent.h"
#include "mainwindow/layout/SPanelContext.h"
#include "mainwindow/layout/SPanelLayout.h"
#include "mainwindow/markers/SMarkersComponent.h"
#include "mainwindow/meters/SVUMeterComponent.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/tabs/SStorePreviewComponent.h"
#include "mainwindow/video/SVideoComponent.h"
#include "mainwindow/window/SWindowCurator.h"

namespace
{
using PanelPtr = std::unique_ptr<juce::Component>;

// In id order. The control bar's toggles are its panel buttons 0 to 2; its fourth button, the
// pop-out, toggles no panel. Each maker wires its panel to the others through the context's
// lookups, asked when needed, so a hook finds nothing once that panel has gone.
constexpr std::array<SPanelRow, kPanelNone> kPanelTableRows = {{
    {.id = kPanelSearch, .frameName = "Store & Bin", .slot = EPanelSlot::kUpperLeft,
     .make = [](const SPanelContext& c) -> PanelPtr { return std::make_unique<SStoreComponent>(&c.curatorHost, c.curator); },
     .madeStep = "create store window", .logName = "search"},
    {.id = kPanelBin, .frameName = "Store & Bin", .slot = EPanelSlot::kUpperLeft,
     .make = [](const SPanelContext& c) -> PanelPtr { return std::make_unique<SBinComponent>(c.binHost); },
     .madeStep = "create bin window", .logName = "bin"},
    {.id = kPanelUpperMiddle, .frameName = "Video", .slot = EPanelSlot::kUpperMiddle, .width = EPanelWidth::kUpperMiddle,
     .panel = kPanelVideo},
    {.id = kPanelInspector, .frameName = "Inspector", .slot = EPanelSlot::kUpperRight, .toggle = 0, .width = EPanelWidth::kUpperRight,
     .yieldsToVideo = true,
     .make = [](const SPanelContext&) -> PanelPtr { return std::make_unique<SInspectorComponent>(); },
     .madeStep = "create inspector window", .logName = "inspector"},
    {.id = kPanelMarkers, .frameName = "Markers", .slot = EPanelSlot::kUpperRight, .toggle = 1, .width = EPanelWidth::kUpperRight,
     .yieldsToVideo = true,
     .make = [](const SPanelContext& c) -> PanelPtr {
         auto markers = std::make_unique<SMarkersComponent>();
         markers->SetSpottingSearch(c.curator.GetSpottingSearch());
         // A tempo search clears the search panel's text.
         markers->SetSearchTextClearer([panel = c.panel] {
             if (auto* search = dynamic_cast<SStoreComponent*>(panel(kPanelSearch)))
                 search->SetSearchText(SString());
         });
         return markers;
     },
     .madeStep = "create markers window", .logName = "markers"},
    {.id = kPanelVideo, .frameName = "Video", .slot = EPanelSlot::kUpperRight, .toggle = 2, .width = EPanelWidth::kUpperRight,
     .make = [](const SPanelContext& c) -> PanelPtr { return std::make_unique<SVideoComponent>(c.window, c.videoHost); },
     .madeStep = "create video window", .logName = "video"},
    // An import in progress keeps the right slot from the video; its frame's width is not kept.
    {.id = kPanelFCPX, .frameName = "Final Cut Pro X Import", .slot = EPanelSlot::kUpperRight,
     .make = [](const SPanelContext& c) -> PanelPtr {
         auto fcpx = std::make_unique<SFCPXComponent>(&c.curator.GetController());
         // A selection's length goes to the search panel; Close hides the panel as the control bar would.
         fcpx->SetSearchLengthHook([panel = c.panel](const STime& length) {
             if (auto* search = dynamic_cast<SStoreComponent*>(panel(kPanelSearch)))
                 search->SetLength(length);
         });
         fcpx->SetHideHook([&layout = c.layout] { layout.Hide(kPanelFCPX); });
         return fcpx;
     },
     .madeStep = "create fcpx window", .logName = "fcpx"},
    {.id = kPanelDocument, .frameName = "Store Preview & Timeline", .slot = EPanelSlot::kLowerLeft},
    {.id = kPanelClipPreview, .frameName = "Store Preview & Timeline", .slot = EPanelSlot::kLowerLeft,
     .make = [](const SPanelContext& c) -> PanelPtr {
         return std::make_unique<SStorePreviewComponent>(c.PanelOf<SStoreComponent>(kPanelSearch));
     },
     .madeStep = "create preview window", .logName = "preview"},
    {.id = kPanelMeters, .frameName = "VU Meter", .slot = EPanelSlot::kLowerRight,
     .make = [](const SPanelContext& c) -> PanelPtr {
         auto meters = std::make_unique<SVUMeterComponent>([controlBar = c.controlBar](float volume) {
             if (SControlBar* bar = controlBar())
                 bar->VolumeChanged(volume);
         });
         // With no project playing the meters show the search panel's preview.
         meters->SetSecondarySource([panel = c.panel](float& left, float& right) {
             auto* search = dynamic_cast<SStoreComponent*>(panel(kPanelSearch));
             if (search == nullptr || !search->IsPlaying())
                 return false;
             float leftPeak = 0.0f;
             float rightPeak = 0.0f;
             search->GetMeters(left, right, leftPeak, rightPeak);
             return true;
         });
         return meters;
     },
     .madeStep = "create vu meter window", .logName = "meters"},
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
