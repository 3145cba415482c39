#pragma once

#include "foundation/time/SDateTime.h"
#include "foundation/files/SFileSpec.h"

/** The upper-cased extensions of the library support files that carry a version. */
inline constexpr unichar FILETYPE_BLOCKING_FILE[] = u"BLX";
inline constexpr unichar FILETYPE_SDX_ENABLER_FILE[] = u"SDX";
inline constexpr unichar FILETYPE_TWDB_ENABLER_FILE[] = u"TWDB";

/**
 * Tells which of two copies of a library support file is newer: blocking files and SDX
 * enablers (XML) by their "Version" element, library databases by the catalogue date in
 * their `Misc` table. Other files carry no version.
 */
class SFileVersioner
{
public:
    SFileVersioner() = delete;

    /**
     * 1 when `a` is newer, -1 when `b` is, 0 when they count as equal or cannot be compared:
     * different extensions, neither file present, or a kind without a version. A file that
     * exists is newer than one that does not.
     */
    static int CompareVersions(const SFileSpec& a, const SFileSpec& b);
    /** The first "Version" element's number; 10 without one; 0 when the file is missing or does not parse. */
    static long GetXMLVersion(const SFileSpec& file);
    /** The library database's own catalogue date; invalid when it has none or cannot be opened. */
    static SDateTime GetTWDBFileDate(const SFileSpec& file);
    /** Always 0: other support files carry no version. */
    static long GetBinaryFileVersion(const SFileSpec& file);
};
