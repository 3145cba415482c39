// One mouse-move step of a drag of 50 selected clips (one on each of 50 tracks, so that every
// lane moves its own by the common offset) in a document of 100 audio tracks of 50 clips with
// waveforms, in a 1600 × 1000 lanes viewport: from the host's mouse event to the end of the
// paint of the area the step invalidated. The goal is a frame at 60 Hz (16 ms). Reported
// beside it: the share of the visible lanes that the step invalidated ("share") and that of
// the bounding box the toolkit paints it in ("box").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SViewExtras.h"
#include "timeline/headers/STimelineViewInfo.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"
#include "timeline/lanes/STrackGroup.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

#include "NoiseLoader.h"
#include "TimelineBenchmarkMain.h"

namespace
{
constexpr int kTracks = 100;
constexpr int kClips = 50;
constexpr int kMovedTracks = 50;
constexpr int kMovedClip = 2;

/** Keeps the areas the host is asked to repaint instead of passing them on. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        whole = true;
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return false;
    }
    void releaseResources() override {}

    juce::RectangleList<int> areas;
    bool whole = false;
};

struct Document
{
    SSoundFile file;
    SDocumentData data;
    std::unique_ptr<SQVRProjectController> controller;
    SJuceTimelineViewElements host;
    STimelineViewInfo headers;
    juce::Viewport viewport;
    juce::Component headerSurface;

    Document()
    {
        file.SetFileLength(10.0);
        NoiseLoader loader(10.0);
        const std::atomic<bool> keepGoing{true};
        file.GetOverview().LoadDataSummary(&loader, SRangeTime(), keepGoing);
        SViewExtras::m_eHeightType = 1;
        data.GetRootTrack()->ClearChildTracks();
        for (int t = 0; t < kTracks; ++t)
        {
            auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
            track->SetName(SString(juce::String("Track ") + juce::String(t + 1)));
            for (int c = 0; c < kClips; ++c)
                track->AddElement(SSeqElementFile::Make(2.0, &file), c * 2.4 + (t % 5) * 0.1);
            data.GetRootTrack()->AddChildTrack(track, SSeqTrack::kAppend);
            SBroadcast::Get()->BroadcastAllWaiting();
        }
        controller = std::make_unique<SQVRProjectController>(&data);
        controller->Initialize();
        host.SetProjectController(controller.get());
        headers.SetComponent(&headerSurface);
        headers.SetProjectController(controller.get());
        host.GetPane().SetInfoView(&headers);
        headers.SetCrossElements(&host.GetPane());
        host.GetPane().SetScale(0.01);   // 100 px/s
        viewport.setScrollBarsShown(false, false, true, true);
        viewport.setViewedComponent(&host, false);
        viewport.setSize(1600, 1000);
        headers.Initialize();
        host.GetPane().Initialize();
        host.GetPane().SetMaxRange(0.0, 0.0);
        host.AdjustTimelineWidthHeight(false);
        viewport.setViewPosition(0, 0);
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    ~Document()
    {
        headers.RemoveAll();
        host.GetPane().SetInfoView(nullptr);
        host.PreDestroy();
        headers.SetComponent(nullptr);
        // The panes go before the controller they name (members in reverse order).
    }

    juce::MouseEvent Event(int x, int y, bool down)
    {
        const juce::Point<float> at(static_cast<float>(x), static_cast<float>(y));
        const juce::ModifierKeys mods(down ? juce::ModifierKeys::leftButtonModifier : 0);
        const juce::Time now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, &host, &host, now, m_Down, now, 1, at != m_Down);
    }

    juce::Point<float> m_Down;
};

void BM_MoveStepOf50SelectedClips(benchmark::State& state)
{
    Document doc;
    STimelineViewElements& pane = doc.host.GetPane();
    std::vector<SElementPtr> moved;
    for (int t = 0; t < kMovedTracks; ++t)
    {
        auto* track = dynamic_cast<SSeqTrack*>(doc.data.GetRootTrack()->GetChildTrackList()[static_cast<size_t>(t)].get());
        moved.push_back(track->GetElementList()[kMovedClip]);
        moved.back()->SetSelected(true);
    }
    SBroadcast::Get()->BroadcastAllWaiting();

    // Press on the first lane's selected clip (4.8 s) and pass the 5 px threshold.
    const STimelineItem* lane = pane.GetItemFromPos(0);
    const int y = static_cast<int>(lane->GetTop() + 20);
    const int x = static_cast<int>(pane.TimeToPos(moved.front()->GetStart())) + 50;
    doc.m_Down = juce::Point<float>(static_cast<float>(x), static_cast<float>(y));
    doc.host.mouseDown(doc.Event(x, y, true));
    doc.host.mouseDrag(doc.Event(x + 10, y, true));
    SBroadcast::Get()->BroadcastAllWaiting();
    long selected = 0;
    for (const SElementPtr& e : moved)
        selected += e->IsSelected() ? 1 : 0;
    if (selected != kMovedTracks || !pane.ShouldScroll())
    {
        state.SkipWithError("the 50 clips are not being dragged");
        return;
    }

    const double before = moved.back()->GetStart().GetSeconds();
    RepaintRecorder* recorder = nullptr;
    {
        auto owned = std::make_unique<RepaintRecorder>();
        recorder = owned.get();
        doc.host.setCachedComponentImage(owned.release());
    }
    const juce::Rectangle<int> view = doc.viewport.getViewArea();
    juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    double share = 0.0;
    double box = 0.0;
    long steps = 0;
    bool far = true;
    for (auto _ : state)
    {
        recorder->areas.clear();
        recorder->whole = false;
        doc.host.mouseDrag(doc.Event(far ? x + 60 : x + 30, y, true));
        far = !far;
        juce::RectangleList<int> region(recorder->areas);
        if (recorder->whole)
            region = juce::RectangleList<int>(view);
        region.clipTo(view);
        {
            juce::Graphics g(image);
            g.setOrigin(-view.getPosition());
            g.reduceClipRegion(region);
            doc.host.paint(g);
        }
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
        long area = 0;
        for (const juce::Rectangle<int>& r : region)
            area += static_cast<long>(r.getWidth()) * r.getHeight();
        share += static_cast<double>(area) / (static_cast<double>(view.getWidth()) * view.getHeight());
        const juce::Rectangle<int> bounds = region.getBounds();
        box += static_cast<double>(bounds.getWidth()) * bounds.getHeight() /
               (static_cast<double>(view.getWidth()) * view.getHeight());
        ++steps;
    }
    doc.host.setCachedComponentImage(nullptr);
    doc.host.mouseUp(doc.Event(x + 30, y, true));   // a release carries the button that went up
    SBroadcast::Get()->BroadcastAllWaiting();
    // Every clip slid by the last step's offset, 0.3 or 0.6 s.
    if (moved.back()->GetStart().GetSeconds() - before < 0.25)
        state.SkipWithError("the clips did not move");
    state.counters["share"] = steps > 0 ? share / static_cast<double>(steps) : 0.0;
    state.counters["box"] = steps > 0 ? box / static_cast<double>(steps) : 0.0;
    state.counters["lanes"] = static_cast<double>(pane.GetItemCount());
}
} // namespace

BENCHMARK(BM_MoveStepOf50SelectedClips)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ComputeStatistics("min", bench::Fastest)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::RunTimelineBenchmarks(argc, argv);
}
