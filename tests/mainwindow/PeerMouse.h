#pragma once
// Real presses, moves and releases of the mouse given to a window's peer, for the main window's
// panel tests: what a user's hand does, delivered through the toolkit's own event path.

#include "JuceHeader.h"

/** Presses, moves and releases of the left button given to the peer of a window on the display. */
class PeerMouse
{
public:
    explicit PeerMouse(juce::Component& window) : m_Window(window) {}

    /** A press at a point of the component, with keys held. */
    void Down(juce::Component& c, juce::Point<int> at, juce::ModifierKeys keys = {})
    {
        m_Keys = keys;
        Send(c, at, true);
    }
    void Drag(juce::Component& c, juce::Point<int> at) { Send(c, at, true); }
    void Up(juce::Component& c, juce::Point<int> at)
    {
        Send(c, at, false);
        m_Keys = {};
    }
    /** A press and release at the point. */
    void Click(juce::Component& c, juce::Point<int> at, juce::ModifierKeys keys = {})
    {
        Down(c, at, keys);
        Up(c, at);
    }
    /** A slider dragged from its thumb to the value through a point half way; the target may lie off the track. */
    void DragSlider(juce::Slider& slider, double target)
    {
        const int y = slider.getHeight() / 2;
        const auto x = [&slider](double v) {
            if (v > slider.getMaximum())
                return slider.getWidth() + 40;
            if (v < slider.getMinimum())
                return -40;
            return juce::roundToInt(slider.getPositionOfValue(v));
        };
        const double from = slider.getValue();
        Down(slider, {x(from), y});
        Drag(slider, {x((from + target) / 2.0), y});
        Drag(slider, {x(target), y});
        Up(slider, {x(target), y});
    }

private:
    void Send(juce::Component& c, juce::Point<int> at, bool down)
    {
        m_Time += 40;
        const juce::ModifierKeys mods = down ? m_Keys.withFlags(juce::ModifierKeys::leftButtonModifier) : m_Keys;
        juce::ModifierKeys::currentModifiers = mods;
        const juce::Point<float> p = m_Window.getLocalPoint(&c, at).toFloat();
        m_Window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                             juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }

    juce::Component& m_Window;
    juce::ModifierKeys m_Keys;
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};
