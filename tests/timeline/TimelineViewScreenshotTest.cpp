// A test view of three items (a ruler, a marker lane and a track lane, drawn with the
// framework's primitives and the timeline's pictures) in the program's look, kept as a
// screenshot; and every named picture of the timeline, found and drawn.

#include <gtest/gtest.h>

#include "support/Screenshot.h"
#include "timeline/TimelineFixture.h"
#include "timeline/framework/STimelineDrawHelper.h"
#include "timeline/framework/STimelineImage.h"
#include "timeline/lanes/STimelineElementItem.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

namespace
{
// Asks the colour manager anew on each call instead of keeping a reference, because the fixture
// destroys the manager after every test and a stored reference would dangle in the next one.
SColorMgr& TimelineViewScreenshotPalette()
{
    return SColorMgr::Get();
}

/** Ticks and time labels of the view's scale, and the playhead's cap at 4 s. */
class TestRuler : public STimelineItem
{
public:
    TestRuler() : m_Playhead("PlayheadUnselected"), m_Ghost("PlayheadGhost")
    {
        SetType(kTimelineItemRuler);
        SetHeight(16);
        SetTopMargin(1);
        SetBottomMargin(1);
        SetBackgroundColor(TimelineViewScreenshotPalette().m_RulerBackground);
    }
    void DrawMiddle(SDraw& draw, const SRect& area) const override
    {
        const SRect row = GetItemRect();
        // The last line above the bottom margin: with the ruler's top at 0, height 16 and margin 1
        // this is 14.
        const long bottom = GetTop() + GetHeight() - GetBottomMargin() - 1;
        STimelineDrawHelper::DrawHorizontalBorders(draw, GetTop(), bottom, row.Left(), row.Right(), row.Left(),
                                                   row.Right(), area);
        const STimelineView& view = *GetView();
        const double small = view.GetSmallTick().GetSeconds();
        // Steps through the small ticks from time zero until one falls at or past the row's right
        // edge, so the whole content width is covered and not just the part in the viewport.
        for (double t = 0.0; GetPos(t) < row.Right(); t += small)
        {
            // Repeated adding can leave t a hair below the tick it stands for; the added 1e-9 s
            // keeps it from being taken for the tick before. The test for a big tick uses the same
            // nudge, so both agree.
            const long x = GetPos(view.TimetoHash(t + 1e-9));
            const bool big = view.IsBigHash(t + 1e-9);
            draw.Line(x, GetTop() + (big ? 5 : 10), x, bottom - 1, TimelineViewScreenshotPalette().m_RulerTick);
            // Only big ticks get a label, in a box 100 px wide that starts 6 px right of the tick.
            // Rounding hides the error of the summed t, so 2.9999999 reads "3 s".
            if (big)
                draw.DrawText(SString(juce::String(juce::roundToInt(t)) + " s"), SRect(x + 6, GetTop() + 1, x + 106, bottom - 1),
                              TimelineViewScreenshotPalette().m_RulerText, 10, SDrawBase::kAlignLeft, false);
        }
    }
    void DrawFront(SDraw& draw, const SRect&) const override
    {
        // Both caps are 15 px wide, from 7 left of their time to 8 right of it, which centres them
        // on the time's own pixel column. The screenshot test looks for the playhead at 4.0 s, so
        // the two times must change together.
        const long ghost = GetPos(2.5), x = GetPos(4.0);
        const long top = GetTop() + GetTopMargin(), height = GetHeight() - GetTopMargin() - GetBottomMargin() - 1;
        m_Ghost.Draw(draw, SRect(ghost - 7, top, ghost + 8, top + height));
        m_Playhead.Draw(draw, SRect(x - 7, top, x + 8, top + height));
    }

private:
    STimelineImage m_Playhead, m_Ghost;
};

/** A reference-video range in the checkerboard, three markers with names. */
class TestMarkers : public STimelineItem
{
public:
    TestMarkers() : m_Selected("MarkerSelected"), m_Unselected("MarkerUnselected"), m_Ghost("MarkerGhost")
    {
        SetType(kTimelineItemMarkers);
        SetHeight(16);
        SetBottomMargin(1);
        SetBackgroundColor(TimelineViewScreenshotPalette().m_MarkerLaneBackground);
    }
    void DrawMiddle(SDraw& draw, const SRect&) const override
    {
        // The checkerboard comes first so that the marker at 1.0 s, which lies inside its range,
        // is drawn over it.
        SRect video = RangeToRect(SRangeTime(0.5, 3.0));
        draw.DrawPatternRect(video, TimelineViewScreenshotPalette().m_PatternLight, TimelineViewScreenshotPalette().m_PatternDark);
        const long b = GetTop() + GetHeight() - GetBottomMargin() - 1;
        // The table points at the member pictures, so they are neither loaded again nor copied on
        // each paint.
        const struct
        {
            double t;
            const STimelineImage* image;
            const char* name;
        } markers[] = {{1.0, &m_Unselected, "Intro"}, {3.5, &m_Ghost, ""}, {6.0, &m_Selected, "Hit"}};
        for (const auto& m : markers)
        {
            // A box of 12 by 12 px centred on the marker's time and ending at b. With the lane's
            // top at 15, b is 15 + 16 - 1 - 1 = 29 and the box starts at y 17. The name begins 2
            // px right of it, 8 px from the marker's time.
            const SRect image(GetPos(m.t) - 6, b - 12, GetPos(m.t) + 6, b);
            m.image->Draw(draw, image);
            draw.DrawText(SString(m.name), SRect(image.Right() + 2, b - 12, image.Right() + 55, b), TimelineViewScreenshotPalette().m_ElementText,
                          10, SDrawBase::kAlignLeft, false);
        }
        // Lies one pixel above the picture of the selected marker and spans its width; the 6.0
        // repeats that marker's time in the table above.
        draw.Line(GetPos(6.0) - 6, b - 13, GetPos(6.0) + 6, b - 13, TimelineViewScreenshotPalette().m_MarkerGreen);
    }

private:
    STimelineImage m_Selected, m_Unselected, m_Ghost;
};

/** A track lane with two cues, their marks and names, a fade, a volume point and a block being moved. */
class TestLane : public STimelineElementItem
{
public:
    TestLane() : m_Start("BlockStartMark"), m_End("BlockEndMark"), m_Smart("BlockSmartMark"), m_Loop("BlockLoopMark")
    {
        SetType(kTimelineItemAudio);
        SetHeight(72);
        SetTopMargin(2);
        SetBottomMargin(2);
        SetBackgroundColor(TimelineViewScreenshotPalette().m_LaneBackground);
    }
    void DrawBack(SDraw& draw, const SRect& area) const override
    {
        DrawBackground(draw, GetItemRect(), area, false);
    }
    void DrawMiddle(SDraw& draw, const SRect& area) const override
    {
        // The first cue shows the plain look and the second the selected one. The fade and the
        // volume point come after them because they lie on top of the second cue.
        Cue(draw, area, SRangeTime(0.6, 3.4), "Open Road (30s)", false);
        Cue(draw, area, SRangeTime(4.2, 7.0), "Night Drive", true);
        // Starts where the second cue starts. The triangle's right angle is at the top left, so it
        // covers the block's full height at 4.2 s and narrows to nothing at 4.9 s.
        const SRect fade = RangeToMargin(SRangeTime(4.2, 4.9));
        draw.DrawTriangle(SPoint(fade.Left(), fade.Top()), SPoint(fade.Right(), fade.Top()), SPoint(fade.Left(), fade.Bottom()),
                          TimelineViewScreenshotPalette().m_FadeTriangle);
        // The value goes through the lane's value scale, which the test sets to -0.8 to 0.8; 0.4
        // is then three quarters of the way along it.
        draw.DrawDiamondSolid(SPoint(GetPos(6.5), ValueToV(0.4f)), 3, TimelineViewScreenshotPalette().m_VolumePointSelected);
        STimelineDrawHelper::DrawMoveBlock(draw, RangeToMargin(SRangeTime(7.3, 8.1)), TimelineViewScreenshotPalette().m_MoveBlockHighlight,
                                           TimelineViewScreenshotPalette().m_MoveBlockShade);
        // The narrow case: at 1000 px for 12 s, 0.02 s is less than 2 px wide, against about 67 px
        // for the block before it.
        STimelineDrawHelper::DrawMoveBlock(draw, RangeToMargin(SRangeTime(8.3, 8.32)), TimelineViewScreenshotPalette().m_MoveBlockHighlight,
                                           TimelineViewScreenshotPalette().m_MoveBlockHighlight);
    }
    void DrawFront(SDraw& draw, const SRect&) const override
    {
        // Drawn in the front pass, over the full height of the lane, at the left edge of the wider
        // moved block.
        draw.XORLine(GetPos(7.3), GetTop(), GetPos(7.3), GetTop() + GetHeight() - 1);
    }

private:
    void Cue(SDraw& draw, const SRect& area, const SRangeTime& range, const char* name, bool selected) const
    {
        SRect block = RangeToMargin(range);
        // The outline, waveform, marks and name below are all placed from block as it stands after
        // this call, so it has to come before them.
        STimelineDrawHelper::AdjustMaxDrawRect(area, block);
        draw.DrawRoundRect(block, TimelineViewScreenshotPalette().m_ElementFill,
                           selected ? TimelineViewScreenshotPalette().m_ElementOutlineSelected : TimelineViewScreenshotPalette().m_ElementOutline, selected ? 2 : 1);
        // A waveform of sorts along the value scale.
        for (long x = block.Left() + 2; x < block.Right() - 2; ++x)
        {
            const float level = 0.15f + 0.5f * std::abs(std::sin(static_cast<float>(x) * 0.21f) * std::cos(static_cast<float>(x) * 0.037f));
            draw.Line(x, ValueToV(level), x, ValueToV(-level), TimelineViewScreenshotPalette().m_WaveLine);
        }
        // Runs along the block as marks are placed: with two marks 9 px wide it goes from 4 to 15
        // to 26, and the name then starts 26 px from the block's left edge.
        long offset = 4;
        const long top = GetTop() + GetTopMargin() + 3;
        for (const STimelineImage* mark : {&m_Start, &m_Smart})
        {
            mark->Draw(draw, SRect(block.Left() + offset, top, block.Left() + offset + mark->GetWidth(), top + mark->GetHeight()));
            offset += mark->GetWidth() + 2;
        }
        const STimelineImage& last = selected ? m_Loop : m_End;
        last.Draw(draw, SRect(block.Right() - 10, top, block.Right() - 10 + last.GetWidth(), top + last.GetHeight()));
        draw.DrawText(SString(name), SRect(block.Left() + offset, GetTop() + GetTopMargin() + 3, block.Right() - 8,
                                           GetTop() + GetTopMargin() + 13),
                      selected ? TimelineViewScreenshotPalette().m_ElementTextAlt : TimelineViewScreenshotPalette().m_ElementText, 10, SDrawBase::kAlignLeft, false);
    }

