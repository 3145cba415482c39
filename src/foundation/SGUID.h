#pragma once

#include <string>

/** Identifiers for embedded marker records. */
class SGUID
{
public:
    /** A new identifier: lowercase hexadecimal digits in groups of 8, 4, 4 and 12 joined by
        "-" (31 characters; four groups, unlike the five of the standard UUID text). */
    static std::string GenerateGUID();
};
