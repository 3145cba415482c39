#include "ui/components/SLinkedViewport.h"

void SLinkedViewport::visibleAreaChanged(const juce::Rectangle<int>& area)
{
    // Two viewports may follow each other; a follower already in place does not move, so the
    // echo ends there.
    if (m_pHorizontalFollower != nullptr && m_pHorizontalFollower->getViewPositionX() != area.getX())
        m_pHorizontalFollower->setViewPosition(area.getX(), m_pHorizontalFollower->getViewPositionY());
    if (m_pVerticalFollower != nullptr && m_pVerticalFollower->getViewPositionY() != area.getY())
        m_pVerticalFollower->setViewPosition(m_pVerticalFollower->getViewPositionX(), area.getY());
}
