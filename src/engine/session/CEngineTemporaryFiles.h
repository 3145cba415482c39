#pragma once
// The engine's own temporary folder: the only place whose files the engine ever deletes.

#include "JuceHeader.h"

/**
    Files the engine makes for itself (the reference video's sound extracted for playback, the
    intermediate files of a render) live in a folder of its own inside the user's private
    temporary folder. The engine deletes a file only when it lies directly in that folder: a
    track's name, or a path that someone else wrote into a session, never makes it delete
    anything else.
*/
class CEngineTemporaryFiles
{
public:
    /** The folder, made when missing; an invalid File when the private temporary folder is unusable. */
    static juce::File folder();
    /** A new, unused file in the folder named by a new UUID with the extension (".wav"). */
    static juce::File newFile(const juce::String& extension);
    /**
        Whether the file is a plain file (not a symbolic link) whose folder, with every link
        resolved, is the engine's folder.
    */
    static bool isEngineFile(const juce::File& file);
    /** Deletes the file when isEngineFile; true when it was deleted. */
    static bool deleteEngineFile(const juce::File& file);
};
