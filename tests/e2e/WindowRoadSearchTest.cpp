// The window road's search: the demo cue's name typed into the search panel's box, its row
// chosen in the cue table and dragged with the mouse from the table onto the front document's
// lanes, where the cue's track appears once.

#include "e2e/WindowRoadFixture.h"
#include "e2e/ToneMarkedDemo.h"

#include "curator/controller/SCuratorController.h"
#include "foundation/messaging/SBroadcast.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/search/SStoreComponent.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"

namespace
{
/** Events through the main window's peer, each a step after the last. */
class SearchRoadMouse
{
public:
    void Send(juce::Component& window, juce::Component& over, juce::Point<int> at, juce::ModifierKeys mods,
              juce::int64 after = 30)
    {
        m_Time += after;
        juce::ModifierKeys::currentModifiers = mods;
        const juce::Point<int> local = window.getLocalPoint(&over, at);
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, local.toFloat(), mods,
                                           juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        SBroadcast::Get()->BroadcastAllWaiting();
    }

private:
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};

/** The group tracks' elements of the project: how many there are. */
size_t SearchRoadGroupElements(SProjectData& project)
{
    return GroupTrackElements(project).size();
}
} // namespace

TEST_F(WindowRoadTest, TheDemoCueIsFoundByItsNameAndDraggedFromTheCueTableOntoTheDocumentOnce)
{
    ASSERT_TRUE(StartShell());
    SMasterWindow& window = *m_pWindow;
    window.setTopLeftPosition(0, 0);
    window.setSize(1400, 800);
    AnswerBoxes();
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kNew, false);
    ASSERT_EQ(window.GetNumDocuments(), 1);
    SJuceTimelineView& tab = *window.GetDocument(0);
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    Flush();

    // The name typed into the search box; the table lists the cue once the search has run.
    SStoreComponent& search = *window.GetSearchPanel();
    window.ShowStore(false);
    for (const juce::juce_wchar c : juce::String("Night Drive"))
        search.GetSearchBox().keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
    ASSERT_TRUE(PumpUntil([&] {
        return search.GetResults().GetRows().size() == 1 &&
               search.GetResults().GetRows()[0]->GetCueID() == road::kNightDriveId;
    }));

    // The row chosen with a click: the Curator previews the cue.
    SearchRoadMouse mouse;
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    juce::TableListBox& table = search.GetResults().GetTable();
    const juce::Point<int> onRow = table.getCellPosition(SStoreTableModel::kColumnName, 0, true).getCentre();
    mouse.Send(window, table, onRow, left, 1000);
    mouse.Send(window, table, onRow, juce::ModifierKeys());
    ASSERT_EQ(search.GetCurator().GetCueInfo().GetCueID(), road::kNightDriveId);
    ASSERT_TRUE(PumpUntil([&] { return search.GetCurator().GetElement() != nullptr; }));
    ASSERT_EQ(SearchRoadGroupElements(tab.GetDocument()), 0u);

    // Dragged from the row onto the empty area below the document's lanes.
    SJuceTimelineViewElements& host = tab.GetLanesHost();
    STimelineViewElements& lanes = host.GetPane();
    const STimelineItem* last = lanes.GetItemFromPos(lanes.GetItemCount() - 1);
    const juce::Point<int> below(static_cast<int>(lanes.TimeToPos(STime(10.0))),
                                 static_cast<int>(last->GetTop() + last->GetHeight() + 30));
    mouse.Send(window, table, onRow, left, 1000);
    mouse.Send(window, table, onRow.translated(20, 0), left);
    mouse.Send(window, table, onRow.translated(40, 5), left);
    ASSERT_TRUE(window.isDragAndDropActive()) << "the table starts the drag of the previewed cue";
    mouse.Send(window, host, below.translated(-40, 0), left);
    mouse.Send(window, host, below, left);
    mouse.Send(window, host, below, juce::ModifierKeys());
    ASSERT_TRUE(PumpUntil([&] { return !window.isDragAndDropActive() && SearchRoadGroupElements(tab.GetDocument()) > 0; }));
    Flush();
    EXPECT_EQ(SearchRoadGroupElements(tab.GetDocument()), 1u) << "the cue's track, once";
    Save(Snapshot(window), "window_road_search_dragged.png");
}
