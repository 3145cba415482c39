#pragma once

#include "sequence/elements/SElementBase.h"

/** Makes new, default elements of a kind, on no track. */
class SElementFactory
{
public:
    /** A new element of the kind; null for a value that names no kind this program builds. */
    static SElementPtr Create_static(SElementBase::eElementType type);
    /**
        A new element for a code of the legacy movie-based format: 'eSMT' assembled cue, 'eFIL'
        audio-file clip, 'eDBL' library block, 16 legacy mood-marker mix; null otherwise.
    */
    static SElementPtr Create_static(long code);
};
