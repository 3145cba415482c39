// The title strip of a document (the column titles in the corner and the ruler over the
// marker lane) with three markers, one of them being dragged, in the program's look, kept as
// a screenshot.

#include "timeline/titles/TitlesFixture.h"

#include "support/Screenshot.h"
#include "timeline/titles/SJuceTimelineViewInfoTitle.h"

namespace titles
{
namespace
{
TEST_F(TitlesTest, TheTitleStripWithThreeMarkersOneOfThemDragged)
{
    ProgramLook look;
    Document doc(*this);
    doc.AddMarker(10.0, u"Intro", SElementMarker::eMarkerMusicIn);
    doc.AddMarker(25.0, u"Verse")->SetSelected(true);
    doc.AddMarker(40.0, u"End", SElementMarker::eMarkerMusicOut);
    doc.project.SetRefVideoRange(SRangeTime(STime(2.0), STime(48.0)));
    doc.Markers()->SetTargetRange(SRangeTime(STime(5.0), STime(50.0)));
    SBroadcast::Get()->BroadcastAllWaiting();

    juce::Component strip;
    SJuceTimelineViewInfoTitle corner;
    SJuceTimelineViewElementsTitle ruler;
    juce::Viewport viewport;
    corner.SetProjectController(&doc.controller);
    ruler.SetProjectController(&doc.controller);
    ruler.GetPane().SetMaxRange(STime(0.0), STime(60.0));
    ruler.GetPane().SetScale(STime(0.05));
    ruler.GetPane().Initialize();
    ruler.AdjustTimelineWidthHeight(false);
    viewport.setScrollBarsShown(false, false);
    viewport.setViewedComponent(&ruler, false);
    strip.setSize(1160, 31);
    corner.setBounds(0, 0, 160, 31);
    viewport.setBounds(160, 0, 1000, 31);
    strip.addAndMakeVisible(corner);
    strip.addAndMakeVisible(viewport);

    doc.Sound().SetTime(STime(30.0), true);
    ruler.GetPane().PlayheadPosChange(STime(30.0));
    // The selected marker dragged 6 s to the right: the playhead follows, its old place stays as the ghost.
    STimelineViewElementsTitle& pane = ruler.GetPane();
    const long laneY = pane.GetMarkersItem()->GetTop() + 10;
    pane.OnLButtonDown(SPoint(pane.TimeToPos(STime(25.0)), laneY), SBitFlags());
    SBroadcast::Get()->BroadcastAllWaiting();
    pane.OnMouseMove(SPoint(pane.TimeToPos(STime(27.0)), laneY), SBitFlags(kMouseFlagShift));
    pane.OnMouseMove(SPoint(pane.TimeToPos(STime(31.0)), laneY), SBitFlags(kMouseFlagShift));
    pane.PlayheadPosChange(doc.Sound().GetTime());

    const juce::Image shot = Snapshot(strip);
    Save(shot, "timeline_title_strip.png");

    EXPECT_EQ(pane.GetRulerItem()->GetGhostX(), pane.TimeToPos(STime(30.0)));
    EXPECT_NEAR(pane.GetRulerItem()->GetPlayheadTime().GetSeconds(), 31.0, 1e-3);
    EXPECT_GT(Drawn(shot, {30, 7, 20, 13}), 20) << "the Layers title";
    EXPECT_GT(Drawn(shot, {160 + 600 - 7, 1, 15, 14}), 20) << "the ghost at 30 s";
    pane.OnLButtonUp(SPoint(pane.TimeToPos(STime(31.0)), laneY), SBitFlags(kMouseFlagShift));
    ruler.PreDestroy();
    corner.PreDestroy();
}
} // namespace
} // namespace titles
