// The lane base: its link with the header (both pointers cleared by whichever goes first), the
// header's height, the move back into a row, the refused moves from other lanes, the back.

#include <gtest/gtest.h>

#include "timeline/framework/STimelineView.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/lanes/STimelineElementItem.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

namespace
{
/** A header and a lane linked both ways, as the header column makes them. */
struct Pair
{
    std::unique_ptr<STimelineLabelItem> header = std::make_unique<STimelineLabelItem>();
    std::unique_ptr<STimelineElementItem> lane = std::make_unique<STimelineElementItem>();
    Pair()
    {
        header->SetLaneItem(lane.get());
        lane->SetHeader(header.get());
    }
};

TEST(STimelineElementItem, WhicheverOfThePairGoesFirstClearsTheOther)
{
    Pair laneFirst;
    laneFirst.lane.reset();
    EXPECT_EQ(laneFirst.header->GetLaneItem(), nullptr);

    Pair headerFirst;
    headerFirst.header.reset();
    EXPECT_EQ(headerFirst.lane->GetHeader(), nullptr);
    // Without a header the lane answers no moves from other lanes and keeps its height.
    EXPECT_FALSE(headerFirst.lane->MoveElementsMultiTrack(SPoint(10, 10), SBitFlags()));
    headerFirst.lane->Initialize();
    EXPECT_EQ(headerFirst.lane->GetHeight(), 20);

    // A header that has been given another lane leaves the old one alone.
    Pair relinked;
    STimelineElementItem other;
    relinked.header->SetLaneItem(&other);
    relinked.lane.reset();
    EXPECT_EQ(relinked.header->GetLaneItem(), &other);
    relinked.header->SetLaneItem(nullptr);
}

TEST(STimelineElementItem, TakesTheHeadersHeightAndMovesToItsRow)
{
    STimelineView lanes;
    STimelineLabelItem header;
    header.SetHeight(67);
    auto lane = std::make_unique<STimelineElementItem>();
    lane->SetHeader(&header);
    header.SetLaneItem(lane.get());
    STimelineElementItem* raw = lane.get();
    lanes.AddItem(std::move(lane));
    lanes.AddItem(std::make_unique<STimelineElementItem>());
    lanes.AddItem(std::make_unique<STimelineElementItem>());
    lanes.InitializeItem(raw);
    EXPECT_EQ(raw->GetHeight(), 67);
    EXPECT_FALSE(raw->MoveElementsMultiTrack(SPoint(), SBitFlags()));
    raw->CleanUpMoveElementsMultiTrack();

    raw->MoveItemToPosition(2);
    EXPECT_EQ(lanes.GetItemPos(raw), 2);
    EXPECT_EQ(raw->GetView(), &lanes);
    raw->MoveItemToPosition(0);
    EXPECT_EQ(lanes.GetItemPos(raw), 0);
    raw->MoveItemToPosition(-1);
    EXPECT_EQ(lanes.GetItemPos(raw), 2);
    EXPECT_EQ(lanes.GetItemCount(), 3);
    EXPECT_EQ(header.GetLaneItem(), raw);
    lanes.RemoveAll();
    EXPECT_EQ(header.GetLaneItem(), nullptr);

    STimelineElementItem loose;
    loose.MoveItemToPosition(1);   // in no pane: nothing happens
}

TEST(STimelineElementItem, TheBackHasBordersOnItsFirstAndLastRows)
{
    SColorMgr::Get().BuildColors();
    STimelineView lanes;
    juce::Component host;
    host.setSize(80, 60);
    lanes.SetComponent(&host);
    auto* lane = static_cast<STimelineElementItem*>(lanes.AddItem(std::make_unique<STimelineElementItem>()));
    lane->SetTop(10);
    lane->SetHeight(30);   // rows 10 to 39
    lane->SetBackgroundColor(SColor(0.0f, 0.0f, 1.0f, 1.0f));

    juce::Image image(juce::Image::ARGB, 80, 60, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        SDraw draw(g);
        lane->DrawBackground(draw, lane->GetItemRect(), SRect(0, 0, 80, 60), false);
    }
    const juce::Colour border = SDraw::JuceColor(SColorMgr::Get().m_BorderLine);
    EXPECT_EQ(image.getPixelAt(0, 10), border);
    EXPECT_EQ(image.getPixelAt(79, 10), border);
    EXPECT_EQ(image.getPixelAt(40, 39), border);
    EXPECT_EQ(image.getPixelAt(40, 20), juce::Colours::blue);
    EXPECT_EQ(image.getPixelAt(40, 9), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(40, 40), juce::Colours::white);

    // A clip that leaves out the last row draws no border there.
    juce::Image clipped(juce::Image::ARGB, 80, 60, true);
    {
        juce::Graphics g(clipped);
        g.fillAll(juce::Colours::white);
        SDraw draw(g);
        lane->DrawBackground(draw, lane->GetItemRect(), SRect(0, 0, 80, 30), false);
    }
    EXPECT_EQ(clipped.getPixelAt(40, 10), border);
    EXPECT_EQ(clipped.getPixelAt(40, 39), juce::Colours::white);
    SColorMgr::Destroy();
}
} // namespace
