#include "app/controllers/SDelayedCall.h"

SDelayedCall::SDelayedCall(int milliseconds, std::function<void()> call) : m_Call(std::move(call))
{
    startTimer(milliseconds);
}

SDelayedCall::~SDelayedCall()
{
    stopTimer();
}

void SDelayedCall::timerCallback()
{
    stopTimer();
    // Taken out first: the call may destroy this object.
    const std::function<void()> call = std::move(m_Call);
    call();
}
