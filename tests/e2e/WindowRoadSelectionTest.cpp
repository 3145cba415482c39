// The window road's selection: a saved project's cue clicked with the mouse in its lane, on its
// body and on its mood strip, is selected and the project stays unchanged; the click moves the
// window's focus from the search panel to the document, so File > Export offers the project's
// own name.

#include "e2e/WindowRoadFixture.h"

#include <string>
#include <vector>

#include "e2e/ToneMarkedDemo.h"
#include "library/records/SCueInfo.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/search/SStoreComponent.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportController.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/lanes/STrackGroup.h"

namespace
{
/** Presses and releases of the left button through the main window's peer, as the display gives them. */
class PeerClicks
{
public:
    explicit PeerClicks(juce::Component& window) : m_Window(window) {}
    void Click(juce::Component& over, juce::Point<int> at)
    {
        Send(over, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
        Send(over, at, juce::ModifierKeys());
    }

private:
    void Send(juce::Component& over, juce::Point<int> at, juce::ModifierKeys mods)
    {
        m_Time += 600; // apart enough that no two clicks make a double-click
        juce::ModifierKeys::currentModifiers = mods;
        const juce::Point<int> local = m_Window.getLocalPoint(nullptr, over.localPointToGlobal(at));
        m_Window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, local.toFloat(), mods,
                                             juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    juce::Component& m_Window;
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F(WindowRoadTest, AClickOnASavedCueSelectsItWithoutChangingTheProjectAndExportOffersTheProjectsName)
{
    ASSERT_TRUE(StartShell());
    SMasterWindow& window = *m_pWindow;
    window.setTopLeftPosition(0, 0);
    window.setSize(1400, 800);
    AnswerBoxes();
    juce::ApplicationCommandManager& commands = window.GetCommandManager();
    SJuceTimelineView* placed = NewDocumentWithDemoCue(window);
    ASSERT_NE(placed, nullptr);
    SJuceTimelineView& tab = *placed;
    ASSERT_TRUE(PumpUntil([&] { return GroupTrackElements(tab.GetDocument()).size() == 1; }));

    const juce::File project(juce::String((m_Environment->Root() / "Spot Mix.seq").string()));
    SFileChooser::SetAnswerer([project](const SFilePanelRequest&) { return juce::Array<juce::File>{project}; });
    ASSERT_TRUE(commands.invokeDirectly(SMasterCommandTable::kSaveAs, false));
    ASSERT_TRUE(PumpUntil([&] { return project.existsAsFile() && !tab.IsModified(); }));
    const int steps = tab.GetController().GetUndoController().GetUndoCount();

    // The user was last in the search panel.
    window.ShowStore(true);
    Flush();
    ASSERT_EQ(window.GetFocusedPanel(), static_cast<SFocusable*>(window.GetSearchPanel()));

    SJuceTimelineViewElements& host = tab.GetLanesHost();
    STimelineViewElements& lanes = host.GetPane();
    tab.GetLanesViewport().setViewPosition(0, 0);
    Flush();
    const STrackGroup* lane = nullptr;
    for (long i = 0; i < lanes.GetItemCount() && lane == nullptr; ++i)
        lane = dynamic_cast<const STrackGroup*>(lanes.GetItemFromPos(i));
    ASSERT_NE(lane, nullptr);
    const SElementPtr element = GroupTrackElements(tab.GetDocument()).front();
    const int x = static_cast<int>(lanes.TimeToPos(STime(6.0)));
    const SRect body = lane->GetElementRect();
    const SRect strip = lane->StructurePtRangeToMargin(x - 1, x + 1);
    struct Place
    {
        const char* what;
        int y;
        bool selectsCue; ///< the strip selects the mix point under the pointer instead
    };
    const Place places[] = {
        {"the cue's body", static_cast<int>(body.Top() + 10), true},
        {"the cue's mood strip", static_cast<int>(strip.Top() + strip.Height() / 2), false},
    };
    PeerClicks mouse(window);
    for (const Place& place : places)
    {
        SCOPED_TRACE(place.what);
        element->SetSelected(false);
        Flush();
        tab.GetController().MarkSaved();
        ASSERT_FALSE(tab.IsModified());
        mouse.Click(host, {x, place.y});
        Flush();
        EXPECT_EQ(element->IsSelected(), place.selectsCue);
        EXPECT_FALSE(tab.IsModified()) << "a selection is no edit";
        EXPECT_EQ(tab.GetController().GetUndoController().GetUndoCount(), steps);
        EXPECT_EQ(window.GetTabText(&tab), "Spot Mix");
        EXPECT_EQ(window.GetFocusedPanel(), static_cast<SFocusable*>(&tab)) << "the click gives the document the focus";
    }
    Save(Snapshot(tab.GetLanesViewport()), "window_road_selected_cue.png");

    // File > Export offers the saved project's name beside it; the panel is cancelled.
    SExportController::SetExportDialog([](const SExportDialogRequest& request) {
        request.settings->m_eFileType = SExportSettings::eFileWAV;
        return true;
    });
    std::vector<juce::File> proposed;
    SFileChooser::SetAnswerer([&proposed](const SFilePanelRequest& request) {
        proposed.push_back(request.folder.getChildFile(request.fileName));
        return juce::Array<juce::File>();
    });
    ASSERT_TRUE(commands.invokeDirectly(SMasterCommandTable::kExport, false));
    ASSERT_TRUE(PumpUntil([&] { return !proposed.empty(); }));
    SExportController::SetExportDialog(nullptr);
    EXPECT_EQ(proposed.front().getFullPathName(), project.getSiblingFile("Spot Mix").getFullPathName());
    EXPECT_FALSE(tab.IsModified());
}
