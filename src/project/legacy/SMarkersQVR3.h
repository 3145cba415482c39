#pragma once
// The marker and volume lists of legacy movie-based projects.

#include <cstdint>

#include "foundation/time/STime.h"
#include "project/legacy/SAtomArray2.h"

/**
    One marker atom of a legacy project: 'Mnam' its name, 'Msta' its start and 'Mlen' its
    length (sample counts at 44100 Hz), 'Msvl' the value of a volume point.
*/
class SMarkerTypeQVR3 : public SAtomParams
{
public:
    /** 'Msta' in seconds. */
    virtual STime GetStart() const;
    /** 'Mlen' in seconds. */
    virtual STime GetLength() const;
    /** 'Msvl' as stored (a volume point's gain × 256). */
    virtual long GetStartValue() const;
    /** 'Mnam'; empty when absent. */
    SString GetName() const;
};

/**
    The marker list of a legacy project ('marK', and the same layout for 'volU'): an array of
    'list' atoms, ordered by 'Msta', whose current element is an SMarkerTypeQVR3. A new list
    tags its own container with the application version ('VrsA') and the container version
    0x10000 ('VrsC'); a reader replaces that container with the file's and checks neither tag.
*/
class SMarkersQVR3 : public SAtomArray2
{
public:
    static constexpr long kContainerVersion = 0x10000;

    SMarkersQVR3();

    /** The current element as a marker atom. */
    SMarkerTypeQVR3& GetCurrentMarker();
};
