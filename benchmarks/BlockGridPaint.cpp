/*
 * Times two ways of drawing one cue and reduces both to microseconds per painted pixel column.
 * BlockGridCue opens the file and loads its overview, and its problem text stops the comparison
 * early when a step fails. The grid then paints the cue's blocks, while BlockGridLane builds just
 * enough of a track, header and pane to paint the same file as one clip. Both go through
 * BlockGridMedianPaint, each into one picture that it reuses. The cue is declared before the grid
 * and the lane, so it outlives both.
 */
#include "BlockGridPaint.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DemoEnvironment.h"
#include "JuceHeader.h"
#include "ProcessTiming.h"
#include "foundation/messaging/SBroadcast.h"
#include "mainwindow/panels/SBlocksGrid.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/sound/SWaveLoadingThrd.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/lanes/SAudioItem.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

namespace bench
{
namespace
{
constexpr int kBlockGridWidth = 1600;
constexpr int kBlockGridHeight = 400;
constexpr long kBlockLaneHeight = 91;
// An odd number, so that the sorted times have one middle value, the 16th.
constexpr int kBlockGridPaints = 31;

class BlockGridLaneHeader : public STimelineLabelItem
{
public:
    // The only link from the header to the sequence: BlockGridLane sets the track before the lane
    // item is given this header.
    std::shared_ptr<SSeqTrackBase> GetTrack() const override { return track; }
    /** The track plays: its lane is drawn unshaded, as in the window. */
    bool IsTrackMuted() const override { return false; }
    std::shared_ptr<SSeqTrackBase> track;
};

/** The longest cue opened as the bin opens it, its overview loaded, and its own track of blocks. */
struct BlockGridCue
{
    SSoundFile* file = nullptr;
    const SSeqTrackEdit* blocks = nullptr;
    // True only when every step of the constructor succeeded and the cue has at least one block;
    // otherwise `problem` says which step stopped it.
    bool ready = false;

    BlockGridCue()
    {
        Environment& environment = Env();
        if (!environment.ready)
        {
            problem = "the full demo library could not be made";
            return;
        }
        const short opened = SSoundFileMgr::Get()->OpenCue(environment.cue, &file, SSoundFileMgr::eLayerModeAll,
                                                           SSoundFileFlags(SSoundFileFlags::eProjectFile),
                                                           SStretchSettings(), nullptr, nullptr);
        if (opened != 0 || file == nullptr)
        {
            problem = "the cue did not open (" + std::to_string(opened) + ")";
            return;
        }
        // The overview, loaded here as the sound files' loading thread loads it.
        const std::atomic<bool> running{true};
        // Runs on this thread, and `running` stays true, so the load is not told to stop. The
        // status is checked as well as the return value, because the paints are to show finished
        // waveforms.
        if (!SWaveLoadingThrd::LoadOverview(*file, running) ||
            file->GetOverview().GetStatus() != SWaveDataSummary::eStatusDone)
        {
            problem = "the cue's overview did not load";
            return;
        }
        blocks = &file->GetBlockTrack();
        ready = blocks->GetNumElements() > 0;
        if (!ready)
            problem = "the cue has no blocks";
    }

    std::string problem;
};

/** One lane of the lanes pane holding the whole cue as one clip over 1600 px. */
struct BlockGridLane
{
    std::shared_ptr<SSeqTrack> track;
    BlockGridLaneHeader header;
    SLanesPaneBase pane;
    juce::Component host;

    // The order matters: the pane gets its range and scale first, then the track gets its clip,
    // then header and lane item are tied to each other, and only then is the item initialised and
    // arranged.
    explicit BlockGridLane(SSoundFile& file)
    {
        const double length = file.GetFileLength().GetSeconds();
        pane.SetComponent(&host);
        pane.SetMaxRange(0.0, length);
        // Seconds per pixel: a cue of 320 s over 1600 px gives 0.2, so the whole clip just fills
        // the width.
        pane.SetScale(length / kBlockGridWidth);
        pane.SetBackgroundColor(SColorMgr::Get().m_LanesBackground);
        track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
        track->AddElement(SSeqElementFile::Make(length, &file), 0.0);
        // Delivers the messages waiting after the track was filled, before a lane item exists; the
        // second call below does the same for those of the lane's set-up.
        SBroadcast::Get()->BroadcastAllWaiting();
        header.track = track;
        header.SetHeight(kBlockLaneHeight);
        // The pane takes ownership of the item; the bare pointer is kept only to finish the
        // set-up.
        auto* lane = static_cast<SAudioItem*>(pane.AddItem(std::make_unique<SAudioItem>()));
        lane->SetHeader(&header);
        header.SetLaneItem(lane);
        pane.InitializeItem(lane);
        SBroadcast::Get()->BroadcastAllWaiting();
        pane.ArrangeItems();
        // The height is asked for only after ArrangeItems(), once the lane has been placed.
        host.setSize(kBlockGridWidth, static_cast<int>(pane.GetTimelineHeight()));
    }
    // Members are destroyed in reverse order, so `host` goes before `pane`, and `header` outlives
    // both. The items, which point at the header, are removed here and the pane's pointer to the
    // host is cleared before either can dangle.
    ~BlockGridLane()
    {
        pane.RemoveAll();
        pane.SetComponent(nullptr);
    }

