#pragma once
// Soundtracks for the encoder and muxer tests: level steps that an envelope recognises after
// lossy encoding.

#include <cmath>
#include <string>

#include "engine/video/VideoFixture.h"
#include "support/AudioFixture.h"

/**
    A tone whose level steps every half second through four values; the left channel's steps
    rise, the right's fall, so a swapped or lost channel shows in the envelope.
*/
inline AudioSignal StepSignal(double rate)
{
    return [rate](long frame, int channel) {
        const long step = static_cast<long>(frame / (rate / 2.0)) % 4;
        const double level = 0.1 + 0.25 * static_cast<double>(channel == 0 ? step : 3 - step);
        return static_cast<float>(level * std::sin(2.0 * 3.14159265358979 * 330.0 * frame / rate));
    };
}

/** Writes seconds of the step signal as 16-bit WAV; the path. */
inline std::string WriteSoundtrack(const std::string& path, double seconds, double rate = 48000.0, int channels = 2)
{
    WriteAudioFile(path, AudioFileKind::Wav, rate, channels, static_cast<long>(seconds * rate), StepSignal(rate));
    return path;
}

/** The correlation of one channel's envelope in a file with the step signal's, in 0.1 s windows. */
inline double StepCorrelation(const std::string& path, int channel, double seconds)
{
    const std::vector<float> decoded = DecodeAudio(path, 48000, 2);
    std::vector<float> expected(static_cast<size_t>(seconds * 48000) * 2);
    const AudioSignal signal = StepSignal(48000.0);
    for (size_t k = 0; k < expected.size() / 2; ++k)
        for (int c = 0; c < 2; ++c)
            expected[2 * k + static_cast<size_t>(c)] = signal(static_cast<long>(k), c);
    return Correlation(Envelope(decoded, 2, channel, 4800), Envelope(expected, 2, channel, 4800));
}
