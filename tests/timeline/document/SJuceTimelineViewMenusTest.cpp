// The document tab's right-click menus over a real document: the items' states (Unlock Track,
// the Mute tick), the sub-menus present while empty, Insert Hit File by selection, the prompts,
// the menus' own commands at the place right-clicked or on the selection, and real popup menus
// shown, answered, dismissed and pictured.

#include "timeline/document/TabCommandsFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/controllers/SQVRViewController.h"
#include "foundation/system/SLocation.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/lanes/STrackItem.h"
#include "timeline/titles/SElementsMarkersItem.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "support/AudioFixture.h"
#include "support/Screenshot.h"
#include "ui/dialogs/SJuceAskStringDlg.h"

namespace
{
// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace juce_timeline_view_menus_test
{
using namespace tabcommands;
using M = STimelineMenuModel;
using T = STimelineCommandTable;

class TabMenus : public TabTest
{
public:
    void TearDown() override
    {
        SJuceAskStringDlg::SetAnswerer(nullptr);
        TabTest::TearDown();
        SLocation::Destroy();
    }

    /** Two sets of short hits in the hit-files folder: Booms (Boom, Thud) and Whooshes (Whoosh). */
    void InstallHits()
    {
        m_Environment.Set("TW_COMMON_FOLDER", m_Tree.Folder("common"));
        SLocation::Destroy();
        SLocation::Get()->SetToDefaultFolder(eHitSoundFilesFolder);
        for (const auto& [path, seconds] : {std::pair<std::string, double>{"Booms/Boom [400].wav", 1.0},
                                            {"Booms/Thud [100].wav", 1.0},
                                            {"Whooshes/Whoosh [1500].wav", 2.0}})
        {
            const std::string file = m_Tree.Path("common/Sound Files Hits/" + path);
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            ASSERT_TRUE(WriteAudioFile(file, AudioFileKind::Wav, 48000.0, 2, static_cast<long>(48000 * seconds),
                                       SineSignal(48000.0, 330.0)));
        }
    }

    /** The element of the name on any group or audio track, or null. */
    SElementPtr Named(const char* name)
    {
        SSeqTrack::TrackList tracks;
        Project().GetTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio),
                            SSeqTrackBase::eTrackSearchAny);
        for (const auto& track : tracks)
            if (auto* edit = dynamic_cast<SSeqTrack*>(track.get()))
                for (const SElementPtr& element : edit->GetElementList())
                    if (Utf8(element->GetName(false)) == name)
                        return element;
        return nullptr;
    }

    M::ItemState Item(int menu, juce::CommandID command) { return Tab().GetMenus().GetMenuState(menu).items.at(command); }

    /** The markers of the document by their times, in order. */
    std::vector<double> MarkerTimes()
    {
        std::vector<double> times;
        if (const SSeqTrackEdit* markers = Project().GetMasterMarkerTrack())
            for (const SElementPtr& marker : markers->GetElementList())
                times.push_back(marker->GetStart().GetSeconds());
        return times;
    }

    /** The document's marker lane, which the tab's own fixture took away with the other tracks. */
    void AddMarkerTrack()
    {
        if (Project().GetMasterMarkerTrack() == nullptr)
            Project().GetRootTrack()->CreateChildTrack(SSeqTrackBase::eTrackClassEdit, SSeqTrackBase::eUsageMarkers,
                                                       SSeqTrack::kAppend);
        Flush();
        ASSERT_NE(Project().GetMasterMarkerTrack(), nullptr);
    }

    /** How many of track A's volume points lie within 50 ms of the time. */
    size_t VolumePointsOfANear(double seconds)
    {
        size_t near = 0;
        for (const double t : VolumeTimesOfA())
            near += std::abs(t - seconds) < 0.05 ? 1 : 0;
        return near;
    }

    /** The volume points of track A by their times, in order. */
    std::vector<double> VolumeTimesOfA()
    {
        std::vector<double> times;
        if (SParamTrack* volume = TrackNamed(u"A")->GetVolumeTrack())
            for (const SParamPtr& point : volume->GetParamList())
                times.push_back(point->GetStart(false).GetSeconds());
        return times;
    }
};

