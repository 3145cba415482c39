#pragma once
// The change flags of a track-changed message, by name: what changed in a track's elements,
// in the automation it reports for its volume or mix tracks, and in the track itself. The
// model's own constants (SElementBase, SParamBase, SSeqTrackBase) are these bits; readers of
// the message test them by name through Has.

#include <cstdint>

#include "foundation/types/SBitFlags.h"

struct STrackChange
{
    // ----- the track's elements -----
    static constexpr std::uint32_t kElementLeft = 0x1;        ///< an element left the track
    static constexpr std::uint32_t kElementAdded = 0x2;
    static constexpr std::uint32_t kElementTiming = 0x4;      ///< an element's start or end
    static constexpr std::uint32_t kElementSettings = 0x8;
    static constexpr std::uint32_t kElementSelection = 0x10;
    static constexpr std::uint32_t kNames = 0x20;             ///< names and kinds, the target range

    // ----- points of an automation track, reported through the owning track -----
    static constexpr std::uint32_t kPointRemoved = 0x80;
    static constexpr std::uint32_t kPointAdded = 0x100;
    static constexpr std::uint32_t kPointMoved = 0x200;       ///< moved, or its value changed
    static constexpr std::uint32_t kPointSelection = 0x400;
    static constexpr std::uint32_t kPointOther = 0x800;

    // ----- the track itself -----
    static constexpr std::uint32_t kDetached = 0x1000;        ///< the track left its parent
    static constexpr std::uint32_t kStructure = 0x2000;       ///< a child track was added or removed
    static constexpr std::uint32_t kEnabled = 0x4000;         ///< enabled or solo
    static constexpr std::uint32_t kTrackSelection = 0x8000;
    static constexpr std::uint32_t kTrackName = 0x10000;      ///< name or lock

    // ----- groups the views read -----
    /** Element times: one left, one came, one moved or was sized. */
    static constexpr std::uint32_t kElementTimes = kElementLeft | kElementAdded | kElementTiming;
    /** What an element lane draws: the times and the settings. */
    static constexpr std::uint32_t kElementContent = kElementTimes | kElementSettings;
    /** Every change of the track's elements. */
    static constexpr std::uint32_t kElementChanges = kElementContent | kElementSelection | kNames;
    static constexpr std::uint32_t kPointsAddedOrRemoved = kPointRemoved | kPointAdded;
    /** Points removed, added, moved or changed in value. */
    static constexpr std::uint32_t kPointEdits = kPointsAddedOrRemoved | kPointMoved;
    /** Every change of the points. */
    static constexpr std::uint32_t kPointChanges = kPointEdits | kPointSelection | kPointOther;

    /** Whether the flags carry any of the mask's changes. */
    static bool Has(const SBitFlags& flags, std::uint32_t mask) noexcept { return (flags.m_Flags & mask) != 0; }
};
