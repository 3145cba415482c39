// The control bar, the level meters, the pop-out video window and the small dialogs in the
// real window: clicks through the window's peer, the toolkit's own message loop.

#include "mainwindow/MasterWindowFixture.h"

#include "support/DialogAnswers.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SBroadcastMessage.h"
#include "foundation/time/STime.h"
#include "project/document/SProjectData.h"
#include "mainwindow/dialogs/ImportVideoAudioComponent.h"
#include "mainwindow/dialogs/SRenameTrackDialog.h"
#include "mainwindow/video/ExternalVideoWindow.h"
#include "ui/focus/STransportInterface.h"

namespace
{
/** A player that records what the control bar asks of it. */
class RecordingTransport final : public STransportInterface
{
public:
    // The base class is given kBinTable; what the tests read back comes from the overrides and the
    // public fields below.
    RecordingTransport() : STransportInterface(kBinTable) {}
    // A play from the start is recorded with the suffix " start", so one string comparison checks
    // both the call and its argument.
    void OnPlay(bool fromStart) override { calls.push_back(fromStart ? "OnPlay start" : "OnPlay"); }
    // Kept apart from OnPlay in the record, so a test can tell which of the two entry points the
    // bar used.
    void OnPlayPressed(bool fromStart) override
    {
        calls.push_back(fromStart ? "OnPlayPressed start" : "OnPlayPressed");
    }
    void OnStop() override { calls.emplace_back("OnStop"); }
    void OnRewindPressed() override { calls.emplace_back("OnRewindPressed"); }
    void OnFastForwardPressed() override { calls.emplace_back("OnFastForwardPressed"); }
    // Volumes go to a list of their own, so slider traffic never disturbs a comparison of the
    // transport calls.
    void OnVolumeChanged(float position) override { volumes.push_back(position); }
    // Answers from the public fields as they stand at the moment of asking. A test therefore sets
    // a field first and then broadcasts the change, so that the bar asks again.
    void GetPlaybackState(bool& p, bool& c, STime& t) override
    {
        p = playing;
        c = canPlay;
        t = position;
    }
    float GetPlaybackVolume() override { return volume; }
    SJuceSoundEngine* GetSoundEngine() override { return nullptr; }

    std::vector<std::string> calls;
    std::vector<float> volumes;
    bool playing = false;
    bool canPlay = true;
    // An arbitrary non-zero position, handed out through GetPlaybackState.
    STime position = STime(2.5);
    // Differs from both ends of the slider, so a slider that reads 0.75 after the focus change
    // must have taken it from this player.
    float volume = 0.75f;
};

/** Tool-button target that records each click and enables the buttons the test names. */
class RecordingTools final : public SControlBarTools
{
public:
    bool IsEnabled(EToolButton button) override { return enabled[button]; }
    // Only records the click and leaves timingOn alone, which makes this target act like a
    // controller that refuses the timing change.
    void Click(EToolButton button, bool toggleOn) override { clicks.emplace_back(button, toggleOn); }
    bool IsTimingControlOn() override { return timingOn; }

    // Value-initialised to false, so all the buttons start disabled until a test sets their
    // entries.
    bool enabled[kNumToolButtons] = {};
    bool timingOn = false;
    // Each entry pairs the button with the toggle state passed along, in the order of the clicks.
    std::vector<std::pair<int, bool>> clicks;
};
} // namespace

// Adds to the window fixture what these tests share: setting an exact bar width, clicking a
// component by real peer events, and shutting down in order.
class ControlBarTest : public MasterWindowTest
{
protected:
    /** The window resized so that the bar is exactly `width` wide. */
    void SetBarWidth(SMasterWindow& window, int width)
    {
        SControlBar& bar = *window.GetControlBar();
        // The bar's width can't be set directly, so the window is changed by the missing
        // difference. With a bar of 1100 and a wanted width of 1430, the window grows by 330,
        // whatever margin lies between the two.
        window.setSize(window.getWidth() + width - bar.getWidth(), window.getHeight());
        Flush();
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_EQ(bar.getWidth(), width);
    }

