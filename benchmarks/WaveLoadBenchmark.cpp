// Time of the waveform loader against `sox FILE -n stat` on the same file: a 5-minute stereo
// 48 kHz 16-bit WAV file, which both read once from start to end. The loader's timing is its
// work on one source (the file opened, then read into its overview), taken on the calling
// thread so that the idle scheduling class of the loader thread does not measure the machine's
// load instead. Then ours (this program's one-overview child) and sox run as whole processes
// pinned to one core (TW_BENCH_CORE), alternately: medians of TW_BENCH_RUNS runs (default 9).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "ProcessTiming.h"
#include "platform/process/Process.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SWaveLoadingThrd.h"
#include "support/AudioFixture.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr long kFrames = 5 * 60 * 48000;

const std::string& Folder()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("tw-bench-waveload-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

/** Chords that change every two seconds under a slow swell, with a little noise. */
float Music(long frame, int channel)
{
    static const std::vector<float> noise = [] {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> spread(-0.02f, 0.02f);
        std::vector<float> values(1 << 16);
        for (float& v : values)
            v = spread(random);
        return values;
    }();
    const double t = static_cast<double>(frame) / kRate;
    const double root = 110.0 * std::pow(2.0, static_cast<double>((frame / 96000) % 5) / 12.0);
    double s = 0.0;
    for (const double partial : {1.0, 1.5, 2.0})
        s += std::sin(2.0 * juce::MathConstants<double>::pi * root * partial * t + channel * 0.3) / (partial * 3.0);
    return static_cast<float>(s * (0.6 + 0.4 * std::sin(t * 0.5))) + noise[(frame + channel * 977) & 0xffff];
}

const std::string& Source()
{
    static const std::string path = [] {
        const std::string file = Folder() + "/five-minutes.wav";
        WriteAudioFile(file, AudioFileKind::Wav, kRate, 2, kFrames, Music);
        return file;
    }();
    return path;
}

/** The loader's work on one source: the file opened, then read into its overview. */
bool LoadOnce(const std::string& path, size_t* frames = nullptr)
{
    const std::atomic<bool> running{true};
    SSoundFile file;
    if (file.Open(SFileSpec::FromNativePath(path)) != 0 || !SWaveLoadingThrd::LoadOverview(file, running))
        return false;
    if (frames != nullptr)
        *frames = file.GetOverview().GetChannel1Frames().size();
    return true;
}

void BM_WaveLoader(benchmark::State& state)
{
    size_t frames = 0;
    for (auto _ : state)
        if (!LoadOnce(Source(), &frames))
        {
            state.SkipWithError("the overview did not load");
            break;
        }
    state.counters["overview_frames"] = static_cast<double>(frames);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(Source())));
}

void BM_SoxStat(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string output;
        std::string errors;
        // sox writes its statistics to the error stream.
        if (!platform::RunProgram("/usr/bin/sox", {Source(), "-n", "stat"}, &output, &errors) ||
            errors.find("RMS") == std::string::npos)
        {
            state.SkipWithError("sox did not run");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(Source())));
}
} // namespace

BENCHMARK(BM_WaveLoader)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SoxStat)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    // The measured child: one overview, nothing else.
    if (argc == 3 && std::string(argv[1]) == "--once")
        return LoadOnce(argv[2]) ? 0 : 1;

    benchmark::Initialize(&argc, argv);
    Source();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Both as whole processes on one core.
    const int runs = bench::BenchRuns(9);
    bench::PrintComparisonHeader("overview of a 5-minute stereo 48 kHz WAV (peer: sox FILE -n stat)", runs);
    bench::CompareProcesses("5 min", {bench::SelfPath(), "--once", Source()}, {"/usr/bin/sox", Source(), "-n", "stat"}, runs);
    std::filesystem::remove_all(Folder());
    return 0;
}
