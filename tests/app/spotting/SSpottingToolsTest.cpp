// The spotting tools over a timeline document's markers: the scoring range between markers,
// the tempo estimate from the markers in it, the marker edits handed to the project's
// commands, the Curator search they start, and a tools object without a (live) project.
#include "app/controllers/ControllerFixture.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRUndoController.h"
#include "app/spotting/SSpottingTools.h"
#include "sequence/markers/SElementMarker.h"

namespace
{
using SpottingToolsTest = ControllerTest;

// A project with its initialised controller, the least the tools need to work on. Tests attach the
// controller by address, so the document must outlive its use, except where closing it is what is
// tested.
struct SpottingToolsDocument
{
    SpottingToolsDocument() : controller(&project) { controller.Initialize(); }

    /** A marker of the type on the master marker track. */
    std::shared_ptr<SElementMarker> Mark(double at, SElementMarker::eMarkerType type = SElementMarker::eMarkerPlain)
    {
        // The marker is shared between the track and the caller, so a test can look for the same
        // object in the lists the tools return. Its type is set once it is on the track.
        auto marker = std::make_shared<SElementMarker>();
        project.GetMasterMarkerTrack()->AddElement(marker, at);
        marker->SetMarkerType(type);
        return marker;
    }
    // Casting to a reference throws std::bad_cast if the controller has another command
    // controller, so a wrong setup ends the test instead of passing on a null.
    SQVRCommandController& Commands()
    {
        return dynamic_cast<SQVRCommandController&>(*controller.GetCommandController());
    }

    // Must stay ahead of the controller, which takes its address: members are constructed in this
    // order and destroyed in the reverse one.
    SDocumentData project;
    SQVRProjectController controller;
};

// Stands in for the search window and keeps its calls as text in the order they arrive, so a test
// can compare a whole sequence at once.
class RecordingSearch : public SSpottingSearch
{
public:
    void ShowStore(bool focus) override { calls.push_back(focus ? "show focused" : "show"); }
    void SelectSearchUsingTempo(float bpm, const STime& start, const STime& length) override
    {
        char text[96];
        // %g prints six significant digits, which hides the rounding error of 20.0 - 9.99 and
        // gives a plain 10.01.
        std::snprintf(text, sizeof text, "search %g from %g for %g", bpm, start.GetSeconds(), length.GetSeconds());
        calls.emplace_back(text);
    }
    std::vector<std::string> calls;
};

TEST_F(SpottingToolsTest, TheScoringRangeRunsFromJustBeforeTheFirstMarkerToTheClosingOne)
{
    SpottingToolsDocument document;
    const auto at10 = document.Mark(10.0);
    const auto at12 = document.Mark(12.0);
    const auto out20 = document.Mark(20.0, SElementMarker::eMarkerMusicOut);
    const auto at25 = document.Mark(25.0);
    SSpottingTools tools;
    tools.SetProjectController(&document.controller);
    struct Row
    {
        // The pointers in a row do not own their markers; the shared pointers above keep them
        // alive through the loop.
        const char* name;
        const SElementMarker* first;
        SElementMarker* last;
        double start;
        double end;
    };
    // A range starts 0.01 s ahead of its first marker, so 10.0 gives 9.99. Without a last marker
    // the search passes the plain one at 12 and stops at the "Music Out" at 20. Starting from 20
    // itself, that marker does not close its own range, and the end moves to 25.
    const std::vector<Row> rows = {
        {"closed by the next \"Music Out\"", at10.get(), nullptr, 9.99, 20.0},
        {"the same marker twice counts as one", at10.get(), at10.get(), 9.99, 20.0},
        {"a last marker given closes it", at10.get(), at12.get(), 9.99, 12.0},
        {"no \"Music Out\" after the first: the track's last marker", out20.get(), nullptr, 19.99, 25.0},
        {"the last marker alone", at25.get(), nullptr, 24.99, 25.0},
        {"no first marker: empty", nullptr, at12.get(), 0.0, 0.0},
    };
    // The rows share one tools object, so the final row also shows that a missing first marker
    // wipes the range 24.99 to 25 left by the row before.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        tools.DetermineRangeFromMarkers(row.first, row.last);
        EXPECT_NEAR(tools.GetScoringRange().GetStart().GetSeconds(), row.start, 1e-9);
        EXPECT_NEAR(tools.GetScoringRange().GetEnd().GetSeconds(), row.end, 1e-9);
        const SRangeTime& shown = document.project.GetMasterMarkerTrack()->GetTargetRange();
        EXPECT_NEAR(shown.GetStart().GetSeconds(), row.start, 1e-9) << "the marker lane shows the range";
        EXPECT_NEAR(shown.GetEnd().GetSeconds(), row.end, 1e-9);
    }
}

