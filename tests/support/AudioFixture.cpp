/*
 * Generates audio files whose content comes from a function of frame and channel. SineSignal
 * builds such a function, WriteAudioFile samples it in blocks into a JUCE writer, and FileMagic
 * reads back the bytes that open a file. A library file is first written as a WAV and then has its
 * first four bytes replaced.
 */
#include "support/AudioFixture.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "JuceHeader.h"

AudioSignal SineSignal(double rate, double frequency, float amplitude)
{
    // Captures by value, so the signal stays usable after this call returns. With frequency 441,
    // channel 1 runs at 882 Hz.
    return [=](long frame, int channel) {
        return amplitude
            * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * frequency * (channel + 1)
                                          * static_cast<double>(frame) / rate));
    };
}

bool WriteAudioFile(const std::string& path, AudioFileKind kind, double rate, int channels, long frames,
                    const AudioSignal& signal, int bitsPerSample)
{
    const juce::File file(juce::String::fromUTF8(path.c_str()));
    // FileOutputStream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (!stream->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormat> format;
    if (kind == AudioFileKind::Aiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format->createWriterFor(stream.get(), rate, static_cast<unsigned>(channels), bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream only once it was created, so ownership is given up here and not
    // earlier.
    stream.release();

    constexpr long kBlock = 8192;
    juce::AudioBuffer<float> buffer(channels, static_cast<int>(kBlock));
    bool ok = true;
    for (long at = 0; at < frames && ok; at += kBlock)
    {
        // The last block may be short: 10000 frames are written as 8192 and 1808.
        const int n = static_cast<int>(std::min(kBlock, frames - at));
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < n; ++k)
                buffer.setSample(c, k, signal(at + k, c));
        ok = writer->writeFromAudioSampleBuffer(buffer, 0, n);
    }
    writer.reset(); // writes the final header
    if (!ok)
        return false;
    if (kind == AudioFileKind::Sdtw)
    {
        // Opening for both reading and writing keeps the content, so only the first four bytes
        // change.
        std::fstream patch(path, std::ios::in | std::ios::out | std::ios::binary);
        patch.seekp(0);
        patch.write("SDTW", 4);
        ok = static_cast<bool>(patch);
    }
    return ok;
}

std::string FileMagic(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    // A shorter file gives a shorter string, a missing one an empty string.
    return std::string(head, static_cast<size_t>(in.gcount()));
}
