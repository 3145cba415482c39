// One step of a mouse drag on the track lanes of a pane of 100 audio tracks × 50 elements: a
// volume point of a track whose envelope has 200 points dragged between its neighbours, and
// a section keyframe of an assembled cue slid along it. The goal is a frame at 60 Hz (16 ms).
// The bare figures keep the lanes alone; the "Controlled" ones put the pane under a document's
// project controller with auto-snap on, so each step also asks the snap manager of every
// lane's points and moves the playhead through the view controller.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/lanes/SAudioItem.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "ui/look/SColorMgr.h"

namespace
{
constexpr int kTracks = 100;
constexpr int kElements = 50;
constexpr long kLaneHeight = 91;
constexpr int kDragTrack = 50;

/** An assembled cue with timing control and one section keyframe 1 s into it that slides. */
class Keyed : public SSeqElementSmart
{
public:
    Keyed() { SetTimingControlEnabled(true); }
    void GenerateParticles() override
    {
        SParticle key(1.0, SParticle::eParticleSection);
        key.m_Flags = SBitFlags(9);
        AddParticle(key);
    }
};

class BenchHeader : public STimelineLabelItem
{
public:
    std::shared_ptr<SSeqTrackBase> GetTrack() const override { return track; }
    /** The track plays: its lane is drawn unshaded, as in the window. */
    bool IsTrackMuted() const override { return false; }
    std::shared_ptr<SParamTrack> GetVolumeTrack() const override { return volume; }
    bool HasTimingControlledCue() const override { return true; }
    void Select(bool) override {}
    std::shared_ptr<SSeqTrackBase> track;
    std::shared_ptr<SParamTrack> volume;
};

/** A lanes pane that counts the repaints a drag asks for (a drag that repaints nothing is not dragging). */
class CountingPane : public SLanesPaneBase
{
public:
    void Invalidate(const SRect& rect) const override
    {
        ++repaints;
        SLanesPaneBase::Invalidate(rect);
    }
    mutable long repaints = 0;
};

struct Lanes
{
    SSoundFile file;
    /** Only for the controlled figures, so the bare ones keep their scope. */
    std::unique_ptr<SDocumentData> data;
    std::unique_ptr<SQVRProjectController> controller;
    std::vector<std::shared_ptr<SSeqTrack>> tracks;
    std::vector<std::unique_ptr<BenchHeader>> headers;
    std::vector<SAudioItem*> lanes;
    CountingPane pane;
    juce::Component host;

