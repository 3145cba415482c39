// Which slot shows which panel: the layout's rules as a table of action sequences and the
// states they reach, without a window.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/layout/SPanelLayout.h"

namespace
{
using PanelLayoutWait = SPanelLayout::EWait;

// The steps a layout sequence is written in. PanelLayoutDo turns each into one call on the layout,
// so the table of cases stays plain data and needs no window, mouse or timer.
enum class PanelLayoutAct
{
    kNarrowWidth, // 1200 pixels, wide allowed
    kWideWidth,   // 1500 pixels, wide allowed
    // 1500 pixels is past the 1430 threshold, so only the missing permission keeps the layout
    // narrow; a following kAllowWide then widens it without a new width.
    kWideWidthForbidden,
    // Changes the preference alone. The layout judges it against the width it was last given, so a
    // width step has to come first for this to widen anything.
    kAllowWide,
    kForbidWide,
    kRestoreInspector,
    // The flag passed to Restore also fills the middle slot, as if the strips had been built with
    // the video already there; no wait starts from it.
    kRestoreInspectorAndMiddle,
    kShowInspector,
    kShowMarkers,
    kShowFCPX,
    // Bringing the video into a slot this way starts a wait, which is why many sequences follow it
    // with kWaitEnds. With the video popped out and its waits over, it changes nothing.
    kShowVideo,
    kHideInspector,
    kHideMarkers,
    kHideFCPX,
    kHideVideo,
    kToggleInspector,
    kToggleMarkers,
    // Unlike kShowVideo, docking the video by toggle starts no wait, but the toggle is refused
    // while an earlier wait still runs.
    kToggleVideo,
    kTogglePopOut,
    kPopOut,
    kPopBack,
    // Stands in for the timer: a wait lasts until the sequence says it is over, so the cases do
    // not depend on real time.
    kWaitEnds
};

/** Carries out one action; the toggles' answers are collected. */
void PanelLayoutDo(SPanelLayout& layout, PanelLayoutAct act, std::vector<bool>& toggles)
{
    // There is no default branch, so an enumerator added without a case here would do nothing and
    // its sequence would test less than it says. Only the toggles append to the answers; the other
    // actions leave the vector alone.
    switch (act)
    {
    case PanelLayoutAct::kNarrowWidth: layout.SetWidth(1200, true); break;
    case PanelLayoutAct::kWideWidth: layout.SetWidth(1500, true); break;
    case PanelLayoutAct::kWideWidthForbidden: layout.SetWidth(1500, false); break;
    case PanelLayoutAct::kAllowWide: layout.SetWideAllowed(true); break;
    case PanelLayoutAct::kForbidWide: layout.SetWideAllowed(false); break;
    case PanelLayoutAct::kRestoreInspector: layout.Restore(kPanelInspector, false); break;
    case PanelLayoutAct::kRestoreInspectorAndMiddle: layout.Restore(kPanelInspector, true); break;
    case PanelLayoutAct::kShowInspector: layout.Show(kPanelInspector); break;
    case PanelLayoutAct::kShowMarkers: layout.Show(kPanelMarkers); break;
    case PanelLayoutAct::kShowFCPX: layout.Show(kPanelFCPX); break;
    case PanelLayoutAct::kShowVideo: layout.Show(kPanelVideo); break;
    case PanelLayoutAct::kHideInspector: layout.Hide(kPanelInspector); break;
    case PanelLayoutAct::kHideMarkers: layout.Hide(kPanelMarkers); break;
    case PanelLayoutAct::kHideFCPX: layout.Hide(kPanelFCPX); break;
    case PanelLayoutAct::kHideVideo: layout.Hide(kPanelVideo); break;
    case PanelLayoutAct::kToggleInspector: toggles.push_back(layout.Toggle(kPanelInspector)); break;
    case PanelLayoutAct::kToggleMarkers: toggles.push_back(layout.Toggle(kPanelMarkers)); break;
    case PanelLayoutAct::kToggleVideo: toggles.push_back(layout.Toggle(kPanelVideo)); break;
    // The layout takes a toggle of kPanelNone as the pop-out button: the first press asks for the
    // pop-out, and a press once it is open docks the video again.
    case PanelLayoutAct::kTogglePopOut: toggles.push_back(layout.Toggle(kPanelNone)); break;
    case PanelLayoutAct::kPopOut: layout.PopOut(true); break;
    case PanelLayoutAct::kPopBack: layout.PopOut(false); break;
    // One call ends one wait. Opening a pop-out needs two of them: the first moves kBeforePopOut
    // to kAfterShow, the second reaches kNone.
    case PanelLayoutAct::kWaitEnds: layout.WaitElapsed(); break;
    }
}

/** Records every change the layout announces. */
class PanelLayoutRecorder final : public SPanelLayout::Listener
{
public:
    void PanelLayoutChanged(const SPanelLayout::State& before, const SPanelLayout::State& now) override
    {
        // The pair holds copies of both states, so an entry keeps what was announced even after
        // the layout has moved on.
        changes.emplace_back(before, now);
    }
    std::vector<std::pair<SPanelLayout::State, SPanelLayout::State>> changes;
};

// One row of the table: the actions to run on a new layout, then the state expected after the last
// of them. It is filled by position, so the order of the fields must match the rows.
struct PanelLayoutCase
{
    const char* name;
    // Each row starts with a width action, so the sequence states for itself whether it begins
    // narrow or wide.
    std::vector<PanelLayoutAct> acts;
    bool wide;
    // kPanelNone means the right slot is empty.
    EPanel_ID right;
    // Not the same as wide: narrowing during an import leaves FCPX in the right slot and the video
    // in the middle, so a row can expect wide false and middle true.
    bool middle;
    // True from the moment the pop-out is asked for, not from its opening: right after kPopOut it
    // is already set while the wait is still kBeforePopOut.
    bool popOut;
    // The wait still running at the end. A row that does not finish with kWaitEnds can therefore
    // expect one left over from its last video action.
    PanelLayoutWait wait;
    /** What the toggles among the acts answered, in order. */
    std::vector<bool> toggles = {};
};

// A row that leaves out the toggles expects no answers at all, so a sequence with a toggle must
// list them. Traced through "closed after it opened": the inspector is shown, kPopOut sets popOut
// with kBeforePopOut, the first kWaitEnds opens the pop-out with kAfterShow, the second ends at
// kNone, and kPopBack docks the video in the right slot over the inspector with kAfterHide.
const PanelLayoutCase kPanelLayoutCases[] = {
    // Narrow: one right slot, whatever it shows.
    {"narrow inspector", {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kShowInspector}, false, kPanelInspector, false, false, PanelLayoutWait::kNone},
    {"narrow markers replace the inspector",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kShowInspector, PanelLayoutAct::kShowMarkers},
     false, kPanelMarkers, false, false, PanelLayoutWait::kNone},
    {"narrow video replaces the markers, then waits",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kShowMarkers, PanelLayoutAct::kShowVideo},
     false, kPanelVideo, false, false, PanelLayoutWait::kAfterShow},
    {"narrow inspector replaces the video",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kShowVideo, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kShowInspector},
     false, kPanelInspector, false, false, PanelLayoutWait::kNone},
    {"hiding what is not shown changes nothing",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kShowMarkers, PanelLayoutAct::kHideInspector, PanelLayoutAct::kHideVideo, PanelLayoutAct::kHideFCPX},
     false, kPanelMarkers, false, false, PanelLayoutWait::kNone},
    {"the FCPX panel takes the slot and leaves it empty",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kShowInspector, PanelLayoutAct::kShowFCPX, PanelLayoutAct::kHideFCPX},
     false, kPanelNone, false, false, PanelLayoutWait::kNone},
    {"a hidden docked video waits",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kShowVideo, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kHideVideo},
     false, kPanelNone, false, false, PanelLayoutWait::kAfterHide},
    // Wide: the video has a middle slot of its own.
    {"wide video and inspector side by side",
     {PanelLayoutAct::kWideWidth, PanelLayoutAct::kShowInspector, PanelLayoutAct::kShowVideo},
     true, kPanelInspector, true, false, PanelLayoutWait::kAfterShow},
    {"wide hide of the inspector keeps the video",
     {PanelLayoutAct::kWideWidth, PanelLayoutAct::kShowInspector, PanelLayoutAct::kShowVideo, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kHideInspector},
     true, kPanelNone, true, false, PanelLayoutWait::kNone},
    // The width and the preference.
    {"1500 pixels forbidden stays narrow", {PanelLayoutAct::kWideWidthForbidden}, false, kPanelNone, false, false, PanelLayoutWait::kNone},
    {"allowed above 1430 widens", {PanelLayoutAct::kWideWidthForbidden, PanelLayoutAct::kAllowWide}, true, kPanelNone, false, false, PanelLayoutWait::kNone},
    {"forbidden narrows at once", {PanelLayoutAct::kWideWidth, PanelLayoutAct::kForbidWide}, false, kPanelNone, false, false, PanelLayoutWait::kNone},
    {"widening moves the docked video to the middle",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kShowVideo, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kWideWidth},
     true, kPanelNone, true, false, PanelLayoutWait::kNone},
    {"narrowing gives the video the right slot in place of the inspector",
     {PanelLayoutAct::kWideWidth, PanelLayoutAct::kShowInspector, PanelLayoutAct::kShowVideo, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kNarrowWidth},
     false, kPanelVideo, false, false, PanelLayoutWait::kNone},
    {"narrowing keeps an import in progress beside the video",
     {PanelLayoutAct::kWideWidth, PanelLayoutAct::kShowFCPX, PanelLayoutAct::kShowVideo, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kNarrowWidth},
     false, kPanelFCPX, true, false, PanelLayoutWait::kNone},
    {"narrowing without a video keeps the markers",
     {PanelLayoutAct::kWideWidth, PanelLayoutAct::kShowMarkers, PanelLayoutAct::kNarrowWidth},
     false, kPanelMarkers, false, false, PanelLayoutWait::kNone},
    // The toggles.
    {"toggled twice the inspector is gone",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kToggleInspector, PanelLayoutAct::kToggleInspector},
     false, kPanelNone, false, false, PanelLayoutWait::kNone, {true, true}},
    {"a toggled video does not wait",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kToggleVideo},
     false, kPanelVideo, false, false, PanelLayoutWait::kNone, {true}},
    {"a toggle of the video during a wait is refused",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kShowVideo, PanelLayoutAct::kToggleVideo},
     false, kPanelVideo, false, false, PanelLayoutWait::kAfterShow, {false}},
    {"a toggle of the markers during a wait is not",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kShowVideo, PanelLayoutAct::kToggleMarkers},
     false, kPanelMarkers, false, false, PanelLayoutWait::kAfterShow, {true}},
    // The pop-out.
    {"popping out hides the docked video, then waits",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kShowVideo, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kPopOut},
     false, kPanelNone, false, true, PanelLayoutWait::kBeforePopOut},
    {"popping out keeps the inspector",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kShowInspector, PanelLayoutAct::kPopOut},
     false, kPanelInspector, false, true, PanelLayoutWait::kBeforePopOut},
    {"the pop-out opens when the first wait ends, then waits again",
     {PanelLayoutAct::kWideWidth, PanelLayoutAct::kShowVideo, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kPopOut, PanelLayoutAct::kWaitEnds},
     true, kPanelNone, false, true, PanelLayoutWait::kAfterShow},
    {"a second click during the pop-out's wait is refused",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kTogglePopOut, PanelLayoutAct::kTogglePopOut},
     false, kPanelNone, false, true, PanelLayoutWait::kBeforePopOut, {true, false}},
    {"popped back before it opened it never opens",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kPopOut, PanelLayoutAct::kPopBack, PanelLayoutAct::kWaitEnds},
     false, kPanelNone, false, false, PanelLayoutWait::kNone},
    {"closed after it opened, the pop-out docks the video again",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kShowInspector, PanelLayoutAct::kPopOut, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kPopBack},
     false, kPanelVideo, false, false, PanelLayoutWait::kAfterHide},
    {"closed narrow over an import in progress, the pop-out leaves the import its slot",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kPopOut, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kShowFCPX, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kPopBack},
     false, kPanelFCPX, false, false, PanelLayoutWait::kAfterHide},
    {"closed narrow over the markers, the pop-out docks the video in their place",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kPopOut, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kShowMarkers, PanelLayoutAct::kTogglePopOut},
     false, kPanelVideo, false, false, PanelLayoutWait::kAfterHide, {true}},
    {"closed in the wide layout, the pop-out docks the video in the middle",
     {PanelLayoutAct::kWideWidth, PanelLayoutAct::kShowInspector, PanelLayoutAct::kPopOut, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kPopBack},
     true, kPanelInspector, true, false, PanelLayoutWait::kAfterHide},
    {"the pop-out button pressed again docks the video",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kTogglePopOut, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kTogglePopOut},
     false, kPanelVideo, false, false, PanelLayoutWait::kAfterHide, {true, true}},
    {"the video toggled on leaves the pop-out for its slot",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kPopOut, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kToggleVideo},
     false, kPanelVideo, false, false, PanelLayoutWait::kNone, {true}},
    {"a popped-out video shown stays popped out",
     {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kPopOut, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kWaitEnds, PanelLayoutAct::kShowVideo},
     false, kPanelNone, false, true, PanelLayoutWait::kNone},
    // Start-up: the frames the strips were built with.
    {"restored frames", {PanelLayoutAct::kWideWidth, PanelLayoutAct::kRestoreInspectorAndMiddle}, true, kPanelInspector, true, false,
     PanelLayoutWait::kNone},
    {"restored and toggled off", {PanelLayoutAct::kNarrowWidth, PanelLayoutAct::kRestoreInspector, PanelLayoutAct::kToggleInspector}, false, kPanelNone,
     false, false, PanelLayoutWait::kNone, {true}},
};

