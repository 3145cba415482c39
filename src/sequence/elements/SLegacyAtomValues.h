#pragma once

#include <cstdint>

#include "foundation/text/SString.h"
#include "foundation/time/SRangeTime.h"

/**
    The values of one element record of a legacy movie-based project, each addressed by its
    four-character type (the first value of that type). The project reader gives them from the
    project's atom containers; the element factory restores an element from them. Times are
    sample counts at 44100 Hz as stored; ranges come converted to seconds.
*/
class SLegacyAtomValues
{
public:
    /** The rate of every stored sample count. */
    static constexpr long kSampleRate = 44100;

    virtual ~SLegacyAtomValues() = default;

    /** Whether a value of the type is there. */
    virtual bool HasValue(std::uint32_t type) const = 0;
    /** The 32-bit value; 0 when absent or not a long. */
    virtual long GetLong(std::uint32_t type) const = 0;
    /** The range in seconds; 0 to 0 when absent or not a range. */
    virtual SRangeTime GetRange(std::uint32_t type) const = 0;
    /** The text; empty when absent. */
    virtual SString GetText(std::uint32_t type) const = 0;

    /** A long value read as a sample count at 44100 Hz, in seconds. */
    STime GetSamplesAsTime(std::uint32_t type) const;

    /** A four-character code. */
    static constexpr std::uint32_t Code(const char (&code)[5])
    {
        return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
               std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
    }
};
