// The header column's host: a right click asks for the track-header menu over a header and
// for the column's menu below the headers, at once; keys go on to the lanes host; and the
// column for a three-layer cue's group, expanded, with an audio track, kept as a screenshot.

#include <gtest/gtest.h>

#include <vector>

#include "app/shell/windows/SDragDropContainer.h"
#include "support/Screenshot.h"
#include "timeline/headers/HeaderFixture.h"
#include "timeline/headers/SJuceTimelineViewInfo.h"
#include "timeline/headers/STimelineContextMenus.h"

namespace
{
using headers::HeaderTest;
using headers::PaneHost;

// Notes the ids instead of opening a menu, so a test can read what was asked for as soon as the
// mouse call returns.
class RecordingMenus : public STimelineContextMenus
{
public:
    void ShowContextMenu(long menuId, const juce::MouseEvent&) override { ids.push_back(menuId); }
    std::vector<long> ids;
};

class KeyRecordingHost : public PaneHost
{
public:
    using PaneHost::PaneHost;
    // Reports the key as handled and does not pass it to PaneHost, so the list shows exactly what
    // reached this host.
    bool keyPressed(const juce::KeyPress& key) override
    {
        keys.push_back(key.getKeyCode());
        return true;
    }
    std::vector<int> keys;
};

// Builds a single-click event whose press position and press time are its own position and time,
// with the dragged flag off. Even when passed to mouseDrag it carries no distance from the real
// press, so the code under test has to remember where the press was.
juce::MouseEvent MouseAt(juce::Component& target, int x, int y, juce::ModifierKeys::Flags button)
{
    const juce::Time now = juce::Time::getCurrentTime();
    const juce::Point<float> at(static_cast<float>(x), static_cast<float>(y));
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(button), 1.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, at, now, 1, false);
}

/** The host of the header column beside a lanes pane, as the document tab wires them. */
struct HostRig
{
    // Declared ahead of the two hosts and so destroyed after them: PaneHost's destructor still
    // calls the lanes pane to take itself off as its component.
    STimelineViewElements lanes;
    KeyRecordingHost lanesHost{lanes, 900, 400};
    SJuceTimelineViewInfo host;
    RecordingMenus menus;

    // Both panes get the controller and learn of each other first, and the host gets its lanes
    // host and menus. Initialize comes last, so the rows are built with all of this in place.
    explicit HostRig(SQVRProjectController& controller)
    {
        lanes.SetScale(0.01);
        lanes.SetProjectController(&controller);
        lanes.SetInfoView(&host.GetPane());
        host.setSize(235, 400);
        host.SetProjectController(&controller);
        host.SetCrossElements(&lanes);
        host.SetElementsHost(&lanesHost);
        host.SetMenus(&menus);
        host.GetPane().Initialize();
    }
    ~HostRig()
    {
        // The column's rows go while both panes still exist. The lanes then let go of the column's
        // pane, which is destroyed before them along with its host.
        host.GetPane().RemoveAll();
        lanes.SetInfoView(nullptr);
    }
    HostRig(const HostRig&) = delete;
    HostRig& operator=(const HostRig&) = delete;
};

class HeaderHost : public HeaderTest
{
};

