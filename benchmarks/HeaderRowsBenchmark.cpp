// Rebuilding the rows of the header column and the lanes pane after a structure change: 100
// group tracks of a nine-layer cue, each expanded, so 1,000 pairs of header and lane with
// their buttons. Timed from the structure change (every row dropped) through the document
// change that builds them again.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SViewExtras.h"
#include "timeline/headers/STimelineViewInfo.h"
#include "timeline/lanes/STimelineViewElements.h"
#include "timeline/lanes/STrackGroup.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"
#include "TimelineBenchmarkMain.h"

namespace
{
constexpr int kGroups = 100;
// Each group gives one row of its own and one per layer, so the fixture comes to 100 × (1 + 9) =
// 1,000 rows.
constexpr int kLayers = 9;

// Members are destroyed in reverse order: the two views go first, then their hosts, the controller
// and the data, and last the cue, whose address every group track was given. Keep that order when
// adding a member.
struct Document
{
    SSoundFile cue;
    SDocumentData data;
    std::unique_ptr<SQVRProjectController> controller;
    juce::Component headerHost, lanesHost;
    STimelineViewElements lanes;
    STimelineViewInfo headers;

    Document()
    {
        cue.SetDisplayName(SString(u"Nine Layers"));
        for (int i = 1; i <= kLayers; ++i)
        {
            auto layer = std::make_shared<SSoundFile>();
            layer->SetDisplayName(SString(juce::String("Layer ") + juce::String(i)));
            layer->SetLayerNumber(i);
            cue.GetCreateFileVector().push_back(layer);
        }
        // Leaves only the groups made below as children of the root, so the row count follows from
        // the constants and the first child is a group.
        data.GetRootTrack()->ClearChildTracks();
        for (int g = 0; g < kGroups; ++g)
        {
            auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, &cue);
            data.GetRootTrack()->AddChildTrack(group, SSeqTrack::kAppend);
            group->CreateLayerTracks();
            static_cast<SViewExtras*>(group->CreateViewExtras())->SetShowSubItems(true);
        }
        // Delivers what building the tracks has queued before the controller and the views exist,
        // so it isn't left over for the timed loop.
        SBroadcast::Get()->BroadcastAllWaiting();
        controller = std::make_unique<SQVRProjectController>(&data);
        headerHost.setSize(235, 1000);
        lanesHost.setSize(1600, 1000);
        headers.SetComponent(&headerHost);
        lanes.SetComponent(&lanesHost);
        lanes.SetProjectController(controller.get());
        lanes.SetInfoView(&headers);
        headers.SetProjectController(controller.get());
        headers.SetCrossElements(&lanes);
        headers.Initialize();
    }
    ~Document()
    {
        // This runs while all members are still alive. The lanes then let go of the headers, which
        // are declared last and so destroyed first.
        headers.RemoveAll();
        lanes.SetInfoView(nullptr);
    }
};

void BM_RebuildRowsAfterStructureChange(benchmark::State& state)
{
    Document document;
    const std::shared_ptr<SSeqTrackBase> first = document.data.GetRootTrack()->GetChildTrackList().front();
    const SBitFlags attached(SSeqTrackBase::kChangeAttached);
    for (auto _ : state)
    {
        // The change names one group only, yet the pass pays for dropping and rebuilding the rows
        // of all 100.
        document.headers.TrackChanged(first.get(), attached);
        document.headers.OnDocumentChanged(SBitFlags());
        benchmark::DoNotOptimize(document.headers.GetItemCount());
    }
    // Read after the last pass, so a rebuild that made too few rows shows here beside its
    // flattering time.
    state.counters["rows"] = static_cast<double>(document.headers.GetItemCount());
    state.counters["lanes"] = static_cast<double>(document.lanes.GetItemCount());
}
} // namespace

BENCHMARK(BM_RebuildRowsAfterStructureChange)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ComputeStatistics("min", bench::Fastest)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::RunTimelineBenchmarks(argc, argv);
}
