/*
 * Hosts the header pane inside a JUCE component and passes input on to it. Mouse events become
 * pane calls with converted points and key flags, while keys go to the lanes host and
 * drag-and-drop goes to the lanes pane. Painting runs through the pane too, and sizing combines
 * the pane's timeline height with the viewport. The lanes host and the menus are optional
 * pointers, tested before use.
 */
#include "timeline/headers/SJuceTimelineViewInfo.h"

#include <algorithm>

#include "app/shell/windows/SDragDropContainer.h"
#include "timeline/headers/STimelineContextMenus.h"
#include "timeline/lanes/STimelineViewElements.h"
#include "ui/draw/SDraw.h"

SJuceTimelineViewInfo::SJuceTimelineViewInfo()
{
    m_Pane.SetComponent(this);
    // The host listens to itself, so its own key presses reach keyPressed; the destructor undoes
    // this.
    addKeyListener(this);
    setWantsKeyboardFocus(true);
}

SJuceTimelineViewInfo::~SJuceTimelineViewInfo()
{
    removeKeyListener(this);
    // The rows go with the pane; the lanes pane may be gone already, so it is not asked.
    m_Pane.SetComponent(nullptr);
}

void SJuceTimelineViewInfo::SetProjectController(SQVRProjectController* controller)
{
    m_pProjectController = controller;
    m_Pane.SetProjectController(controller);
}

void SJuceTimelineViewInfo::SetCrossElements(STimelineViewElements* lanes)
{
    m_Pane.SetCrossElements(lanes);
}

void SJuceTimelineViewInfo::PreDestroy()
{
    m_Pane.PreDestroy();
}

SPoint SJuceTimelineViewInfo::Point(const juce::MouseEvent& event)
{
    return SPoint(event.getPosition().x, event.getPosition().y);
}

void SJuceTimelineViewInfo::OnAdjustSize()
{
    // This host is sized first, then the lanes host.
    AdjustTimelineWidthHeight(true);
    if (m_pElementsHost != nullptr)
        m_pElementsHost->AdjustTimelineWidthHeight(true);
}

void SJuceTimelineViewInfo::AdjustTimelineWidthHeight(bool)
{
    // Without a viewport the width stays as it is and the height is the stack's alone.
    int width = getWidth();
    int height = static_cast<int>(m_Pane.GetTimelineHeight());
    if (const juce::Viewport* viewport = GetViewport())
    {
        // The content fills at least the visible height. With a viewport 400 high and a scroll bar
        // of 10, a stack of 250 gives 390, while one of 600 stays 600.
        int visibleHeight = viewport->getHeight();
        if (viewport->isHorizontalScrollBarShown())
            visibleHeight -= viewport->getScrollBarThickness();
        width = viewport->getWidth();
        height = std::max(height, visibleHeight);
    }
    // An empty result, as from a viewport without a width yet, leaves the previous size in place.
    if (width < 1 || height < 1)
        return;
    setSize(width, height);
}

void SJuceTimelineViewInfo::ShowContextMenu(const juce::MouseEvent& event)
{
    if (m_pMenus == nullptr)
        return;
    // The tag under the pointer picks the menu; a tag outside these three opens none.
    const unsigned long tag = m_Pane.GetItemTagFromPoint(Point(event));
    if (tag == kTimelineItemGroup || tag == kTimelineItemAudio)
        m_pMenus->ShowContextMenu(STimelineContextMenus::kMenuTrackHeader, event);
    else if (tag == kTimelineItemNone)
        m_pMenus->ShowContextMenu(STimelineContextMenus::kMenuBelowHeaders, event);
}

