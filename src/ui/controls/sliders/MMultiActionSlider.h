#pragma once
// A slider with a second action, run once when the mouse button is released over a drag or a
// click; its ordinary value-change action keeps firing while it is dragged.

#include <functional>

#include "JuceHeader.h"

class MMultiActionSlider : public juce::Slider
{
public:
    /** The action on mouse-up; it gets the slider. */
    using Action = std::function<void(MMultiActionSlider&)>;

    using juce::Slider::Slider;

    /** The action on mouse-up; an empty one removes it. */
    void SetMouseUpAction(Action action) { m_MouseUpAction = std::move(action); }
    bool HasMouseUpAction() const noexcept { return static_cast<bool>(m_MouseUpAction); }

    /** The slider's own release first; then the action, when the slider is enabled. */
    void mouseUp(const juce::MouseEvent& e) override;

private:
    Action m_MouseUpAction;
};
