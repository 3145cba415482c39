// The offline render of a session like a project's: groups of 3 layers, each layer a 60 s
// file played as four 15 s blocks with 1 ms smoothing fades, a fade-in and fade-out, and a mix
// automation curve per layer, rendered to a 16-bit stereo WAV at 48 kHz. Two kinds of layer
// files: stereo 48 kHz (as the full demo library's), and mono 22.05 kHz (the quick demo's
// rate, which the render converts). Each at 8 and 32 groups, against `sox -m` mixing the same
// files into a 48 kHz stereo 16-bit WAV. Every program runs as its own process pinned to one
// core (`taskset`, TW_BENCH_CORE, default 0) under `/usr/bin/time -v`: wall time is measured
// around the process, processor time and peak memory read from time; medians of
// TW_BENCH_RUNS runs (default 5), alternately. The ratio is of the wall times, and of the
// processor times beside it (steadier on a loaded machine). TW_BENCH_GROUPS=8 (or 32)
// measures one size only.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "ProcessTiming.h"
#include "engine/mixer/CMixer.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/render/CAudioRenderInfo.h"
#include "engine/session/CAudioSession.h"
#include "support/AudioFixture.h"

namespace
{
namespace fs = std::filesystem;
constexpr int kSessionRate = 48000;
constexpr int kLayers = 3;
constexpr int kSeconds = 60;
constexpr int kBlocks = 4;

/** The layer files of one kind. */
struct FileKind
{
    double rate;
    int channels;
    const char* name;
};
constexpr FileKind kKinds[] = {{48000.0, 2, "stereo 48 kHz"}, {22050.0, 1, "mono 22.05 kHz"}};

std::string FilePath(const std::string& folder, int k)
{
    return folder + "/layer" + std::to_string(k) + ".wav";
}

/** The layer files: a tone of its own and a little noise each. */
bool MakeFiles(const std::string& folder, const FileKind& kind, int count)
{
    fs::create_directories(folder);
    for (int k = 0; k < count; ++k)
    {
        const double frequency = 110.0 * (1.0 + 0.25 * k);
        uint32_t state = 0x9E3779B9u + static_cast<uint32_t>(k);
        const bool ok = WriteAudioFile(FilePath(folder, k), AudioFileKind::Wav, kind.rate, kind.channels,
                                       static_cast<long>(kSeconds * kind.rate), [&](long frame, int channel) {
                                           state ^= state << 13;
                                           state ^= state >> 17;
                                           state ^= state << 5;
                                           const double noise = static_cast<double>(state) / 4294967296.0 - 0.5;
                                           return static_cast<float>(
                                               0.03 * std::sin(2.0 * M_PI * frequency * (1 + channel) * frame / kind.rate) +
                                               0.004 * noise);
                                       });
        if (!ok)
            return false;
    }
    return true;
}

/** The session: each layer's file as four blocks, with fades and a mix curve. */
std::unique_ptr<CAudioSession> MakeSession(const std::string& folder, int groups, double fileRate)
{
    auto session = std::make_unique<CAudioSession>();
    int error = 0;
    session->setSampleRate(kSessionRate, error);
    const juce::uint64 blockFrames = static_cast<juce::uint64>(kSeconds / kBlocks) * kSessionRate;
    const auto fileBlock = static_cast<juce::uint64>(kSeconds / kBlocks * fileRate);
    for (int g = 0; g < groups; ++g)
    {
        CAudioGroupTrack* group = session->createGroupTrack(nullptr);
        for (int l = 0; l < kLayers; ++l)
        {
            CAudioTrack* layer = group->createTrack(nullptr);
            const juce::String path = juce::String::fromUTF8(FilePath(folder, g * kLayers + l).c_str());
            for (int b = 0; b < kBlocks; ++b)
            {
                auto region = std::make_unique<CAudioRegion>(session.get());
                region->setSampleRate(kSessionRate, error);
                if (!region->setFilepath(path, error))
                    return nullptr;
                region->setTrackStart(blockFrames * static_cast<juce::uint64>(b));
                region->setFileStart(fileBlock * static_cast<juce::uint64>((b * 3) % kBlocks));
                region->setLen(fileBlock);
                region->setFadeInLen(b == 0 ? kSessionRate : 48);
                region->setFadeOutLen(b == kBlocks - 1 ? kSessionRate : 48);
                layer->addRegion(std::move(region));
            }
            layer->setNumChannels();
            // A mix: full, a change of preset at 20 s over 2 s, another at 40 s.
            CGainCurve& mix = layer->volumeCurve();
            mix.addPoint(0, 1.0f);
            mix.addPoint(18 * kSessionRate, 1.0f);
            mix.addPoint(20 * kSessionRate, l == 2 ? 0.0f : 0.8f);
            mix.addPoint(38 * kSessionRate, l == 2 ? 0.0f : 0.8f);
            mix.addPoint(40 * kSessionRate, 1.0f);
        }
        group->setNumChannels();
    }
    return session;
}

/** The measured child: one render of the session into out. */
int RenderOnce(const std::string& folder, const std::string& out, int groups, double fileRate)
{
    CSoundEngineUtil::startApp();
    auto session = MakeSession(folder, groups, fileRate);
    if (session == nullptr)
        return 2;
    int result = 1;
    {
        CMixer mixer;
        mixer.init(false);
        int error = 0;
        mixer.setSession(session.get(), error); // no device: the session is still the mixer's
        CAudioRenderInfo request;
        request.setDestination(juce::String::fromUTF8(out.c_str()));
        request.setStartPosition(0);
        request.setStopPosition(static_cast<std::uint64_t>(kSeconds) * kSessionRate);
        request.setBitDepth(16, false);
        if (mixer.renderAudio(request, error))
        {
            while (mixer.isRendering())
                mixer.waitForRender(1000);
            result = mixer.renderResult(error) ? 0 : 1;
            if (result != 0)
                std::fprintf(stderr, "render failed: %d\n", error);
        }
        mixer.closeSession(true);
    }
    session.reset();
    CSoundEngineUtil::closeApp();
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--render")
        return RenderOnce(argv[2], argv[3], std::atoi(argv[4]), std::atof(argv[5]));

    std::vector<int> sizes{8, 32};
    if (const char* only = std::getenv("TW_BENCH_GROUPS"))
        sizes = {std::max(1, std::atoi(only))};
    const int runs = bench::BenchRuns(5);
    const int most = *std::max_element(sizes.begin(), sizes.end());
    const std::string self = bench::SelfPath();
    const std::string root = (fs::temp_directory_path() / ("tw-bench-render-" + std::to_string(getpid()))).string();
    const bool keep = std::getenv("TW_BENCH_KEEP") != nullptr;

    std::printf("offline render of 60 s, groups x 3 layers, to a 48 kHz stereo 16-bit WAV, against sox -m of the same\n"
                "files to the same format; each program its own process on core %d, medians of %d runs\n\n",
                bench::BenchCore(), runs);
    std::printf("%-16s %6s | %9s %9s %9s | %9s %9s %9s | %8s %8s\n", "layer files", "groups", "ours s", "ours cpu",
                "ours MB", "sox s", "sox cpu", "sox MB", "ours/sox", "(cpu)");
    for (const FileKind& kind : kKinds)
    {
        const std::string folder = root + "/" + std::to_string(static_cast<int>(kind.rate)) + "-" + std::to_string(kind.channels);
        if (!MakeFiles(folder, kind, most * kLayers))
        {
            std::fprintf(stderr, "the layer files could not be written\n");
            return 1;
        }
        for (const int groups : sizes)
        {
            std::vector<std::string> sox{"/usr/bin/sox", "-m"};
            for (int k = 0; k < groups * kLayers; ++k)
                sox.push_back(FilePath(folder, k));
            sox.insert(sox.end(), {"-b", "16", "-c", "2", "-r", "48000", folder + "/sox.wav"});
            std::vector<bench::Measure> ours, peer;
            for (int run = 0; run < runs; ++run)
            {
                ours.push_back(bench::RunPinned({self, "--render", folder, folder + "/ours.wav", std::to_string(groups),
                                                 std::to_string(kind.rate)}));
                peer.push_back(bench::RunPinned(sox));
            }
            const bench::Summary a = bench::Summarise(ours);
            const bench::Summary b = bench::Summarise(peer);
            std::printf("%-16s %6d | %9.3f %9.3f %9.1f | %9.3f %9.3f %9.1f | %8.2f %8.2f\n", kind.name, groups, a.seconds,
                        a.cpuSeconds, a.megabytes, b.seconds, b.cpuSeconds, b.megabytes,
                        a.seconds > 0 && b.seconds > 0 ? a.seconds / b.seconds : 0.0,
                        a.cpuSeconds > 0 && b.cpuSeconds > 0 ? a.cpuSeconds / b.cpuSeconds : 0.0);
            std::fflush(stdout);
        }
    }
    // TW_BENCH_KEEP=1 keeps the files, to run a render alone (--render FOLDER OUT GROUPS RATE) under a profiler.
    if (keep)
        std::printf("files kept in %s\n", root.c_str());
    else
    {
        std::error_code error;
        fs::remove_all(root, error);
    }
    return 0;
}