    // Draws through the pane directly, without the host component's own painting, and clips to the
    // one lane, so that the area drawn is exactly the 1600 columns the result is divided by.
    void Paint(juce::Image& image) const
    {
        const SRect area(0, 0, kBlockGridWidth, kBlockLaneHeight);
        juce::Graphics g(image);
        g.reduceClipRegion(SDraw::JuceRect(area));
        SDraw draw(g);
        pane.Draw(draw, area);
    }
};

/** The median of the paints, in milliseconds. */
double BlockGridMedianPaint(const std::function<void()>& paint)
{
    // One untimed paint first, so that work done only once, such as filling caches, does not enter
    // the median.
    paint();
    std::vector<double> times;
    for (int i = 0; i < kBlockGridPaints; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        paint();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return Median(times);
}
} // namespace

void CompareBlockGridWithLane()
{
    BlockGridCue cue;
    if (!cue.ready)
    {
        std::printf("\nno block grid: %s\n", cue.problem.c_str());
        return;
    }
    SBlocksGrid grid(nullptr);
    grid.setSize(kBlockGridWidth, kBlockGridHeight);
    grid.SetSoundFile(cue.file, cue.blocks);
    // The columns painted: every cell's width inside the grid's height.
    long columns = 0;
    int shown = 0;
    // A cell counts only if it lies wholly inside the height: one ending at pixel 400 is added,
    // one ending at 401 is not. Widths add up over the rows, so two rows of eight cells 200 px
    // wide make 3200 columns, twice the grid's width.
    for (int i = 0; i < grid.GetNumCells(); ++i)
        if (const SGridComponent::SGridCell* cell = grid.GetCell(i); cell != nullptr && cell->getBottom() <= kBlockGridHeight)
        {
            columns += cell->getWidth();
            ++shown;
        }
    juce::Image gridImage(juce::Image::ARGB, kBlockGridWidth, kBlockGridHeight, true);
    const double gridMs = BlockGridMedianPaint([&] {
        juce::Graphics g(gridImage);
        grid.paintEntireComponent(g, false);
    });

    const BlockGridLane lane(*cue.file);
    juce::Image laneImage(juce::Image::ARGB, kBlockGridWidth, static_cast<int>(kBlockLaneHeight), true);
    const double laneMs = BlockGridMedianPaint([&] { lane.Paint(laneImage); });

    // TW_BENCH_SNAPSHOT=folder keeps both pictures there (block_grid.png, cue_lane.png), to look at.
    if (const char* folder = std::getenv("TW_BENCH_SNAPSHOT"))
        for (const auto& [name, picture] : {std::pair{"block_grid.png", &gridImage}, std::pair{"cue_lane.png", &laneImage}})
        {
            juce::FileOutputStream out(juce::File(juce::String::fromUTF8(folder)).getChildFile(name));
            // JUCE opens an existing file for appending, so the stream is set back to the start
            // and cut off there; otherwise a second run would add its picture behind the old one.
            out.setPosition(0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream(*picture, out);
        }
    // Milliseconds to microseconds, then per column: 6.4 ms over 3200 columns is 2 us. With no
    // cell counted the figure is -1, which avoids a division by zero.
    const double gridPerColumn = columns > 0 ? gridMs * 1000.0 / static_cast<double>(columns) : -1.0;
    const double lanePerColumn = laneMs * 1000.0 / kBlockGridWidth;
    std::printf("\nthe block grid (%d x %d) against one lane of the same cue (%d x %ld), %.1f s cue, %d blocks "
                "(%d shown), medians of %d paints\n",
                kBlockGridWidth, kBlockGridHeight, kBlockGridWidth, kBlockLaneHeight, cue.file->GetFileLength().GetSeconds(),
                grid.GetNumCells(), shown, kBlockGridPaints);
    std::printf("%-12s %10s %10s %12s\n", "", "ms/paint", "columns", "us/column");
    std::printf("%-12s %10.3f %10ld %12.3f\n", "block grid", gridMs, columns, gridPerColumn);
    std::printf("%-12s %10.3f %10d %12.3f\n", "lane", laneMs, kBlockGridWidth, lanePerColumn);
    // Above 1 the grid costs more per column than the lane. A lane time of zero prints 0.00
    // instead of dividing by it.
    std::printf("grid/lane per column: %.2f\n", lanePerColumn > 0 ? gridPerColumn / lanePerColumn : 0.0);
    std::fflush(stdout);
    grid.Clear();
}
} // namespace bench