TEST_F(SpottingToolsTest, MarkersEveryHalfSecondRateOneHundredTwentyHighestInItsBands)
{
    // Markers 0.5 s apart are the beats of 120 BPM, as 60 / 120 = 0.5. At 119 BPM a beat lasts
    // about 0.5042 s, and over 40 beats that adds up to about 0.17 s off the last marker.
    SpottingToolsDocument document;
    // Twenty seconds of them: long enough that 119 and 121 BPM drift off the grid.
    for (int i = 0; i <= 40; ++i)
        document.Mark(1.0 + 0.5 * i);
    document.Mark(30.0); // outside the scoring range
    SSpottingTools tools;
    tools.SetProjectController(&document.controller);
    // Takes in all 41 markers of the series, from 1.0 to 21.0, and leaves out the one at 30.
    tools.SetScoringRange(0.99, 21.0);
    struct Row
    {
        int choice;
        float low;
        float high;
        float best; ///< 0: not asked
    };
    // The bounds are inclusive. The fast band reaches 240, above the 200 at which the search over
    // everything stops, so the bands are not simply parts of it.
    const std::vector<Row> rows = {
        {SSpottingTools::eTempoAll, 40.0f, 200.0f, 120.0f},
        {SSpottingTools::eTempoModerate, 80.0f, 140.0f, 120.0f},
        {SSpottingTools::eTempoFast, 140.0f, 240.0f, 0.0f},
        {SSpottingTools::eTempoSlow, 40.0f, 80.0f, 0.0f},
        {4, 40.0f, 200.0f, 120.0f}, // an unknown choice searches everything
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.choice);
        tools.SetTempoRangeChoice(row.choice);
        const STempoRatings& ratings = tools.PerformBeatCalculation();
        ASSERT_EQ(ratings.size(), 10U) << "the ten best";
        for (size_t i = 0; i < ratings.size(); ++i)
        {
            EXPECT_GE(ratings[i].first, row.low);
            EXPECT_LE(ratings[i].first, row.high);
            // Converting to int drops any fraction, so equality holds only for whole numbers.
            EXPECT_EQ(ratings[i].first, static_cast<float>(static_cast<int>(ratings[i].first))) << "whole BPM steps";
            if (i > 0)
            {
                EXPECT_LE(ratings[i].second, ratings[i - 1].second) << "best first";
            }
        }
        if (row.best > 0.0f)
        {
            EXPECT_EQ(ratings.front().first, row.best);
            EXPECT_GT(ratings.front().second, ratings[1].second) << "no other tempo as good";
        }
        EXPECT_EQ(tools.GetHighRating(), ratings.front().second);
    }
}

TEST_F(SpottingToolsTest, AMusicOutMarkerWeighsMoreThanAPlainOne)
{
    // Index 0 holds the best rating with a plain last marker, index 1 the one with a "Music Out"
    // in its place.
    float best[2] = {};
    for (const bool musicOut : {false, true})
    {
        SpottingToolsDocument document;
        document.Mark(1.0);
        document.Mark(2.0);
        document.Mark(3.0, musicOut ? SElementMarker::eMarkerMusicOut : SElementMarker::eMarkerPlain);
        SSpottingTools tools;
        tools.SetProjectController(&document.controller);
        // The range ends exactly on the third marker, the only one that differs between the two
        // passes, so the comparison also depends on the end of the range counting as inside.
        tools.SetScoringRange(0.99, 3.0);
        ASSERT_FALSE(tools.PerformBeatCalculation().empty());
        best[musicOut ? 1 : 0] = tools.GetHighRating();
    }
    EXPECT_GT(best[1], best[0]);
}

