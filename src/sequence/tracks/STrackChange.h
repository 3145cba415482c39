#pragma once
// The change flags of a track-changed message, by name: what changed in a track's elements,
// in the automation it reports for its volume or mix tracks, in the track itself and, passed
// up, in a sub-track; the document-changed message carries the same word with the document's
// own setting flag. The model's own constants (SElementBase, SParamBase, SSeqTrackBase,
// SProjectData) are these bits; readers of the messages test them by name through Has.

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
    static constexpr std::uint32_t kLoading = 0x40;           ///< an element loading or being copied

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

    // ----- the same, of a sub-track, as its parent passes them up -----
    static constexpr std::uint32_t kSubDetached = 0x20000;
    static constexpr std::uint32_t kSubStructure = 0x40000;
    static constexpr std::uint32_t kSubEnabled = 0x80000;
    static constexpr std::uint32_t kSubSelection = 0x100000;
    static constexpr std::uint32_t kSubName = 0x200000;

    // ----- the document -----
    static constexpr std::uint32_t kDocumentSetting = 0x400000;   ///< a setting of the document itself
    static constexpr std::uint32_t kAnyChange = 0x80000000;       ///< set on every change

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
    /** A track or a sub-track left its parent. */
    static constexpr std::uint32_t kAnyDetached = kDetached | kSubDetached;
    /** A track or a sub-track was enabled, disabled or soloed. */
    static constexpr std::uint32_t kAnyEnabled = kEnabled | kSubEnabled;
    /** What changes the mix itself: element times and settings, tracks coming and going at any depth. */
    static constexpr std::uint32_t kMixLayout = kElementContent | kAnyDetached | kStructure | kSubStructure;

    /** A track's own flag and the flag its parent passes up for it. */
    struct SubFlag
    {
        std::uint32_t own;
        std::uint32_t sub;
    };
    static constexpr SubFlag kPassedUp[] = {{kEnabled, kSubEnabled},
                                            {kTrackName, kSubName},
                                            {kTrackSelection, kSubSelection},
                                            {kStructure, kSubStructure},
                                            {kDetached, kSubDetached}};

    /** Whether the flags carry any of the mask's changes. */
    static bool Has(const SBitFlags& flags, std::uint32_t mask) noexcept { return (flags.m_Flags & mask) != 0; }
};