TEST_F(HeaderHost, ARightClickAsksForTheMenuOfWhatLiesUnderIt)
{
    AddGroup(m_Document);
    Named(m_Document, u"Dialogue");
    Flush();
    HostRig rig(*m_Controller);
    // Heights 30 and 110 fall on headers, 300 below the last one. The ids are compared as whole
    // lists, so a second menu asked for by the same click would fail too.
    const struct
    {
        int y;
        std::vector<long> menus;
    } cases[] = {{30, {STimelineContextMenus::kMenuTrackHeader}},
                 {110, {STimelineContextMenus::kMenuTrackHeader}},
                 {300, {STimelineContextMenus::kMenuBelowHeaders}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.y);
        // The rig is shared by the cases, so the ids of the previous click have to go first.
        rig.menus.ids.clear();
        rig.host.mouseDown(MouseAt(rig.host, 60, c.y, juce::ModifierKeys::rightButtonModifier));
        EXPECT_EQ(rig.menus.ids, c.menus);
    }
    // A left press opens none.
    rig.menus.ids.clear();
    rig.host.mouseDown(MouseAt(rig.host, 60, 30, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(rig.menus.ids.empty());
}

TEST_F(HeaderHost, DragsOverTheColumnAreDropsAtTheLeftEdgeOfTheLanes)
{
    // Snapping could shift the drop in time. With it off, the start checked at the end comes from
    // the drop position alone.
    SUserPrefs::Get()->SetAutoSnap(false);
    SSeqTrack* first = Named(m_Document, u"First");
    SSeqTrack* second = Named(m_Document, u"Second");
    Flush();
    HostRig rig(*m_Controller);
    const SDragDropContainer::Ptr payload = SDragDropContainer::ForSoundFile(&m_File);
    // 8 px below the top of the second row, so it is the height of the pointer that picks the
    // track.
    const long y = rig.lanes.GetItemFromPos(1)->GetTop() + 8;
    const juce::DragAndDropTarget::SourceDetails details(payload->ToDescription(), nullptr, {120, static_cast<int>(y)});
    EXPECT_TRUE(rig.host.isInterestedInDragSource(details));
    // A description that is a plain number is not a payload of the program, and the host turns it
    // down.
    EXPECT_FALSE(rig.host.isInterestedInDragSource({juce::var(7), nullptr, {120, 10}}));
    rig.host.itemDragEnter(details);
    EXPECT_EQ(rig.lanes.GetDropTargetItem(), rig.lanes.GetItemFromPos(1)) << "the row under the pointer takes it";
    // Leaving without a drop must clear the move times that the lanes hold for the drag. The drag
    // then enters again, so the drop below is also checked after an abandoned visit.
    rig.host.itemDragExit(details);
    EXPECT_TRUE(rig.lanes.GetMoveTimes().empty());
    rig.host.itemDragEnter(details);
    rig.host.itemDragMove(details);
    rig.host.itemDropped(details);
    Flush();
    EXPECT_TRUE(first->GetElementList().empty());
    // Stops the test here if nothing was dropped, since the next line reads the first element. The
    // pointer was at x 120 in the column, yet the element starts at 0 seconds: the column's x is
    // not turned into a time.
    ASSERT_EQ(second->GetElementList().size(), 1u);
    EXPECT_NEAR(second->GetElementList()[0]->GetStart().GetSeconds(), 0.0, 1e-9) << "dropped at x = 0";
    EXPECT_TRUE(rig.lanes.GetMoveTimes().empty());
}

TEST_F(HeaderHost, KeysGoToTheLanesHost)
{
    HostRig rig(*m_Controller);
    EXPECT_TRUE(rig.host.keyPressed(juce::KeyPress(juce::KeyPress::leftKey), &rig.host));
    EXPECT_TRUE(rig.host.keyPressed(juce::KeyPress(juce::KeyPress::pageDownKey), &rig.host));
    // Both key codes arrive in the order they were pressed, although they were given to the
    // column's host.
    EXPECT_EQ(rig.lanesHost.keys, (std::vector<int>{juce::KeyPress::leftKey, juce::KeyPress::pageDownKey}));
}

TEST_F(HeaderHost, LosingTheFocusEndsAHeaderDragAsAfterThePress)
{
    // The window losing the focus reaches the host as a focus loss (called directly: the
    // display is shared, so the real focus is not ours to move). Three rows of 65: A, B, C.
    Named(m_Document, u"A");
    Named(m_Document, u"B");
    Named(m_Document, u"C");
    Flush();
    HostRig rig(*m_Controller);
    STimelineViewInfo& column = rig.host.GetPane();
    // Reads the order from the headers and not from the document, with nothing between the names:
    // three untouched rows give "ABC".
    const auto order = [&column] {
        std::string names;
        for (long i = 0; i < column.GetItemCount(); ++i)
            names += Utf8(column.GetHeader(i)->GetDisplayText());
        return names;
    };
    // Counted once before both cases and compared after each, so neither gesture may leave an undo
    // step.
    const long steps = UndoSteps();
    const auto left = juce::ModifierKeys::leftButtonModifier;
    // In the first case 36 is 6 px from the press, enough to start a reorder, and 130 is at the
    // gap below B, where a release would move A. In the second the press is on A's bottom line at
    // 64, and pulling it to 84 would leave the row taller than 65.
    const struct
    {
        const char* gesture;
        int pressY;
        std::vector<int> moves;
    } cases[] = {
        {"A carried to the gap between B and C", 30, {36, 130}},
        {"A's bottom line pulled 20 rows down", 64, {70, 84}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gesture);
        rig.host.mouseDown(MouseAt(rig.host, 60, c.pressY, left));
        for (int y : c.moves)
            rig.host.mouseDrag(MouseAt(rig.host, 60, y, left));
        // Makes sure that a drag is really live, as otherwise the checks after the focus loss
        // would pass without proving anything.
        ASSERT_TRUE(column.GetDrags().IsActive());
        rig.host.focusLost(juce::Component::focusChangedByMouseClick);
        EXPECT_FALSE(column.GetDrags().IsActive());
        EXPECT_EQ(column.GetMoveItem(), nullptr);
        EXPECT_TRUE(MarkOf(column).IsEmpty()) << "the mark goes";
        // The button may still be down when the focus goes, so more moves and a release can
        // follow. They must not revive the drag or complete it: the order, the height and the undo
        // count stay as they were.
        rig.host.mouseDrag(MouseAt(rig.host, 60, 150, left));
        rig.host.mouseUp(MouseAt(rig.host, 60, 150, left));
        EXPECT_EQ(order(), "ABC");
        EXPECT_EQ(column.GetHeader(0)->GetHeight(), 65);
        EXPECT_TRUE(column.GetHeader(0)->GetTrack()->IsSelected()) << "the press's selection stays";
        EXPECT_EQ(UndoSteps(), steps);
    }
}

TEST_F(HeaderHost, TheColumnOfAnExpandedGroupAndAnAudioTrack)
{
    ProgramLook look;
    std::shared_ptr<SSeqTrack> group = AddGroup(m_Document);
    // Set before the rig is built, so the column opens with five rows: the group, its three layers
    // and the audio track.
    static_cast<SViewExtras*>(group->CreateViewExtras())->SetShowSubItems(true);
    std::shared_ptr<SSeqTrack> dialogue = AddTrack(m_Document);
    dialogue->SetName(SString(u"Dialogue"));
    Place(*dialogue, 0.0);
    group->SetSelected(true);
    dialogue->SetEnabled(false);
    Flush();
    HostRig rig(*m_Controller);
    STimelineViewInfo& pane = rig.host.GetPane();
    // The loops below index rows 0 to 4, so a different count has to stop the test here.
    ASSERT_EQ(pane.GetItemCount(), 5);
    rig.host.AdjustTimelineWidthHeight(true);
    const juce::Image shot = Snapshot(rig.host);
    Save(shot, "header_column.png");

    // Pixels are read at x 4, inside the colour strip, 10 px below the top of each row. Rows 0 to
    // 3 must share the first track colour, which shows that the layers take the group's colour and
    // use up none of their own.
    const SColorMgr& palette = SColorMgr::Get();
    // The group's colour strip runs down through its layer rows; the audio row has the next colour.
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(shot.getPixelAt(4, static_cast<int>(pane.GetHeader(i)->GetTop() + 10)),
                  SDraw::JuceColor(palette.GetTrackColor(0)))
            << "row " << i;
    EXPECT_EQ(shot.getPixelAt(4, static_cast<int>(pane.GetHeader(4)->GetTop() + 10)),
              SDraw::JuceColor(palette.GetTrackColor(1)));
    // The selected group's background is marked, the others are plain.
    EXPECT_EQ(shot.getPixelAt(200, 5), SDraw::JuceColor(palette.m_HeaderBackgroundMarked));
    EXPECT_EQ(shot.getPixelAt(200, static_cast<int>(pane.GetHeader(4)->GetTop() + 5)),
              SDraw::JuceColor(palette.m_HeaderBackground));
    // Every row shows its three buttons, the group its expand button too.
    for (long i = 0; i < 5; ++i)
    {
        // The cast applies to the group and layer headers as well as to the audio row, so all five
        // are checked through the same three buttons.
        auto* header = dynamic_cast<STrackLabelItem*>(pane.GetHeader(i));
        for (SStandardButton* button : {&header->GetSoloButton(), &header->GetEnableButton(), &header->GetLockButton()})
        {
            EXPECT_TRUE(button->IsVisible());
            EXPECT_EQ(button->GetRect().Height(), 18);
            // Buttons are centred on their row with the half height rounded down: in a row 65 px
            // tall the centre is 32 px below the top.
            EXPECT_EQ(button->GetRect().CenterV(), header->GetTop() + header->GetHeight() / 2);
        }
    }
    EXPECT_TRUE(dynamic_cast<STrackLabelGroup*>(pane.GetHeader(0))->GetExpandButton().GetState());
    // The button's state is the reverse of the track's enabled flag: it is on because the track
    // was disabled above.
    EXPECT_TRUE(dynamic_cast<STrackLabelItem*>(pane.GetHeader(4))->GetEnableButton().GetState()) << "muted";
    // The name sits from x 142.
    EXPECT_GT(Drawn(shot, juce::Rectangle<int>(142, 30, 90, 20)), 0);
}
} // namespace