void SJuceTimelineViewInfo::mouseDown(const juce::MouseEvent& event)
{
    const juce::ModifierKeys& keys = event.mods;
    const SBitFlags flags = ConvertKeyFlags(keys);
    // Ctrl is the command key here, so only the right button opens a menu.
    if (keys.isRightButtonDown())
    {
        // The pane handles the right press before the menu opens. With both buttons down, the
        // right one wins.
        m_Pane.OnRButtonDown(Point(event), flags);
        ShowContextMenu(event);
    }
    else if (keys.isLeftButtonDown())
    {
        m_Pane.OnLButtonDown(Point(event), flags);
    }
}

void SJuceTimelineViewInfo::mouseMove(const juce::MouseEvent& event)
{
    m_Pane.AdjustCursor(Point(event));
    m_Pane.OnMouseMove(Point(event), ConvertKeyFlags(event.mods));
}

void SJuceTimelineViewInfo::mouseDrag(const juce::MouseEvent& event)
{
    m_Pane.AdjustCursor(Point(event));
    m_Pane.OnMouseMove(Point(event), ConvertKeyFlags(event.mods));
}

void SJuceTimelineViewInfo::mouseUp(const juce::MouseEvent& event)
{
    const SBitFlags flags = ConvertKeyFlags(event.mods);
    // In JUCE the modifiers of a mouse-up still name the released button, so this tells a right
    // release from a left one. The qualified call runs the base class version directly, bypassing
    // virtual dispatch.
    if (event.mods.isRightButtonDown())
        m_Pane.STimelineView::OnRButtonUp(Point(event), flags);
    else
        m_Pane.OnLButtonUp(Point(event), flags);
}

void SJuceTimelineViewInfo::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
        m_Pane.OnLButtonDblClk(Point(event), ConvertKeyFlags(event.mods));
}

void SJuceTimelineViewInfo::paint(juce::Graphics& g)
{
    SDraw draw(g);
    // The clip bounds limit the pane's drawing to the area being repainted.
    m_Pane.Draw(draw, SDraw::SRectFromJuce(g.getClipBounds()));
}

void SJuceTimelineViewInfo::focusLost(FocusChangeType)
{
    // A press gave the host the focus; whatever takes it away ends the gesture that press began.
    m_Pane.GetDrags().Abort();
}

bool SJuceTimelineViewInfo::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // Without a lanes host the key counts as unhandled, so JUCE can offer it elsewhere.
    return m_pElementsHost != nullptr && m_pElementsHost->keyPressed(key);
}

bool SJuceTimelineViewInfo::isInterestedInDragSource(const SourceDetails& details)
{
    return SDragDropContainer::FromDescription(details.description) != nullptr;
}

void SJuceTimelineViewInfo::itemDragEnter(const SourceDetails& details)
{
    // Entering counts as a first move, so the lanes judge the drop position at once.
    itemDragMove(details);
}

void SJuceTimelineViewInfo::itemDragMove(const SourceDetails& details)
{
    // Only y is taken from the pointer, since x 0 stands for the lanes' left edge. The modifier
    // keys are read live because the drag details carry none.
    if (STimelineViewElements* lanes = m_Pane.GetLanesPane())
        lanes->IsValidDropAtPos(SPoint(0, details.localPosition.y), ConvertKeyFlags(juce::ModifierKeys::getCurrentModifiers()),
                                SDragDropContainer::FromDescription(details.description));
}

void SJuceTimelineViewInfo::itemDragExit(const SourceDetails&)
{
    if (STimelineViewElements* lanes = m_Pane.GetLanesPane())
        lanes->DragDropCleanUp();
}

void SJuceTimelineViewInfo::itemDropped(const SourceDetails& details)
{
    STimelineViewElements* lanes = m_Pane.GetLanesPane();
    if (lanes == nullptr)
        return;
    // The drop runs before the cleanup, which is the same call that ends a drag leaving the
    // column.
    lanes->DropAtPos(SPoint(0, details.localPosition.y), ConvertKeyFlags(juce::ModifierKeys::getCurrentModifiers()),
                     SDragDropContainer::FromDescription(details.description));
    lanes->DragDropCleanUp();
}
