/*
 * Hosts the lanes pane in a JUCE component, turning mouse, key, drag and timer events into calls
 * on m_Pane. The component is at least as wide as the whole time range and scrolls inside a
 * viewport, so its x positions count from the start of the range, not from the visible edge. Size
 * and scroll changes are passed on to the title host above all for time and to the info host for
 * vertical position. Zooming needs a fixed order: note what should stay in place, change the zoom,
 * resize, then scroll.
 */
#include "timeline/lanes/SJuceTimelineViewElements.h"

#include <algorithm>
#include <cmath>

#include "app/commands/SCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/controllers/SSoundController.h"
#include "app/shell/windows/SDragDropContainer.h"
#include "app/shell/controller/SApplicationController.h"
#include "foundation/log/SLog.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/text/SString.h"
#include "project/document/SProjectData.h"
#include "timeline/headers/SJuceTimelineViewInfo.h"
#include "timeline/headers/STimelineContextMenus.h"
#include "timeline/titles/SJuceTimelineViewElementsTitle.h"
#include "timeline/framework/STimelineScrollCache.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

SJuceTimelineViewElements::SJuceTimelineViewElements()
{
    SLog::Get()->Log(SString(u"Timeline view elements window create"), eLogInformation);
    m_Pane.SetComponent(this);
    m_Pane.SetBackgroundColor(SColorMgr::Get().m_LanesBackground);
    addKeyListener(this);
    setWantsKeyboardFocus(true);
    // The pane fills all of it (its background where no lane is), so nothing behind it is drawn.
    setOpaque(true);
    // A scroll moves what was drawn; only what came into view is drawn.
    auto cache = std::make_unique<STimelineScrollCache>(*this);
    // A borrowed pointer for moved(): setCachedComponentImage takes ownership of the cache, so it
    // must not be deleted here.
    m_pScrollCache = cache.get();
    setCachedComponentImage(cache.release());
}

SJuceTimelineViewElements::~SJuceTimelineViewElements()
{
    // The timer stops first, so no callback can arrive while the object is being taken apart.
    stopTimer();
    removeKeyListener(this);
    m_Pane.SetComponent(nullptr);
}

void SJuceTimelineViewElements::SetProjectController(SQVRProjectController* controller)
{
    m_pProjectController = controller;
    // The view controller is derived from the project controller, so passing null clears both.
    m_pViewController = controller != nullptr ? controller->GetViewController() : nullptr;
    m_Pane.SetProjectController(controller);
}

SPoint SJuceTimelineViewElements::Point(const juce::MouseEvent& e)
{
    return SPoint(e.getPosition().x, e.getPosition().y);
}

bool SJuceTimelineViewElements::IsContextPress(const juce::MouseEvent& e)
{
    // Ctrl is the command key here, not a second right button: a Ctrl-click toggles.
    return e.mods.isRightButtonDown();
}

// ----- size and scrolling -----

long SJuceTimelineViewElements::RangeWidth() const
{
    const double perPixel = m_Pane.GetSecondsPerPixel().GetSeconds();
    // 60 s at 0.25 s per pixel is 240 px, with fractions cut off. A scale of zero or less gives 0
    // instead of a division by zero.
    return perPixel > 0.0 ? static_cast<long>(m_Pane.GetMaxRange().GetLength().GetSeconds() / perPixel) : 0;
}

void SJuceTimelineViewElements::OnAdjustSize()
{
    if (m_pInfoHost != nullptr)
        m_pInfoHost->AdjustTimelineWidthHeight(true);
    AdjustTimelineWidthHeight(true);
}

void SJuceTimelineViewElements::AdjustTimelineWidthHeight(bool propagate)
{
    int visibleWidth = 0;
    int visibleHeight = 0;
    if (const juce::Viewport* viewport = GetViewport())
    {
        visibleWidth = viewport->getWidth();
        visibleHeight = viewport->getHeight();
        // The horizontal bar covers the bottom of the viewport, so its thickness comes off; a
        // component of the full height would be partly hidden behind it.
        if (viewport->isHorizontalScrollBarShown())
            visibleHeight -= viewport->getScrollBarThickness();
    }
    // The component fills at least the visible area: a 600 px range in an 800 px viewport still
    // gets 800.
    const long width = std::max<long>(visibleWidth, RangeWidth());
    const long height = std::max<long>(visibleHeight, m_Pane.GetTimelineHeight());
    // With no viewport and an empty range there is no usable size, so the old one stays and the
    // other hosts are not told.
    if (width < 1 || height < 1)
        return;
    if (width != getWidth() || height != getHeight())
        setSize(static_cast<int>(width), static_cast<int>(height));
    // SetZoom passes false because it updates the title host itself and scrolls afterwards.
    if (!propagate)
        return;
    if (m_pTitleHost != nullptr)
        m_pTitleHost->AdjustTimelineWidthHeight(true);
    // The info host shares the vertical position alone; its x stays at 0.
    if (m_pInfoHost != nullptr)
        m_pInfoHost->ScrollToPosition({0, GetScrollPosition().y});
}

