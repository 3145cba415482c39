// Reading a session block by block, as the reader thread does during playback: 8 group tracks
// of 3 layers, one 60 s stereo region per layer, half of the layers 44.1 kHz files converted
// into the 48 kHz session, the other half 48 kHz files read directly. Reported as session
// frames per second and as the ratio to real time (60 s of audio ÷ the time to read it). A
// second timing runs the same session through the reader thread into four rings drained by a
// consumer, as the mixer drains them. Rates are by wall-clock time.
//
// Then playback stays light: 8 stereo 48 kHz tracks played for 10 s through the mixer on a
// Virtual device that calls back at real time, as its own process pinned to one core
// (TW_BENCH_CORE); its processor time (user + system, /usr/bin/time) over the 10 s is the
// share of a core that playback takes, median of TW_BENCH_RUNS runs (default 3).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "JuceHeader.h"
#include "ProcessTiming.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/mixer/CMixer.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/session/CAudioSession.h"
#include "engine/threads/CSessionFileReadThread.h"
#include "support/AudioFixture.h"

namespace
{
constexpr int kSessionRate = 48000;
constexpr int kGroups = 8;
constexpr int kLayers = 3;
constexpr int kSeconds = 60;
// The reader thread's block with the default device buffer (512) and multiplier (4).
constexpr unsigned kBlock = 2048;

const std::string& Folder()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("tw-bench-engine-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

/** The 24 layer files, made once: every other one at 44.1 kHz. */
const std::vector<std::string>& Files()
{
    static const std::vector<std::string> files = [] {
        std::vector<std::string> made;
        for (int k = 0; k < kGroups * kLayers; ++k)
        {
            const double rate = k % 2 == 0 ? 44100.0 : 48000.0;
            const std::string path = Folder() + "/layer" + std::to_string(k) + ".wav";
            WriteAudioFile(path, AudioFileKind::Wav, rate, 2, static_cast<long>(kSeconds * rate), SineSignal(rate, 110.0 + 20.0 * k, 0.1f));
            made.push_back(path);
        }
        return made;
    }();
    return files;
}

/** The session of 8 groups × 3 layers; false in ok when a file did not open. */
std::unique_ptr<CAudioSession> MakeSession(bool& ok)
{
    auto session = std::make_unique<CAudioSession>();
    int error = 0;
    ok = session->setSampleRate(kSessionRate, error);
    session->setBlockSize(kBlock);
    for (int g = 0; g < kGroups; ++g)
    {
        CAudioGroupTrack* group = session->createGroupTrack(nullptr);
        for (int l = 0; l < kLayers; ++l)
        {
            CAudioTrack* layer = group->createTrack(nullptr);
            auto region = std::make_unique<CAudioRegion>(session.get());
            region->setBlockSize(kBlock);
            region->setSampleRate(kSessionRate, error);
            ok = region->setFilepath(juce::String::fromUTF8(Files()[static_cast<size_t>(g * kLayers + l)].c_str()), error) && ok;
            region->setFadeInLen(480);
            region->setFadeOutLen(480);
            layer->addRegion(std::move(region));
            layer->setNumChannels();
            layer->volumeCurve().addPoint(0, 0.8f);
            layer->volumeCurve().addPoint(static_cast<juce::uint64>(kSeconds) * kSessionRate, 0.6f);
        }
        group->setNumChannels();
        group->setBlockSize(kBlock);
    }
    return session;
}

void Report(benchmark::State& state, juce::uint64 frames)
{
    const double total = static_cast<double>(frames) * static_cast<double>(state.iterations());
    state.counters["frames_per_second"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(total / kSessionRate, benchmark::Counter::kIsRate);
}

void BM_SessionBlocks(benchmark::State& state)
{
    bool ok = false;
    const auto session = MakeSession(ok);
    if (!ok)
    {
        state.SkipWithError("a layer file did not open");
        return;
    }
    const juce::uint64 length = session->numSamples();
    juce::AudioBuffer<float> block(static_cast<int>(session->numChannels()), static_cast<int>(kBlock));
    std::vector<float*> channels(block.getArrayOfWritePointers(), block.getArrayOfWritePointers() + block.getNumChannels());
    for (auto _ : state)
    {
        session->resetPlayback(0);
        for (juce::uint64 pos = 0; pos < length; pos += kBlock)
        {
            long got = 0;
            int error = 0;
            session->readSamples(pos, channels.data(), kBlock, got, error);
        }
        benchmark::DoNotOptimize(block.getReadPointer(0)[0]);
    }
    Report(state, length);
}

void BM_ReaderThreadRings(benchmark::State& state)
{
    bool ok = false;
    const auto session = MakeSession(ok);
    if (!ok)
    {
        state.SkipWithError("a layer file did not open");
        return;
    }
    const juce::uint64 length = session->numSamples();
    const auto channels = static_cast<unsigned short>(session->numChannels());
    std::unique_ptr<RingBuffer<float>> storage[4];
    RingBuffer<float>* rings[4];
    for (int i = 0; i < 4; ++i)
    {
        storage[i] = std::make_unique<RingBuffer<float>>(channels, kBlock);
        rings[i] = storage[i].get();
    }
    std::vector<CAudioSession*> sessions{session.get()};
    juce::WaitableEvent event;
    CSessionFileReadThread reader("SessionFileReadThread", sessions, event, rings, false);
    reader.AllocateBuffers(channels, static_cast<int>(rings[0]->capacity()));
    juce::AudioBuffer<float> block(channels, static_cast<int>(kBlock));
    for (auto _ : state)
    {
        session->resetPlayback(0);
        reader.setCurrentSamplePosition(0, true);
        juce::uint64 consumed = 0;
        for (int i = 0; consumed < length; i = (i + 1) % 4)
        {
            while (rings[i]->available() < rings[i]->capacity() && !rings[i]->isEnd())
                std::this_thread::yield();
            consumed += rings[i]->read(block.getArrayOfWritePointers(), kBlock);
            event.signal();
        }
    }
    Report(state, length);
}
} // namespace

/** The processor time of this process so far, user and system. */
double ProcessSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string PacedFile(const std::string& folder, int t)
{
    return folder + "/paced" + std::to_string(t) + ".wav";
}

/** The 8 tracks' files, two seconds longer than the playback. */
bool MakePacedFiles(const std::string& folder, double seconds)
{
    const long frames = static_cast<long>((seconds + 2.0) * kSessionRate);
    for (int t = 0; t < 8; ++t)
        if (!WriteAudioFile(PacedFile(folder, t), AudioFileKind::Wav, kSessionRate, 2, frames,
                            SineSignal(kSessionRate, 100.0 * (t + 1), 0.1f)))
            return false;
    return true;
}

/** The measured child: 8 tracks played for seconds on a paced Virtual device. */
int PlayPaced(const std::string& folder, double seconds)
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;
    // The engine's settings go to a folder of the benchmark's own, never the user's.
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName, 1);
    CVirtualDeviceConfig device;
    device.name = "Paced";
    device.realTime = true;
    CVirtualAudioIODeviceType::setDevices({device});
    CSoundEngineUtil::startApp();
    int result = 1;
    {
        CAudioSession session;
        int error = 0;
        session.setSampleRate(kSessionRate, error);
        for (int t = 0; t < 8; ++t)
        {
            const std::string path = PacedFile(folder, t);
            CAudioTrack* track = session.createTrack(nullptr);
            auto region = std::make_unique<CAudioRegion>(&session);
            region->setSampleRate(kSessionRate, error);
            if (!region->setFilepath(juce::String::fromUTF8(path.c_str()), error))
                return 2;
            track->addRegion(std::move(region));
            track->setNumChannels();
        }
        CMixer mixer;
        mixer.init(true);
        if (mixer.setSession(&session, error))
        {
            mixer.setStartPosition(0, true);
            mixer.setPlayState(CMixer::playing, false, true);
            const double before = ProcessSeconds();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(static_cast<int>(seconds * 1000.0));
            // The playing alone, without the start of the process and the first fill of the rings.
            std::printf("playing %.4f\n", ProcessSeconds() - before);
            result = mixer.getPosition() > static_cast<juce::int64>(seconds * 0.9 * kSessionRate) ? 0 : 3;
            mixer.setPlayState(CMixer::stopped, false, true);
        }
        mixer.setSession(nullptr, error);
    }
    CDeviceManager::Destroy();
    CSoundEngineUtil::closeApp();
    return result;
}

