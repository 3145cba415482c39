#pragma once

#include <string>

#include "foundation/text/SString.h"

/**
    New unique identifiers, in the two text forms the program writes: the canonical UUID text
    of blocking files' cues, and the shorter identifier of the markers of XMP packets. Both are
    plain texts, compared and stored as such.
*/
class SGuid
{
public:
    /** A new random UUID as its canonical text: 36 characters, upper-case hexadecimal digits
        in groups of 8, 4, 4, 4 and 12 joined by "-". */
    static SString GetNewGuid();

    /** A new marker identifier: 31 characters, lower-case hexadecimal digits in groups of 8, 4,
        4 and 12 joined by "-" (four groups, unlike the five of the canonical text), every digit
        drawn at random. */
    static std::string GenerateGUID();
};