long SJuceTimelineViewElements::GetPosAtPinPosition(long pin) const
{
    // Offsets within the visible width: the host itself is as wide as the whole range.
    const juce::Rectangle<int> view = GetViewArea();
    const long width = view.getWidth() > 0 ? view.getWidth() : getWidth();
    // In an 800 px view the centre pin gives 400 and the right pin 790. Other values are taken as
    // the offset itself, so a pin of 0 means the left edge.
    switch (pin)
    {
        case kPinCenter: return width / 2;
        case kPinRight: return width - 10;
        case kPinIfNotInView: return 0;
        default: return pin;
    }
}

bool SJuceTimelineViewElements::PutPosInView(long x, long pin)
{
    long offset = GetPosAtPinPosition(pin);
    // This pin leaves the view alone when x is already visible and centres x otherwise: x = 1000
    // in an 800 px view scrolls to 600.
    if (pin == kPinIfNotInView)
    {
        if (m_Pane.IsPosInView(x))
            return false;
        offset = GetPosAtPinPosition(kPinCenter);
    }
    ScrollToX(std::max(0L, x - offset));
    return true;
}

void SJuceTimelineViewElements::ScrollToX(long x)
{
    OnScrollToPos(x, GetScrollPosition().y);
    // The position is read back after the scroll, because the viewport may have stopped short of
    // the requested x. The title host takes a time, not a pixel.
    if (m_pTitleHost != nullptr)
        m_pTitleHost->ScrollToPos(m_Pane.PosToTime(GetScrollPosition().x));
}

void SJuceTimelineViewElements::FollowPlayhead()
{
    const juce::Rectangle<int> view = GetViewArea();
    if (view.isEmpty())
        return;
    const long x = m_Pane.TimeToPos(m_Pane.GetPlayheadTime());
    // With the view from 1000 to 1800, a playhead past 1790 turns the page and lands at the left
    // edge. One that has gone back to 900 scrolls to 900 - 700 = 200, which puts it at seven
    // eighths of the width.
    if (x > view.getX() + view.getWidth() - 10)
        ScrollToX(x);
    else if (x < view.getX())
        ScrollToX(std::max(0L, x - static_cast<long>(0.875 * view.getWidth())));
}

bool SJuceTimelineViewElements::OnPlayheadPosChanged(SProjectController* controller, const STime*)
{
    // Notices from another project's controller are ignored but still answered with true.
    if (controller == nullptr || controller != static_cast<SProjectController*>(m_pProjectController))
        return true;
    const SApplicationController* app = SApplicationController::Get();
    // The application's own setting counts while there is one; the stored preference stands in
    // otherwise.
    const bool autoScroll = app != nullptr ? app->GetAutoScroll() : SUserPrefs::Get()->GetAutoScroll();
    const SSoundController* sound = controller->GetSoundController();
    if (autoScroll && sound != nullptr && sound->IsPlaying())
        FollowPlayhead();
    return true;
}

// ----- zoom -----

void SJuceTimelineViewElements::SetZoom(unsigned long zoom)
{
    float fraction = 0.0F;
    long pin = 0;
    // What to hold in place is worked out before the zoom changes, since these positions all
    // depend on the current scale.
    if (m_Pane.IsStartInView())
    {
        fraction = 0.0F;
        pin = 0;
    }
    else if (m_Pane.IsEndInView() || m_Pane.IsPosInView(RangeWidth()))
    {
        // Scrolled to the range's end: the end stays at the right edge.
        fraction = 1.0F;
        pin = kPinRight;
    }
    else
    {
        // The range position at the middle of the visible width, as a share of the range.
        const long width = RangeWidth();
        // Scrolled to 600 in an 800 px view, the middle is 1000; of a 4000 px range that is 0.25.
        // If zooming makes the range 8000 px, position 2000 is centred again by scrolling to 1600.
        const long middle = GetScrollPosition().x + GetPosAtPinPosition(kPinCenter);
        fraction = width > 0 ? static_cast<float>(middle) / static_cast<float>(width) : 0.0F;
        pin = kPinCenter;
    }
    if (!m_Pane.SetZoomValueAndPin(zoom))
        return;
    // The resize must come before the scroll: the viewport cannot scroll past the component's
    // present size.
    AdjustTimelineWidthHeight(false);
    if (m_pTitleHost != nullptr)
        m_pTitleHost->AdjustTimelineWidthHeight(true);
    // A pin position supplied by the pane, zero or more, takes precedence over the computed share
    // and goes to the left edge.
    if (m_Pane.GetZoomPinPos() >= 0)
        PutPosInView(m_Pane.GetZoomPinPos(), 0);
    else
        PutPosInView(static_cast<long>(std::floor(fraction * static_cast<float>(RangeWidth()))), pin);
    if (m_pTitleHost != nullptr)
    {
        m_pTitleHost->ScrollToPos(m_Pane.PosToTime(GetScrollPosition().x));
        m_pTitleHost->repaint();
    }
    repaint();
}