    void ClickOn(SMasterWindow& window, juce::Component& c)
    {
        // A hidden component still has bounds, and a click there would land on whatever covers
        // that spot, so the target must be showing.
        ASSERT_TRUE(c.isShowing()) << c.getName();
        // The pointer moves over the target first, so the press lands there whatever it last did.
        const juce::Point<int> at = CentreOf(window, c);
        // No button modifier is set, so this event is a plain move. The clock is advanced by 500
        // ms first, which keeps event times rising from one click to the next.
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                           juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f,
                                           m_Time += 500);
        Click(window, at);
    }

    // Asks the shell to quit and then ends it, in that order. The tests call this last, since
    // references to the window or the bar must not be used afterwards.
    void Quit()
    {
        m_Shell->SystemRequestedQuit();
        m_Shell->ApplicationWillTerminate();
    }
};

TEST_F(ControlBarTest, TheLayoutChangesOnlyWhenTheWidthCrosses1430WithThePreferenceOn)
{
    SMasterWindow& window = Start(1100, 700);
    SControlBar& bar = *window.GetControlBar();
    struct Case
    {
        // The bar's width, the stored preference, and whether the wide layout is expected for the
        // two together.
        int width;
        bool allow;
        bool wide;
    };
    // One pixel below, at and above the limit, with the preference on and off. A resize to exactly
    // 1430 already gives the wide layout.
    const Case cases[] = {{1429, true, false}, {1430, true, true},   {1431, true, true},
                          {1429, false, false}, {1430, false, false}, {1431, false, false}};
    for (const Case& c : cases)
    {
        SUserPrefs::Get()->SetAllowWideLayout(c.allow);
        // Back to 1100 before each case, so each width is reached from the narrow side. Without
        // this, the step from 1430 to 1431 would not cross the limit and would only show the
        // layout left by the case before.
        SetBarWidth(window, 1100);
        ASSERT_FALSE(bar.IsWideLayout());
        SetBarWidth(window, c.width);
        EXPECT_EQ(bar.IsWideLayout(), c.wide) << c.width << " " << c.allow;
        for (auto b : {kPanelInspector, kPanelMarkers, kPanelVideo,
                       SControlBar::kPopOut})
        {
            // The same four buttons exist in a wide and a narrow set, chosen by the second
            // argument, and exactly one set may be visible.
            EXPECT_EQ(bar.GetPanelButton(b, true).isVisible(), c.wide) << c.width << " " << b;
            EXPECT_EQ(bar.GetPanelButton(b, false).isVisible(), !c.wide) << c.width << " " << b;
        }
        // Placed by the tables: from the right edge in either set.
        EXPECT_EQ(bar.GetPanelButton(kPanelInspector, false).getX(), c.width - 132);
        // These positions hold whether or not the button's set is visible. At width 1429 the
        // narrow inspector button is at 1297 and the wide markers button at 1396.
        EXPECT_EQ(bar.GetPanelButton(kPanelMarkers, true).getX(), c.width - 33);
        // Integer halving: at 1429 the middle is 714, so the play button starts at 641 and the
        // clock at 714.
        EXPECT_EQ(bar.GetPlayButton().getX(), c.width / 2 - 73);
        EXPECT_EQ(bar.GetTimeDisplay().getBounds(), juce::Rectangle<int>(c.width / 2, 7, 127, 31));
    }

    // The preference switched on at exactly 1430 keeps the narrow layout; at 1431 it widens; off narrows at once.
    SUserPrefs::Get()->SetAllowWideLayout(false);
    SetBarWidth(window, 1430);
    // The call is made at a width already reached, so no crossing is involved. Here 1430 is not
    // enough, unlike in the resize cases above, where it is.
    bar.AllowWideLayoutPrefChanged(true);
    EXPECT_FALSE(bar.IsWideLayout());
    SetBarWidth(window, 1431);
    bar.AllowWideLayoutPrefChanged(true);
    EXPECT_TRUE(bar.IsWideLayout());
    Save(Snapshot(bar), "control_bar_wide.png");
    bar.AllowWideLayoutPrefChanged(false);
    EXPECT_FALSE(bar.IsWideLayout());

    // Wide with video and inspector shown, then narrower than 1430: the video keeps the right slot.
    SUserPrefs::Get()->SetAllowWideLayout(true);
    // The bar is at 1431 in the narrow layout. Going down to 1100 first makes the step to 1500 a
    // real crossing, which is what brings the wide layout.
    SetBarWidth(window, 1100);
    SetBarWidth(window, 1500);
    ASSERT_TRUE(bar.IsWideLayout());
    // The button toggles, so it is clicked only when off; a click on an inspector already shown
    // would hide it.
    if (!bar.GetPanelButton(kPanelInspector, true).getToggleState())
        ClickOn(window, bar.GetPanelButton(kPanelInspector, true));
    ClickOn(window, bar.GetPanelButton(kPanelVideo, true));
    ASSERT_TRUE(bar.GetPanelButton(kPanelVideo, true).getToggleState());
    ASSERT_TRUE(bar.GetPanelButton(kPanelInspector, true).getToggleState());
    // With both panels on, the wide layout has an upper middle panel as well as the right one.
    ASSERT_NE(window.GetUpperMiddlePanel(), nullptr);
    // The narrow layout has one slot for inspector, markers and video, so one of the two panels
    // shown must give way.
    SetBarWidth(window, 1200);
    EXPECT_FALSE(bar.IsWideLayout());
    EXPECT_FALSE(bar.GetPanelButton(kPanelInspector, false).getToggleState());
    EXPECT_TRUE(bar.GetPanelButton(kPanelVideo, false).getToggleState());
    EXPECT_EQ(window.GetPanelLayout().GetRight(), kPanelVideo);
    Save(Snapshot(bar), "control_bar_narrow.png");
    Quit();
}

