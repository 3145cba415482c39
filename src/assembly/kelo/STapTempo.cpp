/*
 * Derives a tempo from the time between taps. Tap shifts the last four intervals along and updates
 * their mean, and GetTempo converts that mean. Announce restarts the count and fills the intervals
 * with the mean, which stays readable.
 */
#include "assembly/kelo/STapTempo.h"

#include <cmath>

#include "foundation/time/STimer.h"

STapTempo::STapTempo() : m_LastTap(STimer().GetTime())
{
}

void STapTempo::Init(float tempo)
{
    // The tempo must not be 0, as it is the divisor.
    const float interval = 60.0f / tempo;
    for (float& i : m_Intervals)
        i = interval;
    m_Mean = interval;
    m_Count = 0;
}

void STapTempo::Announce()
{
    m_Count = 0;
    for (float& i : m_Intervals)
        i = m_Mean;
}

bool STapTempo::Tap()
{
    const STimer timer;
    const double now = timer.GetTime();
    const double previous = m_LastTap;
    m_LastTap = timer.GetTime();

    for (int i = 0; i < 3; ++i)
        m_Intervals[i] = m_Intervals[i + 1];
    const float gap = static_cast<float>(now - previous);

    if (gap >= 3.0f)
    {
        Announce();
        return false;
    }
    if (gap > 0.1f)
    {
        m_Intervals[3] = gap;
        ++m_Count;
        // Intervals of 0.5, 0.5, 0.6 and 0.4 s average 0.5 s, which is 120 BPM.
        m_Mean = (m_Intervals[0] + m_Intervals[1] + m_Intervals[2] + m_Intervals[3]) / 4.0f;
    }
    if (m_Count >= 4)
    {
        Announce();
        return true;
    }
    return false;
}

long STapTempo::GetTempo() const
{
    return m_Mean > 0.0f ? static_cast<long>(std::floor(60.0 / m_Mean + 0.5)) : 0;
}
