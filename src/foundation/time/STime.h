#pragma once
// The time value of the program: seconds as a double, compared with a 1e-5 s tolerance so
// that times computed along different paths (samples, frames, beats) still compare equal.

#include <limits>

#include "foundation/text/SString.h"

/** The open end of a range: the largest finite double. */
inline constexpr double kInfinityEnd = std::numeric_limits<double>::max();

/**
    A time in seconds. -1 s stands for "no time" (a start of -1 marks an empty range).
    Comparisons use a tolerance of 1e-5 s; arithmetic is plain double arithmetic.
*/
class STime
{
public:
    /** The unit of a value converted to or from seconds. */
    enum eTimeType
    {
        eTimeSamples = 0,         ///< samples at a given rate
        eTimeMilliseconds = 1,
        eTimeHundredths = 2,      ///< hundredths of a second
        eTimeTenths = 3,          ///< tenths of a second
        eTimeSeconds = 4,
        eTimeMinutes = 5,
        eTimeHours = 6,
        eTimeSixtieths = 7,       ///< sixtieths of a second
        eTimeFrames5994 = 8,      ///< frames at 60000/1001 per second
        eTimeFrames50 = 9,
        eTimeFrames30 = 10,
        eTimeFrames2997 = 11,     ///< frames at 30000/1001 per second
        eTimeFrames25 = 12,
        eTimeFrames24 = 13,
        eTimeFrames23976 = 14,    ///< frames at 24000/1001 per second
        eTimeFrames20 = 15,
        eTimeFrames15 = 16,
        eTimeFrames12 = 17,
        eTimeTenthsAlt = 18,      ///< tenths of a second, as eTimeTenths
        eTimeBeatsPerMinute = 19  ///< a beat length given as beats per minute
    };

    /** Two times closer than this are equal. */
    static constexpr double kTolerance = 1e-5;

    constexpr STime() noexcept = default;
    /** A time of the given seconds. */
    constexpr STime(double seconds) noexcept : m_dSeconds(seconds) {}

    constexpr double GetSeconds() const noexcept { return m_dSeconds; }
    constexpr void SetSeconds(double seconds) noexcept { m_dSeconds = seconds; }
    constexpr explicit operator double() const noexcept { return m_dSeconds; }

    /** Seconds of a value in the unit: samples ÷ rate, frames ÷ frame rate, 60 ÷ BPM (0 for 0). Unknown units give 0. */
    static double Value2Seconds(double value, eTimeType type, long rate);
    /**
        A whole count of the unit in the seconds: samples round up after subtracting 1e-10 s,
        beats per minute round to nearest, every other unit rounds down after adding 1e-10 s.
        Unknown units count milliseconds.
    */
    static long Seconds2Value(double seconds, eTimeType type, long rate);

    /** The sample nearest to the time at the rate: floor(seconds × rate + 0.5). */
    long GetNearestSample(long rate) const;
    /** Seconds2Value(seconds, type, 0) printed with "%d" (samples have no rate here and give 0). */
    SString GetStringValue(eTimeType type) const;

    friend constexpr bool operator==(const STime& a, const STime& b) noexcept
    {
        const double d = a.m_dSeconds - b.m_dSeconds;
        return d < kTolerance && d > -kTolerance;
    }
    friend constexpr bool operator!=(const STime& a, const STime& b) noexcept { return !(a == b); }
    friend constexpr bool operator<(const STime& a, const STime& b) noexcept
    {
        return a.m_dSeconds < b.m_dSeconds && b.m_dSeconds - a.m_dSeconds > kTolerance;
    }
    friend constexpr bool operator>(const STime& a, const STime& b) noexcept
    {
        return a.m_dSeconds > b.m_dSeconds && a.m_dSeconds - b.m_dSeconds > kTolerance;
    }
    friend constexpr bool operator<=(const STime& a, const STime& b) noexcept { return a < b || a == b; }
    friend constexpr bool operator>=(const STime& a, const STime& b) noexcept { return a > b || a == b; }

    friend constexpr STime operator+(const STime& a, const STime& b) noexcept { return a.m_dSeconds + b.m_dSeconds; }
    friend constexpr STime operator-(const STime& a, const STime& b) noexcept { return a.m_dSeconds - b.m_dSeconds; }
    friend constexpr STime operator*(const STime& a, const STime& b) noexcept { return a.m_dSeconds * b.m_dSeconds; }
    friend constexpr STime operator/(const STime& a, const STime& b) noexcept { return a.m_dSeconds / b.m_dSeconds; }
    constexpr STime operator-() const noexcept { return -m_dSeconds; }
    constexpr STime& operator+=(const STime& o) noexcept { m_dSeconds += o.m_dSeconds; return *this; }
    constexpr STime& operator-=(const STime& o) noexcept { m_dSeconds -= o.m_dSeconds; return *this; }
    constexpr STime& operator*=(const STime& o) noexcept { m_dSeconds *= o.m_dSeconds; return *this; }
    constexpr STime& operator/=(const STime& o) noexcept { m_dSeconds /= o.m_dSeconds; return *this; }

private:
    double m_dSeconds = 0.0;
};
