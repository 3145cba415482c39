/*
 * Builds a complete 16-bit WAV image in memory, optionally swaps its opening tag, and only then
 * touches the disk. The single-channel form wraps its samples and passes them on, taking the
 * library tag by default. A failed step sets the error text and returns false, so the commit is
 * reached only after the temporary file was written without an error.
 */
#include "demo_library/SDemoSoundFile.h"

#include <cstring>
#include <memory>

#include "JuceHeader.h"
#include "foundation/files/SReplacementFile.h"

bool SDemoSoundFile::Write(const SFileSpec& file, const std::vector<float>& samples, int sampleRate, SString& error)
{
    return Write(file, std::vector<std::vector<float>>{samples}, sampleRate, error);
}

bool SDemoSoundFile::Write(const SFileSpec& file, const std::vector<std::vector<float>>& channels, int sampleRate,
                           SString& error, bool library)
{
    if (channels.empty())
    {
        error = u"there are no samples";
        return false;
    }
    // The first channel sets the length: shorter ones end in the cleared buffer's silence, longer
    // ones are cut.
    const int frames = static_cast<int>(channels.front().size());
    juce::MemoryBlock data;
    {
        juce::WavAudioFormat wav;
        // The writer owns the stream once it exists; if none is made, ownership stays here, hence
        // the delete below.
        auto* stream = new juce::MemoryOutputStream(data, false);
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
            stream, sampleRate, static_cast<unsigned int>(channels.size()), 16, juce::StringPairArray(), 0));
        if (writer == nullptr)
        {
            delete stream;
            error = u"the WAV writer cannot be made";
            return false;
        }
        juce::AudioBuffer<float> buffer(static_cast<int>(channels.size()), frames);
        buffer.clear();
        for (size_t c = 0; c < channels.size(); ++c)
            for (int i = 0; i < frames && i < static_cast<int>(channels[c].size()); ++i)
                buffer.setSample(static_cast<int>(c), i,
                                 juce::jlimit(-1.0f, 1.0f, channels[c][static_cast<size_t>(i)]));
        if (!writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()))
        {
            error = u"the samples cannot be written";
            return false;
        }
    }
    // The block above has to end first: destroying the writer and its stream completes the header
    // and the memory block.
    if (data.getSize() < 4 || std::memcmp(data.getData(), "RIFF", 4) != 0)
    {
        error = u"the WAV writer gave no RIFF file";
        return false;
    }
    if (library)
        std::memcpy(data.getData(), kMagic, 4);

    SReplacementFile replacement(file);
    if (!replacement.GetTemporary().IsValid())
    {
        error = u"no temporary file can be made beside it";
        return false;
    }
    {
        // The stream has its own block so that the file is closed before the commit.
        juce::FileOutputStream out(replacement.GetTemporary().GetJuceFile());
        if (!out.openedOk() || !out.write(data.getData(), data.getSize()) || (out.flush(), out.getStatus().failed()))
        {
            error = SString(u"it cannot be written: ") + SString(out.getStatus().getErrorMessage());
            return false;
        }
    }
    if (replacement.Commit() != 0)
    {
        error = u"it cannot be put in place";
        return false;
    }
    return true;
}
