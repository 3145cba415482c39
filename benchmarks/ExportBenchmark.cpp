// Time of a dialog-less WAV export of a 60 s project of 24 audio tracks (8 × 3), each one
// 60 s block of a stereo file of its own (half of them 44.1 kHz, converted on the way), with
// the project and the XMP markers embedded, against the bare offline render of the same
// range by the same kind of engine. The difference is what embedding and markers cost. With a
// display, the same dialog-less export once more as the window runs it: its progress box on
// the screen runs the message loop while the render goes on, and the longest time the loop
// stood still meanwhile is counted beside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/xml/SXMLDatabase.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportEngineOptions.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportController.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "support/AudioFixture.h"
#include "DemoProjectExport.h"
#include "LoopStallWatch.h"

namespace
{
constexpr int kTracks = 24;
constexpr double kSeconds = 60.0;

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("tw-bench-export-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

SProjectData& Project()
{
    static SProjectData* project = [] {
        SXMLDatabase::InitializeXMLFramework();
        CVirtualDeviceConfig device;
        device.realTime = false;
        CVirtualAudioIODeviceType::setDevices({device});
        auto* made = new SProjectData();
        SSeqTrack& root = *made->GetRootTrack();
        for (int t = 0; t < kTracks; ++t)
        {
            const double rate = t % 2 == 0 ? 48000.0 : 44100.0;
            const auto path = Folder() / ("layer" + std::to_string(t) + ".wav");
            WriteAudioFile(path.string(), AudioFileKind::Wav, rate, 2, static_cast<long>(kSeconds * rate),
                           SineSignal(rate, 110.0 * (t + 1), 0.03f));
            SSoundFile* sound = nullptr;
            SSoundFileMgr::Get()->OpenFile(nullptr, SFileSpec::FromNativePath(path.string()), &sound,
                                           SSoundFileMgr::eLayerModeAll, made->GetSoundFileFlags(), SStretchSettings(),
                                           nullptr, nullptr);
            auto track = std::dynamic_pointer_cast<SSeqTrack>(
                root.CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend));
            if (sound != nullptr)
                track->AddElement(SSeqElementBlock::Make(SRangeTime(0.0, kSeconds), sound), 0.0);
            SBroadcast::Get()->BroadcastAllWaiting();
        }
        return made;
    }();
    return *project;
}

SExportSettings Settings(const std::string& name)
{
    SExportSettings settings;
    settings.m_eOperation = eExportToTarget;
    settings.m_TargetFile = SFileSpec::FromNativePath((Folder() / name).string());
    settings.m_eFileType = SExportSettings::eFileWAV;
    settings.m_lBitDepth = 0;
    return settings;
}

bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0' && std::string(display) != ":";
}


void BM_BareRender(benchmark::State& state)
{
    SProjectData& project = Project();
    for (auto _ : state)
    {
        SExportSettings settings = Settings("bare.wav");
        SJuceSoundEngine engine(project.GetRootTrack());
        engine.OnDocumentOpened(false);
        engine.SetTime(0.0, true);
        engine.SetProjectLength(project.GetLatestElementEnd());
        SUnseenProgressBox box; // the engine's render alone, with no box on the screen
        CExportOptions options = MakeEngineExportOptions(settings);
        options.progressBox = &box;
        if (engine.ExportFile(settings.m_TargetFile, options) != 0)
            state.SkipWithError("the render failed");
    }
}

void BM_ExportWithItsBoxOnTheScreen(benchmark::State& state)
{
    if (!HaveDisplay())
    {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    SProjectData& project = Project();
    SExportController controller(&project);
    double longest = 0.0;
    for (auto _ : state)
    {
        SExportSettings settings = Settings("boxed.wav");
        LoopStallWatch watch;
        if (!controller.Export(settings, false))
            state.SkipWithError("the export failed");
        longest = std::max(longest, watch.longest);
    }
    state.counters["longest_stall_ms"] = longest;
}

void BM_ExportWithProjectAndMarkers(benchmark::State& state)
{
    SProjectData& project = Project();
    SExportController controller(&project);
    for (auto _ : state)
    {
        SExportSettings settings = Settings("export.wav");
        settings.m_bEmbedProject = true;
        settings.m_bExportMarkers = true;
        settings.m_lMarkerKind = 4;
        settings.m_lMarkerTarget = 0;
        if (!controller.Export(settings, false))
            state.SkipWithError("the export failed");
    }
}
} // namespace

// First, before anything reads the user's folders: the demo's environment points them elsewhere.
BENCHMARK(BM_DemoProjectExport)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_BareRender)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ExportWithProjectAndMarkers)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ExportWithItsBoxOnTheScreen)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
int main(int argc, char** argv)
{
    // As a test program does: the toolkit installs its X error handlers only for what it takes
    // for an application, with a GUI initialiser held for the whole run (without them, Xlib
    // ends the program on a harmless error).
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    if (HaveDisplay())
    {
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    EndDemoProjectExport();
    benchmark::Shutdown();
    return 0;
}