/** Runs the message loop until the condition holds; false when it did not within 60 s. */
bool JuceTimelineViewMenusPumpUntil(const std::function<bool()>& condition)
{
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 60000;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

/** Ends the menu a right-click asks for with the id once it shows (a press opens it a moment later). */
class JuceTimelineViewMenusAnswerer : private juce::Timer
{
public:
    explicit JuceTimelineViewMenusAnswerer(int id) : m_Id(id) { startTimer(5); }
    ~JuceTimelineViewMenusAnswerer() override { stopTimer(); }
    bool Answered() const { return m_bAnswered; }

private:
    void timerCallback() override
    {
        juce::Component* menu = juce::Component::getCurrentlyModalComponent();
        if (menu == nullptr)
            return;
        stopTimer();
        m_bAnswered = true;
        menu->exitModalState(m_Id);
    }

    const int m_Id;
    bool m_bAnswered = false;
};

TEST_F(TabMenus, TheLockItemReadsUnlockWhileASelectedTrackIsLocked)
{
    SelectClipA();
    EXPECT_EQ(Item(M::kMenuTrackHeader, T::kLockOrUnlockTrack).text, "Lock Track");
    Cmd().SetTrackLocked(Project().FindTrack(static_cast<unsigned long>(Project().FindTrackIndex(a))), true);
    Flush();
    const M::ItemState locked = Item(M::kMenuTrackHeader, T::kLockOrUnlockTrack);
    EXPECT_EQ(locked.text, "Unlock Track");
    EXPECT_FALSE(locked.ticked);
    const std::vector<M::Entry> menu = M::Build(M::kMenuTrackHeader, Tab().GetMenus().GetMenuState(M::kMenuTrackHeader));
    EXPECT_EQ(menu.back().text, "Unlock Track");
}

TEST_F(TabMenus, TheInsertSubMenusArePresentAndEmptyWithNothingToOffer)
{
    const std::vector<M::Entry> menu = M::Build(M::kMenuLaneEmpty, Tab().GetMenus().GetMenuState(M::kMenuLaneEmpty));
    ASSERT_EQ(menu.size(), 7u);
    EXPECT_EQ(menu[5].text, "Insert Open File");
    EXPECT_TRUE(menu[5].children.empty());
    EXPECT_EQ(menu[6].text, "Insert Hit File");
    EXPECT_TRUE(menu[6].children.empty());
    EXPECT_TRUE(menu[6].enabled) << "nothing selected";
}

TEST_F(TabMenus, InsertHitFileGoesByTheSelection)
{
    InstallHits();
    const M::State state = Tab().GetMenus().GetMenuState(M::kMenuLaneEmpty);
    ASSERT_EQ(state.hitSets.size(), 2u);
    EXPECT_EQ(state.hitSets[0].name, "Booms");
    EXPECT_EQ(state.hitSets[1].files.size(), 1u);
    const int whoosh = 100 * 1 + 0;

    // Two selected: disabled, and choosing does nothing.
    Cmd().SelectElement(clipA, true);
    Cmd().AddToSelectionElement(clipB, true);
    Flush();
    EXPECT_FALSE(Tab().GetMenus().EnableAddHitFile());
    const long before = UndoSteps();
    Tab().GetMenus().RespondToAddHitFile(whoosh);
    Flush();
    EXPECT_EQ(UndoSteps(), before);

    // One plain clip selected: disabled.
    Cmd().SelectElement(clipA, true);
    Flush();
    EXPECT_FALSE(Tab().GetMenus().EnableAddHitFile());

    // None selected: enabled, the choice goes to the lanes at the last click point.
    Cmd().DeselectAllElements();
    Flush();
    EXPECT_TRUE(Tab().GetMenus().EnableAddHitFile());

    // The one hit selected: its file is replaced, its anchor kept.
    ASSERT_TRUE(Cmd().PlayheadLocateAbsolute(STime(6.0), true, false));
    ASSERT_TRUE(Cmd().AddHitFileAtPlayhead());
    Flush();
    const SElementPtr hit = Named("Boom");
    ASSERT_NE(hit, nullptr) << "the hit at the playhead";
    const double anchor = hit->GetStart().GetSeconds() + 0.4;
    EXPECT_NEAR(anchor, 6.0, 0.05);
    Cmd().SelectElement(hit, true);
    Flush();
    EXPECT_TRUE(Tab().GetMenus().EnableAddHitFile());
    Tab().GetMenus().RespondToAddHitFile(whoosh);
    Flush();
    const SElementPtr replaced = Named("Whoosh");
    ASSERT_NE(replaced, nullptr) << "the hit replaced";
    EXPECT_EQ(Named("Boom"), nullptr);
    EXPECT_NEAR(replaced->GetStart().GetSeconds() + 1.5, anchor, 0.05);

    // Ids outside the lists do nothing.
    const long steps = UndoSteps();
    for (const int outside : {2 * 100, 100 + 5, 99})
        Tab().GetMenus().RespondToAddHitFile(outside);
    Flush();
    EXPECT_EQ(UndoSteps(), steps);
}

TEST_F(TabMenus, ThePromptsRenameOrChangeNothingWhenCancelled)
{
    SelectClipA();
    std::string offered;
    SJuceTimelineView::SetRenameTrackPrompt([&](juce::String& name) {
        offered = name.toStdString();
        name = "Strings";
        return true;
    });
    Tab().GetMenus().RespondToContextMenu(T::kRenameTrack);
    Flush();
    EXPECT_EQ(offered, "A");
    EXPECT_EQ(CommandTest::Rows(Project()), "Strings|B");
    SJuceTimelineView::SetRenameTrackPrompt([](juce::String& name) { return name = "Lost", false; });
    Tab().GetMenus().RespondToContextMenu(T::kRenameTrack);
    Flush();
    EXPECT_EQ(CommandTest::Rows(Project()), "Strings|B");
}

TEST_F(TabMenus, TheMenusOwnCommandsActOnTheSelection)
{
    struct Case
    {
        const char* name;
        std::function<void(TabMenus&)> before;
        juce::CommandID command;
        std::function<void(TabMenus&)> check;
    };
    const std::vector<Case> cases = {
        {"Remove Marker removes the selected marker",
         [](TabMenus& t) {
             t.AddMarkerTrack();
             ASSERT_TRUE(t.Cmd().PlayheadLocateAbsolute(STime(2.0), true, false));
             ASSERT_TRUE(t.Cmd().AddMarkerAtPlayhead(SElementMarker::eMarkerPlain));
             t.Flush();
             ASSERT_EQ(t.MarkerTimes().size(), 1u);
             t.Cmd().SelectMarker(t.Project().GetMasterMarkerTrack()->GetElementList().front(), true);
         },
         T::kRemoveMarker, [](TabMenus& t) { EXPECT_TRUE(t.MarkerTimes().empty()); }},
        {"Remove Volume Point removes the selected point",
         [](TabMenus& t) {
             ASSERT_TRUE(t.Controller().GetViewController()->AddVolumePoint(t.TrackNamed(u"A")->GetVolumeTrack(),
                                                                            STime(2.0), 0.5f));
             t.Flush();
             ASSERT_EQ(t.VolumePointsOfANear(2.0), 1u);
         },
         T::kRemoveVolumePoint, [](TabMenus& t) { EXPECT_EQ(t.VolumePointsOfANear(2.0), 0u); }},
        {"Lock Track locks the selected track", [](TabMenus& t) { t.SelectClipA(); }, T::kLockOrUnlockTrack,
         [](TabMenus& t) { EXPECT_EQ(t.Cmd().GetTracksLockState(), 2); }},
        {"Unlock Track unlocks it again",
         [](TabMenus& t) {
             t.SelectClipA();
             t.Tab().GetMenus().RespondToContextMenu(T::kLockOrUnlockTrack);
             t.Flush();
             ASSERT_EQ(t.Item(M::kMenuTrackHeader, T::kLockOrUnlockTrack).text, "Unlock Track");
         },
         T::kLockOrUnlockTrack, [](TabMenus& t) { EXPECT_EQ(t.Cmd().GetTracksLockState(), 0); }},
    };
    for (const Case& c : cases)
    {
        if (&c != &cases.front())
        {
            TearDown(); // a fresh document for each row
            SetUp();
        }
        c.before(*this);
        Flush();
        ASSERT_TRUE(Item(M::kMenuTrackHeader, T::kAddTrack).enabled);
        EXPECT_TRUE(Tab().GetMenus().GetMenuItem(c.command).enabled) << c.name;
        const long steps = UndoSteps();
        Tab().GetMenus().RespondToContextMenu(c.command);
        Flush();
        c.check(*this);
        EXPECT_EQ(UndoSteps(), steps + 1) << c.name << ": one step";
    }
}

// A right-click on the marker lane and on a track lane, then the menu's item: the marker and
// the volume point go where the mouse was, not to the playhead.
TEST_F(TabMenus, AddMarkerAndAddVolumePointActWhereTheRightClickWas)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    AddMarkerTrack();
    ASSERT_NEAR(Cmd().GetPlayheadTime().GetSeconds(), 0.0, 1e-9);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    const double clicked = 3.0;

    SJuceTimelineViewElementsTitle& ruler = Tab().GetRulerHost();
    const SElementsMarkersItem* lane = ruler.GetPane().GetMarkersItem();
    ASSERT_NE(lane, nullptr);
    const juce::Point<int> onMarkers(static_cast<int>(ruler.GetPane().TimeToPos(STime(clicked))),
                                     static_cast<int>(lane->GetTop() + lane->GetHeight() / 2));
    {
        const JuceTimelineViewMenusAnswerer answer(T::kAddMarkerAtClick);
        ruler.mouseDown(MouseAt(ruler, onMarkers, right));
        ruler.mouseUp(MouseAt(ruler, onMarkers, juce::ModifierKeys()));
        ASSERT_TRUE(JuceTimelineViewMenusPumpUntil([&] { return answer.Answered() && !ruler.IsContextMenuPending(); }));
        Flush();
    }
    const std::vector<double> markers = MarkerTimes();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_NEAR(markers[0], clicked, 0.05) << "at the right-click, not at the playhead";

    SJuceTimelineViewElements& lanes = Tab().GetLanesHost();
    const size_t pointsAtStart = VolumePointsOfANear(0.0);
    Cmd().DeselectAllElements();
    Flush();
    const STimelineItem* laneOfA = nullptr;
    for (long i = 0; i < lanes.GetPane().GetItemCount(); ++i)
        if (const auto* item = dynamic_cast<const STrackItem*>(lanes.GetPane().GetItemFromPos(i));
            item != nullptr && item->GetTrack().get() == TrackNamed(u"A"))
            laneOfA = item;
    ASSERT_NE(laneOfA, nullptr);
    const juce::Point<int> onA(static_cast<int>(lanes.GetPane().TimeToPos(STime(clicked))),
                               static_cast<int>(laneOfA->GetTop() + laneOfA->GetHeight() / 2));
    {
        const JuceTimelineViewMenusAnswerer answer(T::kAddVolumePointAtClick);
        lanes.mouseDown(MouseAt(lanes, onA, right));
        lanes.mouseUp(MouseAt(lanes, onA, juce::ModifierKeys()));
        ASSERT_TRUE(JuceTimelineViewMenusPumpUntil([&] { return answer.Answered() && !lanes.IsContextMenuPending(); }));
        Flush();
    }
    EXPECT_EQ(VolumePointsOfANear(clicked), 1u) << "at the right-click";
    EXPECT_EQ(VolumePointsOfANear(0.0), pointsAtStart) << "none at the playhead";
}