// Runs the whole table. The checks are EXPECTs carrying the row's name, so one failing row does
// not hide the others and the message tells which it was.
TEST(PanelLayout, EachSequenceOfActionsReachesItsSlots)
{
    for (const PanelLayoutCase& c : kPanelLayoutCases)
    {
        // A new layout for every row keeps a wait or a stored width from leaking into the next
        // one.
        SPanelLayout layout;
        std::vector<bool> toggles;
        for (const PanelLayoutAct act : c.acts)
            PanelLayoutDo(layout, act, toggles);
        // The state is read once, after the last action. To pin down a state in the middle of a
        // sequence, add a row that stops there.
        const SPanelLayout::State& s = layout.GetState();
        EXPECT_EQ(s.wide, c.wide) << c.name;
        EXPECT_EQ(s.right, c.right) << c.name;
        EXPECT_EQ(s.middle, c.middle) << c.name;
        EXPECT_EQ(s.popOut, c.popOut) << c.name;
        EXPECT_EQ(s.wait, c.wait) << c.name;
        // Comparing whole vectors checks the number and order of the answers too, so a missing or
        // extra one fails as well.
        EXPECT_EQ(toggles, c.toggles) << c.name;
        // IsWaiting has to agree with the wait field: true for each kind of wait and false for
        // kNone alone.
        EXPECT_EQ(layout.IsWaiting(), c.wait != PanelLayoutWait::kNone) << c.name;
    }
}