TEST_F(ControlBarTest, NarrowPanelTogglesKeepOneOfInspectorMarkersAndVideoOn)
{
    // Set before the window is started, so the bar is in the narrow layout from the first click
    // on.
    SUserPrefs::Get()->SetAllowWideLayout(false);
    SMasterWindow& window = Start(1100, 700);
    SControlBar& bar = *window.GetControlBar();
    struct Step
    {
        // The button to click, the three toggle states expected after it, the panel expected on
        // the right, and the component that panel must show, or null for no panel.
        EPanel_ID click;
        bool inspector, markers, video;
        EPanel_ID state;
        juce::Component* shown;
    };
    // The steps form one sequence, each starting from the state the last one left. A click on
    // another button moves the slot to it; a click on the button already on empties the slot.
    // Video is tried both ways: in place of markers, and opened from an empty slot and closed
    // again.
    const Step steps[] = {
        {kPanelMarkers, false, true, false, kPanelMarkers, window.GetMarkers()},
        {kPanelVideo, false, false, true, kPanelVideo, window.GetVideo()},
        {kPanelInspector, true, false, false, kPanelInspector, window.GetInspectorPanel()},
        {kPanelInspector, false, false, false, kPanelNone, nullptr},
        {kPanelVideo, false, false, true, kPanelVideo, window.GetVideo()},
        {kPanelVideo, false, false, false, kPanelNone, nullptr},
    };
    for (const Step& s : steps)
    {
        // Showing or hiding the video goes on after the click returns. The next click waits for
        // that to end, so that it isn't made in the middle of a running sequence.
        PumpUntil([&] { return !bar.IsVideoSequencePending(); });
        ClickOn(window, bar.GetPanelButton(s.click, false));
        EXPECT_EQ(bar.GetPanelButton(kPanelInspector, false).getToggleState(), s.inspector) << s.click;
        EXPECT_EQ(bar.GetPanelButton(kPanelMarkers, false).getToggleState(), s.markers) << s.click;
        EXPECT_EQ(bar.GetPanelButton(kPanelVideo, false).getToggleState(), s.video) << s.click;
        EXPECT_EQ(window.GetPanelLayout().GetRight(), s.state) << s.click;
        // Fetched anew after each click, because the right panel can be absent, as in the fourth
        // and sixth steps.
        SWindowPanel* right = window.GetUpperRightPanel();
        if (s.shown == nullptr)
            EXPECT_EQ(right, nullptr) << s.click;
        else
        {
            // Stops the test before the null pointer would be used on the next line.
            ASSERT_NE(right, nullptr) << s.click;
            EXPECT_TRUE(right->IsShowingContent(s.shown)) << s.click;
        }
    }
    Quit();
}

