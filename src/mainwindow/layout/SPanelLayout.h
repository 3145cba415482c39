#pragma once

#include <vector>

#include "JuceHeader.h"
#include "mainwindow/layout/EPanelID.h"

/**
    Which panel each slot of the main window's upper strip shows: the upper-right slot (the
    inspector, the markers, the FCPX import panel, or in the narrow layout the video), the
    upper-middle slot (the video in the wide layout) and the pop-out video window. The layout is
    wide while the window is at least 1430 pixels wide and the user allows it; crossing back
    the video keeps the one right slot. Showing or hiding the video, and popping it out, wait
    100 ms after a show and 300 ms after a hide before the next video step; a toggle of the
    video or the pop-out during a wait is refused. Show, Hide, Toggle and PopOut are the only
    ways to change what is shown; the window places its frames and the control bar its toggles
    from the listeners' calls. No component of its own. Main thread.
*/
class SPanelLayout final : private juce::Timer
{
public:
    static constexpr int kWideLayoutMinimum = 1430;
    /** The waits after showing the video and after hiding it (or closing the pop-out). */
    static constexpr int kShowVideoPauseMs = 100;
    static constexpr int kHideVideoPauseMs = 300;

    /** What the video's steps wait for. */
    enum class EWait
    {
        kNone,
        kAfterShow,   ///< the video was shown (or the pop-out opened)
        kAfterHide,   ///< the video was hidden (or the pop-out closed)
        kBeforePopOut ///< the docked video was hidden; the pop-out opens when the wait ends
    };

    struct State
    {
        bool wide = false;
        /** The upper-right slot: a panel of that slot in the panel table (the video only narrow), or kPanelNone. */
        EPanel_ID right = kPanelNone;
        /** The video in the upper-middle slot. */
        bool middle = false;
        /** The pop-out toggle: its window is open, or opens when the wait before it ends. */
        bool popOut = false;
        EWait wait = EWait::kNone;

        bool IsPopOutOpen() const { return popOut && wait != EWait::kBeforePopOut; }
        bool IsVideoDocked() const { return right == kPanelVideo || middle; }
        bool operator==(const State&) const = default;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The layout went from `before` to `now` (equal when it was restored). */
        virtual void PanelLayoutChanged(const State& before, const State& now) = 0;
    };

    SPanelLayout() = default;
    ~SPanelLayout() override;
    SPanelLayout(const SPanelLayout&) = delete;
    SPanelLayout& operator=(const SPanelLayout&) = delete;

    const State& GetState() const { return m_State; }
    bool IsWide() const { return m_State.wide; }
    EPanel_ID GetRight() const { return m_State.right; }
    bool IsWaiting() const { return m_State.wait != EWait::kNone; }
    /** Inspector, markers, FCPX: in the right slot; video: docked in either slot. */
    bool IsShown(EPanel_ID panel) const;

    /**
        Shows the panel: a panel of the right slot (the panel table's) in place of what it
        showed, the video docked in the slot of the layout and then a wait. A video already
        docked or popped out stays as it is.
    */
    void Show(EPanel_ID panel);
    /** Hides the panel where it is shown; a docked video then waits. Nothing when it is not shown. */
    void Hide(EPanel_ID panel);
    /**
        The control bar's toggle of the panel (kPanelVideo or, for the pop-out, kPanelNone):
        shows what is hidden and hides what is shown, without a wait for the docked video; a
        video toggled on leaves the pop-out. False, nothing changed, for the video or the
        pop-out during a wait.
    */
    bool Toggle(EPanel_ID panel);
    /**
        Out: the docked video is hidden, and after the wait the pop-out opens. Back: it closes,
        the video goes back to its slot (when the pop-out had opened; in the narrow layout not
        over a panel that keeps the right slot from it), then a wait.
    */
    void PopOut(bool out);

    /** The frames the strips were built with, at start-up: the listeners follow without a change. */
    void Restore(EPanel_ID right, bool middle);
    /** The window's width: the layout widens when it reaches 1430 and the user allows it, narrows below. */
    void SetWidth(int width, bool wideAllowed);
    /** The user allowed or forbade the wide layout: it widens above 1430 pixels, narrows at once. */
    void SetWideAllowed(bool allowed);
    /** The wait ends (the layout's own timer calls this); the pop-out opens if it waited for it. */
    void WaitElapsed();
    /** No wait ends any more (the window shuts down). */
    void CancelWait();

    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

private:
    void Change(const State& next);
    void StartWait(State& next, EWait wait);
    void Widen(State& next) const;
    void Narrow(State& next) const;
    /** In the narrow layout, whether the docked video may take the right slot from what it shows. */
    static bool VideoMayTakeRight(EPanel_ID right);
    void timerCallback() override;

    State m_State;
    int m_iLastWidth = 0;
    // The wait the next Change starts, in ms (0 for none).
    int m_iWaitToStartMs = 0;
    std::vector<Listener*> m_Listeners;
};
