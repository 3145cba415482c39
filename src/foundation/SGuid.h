#pragma once

#include "foundation/SString.h"

/** New unique identifiers. */
class SGuid
{
public:
    /** A new random UUID as 36 characters: upper-case hex digits in groups of 8-4-4-4-12. */
    static SString GetNewGuid();
};
