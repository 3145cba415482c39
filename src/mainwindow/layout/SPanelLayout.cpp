/*
 * Holds the layout of the upper strip as one State value and reports its changes to listeners.
 * Requests that change what is shown copy the state, edit the copy and hand it to Change, which
 * commits it and calls the listeners. A video step may also call StartWait on the copy; the timer
 * then starts in Change, and its end comes back through WaitElapsed. Restore and CancelWait write
 * the state directly, and CancelWait tells no listener.
 */
#include "mainwindow/layout/SPanelLayout.h"

#include <algorithm>
#include <utility>

#include "app/shell/windows/SMainWindowBase.h"
#include "mainwindow/layout/SPanelTable.h"

SPanelLayout::~SPanelLayout()
{
    stopTimer();
}

// kPanelNone is ruled out by name, since an empty right slot would otherwise count as showing it.
bool SPanelLayout::IsShown(EPanel_ID panel) const
{
    if (panel == kPanelVideo)
        return m_State.IsVideoDocked();
    return panel != kPanelNone && m_State.right == panel;
}

// A panel that takes the right slot from a docked video starts no wait; only showing the video
// does. An id that has no place in the right slot changes nothing.
void SPanelLayout::Show(EPanel_ID panel)
{
    State next = m_State;
    if (panel == kPanelVideo)
    {
        if (next.IsVideoDocked() || next.popOut)
            return;
        if (next.wide)
            next.middle = true;
        else
            next.right = kPanelVideo;
        StartWait(next, EWait::kAfterShow);
    }
    else if (SPanelTable::InRightSlot(panel))
        next.right = panel;
    else
        return;
    Change(next);
}

void SPanelLayout::Hide(EPanel_ID panel)
{
    State next = m_State;
    if (panel == kPanelVideo)
    {
        if (!next.IsVideoDocked())
            return;
        // The right slot is emptied only if it holds the video, so in the wide layout the
        // inspector beside it stays.
        next.middle = false;
        if (next.right == kPanelVideo)
            next.right = kPanelNone;
        StartWait(next, EWait::kAfterHide);
    }
    else if (panel != kPanelNone && next.right == panel)
        next.right = kPanelNone;
    else
        return;
    Change(next);
}

// The wait test covers the video and the pop-out only; other panels can be toggled at any time.
// Docking the video here clears popOut in the same change, so listeners see one step.
bool SPanelLayout::Toggle(EPanel_ID panel)
{
    if (panel == kPanelVideo || panel == kPanelNone)
    {
        if (IsWaiting())
            return false;
        if (panel == kPanelNone)
        {
            PopOut(!m_State.popOut);
            return true;
        }
        State next = m_State;
        if (next.IsVideoDocked())
        {
            next.middle = false;
            if (next.right == kPanelVideo)
                next.right = kPanelNone;
        }
        else
        {
            next.popOut = false;
            if (next.wide)
                next.middle = true;
            else
                next.right = kPanelVideo;
        }
        Change(next);
        return true;
    }
    if (IsShown(panel))
        Hide(panel);
    else
        Show(panel);
    return true;
}

// Opening takes two waits: 300 ms with kBeforePopOut, after which IsPopOutOpen turns true, then
// 100 ms with kAfterShow. If it is called back during the first wait, the window had not opened
// and the video is not docked again.
void SPanelLayout::PopOut(bool out)
{
    if (out == m_State.popOut)
        return;
    State next = m_State;
    next.popOut = out;
    if (out)
    {
        next.middle = false;
        if (next.right == kPanelVideo)
            next.right = kPanelNone;
        StartWait(next, EWait::kBeforePopOut);
    }
    else
    {
        // A pop-out window that had opened hands the video back to its slot in the window
        // (the middle one in the wide layout). In the narrow layout a panel that does not
        // yield the right slot (an import in progress) keeps it, and the video stays hidden.
        if (m_State.IsPopOutOpen())
        {
            if (next.wide)
                next.middle = true;
            else if (VideoMayTakeRight(next.right))
                next.right = kPanelVideo;
        }
        StartWait(next, EWait::kAfterHide);
    }
    Change(next);
}

