/*
 * Decides what the open and save panels offer, mostly from a file's extension and, for two
 * filters, from its volume or write access. One extension table feeds both the yes-or-no test and
 * the wildcard string, so the two agree. The audio and movie filters run their checks in order and
 * the first that decides wins: folders, then the short lists of preflightType, then the table.
 * Nothing here reads a file's content.
 */
#include "ui/dialogs/MFileChooserUtils.h"

#include <unistd.h>

#include "foundation/volumes/SVolume.h"

namespace
{
// The containers and sound formats the media framework reads (FFmpeg's demuxers for sound and
// video); picture formats are left out on purpose.
const char* const kMediaExtensions[] = {
    "aif", "aiff", "aifc", "wav",  "wave", "bwf",  "w64", "rf64", "caf", "au",   "snd",  "mp3",  "mp2", "mpa",
    "m4a", "m4b",  "m4r",  "aac",  "adts", "ac3",  "eac3", "amr", "flac", "ogg", "oga",  "opus", "spx", "wma",
    "wv",  "ape",  "mka",  "mov",  "qt",   "mp4",  "m4v",  "3gp", "3g2", "avi",  "mkv",  "webm", "mpg", "mpeg",
    "m1v", "m2v",  "vob",  "ts",   "mts",  "m2ts", "mxf",  "dv",  "flv", "wmv",  "asf",  "ogv"};

// Lower case, since isAudioOpenable and preflightType compare exactly with lower-case names.
juce::String ExtensionOf(const SFileSpec& file)
{
    return file.GetFileNameExtension().GetJuceString().toLowerCase();
}

/** A folder, or a link to one. */
bool IsFolderOrFolderAlias(const SFileSpec& item)
{
    return item.GetJuceFile().isDirectory();
}
} // namespace

bool MFileChooserUtils::isAudioOpenable(const SFileSpec& file)
{
    const juce::String extension = ExtensionOf(file);
    if (extension.isEmpty())
        return false;
    for (const char* known : kMediaExtensions)
        if (extension == known)
            return true;
    return false;
}

bool MFileChooserUtils::isMovieOpenable(const SFileSpec& file)
{
    return isAudioOpenable(file);
}

bool MFileChooserUtils::preflightType(const SFileSpec& file, bool& canUse)
{
    const juce::String extension = ExtensionOf(file);
    static const juce::StringArray usable{"aif", "aiff", "aifc", "wav", "wave"};
    static const juce::StringArray unusable{"doc", "pdf", "seq", "text", "txt"};
    if (usable.contains(extension))
    {
        canUse = true;
        return true;
    }
    if (unusable.contains(extension))
    {
        canUse = false;
        return true;
    }
    // canUse is left as it was here, so a caller must look at the returned value first.
    return false;
}

juce::String MFileChooserUtils::PatternsOf(const juce::StringArray& extensions)
{
    juce::StringArray patterns;
    for (const juce::String& extension : extensions)
    {
        // The exact comparison keeps both spellings but drops repeats: "wav" and "WAV" together
        // give "*.wav;*.WAV".
        patterns.addIfNotAlreadyThere("*." + extension.toLowerCase());
        patterns.addIfNotAlreadyThere("*." + extension.toUpperCase());
    }
    return patterns.isEmpty() ? juce::String("*") : patterns.joinIntoString(";");
}

juce::String MFileChooserUtils::MediaPatterns()
{
    juce::StringArray extensions;
    for (const char* known : kMediaExtensions)
        extensions.add(known);
    return PatternsOf(extensions);
}

bool MFileChooserUtils::HasExtension(const SFileSpec& item, const juce::StringArray& extensions)
{
    const juce::String extension = ExtensionOf(item);
    return extension.isNotEmpty() && extensions.contains(extension, true);
}

bool MFileChooserUtils::AudioChooserShows(const SFileSpec& item, bool onAudioCD)
{
    // Folders pass before their name is looked at, so one called "notes.txt" still shows.
    if (onAudioCD || IsFolderOrFolderAlias(item))
        return true;
    bool canUse = false;
    // "song.wav" ends here with true and "song.txt" with false; "song.mp3" is on neither list and
    // goes on to the tests below.
    if (preflightType(item, canUse))
        return canUse;
    if (HasExtension(item, {"twup", "twdl"}))
        return true; // packages, which the importing caller installs
    return isAudioOpenable(item);
}

bool MFileChooserUtils::MovieChooserShows(const SFileSpec& item)
{
    if (IsFolderOrFolderAlias(item))
        return true;
    bool canUse = false;
    if (preflightType(item, canUse))
        return canUse;
    return isMovieOpenable(item);
}

bool MFileChooserUtils::NoNetworkAssetsShows(const SFileSpec& item)
{
    // Existence is tested first, so no volume is looked up for a missing item.
    return item.Exists() && !SVolume(item).IsNetwork();
}

bool MFileChooserUtils::SaveFolderIsValid(const SFileSpec& folder)
{
    bool softwareLocked = false;
    bool hardwareLocked = false;
    SVolume(folder).GetReadOnly(&softwareLocked, &hardwareLocked);
    if (softwareLocked || hardwareLocked || folder.IsLocked())
        return false;
    // Without the Mac's locks, a folder the user may not write to is refused the same way.
    const std::string path = folder.GetNativePath();
    // access() judges by the real user ID and also fails when the path does not exist.
    return !path.empty() && access(path.c_str(), W_OK) == 0;
}