void SJuceTimelineViewElements::ZoomIn()
{
    if (m_pViewController == nullptr)
        return;
    // The listener is told afterwards with the pane's actual value, whether or not SetZoom changed
    // it.
    SetZoom(m_pViewController->GetZoomInVal(m_Pane.GetZoomValue()));
    NotifyOfZoom();
}

void SJuceTimelineViewElements::ZoomOut()
{
    if (m_pViewController == nullptr)
        return;
    SetZoom(m_pViewController->GetZoomOutVal(m_Pane.GetZoomValue()));
    NotifyOfZoom();
}

void SJuceTimelineViewElements::ZoomToRange(const SRangeTime& range)
{
    m_Pane.SetViewableRange(range.GetStart(), range.GetEnd());
    AdjustTimelineWidthHeight(true);
    unsigned long z = m_Pane.GetZoomValue();
    // Goes one step further out than the pane's fit, as lower values show more time. The test
    // keeps the unsigned value from wrapping at 0.
    if (z > 0)
        --z;
    SetZoom(z);
    // Computed after SetZoom, so it uses the final scale, and it replaces the position SetZoom
    // chose.
    PutPosInView(m_Pane.TimeToPos(range.GetStart()), 0);
    NotifyOfZoom();
}

void SJuceTimelineViewElements::ZoomSelection()
{
    // This check also guarantees that the controller and project data used below are not null.
    if (!CanZoomSelection())
        return;
    SProjectData* project = m_pProjectController->GetProjectData();
    ZoomToRange(SRangeTime(project->GetSelectionStart(), project->GetSelectionEnd()));
}

void SJuceTimelineViewElements::ZoomToAll()
{
    if (!CanZoomToAll())
        return;
    SProjectData* project = m_pProjectController->GetProjectData();
    ZoomToRange(SRangeTime(project->GetEarliestStart(), project->GetProjectLength()));
}

bool SJuceTimelineViewElements::CanZoomIn() const
{
    // Zoom values end at 100 for the closest view and at 0 for the widest, which CanZoomOut tests.
    return m_Pane.GetZoomValue() != 100;
}

bool SJuceTimelineViewElements::CanZoomOut() const
{
    return m_Pane.GetZoomValue() != 0;
}

bool SJuceTimelineViewElements::CanZoomSelection() const
{
    SProjectData* project = m_pProjectController != nullptr ? m_pProjectController->GetProjectData() : nullptr;
    // A selection that ends at or before 0.00001 s counts as none; the start is not looked at.
    return project != nullptr && project->GetSelectionEnd().GetSeconds() > 1e-5;
}

bool SJuceTimelineViewElements::CanZoomToAll() const
{
    SProjectData* project = m_pProjectController != nullptr ? m_pProjectController->GetProjectData() : nullptr;
    if (project == nullptr)
        return false;
    // A start or length within 0.00001 of -1 is treated as not set, and then there is no range to
    // zoom to.
    return std::fabs(project->GetEarliestStart().GetSeconds() + 1.0) > 1e-5 &&
           std::fabs(project->GetProjectLength().GetSeconds() + 1.0) > 1e-5;
}

void SJuceTimelineViewElements::NotifyOfZoom()
{
    if (m_ZoomChanged)
        m_ZoomChanged(m_Pane.GetZoomValue());
}

// ----- toolkit events -----

void SJuceTimelineViewElements::mouseMove(const juce::MouseEvent& e)
{
    m_Pane.AdjustCursor(Point(e));
    m_Pane.OnMouseMove(Point(e), ConvertKeyFlags(e.mods));
}

