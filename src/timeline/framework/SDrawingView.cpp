/*
 * Ties a drawing surface to its component and to whatever viewport currently encloses it. The
 * viewport is looked up through the parents on each call and not stored, so a component may be
 * moved to another parent between calls. Repaints go straight to the component, while resizing and
 * scrolling go through the timeline host, whose overrides decide how they are done.
 */
#include "timeline/framework/SDrawingView.h"

#include "timeline/framework/SJuceTimelineViewBase.h"
#include "ui/draw/SDraw.h"

juce::Viewport* SDrawingView::GetViewport() const
{
    return m_pComponent != nullptr ? m_pComponent->findParentComponentOfClass<juce::Viewport>() : nullptr;
}

SRect SDrawingView::GetViewRect() const
{
    const juce::Viewport* viewport = GetViewport();
    return viewport != nullptr ? SDraw::SRectFromJuce(viewport->getViewArea()) : SRect();
}

SRect SDrawingView::GetVisibleViewRect() const
{
    const juce::Viewport* viewport = GetViewport();
    if (viewport == nullptr)
        return SRect();
    const juce::Rectangle<int> area = viewport->getViewArea();
    return SRect(0, 0, area.getWidth(), area.getHeight());
}

void SDrawingView::Invalidate() const
{
    if (m_pComponent != nullptr)
        m_pComponent->repaint();
}

void SDrawingView::Invalidate(const SRect& rect) const
{
    if (m_pComponent != nullptr)
        m_pComponent->repaint(SDraw::JuceRect(rect));
}

void SDrawingView::AdjustSize() const
{
    // The cast gives null both for a missing component and for one that is no timeline host, so
    // either case does nothing.
    if (auto* host = dynamic_cast<SJuceTimelineViewBase*>(m_pComponent))
        host->OnAdjustSize();
}

SPoint SDrawingView::LocatePtInCurView(const SPoint& p) const
{
    const juce::Viewport* viewport = GetViewport();
    if (viewport == nullptr)
        return p;
    const juce::Rectangle<int> area = viewport->getViewArea();
    return SPoint(p.x - area.getX(), p.y - area.getY());
}

void SDrawingView::BringPtIntoView(long x, long y) const
{
    auto* host = dynamic_cast<SJuceTimelineViewBase*>(m_pComponent);
    const juce::Viewport* viewport = GetViewport();
    if (host == nullptr || viewport == nullptr)
        return;
    const juce::Rectangle<int> area = viewport->getViewArea();
    const long vx = area.getX();
    const long vy = area.getY();
    // Both start at the current position because OnScrollToPos takes a full position; a coordinate
    // that needs no move is passed back unchanged.
    long newX = vx;
    long newY = vy;
    bool move = false;
    // The far edge counts as visible. With the view at 100 and 300 wide, x = 400 stays put, while
    // x = 450 scrolls to 440.
    if (x != -1 && (x < vx || x > vx + area.getWidth()))
    {
        newX = x - 10;
        move = true;
    }
    if (y != -1 && (y < vy || y > vy + area.getHeight()))
    {
        newY = y;
        move = true;
    }
    if (move)
        host->OnScrollToPos(newX, newY);
}
