#pragma once
// Whether the engine can play a file, and what it holds, without opening it for a session.

#include "foundation/files/SFileSpec.h"

/** Probes audio files through the engine's shared format manager. */
class CAudioFileProbe
{
public:
    /**
        Reads the file's header through the shared format manager. Library sound files ("SDTW"
        where a WAV file has "RIFF") are read as the WAV files they are; the file on disk is
        never changed.
        @param rate the sample rate in Hz, truncated to an integer
        @param length the length in sample frames
        @param channels the channel count
        @param bitsUnused not written
        @param error 0 readable, 1 unreadable, 2 missing
        @return whether the file is readable
    */
    static bool canReadAudioFile(const SFileSpec& file, unsigned long& rate, unsigned long long& length,
                                 unsigned short& channels, unsigned short& bitsUnused, int& error);
};