TEST_F(ControlBarTest, TransportFollowsTheFocusedPlayerUntilItsDocumentCloses)
{
    // The last argument is true because the test later takes document 0 from the window without
    // adding one itself.
    SMasterWindow& window = Start(1100, 700, true);
    SControlBar& bar = *window.GetControlBar();
    RecordingTransport player;
    // The bar learns of the focus through the message loop, not within this call, hence the pump
    // before any check.
    player.PlayerFocused();
    ASSERT_TRUE(PumpUntil([&] { return bar.GetFocusedPlayer() == &player; }));
    EXPECT_TRUE(bar.GetPlayButton().isEnabled());
    EXPECT_FALSE(bar.GetPlayButton().getToggleState());
    EXPECT_DOUBLE_EQ(window.GetMeters()->GetVolumeSlider().getValue(), 0.75) << "the volume slider follows";

    ClickOn(window, bar.GetRewindButton());
    ClickOn(window, bar.GetPlayButton());
    ClickOn(window, bar.GetFastForwardButton());
    EXPECT_TRUE(bar.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey), &bar));
    EXPECT_TRUE(bar.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0), &bar));
    EXPECT_TRUE(bar.keyPressed(juce::KeyPress(juce::KeyPress::leftKey), &bar));
    EXPECT_TRUE(bar.keyPressed(juce::KeyPress(juce::KeyPress::rightKey), &bar));
    // A key the bar has no use for must be reported as not consumed, so that others can handle it.
    EXPECT_FALSE(bar.keyPressed(juce::KeyPress('a'), &bar));
    // Three clicks and then four keys, in order: space plays, Shift+space plays from the start,
    // left rewinds and right goes forward. The letter leaves no entry.
    EXPECT_EQ(player.calls, (std::vector<std::string>{"OnRewindPressed", "OnPlayPressed", "OnFastForwardPressed",
                                                      "OnPlayPressed", "OnPlayPressed start", "OnRewindPressed",
                                                      "OnFastForwardPressed"}));

    // Message 18: the buttons follow the player's state.
    player.playing = true;
    // The field was changed first, since the bar reads the state only when the message reaches it.
    // Delivery is later, so the result is pumped for.
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return bar.GetPlayButton().getToggleState(); }));
    player.canPlay = false;
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
    // A player that can't play disables rewind as well as play.
    ASSERT_TRUE(PumpUntil([&] { return !bar.GetPlayButton().isEnabled(); }));
    EXPECT_FALSE(bar.GetRewindButton().isEnabled());

    // The document claims the focus; closing it leaves no player (ASan watches the freed view).
    window.PanelBecameActive(kPanelDocument);
    SJuceTimelineView* document = window.GetDocument(0);
    // The focus must have moved to the document before it is closed; otherwise the close would not
    // test the loss of the focused player.
    ASSERT_TRUE(PumpUntil([&] { return bar.GetFocusedPlayer() == document; }));
    ASSERT_TRUE(window.CloseDocument(0, true));
    // Checked without pumping: the bar must have let go of the document by the time CloseDocument
    // returns. The local pointer to the document is not used from here on.
    EXPECT_EQ(bar.GetFocusedPlayer(), nullptr);
    EXPECT_FALSE(bar.GetPlayButton().isEnabled());
    EXPECT_FALSE(bar.GetPlayButton().getToggleState());
    // With no focused player these calls have nothing to act on and must simply return.
    bar.Play(false);
    bar.PlayToggle();
    bar.Stop();
    EXPECT_TRUE(bar.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey), &bar)) << "consumed without a player";
    Flush();
    Quit();
}

