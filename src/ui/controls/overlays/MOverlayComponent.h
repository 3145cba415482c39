#pragma once
// A see-through layer drawn over another component: a child of it that keeps its place over
// it as it moves and resizes, stays above its other children and never takes the mouse.
// Subclasses draw in CustomDraw. It stands for the desktop toolkit's borderless overlay window
// glued to a parent window (MOverlayWindow, whose flipped MOverlayView draws through
// customDraw): here the overlay is a child of the component it covers, so it follows every
// move of it with no window of its own, and goes when its parent goes.

#include "JuceHeader.h"

class MOverlayComponent : public juce::Component, private juce::ComponentListener
{
public:
    /** Covers the area of the parent (in its coordinates; empty: all of it), at the alpha; hidden. */
    MOverlayComponent(juce::Component& parent, juce::Rectangle<int> area, float alpha);
    ~MOverlayComponent() override;

    /** Shows the overlay above the parent's other children, or hides it. */
    void ShowOverlay(bool show);
    juce::Component* GetParent() const noexcept { return m_pParent; }

    /** Draws the overlay's content; nothing here. */
    virtual void CustomDraw(juce::Graphics&, const juce::Rectangle<int>& /*area*/) {}

    void paint(juce::Graphics& g) override;

private:
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentChildrenChanged(juce::Component& component) override;
    void componentBeingDeleted(juce::Component& component) override;
    void Follow();

    juce::Component* m_pParent;
    juce::Rectangle<int> m_Area;
};
