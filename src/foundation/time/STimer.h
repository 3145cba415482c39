#pragma once
// The event clock: seconds since the system started, for measuring intervals (tap tempo,
// progress and load timing, search budgets). Tests may replace the clock.

#include <functional>

class STimer
{
public:
    using Clock = std::function<double()>;

    /** Seconds since the system started (or the replacement clock's reading). */
    double GetTime() const;

    /** Replaces the clock of every STimer; an empty function restores the system clock. */
    static void SetClock(Clock clock);

    /** Replaces the clock for its lifetime, then restores the system clock. */
    class ScopedClock
    {
    public:
        explicit ScopedClock(Clock clock) { SetClock(std::move(clock)); }
        ~ScopedClock() { SetClock(nullptr); }
        ScopedClock(const ScopedClock&) = delete;
        ScopedClock& operator=(const ScopedClock&) = delete;
    };
};
