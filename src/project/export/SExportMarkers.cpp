/*
 * Turns beat-data kinds into the names and labels an export writes, and seconds into fraction text
 * counted in units of 1/scale.
 */
#include "project/export/SExportMarkers.h"

#include <cmath>

namespace SExportMarkerNames
{
SString MarkerName(unsigned long kind)
{
    // The whole value is compared, not single bits, so a combined mask such as 24 gets the empty
    // name.
    switch (kind)
    {
    case eCueEdge: return SString(sFileEdgeMarkerName);
    case eSection: return SString(sSectionMarkerName);
    case eBlock: return SString(sBlockMarkerName);
    case eDownbeat: return SString(sDownbeatMarkerName);
    case eBeat: return SString(sBeatMarkerName);
    default: return SString();
    }
}

SString RiffLabel(unsigned long kind)
{
    return kind == eDownbeat ? SString(u"Downbeat ") : MarkerName(kind);
}
} // namespace SExportMarkerNames

namespace
{
SString FractionText(long long units, long scale)
{
    SString text;
    text.FormatNative(u"%lld/%lds", units, scale);
    return text;
}
} // namespace

SString MakeFraction(double seconds, long scale)
{
    // The cast to double keeps the fraction until truncation: 0.99999 s at 48000 is 47999.52 units
    // and gives "47999/48000s".
    return FractionText(static_cast<long long>(std::trunc(seconds * static_cast<double>(scale))), scale);
}

SString MakeFractionRoundedUp(double seconds, long scale)
{
    // A product a rounding error above a whole unit still counts as that unit.
    const double units = seconds * static_cast<double>(scale);
    // 1.00001 s at 48000 is 48000.48 units and gives 48001.
    return FractionText(static_cast<long long>(std::ceil(units - 1e-6)), scale);
}