// One layout is driven through the whole test, and the recorded count runs on from step to step:
// 0, 1, 2, then 3. A step inserted in between shifts the later counts and indices.
TEST(PanelLayout, ListenersHearEachChangeOnceAndNothingThatChangesNothing)
{
    SPanelLayout layout;
    PanelLayoutRecorder recorder;
    layout.AddListener(&recorder);
    // Added twice on purpose: the first Show below must still be recorded once, not twice.
    layout.AddListener(&recorder);
    layout.SetWidth(1200, true);
    EXPECT_TRUE(recorder.changes.empty()) << "narrow from the start";

    layout.Show(kPanelInspector);
    // An ASSERT, because the next lines index the vector and must not run if it is empty.
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].first.right, kPanelNone);
    EXPECT_EQ(recorder.changes[0].second.right, kPanelInspector);

    // The inspector is already in the slot and the markers are not shown, so neither call alters
    // the state.
    layout.Show(kPanelInspector);
    layout.Hide(kPanelMarkers);
    EXPECT_EQ(recorder.changes.size(), 1u) << "no change, no call";

    // Showing the video changes the slot and starts a wait, yet both arrive in a single
    // announcement.
    layout.Show(kPanelVideo);
    ASSERT_EQ(recorder.changes.size(), 2u);
    // Refused because the wait begun by the Show above has not been ended; no WaitElapsed comes
    // between them.
    EXPECT_FALSE(layout.Toggle(kPanelVideo));
    EXPECT_EQ(recorder.changes.size(), 2u) << "a refused toggle tells nobody";

    // A restore is announced with the same state before and after, for the toggles to follow.
    layout.Restore(kPanelMarkers, false);
    ASSERT_EQ(recorder.changes.size(), 3u);
    // The video held the slot before the restore, yet both halves show the markers. A listener
    // that looks only for differences between the two would miss a restore.
    EXPECT_EQ(recorder.changes[2].first, recorder.changes[2].second);
    EXPECT_EQ(recorder.changes[2].second.right, kPanelMarkers);

    // One removal has to be enough even though the recorder was added twice.
    layout.RemoveListener(&recorder);
    // FCPX in place of the markers is a real change, so the unchanged count shows that the
    // recorder is no longer called.
    layout.Show(kPanelFCPX);
    EXPECT_EQ(recorder.changes.size(), 3u);
}

