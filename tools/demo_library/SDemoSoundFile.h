#pragma once

#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

/**
    Writes a library sound file: a 16-bit WAV file whose first four bytes read "SDTW" instead
    of "RIFF", or, for the hit files, a plain WAV file. The file is written whole under a
    temporary name and then put in place.
*/
class SDemoSoundFile
{
  public:
    /** The four bytes that open a library sound file. */
    static constexpr const char* kMagic = "SDTW";

    /** Writes mono samples (clipped to [-1, 1]); false with `error` set on failure. */
    static bool Write(const SFileSpec& file, const std::vector<float>& samples, int sampleRate, SString& error);
    /** Writes one or more channels of equal length; `library` false keeps "RIFF". */
    static bool Write(const SFileSpec& file, const std::vector<std::vector<float>>& channels, int sampleRate,
                      SString& error, bool library = true);
};
