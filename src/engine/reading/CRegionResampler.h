#pragma once
// Sample-rate conversion of one region's file: per-channel libresample converters fed from
// the file, with a ring of converted frames.

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "engine/threads/RingBuffer.h"

/**
    Converts the samples of an audio file, from a file position on, to another rate.

    Each step reads one input block of the file into per-channel input buffers and hands every
    channel's buffer to its libresample converter. A converter may take less than the whole
    buffer (when its output buffer is full, or while it holds input back for its filter); what
    it left is kept and handed over first in the next step, so no file sample is ever skipped
    and the converted audio neither clicks nor drifts. Converted frames wait in a ring of up to
    four output blocks until they are read.

    The converter is fed the file's samples past the region's end too (zeros past the end of
    the file), so the converted samples right up to the region's end are exact; it is never
    told that its input ended.

    Used by one thread at a time (the reader thread, under the session lock).
*/
class CRegionResampler
{
public:
    /**
        A fresh libresample converter for the quality and factor (both its least and its most
        factor), to be closed with resample_close; null when none could be made. Making one
        designs its filter, which costs far more than a short conversion: a pristine converter
        of each quality and factor is kept and copied instead (the copy shares nothing with it).
        Any thread may ask.
    */
    static void* OpenConverter(int quality, double factor);

    CRegionResampler() = default;
    ~CRegionResampler();
    CRegionResampler(const CRegionResampler&) = delete;
    CRegionResampler& operator=(const CRegionResampler&) = delete;

    /**
        Opens one converter per channel for factor (output rate ÷ input rate), to read the
        reader's file from filePosition on in steps of inputBlock file samples. outputCapacity
        is the room for the output of one step, at least factor × inputBlock when 0 is given
        with a margin for what a converter held back; a smaller room only means more steps.
        The ring holds bufferedSteps such steps. The reader must outlive the converter.
    */
    void open(juce::AudioFormatReader& reader, unsigned channels, double factor, unsigned inputBlock,
              juce::int64 filePosition, int outputCapacity = 0, int bufferedSteps = kBufferedSteps);
    /** Converted steps that wait in the ring unless open is told otherwise. */
    static constexpr int kBufferedSteps = 4;
    /** Closes the converters and frees the buffers. */
    void close();
    bool isOpen() const noexcept { return m_reader != nullptr; }

    /**
        Delivers up to count converted frames into out (one array per channel), first
        converting more of the file while the ring holds fewer than count frames and has room
        for one more step. Returns the number delivered (fewer than count only when the ring
        could not hold count frames; 0 when nothing more can be made).
    */
    long read(float* const* out, long count);
    /** Converts and drops count frames; the number dropped. */
    long skip(long count);

    /** The next file sample the converter reads. */
    juce::int64 fileCursor() const noexcept { return m_fileCursor; }
    double factor() const noexcept { return m_factor; }
    unsigned inputBlock() const noexcept { return m_inputBlock; }
    int outputBlock() const noexcept { return m_outputBlock; }

private:
    // Converts one step into the output buffers; the number of frames made.
    int convertStep();

    juce::AudioFormatReader* m_reader = nullptr;
    unsigned m_channels = 0;
    double m_factor = 1.0;
    unsigned m_inputBlock = 0;
    int m_outputBlock = 0;
    int m_outputCapacity = 0;
    juce::int64 m_fileCursor = 0;
    // Input samples that were read from the file but not yet taken by the converters.
    unsigned m_pending = 0;
    std::vector<std::vector<float>> m_inputBuffers;
    std::vector<std::vector<float>> m_outputBuffers;
    std::vector<float*> m_readPointers;
    std::vector<const float*> m_outputPointers;
    std::vector<float*> m_nowhere; // null destinations: frames read into them are dropped
    std::vector<void*> m_handles;
    std::unique_ptr<RingBuffer<float>> m_converted;
};
