// Drags from the bin onto the first document's lane, by the mouse through the window's peer:
// a file row gives a clip of the file, a block cell the block, a section cell the blocks of
// the section.

#include "mainwindow/BinFixture.h"

#include "assembly/blocking/SCueBlockingInfo.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "timeline/framework/STimelineItem.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"

namespace
{
/** The elements of the tracks directly under the document's root, in time order. */
SElementList DragTestElements(SJuceTimelineView& view)
{
    SSeqTrack::TrackList tracks;
    view.GetDocument().GetTracks(
        tracks, static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageAudio | SSeqTrackBase::eUsageGroup),
        SSeqTrackBase::eTrackSearchAny);
    SElementList elements;
    for (const auto& base : tracks)
        if (auto* track = dynamic_cast<SSeqTrack*>(base.get());
            track != nullptr && track->GetParentTrack() == view.GetDocument().GetRootTrack())
            for (const SElementPtr& element : track->GetElementList())
                elements.push_back(element);
    std::sort(elements.begin(), elements.end(),
              [](const SElementPtr& a, const SElementPtr& b) { return a->GetStart() < b->GetStart(); });
    return elements;
}
} // namespace

TEST_F(BinWindowTest, ARowABlockAndASectionDraggedOntoALaneLandAsTheirElements)
{
    SMasterWindow& window = Start(1400, 900, true);
    window.Initialize();
    window.ShowBin();
    SSoundFile* tone = ImportTone(1);
    SSoundFile* drive = OpenCueForBin(road::kNightDriveId);
    ASSERT_TRUE(tone != nullptr && drive != nullptr);
    SBinComponent& bin = *window.GetBin();
    SBinTableComponent& table = bin.GetTable();
    SJuceTimelineView& document = *window.GetDocument(0);
    window.ShowDocument(0, false);
    Flush();
    SJuceTimelineViewElements& lanes = document.GetLanesHost();
    ASSERT_GT(lanes.GetPane().GetItemCount(), 0);
    // Lane 0 is asked for anew each time: a drop rebuilds the lanes.
    const auto laneAt = [&](int x) {
        const STimelineItem* lane = lanes.GetPane().GetItemFromPos(0);
        const int y = static_cast<int>(lane->GetTop()) + 8 - document.GetLanesViewport().getViewPositionY();
        return window.getLocalPoint(&lanes, juce::Point<int>(x, y));
    };
    BinDragger mouse(window);
    const auto drag = [&](juce::Component& from, juce::Point<int> local, int laneX) {
        SCOPED_TRACE(laneX);
        const juce::Point<int> start = window.getLocalPoint(&from, local);
        mouse.Press(start);
        mouse.Move(start + juce::Point<int>(8, 4));
        mouse.Move(start + juce::Point<int>(20, 10));
        EXPECT_TRUE(window.isDragAndDropActive()) << "the drag started";
        mouse.Move(laneAt(laneX - 10));
        mouse.Move(laneAt(laneX));
        // The toolkit tells the lanes of each move at once; a cue's group track is dropped as a new
        // track, not into the audio lane under the mouse.
        mouse.Release(laneAt(laneX));
        EXPECT_TRUE(PumpUntil([&] { return !window.isDragAndDropActive(); }));
        Flush();
    };

    // A file row: a clip of the whole file.
    table.GetTable().selectRow(RowOf(table, tone));
    juce::Component* row = table.GetTable().getComponentForRowNumber(RowOf(table, tone));
    ASSERT_NE(row, nullptr);
    drag(*row, {60, 8}, 100);
    SElementList placed = DragTestElements(document);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->GetSourceFile(), tone);
    EXPECT_NEAR(placed[0]->GetLength().GetSeconds(), tone->GetFileLength().GetSeconds(), 1e-3);

    // A block cell: that block of the cue.
    table.GetTable().selectRow(RowOf(table, drive));
    SBlocksGrid& blocks = bin.GetBlocks().GetBlocksGrid();
    ASSERT_EQ(blocks.GetNumCells(), 4);
    blocks.SetSelection(1, 1);
    drag(*blocks.GetCell(1), {20, 20}, 500);
    placed = DragTestElements(document);
    ASSERT_EQ(placed.size(), 2u);
    const auto* block = dynamic_cast<const SSeqElementBlock*>(placed[1].get());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetBlockNum(), 2);
    EXPECT_EQ(block->GetSourceFile(), drive);

    // A section cell: the blocks of the section, in order.
    bin.GetBlocks().ShowSectionsView();
    SSectionsGrid& sections = bin.GetBlocks().GetSectionsGrid();
    ASSERT_EQ(sections.GetNumCells(), 3);
    sections.SetSelection(1, 1);
    drag(*sections.GetCell(1), {20, 20}, 900);
    placed = DragTestElements(document);
    ASSERT_EQ(placed.size(), 4u);
    std::vector<long> numbers;
    for (size_t i = 2; i < placed.size(); ++i)
        if (const auto* b = dynamic_cast<const SSeqElementBlock*>(placed[i].get()))
            numbers.push_back(b->GetBlockNum());
    EXPECT_EQ(numbers, (std::vector<long>{2, 3})) << "Drive A and Drive B";
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}
