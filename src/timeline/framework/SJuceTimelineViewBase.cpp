/*
 * Scrolls a timeline host by moving the viewport found among its parents, and reads the position
 * back from it. Without such a viewport, reads give empty values and scrolling does nothing, so a
 * host can be used before it is placed in one.
 */
#include "timeline/framework/SJuceTimelineViewBase.h"

void SJuceTimelineViewBase::OnScrollToPos(long x, long y)
{
    if (juce::Viewport* viewport = GetViewport())
        viewport->setViewPosition(static_cast<int>(x), static_cast<int>(y));
}

juce::Point<int> SJuceTimelineViewBase::GetScrollPosition() const
{
    const juce::Viewport* viewport = GetViewport();
    return viewport != nullptr ? viewport->getViewPosition() : juce::Point<int>();
}

juce::Rectangle<int> SJuceTimelineViewBase::GetViewArea() const
{
    const juce::Viewport* viewport = GetViewport();
    return viewport != nullptr ? viewport->getViewArea() : juce::Rectangle<int>();
}

void SJuceTimelineViewBase::ScrollToPosition(const juce::Point<int>& position)
{
    if (juce::Viewport* viewport = GetViewport())
        viewport->setViewPosition(position);
}

void SJuceTimelineViewBase::ScrollBy(int dx, int dy)
{
    // The offset is added to the position read now, so successive calls accumulate.
    ScrollToPosition(GetScrollPosition() + juce::Point<int>(dx, dy));
}

SBitFlags SJuceTimelineViewBase::ConvertKeyFlags(const juce::ModifierKeys& keys)
{
    return SParticleKeys::ParticleKeyFlags(keys);
}
