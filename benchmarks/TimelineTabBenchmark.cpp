// The document tab's timeline over a project of 100 audio tracks of 50 clips with waveforms: one zoom step,
// one page of scrolling and one wheel notch of scrolling (a tenth of the view), each laid out
// again and its visible lanes painted (a 1600 × 1000 lanes viewport). Measured from the call to
// the end of the paint. The scrolls also run with 5,000 clips per track, nearly all of them
// outside the view, which should cost the same. The page scroll goes down and up again, into
// rows the lanes keep around the view; Page Down through all the lanes shows a page never shown
// before each time, straight after the last, after the lanes rested and painted the rows around
// the view ahead (as between presses), or with a held key's 33 ms between pages.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "assembly/sound/SSoundDataLoader.h"
#include "assembly/sound/SSoundPackageFloat.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SViewExtras.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/lanes/STrackGroup.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

#include "NoiseLoader.h"
#include "TabProject.h"
#include "TimelineBenchmarkMain.h"

namespace
{
struct Project : bench::TabProject
{
    explicit Project(int clipsPerTrack = kClips) : bench::TabProject(nullptr, clipsPerTrack) {}

    /** The visible lanes painted, as the window would after the change. */
    const juce::Image& Paint() { return PaintLanes(); }

    /** The share of the last picture that is not the lanes' background: the clips are drawn. */
    double DrawnShare()
    {
        const juce::Image& image = Paint();
        const juce::Colour background = SDraw::JuceColor(SColorMgr::Get().m_LanesBackground);
        long drawn = 0;
        for (int y = 0; y < image.getHeight(); y += 4)
            for (int x = 0; x < image.getWidth(); x += 4)
                drawn += image.getPixelAt(x, y) != background;
        return static_cast<double>(drawn) / ((image.getWidth() / 4) * (image.getHeight() / 4));
    }
};

void BM_ZoomStepAndPaint(benchmark::State& state)
{
    Project project;
    SJuceTimelineViewElements& lanes = project.tab->GetLanesHost();
    lanes.GetPane().PlayheadPosChange(STime(50.0));
    bool closer = true;
    for (auto _ : state)
    {
        lanes.SetZoom(closer ? 86 : 85);
        closer = !closer;
        project.Paint();
    }
    state.counters["lanes"] = static_cast<double>(lanes.GetPane().GetItemCount());
    state.counters["drawn"] = project.DrawnShare();
}

void BM_PageScrollAndPaint(benchmark::State& state)
{
    Project project(static_cast<int>(state.range(0)));
    SJuceTimelineViewElements& lanes = project.tab->GetLanesHost();
    bool down = true;
    for (auto _ : state)
    {
        lanes.keyPressed(juce::KeyPress(down ? juce::KeyPress::pageDownKey : juce::KeyPress::pageUpKey), &lanes);
        down = !down;
        project.Paint();
    }
    state.counters["lanes"] = static_cast<double>(lanes.GetPane().GetItemCount());
    state.counters["drawn"] = project.DrawnShare();
}
/** Runs the message loop until the lanes have painted ahead; false after a long while. */
bool RestUntilPaintedAhead(const Project& project)
{
    const STimelineScrollCache* cache = project.LanesCache();
    const juce::uint32 giveUp = juce::Time::getMillisecondCounter() + 20000;
    while (cache != nullptr && cache->IsWaitingToPaintAhead())
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    }
    return true;
}

/**
    Page Down through the lanes: straight after the last page (0), after the lanes painted
    ahead (1), or as a held key repeats, the message loop running between pages (2).
*/
void BM_PageDownAndPaint(benchmark::State& state)
{
    constexpr int kRested = 1, kHeld = 2, kRepeatMs = 33;
    const auto rest = state.range(0);
    Project project;
    project.tab->setVisible(true); // the lanes paint ahead only when shown
    SJuceTimelineViewElements& lanes = project.tab->GetLanesHost();
    juce::Viewport& viewport = project.tab->GetLanesViewport();
    project.KeepLanesPicture();
    double painted = 0.0;
    for (auto _ : state)
    {
        if (rest == kRested)
        {
            state.PauseTiming();
            if (!RestUntilPaintedAhead(project))
            {
                state.SkipWithError("the lanes did not paint ahead");
                break;
            }
            state.ResumeTiming();
        }
        else if (rest == kHeld)
        {
            state.PauseTiming();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(kRepeatMs);
            state.ResumeTiming();
        }
        lanes.keyPressed(juce::KeyPress(juce::KeyPress::pageDownKey), &lanes);
        project.Paint();
        state.PauseTiming();
        painted += project.PaintedShare();
        // At the end of the lanes, back to the top: the next page down is new again.
        if (viewport.getViewPositionY() + viewport.getViewHeight() >= lanes.getHeight())
        {
            viewport.setViewPosition(0, 0);
            project.Paint();
            if (rest == kRested && !RestUntilPaintedAhead(project))
                state.SkipWithError("the lanes did not paint ahead");
        }
        state.ResumeTiming();
    }
    state.counters["lanes"] = static_cast<double>(lanes.GetPane().GetItemCount());
    state.counters["pages"] = static_cast<double>(lanes.getHeight()) / viewport.getViewHeight();
    state.counters["painted"] = painted / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_WheelNotchScrollAndPaint(benchmark::State& state)
{
    Project project(static_cast<int>(state.range(0)));
    juce::Viewport& viewport = project.tab->GetLanesViewport();
    const int notch = viewport.getViewHeight() / 10;
    viewport.setViewPosition(0, 4 * notch);
    project.Paint();
    bool down = true;
    for (auto _ : state)
    {
        viewport.setViewPosition(viewport.getViewPositionX(), viewport.getViewPositionY() + (down ? notch : -notch));
        down = !down;
        project.Paint();
    }
    state.counters["lanes"] = static_cast<double>(project.tab->GetLanesHost().GetPane().GetItemCount());
    state.counters["drawn"] = project.DrawnShare();
}
} // namespace

BENCHMARK(BM_ZoomStepAndPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ComputeStatistics("min", bench::Fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PageScrollAndPaint)
    ->ArgName("clips")
    ->Arg(50)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ComputeStatistics("min", bench::Fastest)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_PageDownAndPaint)
    ->ArgName("between")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(40) // the rests between pages are not timed, so the library would run them long
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ComputeStatistics("min", bench::Fastest)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_WheelNotchScrollAndPaint)
    ->ArgName("clips")
    ->Arg(50)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ComputeStatistics("min", bench::Fastest)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::RunTimelineBenchmarks(argc, argv);
}
