// The track headers: the solo, mute and lock buttons act through the track commands (one undo
// step each) and show the model's state; the bottom edge sizes the row within its limits and
// the lane follows; clicks select; colours cycle through the nine track colours; the first
// height follows the collapse preference; a row hides what lies below it; the bar graph's
// level scale.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/prefs/SUserPrefs.h"
#include "timeline/headers/HeaderFixture.h"

namespace
{
using headers::HeaderTest;
using headers::Panes;

// Drives the headers in two ways: buttons are clicked through the JUCE button and need the message
// loop, while presses, moves and releases go straight to the column's mouse handlers with flags
// such as those from Left().
class TrackHeader : public HeaderTest
{
protected:
    /** A click through the toolkit's own path, waited for on the message loop. */
    static void Click(SStandardButton& button)
    {
        // A fatal assertion returns from Click alone, so the calling test carries on after the
        // failure is recorded.
        ASSERT_NE(button.GetButton(), nullptr);
        // triggerClick only posts the click; nothing has reached the button's handler yet when it
        // returns.
        button.GetButton()->triggerClick();
        bool done = false;
        // Posted after the click, so it runs once the click has been handled.
        juce::MessageManager::callAsync([&done] { done = true; });
        // The posted lambda writes to a local of this function, so Click must not return before it
        // has run. Each pass dispatches messages for about 5 ms and then looks at the flag again.
        while (!done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    static SBitFlags Left(std::uint32_t more = 0) { return SBitFlags(kMouseFlagLeftButton | more); }
};

TEST_F(TrackHeader, ButtonsActThroughTheCommandsAndShowTheModel)
{
    // The group is set to show its sub-items before the panes open, because the "Drums" case below
    // needs a layer row to find.
    std::shared_ptr<SSeqTrack> group = AddGroup(m_Document);
    static_cast<SViewExtras*>(group->CreateViewExtras())->SetShowSubItems(true);
    Named(m_Document, u"Dialogue");
    Panes& panes = Open();
    Flush();

    enum Button { kMute, kSolo, kLock };
    const struct
    {
        const char16_t* track;
        Button button;
        bool (*flag)(const SSeqTrackBase&);
        // The value the flag has after the first click. Mute is read through IsEnabled, so
        // pressing it gives false, while solo and lock go to true.
        bool flagAfter;
    } cases[] = {
        {u"Dialogue", kMute, [](const SSeqTrackBase& t) { return t.IsEnabled(); }, false},
        {u"Dialogue", kSolo, [](const SSeqTrackBase& t) { return t.IsSolo(); }, true},
        {u"Dialogue", kLock, [](const SSeqTrackBase& t) { return t.IsLocked(); }, true},
        {u"Drums", kMute, [](const SSeqTrackBase& t) { return t.IsEnabled(); }, false},
        {u"Three Layers", kLock, [](const SSeqTrackBase& t) { return t.IsLocked(); }, true},
    };
    // Each case clicks its button twice and so leaves the track as it found it; that is why every
    // case can start by expecting an unpressed button.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Utf8(SString(c.track)) + " button " + std::to_string(c.button));
        auto* header = dynamic_cast<STrackLabelItem*>(panes.Find(c.track));
        ASSERT_NE(header, nullptr);
        SStandardButton& button = c.button == kMute   ? header->GetEnableButton()
                                  : c.button == kSolo ? header->GetSoloButton()
                                                      : header->GetLockButton();
        const std::shared_ptr<SSeqTrackBase> track = header->GetTrack();
        // The count is taken afresh for each case because undo steps pile up: every case adds two,
        // one for each click.
        const long steps = UndoSteps();
        EXPECT_FALSE(button.GetState());
        Click(button);
        // The track is checked before Flush and the button only after it: the command changes the
        // model within the click, and the button's look is read once the pending updates have been
        // delivered.
        EXPECT_EQ(c.flag(*track), c.flagAfter) << "the command changed the track";
        EXPECT_EQ(UndoSteps(), steps + 1) << "as one undo step";
        Flush();
        EXPECT_TRUE(button.GetState()) << "the button shows the new state";

        Click(button);
        EXPECT_EQ(c.flag(*track), !c.flagAfter);
        EXPECT_EQ(UndoSteps(), steps + 2);
        Flush();
        EXPECT_FALSE(button.GetState());
    }

    // A muted layer mutes only itself; the group's rows see the cascade of a muted group.
    auto* drums = dynamic_cast<STrackLabelItem*>(panes.Find(u"Drums"));
    auto* groupHeader = dynamic_cast<STrackLabelItem*>(panes.Find(u"Three Layers"));
    // Only the group's button is clicked here. The Drums button was left unpressed by its own case
    // above, so a pressed state now can come only from the group.
    Click(groupHeader->GetEnableButton());
    Flush();
    EXPECT_FALSE(group->IsEnabled());
    EXPECT_TRUE(drums->GetEnableButton().GetState()) << "the layer's button follows the group's cascade";
    EXPECT_TRUE(drums->IsTrackMuted());

    // Undone, the buttons show the restored model.
    ASSERT_TRUE(m_Controller->UndoCommand());
    Flush();
    // The row is looked up again by name, so the check does not depend on the row object from
    // before the undo still being there.
    drums = dynamic_cast<STrackLabelItem*>(panes.Find(u"Drums"));
    ASSERT_NE(drums, nullptr);
    EXPECT_FALSE(drums->GetEnableButton().GetState());
    EXPECT_TRUE(panes.Paired());
}

TEST_F(TrackHeader, SoloingOneTrackShowsTheOthersMuted)
{
    Named(m_Document, u"Dialogue");
    Named(m_Document, u"Effects");
    Panes& panes = Open();
    // A cast to a reference throws std::bad_cast when the row is of another type, so no null check
    // is needed as with the pointer casts.
    auto& dialogue = dynamic_cast<STrackLabelItem&>(panes.Header(0));
    auto& effects = dynamic_cast<STrackLabelItem&>(panes.Header(1));
    EXPECT_FALSE(effects.IsTrackMuted());
    Click(dialogue.GetSoloButton());
    Flush();
    EXPECT_FALSE(dialogue.IsTrackMuted());
    EXPECT_TRUE(effects.IsTrackMuted());
    EXPECT_FALSE(effects.GetEnableButton().GetState()) << "muted by the solo, not disabled";
}

TEST_F(TrackHeader, TheBottomEdgeSizesTheRowWithinItsLimits)
{
    std::shared_ptr<SSeqTrack> track = AddTrack(m_Document);
    Panes& panes = Open();
    STimelineLabelItem& header = panes.Header(0);
    ASSERT_EQ(header.GetHeight(), 65);
    // The last pixel row inside the header. With the top at 0 and a height of 65 this is row 64; a
    // press there dragged to row 74 gives a height of 75.
    const long bottom = header.GetTop() + header.GetHeight() - 1;
    const long right = header.GetItemRect().Right();

    const struct
    {
        const char* gesture;
        long pressY;        // from the bottom line
        std::vector<SPoint> moves; // (x, rows from the bottom line)
        bool cancel;        // a right click before the release
        // The height is the starting 65 plus the distance dragged from the press, kept within 45
        // and 250. Pressing at 3 and moving to 13 is a drag of 10, hence 75; 65 + 500 stops at 250
        // and 65 - 100 at 45.
        long expected;
    } cases[] = {
        {"ten rows down", 0, {{50, 10}}, false, 75},
        {"grabbed 3 rows below the line", 3, {{50, 13}}, false, 75},
        {"past the maximum", 0, {{50, 500}}, false, 250},
        {"past the minimum", 0, {{50, -100}}, false, 45},
        {"beyond the side band the last height stands", 0, {{50, 10}, {right + 150, 60}}, false, 75},
        {"a right click cancels", 0, {{50, 30}}, true, 65},
        {"a press 5 rows off the line sizes nothing", -5, {{50, 30}}, false, 65},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gesture);
        // Every case starts from 65 again, since the one before may have left the row at another
        // height.
        header.SetNewHeight(65, false);
        panes.headers.OnLButtonDown(SPoint(50, bottom + c.pressY), Left());
        for (const SPoint& move : c.moves)
            panes.headers.OnMouseMove(SPoint(move.x, bottom + move.y), Left());
        // The release comes where the last move ended. In the side band case that is 150 pixels
        // right of the row and 60 below the line, and the height must still be the 75 of the move
        // before.
        const SPoint last(c.moves.back().x, bottom + c.moves.back().y);
        // The right click arrives while the left button is still down. It puts back the height of
        // 65 from before the drag, and the release that follows must not size the row again.
        if (c.cancel)
            panes.headers.OnRButtonDown(last, SBitFlags(kMouseFlagRightButton));
        panes.headers.OnLButtonUp(last, SBitFlags());
        EXPECT_EQ(header.GetHeight(), c.expected);
        EXPECT_EQ(header.GetLaneItem()->GetHeight(), c.expected) << "the lane follows";
        EXPECT_FALSE(header.IsSizingContents());
    }

