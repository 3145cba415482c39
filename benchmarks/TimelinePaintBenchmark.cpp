// One frame of the track lanes: a visible area of 1600 × 1000 pixels of a lanes pane of 100
// audio tracks of 50 clips each, waveforms on, painted into a picture through the lanes' three
// passes. Beside it the toolkit's floor: the very rectangles, rounded boxes, texts, lines,
// waveform columns and pictures of that frame (written down once by a recording drawing
// context) drawn straight with juce::Graphics. Then the culling case: 100 tracks of 500 clips,
// of which as many are visible, cost the same per frame; and a playhead-sized strip of
// 4 × 1000 pixels.
// Last, the bin's block grid painting every block of the full demo's longest cue with waveforms
// at 1600 × 400, beside one lane holding that cue as one clip 1600 px wide (BlockGridPaint).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <variant>
#include <vector>

#include "JuceHeader.h"
#include "assembly/sound/SSoundDataLoader.h"
#include "assembly/sound/SSoundPackageFloat.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/lanes/SAudioItem.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

#include "BlockGridPaint.h"
#include "NoiseLoader.h"

namespace
{
constexpr int kTracks = 100;
constexpr long kLaneHeight = 91;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr double kSecondsPerPixel = 0.01;   // 100 px/s
constexpr double kClip = 2.0;               // each clip 2 s, 0.4 s apart
constexpr double kStep = 2.4;
constexpr int kScrollX = 4000;              // 40 to 56 s: inside the 50 clips of a track
constexpr int kScrollY = 4000;

class BenchHeader : public STimelineLabelItem
{
public:
    std::shared_ptr<SSeqTrackBase> GetTrack() const override { return track; }
    /** The track plays: its lane is drawn unshaded, as in the window. */
    bool IsTrackMuted() const override { return false; }
    std::shared_ptr<SSeqTrackBase> track;
};

/** The pane, its host in a viewport scrolled to the middle, and 100 tracks of clips. */
struct Timeline
{
    SSoundFile file;
    std::vector<std::shared_ptr<SSeqTrack>> tracks;
    std::vector<std::unique_ptr<BenchHeader>> headers;
    SLanesPaneBase pane;
    juce::Component host;
    juce::Viewport viewport;

    explicit Timeline(int clipsPerTrack)
    {
        file.SetFileLength(10.0);
        NoiseLoader loader(10.0);
        const std::atomic<bool> keepGoing{true};
        file.GetOverview().LoadDataSummary(&loader, SRangeTime(), keepGoing);
        const double end = clipsPerTrack * kStep + 10.0;
        pane.SetComponent(&host);
        pane.SetMaxRange(0.0, end);
        pane.SetScale(kSecondsPerPixel);
        pane.SetBackgroundColor(SColorMgr::Get().m_LanesBackground);
        for (int t = 0; t < kTracks; ++t)
        {
            auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
            for (int c = 0; c < clipsPerTrack; ++c)
            {
                std::shared_ptr<SSeqElementFile> clip = SSeqElementFile::Make(kClip, &file);
                clip->SetName(SString(juce::String("Take ") + juce::String(c + 1)));
                track->AddElement(clip, c * kStep + (t % 5) * 0.1);
            }
            // Each clip's change is queued; delivering them track by track keeps the queue short.
            SBroadcast::Get()->BroadcastAllWaiting();
            tracks.push_back(track);
            auto header = std::make_unique<BenchHeader>();
            header->track = track;
            header->SetHeight(kLaneHeight);
            auto* lane = pane.AddItem(std::make_unique<SAudioItem>());
            auto* trackLane = static_cast<SAudioItem*>(lane);
            trackLane->SetHeader(header.get());
            header->SetLaneItem(trackLane);
            pane.InitializeItem(trackLane);
            headers.push_back(std::move(header));
        }
        SBroadcast::Get()->BroadcastAllWaiting();
        pane.ArrangeItems();
        host.setSize(static_cast<int>(pane.TimeToPixels(end)), static_cast<int>(pane.GetTimelineHeight()));
        viewport.setScrollBarsShown(false, false);
        viewport.setViewedComponent(&host, false);
        viewport.setSize(kWidth, kHeight);
        viewport.setViewPosition(kScrollX, kScrollY);
    }
    ~Timeline()
    {
        pane.RemoveAll();
        pane.SetComponent(nullptr);
    }