// Covers two rules that differ by one pixel: SetWidth widens when the width reaches 1430, while
// turning the preference on widens only from 1431.
TEST(PanelLayout, OnlyACrossingOfTheThresholdChangesTheWidth)
{
    struct Case
    {
        std::vector<std::pair<int, bool>> widths; // width, wide allowed
        bool wide;
    };
    // The permission given with a width counts only when that width crosses the threshold upwards.
    // In the last row 1500 has already widened the layout and 1430 is still on the wide side, so
    // the false given with it does not narrow; 1429 in the row before it does.
    const Case cases[] = {
        {{{1429, true}}, false},
        {{{1430, true}}, true},
        {{{1430, false}}, false},
        // Allowed later while already past the threshold: no crossing, no change.
        {{{1500, false}, {1600, true}}, false},
        {{{1500, true}, {1429, true}}, false},
        {{{1500, true}, {1430, false}}, true},
    };
    for (const Case& c : cases)
    {
        SPanelLayout layout;
        // Spells out the sequence for the failure message, with + for allowed and - for forbidden:
        // the fourth row reads "1500- 1600+ ".
        std::string widths;
        for (const auto& [width, allowed] : c.widths)
        {
            layout.SetWidth(width, allowed);
            widths += std::to_string(width) + (allowed ? "+ " : "- ");
        }
        EXPECT_EQ(layout.IsWide(), c.wide) << widths;
    }

    // The preference turned on widens only above 1430, never at it.
    SPanelLayout at;
    // Reaches the threshold while wide is forbidden, so the layout stays narrow and the next call
    // tests the preference by itself.
    at.SetWidth(1430, false);
    at.SetWideAllowed(true);
    EXPECT_FALSE(at.IsWide());
    // Forbidden again, so this only moves the stored width up by one pixel; the widening checked
    // below comes from SetWideAllowed.
    at.SetWidth(1431, false);
    at.SetWideAllowed(true);
    EXPECT_TRUE(at.IsWide());
}

// Follows a pop-out that has been asked for but not opened: cancelling its wait must drop the
// opening for good, not just postpone it.
TEST(PanelLayout, AWaitCancelledForTheShutdownOpensNoPopOut)
{
    SPanelLayout layout;
    layout.PopOut(true);
    // Without a running wait there would be nothing to cancel and the checks below would pass
    // without proving anything.
    ASSERT_TRUE(layout.IsWaiting());
    layout.CancelWait();
    EXPECT_FALSE(layout.IsWaiting());
    EXPECT_FALSE(layout.GetState().IsPopOutOpen());
    // A timer that still fires after the cancel must find nothing left to open; without the
    // cancel, this same call would open the pop-out.
    layout.WaitElapsed();
    EXPECT_FALSE(layout.GetState().IsPopOutOpen());
}
} // namespace
