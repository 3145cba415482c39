// The markers panel in the real window over the first document: markers added by its button,
// times typed into the table, the track changes it follows, the tempo table against the
// spotting tools' own ratings, and tempo rows that start Curator searches, down to the search
// panel's own controller.

#include "mainwindow/MasterWindowFixture.h"
#include "mainwindow/TempoSearchTarget.h"

#include "app/commands/SCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "foundation/time/STimeParser.h"
#include "mainwindow/markers/SMarkersComponent.h"
#include "project/document/SProjectData.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/display/STimeDisplayComponent.h"

namespace
{
/** Keeps what a tempo search is asked for. */
struct RecordingSpottingSearch final : SSpottingSearch
{
    void ShowStore(bool focus) override { shown.push_back(focus); }
    void SelectSearchUsingTempo(float bpm, const STime& start, const STime& length) override
    {
        searches.push_back({bpm, start.GetSeconds(), length.GetSeconds()});
    }
    struct Search
    {
        float bpm;
        double start, length;
    };
    std::vector<bool> shown;
    std::vector<Search> searches;
};

class MarkersPanelTest : public MasterWindowTest
{
protected:
    /** The window with its first document, the markers panel shown and the markers added at the times. */
    SMarkersComponent& StartWithMarkers(const std::vector<double>& times)
    {
        SMasterWindow& window = Start(1400, 900, true);
        window.Initialize();
        window.GetPanelLayout().Show(kPanelMarkers);
        Flush();
        m_pDocument = window.GetDocument(0);
        SMarkersComponent& markers = *window.GetMarkers();
        EXPECT_EQ(markers.GetTools().GetProjectController(), &m_pDocument->GetController());
        for (double t : times)
        {
            Commands().PlayheadLocateAbsolute(STime(t), true, false);
            Flush();
            markers.UpdateButtons();
            EXPECT_TRUE(markers.GetAddButton().isEnabled()) << t;
            Click(window, CentreOf(window, markers.GetAddButton()));
        }
        EXPECT_EQ(markers.GetMarkerModel().getNumRows(), static_cast<int>(times.size()));
        return markers;
    }

    SCommandController& Commands() { return *m_pDocument->GetController().GetCommandController(); }
    SSeqTrackEdit& MarkerTrack() { return *m_pDocument->GetDocument().GetMasterMarkerTrack(); }

    /** The marker starts of the table's rows. */
    static std::vector<double> Times(SMarkersComponent& markers)
    {
        std::vector<double> times;
        for (const SElementPtr& marker : markers.GetMarkerModel().GetRows())
            times.push_back(marker->GetStart().GetSeconds());
        return times;
    }

    /** A real double-click of the left button at a point of the window. */
    void DoubleClick(SMasterWindow& window, juce::Point<int> at)
    {
        m_Time += 1000;
        for (int i = 0; i < 2; ++i)
        {
            const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
            juce::ModifierKeys::currentModifiers = down;
            window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), down,
                                               juce::MouseInputSource::defaultPressure, 0.0f, m_Time + 60 * i);
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
            window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                               juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f,
                                               m_Time + 60 * i + 30);
        }
        Flush();
    }

    /** The centre of a row of a table in window coordinates. */
    static juce::Point<int> RowCentre(SMasterWindow& window, juce::TableListBox& table, int row)
    {
        const juce::Rectangle<int> r = table.getCellPosition(1, row, true);
        return window.getLocalPoint(&table, r.getCentre());
    }

    SJuceTimelineView* m_pDocument = nullptr;
};
} // namespace

TEST_F(MarkersPanelTest, TypedTimesMoveTheMarkerOnlyWhenTheyAreTimesWithinTheLongestProject)
{
    SMarkersComponent& markers = StartWithMarkers({5.0});
    SMarkersTableModel& model = markers.GetMarkerModel();
    STime relative;
    ASSERT_TRUE(STimeParser::GetProperTimeString(SString(u"+1.5"), STime(0.0), nullptr, &relative,
                                                 eFieldFormatWithHours));
    ASSERT_NE(relative.GetSeconds(), 0.0);
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {{"00:00:07:00", 7.0},
                 {"+1.5", relative.GetSeconds()},
                 {"-2", 0.0},
                 {"12:00:01:00", 5.0},
                 {"abc", 5.0}};
    for (const auto& c : cases)
    {
        Commands().PlayheadLocateAbsolute(STime(0.0), true, false);
        markers.GetTools().MoveMarker(model.GetRows().at(0), STime(5.0));
        Flush();
        ASSERT_DOUBLE_EQ(Times(markers).at(0), 5.0);
        auto* cell = dynamic_cast<SMarkerTextEntryCell*>(markers.GetMarkerTable().getCellComponent(2, 0));
        ASSERT_NE(cell, nullptr);
        cell->setText(c.text, juce::dontSendNotification);
        cell->textWasEdited();
        Flush();
        EXPECT_NEAR(Times(markers).at(0), c.expected, 1e-4) << c.text;
        cell = dynamic_cast<SMarkerTextEntryCell*>(markers.GetMarkerTable().getCellComponent(2, 0));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getText(), STimeParser::GetString(STime(c.expected), eTimeParserConvActualFrameRate, true,
                                                          false)
                                       .GetJuceString())
            << c.text << ": the cell shows the marker's time";
    }
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}

