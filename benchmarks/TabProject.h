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
#include "timeline/framework/STimelineScrollCache.h"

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

    /**
        The same when nothing scrolled since the last paint, as the window paints after an edit:
        only the parts of the view repainted since (the toolkit clips the window's paint to
        them), cleared first; all of it when the lanes keep no picture.
    */
    const juce::Image& PaintChangedLanes()
    {
        juce::Viewport& viewport = tab->GetLanesViewport();
        const STimelineScrollCache* cache = LanesCache();
        if (cache == nullptr || !picture.isValid() || picture.getWidth() != viewport.getWidth() ||
            picture.getHeight() != viewport.getHeight())
            return PaintLanes();
        juce::RectangleList<int> area;
        for (const juce::Rectangle<int>& part : cache->GetPendingArea())
            area.add(viewport.getLocalArea(viewport.getViewedComponent(), part));
        area.clipTo(picture.getBounds());
        if (area.isEmpty())
            return picture;
        for (const juce::Rectangle<int>& part : area)
            picture.clear(part);
        {
            juce::Graphics g(picture);
            g.reduceClipRegion(area);
            viewport.paintEntireComponent(g, true);
        }
        benchmark::DoNotOptimize(picture.getPixelAt(10, 10));
        return picture;
    }

    /**
        Scrolls a pixel down and back (up and back at the end of the lanes), painting each
        time: the lanes keep their picture, as in a window that has been scrolled, so that a
        later paint draws what changed. (A window that has not been scrolled draws the same
        parts: the toolkit clips its paint to them.)
    */
    void KeepLanesPicture()
    {
        juce::Viewport& viewport = tab->GetLanesViewport();
        const juce::Point<int> at = viewport.getViewPosition();
        viewport.setViewPosition(at.x, at.y + 1);
        if (viewport.getViewPositionY() == at.y)
            viewport.setViewPosition(at.x, at.y - 1);
        PaintLanes();
        viewport.setViewPosition(at);
        PaintLanes();
    }

    /** The share of the visible lanes the last paint drew again (the rest came from their picture). */
    double PaintedShare() const
    {
        const juce::Viewport& viewport = tab->GetLanesViewport();
        const STimelineScrollCache* cache = LanesCache();
        const double view = static_cast<double>(viewport.getWidth()) * viewport.getHeight();
        if (cache == nullptr || view <= 0.0)
            return 1.0;
        double painted = 0.0;
        for (const juce::Rectangle<int>& area : cache->GetLastPainted())
            painted += static_cast<double>(area.getWidth()) * area.getHeight();
        return painted / view;
    }

    /** The lanes' picture kept between paints; null when the lanes have none. */
    const STimelineScrollCache* LanesCache() const
    {
        const juce::Component* lanes = tab->GetLanesViewport().getViewedComponent();
        return dynamic_cast<const STimelineScrollCache*>(lanes != nullptr ? lanes->getCachedComponentImage() : nullptr);
    }

    TabProject(const TabProject&) = delete;
    TabProject& operator=(const TabProject&) = delete;
};
} // namespace bench