TEST_F(ControlBarTest, EachToolButtonCallsItsOperationAndFollowsItsQuery)
{
    SMasterWindow& window = Start(1100, 700, true);
    SControlBar& bar = *window.GetControlBar();
    RecordingTools tools;
    // The bar is given a pointer to a local object, so the target is set back to null further
    // down, while the object still exists.
    bar.SetToolTarget(&tools);
    // The enabled states are taken from the target on the window's periodic tick, so each change
    // needs a tick before it can be checked or clicked.
    window.OnPeriodicalAction();
    for (int i = 0; i < SControlBarTools::kNumToolButtons; ++i)
        EXPECT_FALSE(bar.GetToolButton(SControlBarTools::EToolButton(i)).isEnabled()) << i;
    for (bool& e : tools.enabled)
        e = true;
    window.OnPeriodicalAction();
    // One click on each button in index order, so that entry i of the record must belong to button
    // i.
    for (int i = 0; i < SControlBarTools::kNumToolButtons; ++i)
        ClickOn(window, bar.GetToolButton(SControlBarTools::EToolButton(i)));
    // Makes sure the indexed reads below stay within the record.
    ASSERT_EQ(tools.clicks.size(), static_cast<size_t>(SControlBarTools::kNumToolButtons));
    for (int i = 0; i < SControlBarTools::kNumToolButtons; ++i)
    {
        EXPECT_EQ(tools.clicks[static_cast<size_t>(i)].first, i);
        // Timing Control was off, so its click passes true; the others pass false whatever their
        // look.
        EXPECT_EQ(tools.clicks[static_cast<size_t>(i)].second, i == SControlBarTools::kTimingControl)
            << "only Timing Control passes its new toggle state";
    }
    // A controller that refuses the timing change is shown again at the next tick.
    window.OnPeriodicalAction();
    // The click turned the button on, but the target still answers false, and the tick puts the
    // answer back on the button.
    EXPECT_FALSE(bar.GetToolButton(SControlBarTools::kTimingControl).getToggleState());
    // The current document's own commands: Add Marker puts a marker at the playhead.
    bar.SetToolTarget(nullptr);
    // The bar's current project arrives through the message loop, and the button needs it to act
    // on the document.
    ASSERT_TRUE(PumpUntil([&] { return bar.GetCurrentProject() != nullptr; }));
    SProjectData& project = *window.GetCurrentDocument()->GetController().GetProjectData();
    ASSERT_EQ(project.GetFirstMarker(), nullptr);
    // The buttons still show what the recording target answered; this tick makes them follow the
    // document before the click.
    window.OnPeriodicalAction();
    ClickOn(window, bar.GetToolButton(SControlBarTools::kAddMarker));
    EXPECT_NE(project.GetFirstMarker(), nullptr);

    // Closing the current project disables every tool button and turns Timing Control off.
    ASSERT_TRUE(window.CloseDocument(0, true));
    ASSERT_TRUE(PumpUntil([&] { return bar.GetCurrentProject() == nullptr; }));
    window.OnPeriodicalAction();
    for (int i = 0; i < SControlBarTools::kNumToolButtons; ++i)
        EXPECT_FALSE(bar.GetToolButton(SControlBarTools::EToolButton(i)).isEnabled()) << i;
    EXPECT_FALSE(bar.GetToolButton(SControlBarTools::kTimingControl).getToggleState());
    Quit();
}