// The menu's loop delivers a close of the document (as a host's send or a quit request would)
// and then the user's choice: the closed tab is never read again (ASan sees any read).
TEST_F(TabMenus, ATabClosedWhileItsMenuIsUpActsOnNothingAfterwards)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    SelectClipA();
    SJuceTimelineView* const tab = m_Tab.get();
    bool closed = false;
    juce::MessageManager::callAsync([this, &closed] {
        juce::Component* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE(menu, nullptr) << "no menu is showing";
        const juce::Component::SafePointer<juce::Component> stillUp(menu);
        m_Tab->PreDestroy();
        m_Tab.reset();
        closed = true;
        if (stillUp != nullptr)
            stillUp->exitModalState(T::kDelete);
    });
    EXPECT_EQ(tab->GetMenus().ShowContextMenu(M::kMenuElement, {}), 0) << "nothing was acted on";
    EXPECT_TRUE(closed);
    Flush();
}

TEST_F(TabMenus, RealMenusAreAnsweredDismissedAndPictured)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    const ProgramLook look;
    SelectClipA();

    // Dismissed: nothing happens.
    const long steps = UndoSteps();
    AnswerNextMenu(0);
    EXPECT_EQ(Tab().GetMenus().ShowContextMenu(M::kMenuElement, {}), 0);
    Flush();
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_EQ(TrackNamed(u"A")->GetNumElements(), 1u);

    // Menu 9 pictured, then Delete chosen.
    juce::Image picture;
    AnswerNextMenu(T::kDelete, [&picture](juce::Component& menu) {
        picture = menu.createComponentSnapshot(menu.getLocalBounds());
    });
    EXPECT_EQ(Tab().GetMenus().ShowContextMenu(M::kMenuElement, {}), T::kDelete);
    Flush();
    EXPECT_EQ(TrackNamed(u"A")->GetNumElements(), 0u);
    EXPECT_EQ(UndoSteps(), steps + 1);
    ASSERT_TRUE(picture.isValid());
    Save(picture, "context-menu-9.png");
    EXPECT_GT(picture.getHeight(), 300) << "menu 9 has 19 items and 8 separators";

    // The header column's request: Add Track from menu 1.
    AnswerNextMenu(T::kAddTrack);
    static_cast<STimelineContextMenus&>(Tab().GetMenus()).ShowContextMenu(M::kMenuBelowHeaders,
                                                              MouseAt(Tab().GetHeaderHost(), {10, 300}));
    Flush();
    const std::string rows = CommandTest::Rows(Project());
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '|'), 2) << rows;
}
} // namespace

} // namespace juce_timeline_view_menus_test
