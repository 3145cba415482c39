#pragma once
// Test pieces of the track lanes: a header that answers the lane's calls as the test says, a
// lanes pane that records what it is asked to repaint, a waveform overview made of a signal,
// and a rig of pane, host component, header and lane that draws into an image without a display.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "assembly/sound/SSoundDataLoader.h"
#include "assembly/sound/SSoundPackageFloat.h"
#include "foundation/prefs/SUserPrefs.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackGroup.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace lanes
{
/** A header whose track, volume track, timing flag and muted state the test sets. */
class TestHeader : public STimelineLabelItem
{
public:
    std::shared_ptr<SSeqTrackBase> GetTrack() const override { return track; }
    std::shared_ptr<SParamTrack> GetVolumeTrack() const override { return volume; }
    bool HasTimingControlledCue() const override { return timing; }
    bool IsTrackMuted() const override { return muted; }
    void Select(bool on) override { selects.push_back(on); }

    std::shared_ptr<SSeqTrackBase> track;
    std::shared_ptr<SParamTrack> volume;
    bool timing = false;
    bool muted = false;
    std::vector<bool> selects;
};

/** A lanes pane that writes down the rectangles it is asked to repaint. */
class TestLanesPane : public SLanesPaneBase
{
public:
    void Invalidate() const override { ++wholeRepaints; }
    void Invalidate(const SRect& rect) const override { repaints.push_back(rect); }

    mutable int wholeRepaints = 0;
    mutable std::vector<SRect> repaints;
};

/** A loader of made-up stereo samples at 44.1 kHz: a length and a signal. */
class SignalLoader : public SSoundDataLoader
{
public:
    SignalLoader(double seconds, std::function<float(long)> signal) : m_dSeconds(seconds), m_Signal(std::move(signal)) {}

    bool LoadSource() override
    {
        m_Length = STime(m_dSeconds);
        m_bLoaded = true;
        return true;
    }
    double LoadSegmentData(SSoundPackageFloat& package, const SRangeTime& range) override
    {
        const long total = static_cast<long>(m_dSeconds * m_lSampleRate);
        const long first = range.GetStart().GetNearestSample(m_lSampleRate);
        const long end = std::min(total, range.GetEnd().GetNearestSample(m_lSampleRate));
        if (first >= end)
            return 0.0;
        package.Allocate(static_cast<unsigned long>(end - first));
        for (long k = first; k < end; ++k)
            package.GetLeft()[k - first] = package.GetRight()[k - first] = m_Signal(k);
        package.SetUsed(static_cast<unsigned long>(end - first));
        return static_cast<double>(end - first) / m_lSampleRate;
    }

private:
    double m_dSeconds;
    std::function<float(long)> m_Signal;
};

/** A sound file of the given length whose overview is the summary of the signal. */
inline std::unique_ptr<SSoundFile> SummarisedFile(double seconds, std::function<float(long)> signal)
{
    auto file = std::make_unique<SSoundFile>();
    file->SetFileLength(seconds);
    SignalLoader loader(seconds, std::move(signal));
    const std::atomic<bool> keepGoing{true};
    file->GetOverview().LoadDataSummary(&loader, SRangeTime(), keepGoing);
    return file;
}

/** Per-user preferences in a folder of the test's own, the program's palette. */
class LaneEnvironment
{
public:
    LaneEnvironment()
    {
        m_Env.Set("XDG_CONFIG_HOME", m_Tree.Folder("config"));
        SUserPrefs::Delete();
        SColorMgr::Get().BuildColors();
    }
    ~LaneEnvironment()
    {
        STrackGroup::StaticPurge();
        SSoundFileMgr::Destroy();
        SColorMgr::Destroy();
        SImage::Destroy();
        SUserPrefs::Delete();
    }
    LaneEnvironment(const LaneEnvironment&) = delete;
    LaneEnvironment& operator=(const LaneEnvironment&) = delete;

private:
    TempTree m_Tree;
    ScopedEnvironment m_Env;
};

/**
    A lanes pane of width × height at 100 px/s over 0 to 600 s, on a host component that is on
    no desktop, holding one lane of the given kind with its header, from row 0.
*/
template <typename Lane> struct LaneRig
{
    TestLanesPane pane;
    juce::Component host;
    TestHeader header;
    Lane* lane = nullptr;

    LaneRig(long laneHeight, std::shared_ptr<SSeqTrackBase> track, bool timing = false, int width = 800, int height = 140)
    {
        host.setSize(width, height);
        pane.SetComponent(&host);
        pane.SetMaxRange(0.0, 600.0);
        pane.SetScale(0.01);
        pane.SetBackgroundColor(SColorMgr::Get().m_LanesBackground);
        header.track = std::move(track);
        header.timing = timing;
        header.SetHeight(laneHeight);
        lane = static_cast<Lane*>(pane.AddItem(std::make_unique<Lane>()));
        lane->SetHeader(&header);
        header.SetLaneItem(lane);
        pane.InitializeItem(lane);
        pane.ArrangeItems();
    }
    ~LaneRig()
    {
        pane.RemoveAll();
        pane.SetComponent(nullptr);
    }
    LaneRig(const LaneRig&) = delete;
    LaneRig& operator=(const LaneRig&) = delete;

    /** The pane drawn over the clip (the whole host when empty) into a fresh image. */
    juce::Image Paint(SRect clip = SRect()) const
    {
        if (clip.IsEmpty())
            clip = SRect(0, 0, host.getWidth(), host.getHeight());
        juce::Image image(juce::Image::ARGB, host.getWidth(), host.getHeight(), true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        g.reduceClipRegion(SDraw::JuceRect(clip));
        SDraw draw(g);
        pane.Draw(draw, clip);
        return image;
    }
};

inline juce::Colour Juce(const SColor& color)
{
    return SDraw::JuceColor(color);
}

/** Whether two colours differ by at most one step in every channel (the toolkit's blending rounds). */
inline bool Near(juce::Colour a, juce::Colour b)
{
    const auto close = [](juce::uint8 x, juce::uint8 y) { return std::abs(static_cast<int>(x) - static_cast<int>(y)) <= 1; };
    return close(a.getRed(), b.getRed()) && close(a.getGreen(), b.getGreen()) && close(a.getBlue(), b.getBlue()) &&
           close(a.getAlpha(), b.getAlpha());
}

/** A translucent palette colour over an opaque one, as the toolkit blends it. */
inline juce::Colour Over(const SColor& below, const SColor& above)
{
    return SDraw::JuceColor(below).overlaidWith(SDraw::JuceColor(above));
}

inline const SColorMgr& Palette()
{
    return SColorMgr::Get();
}
} // namespace lanes
