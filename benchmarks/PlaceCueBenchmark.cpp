// Time of placing an assembled cue of each demo cue: the versions built for the length,
// version 0 installed and the blocks and mix written into the cue's layer tracks, as dragging
// a cue's edge does on every step. Lengths 10 s, 60 s and 5 minutes.
//
// The preview road: the search panel's Curator controller previews the full demo library's
// longest cue with Preview With Timeline on, over an active document tab under the sound
// engine. Timed from the length set to the preview track assembled again and its change
// delivered, and (first100ms:1) on to its first 100 ms mixed and taken by a Virtual device
// that takes only buffers the mixer has made; the two lengths (the argument and a second more)
// take turns. The peer is the bare assembly of the same cue and length (the engine's versions,
// as bench_kelo times them).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "JuceHeader.h"
#include "engine/MixerGate.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/mixer/CMixer.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/shell/controller/SApplicationController.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/kelo/KeloVersions.h"
#include "curator/controller/SQVRCuratorController.h"
#include "foundation/prefs/SUserPrefs.h"
#include "library/manager/SLibraryMgr.h"
#include "project/document/SProjectData.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/lanes/STrackGroup.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

#include "DemoEnvironment.h"
#include "assembly/blocking/SLibraryBlocking.h"
#include "demo_library/SDemoBlocking.h"
#include "demo_library/SDemoLibrary.h"
#include "demo_library/SDemoScore.h"
#include "foundation/messaging/SBroadcast.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SProjectDataBase.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
class BenchProject : public SProjectDataBase
{
public:
    SString NextDefaultTrackName() override { return SString(u"Track"); }
    STime GetProjectEnd() const override { return 3600.0; }
};

/** One demo cue's blocking with a source file of its layers, as the registry would hold it. */
struct DemoCue
{
    std::unique_ptr<SCueBlockingInfo> blocking;
    std::unique_ptr<SSoundFile> file;
};

