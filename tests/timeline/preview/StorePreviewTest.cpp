// The store preview: which element of the Curator's private project its lane shows, the time
// range and zoom that follow the project, the playhead's repaints, and what the lane draws.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "app/controllers/SProjectController.h"
#include "library/records/SCueInfo.h"
#include "project/document/SProjectData.h"
#include "sequence/SequenceFixture.h"
#include "support/Screenshot.h"
#include "timeline/lanes/LaneFixture.h"
#include "timeline/preview/SJuceStorePreviewView.h"
#include "timeline/preview/SStorePreviewItem.h"
#include "timeline/preview/SStorePreviewSource.h"
#include "timeline/titles/SElementsRulerItem.h"
#include "sequence/tracks/STrackChange.h"

namespace
{
using lanes::Juce;
using lanes::Palette;

/** The Curator as the preview sees it: a private project and a catalogue of a few cues. */
class FakeCurator : public SStorePreviewSource
{
public:
    // Registers this object as the installed source. The views are built without being handed a
    // curator, so a FakeCurator has to exist before the first view or host does.
    FakeCurator() : controller(&project) { Install(this); }

    SProjectController* GetProjectController() override { return &controller; }
    // Looks the id up in the catalogue and copies the multi-layer flag across. On a miss it
    // returns false and leaves the caller's record untouched.
    bool FindCue(long cueId, SCueInfo& cue) override
    {
        const auto found = catalogue.find(cueId);
        if (found == catalogue.end())
            return false;
        cue.SetCueID(cueId);
        cue.SetMultiLayer(found->second);
        return true;
    }

    // Must stay declared before the controller: members are built in declaration order, and the
    // controller is constructed with this project's address.
    SProjectData project;
    SProjectController controller;
    std::map<long, bool> catalogue{{101, false}, {202, true}};   // id → multi-layer
};

// Gives each test a curator with an empty project. Tests add tracks to that project, call Flush,
// and then look at the lane or view.
class StorePreviewTest : public SequenceFixture
{
protected:
    // A derived destructor's body runs before its members are destroyed, so the purge happens
    // while the curator and the lane environment still exist.
    ~StorePreviewTest() override { SStorePreviewItem::StaticPurge(); }

    /** A track of the usage in the Curator's project, holding one clip of the file from 1 s. */
    std::shared_ptr<SSeqTrack> AddTrack(SSeqTrackBase::eTrackUsage usage, SSoundFile* file, double length = 2.0)
    {
        // The track joins the project before it has an element, and the clip gets its file and
        // name before it joins the track, so the clip is complete when it is added. The clip is
        // given a bare file pointer, so callers keep the file themselves and must Flush before
        // checking the lane.
        auto track = std::make_shared<SSeqTrack>(usage);
        m_Curator.project.GetRootTrack()->AddChildTrack(track, SSeqTrack::kAppend);
        auto clip = Clip(length);
        clip->SetSourceFile(file);
        clip->SetName(SString(u"Harbour Lights"));
        track->AddElement(clip, 1.0);
        return track;
    }

    // Builds a 40 s file whose samples alternate between 0.5 and -0.5, so a waveform column
    // reaches the same height on both sides of zero wherever it is sampled. With named false the
    // file has no path, which is how the tests describe a cue without a file.
    static std::unique_ptr<SSoundFile> CueFile(long cueId, bool preview, bool named = true)
    {
        auto file = lanes::SummarisedFile(40.0, [](long k) { return k % 2 == 0 ? 0.5f : -0.5f; });
        file->SetCueID(cueId);
        file->SetFlag(SSoundFileFlags::eCuePreview, preview);
        if (named)
            file->SetFile(SFileSpec(SString(u"/music/cue.wav")));
        return file;
    }

