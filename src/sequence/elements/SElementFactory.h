#pragma once

#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundFileMap.h"

class SLegacyAtomValues;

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

    /**
        Restores an element made by Create_static(long) from its record in a legacy project:
        name 'Enam'; start and length from the range 'Erng'; duration 'Edur'; flag word 'Eflg';
        the left fade 'Elfd' when the flag word has 0x200, the right fade 'Erfd' when it has
        0x100; the source file of number 'Esrc' in files (none when files has no such number).
        Then by kind: an assembled cue's version index 'Evsi' − 1; a library block's source
        range 'Esrn' and block number 'Esmi'. False for no element and for the kinds that have
        no values of their own there (the element then keeps the common values).
    */
    static bool RestoreFromQVR3Atom_static(const SElementPtr& element, const SLegacyAtomValues& atom,
                                           const SSoundFileMap& files);
};