// Listeners are called even if nothing differs, with the same state as before and now, so that
// they can place themselves at start-up.
void SPanelLayout::Restore(EPanel_ID right, bool middle)
{
    m_State.right = right;
    m_State.middle = middle;
    for (Listener* listener : std::vector<Listener*>(m_Listeners))
        listener->PanelLayoutChanged(m_State, m_State);
}

// The last width starts at 0, so a first width of 1430 or more counts as a crossing. Going from
// 1400 to 1430 widens if allowed, 1430 to 1500 does nothing, and 1500 to 1429 narrows.
void SPanelLayout::SetWidth(int width, bool wideAllowed)
{
    const int last = m_iLastWidth;
    m_iLastWidth = width;
    State next = m_State;
    // Only a crossing of the threshold changes the layout.
    if (last >= kWideLayoutMinimum)
    {
        if (width < kWideLayoutMinimum && next.wide)
            Narrow(next);
    }
    else if (width >= kWideLayoutMinimum && !next.wide && wideAllowed)
        Widen(next);
    Change(next);
}

void SPanelLayout::SetWideAllowed(bool allowed)
{
    State next = m_State;
    if (next.wide && !allowed)
        Narrow(next);
    else if (!next.wide && allowed && m_iLastWidth > kWideLayoutMinimum)
        Widen(next);
    Change(next);
}

void SPanelLayout::Widen(State& next) const
{
    next.wide = true;
    // The docked video moves to the middle slot of its own.
    if (next.right == kPanelVideo)
    {
        next.right = kPanelNone;
        next.middle = true;
    }
}

void SPanelLayout::Narrow(State& next) const
{
    next.wide = false;
    if (!next.middle)
        return;
    // The video keeps the one right slot (an import in progress keeps it instead).
    if (VideoMayTakeRight(next.right))
    {
        next.right = kPanelVideo;
        next.middle = false;
    }
}

// An id without a row in the table counts as one that keeps the slot.
bool SPanelLayout::VideoMayTakeRight(EPanel_ID right)
{
    if (right == kPanelNone || right == kPanelVideo)
        return true;
    const SPanelRow* row = SPanelTable::Find(right);
    return row != nullptr && row->yieldsToVideo;
}

// Only notes the wait and its length; the timer does not run until the caller passes the same
// state to Change. kBeforePopOut gets the longer pause, as it follows a hide.
void SPanelLayout::StartWait(State& next, EWait wait)
{
    next.wait = wait;
    m_iWaitToStartMs = wait == EWait::kAfterShow ? kShowVideoPauseMs : kHideVideoPauseMs;
}

void SPanelLayout::WaitElapsed()
{
    // A juce timer repeats until it is stopped. Stopping it first makes each wait run once, and
    // Change starts it again if a second wait follows.
    stopTimer();
    if (!IsWaiting())
        return;
    State next = m_State;
    if (next.wait == EWait::kBeforePopOut)
        StartWait(next, EWait::kAfterShow);
    else
        next.wait = EWait::kNone;
    Change(next);
}

void SPanelLayout::CancelWait()
{
    stopTimer();
    m_iWaitToStartMs = 0;
    // A pop-out that was still waiting to open is dropped, so the state does not claim a window
    // that never came.
    if (m_State.wait == EWait::kBeforePopOut)
        m_State.popOut = false;
    m_State.wait = EWait::kNone;
}

void SPanelLayout::timerCallback()
{
    // A wait that ends while the window shuts down starts nothing.
    if (SMainWindowBase::s_bShuttingDown)
        CancelWait();
    else
        WaitElapsed();
}

void SPanelLayout::Change(const State& next)
{
    // Taken and cleared in one step, so a later change without a wait of its own, such as a new
    // width, leaves a running timer alone.
    const int waitMs = std::exchange(m_iWaitToStartMs, 0);
    if (waitMs > 0)
        startTimer(waitMs);
    if (next == m_State)
        return;
    const State before = m_State;
    m_State = next;
    // The state is already committed, so a listener that asks the layout sees the new one. Looping
    // over a copy lets listeners add or remove themselves during the call.
    for (Listener* listener : std::vector<Listener*>(m_Listeners))
        listener->PanelLayoutChanged(before, m_State);
}

// Null and repeated listeners are ignored, so each is called once per change and one removal is
// enough.
void SPanelLayout::AddListener(Listener* listener)
{
    if (listener != nullptr && std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void SPanelLayout::RemoveListener(Listener* listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}
