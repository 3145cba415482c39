/*
 * Describes the main window's panels in a table built at compile time and gives typed access to
 * them. Each row ties a panel id to its slot, its frame name and, where the panel has them, the
 * functions that make, start, tick and release it. A maker takes a context and returns the
 * component as an owned pointer. Hooks from one panel to another hold a lookup instead of a
 * pointer, so they find the other panel, or nothing, at the moment they run. The getters at the
 * end fetch the panels by id for the window's callers.
 */
#include "mainwindow/layout/SPanelTable.h"

// The rows of the panel table: the main window's composition, the one file that names every
// panel. A panel is its room and its row here.

#include <array>

#include "mainwindow/bin/SBinComponent.h"
#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/curator/SWindowCurator.h"
#include "mainwindow/fcpx/SFCPXComponent.h"
#include "mainwindow/inspector/SInspectorComponent.h"
#include "mainwindow/layout/SPanelContext.h"
#include "mainwindow/layout/SPanelLayout.h"
#include "mainwindow/markers/SMarkersComponent.h"
#include "mainwindow/meters/SVUMeterComponent.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/tabs/SStorePreviewComponent.h"
#include "mainwindow/video/SVideoComponent.h"
#include "mainwindow/window/SMasterWindow.h"

namespace
{
using PanelTablePanel = std::unique_ptr<juce::Component>;

/** The panel's own second-phase start-up. */
template <class Panel>
void PanelTableInitialize(juce::Component& panel)
{
    // The cast is unchecked, so the template argument must be the class that the same row's maker
    // creates. One instance per class gives the rows plain functions of a single signature.
    static_cast<Panel&>(panel).Initialize();
}

// In id order. Each maker wires its panel to the others through the context's lookups, asked
// when needed, so a hook finds nothing once that panel has gone. The start-up steps keep the
// places the window's log gives them (the control bar's first, then 1 to 6).
constexpr std::array<SPanelRow, kPanelNone> kPanelTableRows = {{
    {.id = kPanelSearch, .frameName = "Store & Bin", .slot = EPanelSlot::kUpperLeft,
     .make = [](const SPanelContext& c) -> PanelTablePanel { return std::make_unique<SStoreComponent>(&c.curatorHost, c.curator); },
     .madeStep = "create store window", .logName = "search",
     .initialize = PanelTableInitialize<SStoreComponent>, .initStep = "init store window", .initPlace = 1},
    {.id = kPanelBin, .frameName = "Store & Bin", .slot = EPanelSlot::kUpperLeft,
     .make = [](const SPanelContext& c) -> PanelTablePanel { return std::make_unique<SBinComponent>(c.binHost); },
     .madeStep = "create bin window", .logName = "bin",
     .initialize = PanelTableInitialize<SBinComponent>, .initStep = "init bin window", .initPlace = 2,
     .commandTarget = [](juce::Component& bin) -> juce::ApplicationCommandTarget* { return &static_cast<SBinComponent&>(bin).GetTable(); },
     .tick = [](juce::Component& bin) { static_cast<SBinComponent&>(bin).OnPeriodicalAction(); }, .tickPlace = 2},
    {.id = kPanelUpperMiddle, .frameName = "Video", .slot = EPanelSlot::kUpperMiddle, .width = EPanelWidth::kUpperMiddle,
     .panel = kPanelVideo},
    {.id = kPanelInspector, .frameName = "Inspector", .slot = EPanelSlot::kUpperRight,
     .toggle = {.tooltip = "Show/Hide Inspector Window",
                .narrow = {"Inspector", "inspector.svg", 132, 30},
                .wide = {"Inspector Wide", "inspector.svg", 63, 30}},
     .width = EPanelWidth::kUpperRight, .yieldsToVideo = true,
     .make = [](const SPanelContext&) -> PanelTablePanel { return std::make_unique<SInspectorComponent>(); },
     .madeStep = "create inspector window", .logName = "inspector",
     .initialize = PanelTableInitialize<SInspectorComponent>, .initStep = "init inspector window", .initPlace = 4},
    {.id = kPanelMarkers, .frameName = "Markers", .slot = EPanelSlot::kUpperRight,
     .toggle = {.tooltip = "Show/Hide Markers Window",
                .narrow = {"Markers", "markerWindow.svg", 102, 28},
                .wide = {"Markers Wide", "MarkerBtnWide.svg", 33, 29}},
     .width = EPanelWidth::kUpperRight, .yieldsToVideo = true,
     .make = [](const SPanelContext& c) -> PanelTablePanel {
         auto markers = std::make_unique<SMarkersComponent>();
         // The row's release step sets this back to null, so the two have to stay paired.
         markers->SetSpottingSearch(c.curator.GetSpottingSearch());
         // A tempo search clears the search panel's text.
         markers->SetSearchTextClearer([panel = c.panel] {
             // The lookup is captured by value, because the hook outlives this call and must not
             // reach back into the context. A missing panel makes the cast null and the search
             // text is left alone.
             if (auto* search = dynamic_cast<SStoreComponent*>(panel(kPanelSearch)))
                 search->SetSearchText(SString());
         });
         return markers;
     },
     .madeStep = "create markers window", .logName = "markers",
     .initialize = PanelTableInitialize<SMarkersComponent>, .initStep = "init markers window", .initPlace = 3,
     // It lets go of the Curator's tempo search before either goes.
     .release = [](juce::Component& markers) { static_cast<SMarkersComponent&>(markers).SetSpottingSearch(nullptr); }},
    {.id = kPanelVideo, .frameName = "Video", .slot = EPanelSlot::kUpperRight,
     .toggle = {.tooltip = "Show/Hide Video Window",
                .narrow = {"Video", "videoWindow.svg", 74, 30},
                .wide = {"Video Wide", "VideoBtnWide.svg", 132, 30}},
     .width = EPanelWidth::kUpperRight,
     .make = [](const SPanelContext& c) -> PanelTablePanel { return std::make_unique<SVideoComponent>(c.window, c.videoHost); },
     .madeStep = "create video window", .logName = "video",
     .commandTarget = [](juce::Component& video) -> juce::ApplicationCommandTarget* { return &static_cast<SVideoComponent&>(video); }},
    // An import in progress keeps the right slot from the video; its frame's width is not kept.
    {.id = kPanelFCPX, .frameName = "Final Cut Pro X Import", .slot = EPanelSlot::kUpperRight,
     .make = [](const SPanelContext& c) -> PanelTablePanel {
         // The row has no initialize step: SPanelFrames::PlaceRightFrame calls the panel's
         // Initialize whenever it puts the panel in the right frame.
         auto fcpx = std::make_unique<SFCPXComponent>(&c.curator.GetController());
         // A selection's length goes to the search panel; Close hides the panel as the control bar would.
         fcpx->SetSearchLengthHook([panel = c.panel](const STime& length) {
             if (auto* search = dynamic_cast<SStoreComponent*>(panel(kPanelSearch)))
                 search->SetLength(length);
         });
         // The capture refers to the layout itself, not to the context, so the layout must still
         // exist whenever the hook runs. Frames are not touched here; SPanelFrames listens to the
         // layout and moves them.
         fcpx->SetHideHook([&layout = c.layout] { layout.Hide(kPanelFCPX); });
         return fcpx;
     },
     .madeStep = "create fcpx window", .logName = "fcpx"},
    {.id = kPanelDocument, .frameName = "Store Preview & Timeline", .slot = EPanelSlot::kLowerLeft},
    {.id = kPanelClipPreview, .frameName = "Store Preview & Timeline", .slot = EPanelSlot::kLowerLeft,
     .make = [](const SPanelContext& c) -> PanelTablePanel {
         // Unlike the hooks, this looks the search panel up once, during construction, so the
         // search panel must have been made before for the preview to receive it.
         return std::make_unique<SStorePreviewComponent>(c.PanelOf<SStoreComponent>(kPanelSearch));
     },
     .madeStep = "create preview window", .logName = "preview",
     .initialize = PanelTableInitialize<SStorePreviewComponent>, .initStep = "init store preview window", .initPlace = 5},
    {.id = kPanelMeters, .frameName = "VU Meter", .slot = EPanelSlot::kLowerRight,
     .make = [](const SPanelContext& c) -> PanelTablePanel {
         // The control bar is asked for at each volume change, so a change that comes while there
         // is no bar is dropped.
         auto meters = std::make_unique<SVUMeterComponent>([controlBar = c.controlBar](float volume) {
             if (SControlBar* bar = controlBar())
                 bar->VolumeChanged(volume);
         });
         // With no project playing the meters show the search panel's preview.
         meters->SetSecondarySource([panel = c.panel](float& left, float& right) {
             // Returning false leaves left and right unwritten, so the caller may use them only
             // after true.
             auto* search = dynamic_cast<SStoreComponent*>(panel(kPanelSearch));
             if (search == nullptr || !search->IsPlaying())
                 return false;
             // GetMeters also reports peaks, which this hook has no way to pass on; the two locals
             // only receive them.
             float leftPeak = 0.0f;
             float rightPeak = 0.0f;
             search->GetMeters(left, right, leftPeak, rightPeak);
             return true;
         });
         return meters;
     },
     .madeStep = "create vu meter window", .logName = "meters",
     .initialize = PanelTableInitialize<SVUMeterComponent>, .initStep = "init vu meter window", .initPlace = 6,
     .tick = [](juce::Component& meters) { static_cast<SVUMeterComponent&>(meters).OnPeriodicalAction(); }, .tickPlace = 1},
}};

constexpr bool PanelTableRowsAreInIdOrder()
{
    // Leaving out the bin row, for example, would move kPanelUpperMiddle, whose id is 2, to index
    // 1, and the comparison would fail there.
    for (size_t i = 0; i < kPanelTableRows.size(); ++i)
        if (kPanelTableRows[i].id != static_cast<EPanel_ID>(i))
            return false;
    return true;
}
// Checked by the compiler, so a misplaced row never reaches a running program and an id can serve
// as an index into the table.
static_assert(PanelTableRowsAreInIdOrder(), "the panel table has one row per panel id, in id order");
} // namespace

