/*
 * Checks that a path names a regular file before opening it, then has the shared format lookup
 * build a reader whose header values are copied out; the reader is dropped on return, so nothing
 * stays open.
 */
#include "engine/reading/CAudioFileProbe.h"

#include <sys/stat.h>

#include <memory>

#include "engine/reading/CSoundEngineUtil.h"

bool CAudioFileProbe::isRegularFile(const juce::File& file)
{
    if (file == juce::File())
        return false;
    struct stat info {};
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

bool CAudioFileProbe::canReadAudioFile(const SFileSpec& file, unsigned long& rate, unsigned long long& length,
                                       unsigned short& channels, unsigned short& /*bitsUnused*/, int& error)
{
    // On failure only error is written; rate, length and channels keep whatever the caller had in
    // them.
    error = 0;
    const juce::File path = file.IsValid() ? file.GetJuceFile() : juce::File();
    if (path == juce::File() || !isRegularFile(path))
    {
        error = 2;
        return false;
    }
    std::unique_ptr<juce::InputStream> stream = path.createInputStream();
    if (stream == nullptr)
    {
        error = 1;
        return false;
    }
    // Every registered format is asked, whatever the extension: library files carry their own.
    const std::unique_ptr<juce::AudioFormatReader> reader = CSoundEngineUtil::createReaderFor(std::move(stream));
    if (reader == nullptr)
    {
        error = 1;
        return false;
    }
    rate = static_cast<unsigned long>(reader->sampleRate);
    // A negative length would wrap to a huge unsigned value, so it becomes 0 and the file still
    // counts as readable.
    length = reader->lengthInSamples > 0 ? static_cast<unsigned long long>(reader->lengthInSamples) : 0;
    channels = static_cast<unsigned short>(reader->numChannels);
    return true;
}
