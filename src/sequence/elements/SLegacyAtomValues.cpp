/*
 * Turns a stored sample count into seconds: 66150 samples at 44100 Hz give 1.5 s.
 */
#include "sequence/elements/SLegacyAtomValues.h"

#include "foundation/time/STime.h"

STime SLegacyAtomValues::GetSamplesAsTime(std::uint32_t type) const
{
    return STime(STime::Value2Seconds(static_cast<double>(GetLong(type)), STime::eTimeSamples, kSampleRate));
}
