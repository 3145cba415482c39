// Every drag of a document tab as a table: toolkit mouse events (a press, motions, a release)
// on the tab's own hosts, and the one controller call the gesture ends in. A call that edits
// is read back from the undo history's new step (which command ran) and from the model it
// changed; a gesture that must change nothing leaves the history and the model as they were.
// The keyframe and the mix-end drags have tables of their own in the lanes' tests, with
// elements that write down the calls they receive.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/windows/SDragDropContainer.h"
#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/document/TabCommandsFixture.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"
#include "timeline/lanes/SnapPieces.h"
#include "timeline/lanes/STrackItem.h"
#include "timeline/titles/SElementsMarkersItem.h"
#include "timeline/titles/SElementsRulerItem.h"

namespace
{
// The test program compiles its files together in batches: this file's pieces stay in here.
namespace drag_calls_test
{
using namespace tabcommands;

constexpr int kAlt = juce::ModifierKeys::altModifier;
constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;
constexpr int kRightButton = juce::ModifierKeys::rightButtonModifier;

/** One toolkit mouse event: 'd' press, 'm' motion with the button held, 'u' release; at a time (or x) and a row. */
struct Mouse
{
    char kind;
    double at;       // seconds on the lanes and the ruler; pixels in the header column
    int dx = 0;      // pixels beside that
    char row = 'a';  // the row the table names by a letter
    int dy = 0;      // rows from it
    int keys = 0;
};

/** The undo keys of the calls the drags end in. */
const char* const kCallKeys[] = {"UNDO_BLOCK_MOVE",  "UNDO_BLOCK_COPY", "UNDO_BLOCK_EXTEND", "UNDO_MARKER_MOVE",
                                 "UNDO_TRACK_MOVE", "UNDO_VOLUME_CHANGE", "UNDO_BLOCK_ADD"};

class DragCallsTest : public TabTest
{
public:
    void SetUp() override
    {
        TabTest::SetUp();
        SUserPrefs::Get()->SetAutoSnap(false);
        // 100 px a second on the lanes and the ruler, so that whole seconds are whole pixels.
        Lanes().SetScale(STime(0.01));
        Titles().SetScale(STime(0.01));
        Flush();
    }

    STimelineViewElements& Lanes() { return Tab().GetLanesHost().GetPane(); }
    STimelineViewInfo& Headers() { return Tab().GetHeaderHost().GetPane(); }
    STimelineViewElementsTitle& Titles() { return Tab().GetRulerHost().GetPane(); }
    SSeqTrack& A() { return *TrackNamed(u"A"); }
    SSeqTrack& B() { return *TrackNamed(u"B"); }

    STimelineLabelItem& HeaderOf(const SSeqTrack& track)
    {
        for (long i = 0; i < Headers().GetItemCount(); ++i)
            if (STimelineLabelItem* header = Headers().GetHeader(i); header->GetTrack().get() == &track)
                return *header;
        ADD_FAILURE() << "no header of the track";
        return *Headers().GetHeader(0);
    }
    STrackItem& LaneOf(const SSeqTrack& track) { return dynamic_cast<STrackItem&>(*HeaderOf(track).GetLaneItem()); }
    /** The middle row of the lane's element area. */
    long LaneRow(const SSeqTrack& track)
    {
        const STrackItem& lane = LaneOf(track);
        return lane.GetTop() + lane.GetHeight() / 2;
    }
    /** Rows 'a' and 'b': the lanes of A and B. */
    long LanesRow(char row) { return LaneRow(row == 'b' ? B() : A()); }

