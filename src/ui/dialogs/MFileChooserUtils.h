#pragma once
// What the file panels show: the decision by name whether the media framework opens a file,
// and the filters of the open and save panels.

#include "JuceHeader.h"
#include "foundation/files/SFileSpec.h"

class MFileChooserUtils
{
public:
    /**
        Whether the media framework opens a file of this name as sound or video, judged by its
        extension alone (pictures, which it could also read, do not count).
    */
    static bool isAudioOpenable(const SFileSpec& file);
    /** The same test as isAudioOpenable: a file the media framework opens. */
    static bool isMovieOpenable(const SFileSpec& file);
    /**
        Decides by extension, ignoring case: "aif", "aiff", "aifc", "wav", "wave" can be used;
        "doc", "pdf", "seq", "text", "txt" cannot; for any other extension it does not decide.
        Returns whether it decided, and sets canUse when it did.
    */
    static bool preflightType(const SFileSpec& file, bool& canUse);

    /** The wildcards ("*.wav;*.WAV;…") of every name isAudioOpenable accepts. */
    static juce::String MediaPatterns();
    /** The wildcards of a list of extensions, in lower and upper case; "*" for an empty list. */
    static juce::String PatternsOf(const juce::StringArray& extensions);
    /** Whether the item's extension is one of the list, ignoring case. */
    static bool HasExtension(const SFileSpec& item, const juce::StringArray& extensions);

    // The filters of the panels: whether a panel shows an item, which also lets it be chosen.
    /** The audio panel: items on an audio CD and folders; then the extension's decision;
        then update packages ("twup", "twdl"); then what the media framework opens. */
    static bool AudioChooserShows(const SFileSpec& item, bool onAudioCD);
    /** The movie panel: folders; then the extension's decision; then what the media framework opens. */
    static bool MovieChooserShows(const SFileSpec& item);
    /** Panels that must not offer network volumes: items that exist on a volume that is not one. */
    static bool NoNetworkAssetsShows(const SFileSpec& item);
    /** The save panel of the audio-CD copy: a folder on a volume without a write lock, not locked itself. */
    static bool SaveFolderIsValid(const SFileSpec& folder);
};
