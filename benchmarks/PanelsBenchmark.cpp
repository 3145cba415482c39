// The panels' per-frame work: the store preview's zoom to all and paint on a resize, with a
// ten-minute cue of four layers in the Curator's private project (the cue on its group track,
// one element on each layer track, waveforms on); and one update of eight level meters with
// clip lights, with the repaint it asks for. The inspector's and the preferences window's
// benchmarks join them from their own files.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SProjectController.h"
#include "assembly/sound/SSoundDataLoader.h"
#include "assembly/sound/SSoundPackageFloat.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "timeline/preview/SJuceStorePreviewView.h"
#include "timeline/preview/SStorePreviewItem.h"
#include "timeline/preview/SStorePreviewSource.h"
#include "ui/controls/sliders/MeteringView.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

#include "NoiseLoader.h"

namespace
{
constexpr double kSongSeconds = 600.0;
constexpr int kLayers = 4;

/** The Curator's private project with the song: the cue's group track and its four layers. */
class Curator : public SStorePreviewSource
{
public:
    Curator() : controller(&project)
    {
        for (SSoundFile& file : files)
        {
            file.SetFileLength(kSongSeconds);
            NoiseLoader loader(kSongSeconds, 300000.0);
            const std::atomic<bool> keepGoing{true};
            file.GetOverview().LoadDataSummary(&loader, SRangeTime(), keepGoing);
        }
        files[0].SetFlag(SSoundFileFlags::eCuePreview, true);
        auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup);
        project.GetRootTrack()->AddChildTrack(group, SSeqTrack::kAppend);
        auto cue = SSeqElementFile::Make(kSongSeconds, &files[0]);
        cue->SetName(SString(u"Harbour Lights (full mix)"));
        group->AddElement(cue, 0.0);
        for (int layer = 1; layer <= kLayers; ++layer)
        {
            auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
            group->AddChildTrack(track, SSeqTrack::kAppend);
            track->AddElement(SSeqElementFile::Make(kSongSeconds, &files[static_cast<size_t>(layer)]), 0.0);
        }
        Install(this);
    }
    ~Curator() override { project.GetRootTrack()->ClearChildTracks(); }

    SProjectController* GetProjectController() override { return &controller; }

    SSoundFile files[kLayers + 1];
    SProjectData project;
    SProjectController controller;
};

/** Each resize of the preview tab: the host zooms the song to its width, then the tab is painted. */
void BM_StorePreviewResize(benchmark::State& state)
{
    Curator curator;
    juce::Viewport viewport;
    SJuceStorePreviewView host;
    viewport.setScrollBarsShown(false, false);
    viewport.setViewedComponent(&host, false);
    SBroadcast::Get()->BroadcastAllWaiting();   // the lane picks the cue, the range becomes 20 min
    if (!host.GetView().GetLane()->GetShownElement())
        state.SkipWithError("the preview shows no cue");
    juce::Image image(juce::Image::ARGB, 1201, 160, true);
    int width = 1200;
    for (auto _ : state)
    {
        width = width == 1200 ? 1201 : 1200;
        viewport.setSize(width, 160);
        host.setSize(width, 160);   // the holder resizes both; the host zooms to all
        juce::Graphics g(image);
        viewport.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(5, 5));
    }
}

/** One update of eight meters at a time, and the painting of what it asked to repaint. */
void BM_MeterUpdate(benchmark::State& state)
{
    MeteringView meter;
    meter.setSize(140, 120);
    meter.SetNumChannels(8);
    meter.SetHasClipIndicator(true);
    juce::Image image(juce::Image::ARGB, 140, 120, true);
    std::vector<float> values(16);
    juce::Random random(7);
    for (auto _ : state)
    {
        for (float& v : values)
            v = -40.0f * random.nextFloat() + 1.0f;
        meter.UpdateMeters(values.data());
        juce::Graphics g(image);
        for (int c = 0; c < 8; ++c)
        {
            juce::Graphics::ScopedSaveState save(g);
            g.reduceClipRegion(meter.GetBarArea(c).getUnion(meter.GetClipBox(c)));
            meter.paint(g);
        }
        benchmark::DoNotOptimize(image.getPixelAt(5, 5));
    }
}

double Fastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}
} // namespace

BENCHMARK(BM_StorePreviewResize)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_MeterUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // As a standalone program, so that the toolkit installs its X error handlers: a harmless
    // error under Xvfb as a window opens would otherwise end the process.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File config = juce::File::createTempFile("tw-bench-config");
    config.createDirectory();
    ::setenv("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    SColorMgr::Get().BuildColors();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SStorePreviewItem::StaticPurge();
    SImage::Destroy();
    SUserPrefs::Delete();
    SColorMgr::Destroy();
    config.deleteRecursively();
    return 0;
}
