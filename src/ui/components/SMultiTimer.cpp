/*
 * Passes each sub-timer's tick to OnTimerHit; an index is also the timer's position in the vector,
 * which the constructor fills in order.
 */
#include "ui/components/SMultiTimer.h"

void SSubTimer::timerCallback()
{
    m_Owner.OnTimerHit(m_uIndex);
}

SMultiTimer::SMultiTimer(unsigned count)
{
    m_Timers.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        m_Timers.push_back(std::make_unique<SSubTimer>(i, *this));
}

SMultiTimer::~SMultiTimer()
{
    m_Timers.clear();
}

void SMultiTimer::StartTimer(unsigned index, unsigned intervalMs)
{
    // Starting a running timer again restarts its countdown with the new interval.
    if (index < m_Timers.size())
        m_Timers[index]->startTimer(static_cast<int>(intervalMs));
}

void SMultiTimer::StopTimer(unsigned index)
{
    if (index < m_Timers.size())
        m_Timers[index]->stopTimer();
}

bool SMultiTimer::IsTimerRunning(unsigned index) const
{
    return index < m_Timers.size() && m_Timers[index]->isTimerRunning();
}
