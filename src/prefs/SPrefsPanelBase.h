#pragma once

#include "JuceHeader.h"

/**
    The base of every page of the preferences window: a component that reloads its controls from
    the preferences each time it is displayed and writes each change through at once.
*/
class SPrefsPanelBase : public juce::Component
{
public:
    ~SPrefsPanelBase() override = default;

    /** The page becomes current, or the window shows again with it: reload every control. */
    virtual void PanelDisplayed() = 0;
    /** Another page becomes current, or the window goes. */
    virtual void PanelHidden() {}
};