    /** The pane drawn over the area into the picture, as the host's paint call draws it. */
    void Paint(juce::Image& image, const SRect& area) const
    {
        juce::Graphics g(image);
        g.setOrigin(-kScrollX, -kScrollY);
        g.reduceClipRegion(SDraw::JuceRect(area));
        SDraw draw(g);
        pane.Draw(draw, area);
    }
};

SRect Visible()
{
    return SRect(kScrollX, kScrollY, kScrollX + kWidth, kScrollY + kHeight);
}

/** One primitive of a frame, as the lanes asked for it. */
struct Box
{
    juce::Rectangle<int> r;
    juce::Colour c;
};
struct Frame
{
    juce::Rectangle<int> r;
    juce::Colour c;
    int width;
};
struct Round
{
    juce::Rectangle<float> r;
    juce::Colour fill, frame;
    float width;
    bool filled;
};
struct Text
{
    juce::String s;
    juce::Rectangle<int> r;
    juce::Colour c;
    float size;
};
struct Segment
{
    juce::Line<float> l;
    juce::Colour c;
};
struct Shape
{
    juce::Path p;
    juce::Colour c;
};
struct Boxes
{
    juce::RectangleList<int> r;
    juce::Colour c;
};
struct Picture
{
    const juce::Drawable* drawable;
    juce::Image bitmap;
    juce::Rectangle<float> area;
};
using Primitive = std::variant<Box, Frame, Round, Text, Segment, Shape, Boxes, Picture>;

/** A drawing context that writes down what it is asked to draw, in toolkit terms, and draws it. */
class RecordingDraw : public SDraw
{
public:
    RecordingDraw(juce::Graphics& g, std::vector<Primitive>& out) : SDraw(g), m_Out(out) {}

