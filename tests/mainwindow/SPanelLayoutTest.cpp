// Which slot shows which panel: the layout's rules as a table of action sequences and the
// states they reach, without a window.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/window/SPanelLayout.h"

namespace
{
using Wait = SPanelLayout::EWait;

enum class Act
{
    kNarrowWidth, // 1200 pixels, wide allowed
    kWideWidth,   // 1500 pixels, wide allowed
    kWideWidthForbidden,
    kAllowWide,
    kForbidWide,
    kRestoreInspector,
    kRestoreInspectorAndMiddle,
    kShowInspector,
    kShowMarkers,
    kShowFCPX,
    kShowVideo,
    kHideInspector,
    kHideMarkers,
    kHideFCPX,
    kHideVideo,
    kToggleInspector,
    kToggleMarkers,
    kToggleVideo,
    kTogglePopOut,
    kPopOut,
    kPopBack,
    kWaitEnds
};

/** Carries out one action; the toggles' answers are collected. */
void PanelLayoutDo(SPanelLayout& layout, Act act, std::vector<bool>& toggles)
{
    switch (act)
    {
    case Act::kNarrowWidth: layout.SetWidth(1200, true); break;
    case Act::kWideWidth: layout.SetWidth(1500, true); break;
    case Act::kWideWidthForbidden: layout.SetWidth(1500, false); break;
    case Act::kAllowWide: layout.SetWideAllowed(true); break;
    case Act::kForbidWide: layout.SetWideAllowed(false); break;
    case Act::kRestoreInspector: layout.Restore(kPanelInspector, false); break;
    case Act::kRestoreInspectorAndMiddle: layout.Restore(kPanelInspector, true); break;
    case Act::kShowInspector: layout.Show(kPanelInspector); break;
    case Act::kShowMarkers: layout.Show(kPanelMarkers); break;
    case Act::kShowFCPX: layout.Show(kPanelFCPX); break;
    case Act::kShowVideo: layout.Show(kPanelVideo); break;
    case Act::kHideInspector: layout.Hide(kPanelInspector); break;
    case Act::kHideMarkers: layout.Hide(kPanelMarkers); break;
    case Act::kHideFCPX: layout.Hide(kPanelFCPX); break;
    case Act::kHideVideo: layout.Hide(kPanelVideo); break;
    case Act::kToggleInspector: toggles.push_back(layout.Toggle(kPanelInspector)); break;
    case Act::kToggleMarkers: toggles.push_back(layout.Toggle(kPanelMarkers)); break;
    case Act::kToggleVideo: toggles.push_back(layout.Toggle(kPanelVideo)); break;
    case Act::kTogglePopOut: toggles.push_back(layout.Toggle(kPanelNone)); break;
    case Act::kPopOut: layout.PopOut(true); break;
    case Act::kPopBack: layout.PopOut(false); break;
    case Act::kWaitEnds: layout.WaitElapsed(); break;
    }
}

/** Records every change the layout announces. */
class PanelLayoutRecorder final : public SPanelLayout::Listener
{
public:
    void PanelLayoutChanged(const SPanelLayout::State& before, const SPanelLayout::State& now) override
    {
        changes.emplace_back(before, now);
    }
    std::vector<std::pair<SPanelLayout::State, SPanelLayout::State>> changes;
};

struct PanelLayoutCase
{
    const char* name;
    std::vector<Act> acts;
    bool wide;
    EPanel_ID right;
    bool middle;
    bool popOut;
    Wait wait;
    /** What the toggles among the acts answered, in order. */
    std::vector<bool> toggles = {};
};

const PanelLayoutCase kPanelLayoutCases[] = {
    // Narrow: one right slot, whatever it shows.
    {"narrow inspector", {Act::kNarrowWidth, Act::kShowInspector}, false, kPanelInspector, false, false, Wait::kNone},
    {"narrow markers replace the inspector",
     {Act::kNarrowWidth, Act::kShowInspector, Act::kShowMarkers},
     false, kPanelMarkers, false, false, Wait::kNone},
    {"narrow video replaces the markers, then waits",
     {Act::kNarrowWidth, Act::kShowMarkers, Act::kShowVideo},
     false, kPanelVideo, false, false, Wait::kAfterShow},
    {"narrow inspector replaces the video",
     {Act::kNarrowWidth, Act::kShowVideo, Act::kWaitEnds, Act::kShowInspector},
     false, kPanelInspector, false, false, Wait::kNone},
    {"hiding what is not shown changes nothing",
     {Act::kNarrowWidth, Act::kShowMarkers, Act::kHideInspector, Act::kHideVideo, Act::kHideFCPX},
     false, kPanelMarkers, false, false, Wait::kNone},
    {"the FCPX panel takes the slot and leaves it empty",
     {Act::kNarrowWidth, Act::kShowInspector, Act::kShowFCPX, Act::kHideFCPX},
     false, kPanelNone, false, false, Wait::kNone},
    {"a hidden docked video waits",
     {Act::kNarrowWidth, Act::kShowVideo, Act::kWaitEnds, Act::kHideVideo},
     false, kPanelNone, false, false, Wait::kAfterHide},
    // Wide: the video has a middle slot of its own.
    {"wide video and inspector side by side",
     {Act::kWideWidth, Act::kShowInspector, Act::kShowVideo},
     true, kPanelInspector, true, false, Wait::kAfterShow},
    {"wide hide of the inspector keeps the video",
     {Act::kWideWidth, Act::kShowInspector, Act::kShowVideo, Act::kWaitEnds, Act::kHideInspector},
     true, kPanelNone, true, false, Wait::kNone},
    // The width and the preference.
    {"1500 pixels forbidden stays narrow", {Act::kWideWidthForbidden}, false, kPanelNone, false, false, Wait::kNone},
    {"allowed above 1430 widens", {Act::kWideWidthForbidden, Act::kAllowWide}, true, kPanelNone, false, false, Wait::kNone},
    {"forbidden narrows at once", {Act::kWideWidth, Act::kForbidWide}, false, kPanelNone, false, false, Wait::kNone},
    {"widening moves the docked video to the middle",
     {Act::kNarrowWidth, Act::kShowVideo, Act::kWaitEnds, Act::kWideWidth},
     true, kPanelNone, true, false, Wait::kNone},
    {"narrowing gives the video the right slot in place of the inspector",
     {Act::kWideWidth, Act::kShowInspector, Act::kShowVideo, Act::kWaitEnds, Act::kNarrowWidth},
     false, kPanelVideo, false, false, Wait::kNone},
    {"narrowing keeps an import in progress beside the video",
     {Act::kWideWidth, Act::kShowFCPX, Act::kShowVideo, Act::kWaitEnds, Act::kNarrowWidth},
     false, kPanelFCPX, true, false, Wait::kNone},
    {"narrowing without a video keeps the markers",
     {Act::kWideWidth, Act::kShowMarkers, Act::kNarrowWidth},
     false, kPanelMarkers, false, false, Wait::kNone},
    // The toggles.
    {"toggled twice the inspector is gone",
     {Act::kNarrowWidth, Act::kToggleInspector, Act::kToggleInspector},
     false, kPanelNone, false, false, Wait::kNone, {true, true}},
    {"a toggled video does not wait",
     {Act::kNarrowWidth, Act::kToggleVideo},
     false, kPanelVideo, false, false, Wait::kNone, {true}},
    {"a toggle of the video during a wait is refused",
     {Act::kNarrowWidth, Act::kShowVideo, Act::kToggleVideo},
     false, kPanelVideo, false, false, Wait::kAfterShow, {false}},
    {"a toggle of the markers during a wait is not",
     {Act::kNarrowWidth, Act::kShowVideo, Act::kToggleMarkers},
     false, kPanelMarkers, false, false, Wait::kAfterShow, {true}},
    // The pop-out.
    {"popping out hides the docked video, then waits",
     {Act::kNarrowWidth, Act::kShowVideo, Act::kWaitEnds, Act::kPopOut},
     false, kPanelNone, false, true, Wait::kBeforePopOut},
    {"popping out keeps the inspector",
     {Act::kNarrowWidth, Act::kShowInspector, Act::kPopOut},
     false, kPanelInspector, false, true, Wait::kBeforePopOut},
    {"the pop-out opens when the first wait ends, then waits again",
     {Act::kWideWidth, Act::kShowVideo, Act::kWaitEnds, Act::kPopOut, Act::kWaitEnds},
     true, kPanelNone, false, true, Wait::kAfterShow},
    {"a second click during the pop-out's wait is refused",
     {Act::kNarrowWidth, Act::kTogglePopOut, Act::kTogglePopOut},
     false, kPanelNone, false, true, Wait::kBeforePopOut, {true, false}},
    {"popped back before it opened it never opens",
     {Act::kNarrowWidth, Act::kPopOut, Act::kPopBack, Act::kWaitEnds},
     false, kPanelNone, false, false, Wait::kNone},
    {"the video toggled on leaves the pop-out for its slot",
     {Act::kNarrowWidth, Act::kPopOut, Act::kWaitEnds, Act::kWaitEnds, Act::kToggleVideo},
     false, kPanelVideo, false, false, Wait::kNone, {true}},
    {"a popped-out video shown stays popped out",
     {Act::kNarrowWidth, Act::kPopOut, Act::kWaitEnds, Act::kWaitEnds, Act::kShowVideo},
     false, kPanelNone, false, true, Wait::kNone},
    // Start-up: the frames the strips were built with.
    {"restored frames", {Act::kWideWidth, Act::kRestoreInspectorAndMiddle}, true, kPanelInspector, true, false,
     Wait::kNone},
    {"restored and toggled off", {Act::kNarrowWidth, Act::kRestoreInspector, Act::kToggleInspector}, false, kPanelNone,
     false, false, Wait::kNone, {true}},
};

TEST(PanelLayout, EachSequenceOfActionsReachesItsSlots)
{
    for (const PanelLayoutCase& c : kPanelLayoutCases)
    {
        SPanelLayout layout;
        std::vector<bool> toggles;
        for (const Act act : c.acts)
            PanelLayoutDo(layout, act, toggles);
        const SPanelLayout::State& s = layout.GetState();
        EXPECT_EQ(s.wide, c.wide) << c.name;
        EXPECT_EQ(s.right, c.right) << c.name;
        EXPECT_EQ(s.middle, c.middle) << c.name;
        EXPECT_EQ(s.popOut, c.popOut) << c.name;
        EXPECT_EQ(s.wait, c.wait) << c.name;
        EXPECT_EQ(toggles, c.toggles) << c.name;
        EXPECT_EQ(layout.IsWaiting(), c.wait != Wait::kNone) << c.name;
    }
}

TEST(PanelLayout, ListenersHearEachChangeOnceAndNothingThatChangesNothing)
{
    SPanelLayout layout;
    PanelLayoutRecorder recorder;
    layout.AddListener(&recorder);
    layout.AddListener(&recorder);
    layout.SetWidth(1200, true);
    EXPECT_TRUE(recorder.changes.empty()) << "narrow from the start";

    layout.Show(kPanelInspector);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].first.right, kPanelNone);
    EXPECT_EQ(recorder.changes[0].second.right, kPanelInspector);

    layout.Show(kPanelInspector);
    layout.Hide(kPanelMarkers);
    EXPECT_EQ(recorder.changes.size(), 1u) << "no change, no call";

    layout.Show(kPanelVideo);
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_FALSE(layout.Toggle(kPanelVideo));
    EXPECT_EQ(recorder.changes.size(), 2u) << "a refused toggle tells nobody";

    // A restore is announced with the same state before and after, for the toggles to follow.
    layout.Restore(kPanelMarkers, false);
    ASSERT_EQ(recorder.changes.size(), 3u);
    EXPECT_EQ(recorder.changes[2].first, recorder.changes[2].second);
    EXPECT_EQ(recorder.changes[2].second.right, kPanelMarkers);

    layout.RemoveListener(&recorder);
    layout.Show(kPanelFCPX);
    EXPECT_EQ(recorder.changes.size(), 3u);
}

TEST(PanelLayout, OnlyACrossingOfTheThresholdChangesTheWidth)
{
    struct Case
    {
        std::vector<std::pair<int, bool>> widths; // width, wide allowed
        bool wide;
    };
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
    at.SetWidth(1430, false);
    at.SetWideAllowed(true);
    EXPECT_FALSE(at.IsWide());
    at.SetWidth(1431, false);
    at.SetWideAllowed(true);
    EXPECT_TRUE(at.IsWide());
}

TEST(PanelLayout, AWaitCancelledForTheShutdownOpensNoPopOut)
{
    SPanelLayout layout;
    layout.PopOut(true);
    ASSERT_TRUE(layout.IsWaiting());
    layout.CancelWait();
    EXPECT_FALSE(layout.IsWaiting());
    EXPECT_FALSE(layout.GetState().IsPopOutOpen());
    layout.WaitElapsed();
    EXPECT_FALSE(layout.GetState().IsPopOutOpen());
}
} // namespace