    lanes::LaneEnvironment m_Env;
    // Declared after the environment, so it is built once the environment is up and destroyed
    // before the environment goes.
    FakeCurator m_Curator;
};

// A clip is shown in one of two ways: its file carries the preview flag, or its cue id is in the
// catalogue, its file has a path, and the track usage fits the cue, audio for single-layer and
// group for multi-layer.
TEST_F(StorePreviewTest, TheLanePicksTheCuratorsCueByItsTrack)
{
    struct Case
    {
        const char* name;
        long cueId;
        bool preview;
        bool named;
        SSeqTrackBase::eTrackUsage usage;
        bool shown;
    };
    // Id 0 is not in the catalogue, yet both preview rows are shown, so the flag is enough without
    // a lookup or a path. Cue 101 on an audio track goes from shown to hidden just by losing its
    // path, and 202 is shown on its group track but not on a layer's audio track.
    const Case cases[] = {
        {"a preview on an audio track", 0, true, false, SSeqTrackBase::eUsageAudio, true},
        {"a preview on a group track", 0, true, false, SSeqTrackBase::eUsageGroup, true},
        {"a single-layer cue on an audio track", 101, false, true, SSeqTrackBase::eUsageAudio, true},
        {"a single-layer cue on a group track", 101, false, true, SSeqTrackBase::eUsageGroup, false},
        {"a multi-layer cue on its group track", 202, false, true, SSeqTrackBase::eUsageGroup, true},
        {"a multi-layer cue's layer track", 202, false, true, SSeqTrackBase::eUsageAudio, false},
        {"a cue the catalogue does not know", 303, false, true, SSeqTrackBase::eUsageAudio, false},
        {"a catalogue cue without a file", 101, false, false, SSeqTrackBase::eUsageAudio, false},
    };
    for (const Case& c : cases)
    {
        // A new host for each case, built while the project is empty, so the lane has to find the
        // element through the change notifications that Flush delivers.
        SJuceStorePreviewView host;
        SStorePreviewItem& lane = *host.GetView().GetLane();
        EXPECT_EQ(lane.GetHeight(), 145);
        EXPECT_FALSE(lane.GetShownElement()) << c.name;
        const auto file = CueFile(c.cueId, c.preview, c.named);
        const auto track = AddTrack(c.usage, file.get());
        Flush();
        EXPECT_EQ(lane.GetShownElement() != nullptr, c.shown) << c.name;
        if (c.shown)
        {
            // Checks identity as well as presence: the lane must hold the very element the track
            // owns.
            EXPECT_EQ(lane.GetShownElement(), track->GetElement(0)) << c.name;
        }
        // Emptying the project also resets it for the next case, and takes the clip out before the
        // file it points to is destroyed at the end of the loop body.
        m_Curator.project.GetRootTrack()->ClearChildTracks();
        Flush();
        EXPECT_FALSE(lane.GetShownElement()) << c.name << ": removed with its track";
    }
}

// The clip here is the kind the table above shows as accepted, a preview on an audio track, so the
// project it belongs to is the one reason left for ignoring it.
TEST_F(StorePreviewTest, OtherProjectsAreIgnored)
{
    SJuceStorePreviewView host;
    SProjectData other;
    SProjectController otherController(&other);
    const auto file = CueFile(0, true, false);
    auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    other.GetRootTrack()->AddChildTrack(track, SSeqTrack::kAppend);
    auto clip = Clip(2.0);
    clip->SetSourceFile(file.get());
    track->AddElement(clip, 1.0);
    Flush();
    EXPECT_FALSE(host.GetView().GetLane()->GetShownElement());
    // 3600 s is the range of a view whose project is empty. The clip ends at 3 s, so a changed
    // value here would mean the other project had been measured.
    EXPECT_DOUBLE_EQ(host.GetView().GetMaxEndTime().GetSeconds(), 3600.0);
    // The project was declared before the file and outlives it. Clearing the tracks removes the
    // clip, with its bare file pointer, before the file is destroyed.
    other.GetRootTrack()->ClearChildTracks();
    Flush();
}

/** The host in a viewport without scroll bars, as the preview tab holds it. */
struct PreviewRig
{
    // Declared before the host so that the host is destroyed first. The false passed to
    // setViewedComponent leaves ownership of the host with this struct; true would make the
    // viewport delete a member.
    juce::Viewport viewport;
    SJuceStorePreviewView host;
    PreviewRig(int width, int height)
    {
        viewport.setScrollBarsShown(false, false);
        viewport.setViewedComponent(&host, false);
        // Sized last, when the host is already the viewed component, so the host is in place when
        // the viewport lays out its content.
        viewport.setSize(width, height);
    }
    // Renders the viewport and its children into a cleared image. Pixels are in viewport
    // coordinates, which equal view coordinates as long as the scroll position is 0.
    juce::Image Paint()
    {
        juce::Image image(juce::Image::ARGB, viewport.getWidth(), viewport.getHeight(), true);
        juce::Graphics g(image);
        viewport.paintEntireComponent(g, true);
        return image;
    }
};

TEST_F(StorePreviewTest, TheRangeFollowsTheProjectAndEveryResizeZoomsToAll)
{
    PreviewRig rig(600, 160);
    SStorePreviewView& view = rig.host.GetView();
    EXPECT_DOUBLE_EQ(view.GetMaxStartTime().GetSeconds(), 0.0);
    EXPECT_DOUBLE_EQ(view.GetMaxEndTime().GetSeconds(), 3600.0);

    const auto file = CueFile(0, true, false);
    const auto track = AddTrack(SSeqTrackBase::eUsageAudio, file.get(), 59.0);   // 1 s to 60 s
    Flush();
    // The project ends at 60 s and the range runs 600 s past that, giving 660.
    EXPECT_DOUBLE_EQ(view.GetMaxEndTime().GetSeconds(), 660.0);

    // The project, 0 to 60 s, fits the visible width with a little room to spare.
    const auto fits = [&](int width) {
        // The project must end inside the visible width but past a third of it. The host is as
        // wide as the whole range: at 0.1 s per pixel, for example, 660 s make 6600 px, well
        // beyond a 600 px viewport. The max matters when the range would be narrower than the
        // viewport.
        SCOPED_TRACE(width);
        EXPECT_EQ(rig.host.GetScrollPosition().getX(), 0);
        EXPECT_LE(view.TimeToPos(60.0), width);
        EXPECT_GT(view.TimeToPos(60.0), width / 3);
        EXPECT_GE(rig.host.getWidth(), width);
        EXPECT_EQ(rig.host.getWidth(),
                  std::max<long>(width, static_cast<long>(660.0 / view.GetSecondsPerPixel().GetSeconds())));
        EXPECT_GE(rig.host.getHeight(), 145);
    };
    fits(600);
    const double before = view.GetSecondsPerPixel().GetSeconds();
    // The holder resizes the viewport and the host together.
    rig.viewport.setSize(1200, 160);
    rig.host.setSize(1200, 160);
    fits(1200);
    // The same 60 s spread over twice the width, so each pixel stands for less time.
    EXPECT_LT(view.GetSecondsPerPixel().GetSeconds(), before);

    // A track change that leaves the length alone keeps the range.
    SBitFlags flags(STrackChange::kElementAdded);
    // Sent straight to the host with nothing altered in the project, so the end is still 60 s and
    // the range still 660 s.
    rig.host.OnTrackChanged(&m_Curator.controller, track.get(), flags);
    EXPECT_DOUBLE_EQ(view.GetMaxEndTime().GetSeconds(), 660.0);
    m_Curator.project.GetRootTrack()->ClearChildTracks();
    Flush();
}

/** A view that writes down what it is asked to repaint, the ruler's columns apart from the rest. */
struct SpyView : SStorePreviewView
{
    // Mutable because Invalidate is const and still has to record.
    mutable std::vector<SRect> repaints;
    mutable std::vector<SRect> rulerRepaints;
    // A rectangle belongs to the ruler when its rows lie wholly within the ruler's. A playhead
    // strip covers the full view height, so it starts level with the ruler but ends below it and
    // lands in repaints. The base is not called, so nothing is passed on to the component.
    void Invalidate(const SRect& rect) const override
    {
        const SRect ruler = GetRuler()->GetItemRect();
        const bool inRuler = rect.Top() >= ruler.Top() && rect.Bottom() <= ruler.Bottom();
        (inRuler ? rulerRepaints : repaints).push_back(rect);
    }
    using SStorePreviewView::Invalidate;
};

TEST_F(StorePreviewTest, APlayheadMoveRepaintsTwoStrips)
{
    SpyView view;
    juce::Component host;
    host.setSize(800, 150);
    juce::Viewport port;
    port.setScrollBarsShown(false, false);
    port.setViewedComponent(&host, false);
    port.setSize(800, 150);
    view.SetComponent(&host);
    view.SetScale(0.1);   // 10 px a second
    // The expected strip reaches 2 px to each side of the playhead's column and spans the full
    // view height. At 0.1 s per pixel, 5 s gives x 50 and so columns 48 to 52.
    const auto strip = [&](long x) {
        const SRect r = view.GetViewRect();
        return std::make_tuple(x - 2, r.Top(), x + 2, r.Bottom());
    };
    const auto text = [](const SRect& r) { return std::make_tuple(r.Left(), r.Top(), r.Right(), r.Bottom()); };

    view.PlayheadPosChanged(5.0);   // nothing drawn yet: the new strip only
    ASSERT_EQ(view.repaints.size(), 1u);
    EXPECT_EQ(text(view.repaints[0]), strip(50));
    EXPECT_DOUBLE_EQ(view.GetPlayhead().GetSeconds(), 5.0);

    juce::Image image(juce::Image::ARGB, 800, 150, true);
    {
        juce::Graphics g(image);
        SDraw draw(g);
        // Drawing is what leaves a line at x 50. Until then a move has no old strip to repaint,
        // which is why the first move gave one rectangle and the next gives two.
        view.Draw(draw, SRect(0, 0, 800, 150));
    }
    EXPECT_TRUE(lanes::Near(image.getPixelAt(50, 100), lanes::Over(Palette().m_LaneBackground, Palette().m_Playhead)));
    EXPECT_FALSE(lanes::Near(image.getPixelAt(53, 100), lanes::Over(Palette().m_LaneBackground, Palette().m_Playhead)));

    view.repaints.clear();
    view.PlayheadPosChanged(12.0);
    ASSERT_EQ(view.repaints.size(), 2u);
    // The new position is repainted first, then the old: 12 s is x 120, and the line drawn earlier
    // was at x 50.
    EXPECT_EQ(text(view.repaints[0]), strip(120));
    EXPECT_EQ(text(view.repaints[1]), strip(50));
    view.repaints.clear();
    // Nothing was drawn between the two moves, so no line exists at x 120 that would need erasing;
    // the new strip is enough.
    view.PlayheadPosChanged(13.0);   // the old line was already repainted
    EXPECT_EQ(view.repaints.size(), 1u);
    // The view was declared before the component and outlives it, so it is detached here rather
    // than left pointing at a destroyed component. The playhead and scale can still be read
    // afterwards.
    view.SetComponent(nullptr);

    // The ruler's handle follows every move, its old and new columns repainted.
    EXPECT_DOUBLE_EQ(view.GetRuler()->GetPlayheadTime().GetSeconds(), 13.0);
    EXPECT_EQ(view.GetRuler()->GetPlayheadX(), 130);
    ASSERT_FALSE(view.rulerRepaints.empty());
    const SRect last = view.rulerRepaints.back();
    EXPECT_TRUE(last.Left() <= 130 && 130 <= last.Right()) << last.Left() << ".." << last.Right();

    // Through the host: only the Curator's project moves the playhead.
    SJuceStorePreviewView previewHost;
    STime at = 7.0;
    SProjectController stranger;
    // A controller other than the curator's, and then a null time from the right controller, must
    // both leave the playhead at 0; the third call has both right and moves it to 7 s.
    previewHost.OnPlayheadPosChanged(&stranger, &at);
    previewHost.OnPlayheadPosChanged(&m_Curator.controller, nullptr);
    EXPECT_DOUBLE_EQ(previewHost.GetView().GetPlayhead().GetSeconds(), 0.0);
    previewHost.OnPlayheadPosChanged(&m_Curator.controller, &at);
    EXPECT_DOUBLE_EQ(previewHost.GetView().GetPlayhead().GetSeconds(), 7.0);
    EXPECT_DOUBLE_EQ(previewHost.GetView().GetRuler()->GetPlayheadTime().GetSeconds(), 7.0);
}

TEST_F(StorePreviewTest, TheRulerSitsAboveTheLaneOnTheCuratorsProject)
{
    PreviewRig rig(600, 170);
    SStorePreviewView& view = rig.host.GetView();
    SElementsRulerItem* ruler = view.GetRuler();
    ASSERT_NE(ruler, nullptr);
    ASSERT_EQ(view.GetItemCount(), 2);
    EXPECT_EQ(view.GetItemPos(ruler), 0);
    EXPECT_EQ(ruler->GetTop(), 0);
    EXPECT_EQ(ruler->GetHeight(), SElementsRulerItem::kHeight);
    // Items share their edge row, as in every timeline view.
    EXPECT_EQ(view.GetLane()->GetTop(), ruler->GetTop() + ruler->GetHeight() - 1);
    EXPECT_EQ(view.GetProjectController(), &m_Curator.controller);
    const auto file = CueFile(0, true, false);
    AddTrack(SSeqTrackBase::eUsageAudio, file.get(), 59.0);
    Flush();
    // The ruler and the 145 px lane overlap by their shared edge row, hence one less than the sum
    // of the heights.
    EXPECT_GE(rig.host.getHeight(), SElementsRulerItem::kHeight - 1 + 145);

    // The ruler paints its own background over the top band, the lane starts below it.
    const juce::Image shot = rig.Paint();
    EXPECT_EQ(shot.getPixelAt(300, 8), Juce(Palette().m_RulerBackground));
    // Before the clip's start at 1 s the lane's own background.
    EXPECT_EQ(shot.getPixelAt(static_cast<int>(view.TimeToPos(0.5)), SElementsRulerItem::kHeight + 100),
              Juce(Palette().m_LaneBackground));
    m_Curator.project.GetRootTrack()->ClearChildTracks();
    Flush();
}

// The 30 s clip is shorter than its 40 s file, so there is signal under the whole block and a
// column can be picked anywhere inside it.
TEST_F(StorePreviewTest, TheLaneDrawsTheBlockTheWaveformAndTheName)
{
    PreviewRig rig(700, 170);
    SStorePreviewView& view = rig.host.GetView();
    const auto file = CueFile(0, true, false);
    const auto track = AddTrack(SSeqTrackBase::eUsageAudio, file.get(), 30.0);   // 1 s to 31 s
    Flush();
    ASSERT_TRUE(view.GetLane()->GetShownElement());
    STime at = 10.0;
    rig.host.OnPlayheadPosChanged(&m_Curator.controller, &at);

    const juce::Image shot = rig.Paint();

    const SStorePreviewItem& lane = *view.GetLane();
    const long left = view.TimeToPos(1.0), right = view.TimeToPos(31.0);
    // The rows come from the lane's own value scale, so the checks hold if the lane's layout
    // moves. The file's samples peak at 0.5, which makes that row the waveform's upper end.
    const long zero = lane.ValueToV(0.0f);
    const long peak = lane.ValueToV(0.5f);
    const int bottom = static_cast<int>(lane.GetTop()) + 130;   // under the waveform, inside the lane
    ASSERT_GT(right - left, 100);
    // Outside the block: the lane's background; inside: the waveform around its zero line.
    EXPECT_EQ(shot.getPixelAt(static_cast<int>(right + 20), bottom), Juce(Palette().m_LaneBackground));
    EXPECT_EQ(shot.getPixelAt(static_cast<int>(left + 40), bottom), Juce(Palette().m_ElementFill));
    const int column = static_cast<int>(left + 60);
    // A column is drawn in the line colour between its ends and in the pixel colour at them. Zero
    // lies in the middle, the peak row is the top end, and three rows higher the block's fill
    // shows again.
    EXPECT_EQ(shot.getPixelAt(column, static_cast<int>(zero)), Juce(Palette().m_WaveLine));
    EXPECT_EQ(shot.getPixelAt(column, static_cast<int>(peak)), Juce(Palette().m_WavePixel));
    EXPECT_EQ(shot.getPixelAt(column, static_cast<int>(peak) - 3), Juce(Palette().m_ElementFill));
    // The name is drawn in the block's top left corner.
    int named = 0;
    // Text is antialiased, so the test counts pixels that differ from the fill inside a small box
    // instead of expecting exact colours.
    for (int y = lane.GetTop() + 4; y < lane.GetTop() + 14; ++y)
        for (int x = static_cast<int>(left) + 5; x < static_cast<int>(left) + 40; ++x)
            named += shot.getPixelAt(x, y) != Juce(Palette().m_ElementFill);
    EXPECT_GT(named, 5);
    // 10 s falls inside the block, so the playhead is blended over the element's fill here, not
    // over the lane's background.
    EXPECT_TRUE(lanes::Near(shot.getPixelAt(static_cast<int>(view.TimeToPos(10.0)), bottom + 10),
                            lanes::Over(Palette().m_ElementFill, Palette().m_Playhead)));

    // With the show-wave preference off the block is plain.
    SUserPrefs::Get()->SetShowWave(false);
    // Changing the preference is not enough; the message tells the lane to read it again. The next
    // check has no Flush before it, so the lane must have reacted by the time the call returns.
    SBroadcast::Get()->Broadcast(kMsgShowWaveData, false, nullptr, nullptr, nullptr);
    EXPECT_FALSE(lane.IsShowWave());
    const juce::Image plain = rig.Paint();
    EXPECT_EQ(plain.getPixelAt(column, static_cast<int>(zero)), Juce(Palette().m_ElementFill));
    // The preferences object is shared, so the setting is put back for whatever runs next.
    SUserPrefs::Get()->SetShowWave(true);
    m_Curator.project.GetRootTrack()->ClearChildTracks();
    Flush();
}
// As the block narrows, the marks disappear first and then the name. Measured less a pixel each
// side, the marks need at least 51 px (a block of 53) and the name at least 36 px (a block of 38);
// the cases sit on both sides of each limit.
TEST_F(StorePreviewTest, NarrowBlocksLoseTheirMarksThenTheirName)
{
    // With waveforms off, a pixel inside the block that differs from the fill can be put down to a
    // mark or the name.
    SUserPrefs::Get()->SetShowWave(false);
    const auto file = CueFile(0, true, false);
    auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup);
    m_Curator.project.GetRootTrack()->AddChildTrack(track, SSeqTrack::kAppend);
    auto cue = Cue(10.0, SElementBase::eElementBlock);
    cue->SetSourceFile(file.get());
    cue->SetName(SString(u"Harbour Lights"));
    cue->AddTestParticle(0.0, SParticle::eParticleBeginning);
    cue->AddTestParticle(10.0, SParticle::eParticleEnding);
    track->AddElement(cue, 1.0);

