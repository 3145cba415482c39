// The selection inspector following a selection change in a document of 100 audio tracks of 10
// clips each (the full demo library's environment, the Virtual device): the change made through the document's command controller (one clip clicked, or
// the selection replaced by 50 or by 500 clips), the document's messages delivered, and the
// inspector panel (400 × 450, the selection inspector shown) painted; each iteration alternates
// between two selections of the same size. Beside it the same step without the painting, and
// the yardstick: the controls the page showed, copied into a bare JUCE component, laid out and
// painted once.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "foundation/messaging/SBroadcast.h"
#include "mainwindow/inspector/SInspectorComponent.h"
#include "sequence/tracks/SSeqTrack.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SLookAndFeel.h"

#include "ControlMirror.h"
#include "DemoEnvironment.h"
#include "TabProject.h"

namespace
{
constexpr int kInspectorClipsPerTrack = 10;
constexpr int kInspectorWidth = 400;
constexpr int kInspectorHeight = 450;

/** The program's look while a benchmark runs, as the program installs it at start. */
struct ProgramLook
{
    ProgramLook() { juce::LookAndFeel::setDefaultLookAndFeel(&look); }
    ~ProgramLook() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
    SLookAndFeel look;
};

/** The document tab with its clips and the inspector panel that follows it. */
struct InspectedDocument
{
    /** The user's folders in a private place and the Virtual device, before anything opens one. */
    bool ready = bench::Env().ready;
    bench::TabProject project{nullptr, kInspectorClipsPerTrack};
    SInspectorComponent inspector;
    juce::Image image{juce::Image::ARGB, kInspectorWidth, kInspectorHeight, true};
    /** The two selections of each size that the iterations alternate. */
    std::vector<SElementPtr> selections[2];

    explicit InspectedDocument(int count)
    {
        inspector.setSize(kInspectorWidth, kInspectorHeight);
        inspector.ShowInspectorTimeline();
        SBroadcast::Get()->Broadcast(kMsgDocumentSwitchCurrent, &project.tab->GetController(), nullptr, nullptr);
        SBroadcast::Get()->BroadcastAllWaiting();
        // One clip: the first of the first track, then the second of the second. More: the
        // first (second) half of each track's clips, track after track, until there are enough.
        int track = 0;
        for (const auto& child : project.tab->GetDocument().GetRootTrack()->GetChildTrackList())
        {
            auto* sequence = dynamic_cast<SSeqTrack*>(child.get());
            if (sequence == nullptr)
                continue;
            for (int half = 0; half < 2; ++half)
            {
                if (count == 1)
                {
                    if (track == half)
                        selections[half].push_back(sequence->GetElement(half));
                    continue;
                }
                const int perTrack = count >= 100 ? kInspectorClipsPerTrack / 2 : 1;
                for (int c = 0; c < perTrack && static_cast<int>(selections[half].size()) < count; ++c)
                    selections[half].push_back(sequence->GetElement(half * (kInspectorClipsPerTrack / 2) + c));
            }
            ++track;
        }
    }

    SQVRCommandController& Commands() { return *project.tab->GetCommandController(); }

    /** The selection replaced as a click (one) or a rubber band (more) replaces it. */
    void Select(int which)
    {
        const std::vector<SElementPtr>& chosen = selections[which];
        SQVRCommandController& commands = Commands();
        if (chosen.size() == 1)
            commands.SelectElement(chosen.front(), true);
        else
        {
            commands.DeselectAllElements();
            for (const SElementPtr& element : chosen)
                commands.AddToSelectionElement(element, true);
        }
        SBroadcast::Get()->BroadcastAllWaiting();
    }

    /** True when the inspector shows the page of the selection just made. */
    bool ShowsSelection(int which)
    {
        SInspectorTimelineComponent& timeline = inspector.GetInspectorTimeline();
        const size_t count = selections[which].size();
        if (project.tab->GetDocument().GetSelectedElements().size() != count)
            return false;
        if (count == 1)
            return timeline.GetTab() == SInspectorTimelineComponent::kTabFileBlock;
        return timeline.GetTab() == SInspectorTimelineComponent::kTabGeneric &&
               timeline.GetGenericPage().GetTitle().getText() ==
                   juce::String(static_cast<int>(count)) + " blocks in selection";
    }
};

/** A selection change until the inspector's page shows it and the panel is painted. */
void BM_InspectorSelectionChange(benchmark::State& state)
{
    ProgramLook look;
    InspectedDocument document(static_cast<int>(state.range(0)));
    int which = 0;
    for (auto _ : state)
    {
        which = 1 - which;
        document.Select(which);
        bench::PaintOnce(document.inspector, document.image);
        benchmark::DoNotOptimize(document.image.getPixelAt(5, 5));
    }
    if (!document.ShowsSelection(which))
        state.SkipWithError("the inspector does not show the selection");
}

/** The same without the painting: the controller, the messages and the inspector's refresh. */
void BM_InspectorSelectionNoPaint(benchmark::State& state)
{
    ProgramLook look;
    InspectedDocument document(static_cast<int>(state.range(0)));
    int which = 0;
    for (auto _ : state)
    {
        which = 1 - which;
        document.Select(which);
    }
    if (!document.ShowsSelection(which))
        state.SkipWithError("the inspector does not show the selection");
}

/** The yardstick: the controls the panel shows for that selection, bare, laid out and painted. */
void BM_InspectorPageFloor(benchmark::State& state)
{
    ProgramLook look;
    InspectedDocument document(static_cast<int>(state.range(0)));
    document.Select(0);
    if (!document.ShowsSelection(0))
    {
        state.SkipWithError("the inspector does not show the selection");
        return;
    }
    bench::ControlMirror mirror(document.inspector, kBackgroundColor);
    state.counters["controls"] = mirror.GetControlCount();
    for (auto _ : state)
    {
        mirror.LayOut();
        bench::PaintOnce(mirror, document.image);
        benchmark::DoNotOptimize(document.image.getPixelAt(5, 5));
    }
}

double InspectorFastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}
} // namespace

BENCHMARK(BM_InspectorSelectionChange)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ComputeStatistics("min", InspectorFastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_InspectorSelectionNoPaint)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ComputeStatistics("min", InspectorFastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_InspectorPageFloor)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ComputeStatistics("min", InspectorFastest)->ReportAggregatesOnly(true);