void SJuceTimelineViewElements::mouseDown(const juce::MouseEvent& e)
{
    m_bAutoRepeatStarted = false;
    m_LastClickPoint = e.getPosition();
    const SBitFlags flags = ConvertKeyFlags(e.mods);
    if (IsContextPress(e))
    {
        m_Pane.OnRButtonDown(Point(e), flags);
        m_MenuPress.reset();
        // juce::MouseEvent has const members and cannot be assigned, so the copy is built in
        // place. It is kept because the menu opens after this event has ended.
        m_MenuPress.emplace(e);
        m_bContextMenuPending = true;
        // The due time is kept as well as the timer, so timerCallback can tell an early tick from
        // a real one.
        m_dMenuDueMs = juce::Time::getMillisecondCounterHiRes() + kMenuDelayMs;
        startTimer(kMenuDelayMs);
    }
    else if (e.mods.isLeftButtonDown())
    {
        m_Pane.OnLButtonDown(Point(e), flags);
    }
}

void SJuceTimelineViewElements::mouseDrag(const juce::MouseEvent& e)
{
    m_Pane.AdjustCursor(Point(e));
    m_Pane.OnMouseMove(Point(e), ConvertKeyFlags(e.mods));
    // Auto-repeat is started once per press; it keeps drag events coming while the mouse rests, so
    // scrolling at the edge continues.
    if (!m_bAutoRepeatStarted && m_Pane.ShouldScroll())
    {
        m_bAutoRepeatStarted = true;
        beginDragAutoRepeat(kDragRepeatMs);
    }
    if (juce::Viewport* viewport = GetViewport())
    {
        const juce::Point<int> scroll = GetScrollPosition();
        // Event positions are in component pixels, so the scroll offset comes off: x = 1790 with a
        // scroll of 1000 is 790 in the viewport.
        viewport->autoScroll(e.x - scroll.x, e.y - scroll.y, kAutoScrollBorder, kAutoScrollStep);
    }
}

void SJuceTimelineViewElements::mouseUp(const juce::MouseEvent& e)
{
    const SBitFlags flags = ConvertKeyFlags(e.mods);
    // In a JUCE mouse-up the modifiers still include the button being released, so the same tests
    // work as for the press. The qualified call runs the STimelineView version without virtual
    // dispatch.
    if (IsContextPress(e))
        m_Pane.STimelineView::OnRButtonUp(Point(e), flags);
    else if (e.mods.isLeftButtonDown())
        m_Pane.OnLButtonUp(Point(e), flags);
}

void SJuceTimelineViewElements::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        m_Pane.STimelineView::OnLButtonDblClk(Point(e), ConvertKeyFlags(e.mods));
}

void SJuceTimelineViewElements::moved()
{
    // The viewport scrolls by moving this component, so a move is how the cache learns of a
    // scroll.
    if (m_pScrollCache != nullptr)
        m_pScrollCache->NoteMoved();
}

void SJuceTimelineViewElements::paint(juce::Graphics& g)
{
    SDraw draw(g);
    m_Pane.Draw(draw, SDraw::SRectFromJuce(g.getClipBounds()));
}

bool SJuceTimelineViewElements::AbortGestures()
{
    // All three panes are checked without stopping at the first. The result tells keyPressed
    // whether Escape was used; if nothing was under way, the key stays free for others.
    bool any = false;
    if (m_Pane.GetDrags().IsActive())
    {
        // The pane's own clean-up also gives the playhead back.
        m_Pane.ClearLocalData();
        any = true;
    }
    if (m_pInfoHost != nullptr && m_pInfoHost->GetPane().GetDrags().IsActive())
    {
        m_pInfoHost->GetPane().GetDrags().Abort();
        any = true;
    }
    if (m_pTitleHost != nullptr && m_pTitleHost->GetPane().GetDrags().IsActive())
    {
        m_pTitleHost->GetPane().GetDrags().Abort();
        any = true;
    }
    return any;
}

void SJuceTimelineViewElements::focusLost(FocusChangeType)
{
    // A press gave the host the focus; whatever takes it away ends the gesture that press began.
    AbortGestures();
}

