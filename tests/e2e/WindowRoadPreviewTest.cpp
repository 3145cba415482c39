// The window road's preview: the demo cue chosen in the search panel, previewed at a length
// typed into the panel's field and with another mood, leaves the front document as it was;
// the action button then inserts it as it was previewed, in one undo step.

#include "e2e/WindowRoadFixture.h"
#include "e2e/ToneMarkedDemo.h"

#include "app/controllers/SQVRProjectController.h"
#include "curator/controller/SCuratorController.h"
#include "foundation/messaging/SBroadcast.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/search/SStoreComponent.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/mix/SMixTrack.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/Screenshot.h"
#include "timeline/document/STimelineCommandTable.h"
#include "timeline/document/SJuceTimelineView.h"

namespace
{
/** A press and release of the left button through the main window's peer. */
void PreviewRoadClick(juce::Component& window, juce::Component& over, juce::Point<int> at, juce::int64& time)
{
    for (const bool down : {true, false})
    {
        time += down ? 1000 : 30;
        const juce::ModifierKeys mods = down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        juce::ModifierKeys::currentModifiers = mods;
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                                           window.getLocalPoint(&over, at).toFloat(), mods,
                                           juce::MouseInputSource::defaultPressure, 0.0f, time);
    }
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    SBroadcast::Get()->BroadcastAllWaiting();
}

} // namespace

TEST_F(WindowRoadTest, APreviewAtATypedLengthAndMoodTouchesNoDocumentAndIsInsertedAsPreviewed)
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
    SQVRUndoController& undo = tab.GetController().GetUndoController();
    const long steps = undo.GetUndoCount();
    ASSERT_FALSE(tab.IsModified());

    // The cue's row clicked: the Curator previews it.
    SStoreComponent& search = *window.GetSearchPanel();
    window.ShowStore(false);
    Flush();
    juce::int64 time = juce::Time::currentTimeMillis();
    const int row = search.GetResults().GetTableModel().FindItem(road::kNightDriveId);
    ASSERT_GE(row, 0);
    PreviewRoadClick(
        window, search.GetResults().GetTable(),
        search.GetResults().GetTable().getCellPosition(SStoreTableModel::kColumnName, row, true).getCentre(), time);
    SCuratorController& curator = search.GetCurator();
    ASSERT_TRUE(PumpUntil(
        [&] { return curator.GetSmartElement() != nullptr && search.GetPreview().GetMoodCombo().isEnabled(); }));

    // 45 s typed into the length field and Return; then the third mood.
    STimeEdit& field = search.GetPreview().GetLengthField();
    field.selectAll();
    for (const juce::juce_wchar c : juce::String("0:00:45:00"))
        field.keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(PumpUntil([&] { return std::abs(curator.GetLength().GetSeconds() - 45.0) < 0.5; }));
    EXPECT_DOUBLE_EQ(search.GetCurator().GetTargetLength().GetSeconds(), 45.0);
    const int mood = 3; // "No Drums"
    search.GetPreview().GetMoodCombo().setSelectedId(mood, juce::sendNotificationSync);
    Flush();
    ASSERT_NE(curator.GetMixParam(), nullptr);
    ASSERT_EQ(curator.GetMixParam()->GetMixNumber(), mood - 1);

    // The document knows nothing of the preview.
    EXPECT_EQ(undo.GetUndoCount(), steps);
    EXPECT_FALSE(tab.IsModified());
    EXPECT_TRUE(GroupTrackElements(tab.GetDocument()).empty());

    // Insert Clip: the element as previewed, in one step that undoes.
    ASSERT_EQ(search.GetPreview().GetActionButton().getButtonText(), "Insert Clip");
    PreviewRoadClick(window, search.GetPreview().GetActionButton(),
                     search.GetPreview().GetActionButton().getLocalBounds().getCentre(), time);
    Flush();
    std::vector<SElementPtr> placed = GroupTrackElements(tab.GetDocument());
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_NEAR(placed[0]->GetLength().GetSeconds(), 45.0, 1e-3);
    auto* smart = dynamic_cast<SSeqElementSmart*>(placed[0].get());
    ASSERT_NE(smart, nullptr);
    SMixTrack* mixes = smart->GetMixTrackAsMix();
    ASSERT_NE(mixes, nullptr);
    ASSERT_GT(mixes->GetNumParams(), 0u);
    const auto* point = dynamic_cast<const SMixParam*>(mixes->GetParam(0UL).get());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetMixNumber(), mood - 1) << "the mix that was previewed";
    EXPECT_EQ(undo.GetUndoCount(), steps + 1);
    Save(Snapshot(window), "window_road_preview_inserted.png");

    ASSERT_TRUE(tab.CanUndo());
    window.GetCommandManager().invokeDirectly(STimelineCommandTable::kUndo, false);
    Flush();
    EXPECT_TRUE(GroupTrackElements(tab.GetDocument()).empty());
}
