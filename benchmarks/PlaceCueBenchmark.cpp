// Time of placing an assembled cue of each demo cue: the versions built for the length,
// version 0 installed and the blocks and mix written into the cue's layer tracks, as dragging
// a cue's edge does on every step. Lengths 10 s, 60 s and 5 minutes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "assembly/blocking/SCueBlockingInfo.h"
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

void RegisterAll()
{
    for (const auto& [name, cue] : DemoCues())
        for (double seconds : {10.0, 60.0, 300.0})
            benchmark::RegisterBenchmark(("PlaceCue/" + name + "/" + std::to_string(static_cast<int>(seconds)) + "s").c_str(),
                                         [name = name, seconds](benchmark::State& state) { PlaceCue(state, name, seconds); })
                ->Unit(benchmark::kMillisecond);
}
} // namespace

int main(int argc, char** argv)
{
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
