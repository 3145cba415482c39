#pragma once
// A drawing surface bound to one toolkit component that sits inside a toolkit viewport: the
// visible part of the surface, repaints, and scrolling a point into view.

#include "JuceHeader.h"
#include "foundation/types/SRect.h"

/** The operations of a drawing surface. */
class SDrawingViewBase
{
public:
    SDrawingViewBase() = default;
    SDrawingViewBase(const SDrawingViewBase&) = delete;
    SDrawingViewBase& operator=(const SDrawingViewBase&) = delete;
    virtual ~SDrawingViewBase() = default;

    virtual SRect GetViewRect() const = 0;
    virtual SRect GetVisibleViewRect() const = 0;
    virtual void Invalidate() const = 0;
    virtual void Invalidate(const SRect& rect) const = 0;
    virtual void AdjustSize() const = 0;
    virtual SPoint LocatePtInCurView(const SPoint& p) const = 0;
    virtual void BringPtIntoView(long x, long y) const = 0;
};

/**
    The surface of one component. Without a component, or without a viewport around it, the
    operations do nothing and the rectangles are empty.
*/
class SDrawingView : public SDrawingViewBase
{
public:
    /** The viewport's visible area, in surface coordinates. */
    SRect GetViewRect() const override;
    /** (0, 0, visible width, visible height). */
    SRect GetVisibleViewRect() const override;
    /** Repaints the whole component. */
    void Invalidate() const override;
    void Invalidate(const SRect& rect) const override;
    /** The host's OnAdjustSize when the component is a timeline host. */
    void AdjustSize() const override;
    /** The point relative to the visible area's origin; unchanged without a viewport. */
    SPoint LocatePtInCurView(const SPoint& p) const override;
    /**
        Scrolls the host so the point is visible: an x outside the visible area comes to 10
        pixels from its left edge, a y outside it to its top; −1 keeps that coordinate. Needs a
        timeline host inside a viewport.
    */
    void BringPtIntoView(long x, long y) const override;

    juce::Component* GetComponent() const noexcept { return m_pComponent; }
    /** The component drawn into; not owned. */
    void SetComponent(juce::Component* component) noexcept { m_pComponent = component; }
    /** The viewport that holds the component, or null. */
    juce::Viewport* GetViewport() const;

private:
    juce::Component* m_pComponent = nullptr;
};
