/*
 * Turns JUCE mouse, key and paint events into calls on the pane it owns, converting points and
 * modifiers on the way. A right press goes to the pane first and then arms a short timer, whose
 * callback opens the menu at the remembered press point. That same point later answers
 * GetContextTime, so a menu command acts on the place that was pressed. Keys are passed on to the
 * elements host, if one is set.
 */
#include "timeline/titles/SJuceTimelineViewElementsTitle.h"

#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "foundation/log/SLog.h"
#include "foundation/text/SString.h"
#include "ui/draw/SDraw.h"

SJuceTimelineViewElementsTitle::SJuceTimelineViewElementsTitle()
{
    SLog::Get()->Log(SString(u"Timeline view elements title window create"), eLogInformation);
    m_Pane.SetComponent(this);
    // The host listens to its own keys, which routes them to the two-argument keyPressed below;
    // the destructor must undo this.
    addKeyListener(this);
    setWantsKeyboardFocus(true);
}

SJuceTimelineViewElementsTitle::~SJuceTimelineViewElementsTitle()
{
    // The timer stops first so that no callback arrives during teardown; the pane, a member that
    // outlives this body, then loses its pointer to the host.
    stopTimer();
    removeKeyListener(this);
    m_Pane.SetComponent(nullptr);
}

void SJuceTimelineViewElementsTitle::SetProjectController(SQVRProjectController* controller)
{
    m_pViewController = controller != nullptr ? controller->GetViewController() : nullptr;
    m_Pane.SetController(controller);
}

void SJuceTimelineViewElementsTitle::ScrollToPos(const STime& time)
{
    OnScrollToPos(m_Pane.TimeToPos(time), GetScrollPosition().y);
}

void SJuceTimelineViewElementsTitle::AdjustTimelineWidthHeight(bool)
{
    const STime length = m_Pane.GetMaxRange().GetLength();
    const double perPixel = m_Pane.GetSecondsPerPixel().GetSeconds();
    // The range divided by the zoom, cut to whole pixels: 60 seconds at 0.5 seconds per pixel give
    // 120. A zoom of zero or less gives width 0 instead of a division by zero.
    const int width = perPixel > 0.0 ? static_cast<int>(length.GetSeconds() / perPixel) : 0;
    setSize(width, static_cast<int>(m_Pane.GetTimelineHeight()));
}

STime SJuceTimelineViewElementsTitle::GetContextTime() const
{
    return m_Pane.PosToTime(m_LastClickPoint.x);
}

bool SJuceTimelineViewElementsTitle::IsContextPress(const juce::MouseEvent& e)
{
    // Ctrl is the command key here, not a second right button: Ctrl-click toggles a marker.
    return e.mods.isRightButtonDown();
}

void SJuceTimelineViewElementsTitle::mouseDown(const juce::MouseEvent& e)
{
    // Each press starts a new gesture, so the next drag may ask for auto-repeat again.
    m_bAutoRepeatStarted = false;
    m_LastClickPoint = e.getPosition();
    const SBitFlags flags = ConvertKeyFlags(e.mods);
    if (IsContextPress(e))
    {
        // The pane handles the press before the timer starts, so the menu choice sees the
        // selection this press leaves behind.
        m_Pane.OnRButtonDown(Point(e), flags);
        m_bContextMenuPending = true;
        startTimer(kMenuDelayMs);
    }
    else if (e.mods.isLeftButtonDown())
    {
        m_Pane.OnLButtonDown(Point(e), flags);
    }
}

void SJuceTimelineViewElementsTitle::mouseMove(const juce::MouseEvent& e)
{
    m_Pane.AdjustCursor(Point(e));
    m_Pane.OnMouseMove(Point(e), ConvertKeyFlags(e.mods));
}

void SJuceTimelineViewElementsTitle::mouseDrag(const juce::MouseEvent& e)
{
    m_Pane.AdjustCursor(Point(e));
    m_Pane.OnMouseMove(Point(e), ConvertKeyFlags(e.mods));
    // JUCE then repeats the drag event about every 20 ms even while the mouse rests, so scrolling
    // goes on at the edge. One request per gesture is enough.
    if (!m_bAutoRepeatStarted && m_Pane.ShouldScroll())
    {
        beginDragAutoRepeat(20);
        m_bAutoRepeatStarted = true;
    }
    // Only along the time axis: the ruler never scrolls vertically.
    if (juce::Viewport* viewport = GetViewport())
        viewport->autoScroll(e.x - viewport->getViewPositionX(), 0, 30, 20);
}

void SJuceTimelineViewElementsTitle::mouseUp(const juce::MouseEvent& e)
{
    // JUCE still reports the released button in the modifiers of a mouse-up, so the same tests as
    // in mouseDown find the right handler.
    const SBitFlags flags = ConvertKeyFlags(e.mods);
    if (IsContextPress(e))
        m_Pane.OnRButtonUp(Point(e), flags);
    else if (e.mods.isLeftButtonDown())
        m_Pane.OnLButtonUp(Point(e), flags);
}

void SJuceTimelineViewElementsTitle::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        m_Pane.OnLButtonDblClk(Point(e), ConvertKeyFlags(e.mods));
}

void SJuceTimelineViewElementsTitle::paint(juce::Graphics& g)
{
    SDraw draw(g);
    m_Pane.Draw(draw, SDraw::SRectFromJuce(g.getClipBounds()));
}

void SJuceTimelineViewElementsTitle::focusLost(FocusChangeType)
{
    // A press gave the host the focus; whatever takes it away ends the gesture that press began.
    m_Pane.GetDrags().Abort();
}

bool SJuceTimelineViewElementsTitle::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    return m_pElementsHost != nullptr && m_pElementsHost->keyPressed(key, origin);
}

void SJuceTimelineViewElementsTitle::timerCallback()
{
    if (!m_bContextMenuPending)
        return;
    // A JUCE timer repeats until stopped; stopping it before the menu opens makes it fire once per
    // press.
    stopTimer();
    ShowContextMenu(m_LastClickPoint);
    // Cleared after the handler returns, so IsContextMenuPending stays true while the menu call
    // runs.
    m_bContextMenuPending = false;
}

void SJuceTimelineViewElementsTitle::ShowContextMenu(const juce::Point<int>& point)
{
    if (m_Pane.GetItemTagFromPoint(SPoint(point.x, point.y)) != kTimelineItemMarkers || !m_ShowMenu)
        return;
    // Without a view controller the add-marker menu is the fallback.
    const bool noneSelected = m_pViewController == nullptr || m_pViewController->CanAddMarker();
    m_ShowMenu(noneSelected ? kMenuAddMarker : kMenuMarker, point);
}
