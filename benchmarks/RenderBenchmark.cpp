// The offline render of a session like a project's: 8 group tracks of 3 layers, each layer a
// 60 s demo-style file (mono, 22.05 kHz, 16-bit) played as four 15 s blocks with 1 ms
// smoothing fades, a fade-in and fade-out, and a mix automation curve per layer, rendered to
// a 16-bit stereo WAV at 48 kHz. Compared with `sox -m` mixing the same 24 files into one WAV,
// once at the files' rate and once converted to 48 kHz stereo as our render delivers it.
// Every program runs as its own process pinned to core 0 (`taskset -c 0`) under
// `/usr/bin/time -v`: wall time is measured around the process, peak memory read from time.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "engine/mixer/CMixer.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/render/CAudioRenderInfo.h"
#include "engine/session/CAudioSession.h"
#include "platform/Process.h"
#include "support/AudioFixture.h"

namespace
{
namespace fs = std::filesystem;
constexpr int kSessionRate = 48000;
// The layer files' rate: 22.05 kHz as the demo's; TW_BENCH_FILE_RATE=48000 shows the render
// without the per-layer rate conversion that bounds it.
const double kFileRate = std::getenv("TW_BENCH_FILE_RATE") != nullptr ? std::atof(std::getenv("TW_BENCH_FILE_RATE")) : 22050.0;
constexpr int kGroups = 8;
constexpr int kLayers = 3;
constexpr int kSeconds = 60;
constexpr int kBlocks = 4;
constexpr int kRuns = 5;

std::string FilePath(const std::string& folder, int k)
{
    return folder + "/layer" + std::to_string(k) + ".wav";
}

/** The 24 layer files: a tone of its own and a little noise each. */
bool MakeFiles(const std::string& folder)
{
    fs::create_directories(folder);
    for (int k = 0; k < kGroups * kLayers; ++k)
    {
        const double frequency = 110.0 * (1.0 + 0.25 * k);
        uint32_t state = 0x9E3779B9u + static_cast<uint32_t>(k);
        const bool ok = WriteAudioFile(FilePath(folder, k), AudioFileKind::Wav, kFileRate, 1,
                                       static_cast<long>(kSeconds * kFileRate), [&](long frame, int) {
                                           state ^= state << 13;
                                           state ^= state >> 17;
                                           state ^= state << 5;
                                           const double noise = static_cast<double>(state) / 4294967296.0 - 0.5;
                                           return static_cast<float>(
                                               0.03 * std::sin(2.0 * M_PI * frequency * frame / kFileRate) + 0.004 * noise);
                                       });
        if (!ok)
            return false;
    }
    return true;
}

/** The session: each layer's file as four blocks, with fades and a mix curve. */
std::unique_ptr<CAudioSession> MakeSession(const std::string& folder)
{
    auto session = std::make_unique<CAudioSession>();
    int error = 0;
    session->setSampleRate(kSessionRate, error);
    const juce::uint64 blockFrames = static_cast<juce::uint64>(kSeconds / kBlocks) * kSessionRate;
    const auto fileBlock = static_cast<juce::uint64>(kSeconds / kBlocks * kFileRate);
    for (int g = 0; g < kGroups; ++g)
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
int RenderOnce(const std::string& folder, const std::string& out)
{
    CSoundEngineUtil::startApp();
    auto session = MakeSession(folder);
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
                mixer.waitForRender(20);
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

struct Measure
{
    double seconds = -1.0;
    double megabytes = -1.0;
};

/** One program run pinned to core 0 under /usr/bin/time -v. */
Measure Run(std::vector<std::string> args)
{
    args.insert(args.begin(), {"-c", "0", "/usr/bin/time", "-v"});
    std::string out, err;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = platform::RunProgram("/usr/bin/taskset", args, &out, &err);
    Measure measure;
    measure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok || err.find("Exit status: 0") == std::string::npos)
    {
        std::fprintf(stderr, "%s failed:\n%s\n", args[4].c_str(), err.c_str());
        measure.seconds = -1.0;
    }
    if (const auto at = err.find("Maximum resident set size (kbytes): "); at != std::string::npos)
        measure.megabytes = std::atof(err.c_str() + at + 36) / 1024.0;
    return measure;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1.0 : values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--render")
        return RenderOnce(argv[2], argv[3]);

    const std::string folder = (fs::temp_directory_path() / ("tw-bench-render-" + std::to_string(getpid()))).string();
    if (!MakeFiles(folder))
    {
        std::fprintf(stderr, "the layer files could not be written\n");
        return 1;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::vector<std::string> files;
    for (int k = 0; k < kGroups * kLayers; ++k)
        files.push_back(FilePath(folder, k));

    std::vector<std::string> soxNative{"/usr/bin/sox", "-m"};
    soxNative.insert(soxNative.end(), files.begin(), files.end());
    std::vector<std::string> soxConverted = soxNative;
    soxNative.insert(soxNative.end(), {"-b", "16", folder + "/sox-native.wav"});
    soxConverted.insert(soxConverted.end(), {"-b", "16", "-c", "2", "-r", "48000", folder + "/sox-48k.wav"});

    std::vector<double> ours, native, converted;
    double oursMb = -1.0, nativeMb = -1.0, convertedMb = -1.0;
    for (int run = 0; run < kRuns; ++run)
    {
        const Measure a = Run({self, "--render", folder, folder + "/ours.wav"});
        const Measure b = Run(soxNative);
        const Measure c = Run(soxConverted);
        ours.push_back(a.seconds);
        native.push_back(b.seconds);
        converted.push_back(c.seconds);
        oursMb = std::max(oursMb, a.megabytes);
        nativeMb = std::max(nativeMb, b.megabytes);
        convertedMb = std::max(convertedMb, c.megabytes);
    }
    const double a = Median(ours), b = Median(native), c = Median(converted);
    std::printf("render of 60 s, 8 groups x 3 layers (24 mono %.0f Hz files), median of %d runs, each on core 0\n",
                kFileRate, kRuns);
    std::printf("%-44s %10s %10s %12s\n", "", "seconds", "peak MB", "sox / ours");
    std::printf("%-44s %10.3f %10.1f %12s\n", "ours: offline render, 48 kHz stereo 16-bit", a, oursMb, "");
    std::printf("%-44s %10.3f %10.1f %12.2f\n", "sox -m, at the files' rate (mono)", b, nativeMb,
                a > 0 ? b / a : 0.0);
    std::printf("%-44s %10.3f %10.1f %12.2f\n", "sox -m, converted to 48 kHz stereo", c, convertedMb, a > 0 ? c / a : 0.0);
    // TW_BENCH_KEEP=1 keeps the files, to run the render alone (--render FOLDER OUT) under a profiler.
    if (std::getenv("TW_BENCH_KEEP") != nullptr)
        std::printf("files kept in %s\n", folder.c_str());
    else
    {
        std::error_code error;
        fs::remove_all(folder, error);
    }
    return 0;
}