std::span<const SPanelRow> SPanelTable::Rows()
{
    // The span points at a constexpr array of static storage, so callers may keep it for the life
    // of the program.
    return kPanelTableRows;
}

// The window's panels by their types, for its callers and the tests: the table's lookups.

SStoreComponent* SMasterWindow::GetSearchPanel() const
{
    // Type and id belong together in these getters: the type has to be the class that the id's
    // maker builds.
    return PanelOf<SStoreComponent>(kPanelSearch);
}

SBinComponent* SMasterWindow::GetBin() const
{
    return PanelOf<SBinComponent>(kPanelBin);
}

SBinTableComponent* SMasterWindow::GetBinTable() const
{
    SBinComponent* bin = GetBin();
    // A missing bin gives a null table, so callers need only one test.
    return bin != nullptr ? &bin->GetTable() : nullptr;
}

SInspectorComponent* SMasterWindow::GetInspectorPanel() const
{
    return PanelOf<SInspectorComponent>(kPanelInspector);
}

SMarkersComponent* SMasterWindow::GetMarkers() const
{
    return PanelOf<SMarkersComponent>(kPanelMarkers);
}

// Asks for kPanelVideo even while the video stands in the middle slot: kPanelUpperMiddle is the id
// of that frame only, and its row names kPanelVideo as the panel to show.
SVideoComponent* SMasterWindow::GetVideo() const
{
    return PanelOf<SVideoComponent>(kPanelVideo);
}

SFCPXComponent* SMasterWindow::GetFCPX() const
{
    return PanelOf<SFCPXComponent>(kPanelFCPX);
}

// The lower-left slot has a second row, kPanelDocument, but that one has no maker; the component
// belongs to kPanelClipPreview.
SStorePreviewComponent* SMasterWindow::GetClipPreview() const
{
    return PanelOf<SStorePreviewComponent>(kPanelClipPreview);
}

SVUMeterComponent* SMasterWindow::GetMeters() const
{
    return PanelOf<SVUMeterComponent>(kPanelMeters);
}
