#pragma once
// Sound files whose chunks claim more bytes than the file holds, read with lengths that fit.

#include <memory>
#include <utility>
#include <vector>

#include "JuceHeader.h"

/**
    A stream over a RIFF (WAVE, "RIFF" or "RF64") or IFF (AIFF, "FORM") file in which no chunk
    other than the sound data claims more bytes than the file holds after its header: such a
    length reads as the bytes that remain (less a byte where a pad byte would follow). The
    toolkit's readers set memory aside for some chunks (broadcast, sampler, instrument and cue
    chunks) by their declared length before they read them, so a damaged file of a few bytes
    that declares gigabytes would have them set that much aside, and fail where it cannot be
    had; and they look for the sub-chunks of a list until its declared end, which never comes
    when it lies beyond the file. Every other byte reads as it stands; the file on disk is
    never changed.
*/
class CBoundedChunkStream : public juce::InputStream
{
public:
    /**
        The stream wrapped when it reads as a RIFF or IFF file with a chunk to bound (its
        position put back to 0), else the stream itself; null when its format chunk ("fmt ",
        "COMM") declares more than maxChannels channels, which the toolkit's readers would set
        up channel by channel before anyone could refuse the file.
    */
    static std::unique_ptr<juce::InputStream> wrap(std::unique_ptr<juce::InputStream> source, unsigned maxChannels);

    juce::int64 getTotalLength() override { return m_source->getTotalLength(); }
    bool isExhausted() override { return m_source->isExhausted(); }
    int read(void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return m_source->getPosition(); }
    bool setPosition(juce::int64 position) override { return m_source->setPosition(position); }

private:
    /** A chunk length to read otherwise: its offset in the file and its four bytes as read. */
    struct Patch
    {
        juce::int64 offset;
        char bytes[4];
    };

    CBoundedChunkStream(std::unique_ptr<juce::InputStream> source, std::vector<Patch> patches)
        : m_source(std::move(source)), m_patches(std::move(patches))
    {
    }

    std::unique_ptr<juce::InputStream> m_source;
    std::vector<Patch> m_patches; ///< in file order
};
