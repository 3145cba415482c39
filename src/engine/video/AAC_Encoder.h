#pragma once
// AAC encoding of rendered sound, with FFmpeg's native "aac" encoder.

#include <functional>

#include "JuceHeader.h"

/**
    Encodes a WAV or AIFF file into AAC in an MPEG-4 audio file (".m4a"; a destination named
    ".mp4" gets the MPEG-4 container of that name). The source is read and encoded in blocks, so
    memory stays small whatever its length; its first two channels become the stereo pair (a
    mono source is heard on both), converted to the requested rate when the source has another.
    The file is written under a temporary name and takes the destination's place only when the
    whole source was encoded; an old destination is replaced then.
*/
class AAC_Encoder
{
public:
    /** The error of an encoding the progress stopped. */
    static constexpr int kCancelled = -128;
    /** Told the share of the source encoded so far (0 to 1) after each block; false stops. */
    using Progress = std::function<bool(double share)>;

    /**
        False when the source cannot be read (error 1), the rate is not one AAC carries (4),
        the destination cannot be written (2), or the progress stopped the encoding
        (kCancelled); nothing is left at the destination then.
    */
    static bool encodePCMtoAAC(const juce::File& source, const juce::File& destination, double sampleRate, int& error,
                               const Progress& progress = {});
};
