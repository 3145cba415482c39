#pragma once

#include <algorithm>

#include "JuceHeader.h"

/**
    The longest time between two turns of the message loop while it lives: a one-millisecond
    timer notes each turn, so a long stretch of work on the message thread shows as one long gap.
*/
struct LoopStallWatch : juce::Timer
{
    LoopStallWatch() { startTimer(1); }
    ~LoopStallWatch() override { stopTimer(); }
    void timerCallback() override
    {
        const double now = juce::Time::getMillisecondCounterHiRes();
        if (last > 0.0)
            longest = std::max(longest, now - last);
        last = now;
    }
    double last = 0.0;
    double longest = 0.0;
};
