// Time of placing an assembled cue of each demo cue: the versions built for the length,
// version 0 installed and the blocks and mix written into the cue's layer tracks, as dragging
// a cue's edge does on every step. Lengths 10 s, 60 s and 5 minutes.
//
// The preview road: the search panel's Curator controller previews the full demo library's
// longest cue with Preview With Timeline on, over an active document tab. Timed from the
// length set to the preview track assembled again and its change delivered to the document's
// listeners (the lanes, the sound controller), the two lengths taking turns. The peer is the
// bare assembly of the same cue and length (the engine's versions, as bench_kelo times them).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "JuceHeader.h"
#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/shell/SApplicationController.h"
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
    for (auto _ : state)
    {
        const STime length = PreviewLength(seconds, iteration++);
        curator.SetLength(length);
        SBroadcast::Get()->BroadcastAllWaiting();
        state.PauseTiming();
        const SSeqElementSmart* element = document.Element();
        elementLength = element != nullptr ? element->GetLength().GetSeconds() : 0.0;
        if (std::abs(elementLength - length.GetSeconds()) > 1e-3)
        {
            state.SkipWithError("the preview track was not assembled at the length");
            break;
        }
        state.ResumeTiming();
    }
    if (document.tab->IsModified() ||
        document.tab->GetProjectController()->GetUndoController().GetUndoCount() != depth)
        state.SkipWithError("the preview changed the document's history or modified state");
    state.counters["cue_s"] = bench::Env().length;
    state.counters["element_s"] = elementLength;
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
    benchmark::RegisterBenchmark("PreviewLengthToAssembled", PreviewLengthToAssembled)
        ->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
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
