/*
 * Converts between seconds and counts of a unit, in both directions. Units with a fixed rate share
 * one table, while samples, minutes, hours and beats per minute have their own formulas. Whole
 * counts are rounded as doubles and then narrowed to the 32-bit range in one place.
 */
#include "foundation/time/STime.h"

#include <cmath>
#include <cstdint>

namespace
{
// Absorbs binary rounding error: 0.29 * 100 comes out just under 29 and would floor to 28, but
// with the nudge it gives 29.
constexpr double kRoundingNudge = 1e-10;

/** Units per second of every unit that counts at a fixed rate; 0 for samples and BPM. */
double UnitsPerSecond(STime::eTimeType type)
{
    switch (type)
    {
    case STime::eTimeMilliseconds: return 1000.0;
    case STime::eTimeHundredths: return 100.0;
    case STime::eTimeTenths:
    case STime::eTimeTenthsAlt: return 10.0;
    case STime::eTimeSeconds: return 1.0;
    case STime::eTimeSixtieths: return 60.0;
    case STime::eTimeFrames5994: return 60000.0 / 1001.0;
    case STime::eTimeFrames50: return 50.0;
    case STime::eTimeFrames30: return 30.0;
    case STime::eTimeFrames2997: return 30000.0 / 1001.0;
    case STime::eTimeFrames25: return 25.0;
    case STime::eTimeFrames24: return 24.0;
    case STime::eTimeFrames23976: return 24000.0 / 1001.0;
    case STime::eTimeFrames20: return 20.0;
    case STime::eTimeFrames15: return 15.0;
    case STime::eTimeFrames12: return 12.0;
    default: return 0.0;
    }
}

/** A double as the 32-bit count the conversions give; out-of-range values saturate, NaN is 0. */
long ToLong32(double v)
{
    // Casting NaN or an out-of-range double to an integer is undefined, so these cases are settled
    // before the cast.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<long>(v);
}
} // namespace

double STime::Value2Seconds(double value, eTimeType type, long rate)
{
    switch (type)
    {
    case eTimeSamples: return rate == 0 ? 0.0 : value / static_cast<double>(rate);
    case eTimeMinutes: return value * 60.0;
    case eTimeHours: return value * 3600.0;
    // 120 beats per minute give 0.5 s; zero is caught before the division.
    case eTimeBeatsPerMinute: return value == 0.0 ? 0.0 : 60.0 / value;
    default:
    {
        const double perSecond = UnitsPerSecond(type);
        return perSecond == 0.0 ? 0.0 : value / perSecond;
    }
    }
}

long STime::Seconds2Value(double seconds, eTimeType type, long rate)
{
    switch (type)
    {
    // Rounding up gives the first sample not before the time; subtracting the nudge keeps a tiny
    // excess from adding one.
    case eTimeSamples: return ToLong32(std::ceil((seconds - kRoundingNudge) * static_cast<double>(rate)));
    case eTimeMinutes: return ToLong32(std::floor((seconds + kRoundingNudge) * (1.0 / 60.0)));
    case eTimeHours: return ToLong32(std::floor((seconds + kRoundingNudge) * (1.0 / 3600.0)));
    case eTimeBeatsPerMinute: return seconds == 0.0 ? 0 : ToLong32(std::floor(60.0 / seconds + 0.5));
    default:
    {
        const double perSecond = UnitsPerSecond(type);
        // One second at 30000/1001 is 29.97 frames and counts as 29.
        return ToLong32(std::floor((seconds + kRoundingNudge) * (perSecond == 0.0 ? 1000.0 : perSecond)));
    }
    }
}

long STime::GetNearestSample(long rate) const
{
    // Halves round upward, for negative times too: -2.5 becomes -2. Unlike Seconds2Value, the
    // result may lie before the time.
    return ToLong32(std::floor(m_dSeconds * static_cast<double>(rate) + 0.5));
}

SString STime::GetStringValue(eTimeType type) const
{
    SString text;
    text.Format(SString(u"%d"), Seconds2Value(m_dSeconds, type, 0), 0L, 0L, 0L, 0L);
    return text;
}
