#pragma once
// The engine's entry to its video tools: the extraction of a video's sound.

#include "JuceHeader.h"

class CAudioRenderInfo;
class SProgressBoxBase;

/**
    The engine's video tools. It keeps the status callback and reference it is made with; no
    progress is reported through them (the extraction reports to a progress box instead).
*/
class CVideoExport
{
public:
    using StatusCallback = void (*)(void* reference, float, float progress, juce::String phase);

    CVideoExport(StatusCallback callback, void* reference) : m_pCallback(callback), m_pReference(reference) {}

    /** Starts the video library. FFmpeg registers its codecs and containers itself: nothing to do. */
    static void startup() {}

    /**
        Extracts the sound of a video into a 16-bit stereo WAV file (AIFF for an output named
        ".aif" or ".aiff") at the rate (see
        VideoSoundExtractor), reporting to the progress box when one is given. False when the
        video cannot be read (error 1, 2 when it is missing), has no audio stream or no duration
        (1), the output cannot be written (2) or the user cancelled (-128); then no output is left.
    */
    bool extractAudio(const juce::String& video, const juce::String& out, int rate, int& error,
                      SProgressBoxBase* progress = nullptr);

    /** Writing a render into a video: not provided here (error 7); the movie export muxes instead. */
    bool muxAudio(const juce::String& audio, CAudioRenderInfo& info, int& error);

    StatusCallback callback() const noexcept { return m_pCallback; }
    void* reference() const noexcept { return m_pReference; }

private:
    StatusCallback m_pCallback;
    void* m_pReference;
};
