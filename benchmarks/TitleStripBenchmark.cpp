// The title strip during playback: the playhead advances at 25 ticks a second over a
// 10-minute project with 200 markers, the handle moving 4 px each tick. Per tick the ruler
// pane is told the new time and every rectangle it asks to repaint is painted, as the host's
// paint calls would paint them. Beside it the same ticks without painting (the scale
// arithmetic and the repaint bookkeeping alone), and one whole visible frame of the strip.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/titles/STimelineViewElementsTitle.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

namespace
{
constexpr double kLength = 600.0;
constexpr int kMarkers = 200;
constexpr double kSecondsPerPixel = 0.01;   // 100 px/s: 4 px a tick
constexpr double kTick = 1.0 / 25.0;
constexpr int kWidth = 1600;
constexpr int kScrollX = 30000;             // 300 to 316 s

/** A ruler pane that keeps the rectangles it is asked to repaint. */
class RecordingPane : public STimelineViewElementsTitle
{
public:
    using STimelineViewElementsTitle::Invalidate;
    void Invalidate(const SRect& rect) const override { repaints.push_back(rect); }
    mutable std::vector<SRect> repaints;
};

struct Strip
{
    SDocumentData project;
    SQVRProjectController controller{&project};
    RecordingPane pane;
    juce::Component host;

    Strip()
    {
        SSeqTrackEdit* markers = project.GetMasterMarkerTrack();
        for (int m = 0; m < kMarkers; ++m)
        {
            auto marker = std::make_shared<SElementMarker>();
            marker->SetName(SString(juce::String("Cue ") + juce::String(m + 1)));
            marker->SetMarkerType(static_cast<SElementMarker::eMarkerType>(m % 3));
            markers->AddElement(marker, STime(kLength * m / kMarkers + 1.0));
        }
        SBroadcast::Get()->BroadcastAllWaiting();
        pane.SetComponent(&host);
        pane.SetController(&controller);
        pane.SetMaxRange(STime(0.0), STime(kLength));
        pane.SetScale(STime(kSecondsPerPixel));
        pane.Initialize();
        host.setSize(static_cast<int>(kLength / kSecondsPerPixel), static_cast<int>(pane.GetTimelineHeight()));
        pane.repaints.clear();
    }
    ~Strip()
    {
        pane.PreDestroy();
        pane.RemoveAll();
        pane.SetComponent(nullptr);
    }

    void Paint(juce::Image& image, const SRect& area) const
    {
        juce::Graphics g(image);
        g.setOrigin(-kScrollX, 0);
        g.reduceClipRegion(SDraw::JuceRect(area));
        SDraw draw(g);
        pane.Draw(draw, area);
    }
};

/** The playhead's time after a tick, kept within the visible area. */
double Advance(double t)
{
    t += kTick;
    return t > (kScrollX + kWidth - 20) * kSecondsPerPixel ? (kScrollX + 20) * kSecondsPerPixel : t;
}

void BM_TitleStripTick(benchmark::State& state)
{
    Strip strip;
    juce::Image image(juce::Image::ARGB, kWidth, static_cast<int>(strip.host.getHeight()), true);
    double t = (kScrollX + 20) * kSecondsPerPixel;
    double pixels = 0.0;
    double rects = 0.0;
    for (auto _ : state)
    {
        t = Advance(t);
        strip.pane.repaints.clear();
        strip.pane.PlayheadPosChange(STime(t));
        for (const SRect& rect : strip.pane.repaints)
        {
            strip.Paint(image, rect);
            pixels += static_cast<double>(rect.Width() * rect.Height());
        }
        rects += static_cast<double>(strip.pane.repaints.size());
        benchmark::DoNotOptimize(image.getPixelAt(5, 5));
    }
    state.counters["repainted_px_per_tick"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
    state.counters["rects_per_tick"] = benchmark::Counter(rects, benchmark::Counter::kAvgIterations);
    state.counters["strip_px"] = static_cast<double>(kWidth * strip.host.getHeight());
}

void BM_TitleStripTickWithoutPaint(benchmark::State& state)
{
    Strip strip;
    double t = (kScrollX + 20) * kSecondsPerPixel;
    for (auto _ : state)
    {
        t = Advance(t);
        strip.pane.repaints.clear();
        strip.pane.PlayheadPosChange(STime(t));
        benchmark::DoNotOptimize(strip.pane.repaints.data());
    }
}

void BM_TitleStripWholeFrame(benchmark::State& state)
{
    Strip strip;
    juce::Image image(juce::Image::ARGB, kWidth, static_cast<int>(strip.host.getHeight()), true);
    const SRect visible(kScrollX, 0, kScrollX + kWidth, strip.host.getHeight());
    for (auto _ : state)
    {
        strip.Paint(image, visible);
        benchmark::DoNotOptimize(image.getPixelAt(5, 5));
    }
}

double Fastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}
} // namespace

BENCHMARK(BM_TitleStripTick)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_TitleStripTickWithoutPaint)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_TitleStripWholeFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File config = juce::File::createTempFile("tw-bench-config");
    config.createDirectory();
    ::setenv("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    SColorMgr::Get().BuildColors();
    // The last document's deferred closing of the bin's files has nothing to do here.
    SQVRProjectController::SetDeferredCall([](int, std::function<void()>) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SQVRProjectController::SetDeferredCall(nullptr);
    SBroadcast::Destroy();
    SUserPrefs::Delete();
    SColorMgr::Destroy();
    config.deleteRecursively();
    return 0;
}