/** The blockings of every demo cue, written once into a temporary folder. */
std::map<std::string, DemoCue>& DemoCues()
{
    static std::map<std::string, DemoCue> cues;
    static std::vector<std::unique_ptr<SLibraryBlocking>> files;
    if (!cues.empty())
        return cues;
    const auto folder = std::filesystem::temp_directory_path() / ("tw_bench_place_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const SDemoLibraryInfo& library : GetDemoLibraries())
    {
        const SFileSpec spec = SFileSpec::FromNativePath((folder / (std::to_string(library.id) + ".BLX")).string());
        SString error;
        if (!SDemoBlocking::Write(library, spec, SDemoLibrary::kSampleRate, error))
            continue;
        auto file = std::make_unique<SLibraryBlocking>(&spec);
        if (!file->Open(&spec))
            continue;
        for (const SDemoCue& cue : library.cues)
        {
            DemoCue loaded;
            loaded.blocking = file->GetBlocking(cue.id);
            if (loaded.blocking == nullptr || loaded.blocking->GetBlockCount() == 0)
                continue;
            loaded.file = std::make_unique<SSoundFile>();
            loaded.file->SetFileLength(loaded.blocking->GetLength());
            for (std::size_t k = 1; k <= cue.layers.size(); ++k)
            {
                auto layer = std::make_shared<SSoundFile>();
                layer->SetLayerNumber(static_cast<long>(k));
                layer->SetFileLength(loaded.blocking->GetLength());
                loaded.file->GetCreateFileVector().push_back(layer);
            }
            loaded.blocking->SetSoundFile(loaded.file.get(), static_cast<long>(cue.layers.size()));
            loaded.file->SetBlocking(loaded.blocking.get());
            cues.emplace(cue.name, std::move(loaded));
        }
        files.push_back(std::move(file));
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return cues;
}

void PlaceCue(benchmark::State& state, const std::string& name, double seconds)
{
    DemoCue& cue = DemoCues().at(name);
    BenchProject project;
    auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, cue.file.get());
    group->SetParentProject(&project);
    group->CreateLayerTracks();
    long clips = 0;
    for (auto _ : state)
    {
        auto element = SSeqElementSmart::Make(seconds, cue.file.get(), false);
        group->AddElement(element, 0.0);
        SBroadcast::Get()->BroadcastAllWaiting();
        clips = element->GetNumSoundClips();
        group->DetachElement(element);
        SBroadcast::Get()->BroadcastAllWaiting();
        benchmark::DoNotOptimize(clips);
    }
    state.counters["slots"] = static_cast<double>(clips);
}

/** The application's active project without the rest of the shell. */
class PreviewApplication final : public SApplicationController
{
public:
    PreviewApplication() { s_pInstance = this; }
    void OnPeriodicalTimerAction() override {}
    SShellProjectCalls* GetNewProject(SProjectData*) override { return nullptr; }
    SShellProjectCalls* OpenProject(const SFileSpec&) override { return nullptr; }
};

constexpr int kPreviewBuffer = 512;
constexpr double kPreviewRendered = 0.1; // seconds of the preview mixed when the clock stops

/** The playing mixer the Virtual device waits for; null while nothing plays. */
std::atomic<CMixer*> s_PreviewMixer{nullptr};

/**
    The Virtual device the preview plays on: as fast as it can, but only buffers the mixer has
    made, so what it took is what was rendered.
*/
void UseGatedDevice()
{
    CDeviceManager::Destroy();
    CSoundEngineUtil::closeApp();
    CVirtualDeviceConfig device;
    device.name = "Preview Bench Device";
    device.outputChannelNames = CVirtualDeviceConfig::channelNames(2);
    device.realTime = false;
    device.defaultBufferSize = kPreviewBuffer;
    device.captureFrames = 4800;
    device.gate = [] { return MixerHoldsBuffer(s_PreviewMixer.load(), static_cast<unsigned>(kPreviewBuffer)); };
    CVirtualAudioIODeviceType::setDevices({device});
}

/** An empty document tab made the active project, as the search panel previews into it. */
struct PreviewDocument
{
    PreviewDocument()
    {
        tab->setSize(SJuceTimelineView::kHeaderWidth + 1600, SJuceTimelineView::kRulerHeight + 600);
        tab->NewDocument(nullptr);
        SBroadcast::Get()->BroadcastAllWaiting();
        application.SetActiveProject(tab.get());
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    ~PreviewDocument()
    {
        curator.SetPreviewWithTimeline(false);
        application.SetActiveProject(nullptr);
        SBroadcast::Get()->BroadcastAllWaiting();
        tab->PreDestroy();
        tab.reset();
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    PreviewDocument(const PreviewDocument&) = delete;
    PreviewDocument& operator=(const PreviewDocument&) = delete;

    /** The element on the document's preview track; null when there is none. */
    SSeqElementSmart* Element() const
    {
        const SProjectData* data = tab->GetProjectController()->GetProjectData();
        const auto* edit = dynamic_cast<const SSeqTrackEdit*>(data->GetPreviewTrack().get());
        if (edit == nullptr || edit->GetElementList().empty())
            return nullptr;
        return dynamic_cast<SSeqElementSmart*>(edit->GetElementList().front().get());
    }

    /**
        Plays the preview until the mixer has handed its first 100 ms to the device; false when
        that did not happen within 60 s.
    */
    bool PlayFirstFrames()
    {
        curator.StartPlaying();
        SJuceSoundEngine* engine = tab->GetSoundEngine();
        if (!curator.IsPlaying() || engine == nullptr)
            return false;
        CMixer& mixer = engine->GetMixer();
        s_PreviewMixer = &mixer;
        const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 60000;
        const juce::int64 start = mixer.playStartPosition();
        const auto frames = static_cast<juce::int64>(kPreviewRendered * mixer.sessionSampleRate());
        while (mixer.getPosition() - start < frames)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            // The mixer's and the device's threads do the work; nothing waits for the message loop.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    }

    /** Stops the preview, the playhead back where it started. */
    bool Stop()
    {
        curator.StopPlaying();
        SBroadcast::Get()->BroadcastAllWaiting();
        s_PreviewMixer = nullptr;
        return !curator.IsPlaying();
    }

    PreviewApplication application;
    std::unique_ptr<SJuceTimelineView> tab = std::make_unique<SJuceTimelineView>();
    SQVRCuratorController curator;
};

/** The two lengths a preview run takes turns with: the length and one second more. */
STime PreviewLength(double seconds, long iteration)
{
    return STime(seconds + static_cast<double>(iteration % 2));
}

void PreviewLengthToAssembled(benchmark::State& state)
{
    const double seconds = static_cast<double>(state.range(0));
    if (!bench::Env().ready)
    {
        state.SkipWithError("the demo library could not be made");
        return;
    }
    PreviewDocument document;
    SQVRCuratorController& curator = document.curator;
    curator.SetPreviewWithTimeline(false);
    if (!curator.SetCueInfo(bench::Env().cue, PreviewLength(seconds, 1)))
    {
        state.SkipWithError("the Curator did not take the cue");
        return;
    }
    curator.SetPreviewWithTimeline(true);
    SBroadcast::Get()->BroadcastAllWaiting();
    if (document.Element() == nullptr)
    {
        state.SkipWithError("no element on the preview track");
        return;
    }
    const long depth = document.tab->GetProjectController()->GetUndoController().GetUndoCount();
    long iteration = 0;
    double elementLength = 0.0;
    const bool render = state.range(1) != 0;
    float peak = 0.0f; // of what the device took after the first start: the cue sounds
    for (auto _ : state)
    {
        const STime length = PreviewLength(seconds, iteration++);
        const auto began = std::chrono::steady_clock::now();
        curator.SetLength(length);
        SBroadcast::Get()->BroadcastAllWaiting();
        const bool played = !render || document.PlayFirstFrames();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        const SSeqElementSmart* element = document.Element();
        elementLength = element != nullptr ? element->GetLength().GetSeconds() : 0.0;
        if (render && peak == 0.0f)
            if (auto* output = dynamic_cast<CVirtualAudioIODevice*>(
                    CDeviceManager::audioDeviceManager().getCurrentAudioDevice()))
            {
                const juce::AudioBuffer<float> heard = output->capture();
                peak = heard.getMagnitude(0, heard.getNumSamples());
            }
        if (!played || (render && !document.Stop()) || std::abs(elementLength - length.GetSeconds()) > 1e-3)
        {
            state.SkipWithError("the preview track was not assembled at the length and played");
            break;
        }
    }
    if (document.tab->IsModified() ||
        document.tab->GetProjectController()->GetUndoController().GetUndoCount() != depth)
        state.SkipWithError("the preview changed the document's history or modified state");
    state.counters["cue_s"] = bench::Env().length;
    state.counters["element_s"] = elementLength;
    if (render)
        state.counters["peak"] = peak;
}

void KeloPeer(benchmark::State& state)
{
    const double seconds = static_cast<double>(state.range(0));
    if (!bench::Env().ready)
    {
        state.SkipWithError("the demo library could not be made");
        return;
    }
    // The blocking the preview assembles: the previewed cue's, as the Curator opened it.
    PreviewDocument document;
    SSeqElementSmart* previewed = document.curator.SetCueInfo(bench::Env().cue, STime(seconds))
                                      ? document.curator.GetSmartElement()
                                      : nullptr;
    const SSoundFile* file = previewed != nullptr ? previewed->GetSourceFile() : nullptr;
    const SCueBlockingInfo* blocking = file != nullptr ? file->GetBlocking() : nullptr;
    if (blocking == nullptr)
    {
        state.SkipWithError("the previewed cue has no blocking");
        return;
    }
    KeloVersions versions;
    long iteration = 0;
    long found = 0;
    for (auto _ : state)
    {
        found = versions.GetVersions(blocking, PreviewLength(seconds, iteration++), STime(0.0));
        benchmark::DoNotOptimize(found);
    }
    state.counters["cue_s"] = blocking->GetLength().GetSeconds();
    state.counters["versions"] = static_cast<double>(found);
}

void RegisterAll()
{
    // Arguments: the length in seconds; 1 when the first 100 ms are played as well.
    benchmark::RegisterBenchmark("PreviewLengthTo", PreviewLengthToAssembled)
        ->ArgNames({"s", "first100ms"})->ArgsProduct({{60, 300}, {0, 1}})->Unit(benchmark::kMillisecond)
        ->UseManualTime()->Iterations(20)->Repetitions(9)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("PreviewPeerKelo", KeloPeer)
        ->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
    for (const auto& [name, cue] : DemoCues())
        for (double seconds : {10.0, 60.0, 300.0})
            benchmark::RegisterBenchmark(("PlaceCue/" + name + "/" + std::to_string(static_cast<int>(seconds)) + "s").c_str(),
                                         [name = name, seconds](benchmark::State& state) { PlaceCue(state, name, seconds); })
                ->Unit(benchmark::kMillisecond);
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    bench::Env();
    UseGatedDevice();
    SColorMgr::Get().BuildColors();
    SQVRProjectController::SetDeferredCall([](int, std::function<void()>) {});
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    STrackGroup::StaticPurge();
    SSoundFileMgr::Destroy();
    SLibraryMgr::Destroy();
    CDeviceManager::Destroy();
    SImage::Destroy();
    SUserPrefs::Delete();
    SColorMgr::Destroy();
    return 0;
}
