#pragma once
// The document tab the timeline benchmarks load: 100 audio tracks of 50 two-second clips of one
// noise file each, the tab sized as a 1600 × 1000 lanes view, scrolled to the start. The file is
// a stand-in with a noise waveform, or, given a path, that sound file on disk (with the same
// waveform), so that the engine's copy of the session reads it.

#include <atomic>
#include <memory>

#include <benchmark/benchmark.h>

#include "JuceHeader.h"
#include "app/controllers/SDocumentData.h"
#include "foundation/messaging/SBroadcast.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SViewExtras.h"
#include "timeline/document/SJuceTimelineView.h"

#include "NoiseLoader.h"

namespace bench
{
struct TabProject
{
    static constexpr int kTracks = 100;
    static constexpr int kClips = 50;
    static constexpr double kFarAway = 3600.0;

    SSoundFile file;
    std::unique_ptr<SJuceTimelineView> tab = std::make_unique<SJuceTimelineView>();
    juce::Image picture; // the window's picture of the lanes

    explicit TabProject(const SFileSpec* audio = nullptr, int clipsPerTrack = kClips)
    {
        if (audio != nullptr)
            file.Open(*audio);
        file.SetFileLength(10.0);
        NoiseLoader loader(10.0);
        const std::atomic<bool> keepGoing{true};
        file.GetOverview().LoadDataSummary(&loader, SRangeTime(), keepGoing);
        SViewExtras::m_eHeightType = 1;
        SDocumentData& data = tab->GetDocument();
        data.GetRootTrack()->ClearChildTracks();
        for (int t = 0; t < kTracks; ++t)
        {
            auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
            track->SetName(SString(juce::String("Track ") + juce::String(t + 1)));
            // Clips beyond the first 50 lie far to the right, outside the view.
            for (int c = 0; c < clipsPerTrack; ++c)
                track->AddElement(SSeqElementFile::Make(2.0, &file),
                                  (c < kClips ? 0.0 : kFarAway) + c * 2.4 + (t % 5) * 0.1);
            data.GetRootTrack()->AddChildTrack(track, SSeqTrack::kAppend);
            SBroadcast::Get()->BroadcastAllWaiting();
        }
        tab->setSize(SJuceTimelineView::kHeaderWidth + 1600, SJuceTimelineView::kRulerHeight + 1000);
        tab->NewDocument(nullptr);
        SBroadcast::Get()->BroadcastAllWaiting();
        tab->GetLanesViewport().setViewPosition(0, 0);
    }
    ~TabProject()
    {
        tab->PreDestroy();
        tab.reset();
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    /**
        The visible lanes painted as the window paints them after a change: into the picture it
        keeps between paints (ARGB, as the toolkit's window picture is where the display allows
        it), cleared first, as the window clears the parts it paints again.
    */
    const juce::Image& PaintLanes()
    {
        juce::Viewport& viewport = tab->GetLanesViewport();
        if (picture.getWidth() != viewport.getWidth() || picture.getHeight() != viewport.getHeight())
            picture = juce::Image(juce::Image::ARGB, viewport.getWidth(), viewport.getHeight(), true);
        else
            picture.clear(picture.getBounds());
        {
            juce::Graphics g(picture);
            viewport.paintEntireComponent(g, true);
        }
        benchmark::DoNotOptimize(picture.getPixelAt(10, 10));
        return picture;
    }

    TabProject(const TabProject&) = delete;
    TabProject& operator=(const TabProject&) = delete;
};
} // namespace bench
