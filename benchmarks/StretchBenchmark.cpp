// Time of the stretch renderer against the soundstretch command on the same file and settings:
// a 60 s stereo 44.1 kHz WAV file at tempo ratio 1.25 and pitch -2 semitones. A third timing
// runs SoundTouch alone on the samples in memory, so the renderer's own share (reading,
// segmenting, writing) shows as the difference. Then ours (this program's one-stretch child)
// and the command run as whole processes pinned to one core (TW_BENCH_CORE), alternately:
// medians of TW_BENCH_RUNS runs (default 5), with peak memory.
#include <benchmark/benchmark.h>
#include <soundtouch/SoundTouch.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "ProcessTiming.h"
#include "assembly/sound/SSoundStretch.h"
#include "platform/Process.h"
#include "support/AudioFixture.h"

namespace
{
constexpr double kRate = 44100.0;
constexpr long kFrames = 60 * 44100;

/** A folder holding the 60 s source, made once for the whole run. */
const std::string& Folder()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("tw-bench-stretch-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

/** Chords of a few partials that change every two seconds, with a little noise: music-like material. */
float Music(long frame, int channel)
{
    static std::vector<float> noise = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> spread(-0.02f, 0.02f);
        std::vector<float> values(1 << 16);
        for (float& v : values)
            v = spread(random);
        return values;
    }();
    const double t = static_cast<double>(frame) / kRate;
    const double root = 110.0 * std::pow(2.0, static_cast<double>((frame / 88200) % 5) / 12.0);
    double s = 0.0;
    for (const double partial : {1.0, 1.25, 1.5, 2.0, 3.0})
        s += std::sin(2.0 * juce::MathConstants<double>::pi * root * partial * t + channel * 0.3) / (partial * 4.0);
    return static_cast<float>(s * (0.6 + 0.4 * std::sin(t * 3.0))) + noise[(frame + channel * 977) & 0xffff];
}

const std::string& Source()
{
    static const std::string path = [] {
        const std::string file = Folder() + "/source.wav";
        WriteAudioFile(file, AudioFileKind::Wav, kRate, 2, kFrames, Music);
        return file;
    }();
    return path;
}

/** One stretch of the source into target, as the program renders a copy. */
bool StretchOnce(const std::string& source, const std::string& target)
{
    SSoundStretch stretch;
    stretch.SetSource(SFileSpec::FromNativePath(source));
    stretch.SetTarget(SFileSpec::FromNativePath(target));
    stretch.SetTempoRatio(1.25f);
    stretch.SetPitchShift(-2);
    return stretch.Stretch(nullptr, true);
}

void BM_SSoundStretch(benchmark::State& state)
{
    const std::string target = Folder() + "/ours.wav";
    for (auto _ : state)
        if (!StretchOnce(Source(), target))
            state.SkipWithError("the render failed");
}

void BM_SoundstretchCommand(benchmark::State& state)
{
    const std::string target = Folder() + "/command.wav";
    for (auto _ : state)
    {
        std::string output;
        std::string errors;
        if (!platform::RunProgram("/usr/bin/soundstretch", {Source(), target, "-tempo=25", "-pitch=-2"}, &output, &errors)
            || !std::filesystem::exists(target))
            state.SkipWithError("soundstretch did not run");
    }
}

void BM_SoundTouchAlone(benchmark::State& state)
{
    std::vector<float> interleaved(2 * static_cast<size_t>(kFrames));
    for (long k = 0; k < kFrames; ++k)
        for (int c = 0; c < 2; ++c)
            interleaved[2 * static_cast<size_t>(k) + static_cast<size_t>(c)] = Music(k, c);
    std::vector<float> out(2 * 1024);
    for (auto _ : state)
    {
        soundtouch::SoundTouch touch;
        touch.setSampleRate(static_cast<unsigned>(kRate));
        touch.setChannels(2);
        touch.setTempo(1.25);
        touch.setPitchSemiTones(-2);
        long produced = 0;
        for (long at = 0; at < kFrames; at += 4410)
        {
            const long n = std::min(4410L, kFrames - at);
            touch.putSamples(interleaved.data() + 2 * at, static_cast<unsigned>(n));
            if (at + n >= kFrames)
                touch.flush();
            while (const unsigned got = touch.receiveSamples(out.data(), 1024))
                produced += got;
        }
        benchmark::DoNotOptimize(produced);
    }
}
} // namespace

BENCHMARK(BM_SSoundStretch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SoundstretchCommand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SoundTouchAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // The measured child: one stretch, nothing else.
    if (argc == 4 && std::string(argv[1]) == "--once")
        return StretchOnce(argv[2], argv[3]) ? 0 : 1;

    benchmark::Initialize(&argc, argv);
    Source();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Both as whole processes on one core: our renderer's process against the command's.
    const int runs = bench::BenchRuns(5);
    bench::PrintComparisonHeader("stretch of 60 s stereo 44.1 kHz, tempo 1.25, pitch -2 (peer: soundstretch)", runs);
    bench::CompareProcesses("60 s", {bench::SelfPath(), "--once", Source(), Folder() + "/ours-process.wav"},
                            {"/usr/bin/soundstretch", Source(), Folder() + "/command-process.wav", "-tempo=25", "-pitch=-2"},
                            runs);
    std::filesystem::remove_all(Folder());
    return 0;
}
