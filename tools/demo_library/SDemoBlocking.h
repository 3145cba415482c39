#pragma once

#include "demo_library/SDemoScore.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

/**
    Writes the blocking file (BLX) of one demo library with the program's own blocking
    classes: per cue its tempo, meter and beats per block, its blocks exactly where they lie in
    the cue's audio with their usage flags, which blocks may follow them and their silent
    layers, and for a multi-layer cue its preset mixes and layer files (relative to the
    blocking file, so the library can move).
*/
class SDemoBlocking
{
  public:
    /** Writes the file whole, with `sampleRate` for cues that name no rate; false with `error` set on failure. */
    static bool Write(const SDemoLibraryInfo& library, const SFileSpec& file, int sampleRate, SString& error);
    /** The usage-flag word of flag letters: B begin, E end, F fadeable, N not lengthable, D no loop dampers, U unused.
     */
    static unsigned long UsageFlags(const std::string& letters);
};