TEST_F(ControlBarTest, PopOutRunsOneSequenceAndNoContinuationOutlivesTheWindow)
{
    // The test clicks the pop-out button of the narrow set, which is visible only in the narrow
    // layout.
    SUserPrefs::Get()->SetAllowWideLayout(false);
    SMasterWindow& window = Start(1100, 700);
    SControlBar& bar = *window.GetControlBar();
    juce::DrawableButton& popout = bar.GetPanelButton(SControlBar::kPopOut, false);
    ClickOn(window, popout);
    // The click only starts the sequence. The second click must arrive while this is still true,
    // so nothing is pumped for in between.
    EXPECT_TRUE(bar.IsVideoSequencePending());
    ClickOn(window, popout);
    // Had the second click been handled, it would have toggled the button off again.
    EXPECT_TRUE(popout.getToggleState()) << "the second click was dropped";
    // Both conditions are needed: the window may be up before the sequence has finished, and a
    // pending sequence would drop later clicks.
    ASSERT_TRUE(PumpUntil([&] { return window.IsVideoWindowExternalShown() && !bar.IsVideoSequencePending(); }));
    ExternalVideoWindow* external = window.GetExternalVideoWindow();
    ASSERT_NE(external, nullptr);
    EXPECT_EQ(external->getName(), "Video");
    EXPECT_TRUE(window.GetVideo()->isShowing());
    // The always-on-top state is settled in Tick, so it is called by hand here instead of waiting
    // for a timer.
    external->Tick();
    EXPECT_TRUE(external->isAlwaysOnTop());
    // While a modal component blocks the main window the pop-out lets dialogs above it.
    {
        juce::Component blocker;
        blocker.setSize(50, 50);
        blocker.addToDesktop(0);
        // The argument false keeps the blocker from taking the keyboard focus; being modal is
        // enough to block the main window.
        blocker.enterModalState(false);
        ASSERT_TRUE(window.isCurrentlyBlockedByAnotherModalComponent());
        external->Tick();
        EXPECT_FALSE(external->isAlwaysOnTop());
        // The modal state ends before the blocker is destroyed at the end of this block, so the
        // tick after it finds nothing blocking.
        blocker.exitModalState(0);
    }
    external->Tick();
    EXPECT_TRUE(external->isAlwaysOnTop()) << "on top again at the next tick";
    Save(Snapshot(*external), "video_popped_out.png");

    // The pop-out's close button closes it through the bar.
    external->closeButtonPressed();
    EXPECT_FALSE(window.IsVideoWindowExternalShown());
    EXPECT_FALSE(popout.getToggleState());
    // Lets this sequence end, so that the pending state checked further down can only come from
    // the new hide.
    ASSERT_TRUE(PumpUntil([&] { return !bar.IsVideoSequencePending(); }));

    // A hide whose wait is still running when the window goes: its continuation does nothing.
    window.GetPanelLayout().Show(kPanelVideo);
    window.GetPanelLayout().Hide(kPanelVideo);
    // Confirms that the wait is running; without it, quitting now would prove nothing.
    ASSERT_TRUE(bar.IsVideoSequencePending());
    Quit();
    bool waited = false;
    // Fires 50 ms after the hide's own pause would have run out, so a continuation left behind
    // would run while the test is still pumping. Pumping until the flag is set also keeps the
    // captured local alive for the callback.
    juce::Timer::callAfterDelay(SPanelLayout::kHideVideoPauseMs + 50, [&waited] { waited = true; });
    EXPECT_TRUE(PumpUntil([&] { return waited; }));
}

