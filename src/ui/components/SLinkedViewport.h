#pragma once
// A viewport that drags two others along: the horizontal follower takes its x, the vertical
// follower its y, so the panes of a document tab scroll as one.

#include "JuceHeader.h"

class SLinkedViewport : public juce::Viewport
{
public:
    explicit SLinkedViewport(const juce::String& name = {}) : juce::Viewport(name) {}

    /** The viewports that follow this one's x and y; not owned, null for none. */
    void SetHorizontalFollower(juce::Viewport* follower) noexcept { m_pHorizontalFollower = follower; }
    void SetVerticalFollower(juce::Viewport* follower) noexcept { m_pVerticalFollower = follower; }
    juce::Viewport* GetHorizontalFollower() const noexcept { return m_pHorizontalFollower; }
    juce::Viewport* GetVerticalFollower() const noexcept { return m_pVerticalFollower; }

    /** The horizontal follower scrolls to the area's x, the vertical one to its y; each keeps its other coordinate. */
    void visibleAreaChanged(const juce::Rectangle<int>& area) override;

private:
    juce::Viewport* m_pHorizontalFollower = nullptr;
    juce::Viewport* m_pVerticalFollower = nullptr;
};
