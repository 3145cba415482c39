// Sound files as the engine opens them: the header probe (CAudioFileProbe) and the session's
// reader (CReaderPool), which read library sound files ("SDTW" where a WAV file has "RIFF")
// through CSdtwInputStream and every other file through the toolkit's formats, whatever the
// extension. The samples are read at the start, in the middle and across the end.
//
// A library sound file must read exactly as the WAV file it stands for: every input that opens
// with either magic is also written with the other, and both must give the same header and the
// same samples.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzText.h"
#include "engine/reading/CAudioFileProbe.h"
#include "engine/reading/CReaderPool.h"
#include "engine/reading/CSdtwInputStream.h"

namespace
{
/** Frames read at each place. */
constexpr int kFrames = 4096;
/** Channels read at most. */
constexpr int kChannels = 8;

/** What the engine makes of one file: the probe's answer and samples at three places. */
struct Reading
{
    bool probed = false;
    unsigned long rate = 0;
    unsigned long long length = 0;
    unsigned short channels = 0;
    bool opened = false;
    std::vector<float> samples;
};

Reading Read(const std::filesystem::path& path)
{
    Reading reading;
    unsigned short bits = 0;
    int error = 0;
    reading.probed = CAudioFileProbe::canReadAudioFile(SFileSpec(fuzz::Utf8(path.string())), reading.rate,
                                                       reading.length, reading.channels, bits, error);
    CReaderPool pool;
    CReaderFile* file = pool.createReaderFor(juce::String::fromUTF8(path.c_str()));
    reading.opened = file != nullptr;
    if (file == nullptr)
        return reading;
    juce::AudioFormatReader& reader = *file->reader();
    const int channels = static_cast<int>(std::min<unsigned>(reader.numChannels, kChannels));
    if (channels <= 0)
        return reading;
    juce::AudioBuffer<float> buffer(channels, kFrames);
    const juce::int64 length = reader.lengthInSamples;
    for (const juce::int64 at : {juce::int64(0), length / 2, length - kFrames / 2})
    {
        buffer.clear();
        reader.read(&buffer, 0, kFrames, at, true, true);
        for (int c = 0; c < channels; ++c)
            reading.samples.insert(reading.samples.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + kFrames);
    }
    return reading;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::filesystem::path path = fuzz::WriteScratchFile("cue.wav", data, size);
    const Reading reading = Read(path);

    static constexpr char kRiff[4] = {'R', 'I', 'F', 'F'};
    const bool library = size >= 4 && std::memcmp(data, CSdtwInputStream::kMagic, 4) == 0;
    const bool wave = size >= 4 && std::memcmp(data, kRiff, 4) == 0;
    if (library || wave)
    {
        std::vector<uint8_t> other(data, data + size);
        std::memcpy(other.data(), library ? kRiff : CSdtwInputStream::kMagic, 4);
        const Reading twin = Read(fuzz::WriteScratchFile("twin.wav", other.data(), other.size()));
        // NaN samples compare unequal to themselves: compare the bytes.
        const bool same = twin.probed == reading.probed && twin.rate == reading.rate &&
                          twin.length == reading.length && twin.channels == reading.channels &&
                          twin.opened == reading.opened && twin.samples.size() == reading.samples.size() &&
                          (reading.samples.empty() ||
                           std::memcmp(twin.samples.data(), reading.samples.data(),
                                       reading.samples.size() * sizeof(float)) == 0);
        if (!same)
            std::abort(); // a library sound file reads otherwise than its WAV file
    }
    return 0;
}