TEST_F(SpottingToolsTest, TheHighAndLowRatings)
{
    SpottingToolsDocument document;
    document.Mark(1.0);
    SSpottingTools tools;
    tools.SetProjectController(&document.controller);
    tools.SetScoringRange(0.0, 10.0);
    EXPECT_TRUE(tools.PerformBeatCalculation().empty()) << "one marker is no series";
    // With no ratings the two getters fall back to 10 and 0, so the scale still has an extent.
    EXPECT_EQ(tools.GetHighRating(), 10.0f);
    EXPECT_EQ(tools.GetLowRating(), 0.0f);

    struct Row
    {
        float last;
        float low;
    };
    // The low rating lies 2 below the last entry when that is above 2, and equals the entry
    // otherwise: 2.5 gives 0.5 and 7 gives 5, but 1.5 and 2 stay as they are.
    for (const Row& row : std::vector<Row>{{2.5f, 0.5f}, {1.5f, 1.5f}, {2.0f, 2.0f}, {7.0f, 5.0f}})
    {
        // The reference is to the tools' own list, so entries added here reach the getters.
        // Calculating again in each round empties it first, as a single marker yields no ratings.
        STempoRatings& ratings = tools.PerformBeatCalculation();
        ratings.Add(120.0f, 9.0f);
        ratings.Add(60.0f, row.last);
        EXPECT_EQ(tools.GetHighRating(), 9.0f);
        EXPECT_FLOAT_EQ(tools.GetLowRating(), row.low) << row.last;
    }
}

TEST_F(SpottingToolsTest, MarkerEditsAreTheAttachedProjectsUndoableCommands)
{
    SpottingToolsDocument document;
    const auto at10 = document.Mark(10.0);
    const auto at12 = document.Mark(12.0);
    at12->SetSelected(true);
    SSpottingTools tools;
    tools.SetProjectController(&document.controller);
    ASSERT_EQ(tools.GetProjectController(), &document.controller);
    SQVRCommandController& commands = document.Commands();

    SElementList markers;
    tools.GetMarkerVector(markers);
    EXPECT_EQ(markers, (SElementList{at10, at12}));
    // The same list is passed again and comes back with one entry, so the call replaces its
    // contents and does not append.
    tools.GetSelectedMarkersVector(markers);
    EXPECT_EQ(markers, (SElementList{at12}));

    // A new marker is placed at the playhead, so this decides where AddMarker puts it.
    commands.PlayheadLocateAbsolute(20.0, true, true);
    EXPECT_TRUE(tools.IsEnabledAddMarker());
    tools.AddMarker();
    tools.GetMarkerVector(markers);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_NEAR(markers.back()->GetStart().GetSeconds(), 20.0, 1e-5);
    tools.RemoveMarker(at10);
    tools.MoveMarker(at12, 15.0);
    tools.RenameMarker(at12, SString(u"Door"));
    tools.ChangeMarkerType(at12, SElementMarker::eMarkerMusicIn);
    tools.GetMarkerVector(markers);
    EXPECT_EQ(markers.size(), 2u);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), at10), 0);
    EXPECT_NEAR(at12->GetStart().GetSeconds(), 15.0, 1e-5);
    EXPECT_EQ(at12->GetName(false), SString(u"Door"));
    EXPECT_EQ(at12->GetMarkerType(), SElementMarker::eMarkerMusicIn);

    // Each edit is a step of the project's history: five undos leave the two first markers.
    SQVRUndoController& history = document.controller.GetUndoController();
    // The steps are the add, the remove, the move, the rename and the change of type. Locating the
    // playhead and selecting a marker add none.
    EXPECT_EQ(history.GetUndoCount(), 5);
    for (int step = 0; step < 5; ++step)
        ASSERT_TRUE(history.Undo()) << step;
    // Reads the track again, as the list still holds the state from before the undos.
    tools.GetMarkerVector(markers);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_NEAR(markers.front()->GetStart().GetSeconds(), 10.0, 1e-5);
    EXPECT_NEAR(markers.back()->GetStart().GetSeconds(), 12.0, 1e-5);
    EXPECT_EQ(static_cast<const SElementMarker&>(*markers.back()).GetMarkerType(), SElementMarker::eMarkerPlain);

    // The playhead was left at 20, so reaching 10 must come from the click.
    tools.OnMarkerLeftClick(markers.front());
    EXPECT_NEAR(commands.GetPlayheadTime().GetSeconds(), 10.0, 1e-5);
}

