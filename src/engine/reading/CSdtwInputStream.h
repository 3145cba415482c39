#pragma once
// Library sound files are WAV files whose first four bytes read "SDTW" where a WAV file has
// "RIFF". This stream reads such a file as the WAV file it is, without changing it on disk.

#include <memory>

#include "JuceHeader.h"

/** A stream over a library sound file whose first four bytes read "RIFF" instead of "SDTW". */
class CSdtwInputStream : public juce::InputStream
{
public:
    /** The four bytes that open a library sound file. */
    static constexpr char kMagic[4] = {'S', 'D', 'T', 'W'};

    explicit CSdtwInputStream(std::unique_ptr<juce::InputStream> source);

    /** Whether the stream begins with "SDTW"; its position is put back to 0. */
    static bool startsWithMagic(juce::InputStream& stream);

    juce::int64 getTotalLength() override { return m_source->getTotalLength(); }
    bool isExhausted() override { return m_source->isExhausted(); }
    int read(void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return m_source->getPosition(); }
    bool setPosition(juce::int64 position) override { return m_source->setPosition(position); }

private:
    std::unique_ptr<juce::InputStream> m_source;
};