    /**
        The steps sent to the host as the toolkit sends them, each at x(its time) + dx and
        row(its letter) + dy; a release carries the button that went up.
    */
    template <typename X, typename Row> void Play(juce::Component& host, X x, Row row, const std::vector<Mouse>& steps)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        juce::Point<float> down;
        for (const Mouse& s : steps)
        {
            const juce::Point<float> at(static_cast<float>(x(s.at) + s.dx), static_cast<float>(row(s.row) + s.dy));
            if (s.kind == 'd')
                down = at;
            const int buttons = (s.keys & kRightButton) != 0 ? kRightButton : juce::ModifierKeys::leftButtonModifier;
            const juce::ModifierKeys mods((s.keys & ~kRightButton) | buttons);
            const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &host, &host, now, down, now, 1, at != down);
            if (s.kind == 'd')
                host.mouseDown(e);
            else if (s.kind == 'm')
                host.mouseDrag(e);
            else
                host.mouseUp(e);
            Flush();
        }
    }
    /** On the lanes: times on their scale, rows of A's and B's lanes. */
    void PlayLanes(const std::vector<Mouse>& steps)
    {
        Play(
            Tab().GetLanesHost(), [&](double t) { return Lanes().TimeToPos(STime(t)); },
            [&](char row) { return LanesRow(row); }, steps);
    }

    /** The call the history's steps since before show: the undo key of the one new step, "" for none. */
    std::string CallSince(long before)
    {
        const long added = UndoSteps() - before;
        if (added == 0)
            return "";
        if (added > 1)
            return std::to_string(added) + " steps";
        SString text;
        Controller().GetUndoController().CanUndo(&text);
        for (const char* key : kCallKeys)
            if (text == SString(u"Undo ") + Cmd().GetUndoName(key))
                return key;
        return "unknown " + text.GetJuceString().toStdString();
    }
    /** The steps since before are undone, so the next case starts where this one did. */
    void UndoSince(long before)
    {
        while (UndoSteps() > before && Controller().UndoCommand())
            Flush();
    }

    /** The elements of the track as "start..end" in seconds, in order. */
    static std::string Spans(const SSeqTrack& track)
    {
        std::string text;
        for (const SElementPtr& element : track.GetElementList())
            text += (text.empty() ? "" : " ") + juce::String(element->GetStart().GetSeconds(), 2).toStdString() + ".." +
                    juce::String(element->GetEnd().GetSeconds(), 2).toStdString();
        return text;
    }

    /** No gesture is left live on any pane. */
    void ExpectIdle()
    {
        EXPECT_FALSE(Lanes().GetDrags().IsActive());
        EXPECT_FALSE(Headers().GetDrags().IsActive());
        EXPECT_FALSE(Titles().GetDrags().IsActive());
    }
};

