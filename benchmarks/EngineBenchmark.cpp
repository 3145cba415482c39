// Reading a session block by block, as the reader thread does during playback: 8 group tracks
// of 3 layers, one 60 s stereo region per layer, half of the layers 44.1 kHz files converted
// into the 48 kHz session, the other half 48 kHz files read directly. Reported as session
// frames per second and as the ratio to real time (60 s of audio ÷ the time to read it). A
// second timing runs the same session through the reader thread into four rings drained by a
// consumer, as the mixer drains them. Rates are by wall-clock time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "JuceHeader.h"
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

BENCHMARK(BM_SessionBlocks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReaderThreadRings)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