TEST_F(SpottingToolsTest, LaunchingCuratorSearchesTheTempoOverTheScoringRange)
{
    SpottingToolsDocument document;
    RecordingSearch search;
    SSpottingTools tools;
    tools.SetSearch(&search);
    tools.OnLaunchCurator(120.0f, true);
    EXPECT_TRUE(search.calls.empty()) << "nothing without a project";

    tools.SetProjectController(&document.controller);
    tools.SetScoringRange(9.99, 20.0);
    tools.OnLaunchCurator(96.0f, false);
    EXPECT_EQ(search.calls, (std::vector<std::string>{"show", "search 96 from 9.99 for 10.01"}));
    // This document has no markers at all. The 10.0 is the range start of 9.99 plus the 0.01 s by
    // which a range begins ahead of its first marker.
    EXPECT_NEAR(document.Commands().GetPlayheadTime().GetSeconds(), 10.0, 1e-5) << "on the first marker";
    tools.OnLaunchCurator(120.0f, true);
    // The first launch left two entries, so index 2 is the show call of the second one; at()
    // throws if it is not there.
    EXPECT_EQ(search.calls.at(2), "show focused");
}

TEST_F(SpottingToolsTest, WithoutALiveProductProjectEverythingIsIgnored)
{
    SSpottingTools tools;
    // Runs the same calls in each state without a usable project; each must return without effect.
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(tools.GetProjectController(), nullptr);
        const auto marker = std::make_shared<SElementMarker>();
        tools.AddMarker();
        EXPECT_FALSE(tools.IsEnabledAddMarker());
        tools.RemoveMarker(marker);
        tools.MoveMarker(marker, 1.0);
        tools.RenameMarker(marker, SString(u"x"));
        tools.ChangeMarkerType(marker, SElementMarker::eMarkerMusicOut);
        tools.OnMarkerLeftClick(marker);
        // Filled beforehand, so an empty result proves that the list is cleared even when there is
        // no project to read from.
        SElementList markers{marker};
        tools.GetMarkerVector(markers);
        EXPECT_TRUE(markers.empty());
        tools.SetScoringRange(0.0, 10.0);
        EXPECT_TRUE(tools.PerformBeatCalculation().empty());
    };
    check("never attached");

    // A private project's plain controller is no timeline document.
    SDocumentData scratch(SProjectData::eScratchProject);
    // Attaching this controller leaves GetProjectController null, so the tools accept only the
    // kind a timeline document has.
    SProjectController plain(&scratch);
    plain.Initialize();
    tools.SetProjectController(&plain);
    check("a plain project controller");

    {
        SpottingToolsDocument document;
        document.Mark(1.0);
        document.Mark(2.0);
        tools.SetProjectController(&document.controller);
        // Shows that the attachment took hold, so the null found after this block comes from the
        // document's destruction.
        ASSERT_NE(tools.GetProjectController(), nullptr);
    }
    check("the attached project was closed");
}
} // namespace
