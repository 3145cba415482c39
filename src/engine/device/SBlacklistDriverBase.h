#pragma once
// The record of audio drivers that crashed the program while they were probed.

#include "JuceHeader.h"

/**
    Audio drivers set aside because the program died while it probed them. The device manager
    records a driver before it probes it and removes it once the probe came back, so a driver
    whose probe never returns stays recorded and is skipped at every later start.
*/
class SBlacklistDriverBase
{
public:
    virtual ~SBlacklistDriverBase() = default;

    /** Records the driver; false when it could not be recorded. */
    virtual bool AddDriver(const juce::String& name) = 0;
    /** Forgets the driver. */
    virtual bool RemoveDriver(const juce::String& name) = 0;
    /** Whether the driver is recorded. */
    virtual bool DriverExists(const juce::String& name) = 0;
};
