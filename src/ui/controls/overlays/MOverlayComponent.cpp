/*
 * Keeps a child component laid over its parent by listening to that parent. A resize sets the
 * bounds again, a change among the children checks the stacking order, and the parent's deletion
 * clears m_pParent, which the callbacks and the destructor test before using it.
 */
#include "ui/controls/overlays/MOverlayComponent.h"

MOverlayComponent::MOverlayComponent(juce::Component& parent, juce::Rectangle<int> area, float alpha)
    : m_pParent(&parent), m_Area(area)
{
    setInterceptsMouseClicks(false, false);
    setAlpha(alpha);
    setOpaque(false);
    setVisible(false);
    parent.addChildComponent(*this);
    parent.addComponentListener(this);
    Follow();
}

MOverlayComponent::~MOverlayComponent()
{
    // Null when the parent was deleted first; there is then nothing to detach from.
    if (m_pParent != nullptr)
    {
        m_pParent->removeComponentListener(this);
        m_pParent->removeChildComponent(this);
    }
}

void MOverlayComponent::ShowOverlay(bool show)
{
    if (show && !isVisible())
    {
        setVisible(true);
        toFront(false);
    }
    else if (!show && isVisible())
    {
        setVisible(false);
    }
}

void MOverlayComponent::paint(juce::Graphics& g)
{
    CustomDraw(g, g.getClipBounds());
}

void MOverlayComponent::Follow()
{
    if (m_pParent != nullptr)
        setBounds(m_Area.isEmpty() ? m_pParent->getLocalBounds() : m_Area);
}

void MOverlayComponent::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    // A plain move needs no work, since the bounds are in the parent's coordinates.
    if (wasResized)
        Follow();
}

void MOverlayComponent::componentChildrenChanged(juce::Component&)
{
    // A child added later would cover the overlay; other overlays may stay above it.
    if (m_pParent == nullptr)
        return;
    // Moving to the front raises this callback again. Skipping other overlays keeps two of them
    // from overtaking each other without end.
    for (int i = m_pParent->getIndexOfChildComponent(this) + 1; i < m_pParent->getNumChildComponents(); ++i)
        if (dynamic_cast<MOverlayComponent*>(m_pParent->getChildComponent(i)) == nullptr)
        {
            toFront(false);
            return;
        }
}

void MOverlayComponent::componentBeingDeleted(juce::Component& component)
{
    component.removeComponentListener(this);
    m_pParent = nullptr;
}
