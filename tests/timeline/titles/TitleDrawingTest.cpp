// What the marker lane and the column titles draw, the lane's answers to its track's changes,
// and the corner pane with its host.

#include "sequence/tracks/STrackChange.h"
#include "timeline/titles/TitlesFixture.h"

#include "timeline/titles/SInfoLabelItem.h"
#include "timeline/titles/SJuceTimelineViewInfoTitle.h"
#include "timeline/titles/STimelineViewInfoTitle.h"
#include "ui/look/SColorMgr.h"

namespace titles
{
namespace
{
using lanes::Juce;
using lanes::Near;
using lanes::Over;

// Judges drawing by painting into an image and counting the pixels that differ from a known
// colour, so the exact shape of a picture is not fixed. Expected colours come from SColorMgr, so
// they follow a change of the palette. The marker lane is painted through a PaneRig, the column
// titles straight through their item's Draw. The other tests call TrackChanged and keyPressed
// directly and check the return value together with its effects: the lane's track, its snap points
// and repaints, or the keys that reach the listener.
const SColorMgr& TitleDrawingPalette()
{
    return SColorMgr::Get();
}

/** Pixels of the area that are not the colour. */
int Unlike(const juce::Image& image, const SRect& area, juce::Colour colour)
{
    // Bottom and right are exclusive, as in the ruler's repaint rectangles. A result of 0 means
    // the whole area has the colour, within what Near accepts.
    int n = 0;
    for (long y = area.Top(); y < area.Bottom(); ++y)
        for (long x = area.Left(); x < area.Right(); ++x)
            n += !Near(image.getPixelAt(static_cast<int>(x), static_cast<int>(y)), colour);
    return n;
}

TEST_F(TitlesTest, TheLaneDrawsFlagsNamesTypeLinesTheVideoAndTheScoringRangeEnd)
{
    Document doc(*this);
    // At 0.1 s a pixel the markers stand at x 100, 200, 300 and 50, the video covers 400 to 450
    // and the scoring range ends at 500. Nothing overlaps, so each can be checked by itself.
    doc.AddMarker(10.0, u"", SElementMarker::eMarkerMusicIn);
    doc.AddMarker(20.0, u"", SElementMarker::eMarkerMusicOut);
    doc.AddMarker(30.0, u"Intro")->SetSelected(true);
    doc.AddMarker(5.0);
    doc.project.SetRefVideoRange(SRangeTime(STime(40.0), STime(45.0)));
    doc.Markers()->SetTargetRange(SRangeTime(STime(0.0), STime(50.0)));
    PaneRig rig(doc, 0.0, 60.0, 0.1);
    const juce::Image image = rig.Paint();
    const juce::Colour lane = Juce(TitleDrawingPalette().m_MarkerLaneBackground);
    const long top = rig.Markers().GetTop();
    ASSERT_EQ(top, 15);

    struct Flag
    {
        const char* name;
        long x;
        const SColor* line;   ///< null: no line over the flag
    };
    for (const Flag& flag : {Flag{"music in", 100, &TitleDrawingPalette().m_MarkerGreen}, Flag{"music out", 200, &TitleDrawingPalette().m_MarkerRed},
                             Flag{"plain", 300, nullptr}})
    {
        SCOPED_TRACE(flag.name);
        SRect rect;
        rig.Markers().GetImageRect(STime(flag.x / 10.0), rect);
        EXPECT_GT(Unlike(image, rect, lane), 20) << "the flag";
        // The pixel just over the flag, in the marker's own column, shows the type line: green for
        // music in, red for music out, and the bare lane for a plain marker.
        const juce::Colour above = image.getPixelAt(static_cast<int>(flag.x), static_cast<int>(rect.Top() - 1));
        if (flag.line != nullptr)
            EXPECT_TRUE(Near(above, Juce(*flag.line)));
        else
            EXPECT_TRUE(Near(above, lane));
    }
    EXPECT_GT(Unlike(image, SRect(308, 17, 361, 29), lane), 10) << "the name right of the flag";
    EXPECT_EQ(Unlike(image, SRect(58, 17, 90, 29), lane), 0) << "a plain marker without a name has none";

    // Either square may come first at the left edge; the check accepts both colours.
    EXPECT_TRUE(Near(image.getPixelAt(400, top + 2), Juce(TitleDrawingPalette().m_PatternLight)) ||
                Near(image.getPixelAt(400, top + 2), Juce(TitleDrawingPalette().m_PatternDark)));
    // The area has 50 * 12 = 600 pixels. With light squares alone this count would be 0, and with
    // dark ones alone the next would be, so the pair needs both colours.
    EXPECT_GT(Unlike(image, SRect(400, top, 450, top + 12), Juce(TitleDrawingPalette().m_PatternLight)), 100) << "both squares";
    EXPECT_GT(Unlike(image, SRect(400, top, 450, top + 12), Juce(TitleDrawingPalette().m_PatternDark)), 100);

    const juce::Colour highlight = Over(TitleDrawingPalette().m_MarkerLaneBackground, TitleDrawingPalette().m_RangeHighlight);
    // The range ends at x 500, so its marked end covers 490 to 499. x 495 lies inside, while 489
    // and 501 just beside it must show the plain lane.
    EXPECT_TRUE(Near(image.getPixelAt(495, top + 5), highlight)) << "the last 10 px of the scoring range";
    EXPECT_TRUE(Near(image.getPixelAt(489, top + 5), lane));
    EXPECT_TRUE(Near(image.getPixelAt(501, top + 5), lane));
    EXPECT_TRUE(Near(image.getPixelAt(250, 29), Juce(TitleDrawingPalette().m_BorderLine))) << "the bottom line";

    // During a drag the marker's old place shows the ghost flag and the moving copy the selected one.
    SRect old;
    rig.Markers().GetImageRect(STime(30.0), old);
    // Pixels in this copy are counted from 0, which is why old.Left() and old.Top() are added when
    // it is compared with the full image painted during the drag.
    const juce::Image before = image.getClippedImage(SDraw::JuceRect(old)).createCopy();
    rig.pane.OnLButtonDown(rig.OnLane(300), SBitFlags());
    rig.pane.OnMouseMove(rig.OnLane(330), SBitFlags(kMouseFlagShift));
    // From x 300 to 340 is 4 s, so the copy is looked for at 34 s. The paint must come before the
    // release, since the ghost flag and the moving copy belong to the drag.
    rig.pane.OnMouseMove(rig.OnLane(340), SBitFlags(kMouseFlagShift));
    const juce::Image during = rig.Paint();
    int changed = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            changed += !Near(before.getPixelAt(x, y), during.getPixelAt(static_cast<int>(old.Left()) + x, static_cast<int>(old.Top()) + y));
    EXPECT_GT(changed, 5) << "the ghost differs from the selected flag";
    SRect moved;
    rig.Markers().GetImageRect(STime(34.0), moved);
    EXPECT_GT(Unlike(during, moved, lane), 20) << "the moving copy";
    rig.pane.OnLButtonUp(rig.OnLane(340), SBitFlags(kMouseFlagShift));
}

TEST_F(TitlesTest, TheLaneAnswersItsTracksChangesAndFindsTheMarkerTrackAgain)
{
    Document doc(*this);
    doc.AddMarker(10.0);
    PaneRig rig(doc, 0.0, 60.0, 0.1);
    // Holding the pointer here lets the test hand the same track in again after the lane has let
    // go of it.
    const std::shared_ptr<SSeqTrackBase> track = rig.Markers().GetMarkerTrack();
    ASSERT_NE(track, nullptr);
    SSnapMgr& snaps = doc.controller.GetSnapMgr();

    EXPECT_FALSE(rig.pane.TrackChanged(nullptr, SBitFlags(STrackChange::kElementLeft)));
    rig.pane.repaints.clear();
    EXPECT_TRUE(rig.pane.TrackChanged(track.get(), SBitFlags(STrackChange::kTrackName)));
    EXPECT_TRUE(rig.pane.repaints.empty()) << "a change above the six lowest repaints nothing";

    // The track is merely reported as detached; the project still holds it, so the lane can find
    // it again when its structure change arrives below.
    EXPECT_TRUE(rig.pane.TrackChanged(track.get(), SBitFlags(STrackChange::kDetached)));
    EXPECT_EQ(rig.Markers().GetMarkerTrack(), nullptr);
    EXPECT_FALSE(rig.pane.MarkerExistsAt(STime(10.0)));
    EXPECT_EQ(snaps.FindSnap(STime(10.0), kSnapGlobal, 0, STime(0.01)), nullptr) << "its snap points go";

    // Another track's attachment counts only when it is the marker track.
    const auto audio = TitlesTest::AddTrack(doc.project);
    // The flag is the same one that brings the marker track back two steps later. For an audio
    // track the answer is false and the lane stays without a track.
    EXPECT_FALSE(rig.pane.TrackChanged(audio.get(), SBitFlags(STrackChange::kStructure)));
    EXPECT_EQ(rig.Markers().GetMarkerTrack(), nullptr);
    EXPECT_TRUE(rig.pane.TrackChanged(track.get(), SBitFlags(STrackChange::kStructure)));
    EXPECT_EQ(rig.Markers().GetMarkerTrack(), track);
    EXPECT_TRUE(rig.pane.MarkerExistsAt(STime(10.0)));
    EXPECT_NE(snaps.FindSnap(STime(10.0), kSnapGlobal, 0, STime(0.01)), nullptr);
}

// ----- the column titles -----

TEST_F(TitlesTest, TheColumnTitlesDrawOnlyThePicturesTheRepaintMeets)
{
    Document doc(*this);
    juce::Component host;
    host.setSize(160, 31);
    STimelineViewInfoTitle pane;
    pane.SetComponent(&host);
    pane.SetController(&doc.controller);
    EXPECT_EQ(doc.view->GetCornerPane(), &pane);
    SInfoLabelItem* titles = pane.GetInfoLabelItem();
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(titles->GetProjectController(), &doc.controller);
    // The item keeps its own height of 31 whatever is asked for, which matches the 31 px host.
    titles->SetHeight(50);
    EXPECT_EQ(titles->GetHeight(), 31) << "whatever the track height type";
    EXPECT_FALSE(pane.AdjustCursor(SPoint(80, 10)));
    EXPECT_FALSE(pane.OnLButtonDown(SPoint(80, 10), SBitFlags())) << "no input";

    const auto paint = [&](const SRect& area) {
        juce::Image image(juce::Image::ARGB, 160, 31, true);
        juce::Graphics g(image);
        // Black marks what Draw leaves untouched, so a missing background or line is not mistaken
        // for a painted one.
        g.fillAll(juce::Colours::black);
        SDraw draw(g);
        titles->Draw(draw, area);
        return image;
    };
    const juce::Colour background = Juce(TitleDrawingPalette().m_Background);
    struct Row
    {
        const char* name;
        SRect area;
        std::vector<bool> drawn; ///< Layers, Solo, Mute, Lock
    };
    const std::vector<Row> rows = {
        {"all", SRect(0, 0, 160, 31), {true, true, true, true}},
        {"x 95 to 116", SRect(95, 0, 117, 31), {false, false, true, false}},
        {"the Layers column", SRect(30, 0, 50, 31), {true, false, false, false}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const juce::Image image = paint(row.area);
        // The flags are matched to kTitles by index, so a new order there needs the same order in
        // the rows.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(Unlike(image, SInfoLabelItem::TitleRect(SInfoLabelItem::kTitles[i]), background) > 0, row.drawn[i])
                << SInfoLabelItem::kTitles[i].picture;
        // These points are checked for each row, even outside its area: x 159 is tested when the
        // area ends at 50. A narrow area limits which pictures are drawn, not the lines.
        EXPECT_TRUE(Near(image.getPixelAt(60, 30), Juce(TitleDrawingPalette().m_BorderLine))) << "the bottom line";
        EXPECT_TRUE(Near(image.getPixelAt(159, 10), Juce(TitleDrawingPalette().m_BorderLine))) << "the right line";
        EXPECT_TRUE(Near(image.getPixelAt(60, 10), background));
    }
    pane.SetComponent(nullptr);
}

TEST_F(TitlesTest, BothHostsHandTheirKeysToTheLanesHost)
{
    // Stands in for the lanes host: it notes each key code and returns true, so a true from a
    // title host shows that the listener's answer was passed back.
    struct Keys : juce::KeyListener
    {
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override
        {
            seen.push_back(key.getKeyCode());
            return true;
        }
        std::vector<int> seen;
    } lanesHost;
    Document doc(*this);
    SJuceTimelineViewElementsTitle ruler;
    SJuceTimelineViewInfoTitle corner;
    const juce::KeyPress left(juce::KeyPress::leftKey);
    // Without a listener the key must be reported as unused, so that it can travel on to other
    // components.
    EXPECT_FALSE(ruler.keyPressed(left, &ruler)) << "no lanes host yet";
    EXPECT_FALSE(corner.keyPressed(left, &corner));
    ruler.SetElementsHost(&lanesHost);
    corner.SetElementsHost(&lanesHost);
    EXPECT_TRUE(ruler.keyPressed(left, &ruler));
    EXPECT_TRUE(corner.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey), &corner));
    // One shared list receives the keys of both hosts, so its order also shows that each key
    // arrived once.
    EXPECT_EQ(lanesHost.seen, (std::vector<int>{juce::KeyPress::leftKey, juce::KeyPress::deleteKey}));

    // Giving a host the controller also registers its pane with the view. The document is declared
    // before both hosts and therefore outlives them.
    corner.SetProjectController(&doc.controller);
    ruler.SetProjectController(&doc.controller);
    EXPECT_EQ(doc.view->GetCornerPane(), &corner.GetPane());
    EXPECT_EQ(doc.view->GetRulerPane(), &ruler.GetPane());
}
} // namespace
} // namespace titles