TEST_F(DragCallsTest, AnElementMoveEndsInOneSlideMoveOrCopy)
{
    // A holds 1..2 s, B 4..5 s; the press is on A's element.
    struct Case
    {
        const char* what;
        bool bothSelected;   // B's element selected too: the move stays within the lanes
        std::vector<Mouse> steps;
        const char* call;
        const char* aAfter;
        const char* bAfter;
    };
    const Case cases[] = {
        {"a click calls nothing", false, {{'d', 1.5}, {'u', 1.5}}, "", "1.00..2.00", "4.00..5.00"},
        {"4 px sideways calls nothing", false, {{'d', 1.5}, {'m', 1.5, 4}, {'u', 1.5, 4}}, "", "1.00..2.00", "4.00..5.00"},
        {"along its own lane: the slide of A's elements", false, {{'d', 1.5}, {'m', 1.5, 5}, {'m', 2.5}, {'u', 2.5}},
         "UNDO_BLOCK_MOVE", "2.00..3.00", "4.00..5.00"},
        {"onto B: the move to B", false, {{'d', 1.5}, {'m', 1.5, 0, 'a', 6}, {'m', 2.5, 0, 'b'}, {'u', 2.5, 0, 'b'}},
         "UNDO_BLOCK_MOVE", "", "2.00..3.00 4.00..5.00"},
        {"onto B with Alt: the copy to B", false,
         {{'d', 1.5}, {'m', 1.5, 0, 'a', 6}, {'m', 2.5, 0, 'b'}, {'u', 2.5, 0, 'b', 0, kAlt}}, "UNDO_BLOCK_COPY",
         "1.00..2.00", "2.00..3.00 4.00..5.00"},
        {"onto B, released far below the lanes: nothing", false,
         {{'d', 1.5}, {'m', 1.5, 0, 'a', 6}, {'m', 2.5, 0, 'b'}, {'u', 2.5, 0, 'b', 2000}}, "", "1.00..2.00",
         "4.00..5.00"},
        {"both lanes moving: one slide of every selected element", true,
         {{'d', 1.5}, {'m', 1.5, 5}, {'m', 2.5}, {'u', 2.5}}, "UNDO_BLOCK_MOVE", "2.00..3.00", "5.00..6.00"},
        {"both lanes, never before the timeline's start", true, {{'d', 1.5}, {'m', 1.5, -5}, {'m', 0.1}, {'u', 0.1}},
         "UNDO_BLOCK_MOVE", "0.00..1.00", "3.00..4.00"},
        {"both lanes, released far above: nothing", true,
         {{'d', 1.5}, {'m', 1.5, 5}, {'m', 2.5, 0, 'a', -400}, {'u', 2.5, 0, 'a', -400}}, "", "1.00..2.00",
         "4.00..5.00"},
        {"both lanes, a right press ends it: nothing", true,
         {{'d', 1.5}, {'m', 1.5, 5}, {'m', 2.5}, {'d', 2.5, 0, 'a', 0, kRightButton}, {'u', 2.5, 0, 'a', 0, kRightButton}},
         "", "1.00..2.00", "4.00..5.00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Spans(A()), "1.00..2.00");
        ASSERT_EQ(Spans(B()), "4.00..5.00");
        Cmd().SelectElement(A().GetElementList()[0], true);
        Cmd().AddToSelectionElement(B().GetElementList()[0], c.bothSelected);
        Flush();
        const long before = UndoSteps();
        PlayLanes(c.steps);
        EXPECT_EQ(CallSince(before), c.call);
        EXPECT_EQ(Spans(A()), c.aAfter);
        EXPECT_EQ(Spans(B()), c.bAfter);
        ExpectIdle();
        UndoSince(before);
    }
}

TEST_F(DragCallsTest, AnEdgeTrimEndsInOneExtendOfTheDraggedEdge)
{
    // On A beside its own element: 6..8 s, both edges sizable (x 600 to 800).
    A().AddElement(std::make_shared<EdgePiece>(2.0, true), 6.0);
    Flush();
    struct Case
    {
        const char* what;
        std::vector<Mouse> steps;
        const char* call;
        const char* trimmed;
    };
    const Case cases[] = {
        {"4 px inside the left edge, out by 1 s: the start extended", {{'d', 6.0, 4}, {'m', 6.0, -1}, {'m', 5.0}, {'u', 5.0}},
         "UNDO_BLOCK_EXTEND", "5.00..8.00"},
        {"the right edge, in by 0.5 s: the end extended back", {{'d', 8.0, -2}, {'m', 8.0, -9}, {'m', 7.5}, {'u', 7.5}},
         "UNDO_BLOCK_EXTEND", "6.00..7.50"},
        {"the left edge never passes the end", {{'d', 6.0, 2}, {'m', 6.0, 10}, {'m', 9.0}, {'u', 9.0}}, "", "6.00..8.00"},
        {"4 px of motion: nothing", {{'d', 6.0, 2}, {'m', 6.0, -2}, {'u', 6.0, -2}}, "", "6.00..8.00"},
        {"the pixel after the zone: nothing", {{'d', 6.0, 5}, {'m', 6.0, -5}, {'m', 5.0}, {'u', 5.0}}, "", "6.00..8.00"},
        {"taken far above the lane: back, nothing", {{'d', 8.0, -2}, {'m', 8.0, -9}, {'m', 7.5}, {'m', 7.5, 0, 'a', -400},
                                                     {'u', 7.5, 0, 'a', -400}},
         "", "6.00..8.00"},
        {"a right press ends it: nothing", {{'d', 8.0, -2}, {'m', 8.0, -9}, {'m', 7.5}, {'d', 7.5, 0, 'a', 0, kRightButton},
                                            {'u', 7.5, 0, 'a', 0, kRightButton}},
         "", "6.00..8.00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const long before = UndoSteps();
        PlayLanes(c.steps);
        EXPECT_EQ(CallSince(before), c.call);
        EXPECT_EQ(Spans(A()), std::string("1.00..2.00 ") + c.trimmed);
        ExpectIdle();
        UndoSince(before);
    }
}

TEST_F(DragCallsTest, AVolumePointDragEndsInOneSetOfItsTimeAndGain)
{
    // A's volume points at 3 s and 5 s, gain 0.5; the first one is dragged.
    const std::shared_ptr<SParamTrack> volume = HeaderOf(A()).GetVolumeTrack();
    ASSERT_NE(volume, nullptr);
    for (const double t : {3.0, 5.0})
        ASSERT_TRUE(Controller().GetViewController()->AddVolumePoint(volume.get(), STime(t), 0.5f));
    Flush();
    const STrackItem& lane = LaneOf(A());
    const long y = lane.VolumeValueToV(0.5f);
    // The track may hold a point of its own at the start: the dragged one is the one at 3 s.
    const auto pointAt = [&](const SParamTrack& track, double t) -> long {
        for (size_t i = 0; i < track.GetParamList().size(); ++i)
            if (std::abs(track.GetParamList()[i]->GetStart(false).GetSeconds() - t) < 1e-6)
                return static_cast<long>(i);
        return -1;
    };
    const long pressed = pointAt(*volume, 3.0);
    const size_t points = volume->GetParamList().size();
    ASSERT_GE(pressed, 0);
    struct Case
    {
        const char* what;
        std::vector<Mouse> steps;   // rows from the point's
        const char* call;
        double time;
        int rowsDown;   // the row let go on, from the pressed one
    };
    const Case cases[] = {
        {"a click: nothing", {{'d', 3.0}, {'u', 3.0}}, "", 3.0, 0},
        {"20 rows down: the gain of that row", {{'d', 3.0}, {'m', 3.0, 0, 'a', 10}, {'m', 3.0, 0, 'a', 20}, {'u', 3.0, 0, 'a', 20}},
         "UNDO_VOLUME_CHANGE", 3.0, 20},
        {"1 s later, between its neighbours", {{'d', 3.0}, {'m', 3.5}, {'m', 4.0}, {'u', 4.0}}, "UNDO_VOLUME_CHANGE", 4.0, 0},
        {"far above the lane: back, nothing", {{'d', 3.0}, {'m', 3.0, 0, 'a', 10}, {'m', 3.0, 0, 'a', -400}, {'u', 3.0, 0, 'a', -400}},
         "", 3.0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const long before = UndoSteps();
        Play(
            Tab().GetLanesHost(), [&](double t) { return Lanes().TimeToPos(STime(t)); }, [&](char) { return y; },
            c.steps);
        EXPECT_EQ(CallSince(before), c.call);
        const std::shared_ptr<SParamTrack> now = HeaderOf(A()).GetVolumeTrack();
        ASSERT_EQ(now->GetParamList().size(), points);
        const auto& first = dynamic_cast<const SParam&>(*now->GetParamList()[static_cast<size_t>(pressed)]);
        EXPECT_NEAR(first.GetStart(false).GetSeconds(), c.time, 1e-6);
        // A moved point takes the gain of the row it was let go on.
        EXPECT_FLOAT_EQ(first.GetValue(), *c.call == '\0' ? 0.5f : LaneOf(A()).VolumeVToValue(y + c.rowsDown));
        ExpectIdle();
        UndoSince(before);
    }
}

TEST_F(DragCallsTest, ARubberBandSelectsWhatItMeetsOnEveryLaneAndStoresNothing)
{
    // A's element 1..2 s, B's 4..5 s; the band starts on empty ground of A's lane at 3 s.
    struct Case
    {
        const char* what;
        std::vector<Mouse> steps;
        bool aSelected;
        bool bSelected;
    };
    const Case cases[] = {
        {"a press alone deselects everything", {{'d', 3.0}, {'u', 3.0}}, false, false},
        {"down to B and later: B's element", {{'d', 3.0}, {'m', 4.5, 0, 'b'}, {'u', 4.5, 0, 'b'}}, false, true},
        {"down to B and earlier: A's element", {{'d', 3.0}, {'m', 1.5, 0, 'b'}, {'u', 1.5, 0, 'b'}}, true, false},
        {"wide enough for both", {{'d', 3.0}, {'m', 0.5, 0, 'b'}, {'m', 4.5, 0, 'b'}, {'m', 1.5, 0, 'b'}, {'m', 4.5, 0, 'b'},
                                  {'u', 4.5, 0, 'b'}},
         false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Cmd().AddToSelectionElement(A().GetElementList()[0], true);
        Cmd().AddToSelectionElement(B().GetElementList()[0], true);
        Flush();
        const long before = UndoSteps();
        PlayLanes(c.steps);
        EXPECT_EQ(CallSince(before), "");
        EXPECT_EQ(A().GetElementList()[0]->IsSelected(), c.aSelected);
        EXPECT_EQ(B().GetElementList()[0]->IsSelected(), c.bSelected);
        ExpectIdle();
    }
}

TEST_F(DragCallsTest, AMarkerDragEndsInOneMoveOfTheSelectedMarkers)
{
    // The tab's tracks were made afresh: the project's marker track comes back first.
    Project().GetRootTrack()->CreateChildTrack(SSeqTrackBase::eTrackClassEdit, SSeqTrackBase::eUsageMarkers,
                                               SSeqTrack::kAppend);
    Flush();
    ASSERT_TRUE(Controller().GetViewController()->AddMarker(STime(3.0)));
    Flush();
    SElementsMarkersItem& markers = *Titles().GetMarkersItem();
    ASSERT_NE(markers.GetMarkerTrack(), nullptr);
    const auto markerTimes = [&] {
        std::string text;
        if (const auto* track = dynamic_cast<const SSeqTrackEdit*>(markers.GetMarkerTrack().get()))
            for (const SElementPtr& marker : track->GetElementList())
                text += (text.empty() ? "" : " ") + juce::String(marker->GetStart().GetSeconds(), 2).toStdString();
        return text;
    };
    SRect flag;
    markers.GetImageRect(STime(3.0), flag);
    const long flagX = flag.Left() + flag.Width() / 2 - Titles().TimeToPos(STime(3.0));
    const long flagY = flag.Top() + flag.Height() / 2;
    struct Case
    {
        const char* what;
        std::vector<Mouse> steps;
        const char* call;
        const char* times;
    };
    const Case cases[] = {
        {"a click: nothing", {{'d', 3.0}, {'u', 3.0}}, "", "3.00"},
        {"4 px: nothing", {{'d', 3.0}, {'m', 3.0, 4}, {'u', 3.0, 4}}, "", "3.00"},
        {"1 s later: the move by 1 s", {{'d', 3.0}, {'m', 3.0, 5}, {'m', 4.0}, {'u', 4.0}}, "UNDO_MARKER_MOVE", "4.00"},
        {"released far below the lane: nothing", {{'d', 3.0}, {'m', 3.0, 5}, {'m', 4.0}, {'u', 4.0, 0, 'a', 400}}, "", "3.00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const long before = UndoSteps();
        Play(
            Tab().GetRulerHost(), [&](double t) { return Titles().TimeToPos(STime(t)) + flagX; },
            [&](char) { return flagY; }, c.steps);
        EXPECT_EQ(CallSince(before), c.call);
        EXPECT_EQ(markerTimes(), c.times);
        ExpectIdle();
        UndoSince(before);
    }
}

TEST_F(DragCallsTest, AScrubLocatesThePlayheadAndItsReleaseLocatesFinally)
{
    SElementsRulerItem& ruler = *Titles().GetRulerItem();
    const long row = ruler.GetTop() + ruler.GetHeight() / 2;
    struct Case
    {
        const char* what;
        std::vector<Mouse> steps;
        double playhead;
    };
    const Case cases[] = {
        {"a click: there", {{'d', 2.0}, {'u', 2.0}}, 2.0},
        {"dragged on: where it is let go", {{'d', 2.0}, {'m', 2.5}, {'m', 3.0}, {'u', 3.0}}, 3.0},
        {"let go far below: the release still locates", {{'d', 2.0}, {'m', 3.0}, {'m', 3.5, 0, 'a', 400}, {'u', 3.5, 0, 'a', 400}},
         3.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const long before = UndoSteps();
        Play(
            Tab().GetRulerHost(), [&](double t) { return Titles().TimeToPos(STime(t)); }, [&](char) { return row; },
            c.steps);
        EXPECT_EQ(CallSince(before), "") << "a locate is no edit";
        EXPECT_NEAR(Controller().GetViewController()->GetPlayheadPos().GetSeconds(), c.playhead, 1e-6);
        EXPECT_FALSE(ruler.IsPlayheadSelected());
        ExpectIdle();
    }
}

TEST_F(DragCallsTest, AHeaderDragEndsInOneMoveOfItsTrackOrASizeOfItsRow)
{
    // Rows 'a' and 'b': the middle of A's and B's headers; 'l' A's bottom line, 't' the column's
    // top. B is selected. (A right press there opens the column's menu at once: the header
    // tests cancel a drag with the pane's own right press.)
    const long heightA = HeaderOf(A()).GetHeight();
    const auto order = [&] {
        std::string names;
        for (const auto& child : Project().GetRootTrack()->GetChildTrackList())
            names += child->GetName().GetJuceString().toStdString();
        return names;
    };
    struct Case
    {
        const char* what;
        std::vector<Mouse> steps;   // x in pixels of the column
        const char* call;
        const char* order;
        long grown;   // rows A's header gained
    };
    const Case cases[] = {
        {"5 px up: nothing", {{'d', 60, 0, 'b'}, {'m', 60, 0, 'b', -5}, {'u', 60, 0, 'b', -5}}, "", "AB", 0},
        {"B above A: the move of B", {{'d', 60, 0, 'b'}, {'m', 60, 0, 'b', -6}, {'m', 60, 0, 't', 2}, {'u', 60, 0, 't', 2}},
         "UNDO_TRACK_MOVE", "BA", 0},
        {"B above A, let go far beside the column: nothing",
         {{'d', 60, 0, 'b'}, {'m', 60, 0, 'b', -6}, {'m', 60, 0, 't', 2}, {'m', 600, 0, 't', 2}, {'u', 600, 0, 't', 2}},
         "", "AB", 0},
        {"A's bottom line 20 rows down: A's row grows", {{'d', 60, 0, 'l'}, {'m', 60, 0, 'l', 10}, {'m', 60, 0, 'l', 20},
                                                        {'u', 60, 0, 'l', 20}},
         "", "AB", 20},
        {"A's bottom line pressed and let go: nothing", {{'d', 60, 0, 'l'}, {'u', 60, 0, 'l'}}, "", "AB", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Cmd().SelectTrackExclusive(Project().FindTrack(static_cast<unsigned long>(Project().FindTrackIndex(&B()))));
        Flush();
        const STimelineLabelItem& headerA = HeaderOf(A());
        const STimelineLabelItem& headerB = HeaderOf(B());
        const long top = std::min(headerA.GetTop(), headerB.GetTop());
        const long rowA = headerA.GetTop() + headerA.GetHeight() / 2;
        const long rowB = headerB.GetTop() + headerB.GetHeight() / 2;
        const long lineA = headerA.GetTop() + headerA.GetHeight() - 1;
        const long before = UndoSteps();
        Play(
            Tab().GetHeaderHost(), [](double x) { return static_cast<long>(x); },
            [&](char row) { return row == 'a' ? rowA : row == 'b' ? rowB : row == 'l' ? lineA : top; }, c.steps);
        EXPECT_EQ(CallSince(before), c.call);
        EXPECT_EQ(order(), c.order);
        EXPECT_EQ(HeaderOf(A()).GetHeight(), heightA + c.grown);
        EXPECT_EQ(LaneOf(A()).GetHeight(), heightA + c.grown) << "the lane keeps its header's height";
        ExpectIdle();
        UndoSince(before);
        if (c.grown != 0)
            HeaderOf(A()).SetNewHeight(heightA, false);
    }
}

TEST_F(DragCallsTest, ADragFromAnotherWindowEndsInOneInsertionWhereItIsDropped)
{
    const SDragDropContainer::Ptr payload = SDragDropContainer::ForSoundFile(&m_File);
    juce::Component source;
    struct Case
    {
        const char* what;
        std::vector<double> over;   // the times of the drag's moves over A's lane, 7 s and later
        bool drop;                  // dropped at the last, else taken out of the pane
        const char* call;
        const char* aAfter;
    };
    const Case cases[] = {
        {"dropped on A at 7 s: the insertion there", {6.0, 7.0}, true, "UNDO_BLOCK_ADD", "1.00..2.00 7.00.."},
        {"taken out again: nothing", {6.0, 7.0}, false, "", "1.00..2.00"},
    };
    SJuceTimelineViewElements& host = Tab().GetLanesHost();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const long before = UndoSteps();
        for (size_t i = 0; i < c.over.size(); ++i)
        {
            const juce::DragAndDropTarget::SourceDetails details(
                juce::var(payload.get()), &source, {static_cast<int>(Lanes().TimeToPos(STime(c.over[i]))), static_cast<int>(LaneRow(A()))});
            if (i == 0)
                host.itemDragEnter(details);
            else
                host.itemDragMove(details);
            if (i + 1 == c.over.size())
            {
                if (c.drop)
                    host.itemDropped(details);
                else
                    host.itemDragExit(details);
            }
            Flush();
        }
        EXPECT_EQ(CallSince(before), c.call);
        const std::string spans = Spans(A());
        EXPECT_EQ(spans.substr(0, std::string(c.aAfter).size()), c.aAfter);
        EXPECT_EQ(spans.size() > std::string(c.aAfter).size(), c.drop) << spans;
        ExpectIdle();
        UndoSince(before);
    }
}

TEST_F(DragCallsTest, EveryDragStartsWithThePressesModifierWord)
{
    // A's element 1..2 s is plain; an edge piece at 6..8 s; B is selected. Each press is held
    // while its drag is asked for the word, then let go where it was pressed.
    A().AddElement(std::make_shared<EdgePiece>(2.0, true), 6.0);
    Flush();
    struct Case
    {
        const char* what;
        char host;   // 'l' lanes, 'h' headers
        Mouse press;
        std::uint32_t word;
    };
    const Case cases[] = {
        {"a move, plain", 'l', {'d', 1.5}, kMouseFlagLeftButton},
        {"a move, Ctrl", 'l', {'d', 1.5, 0, 'a', 0, kCtrl}, kMouseFlagLeftButton | kMouseFlagCommand},
        {"a trim, Alt", 'l', {'d', 6.0, 2, 'a', 0, kAlt}, kMouseFlagLeftButton | kMouseFlagAlt},
        {"a header's sizing, Ctrl", 'h', {'d', 60, 0, 'l', 0, kCtrl}, kMouseFlagLeftButton | kMouseFlagCommand},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const STimelineLabelItem& headerA = HeaderOf(A());
        const long lineA = headerA.GetTop() + headerA.GetHeight() - 1;
        // A Ctrl press toggles: it starts a move only on an element that was not selected.
        Cmd().AddToSelectionElement(A().GetElementList()[0], (c.press.keys & kCtrl) == 0);
        Flush();
        Mouse release = c.press;
        release.kind = 'u';
        if (c.host == 'l')
        {
            PlayLanes({c.press});
            ASSERT_NE(Lanes().GetDrags().GetActive(), nullptr);
            EXPECT_EQ(Lanes().GetDrags().GetActive()->GetFlags().m_Flags, c.word);
            PlayLanes({release});
        }
        else
        {
            const auto x = [](double at) { return static_cast<long>(at); };
            const auto row = [&](char) { return lineA; };
            Play(Tab().GetHeaderHost(), x, row, {c.press});
            ASSERT_NE(Headers().GetDrags().GetActive(), nullptr);
            EXPECT_EQ(Headers().GetDrags().GetActive()->GetFlags().m_Flags, c.word);
            Play(Tab().GetHeaderHost(), x, row, {release});
        }
        ExpectIdle();
    }
}
} // namespace drag_calls_test
} // namespace