    // The minimum marks the row collapsed and keeps the last expanded height for the next expand.
    auto* extras = static_cast<SViewExtras*>(track->GetViewExtras());
    header.SetNewHeight(90, false);
    EXPECT_EQ(extras->GetTrackHeight(), 90u);
    header.SetNewHeight(45, false);
    EXPECT_FALSE(header.IsExpanded());
    EXPECT_EQ(extras->GetTrackHeight(), 90u);
    // Expanding from 45 goes back to the stored 90, which shows why collapsing must not overwrite
    // the stored height.
    dynamic_cast<STrackLabelItem&>(header).SizeTrack(true);
    EXPECT_EQ(header.GetHeight(), 90);
    // Stored at the minimum, expanding grows the row by 5.
    extras->SetTrackHeight(45);
    header.SetNewHeight(45, false);
    dynamic_cast<STrackLabelItem&>(header).OnExpandTrack();
    EXPECT_EQ(header.GetHeight(), 50);
}

TEST_F(TrackHeader, AnExpandedGroupSizesItsLayersOnlyWhenAsked)
{
    std::shared_ptr<SSeqTrack> group = AddGroup(m_Document);
    static_cast<SViewExtras*>(group->CreateViewExtras())->SetShowSubItems(true);
    Panes& panes = Open();
    auto& header = dynamic_cast<STrackLabelGroup&>(panes.Header(0));
    // Expanded, its own bottom edge is no grab: the layer rows lie under it.
    EXPECT_FALSE(header.IsLastChild(header, false));
    EXPECT_TRUE(header.IsLastChild(*header.GetSubHeaders().back(), false));
    // The second argument decides whether the layers take the height too. With false the layer
    // rows stay at 45 while the group gets 120; with true they all become 110.
    header.SetNewHeight(120, false);
    for (const STrackLabelItem* layer : header.GetSubHeaders())
        EXPECT_EQ(layer->GetHeight(), 45);
    header.SetNewHeight(110, true);
    for (const STrackLabelItem* layer : header.GetSubHeaders())
        EXPECT_EQ(layer->GetHeight(), 110);
    EXPECT_TRUE(panes.Paired());
}

TEST_F(TrackHeader, ClicksSelectTheTrackAndDoubleClicksItsElements)
{
    std::shared_ptr<SSeqTrack> dialogue = AddTrack(m_Document);
    std::shared_ptr<SSeqTrack> effects = AddTrack(m_Document);
    std::shared_ptr<Piece> element = Place(*effects, 1.0);
    // Effects starts out selected so that both outcomes show: a press on the top edge must leave
    // it selected, and a press inside the first row must deselect it.
    effects->SetSelected(true);
    Panes& panes = Open();
    const long top = panes.Header(0).GetTop();

    panes.headers.OnLButtonDown(SPoint(60, top + 3), Left());
    EXPECT_FALSE(dialogue->IsSelected()) << "the top edge selects nothing";
    EXPECT_TRUE(effects->IsSelected());
    panes.headers.OnLButtonDown(SPoint(60, top + 30), Left());
    EXPECT_TRUE(dialogue->IsSelected());
    EXPECT_FALSE(effects->IsSelected()) << "the click selects the track alone";

    const long effectsMiddle = panes.Header(1).GetTop() + 30;
    // The single press comes before the double click, as it would from a real mouse, and shows
    // that selecting a track does not by itself select its elements.
    panes.headers.OnLButtonDown(SPoint(60, effectsMiddle), Left());
    EXPECT_FALSE(element->IsSelected());
    panes.headers.OnLButtonDblClk(SPoint(60, effectsMiddle), Left());
    EXPECT_TRUE(element->IsSelected()) << "a double click selects the track's elements";

    // A click below the rows deselects every track.
    panes.headers.OnLButtonDown(SPoint(60, panes.Header(1).GetTop() + 100), Left());
    EXPECT_FALSE(effects->IsSelected());
    EXPECT_FALSE(dialogue->IsSelected());
}

TEST_F(TrackHeader, TopLevelRowsCycleThroughTheNineColoursAndLayerRowsTakeTheirGroups)
{
    for (int i = 0; i < 3; ++i)
        AddTrack(m_Document);
    std::shared_ptr<SSeqTrack> group = AddGroup(m_Document);
    static_cast<SViewExtras*>(group->CreateViewExtras())->SetShowSubItems(true);
    for (int i = 0; i < 8; ++i)
        AddTrack(m_Document);
    Panes& panes = Open();
    // Three tracks, the group, its three layers and eight more tracks make 15 rows, of which 12
    // are top level.
    ASSERT_EQ(panes.headers.GetItemCount(), 15);
    const SColorMgr& palette = SColorMgr::Get();
    long topLevel = 0;
    for (long i = 0; i < panes.headers.GetItemCount(); ++i)
    {
        SCOPED_TRACE(i);
        const STimelineLabelItem& header = panes.Header(i);
        // The group follows three tracks, so its index is 3 and its layers use that as well. The
        // counter moves on only for top-level rows; layers do not use up a colour.
        const long n = header.GetParentHeader() != nullptr ? 3 : topLevel++;
        // Addresses are compared, not colour values, so a row must refer to the very palette entry
        // and two entries of equal colour could not be mixed up.
        EXPECT_EQ(&header.GetTrackColor(), &palette.GetTrackColor(n % 9));
    }
    EXPECT_EQ(topLevel, 12);
    // Rows 4 to 6 are layers, so row 12 has top-level index 9, and 9 % 9 is 0, the colour of row
    // 0.
    EXPECT_EQ(&panes.Header(12).GetTrackColor(), &panes.Header(0).GetTrackColor()) << "the tenth top-level row";
}

TEST_F(TrackHeader, TheFirstHeightFollowsTheCollapsePreference)
{
    for (const bool collapse : {false, true})
    {
        SCOPED_TRACE(collapse);
        // The panes from the pass before go first, so that no header is left showing a track when
        // the tracks are cleared.
        m_Panes.reset();
        m_Document.GetRootTrack()->ClearChildTracks();
        // The preference is set before the track is added and the panes are opened, since it is
        // the row's first height that is under test.
        ASSERT_TRUE(SUserPrefs::Get()->SetCollapseTrackByDefault(collapse));
        std::shared_ptr<SSeqTrack> track = AddTrack(m_Document);
        Panes& panes = Open();
        const auto* extras = static_cast<SViewExtras*>(track->GetViewExtras());
        EXPECT_EQ(panes.Header(0).GetHeight(), collapse ? 45 : 65);
        EXPECT_EQ(panes.Header(0).IsExpanded(), !collapse);
        EXPECT_EQ(extras->GetExpandTrack(), collapse ? SViewExtras::kExpandCollapsed : SViewExtras::kExpandExpanded);
        EXPECT_EQ(extras->GetTrackHeight(), 65u) << "the collapsed height is never stored";
    }
}

TEST_F(TrackHeader, ThePlayheadReachesEveryRowsBarGraph)
{
    std::shared_ptr<SSeqTrack> group = AddGroup(m_Document);
    static_cast<SViewExtras*>(group->CreateViewExtras())->SetShowSubItems(true);
    AddTrack(m_Document);
    Panes& panes = Open();
    const STime at(4.5);
    m_Controller->GetViewController()->UpdatePlayheadPosition(&at);
    // The group, its three layers and the single track: layer rows must get the time as well as
    // top-level ones.
    ASSERT_EQ(panes.headers.GetItemCount(), 5);
    for (long i = 0; i < panes.headers.GetItemCount(); ++i)
        EXPECT_NEAR(dynamic_cast<STrackLabelItem&>(panes.Header(i)).GetPlayheadTime().GetSeconds(), 4.5, 1e-9) << i;
}

TEST_F(TrackHeader, ARowThatHidesTheColumnsBackgroundPaintsEveryPixelOfIt)
{
    // The column paints no background under a row that says it hides it: a plain row, a
    // selected one, a group's and its layers', each drawn whole and through a clip of part of
    // it, leaves none of the picture below showing.
    std::shared_ptr<SSeqTrack> group = AddGroup(m_Document);
    static_cast<SViewExtras*>(group->CreateViewExtras())->SetShowSubItems(true);
    AddTrack(m_Document);
    AddTrack(m_Document)->SetSelected(true);
    Panes& panes = Open();
    ASSERT_EQ(panes.headers.GetItemCount(), 6);
    // Magenta marks a pixel as unpainted, so it has to be a colour that the rows themselves do not
    // draw; otherwise a painted pixel would be counted as showing through.
    const juce::Colour paper(0xffff00ff);
    for (long i = 0; i < panes.headers.GetItemCount(); ++i)
    {
        const STimelineLabelItem& header = panes.Header(i);
        const SRect row = header.GetItemRect();
        for (const SRect& area : {row, SRect(row.Left() + 5, row.Top() + 3, row.Right() - 40, row.Bottom() - 2)})
        {
            SCOPED_TRACE("row " + std::to_string(i) + (area == row ? ", whole" : ", part"));
            ASSERT_TRUE(header.IsOpaque());
            // The row is drawn at its own place in the column, not moved to the origin, so the
            // image has to reach to the row's right and bottom edges.
            juce::Image image(juce::Image::ARGB, static_cast<int>(row.Right()), static_cast<int>(row.Bottom() + 1), true);
            {
                // The inner scope ends the drawing context before the pixels are read, so
                // everything drawn is in the image by then.
                juce::Graphics g(image);
                g.fillAll(paper);
                g.reduceClipRegion(SDraw::JuceRect(area));
                SDraw draw(g);
                header.Draw(draw, area);
            }
            // Counts the pixels still in the paper colour; each comparison adds 0 or 1. Only the
            // clipped area is searched, because outside it the paper is meant to remain.
            long shows = 0;
            for (long y = area.Top(); y < area.Bottom(); ++y)
                for (long x = area.Left(); x < area.Right(); ++x)
                    shows += image.getPixelAt(static_cast<int>(x), static_cast<int>(y)) == paper;
            EXPECT_EQ(shows, 0);
        }
    }
}

TEST(TrackHeaderLevel, TheBarGraphScaleIsTheSquareRootOfTheGain)
{
    // A gain of 2 fills the bar, and the length is the rounded 18 × sqrt(gain / 2): 0.5 gives 18 ×
    // 0.5 = 9, and 1 gives 12.7, so 13. Gains above 2 stay at 18, and zero or negative ones give
    // 0.
    const struct
    {
        float gain;
        long length;
    } cases[] = {{2.0f, 18}, {0.5f, 9}, {1.0f, 13}, {4.0f, 18}, {0.0f, 0}, {-1.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(STrackLabelItem::LevelLength(c.gain, 18), c.length) << c.gain;
}
} // namespace