TEST_F(ControlBarTest, MetersHoldPeaksThirtyTicksAndFallInSinglePrecision)
{
    SMasterWindow& window = Start(1100, 700);
    SVUMeterComponent& meters = *window.GetMeters();
    bool playing = true;
    float level = 1.0f;
    // The source captures this test's locals by reference, so changing level or playing takes
    // effect at the next tick. The right channel gets a quarter of the left.
    meters.SetLevelSource([&](float& l, float& r) {
        l = level;
        r = level / 4.0f;
        return playing;
    });
    meters.OnPeriodicalAction();
    EXPECT_EQ(meters.GetLeftPeak(), 1.0f);
    // Levels are shown as square roots: 1.0 / 4 = 0.25 comes out as 0.5, while 1.0 stays 1.0.
    EXPECT_EQ(meters.GetRightLevel(), 0.5f) << "the square root of a quarter";
    level = 0.0f;
    // Starts at 1 for the tick above that raised the peak; the loop adds 29, which makes 30.
    int ticks = 1;
    for (; ticks < 30; ++ticks)
        meters.OnPeriodicalAction();
    EXPECT_EQ(meters.GetLeftPeak(), 1.0f) << "held for 30 ticks, counting the one that raised it";
    int falls = 0;
    // The limit of 100 ends the loop if the peak never reaches zero; the count of 41 below then
    // fails instead of the test hanging.
    while (meters.GetLeftPeak() > 0.0f && falls < 100)
    {
        meters.OnPeriodicalAction();
        ++ticks;
        ++falls;
        if (falls == 40)
        {
            // Forty falls bring the peak almost to zero but not onto it, and the residue is less
            // than half a pixel high. This is why a 41st fall is needed.
            EXPECT_GT(meters.GetLeftPeak(), 0.0f) << "the 40th fall leaves a residue";
            EXPECT_LT(SVUMeterComponent::BarHeight(meters.GetLeftPeak(), meters.getHeight()), 0.5f)
                << "which draws as nothing";
        }
    }
    EXPECT_EQ(falls, 41);
    // 30 ticks of holding plus 41 falls.
    EXPECT_EQ(ticks, 71);

    // A full bar, then the player stops: 0 after 41 falls.
    level = 1.0f;
    // One tick at full level raises the bar again before playing goes false.
    meters.OnPeriodicalAction();
    playing = false;
    for (int i = 0; i < 40; ++i)
        meters.OnPeriodicalAction();
    // The bar falls at the same pace as the peak but without a hold: above zero after 40 ticks,
    // exactly zero after the 41st.
    EXPECT_GT(meters.GetLeftLevel(), 0.0f);
    meters.OnPeriodicalAction();
    EXPECT_EQ(meters.GetLeftLevel(), 0.0f);

    // Inputs outside the scale are clamped.
    struct Clamp
    {
        float in;
        float shown;
    };
    // Besides both ends of the range, NaN must show as 0 and infinity as a full bar. The last
    // entry, 0.25 shown as 0.5, checks that SetMeters takes the square root too.
    for (const Clamp& c : {Clamp{2.0f, 1.0f}, Clamp{-1.0f, 0.0f}, Clamp{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                           Clamp{std::numeric_limits<float>::infinity(), 1.0f}, Clamp{0.25f, 0.5f}})
    {
        meters.SetMeters(c.in, c.in);
        EXPECT_EQ(meters.GetLeftLevel(), c.shown) << c.in;
    }
    // Zero has no finite decibel value and gets the infinity sign, whose bytes must be read as
    // UTF-8. The middle entry fits 40 * log10(0.5), about -12.04, shown with one decimal.
    for (const auto& [value, text] : {std::pair<double, const char*>{0.0, "-\xe2\x88\x9e"}, {0.5, "-12.0"}, {1.0, "0.0"}})
        EXPECT_EQ(SVUMeterComponent::VolumeText(value), juce::String(juce::CharPointer_UTF8(text))) << value;

    // During playback, for the eye.
    meters.SetLevelSource({});
    meters.SetMeters(0.5f, 0.3f);
    Save(Snapshot(meters), "level_meters_playing.png");

    // The slider hands every change and the drag's end to the focused player.
    RecordingTransport player;
    player.PlayerFocused();
    // The slider sends to the bar's focused player, so the drag must wait until this one has
    // arrived there.
    ASSERT_TRUE(PumpUntil([&] { return window.GetControlBar()->GetFocusedPlayer() == &player; }));
    juce::Slider& slider = meters.GetVolumeSlider();
    // Peer events are in window coordinates, so both slider points are converted.
    const juce::Point<int> top = window.getLocalPoint(&slider, juce::Point<int>(slider.getWidth() / 2, 8));
    const juce::Point<int> middle = window.getLocalPoint(&slider, slider.getLocalBounds().getCentre());
    m_Time += 1000;
    const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
    // No real mouse button is down, so the toolkit's global modifier state is set by hand to match
    // the events, and cleared again before the release.
    juce::ModifierKeys::currentModifiers = down;
    auto* peer = window.getPeer();
    // A press near the top, a move to the middle 20 ms later, and a release there after 40 ms. The
    // left-button modifier on the first two events makes them a drag.
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, top.toFloat(), down, 1.0f, 0.0f, m_Time);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, middle.toFloat(), down, 1.0f, 0.0f,
                           m_Time + 20);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, middle.toFloat(), juce::ModifierKeys(),
                           1.0f, 0.0f, m_Time + 40);
    Flush();
    // Two entries at least, since the next check reads the one before the last.
    ASSERT_GE(player.volumes.size(), 2u);
    EXPECT_EQ(player.volumes.back(), player.volumes[player.volumes.size() - 2]) << "sent again at the drag's end";
    EXPECT_FLOAT_EQ(player.volumes.back(), static_cast<float>(slider.getValue()));
    // The thumb must have left the top of its range, so the drag really moved it.
    EXPECT_LT(slider.getValue(), 0.9);
    // The player lives on this test's stack, so the bar is made to let go of it before the window
    // quits and the object ends.
    player.DeleteFocusedMessage();
    window.GetControlBar()->PlayerGone(&player);
    Quit();
}

