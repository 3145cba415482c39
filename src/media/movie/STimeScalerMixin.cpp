/*
 * Converts in both directions through STime, using whatever scale the derived class returns from
 * GetTimeScale at the moment of the call.
 */
#include "media/movie/STimeScalerMixin.h"

long STimeScalerMixin::STime2MovieTime(const STime& time) const
{
    return STime::Seconds2Value(time.GetSeconds(), STime::eTimeSamples, GetTimeScale());
}

STime STimeScalerMixin::MovieTime2STime(long value) const
{
    const long scale = GetTimeScale();
    return scale > 0 ? STime(STime::Value2Seconds(static_cast<double>(value), STime::eTimeSamples, scale)) : STime(0.0);
}