TEST_F(MarkersPanelTest, TrackChangesReloadRecalculateAndSelectInThatOrder)
{
    SMarkersComponent& markers = StartWithMarkers({1.0, 2.0, 3.0, 4.0});
    SQVRProjectController* controller = &m_pDocument->GetController();
    SSeqTrackEdit& track = MarkerTrack();
    const auto nameOf = [&markers](int row) {
        auto* cell = dynamic_cast<SMarkerTextEntryCell*>(markers.GetMarkerTable().getCellComponent(3, row));
        return cell != nullptr ? cell->getText() : juce::String("(none)");
    };
    markers.GetMarkerTable().selectRangeOfRows(0, 3);
    ASSERT_EQ(markers.GetTempoModel().getNumRows(), 10);

    // The model changes behind the panel's back; only the message the test hands it tells it.
    const SElementPtr second = track.GetElement(1);
    second->SetName(SString(u"Hit"));
    SBitFlags content(SElementBase::kChangeContent);
    markers.OnTrackChanged(controller, &track, content);
    EXPECT_NE(nameOf(1), "Hit") << "a change outside the named flags reloads nothing";
    SBitFlags named(SElementBase::kChangeName);
    markers.OnTrackChanged(controller, &track, named);
    EXPECT_EQ(nameOf(1), "Hit");

    // Bit 0: the marker left the track; the rows and the ratings follow.
    const SElementPtr first = track.GetElement(0);
    track.DetachElement(first);
    SBitFlags left(SElementBase::kChangeLeftTrack);
    markers.OnTrackChanged(controller, &track, left);
    EXPECT_EQ(Times(markers), (std::vector<double>{2.0, 3.0, 4.0}));
    EXPECT_EQ(markers.GetTempoModel().GetRatings(), markers.GetTools().GetRatings());

    // Selection: the selected marker's row, alone.
    for (unsigned long i = 0; i < track.GetNumElements(); ++i)
        track.GetElement(i)->SetSelected(i == 2);
    SBitFlags selection(SElementBase::kChangeSelection);
    markers.OnTrackChanged(controller, &track, selection);
    ASSERT_EQ(markers.GetMarkerTable().getNumSelectedRows(), 1);
    EXPECT_EQ(markers.GetMarkerTable().getSelectedRow(0), 2);

    // Both at once: the reload comes first, so the selection finds its row in the new list.
    track.DetachElement(track.GetElement(0));
    for (unsigned long i = 0; i < track.GetNumElements(); ++i)
        track.GetElement(i)->SetSelected(i == 1);
    SBitFlags both(SElementBase::kChangeLeftTrack | SElementBase::kChangeSelection);
    markers.OnTrackChanged(controller, &track, both);
    EXPECT_EQ(Times(markers), (std::vector<double>{3.0, 4.0}));
    ASSERT_EQ(markers.GetMarkerTable().getNumSelectedRows(), 1);
    EXPECT_EQ(markers.GetMarkerTable().getSelectedRow(0), 1);
    EXPECT_DOUBLE_EQ(markers.GetMarkerModel().GetRows().at(1)->GetStart().GetSeconds(), 4.0);
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}

