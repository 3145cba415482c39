#pragma once

#include "foundation/time/STime.h"

/** Conversions between seconds and the time values of a movie or a track at its time scale. */
class STimeScalerMixin
{
public:
    virtual ~STimeScalerMixin() = default;
    /** Time values per second; 0 when there is no movie. */
    virtual long GetTimeScale() const = 0;

    /** The time as a whole number of time values (STime::Seconds2Value in samples at the scale). */
    long STime2MovieTime(const STime& time) const;
    /** The seconds of a number of time values; 0 without a time scale. */
    STime MovieTime2STime(long value) const;
};
