#pragma once

#include "JuceHeader.h"

/**
    A page of the preferences window. It reads the values it edits each time it is displayed
    and writes each change through at once; nothing is written when the window closes.
*/
class SPrefsPanelBase : public juce::Component
{
public:
    /** The page (re)loads every control from the preferences and the services it shows. */
    virtual void PanelDisplayed() = 0;
    /** Another page became current, or the window is no longer showing. */
    virtual void PanelHidden() {}
};
