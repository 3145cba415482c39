#pragma once
// Whether the engine can play a file, and what it holds, without opening it for a session.

#include "JuceHeader.h"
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
        @param error 0 readable, 1 unreadable, 2 missing (or no regular file)
        @return whether the file is readable
    */
    static bool canReadAudioFile(const SFileSpec& file, unsigned long& rate, unsigned long long& length,
                                 unsigned short& channels, unsigned short& bitsUnused, int& error);

    /**
        Whether the path names a regular file, symbolic links followed. The toolkit counts a
        FIFO or a device as a file, and opening a FIFO blocks until a writer comes, so a sound
        file a user or a project names is opened only when this holds.
    */
    static bool isRegularFile(const juce::File& file);
};