    void DrawBox(const SRect& rect, const SColor& color) override
    {
        m_Out.push_back(Box{JuceRect(rect), JuceColor(color)});
        SDraw::DrawBox(rect, color);
    }
    void DrawAlphaOverlayBox(const SRect& rect, const SColor& color) override { DrawBox(rect, color); }
    void DrawBoxes(const juce::RectangleList<int>& boxes, const SColor& color) override
    {
        m_Out.push_back(Boxes{boxes, JuceColor(color)});
        SDraw::DrawBoxes(boxes, color);
    }
    void DrawPicture(const juce::Drawable& drawable, const juce::Rectangle<float>& area) const override
    {
        m_Out.push_back(Picture{&drawable, {}, area});
        SDraw::DrawPicture(drawable, area);
    }
    void DrawPicture(const juce::Image& bitmap, const juce::Rectangle<float>& area) const override
    {
        m_Out.push_back(Picture{nullptr, bitmap, area});
        SDraw::DrawPicture(bitmap, area);
    }
    void DrawFrameBox(const SRect& rect, const SColor& color) override
    {
        m_Out.push_back(Frame{JuceRect(rect), JuceColor(color), 1});
        SDraw::DrawFrameBox(rect, color);
    }
    void DrawRect(const SRect& rect, const SColor& fill, const SColor& frame, long width) override
    {
        m_Out.push_back(Box{JuceRect(rect), JuceColor(fill)});
        m_Out.push_back(Frame{JuceRect(rect), JuceColor(frame), static_cast<int>(width)});
        SDraw::DrawRect(rect, fill, frame, width);
    }
    void DrawRoundRect(const SRect& rect, const SColor& fill, const SColor& frame, long width) override
    {
        m_Out.push_back(Round{JuceRect(rect).toFloat(), JuceColor(fill), JuceColor(frame), static_cast<float>(width), true});
        SDraw::DrawRoundRect(rect, fill, frame, width);
    }
    void DrawRoundRectOutline(const SRect& rect, const SColor& color, long width) override
    {
        m_Out.push_back(Round{JuceRect(rect).toFloat(), {}, JuceColor(color), static_cast<float>(width), false});
        SDraw::DrawRoundRectOutline(rect, color, width);
    }
    void DrawText(const SString& text, const SRect& rect, const SColor& color, short size, SDrawBase::eAlignment alignment,
                  bool bold) override
    {
        m_Out.push_back(Text{text.GetJuceString(), JuceRect(rect), JuceColor(color), static_cast<float>(size)});
        SDraw::DrawText(text, rect, color, size, alignment, bold);
    }
    void Line(long x1, long y1, long x2, long y2, const SColor& color) override
    {
        if (x1 == x2 || y1 == y2)
        {
            const auto left = static_cast<int>(std::min(x1, x2));
            const auto top = static_cast<int>(std::min(y1, y2));
            m_Out.push_back(Box{y1 == y2 ? juce::Rectangle<int>(left, top, static_cast<int>(std::abs(x2 - x1)), 1)
                                         : juce::Rectangle<int>(left, top, 1, static_cast<int>(std::abs(y2 - y1))),
                                JuceColor(color)});
        }
        else
        {
            m_Out.push_back(Segment{juce::Line<float>(static_cast<float>(x1) + 0.5f, static_cast<float>(y1) + 0.5f,
                                                      static_cast<float>(x2) + 0.5f, static_cast<float>(y2) + 0.5f),
                                    JuceColor(color)});
        }
        SDraw::Line(x1, y1, x2, y2, color);
    }
    void Pixel(long x, long y, const SColor& color) override
    {
        m_Out.push_back(Box{{static_cast<int>(x), static_cast<int>(y), 1, 1}, JuceColor(color)});
        SDraw::Pixel(x, y, color);
    }
    void DrawTriangle(const SPoint& p1, const SPoint& p2, const SPoint& p3, const SColor& color) override
    {
        juce::Path path;
        path.addTriangle(static_cast<float>(p1.x), static_cast<float>(p1.y), static_cast<float>(p2.x),
                         static_cast<float>(p2.y), static_cast<float>(p3.x), static_cast<float>(p3.y));
        m_Out.push_back(Shape{path, JuceColor(color)});
        SDraw::DrawTriangle(p1, p2, p3, color);
    }

private:
    std::vector<Primitive>& m_Out;
};

/** The primitives drawn straight with the toolkit's graphics. */
void Replay(juce::Graphics& g, const std::vector<Primitive>& primitives)
{
    for (const Primitive& p : primitives)
    {
        if (const auto* box = std::get_if<Box>(&p))
        {
            g.setColour(box->c);
            g.fillRect(box->r);
        }
        else if (const auto* frame = std::get_if<Frame>(&p))
        {
            g.setColour(frame->c);
            g.drawRect(frame->r, frame->width);
        }
        else if (const auto* round = std::get_if<Round>(&p))
        {
            if (round->filled)
            {
                g.setColour(round->fill);
                g.fillRoundedRectangle(round->r, 6.0f);
            }
            g.setColour(round->frame);
            g.drawRoundedRectangle(round->r, 6.0f, round->width);
        }
        else if (const auto* text = std::get_if<Text>(&p))
        {
            g.setColour(text->c);
            g.setFont(juce::Font(text->size));
            g.drawText(text->s, text->r, juce::Justification::centredLeft, true);
        }
        else if (const auto* segment = std::get_if<Segment>(&p))
        {
            g.setColour(segment->c);
            g.drawLine(segment->l);
        }
        else if (const auto* shape = std::get_if<Shape>(&p))
        {
            g.setColour(shape->c);
            g.fillPath(shape->p);
        }
        else if (const auto* boxes = std::get_if<Boxes>(&p))
        {
            g.setColour(boxes->c);
            g.fillRectList(boxes->r);
        }
        else if (const auto* picture = std::get_if<Picture>(&p))
        {
            if (picture->drawable != nullptr)
                picture->drawable->drawWithin(g, picture->area, juce::RectanglePlacement::centred, 1.0f);
            else
                g.drawImage(picture->bitmap, picture->area, juce::RectanglePlacement::centred, false);
        }
    }
}

/** The frames of the area, painted through the lanes. */
void PaintLanes(benchmark::State& state, const SRect& area)
{
    const Timeline timeline(static_cast<int>(state.range(0)));
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    for (auto _ : state)
    {
        timeline.Paint(image, area);
        benchmark::DoNotOptimize(image.getPixelAt(5, 5));
    }
}

void BM_LanesFrame(benchmark::State& state)
{
    PaintLanes(state, Visible());
}

/** A column 4 px wide over the visible height, as a playhead move repaints it. */
void BM_LanesPlayheadStrip(benchmark::State& state)
{
    const long x = kScrollX + kWidth / 2;
    PaintLanes(state, SRect(x - 2, kScrollY, x + 2, kScrollY + kHeight));
}

/** The same frame's primitives, written down once, drawn straight with juce::Graphics. */
void BM_ToolkitFloor(benchmark::State& state)
{
    const Timeline timeline(static_cast<int>(state.range(0)));
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
    std::vector<Primitive> primitives;
    {
        juce::Graphics g(image);
        g.setOrigin(-kScrollX, -kScrollY);
        RecordingDraw draw(g, primitives);
        timeline.pane.Draw(draw, Visible());
    }
    state.counters["primitives"] = static_cast<double>(primitives.size());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.setOrigin(-kScrollX, -kScrollY);
        g.reduceClipRegion(SDraw::JuceRect(Visible()));
        Replay(g, primitives);
        benchmark::DoNotOptimize(image.getPixelAt(5, 5));
    }
}

double Fastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}
} // namespace

BENCHMARK(BM_LanesFrame)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_ToolkitFloor)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_LanesPlayheadStrip)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The lanes pane reads the show-wave preference: per-user preferences in a folder of their own.
    const juce::File config = juce::File::createTempFile("tw-bench-config");
    config.createDirectory();
    ::setenv("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    SColorMgr::Get().BuildColors();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    bench::CompareBlockGridWithLane();
    benchmark::Shutdown();
    SAudioItem::StaticPurge();
    SUserPrefs::Delete();
    SColorMgr::Destroy();
    config.deleteRecursively();
    return 0;
}