bool SJuceTimelineViewElements::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const int code = key.getKeyCode();
    // Escape ends a gesture under way in any pane of the tab, as a second button does.
    if (code == juce::KeyPress::escapeKey)
        return AbortGestures();
    if (code == juce::KeyPress::upKey)
        ScrollBy(0, -kLineStep);
    else if (code == juce::KeyPress::downKey)
        ScrollBy(0, kLineStep);
    else if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
    {
        // A page is nine tenths of the visible height, so a 600 px view moves by about 540 and
        // keeps a strip of the old rows in sight.
        const int page = static_cast<int>(0.9F * static_cast<float>(GetViewArea().getHeight()));
        ScrollBy(0, code == juce::KeyPress::pageUpKey ? -page : page);
    }
    else if (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    {
        SCommandController* commands = m_pProjectController != nullptr ? m_pProjectController->GetCommandController() : nullptr;
        // Without a command controller Home and End are reported as not handled.
        if (commands == nullptr)
            return false;
        if (code == juce::KeyPress::homeKey)
            commands->GotoStart();
        else
            commands->GotoEnd();
    }
    else
        return false;
    // Reached after each handled scroll or jump key, so the headers stay level with their lanes.
    if (m_pInfoHost != nullptr)
        m_pInfoHost->ScrollToPosition({0, GetScrollPosition().y});
    return true;
}

// ----- context menus -----

int SJuceTimelineViewElements::MenuForContextType(unsigned long type)
{
    // Context types and menu numbers are separate numberings: type 1 opens menu 4 and type 8 menu
    // 7. Unlisted types give 0, which ShowContextMenu takes as no menu.
    switch (type)
    {
        case 1: return 4;
        case 2: return 5;
        case 3: return 6;
        case 4: return 9;
        // One element and a volume point selected: the element menu with the volume point's
        // entries (menu 8 would offer no Cut, Copy, Delete or Duplicate there).
        case 5: return 10;
        case 6: return 11;
        case 7: return 12;
        case 8: return 7;
        default: return 0;
    }
}

void SJuceTimelineViewElements::ShowContextMenu(const juce::Point<int>& point)
{
    m_Pane.ClearAllLocalData();
    const int menu = MenuForContextType(m_Pane.GetContextMenuType(SPoint(point.x, point.y)));
    if (menu == 0)
        return;
    // A menu is modal: the document, and this pane with it, may be gone once it returns.
    const juce::Component::SafePointer<SJuceTimelineViewElements> alive(this);
    if (m_pMenus != nullptr && m_MenuPress.has_value())
        m_pMenus->ShowContextMenu(menu, *m_MenuPress);
    // The pointer is tested first, because m_ShowMenu is itself a member of the object that may be
    // gone.
    if (alive != nullptr && m_ShowMenu)
        m_ShowMenu(menu, point);
}

// ----- drags from other windows -----

SBitFlags SJuceTimelineViewElements::CurrentKeyFlags()
{
    // JUCE's drag details carry no modifier keys, so the live keyboard state is read instead.
    return ConvertKeyFlags(juce::ModifierKeys::getCurrentModifiers());
}

bool SJuceTimelineViewElements::isInterestedInDragSource(const SourceDetails& details)
{
    // A description that yields no container is refused here, and JUCE then sends no further drag
    // callbacks for it.
    return SDragDropContainer::FromDescription(details.description) != nullptr;
}

void SJuceTimelineViewElements::itemDragEnter(const SourceDetails& details)
{
    // Entering counts as a first move, so the drop position is checked at once and not on the next
    // mouse movement.
    itemDragMove(details);
}

void SJuceTimelineViewElements::itemDragMove(const SourceDetails& details)
{
    const SPoint at(details.localPosition.x, details.localPosition.y);
    m_Pane.IsValidDropAtPos(at, CurrentKeyFlags(), SDragDropContainer::FromDescription(details.description));
}

void SJuceTimelineViewElements::itemDragExit(const SourceDetails&)
{
    m_Pane.DragDropCleanUp();
}

void SJuceTimelineViewElements::itemDropped(const SourceDetails& details)
{
    const SPoint at(details.localPosition.x, details.localPosition.y);
    m_Pane.DropAtPos(at, CurrentKeyFlags(), SDragDropContainer::FromDescription(details.description));
    // Clean-up follows the drop itself, matching what itemDragExit does when the drag leaves
    // without dropping.
    m_Pane.DragDropCleanUp();
}

void SJuceTimelineViewElements::timerCallback()
{
    if (!m_bContextMenuPending)
        return;
    // The toolkit's first tick may come early; the menu waits the whole delay after the press.
    const double early = m_dMenuDueMs - juce::Time::getMillisecondCounterHiRes();
    if (early > 0.0)
    {
        // The rest of the wait is rounded up: 3.2 ms too early starts a 4 ms timer, and the
        // minimum is 1 ms.
        startTimer(std::max(1, static_cast<int>(std::ceil(early))));
        return;
    }
    // The timer and the pending mark are cleared before the menu opens, because the modal menu
    // keeps events running and this object may not exist when it returns.
    stopTimer();
    m_bContextMenuPending = false;
    ShowContextMenu(m_LastClickPoint);
}
