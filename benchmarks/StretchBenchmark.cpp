// Time of the stretch renderer against the soundstretch command on the same file and settings:
// a 60 s stereo 44.1 kHz WAV file at tempo ratio 1.25 and pitch -2 semitones. A third timing
// runs SoundTouch alone on the samples in memory, so the renderer's own share (reading,
// segmenting, writing) shows as the difference. Then ours (this program's one-stretch child)
// and the command run as whole processes pinned to one core (TW_BENCH_CORE), alternately:
// medians of TW_BENCH_RUNS runs (default 5), with peak memory. Last, the Curator's new tempo
// at 0.9 for the full demo's longest cue (its main file and layers rendered, the preview
// rebuilt) against the soundstretch command on the same files, medians of 5 repetitions.
#include <benchmark/benchmark.h>
#include <soundtouch/SoundTouch.h>
#include <unistd.h>

#include <cmath>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "ProcessTiming.h"
#include "assembly/sound/SSoundStretch.h"
#include "curator/controller/SCuratorController.h"
#include "curator/dialogs/SSoundStretchDlgBase.h"
#include "demo_library/SDemoLibrary.h"
#include "demo_library/SDemoScore.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/SText.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/manager/SLibraryMgr.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "platform/process/Process.h"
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

/** A dialog that saves the tempo ratio 0.9 at once. */
class SlowerByTenPercent : public SSoundStretchDlgBase
{
public:
    SlowerByTenPercent() : SSoundStretchDlgBase(nullptr) {}
    bool Show() override
    {
        SetRatioStretch(0.9f);
        return true;
    }
};

/** The full demo library in a folder of its own, with a Curator previewing its longest cue. */
struct CuratorBench
{
    SCueInfo cue;
    STime length{0.0};
    std::unique_ptr<SCuratorController> curator;
    /** The cue's main file and layers as WAVE files the command can read. */
    std::vector<std::string> peerSources;
    bool ready = false;
};

CuratorBench& Curator()
{
    static CuratorBench bench = [] {
        CuratorBench made;
        const std::filesystem::path root = std::filesystem::path(Folder()) / "curator";
        for (const char* sub : {"common", "home", "config", "data", "tmp"})
            std::filesystem::create_directories(root / sub);
        ::setenv("TW_COMMON_FOLDER", (root / "common").c_str(), 1);
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName, 1);
        CVirtualDeviceConfig device;
        device.name = "Bench Device";
        device.outputChannelNames = CVirtualDeviceConfig::channelNames(2);
        device.realTime = false;
        device.gate = [] { return false; };
        CVirtualAudioIODeviceType::setDevices({device});
        SLocation::Get()->InitializeFolders();
        SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl"));
        SXMLDatabase::InitializeXMLFramework();
        SString error;
        if (!SDemoLibrary::Make(SFileSpec::FromNativePath((root / "common").string(), true), error, nullptr, {},
                                eDemoSet::kFull) ||
            !SLibraryMgr::Get()->Initialize())
            return made;
        const std::atomic<bool> run{true};
        SLibraryMgr::Get()->UpdatePathsForAllCues(run);
        for (const SDemoLibraryInfo& library : GetDemoLibraries(eDemoSet::kFull))
            for (const SDemoCue& demo : library.cues)
            {
                SCueInfo cue;
                long start = 0;
                if (demo.type != "Music" || !SLibraryMgr::Get()->GetCueFromID(demo.id, cue))
                    continue;
                const STime natural = cue.GetOriginalLength(start);
                if (natural > made.length)
                {
                    made.length = natural;
                    made.cue = cue;
                }
            }
        made.curator = std::make_unique<SCuratorController>();
        made.curator->SetStretchDialogMaker([] { return std::make_unique<SlowerByTenPercent>(); });
        if (made.cue.GetCueID() <= 0 || !made.curator->SetCueInfo(made.cue, made.length))
            return made;
        std::vector<SFileSpec> files{made.cue.GetPath()};
        std::vector<SFileSpec> layers;
        made.cue.GetLayerPaths(layers, SStretchSettings());
        if (made.cue.IsMultiLayer())
            files.insert(files.end(), layers.begin(), layers.end());
        for (const SFileSpec& file : files)
        {
            // A library sound file is a WAVE file marked "SDTW" where WAVE has "RIFF".
            const std::string copy = Folder() + "/peer-" + std::to_string(made.peerSources.size()) + ".wav";
            std::filesystem::copy_file(file.GetNativePath(), copy, std::filesystem::copy_options::overwrite_existing);
            std::fstream patch(copy, std::ios::in | std::ios::out | std::ios::binary);
            patch.write("RIFF", 4);
            made.peerSources.push_back(copy);
        }
        made.ready = true;
        return made;
    }();
    return bench;
}

void BM_CuratorNewTempo(benchmark::State& state)
{
    CuratorBench& bench = Curator();
    if (!bench.ready)
    {
        state.SkipWithError("the demo library or its longest cue could not be prepared");
        return;
    }
    for (auto _ : state)
    {
        if (!bench.curator->PerformStretchAction(SCuratorController::kStretchNewTempo, bench.length))
            state.SkipWithError("the new tempo was not made");
        state.PauseTiming();
        bench.curator->PerformStretchAction(SCuratorController::kStretchDeleteCueTempos, bench.length);
        state.ResumeTiming();
    }
    state.SetLabel(Utf8(bench.cue.GetCueName()) + ", " + std::to_string(bench.peerSources.size()) + " files, " +
                   std::to_string(static_cast<int>(bench.length.GetSeconds())) + " s");
}

void BM_SoundstretchCueFiles(benchmark::State& state)
{
    CuratorBench& bench = Curator();
    if (!bench.ready)
    {
        state.SkipWithError("the demo library or its longest cue could not be prepared");
        return;
    }
    for (auto _ : state)
        for (size_t k = 0; k < bench.peerSources.size(); ++k)
        {
            const std::string target = Folder() + "/peer-out-" + std::to_string(k) + ".wav";
            std::string output;
            std::string errors;
            if (!platform::RunProgram("/usr/bin/soundstretch", {bench.peerSources[k], target, "-tempo=-10"}, &output,
                                      &errors) ||
                !std::filesystem::exists(target))
                state.SkipWithError("soundstretch did not run");
        }
}
} // namespace

BENCHMARK(BM_SSoundStretch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SoundstretchCommand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SoundTouchAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CuratorNewTempo)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SoundstretchCueFiles)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // The measured child: one stretch, nothing else.
    if (argc == 4 && std::string(argv[1]) == "--once")
        return StretchOnce(argv[2], argv[3]) ? 0 : 1;

    benchmark::Initialize(&argc, argv);
    Source();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The Curator and the library go before the program's singletons do.
    Curator().curator.reset();
    SSoundFileMgr::Destroy();
    SLibraryMgr::Destroy();
    CDeviceManager::Destroy();

    // Both as whole processes on one core: our renderer's process against the command's.
    const int runs = bench::BenchRuns(5);
    bench::PrintComparisonHeader("stretch of 60 s stereo 44.1 kHz, tempo 1.25, pitch -2 (peer: soundstretch)", runs);
    bench::CompareProcesses("60 s", {bench::SelfPath(), "--once", Source(), Folder() + "/ours-process.wav"},
                            {"/usr/bin/soundstretch", Source(), Folder() + "/command-process.wav", "-tempo=25", "-pitch=-2"},
                            runs);
    std::filesystem::remove_all(Folder());
    return 0;
}
