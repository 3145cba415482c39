#pragma once

#include <set>
#include <utility>

#include "foundation/text/SString.h"
#include "foundation/time/STime.h"

/** Orders (time, beat-data kind) pairs by time, then kind. */
struct SExportMarkerCompare
{
    bool operator()(const std::pair<STime, unsigned long>& a, const std::pair<STime, unsigned long>& b) const
    {
        if (a.first.GetSeconds() != b.first.GetSeconds())
            return a.first.GetSeconds() < b.first.GetSeconds();
        return a.second < b.second;
    }
};

/** The beat markers of one exported file: times in seconds with their beat-data kinds. */
using SExportMarkerSet = std::set<std::pair<STime, unsigned long>, SExportMarkerCompare>;

/** The names the export writes for the beat-data kinds. */
namespace SExportMarkerNames
{
/** 1 cue edge, 2 section, 4 block, 8 downbeat, 16 beat. */
enum eBeatKind : unsigned long
{
    eCueEdge = 1,
    eSection = 2,
    eBlock = 4,
    eDownbeat = 8,
    eBeat = 16
};

inline constexpr const char16_t* sFileEdgeMarkerName = u"Cue";
inline constexpr const char16_t* sSectionMarkerName = u"Section";
inline constexpr const char16_t* sBlockMarkerName = u"Block";
inline constexpr const char16_t* sDownbeatMarkerName = u"Downbeat";
inline constexpr const char16_t* sBeatMarkerName = u"Beat";

/** "Cue", "Section", "Block", "Downbeat", "Beat"; empty for any other kind. */
SString MarkerName(unsigned long kind);
/** The label of a RIFF cue point: the name, but "Downbeat " with a trailing space, as files
    written before always had it. */
SString RiffLabel(unsigned long kind);
} // namespace SExportMarkerNames

/** "<seconds × scale, truncated>/<scale>s": 1.5 s at 48000 gives "72000/48000s". */
SString MakeFraction(double seconds, long scale);
/** The same, rounded up to the next whole unit, so a duration never ends before its content. */
SString MakeFractionRoundedUp(double seconds, long scale);
