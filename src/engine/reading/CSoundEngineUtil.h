#pragma once
// State the engine shares process-wide.

#include "JuceHeader.h"

/** The engine's shared format manager: WAV, AIFF and the toolkit's other basic formats. */
class CSoundEngineUtil
{
public:
    /** The shared format manager, made with the basic formats on first use (any thread). */
    static juce::AudioFormatManager& getFormatManager();
    /** Releases the shared state at process end; readers made from it must be gone. */
    static void closeApp();
};
