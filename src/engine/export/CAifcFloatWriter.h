#pragma once

#include "JuceHeader.h"

/**
    Writes 32-bit float samples as an AIFC file of compression type "fl32", which the
    toolkit's AIFF writer cannot make: "FVER", "COMM" and "SSND" chunks, big-endian samples
    interleaved by frame. The sizes and the frame count are written when the writer ends.
*/
class CAifcFloatWriter : public juce::AudioFormatWriter
{
public:
    /** Takes ownership of the stream, which must be able to seek back to its start. */
    CAifcFloatWriter(juce::OutputStream* stream, double sampleRate, int numChannels);
    ~CAifcFloatWriter() override;

    /** The samples arrive as float arrays (the writer uses floating-point data). */
    bool write(const int** samples, int numSamples) override;
    bool flush() override;

private:
    void writeHeader();

    juce::int64 m_FramesWritten = 0;
    juce::int64 m_HeaderStart = 0;
    bool m_WriteFailed = false;
    juce::HeapBlock<char> m_Block;
    size_t m_BlockSize = 0;
};