    struct Case
    {
        long pixels;   // the block's width; the marks and the name measure it less a pixel each side
        bool marks, name;
    };
    for (const Case& c : {Case{120, true, true}, Case{53, true, true}, Case{52, false, true}, Case{38, false, true},
                          Case{37, false, false}})
    {
        SStorePreviewView view;
        juce::Component host;
        host.setSize(700, 170);
        juce::Viewport port;
        port.setScrollBarsShown(false, false);
        port.setViewedComponent(&host, false);
        port.setSize(700, 170);
        view.SetComponent(&host);
        SBitFlags added(STrackChange::kElementAdded);
        // This view has no host to forward track changes and was created after the clip was added,
        // so the lane is told directly.
        view.GetLane()->OnTrackChanged(&m_Curator.controller, track.get(), added);
        ASSERT_TRUE(view.GetLane()->GetShownElement());
        // The scale that gives the block exactly that width.
        for (double w = static_cast<double>(c.pixels) - 0.5; w < static_cast<double>(c.pixels) + 0.5; w += 0.05)
        {
            view.SetScale(10.0 / w);
            if (view.TimeToPos(11.0) - view.TimeToPos(1.0) == c.pixels)
                break;
        }
        ASSERT_EQ(view.TimeToPos(11.0) - view.TimeToPos(1.0), c.pixels);

        juce::Image image(juce::Image::ARGB, 700, 170, true);
        {
            juce::Graphics g(image);
            SDraw draw(g);
            view.Draw(draw, SRect(0, 0, 700, 170));
        }
        const long left = view.TimeToPos(1.0) + 1, right = view.TimeToPos(11.0) - 1;   // the inset block
        const long top = view.GetLane()->GetTop();   // the rows below count from the lane's top
        // Counts pixels unlike the fill in a half-open box, with rows relative to the lane's top.
        // Columns are cut to 2 px inside the inset block, so its outline is never counted.
        const auto marked = [&](long x0, long x1, long y0, long y1) {
            int n = 0;
            for (long y = top + y0; y < top + y1; ++y)
                for (long x = std::max(x0, left + 2); x < std::min(x1, right - 2); ++x)
                    n += !lanes::Near(image.getPixelAt(static_cast<int>(x), static_cast<int>(y)), Juce(Palette().m_ElementFill));
            return n;
        };
        SCOPED_TRACE(c.pixels);
        // The end mark sits 10 pixels before the right edge, past the end of the name's room.
        EXPECT_EQ(marked(right - 7, right, 4, 20) > 0, c.marks);
        // Stops where the end mark begins, leaving the start mark and the name. Either one is
        // enough, so this must be empty only at 37 px, where both are gone.
        EXPECT_EQ(marked(left, right - 10, 4, 15) > 0, c.marks || c.name);
        EXPECT_EQ(marked(left, right, 20, 140), 0);   // nothing below the top row of the block
        view.SetComponent(nullptr);
    }
    SUserPrefs::Get()->SetShowWave(true);
    m_Curator.project.GetRootTrack()->ClearChildTracks();
    Flush();
}
TEST_F(StorePreviewTest, ScreenshotOfAPreviewedCue)
{
    ProgramLook look;
    PreviewRig rig(900, 170);
    // The sign flips with each sample while the size swells between 0.15 and 0.75, giving a
    // symmetrical waveform with a visible rise and fall.
    auto file = lanes::SummarisedFile(40.0, [](long k) {
        const float swell = 0.15f + 0.6f * static_cast<float>(std::abs(std::sin(static_cast<double>(k) / 90000.0)));
        return (k % 2 == 0 ? 1.0f : -1.0f) * swell;
    });
    // The preview flag is what gets the cue accepted; no catalogue id or path is set on this file.
    file->SetFlag(SSoundFileFlags::eCuePreview, true);
    auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup);
    m_Curator.project.GetRootTrack()->AddChildTrack(track, SSeqTrack::kAppend);
    auto cue = Cue(36.0, SElementBase::eElementBlock);
    cue->SetSourceFile(file.get());
    cue->SetName(SString(u"Harbour Lights"));
    cue->AddTestParticle(0.0, SParticle::eParticleBeginning);
    cue->AddTestParticle(36.0, SParticle::eParticleEnding);
    track->AddElement(cue, 2.0);
    Flush();
    STime at = 14.0;
    rig.host.OnPlayheadPosChanged(&m_Curator.controller, &at);
    const juce::Image shot = rig.Paint();
    Save(shot, "store_preview.png");
    // The cue's block spans its time; beyond it the lane's background.
    SStorePreviewView& view = rig.host.GetView();
    // The block runs from 2 s to 38 s, so 20 s is inside it and 39 s just past its end. The
    // playhead at 14 s is well away from both columns.
    EXPECT_EQ(shot.getPixelAt(static_cast<int>(view.TimeToPos(20.0)), 140), Juce(Palette().m_ElementFill));
    EXPECT_EQ(shot.getPixelAt(static_cast<int>(view.TimeToPos(39.0)), 140), Juce(Palette().m_LaneBackground));
    // The ruler's handle stands over the playhead line.
    EXPECT_EQ(view.GetRuler()->GetPlayheadX(), view.TimeToPos(14.0));
    m_Curator.project.GetRootTrack()->ClearChildTracks();
    Flush();
}
} // namespace
