#pragma once
// Sound files the toolkit cannot read, converted with FFmpeg into WAV files the engine plays.

#include "foundation/files/SFileSpec.h"

class SProgressBoxBase;

/**
    Converts a media file that FFmpeg reads but the toolkit's readers do not (MP3, FLAC, M4A, the
    sound of a video, ...) into a 16-bit 48 kHz stereo WAV file in the program's folder of
    converted sound files, "Sound Files Converted" in the common folder.

    Each source has its own converted file there, named after the source with a tag of its full
    path (two sources of one name in different folders never share a file). A conversion that is
    at least as new as its source is used again without decoding.
*/
class CSoundFileConverter
{
public:
    /** The folder's name in the common folder. */
    static constexpr const char* kFolderName = "Sound Files Converted";
    /** The rate of the converted files. */
    static constexpr int kSampleRate = 48000;

    /** The folder of converted files, created when missing; invalid without a common folder. */
    static SFileSpec convertedFolder();
    /** Where the conversion of the source goes (whether or not it exists); invalid when none can. */
    static SFileSpec convertedFileFor(const SFileSpec& source);

    /**
        Converts source and sets converted to the WAV file, reporting to the progress box when
        one is given. False, with converted left as it was, when the source is missing (error 2)
        or unreadable or soundless (1), the converted file cannot be written (2) or the user
        cancelled (-128).
    */
    static bool convertToWav(const SFileSpec& source, SFileSpec& converted, SProgressBoxBase* progress, int& error);

    /**
        The same into the given target (which must not be the source: error 2 then). A target
        at least as new as its source is kept as it is.
    */
    static bool convertInto(const SFileSpec& source, const SFileSpec& target, SProgressBoxBase* progress, int& error);
};
