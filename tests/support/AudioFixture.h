#pragma once
// Short generated audio files for the engine and assembly tests and the benchmarks.

#include <functional>
#include <string>

/** The sample of a channel at a frame; a file's content as a function. */
using AudioSignal = std::function<float(long frame, int channel)>;

/** The file kinds tests write: WAV, AIFF, and library files ("SDTW" in place of "RIFF"). */
enum class AudioFileKind
{
    Wav,
    Aiff,
    Sdtw
};

/** A sine of the frequency per channel (channel c at frequency × (c + 1)) at the amplitude. */
AudioSignal SineSignal(double rate, double frequency, float amplitude = 0.5f);

/**
    Writes frames of the signal at the rate and channel count to path as 16-bit PCM; true when
    the file was written whole.
*/
bool WriteAudioFile(const std::string& path, AudioFileKind kind, double rate, int channels, long frames,
                    const AudioSignal& signal, int bitsPerSample = 16);

/** The first four bytes of a file. */
std::string FileMagic(const std::string& path);
