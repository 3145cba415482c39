#pragma once
// The mouse cursors of the timeline's panes, lanes, headers, ruler and marker lane. Each setter
// gives the host component the event came from its cursor; the toolkit shows it while the
// pointer is over that component.

#include "JuceHeader.h"

class SCursor
{
public:
    SCursor() = delete;

    /** The arrow. A null host does nothing, as in every setter. */
    static void SetArrowCursor(juce::Component* host);
    /** The "open hand" of grabbable things: the pointing hand. */
    static void SetOpenHandCursor(juce::Component* host);
    static void SetResizeLeftRightCursor(juce::Component* host);
    static void SetResizeUpDownCursor(juce::Component* host);
    /** No cursor at all. */
    static void SetNoCursor(juce::Component* host);
    /** The empty cursor. */
    static juce::MouseCursor GetNoCursor();
};
