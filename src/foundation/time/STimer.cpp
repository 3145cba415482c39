/*
 * Reads the steady clock, or one replacement function shared by all STimer objects and guarded by
 * a mutex.
 */
#include "foundation/time/STimer.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace
{
std::atomic<bool> s_Replaced{false};
std::mutex s_ClockMutex;
STimer::Clock s_Clock;

double SystemUptime()
{
    // The steady clock is the monotonic clock: it counts from the system's start.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

double STimer::GetTime() const
{
    if (s_Replaced.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> lock(s_ClockMutex);
        // Tested again, since SetClock may empty it before the lock is taken; the function runs
        // under the lock and must not call STimer.
        if (s_Clock)
            return s_Clock();
    }
    return SystemUptime();
}

void STimer::SetClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(s_ClockMutex);
    s_Clock = std::move(clock);
    s_Replaced.store(static_cast<bool>(s_Clock), std::memory_order_release);
}
