#pragma once
// State the engine shares process-wide: its start, its settings file and its format manager.

#include <memory>

#include "JuceHeader.h"

/**
    The engine's start and end, its settings and its shared format manager (WAV, AIFF and the
    toolkit's other basic formats).

    The settings are the toolkit's application properties "TunewrightEngine" with the suffix
    "settings", stored as XML in the per-user configuration folder
    ($XDG_CONFIG_HOME/Tunewright/TunewrightEngine.settings). The engine reads and writes the
    common settings, and the user's when the common file cannot be written; both are that one
    file here, the common folder being the user's own on this system.
*/
class CSoundEngineUtil
{
public:
    /** The saved state of the audio device: the toolkit device manager's state XML. */
    static constexpr const char* kAudioDeviceStateKey = "audioDeviceState";
    /** The multiplier of the device buffer size that sizes the engine's rings (default 4). */
    static constexpr const char* kMixerBufferSizeMultiplierKey = "mixerBufferSizeMultiplier";

    /**
        Starts the engine once (again after closeApp): the settings file, the formats of the
        shared format manager and the process's limit on open files. Message thread.
    */
    static void startApp();
    /** Whether startApp ran and closeApp did not follow. */
    static bool isStarted();
    /** The shared format manager, made with the basic formats on first use (any thread). */
    static juce::AudioFormatManager& getFormatManager();
    /** The most channels a sound file may have to be read: the toolkit's readers never end a read of frames much wider. */
    static constexpr unsigned kMaxFileChannels = 64;
    /**
        A reader of the stream through the shared format manager, whatever the format (any
        thread): library sound files ("SDTW" where a WAV file has "RIFF") are read as the WAV
        files they are, chunk lengths as the file holds them (CBoundedChunkStream), and a file of
        more than kMaxFileChannels channels is refused. Null when no format reads it.
    */
    static std::unique_ptr<juce::AudioFormatReader> createReaderFor(std::unique_ptr<juce::InputStream> stream);
    /** The engine settings (the common file, or the user's when it is read-only); starts the
        engine when it was not started. Message thread. */
    static juce::PropertiesFile& getSettings();
    /** Clears the shared formats and closes the settings files; readers made from the formats
        must be gone. */
    static void closeApp();
};