TEST_F(MarkersPanelTest, TheTempoTableRatesAsTheSpottingToolsAndItsRowsStartSearches)
{
    SMarkersComponent& markers = StartWithMarkers({1.0, 2.0, 3.0, 5.0, 6.0, 8.0, 11.0});
    SMasterWindow& window = *m_pWindow;
    juce::TableListBox& table = markers.GetMarkerTable();

    // Three marker sets: the table lists what the spotting tools rate for the same range.
    const struct
    {
        int first, last;
        size_t rows;
    } sets[] = {{0, 6, 10}, {1, 4, 10}, {6, 6, 0}};
    for (const auto& set : sets)
    {
        table.deselectAllRows();
        table.selectRangeOfRows(set.first, set.last);
        SSpottingTools own;
        own.SetProjectController(&m_pDocument->GetController());
        auto* a = dynamic_cast<SElementMarker*>(markers.GetMarkerModel().GetRows().at(set.first).get());
        auto* b = dynamic_cast<SElementMarker*>(markers.GetMarkerModel().GetRows().at(set.last).get());
        own.DetermineRangeFromMarkers(a, b);
        const STempoRatings expected = own.PerformBeatCalculation();
        EXPECT_EQ(expected.size(), set.rows) << set.first << "-" << set.last;
        EXPECT_EQ(markers.GetTempoModel().GetRatings(), expected) << set.first << "-" << set.last;
        EXPECT_EQ(markers.GetTempoModel().GetHighRating(), own.GetHighRating());
        EXPECT_EQ(markers.GetTempoModel().GetLowRating(), own.GetLowRating());
        EXPECT_EQ(markers.GetSelectedTempoLabel().getText(),
                  set.rows == 0 ? juce::String("--") : STempoTableModel::TempoText(expected.front().first));
    }
    Save(Snapshot(markers), "markers_panel_no_tempo.png");

    // A double-click on a tempo row: the search with that tempo over the range, and the store.
    RecordingSpottingSearch recorder;
    markers.SetSpottingSearch(&recorder);
    DoubleClick(window, RowCentre(window, markers.GetTempoTable(), 0));
    EXPECT_TRUE(recorder.searches.empty()) << "no tempo, no search";
    table.deselectAllRows();
    table.selectRangeOfRows(0, 6);
    // The range's news (the marker track's target range) is delivered before the user's next click.
    Flush();
    const float tempo = markers.GetTempoModel().GetRatings().at(2).first;
    DoubleClick(window, RowCentre(window, markers.GetTempoTable(), 2));
    ASSERT_EQ(recorder.searches.size(), 1u);
    EXPECT_EQ(recorder.searches[0].bpm, tempo);
    const SRangeTime range = markers.GetTools().GetScoringRange();
    EXPECT_DOUBLE_EQ(recorder.searches[0].start, range.GetStart().GetSeconds());
    EXPECT_DOUBLE_EQ(recorder.searches[0].length, (range.GetEnd() - range.GetStart()).GetSeconds());
    EXPECT_NEAR(recorder.searches[0].start, 1.0 - 0.01, 1e-9);
    EXPECT_EQ(recorder.shown, std::vector<bool>{true});
    float asked = 0.0f;
    STime start;
    STime length;
    EXPECT_TRUE(window.GetCuratorHost().GetMarkersTempoSearchParams(asked, start, length));
    EXPECT_EQ(asked, tempo);

    // End to end: the window's own search panel runs the "T …" search for that tempo.
    markers.SetSpottingSearch(window.GetCurator().GetSpottingSearch());
    window.ShowBin();
    TempoSearchTarget target;
    window.GetSearchPanel()->GetCurator().SetNotificationTarget(&target);
    DoubleClick(window, RowCentre(window, markers.GetTempoTable(), 2));
    window.GetSearchPanel()->GetCurator().SetNotificationTarget(nullptr);
    EXPECT_EQ(target.searches,
              std::vector<std::string>{Utf8(SCuratorController::GetTempoSearchString(static_cast<long>(tempo)))});
    EXPECT_EQ(window.GetStoreBinTabs()->GetTabs().getCurrentTabIndex(), 0) << "the Search tab in front";
    EXPECT_TRUE(PumpUntil([&] { return window.GetSearchPanel()->hasKeyboardFocus(true); })) << "with the focus";
    Save(Snapshot(markers), "markers_panel_tempo_table.png");
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}

TEST_F(MarkersPanelTest, ShowPutsThePlayheadOnTheFirstMarkerAndTheClockReadsItsTime)
{
    // Go To 30:00 and add a marker, Go To 34:00 and add another, select both, Show. Curator
    // previews with the timeline, so the clock goes on following the timeline's playhead.
    SUserPrefs::Get()->SetPreviewWithTimeline(true);
    SMarkersComponent& markers = StartWithMarkers({30.0, 34.0});
    SMasterWindow& window = *m_pWindow;
    markers.GetMarkerTable().selectRangeOfRows(0, 1);
    Flush();
    ASSERT_TRUE(markers.GetShowButton().isEnabled()) << "a tempo of the two markers is selected";
    EXPECT_EQ(markers.GetMarkerModel().GetRows().front()->GetStart().GetSeconds(), 30.0);
    Click(window, CentreOf(window, markers.GetShowButton()));
    ASSERT_TRUE(PumpUntil([&] { return window.GetStoreBinTabs()->GetTabs().getCurrentTabIndex() == 0; }))
        << "the Search tab in front";
    Flush();
    EXPECT_NEAR(Commands().GetPlayheadTime().GetSeconds(), 30.0, 1e-9) << "on the first marker";
    // The clock, as the user reads it: 00:00:30:00.
    STimeDisplayComponent& clock = window.GetControlBar()->GetTimeDisplay();
    const bool shown = PumpUntil([&] {
        return clock.GetFieldValue(STimeDisplayComponent::kSeconds) == 30 &&
               clock.GetFieldValue(STimeDisplayComponent::kFrames) == 0;
    });
    Save(Snapshot(*window.GetControlBar()), "markers_panel_show_clock.png");
    EXPECT_TRUE(shown) << clock.GetFieldValue(STimeDisplayComponent::kSeconds) << ":"
                       << clock.GetFieldValue(STimeDisplayComponent::kFrames);
    EXPECT_EQ(clock.GetFieldValue(STimeDisplayComponent::kMinutes), 0);
}