    explicit Lanes(bool controlled)
    {
        SColorMgr::Get().BuildColors();
        file.SetFileLength(10.0);
        if (controlled)
        {
            SUserPrefs::Get()->SetAutoSnap(true);
            data = std::make_unique<SDocumentData>();
            data->GetRootTrack()->ClearChildTracks();
            controller = std::make_unique<SQVRProjectController>(data.get());
            controller->Initialize();
            // Before the lanes are made: each registers its snap points with the controller's manager.
            pane.SetController(controller.get(), controller->GetViewController());
        }
        pane.SetComponent(&host);
        pane.SetMaxRange(0.0, 600.0);
        pane.SetScale(0.01);   // 100 px/s
        for (int t = 0; t < kTracks; ++t)
        {
            auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
            for (int e = 0; e < kElements; ++e)
            {
                if (t == kDragTrack && e == 0)
                {
                    auto cue = std::make_shared<Keyed>();
                    cue->SetDuration(4.0);
                    track->AddElement(cue, 1.0);
                    continue;
                }
                track->AddElement(SSeqElementFile::Make(2.0, &file), 1.0 + e * 5.0);
            }
            if (controlled)
                data->GetRootTrack()->AddChildTrack(track, SSeqTrack::kAppend);
            SBroadcast::Get()->BroadcastAllWaiting();
            auto header = std::make_unique<BenchHeader>();
            header->track = track;
            header->volume = std::dynamic_pointer_cast<SParamTrack>(track->GetVolumeTrackSP());
            if (t == kDragTrack)
                for (int p = 1; p <= 200; ++p)
                    header->volume->AddParam(STime(p * 1.0), 0.5f, false);
            header->SetHeight(kLaneHeight);
            auto* lane = static_cast<SAudioItem*>(pane.AddItem(std::make_unique<SAudioItem>()));
            lane->SetHeader(header.get());
            header->SetLaneItem(lane);
            pane.InitializeItem(lane);
            lanes.push_back(lane);
            headers.push_back(std::move(header));
            tracks.push_back(std::move(track));
        }
        SBroadcast::Get()->BroadcastAllWaiting();
        pane.ArrangeItems();
        host.setSize(60000, static_cast<int>(pane.GetTimelineHeight()));
    }
    ~Lanes()
    {
        pane.RemoveAll();
        pane.SetComponent(nullptr);
    }
};

void VolumePointDragStep(benchmark::State& state, bool controlled)
{
    Lanes lanes(controlled);
    SAudioItem& lane = *lanes.lanes[kDragTrack];
    // The point at 100 s (x 10000), dragged between its neighbours at 99 s and 101 s.
    const long y = lane.VolumeValueToV(0.5f);
    lanes.pane.OnLButtonDown(SPoint(10000, y), SBitFlags(0x80));
    long x = 9950;
    for (auto _ : state)
    {
        lanes.pane.OnMouseMove(SPoint(x, y - 10), SBitFlags(0x80));
        x = x == 9950 ? 10050 : 9950;
    }
    if (lanes.pane.repaints < static_cast<long>(state.iterations()))
        state.SkipWithError("the volume point was not dragged");
    lanes.pane.OnLButtonUp(SPoint(x, y), SBitFlags(0));
}
void BM_VolumePointDragStep(benchmark::State& state)
{
    VolumePointDragStep(state, false);
}
BENCHMARK(BM_VolumePointDragStep)->Unit(benchmark::kMicrosecond);

void BM_VolumePointDragStepControlled(benchmark::State& state)
{
    VolumePointDragStep(state, true);
}
BENCHMARK(BM_VolumePointDragStepControlled)->Unit(benchmark::kMicrosecond);

void KeyframeDragStep(benchmark::State& state, bool controlled)
{
    Lanes lanes(controlled);
    SAudioItem& lane = *lanes.lanes[kDragTrack];
    // The keyframe at 2 s (x 200) in the timing strip, past the 5 px threshold first.
    const long y = lane.GetTimingAreaRect().Top() + 5;
    lanes.pane.OnLButtonDown(SPoint(200, y), SBitFlags(0x80));
    lanes.pane.OnMouseMove(SPoint(206, y), SBitFlags(0x80));
    long x = 250;
    for (auto _ : state)
    {
        lanes.pane.OnMouseMove(SPoint(x, y), SBitFlags(0x80));
        x = x == 250 ? 350 : 250;
    }
    if (lanes.pane.repaints < static_cast<long>(state.iterations()))
        state.SkipWithError("the keyframe was not dragged");
}
void BM_KeyframeDragStep(benchmark::State& state)
{
    KeyframeDragStep(state, false);
}
BENCHMARK(BM_KeyframeDragStep)->Unit(benchmark::kMicrosecond);

void BM_KeyframeDragStepControlled(benchmark::State& state)
{
    KeyframeDragStep(state, true);
}
BENCHMARK(BM_KeyframeDragStepControlled)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The lanes read preferences: per-user preferences in a folder of their own.
    const juce::File config = juce::File::createTempFile("tw-bench-config");
    config.createDirectory();
    ::setenv("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SAudioItem::StaticPurge();
    SUserPrefs::Delete();
    SColorMgr::Destroy();
    SBroadcast::Destroy();
    config.deleteRecursively();
    return 0;
}