BENCHMARK(BM_SessionBlocks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReaderThreadRings)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--paced")
        return PlayPaced(argv[2], std::atof(argv[3]));

    benchmark::Initialize(&argc, argv);
    Files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    constexpr double kPacedSeconds = 10.0;
    const int runs = bench::BenchRuns(3);
    std::vector<bench::Measure> paced;
    if (!MakePacedFiles(Folder(), kPacedSeconds))
        std::fprintf(stderr, "the paced tracks could not be written\n");
    for (int run = 0; run < runs; ++run)
        paced.push_back(bench::RunPinned({bench::SelfPath(), "--paced", Folder(), std::to_string(kPacedSeconds)}));
    const bench::Summary summary = bench::Summarise(paced);
    std::vector<double> playing;
    for (const bench::Measure& run : paced)
        if (const auto at = run.output.find("playing "); at != std::string::npos)
            playing.push_back(std::atof(run.output.c_str() + at + 8));
    const double steady = bench::Median(playing);
    std::printf("\nplayback of 8 stereo tracks for %.0f s on a paced Virtual device, as its own process on core %d, "
                "median of %d runs:\n  the process: %.3f s of processor time in %.3f s, %.1f MB peak\n"
                "  the %.0f s of playing: %.3f s of processor time (%.2f %% of a core)\n",
                kPacedSeconds, bench::BenchCore(), runs, summary.cpuSeconds, summary.seconds, summary.megabytes,
                kPacedSeconds, steady, steady >= 0 ? 100.0 * steady / kPacedSeconds : -1.0);
    std::filesystem::remove_all(Folder());
    return 0;
}
