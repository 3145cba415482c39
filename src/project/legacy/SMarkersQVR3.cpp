/*
 * Reads marker and volume-point atoms as typed values and sets up the list that orders them by
 * start. Next() moves the list on, after which GetCurrentMarker() gives that atom with its typed
 * getters.
 */
#include "project/legacy/SMarkersQVR3.h"

#include "sequence/elements/SLegacyAtomValues.h"

namespace
{
constexpr uint32_t kMarkersQVR3ListType = SLegacyAtomValues::Code("list");
constexpr uint32_t kStartType = SLegacyAtomValues::Code("Msta");

STime SamplesToTime(long samples)
{
    // A count of 66150 gives 1.5 seconds at 44100 Hz.
    return STime(STime::Value2Seconds(static_cast<double>(samples), STime::eTimeSamples, SAtomParams::kSampleRate));
}
} // namespace

STime SMarkerTypeQVR3::GetStart() const
{
    return SamplesToTime(GetLongParam(kStartType, 1));
}

STime SMarkerTypeQVR3::GetLength() const
{
    return SamplesToTime(GetLongParam(SLegacyAtomValues::Code("Mlen"), 1));
}

long SMarkerTypeQVR3::GetStartValue() const
{
    return GetLongParam(SLegacyAtomValues::Code("Msvl"), 1);
}

SString SMarkerTypeQVR3::GetName() const
{
    SString name;
    GetStringParam(SLegacyAtomValues::Code("Mnam"), 1, name);
    return name;
}

SMarkersQVR3::SMarkersQVR3()
    : SAtomArray2(kMarkersQVR3ListType, std::make_unique<SMarkerTypeQVR3>())
{
    SetKeepSorted(true);
    SetSortKeyType(kStartType);
    AddAppVersionTag();
    AddContainerVersionTag(kContainerVersion);
}

SMarkerTypeQVR3& SMarkersQVR3::GetCurrentMarker()
{
    // The cast holds because the constructor hands the array an SMarkerTypeQVR3 as its current
    // element.
    return static_cast<SMarkerTypeQVR3&>(GetCurrent());
}
