/*
 * Passes the overlay's drawing on to an owner, if there is one, with the area turned into an
 * SRect. The owner pointer is used again in the destructor, so an owner has to outlive the
 * overlay.
 */
#include "ui/controls/overlays/MStatusOverlayWindow.h"

#include <cmath>

MStatusOverlayWindow::MStatusOverlayWindow(juce::Component& parent, juce::Rectangle<int> area, float alpha,
                                           Owner* owner)
    : MOverlayComponent(parent, area, alpha), m_pOwner(owner)
{
}

MStatusOverlayWindow::~MStatusOverlayWindow()
{
    if (m_pOwner != nullptr)
        m_pOwner->StatusOverlayGone(*this);
}

void MStatusOverlayWindow::CustomDraw(juce::Graphics& g, const juce::Rectangle<int>& area)
{
    if (m_pOwner != nullptr)
        m_pOwner->DrawStatus(g, StatusRect(area.toFloat()));
}

SRect MStatusOverlayWindow::StatusRect(const juce::Rectangle<float>& area)
{
    const float x = std::trunc(area.getX());
    const float y = std::trunc(area.getY());
    // The far edge is rounded, not the size: x 1.6 with width 3.0 gives x 1, right edge 4.6
    // rounded to 5, and so width 4.
    const float width = std::round(area.getRight()) - x;
    const float height = std::round(area.getBottom()) - y;
    return SRect::FromFloats(x, y, width, height);
}