TEST_F(ControlBarTest, TheSmallDialogsAnswerAsTheUserLeavesThem)
{
    // The returned window isn't needed; the dialogs only require the application to be up.
    Start(1100, 700);
    AnswerBoxes();
    DialogAnswers dialogs;
    const juce::String old = "Old Name";
    // Exactly as long as the longest name the dialog accepts, so one more character is the first
    // to be refused.
    const juce::String hundred = juce::String::repeatedString("n", 100);
    struct Rename
    {
        // The label for failures, the name set by code, the text entered after it, whether OK or
        // Cancel is pressed, the expected return value, and the expected name afterwards.
        const char* what;
        juce::String preset;
        juce::String typed;
        bool ok;
        bool confirmed;
        juce::String result;
    };
    // The limit holds for a name set by code as well as for typed text: 101 characters come back
    // as the first 100. OK on an empty field counts as not confirmed and leaves the name alone,
    // just as Cancel does.
    const Rename cases[] = {
        {"100 kept", hundred, "", true, true, hundred},
        {"typed 101st refused", hundred, "x", true, true, hundred},
        {"preset 101 cut", hundred + "y", "", true, true, hundred},
        {"emptied keeps the old", "", "", true, false, old},
        {"cancelled", "New", "", false, false, old},
    };
    for (const Rename& c : cases)
    {
        // The handler is set anew for each case and runs while Prompt has its dialog open, so the
        // reference to the case is still valid.
        dialogs.On<SRenameTrackDialog>([&c](SRenameTrackDialog& dialog) {
            dialog.SetTrackName(c.preset);
            // With the caret at the end, the typed character would become the 101st rather than
            // land somewhere inside the name.
            dialog.GetNameField().moveCaretToEnd();
            dialog.GetNameField().insertTextAtCaret(c.typed);
            (c.ok ? dialog.GetOKButton() : dialog.GetCancelButton()).triggerClick();
            return -1;
        });
        // Prompt writes through this reference, so each case starts again from the old name; a
        // case that isn't confirmed must leave it there.
        juce::String name = old;
        EXPECT_EQ(SRenameTrackDialog::Prompt(name), c.confirmed) << c.what;
        EXPECT_EQ(name, c.result) << c.what;
    }
    // Clears the handler, which refers to a loop variable that no longer exists.
    dialogs.On<SRenameTrackDialog>({});

    struct Import
    {
        bool yes;
        bool always;
        int result;
    };
    // The result is a sum: 1 for Yes plus 2 for the always box, so Yes with the box gives 3 and No
    // with the box gives 2.
    for (const Import& c : {Import{true, false, 1}, Import{true, true, 3}, Import{false, true, 2}, Import{false, false, 0}})
    {
        dialogs.On<ImportVideoAudioComponent>([&c](ImportVideoAudioComponent& dialog) {
            // triggerClick posts its click instead of running it at once. The box goes first, so
            // its click is handled before the button closes the dialog.
            if (c.always)
                dialog.GetAlwaysBox().triggerClick();
            (c.yes ? dialog.GetYesButton() : dialog.GetNoButton()).triggerClick();
            return -1;
        });
        EXPECT_EQ(ImportVideoAudioComponent::Run(), c.result) << c.yes << c.always;
    }
    dialogs.On<ImportVideoAudioComponent>([](ImportVideoAudioComponent& dialog) {
        dialog.GetAlwaysBox().triggerClick();
        // The key goes to the dialog window around the content. The cast to juce::Component
        // reaches keyPressed through the base class, where it is public, and the virtual call
        // still runs the window's own handling.
        if (auto* window = dialog.findParentComponentOfClass<juce::DialogWindow>())
            static_cast<juce::Component*>(window)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        return -1;
    });
    // Escape gives a plain No: the always box clicked before it adds nothing, where No with the
    // box would give 2.
    EXPECT_EQ(ImportVideoAudioComponent::Run(), 0) << "Escape";
    dialogs.On<ImportVideoAudioComponent>({});
    Quit();
}
