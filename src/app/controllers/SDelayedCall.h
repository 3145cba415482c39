#pragma once

#include <functional>

#include "JuceHeader.h"

/**
    A call made once on the message loop after a delay, dropped with its holder. The call may
    drop its holder. Main thread.
*/
class SDelayedCall final : private juce::Timer
{
public:
    SDelayedCall(int milliseconds, std::function<void()> call);
    ~SDelayedCall() override;
    SDelayedCall(const SDelayedCall&) = delete;
    SDelayedCall& operator=(const SDelayedCall&) = delete;

    /** Whether the call is still to come. */
    bool IsPending() const { return isTimerRunning(); }

private:
    void timerCallback() override;

    std::function<void()> m_Call;
};