    STimelineImage m_Start, m_End, m_Smart, m_Loop;
};

/** The program's look and palette, and no message box left over. */
class TimelineLook : public testing::Test
{
protected:
    // m_Look is a member, so it is already built when this body fills the palette, and it is still
    // there while the destructor's body runs.
    TimelineLook() { TimelineViewScreenshotPalette().BuildColors(); }
    ~TimelineLook() override
    {
        // These objects are shared by the whole process, so they are dropped here to keep one
        // test's state out of the next. The test's own items and pictures are locals of its body
        // and are gone by now.
        SColorMgr::Destroy();
        SMessageDialog::Destroy();
        SImage::Destroy();
    }
    ProgramLook m_Look;
};

TEST_F(TimelineLook, ATestViewOfThreeItems)
{
    // The content size of 2000 by 200 is only a start; AdjustTimelineWidthHeight below replaces it
    // with the size that follows from the view's range and rows.
    ViewportRig rig(2000, 200, 720, 104);
    rig.view.SetBackgroundColor(TimelineViewScreenshotPalette().m_LanesBackground);
    rig.view.SetMaxRange(0.0, 60.0);
    rig.view.SetViewableRange(0.0, 12.0);   // 12 s over the base view width of 1000 px
    rig.view.AddItem(std::make_unique<TestRuler>());
    rig.view.AddItem(std::make_unique<TestMarkers>());
    // The view takes ownership, and the returned pointer is kept only to set the value scale,
    // which the lane needs before it is painted.
    auto* lane = static_cast<TestLane*>(rig.view.AddItem(std::make_unique<TestLane>()));
    lane->SetValueScale(-0.8f, 0.8f);
    // The order matters: the rows are stacked first, the host then takes its size from the view,
    // and the viewport is made 10 px taller than the rows so that a strip of the view's own
    // background shows below them.
    rig.view.ArrangeItems();
    rig.host.AdjustTimelineWidthHeight(true);
    rig.viewport.setSize(720, static_cast<int>(rig.view.GetTimelineHeight()) + 10);
    // 60 s at 1000 px for 12 s gives 5000 px. The check ends the test on failure, since the pixel
    // positions below rest on this scale.
    ASSERT_EQ(rig.host.getWidth(), 5000);

    const juce::Image shot = Snapshot(rig.viewport);
    Save(shot, "timeline_view.png");

    // The rows as the stack placed them: ruler 0-15, markers 15-30, lane 30-101.
    const auto lanePixel = [&](double t, int y) { return shot.getPixelAt(static_cast<int>(rig.view.TimeToPos(t)), y); };
    // The viewport is not scrolled, so x in the picture is x in the content. At this scale 300 is
    // 3.6 s, in the gap between the cues, where no block covers the border lines.
    EXPECT_EQ(shot.getPixelAt(300, 0), SDraw::JuceColor(TimelineViewScreenshotPalette().m_RulerLine));
    EXPECT_EQ(shot.getPixelAt(300, 30), SDraw::JuceColor(TimelineViewScreenshotPalette().m_BorderLine));
    EXPECT_EQ(shot.getPixelAt(300, 101), SDraw::JuceColor(TimelineViewScreenshotPalette().m_BorderLine));
    EXPECT_EQ(lanePixel(2.0, 34), SDraw::JuceColor(TimelineViewScreenshotPalette().m_ElementFill));     // a cue's body, under its marks
    EXPECT_EQ(lanePixel(3.8, 60), SDraw::JuceColor(TimelineViewScreenshotPalette().m_LaneBackground));  // between the cues
    // The last row ends at y 101, so y 108 falls in the strip of 10 px left below the rows.
    EXPECT_EQ(shot.getPixelAt(710, 108), SDraw::JuceColor(TimelineViewScreenshotPalette().m_LanesBackground));
    // The box is the playhead's place in the ruler, 210 pixels, of which more than 100 must be
    // drawn.
    EXPECT_GT(Drawn(shot, {static_cast<int>(rig.view.TimeToPos(4.0)) - 7, 1, 15, 14}), 100);   // the playhead's cap
    // Starts 8 px right of the marker's time, where its name box begins, so the marker's picture
    // does not count towards the text.
    EXPECT_GT(Drawn(shot, {static_cast<int>(rig.view.TimeToPos(1.0)) + 8, 16, 40, 13}), 20);  // a marker's name
}

TEST_F(TimelineLook, EveryNamedPictureIsThereAndDraws)
{
    struct Picture
    {
        const char* name;
        long width, height;
    };
    // The sizes are the expected natural sizes in pixels; they are compared with what each loaded
    // picture reports and also set the size it is drawn at.
    const Picture pictures[] = {
        {"PlayheadSelected", 15, 14}, {"PlayheadUnselected", 15, 14}, {"PlayheadGhost", 15, 14},
        {"MarkerSelected", 10, 14},   {"MarkerUnselected", 10, 14},   {"MarkerGhost", 10, 14},
        {"BlockStartMark", 9, 11},    {"BlockEndMark", 9, 11},        {"BlockLoopMark", 9, 11},
        {"BlockSmartMark", 9, 11},    {"Layers", 20, 13},             {"Solo", 18, 13},
        {"Mute", 18, 13},             {"Lock", 18, 13},               {"MoodIcon", 18, 18},
        {"SoloBtnOff", 18, 18},       {"SoloBtnOn", 18, 18},          {"SoloBtnHotOff", 18, 18},
        {"SoloBtnHotOn", 18, 18},     {"EnableBtnOff", 18, 18},       {"EnableBtnOn", 18, 18},
        {"EnableBtnHotOff", 18, 18},  {"EnableBtnHotOn", 18, 18},     {"LockBtnOff", 18, 18},
        {"LockBtnOn", 18, 18},        {"LockBtnHotOff", 18, 18},      {"LockBtnHotOn", 18, 18},
        {"ExpandBtnOff", 12, 12},     {"ExpandBtnOn", 12, 12},        {"ExpandBtnHotOff", 12, 12},
        {"ExpandBtnHotOn", 12, 12},
    };
    // Turns a message box raised while the pictures load or draw into a test failure that quotes
    // its text, and answers it with 1.
    SMessageDialog::SetAnswerer([](SMessageDialog& box) {
        ADD_FAILURE() << box.GetMessageText();
        return 1;
    });
    // A sheet of every picture at its own size and at three times that, over the dialog grey.
    constexpr int kCell = 64;
    const int count = static_cast<int>(std::size(pictures));
    // Eight cells to a row, with the row count rounded up: 31 pictures give (31 + 7) / 8 = 4 rows,
    // a sheet of 512 by 256.
    juce::Image sheet(juce::Image::ARGB, kCell * 8, kCell * ((count + 7) / 8), true);
    juce::Graphics g(sheet);
    g.fillAll(kBackgroundColor);
    SDraw draw(g);
    for (int i = 0; i < count; ++i)
    {
        const Picture& p = pictures[i];
        const STimelineImage image(p.name);
        // These checks do not stop the test, so one bad picture still leaves the others checked
        // and the sheet saved.
        EXPECT_TRUE(image.HasDrawable()) << p.name;
        EXPECT_EQ(image.GetWidth(), p.width) << p.name;
        EXPECT_EQ(image.GetHeight(), p.height) << p.name;
        // Fills the sheet row by row: picture 10 goes to column 2 of row 1, at (128, 64).
        const long x = (i % 8) * kCell, y = (i / 8) * kCell;
        image.Draw(draw, SRect(x + 2, y + 2, x + 2 + p.width, y + 2 + p.height));
        image.Draw(draw, SRect(x + 20, y + 12, x + 20 + 3 * p.width, y + 12 + 3 * p.height));
        // Counted right after this picture is drawn, before the following ones are added to the
        // sheet.
        EXPECT_GT(Drawn(sheet, {static_cast<int>(x), static_cast<int>(y), kCell, kCell}), 20) << p.name;
    }
    // The answerer is set for the whole process, so it is taken out again before another test can
    // meet it.
    SMessageDialog::SetAnswerer(nullptr);
    Save(sheet, "timeline_pictures.png");
}
} // namespace
