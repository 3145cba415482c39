// The search panel's length road: a length typed into the preview's length field while the
// preview plays, timed from the first key to the preview playing again at that length (the
// Curator's element arranged to it and its transport running), with the panel's message loop
// running as it runs in the program. The full demo library's longest cue, previewed in the
// Curator's private project on the Virtual device.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SProjectController.h"
#include "app/controllers/SSoundController.h"
#include "curator/controller/SQVRCuratorController.h"
#include "foundation/messaging/SBroadcast.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/curator/SWindowCurator.h"
#include "ui/controls/text/STimeEdit.h"

#include "DemoEnvironment.h"

namespace
{
/** The field's text of a whole number of seconds, hh:mm:ss:ff. */
juce::String LengthText(int seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d:00", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return text;
}

/** The preview plays in the Curator's private project, at the length. */
bool PlaysAt(SQVRCuratorController& curator, double seconds)
{
    const SSoundController* sound = curator.GetProjectController()->GetSoundController();
    return curator.IsPlaying() && sound != nullptr && sound->IsPlaying() &&
           std::abs(curator.GetLength().GetSeconds() - seconds) < 1e-3;
}

/** How long a change may take to play again before it counts as lost. */
constexpr juce::uint32 kWaitMs = 2000;

/** Runs the message loop until the preview plays at the length; false when it did not within the wait. */
bool PumpUntilPlaying(SQVRCuratorController& curator, double seconds, juce::uint32 waitMs)
{
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + waitMs;
    while (!PlaysAt(curator, seconds))
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    return true;
}

void BM_TypedLengthToPlaying(benchmark::State& state)
{
    if (!bench::Env().ready)
    {
        state.SkipWithError("the demo library could not be made");
        return;
    }
    // A device that plays in real time, as a sound card does: one that takes what the mixer
    // makes as fast as it can would play the preview to its end before it is looked at.
    CVirtualDeviceConfig device;
    device.name = "Bench Real-Time Device";
    device.realTime = true;
    CVirtualAudioIODeviceType::setDevices({device});
    SWindowCurator owner(nullptr);
    SQVRCuratorController& curator = owner.GetController();
    curator.SetPreviewWithTimeline(false);
    SStoreComponent panel(nullptr, owner);
    panel.Initialize();
    constexpr int kFirstSeconds = 40;
    panel.SetLength(STime(static_cast<double>(kFirstSeconds)));
    curator.SetCueInfo(bench::Env().cue, curator.GetTargetLength());
    panel.CueChanged();
    SBroadcast::Get()->BroadcastAllWaiting();
    panel.OnPlay(true);
    if (!PumpUntilPlaying(curator, kFirstSeconds, 30000))
    {
        state.SkipWithError("the preview did not play");
        return;
    }
    STimeEdit& field = panel.GetPreview().GetLengthField();
    // A length change whose preview does not play again within the wait is counted as lost and
    // started again by hand, untimed; the times are those of the changes that played again.
    std::vector<double> times;
    long lost = 0;
    long iteration = 0;
    for (auto _ : state)
    {
        // Two lengths in turn, so that each one typed is a change.
        const int seconds = kFirstSeconds + 1 + static_cast<int>(iteration++ % 2);
        const juce::String text = LengthText(seconds);
        const auto began = std::chrono::steady_clock::now();
        field.selectAll();
        for (const juce::juce_wchar c : text)
            field.keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
        field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        const bool playing = PumpUntilPlaying(curator, seconds, kWaitMs);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        state.SetIterationTime(took);
        if (playing)
        {
            times.push_back(took);
            continue;
        }
        ++lost;
        panel.OnPlay(true);
        if (std::abs(curator.GetLength().GetSeconds() - seconds) > 1e-3 || !PumpUntilPlaying(curator, seconds, kWaitMs))
        {
            state.SkipWithError("the preview did not take the typed length, or did not play again");
            break;
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["played_ms"] = times.empty() ? 0.0 : 1000.0 * times[times.size() / 2];
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["cue_s"] = bench::Env().length;
    curator.StopPlaying();
    SBroadcast::Get()->BroadcastAllWaiting();
}

double FastestLength(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}
} // namespace

BENCHMARK(BM_TypedLengthToPlaying)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ComputeStatistics("min", FastestLength)
    ->ReportAggregatesOnly(true);
