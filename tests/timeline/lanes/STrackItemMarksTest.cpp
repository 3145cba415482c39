// The marks a lane edits with the mouse, through the real view and command controllers: the
// keyframes and slots of an assembled cue with timing control (a drag slides, a press without
// one clicks), the volume envelope's points (a double click adds one, a drag moves it between
// its neighbours and snaps to unity) and a group lane's mix strip (a region's end dragged
// within its element, the last region never, Ctrl+Shift cutting the element).

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/ControllerFixture.h"
#include "app/controllers/SQVRViewController.h"
#include "sequence/automation/SParam.h"
#include "sequence/cues/CueFixture.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixTrack.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/lanes/LaneFixture.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"
#include "timeline/lanes/STimelineViewElements.h"
#include "timeline/lanes/SAudioItem.h"
#include "timeline/lanes/STrackGroup.h"

namespace track_item_marks_test
{
/** What the cue's particle operations were asked to do, in order. */
std::vector<std::string>& Calls()
{
    // One list is shared by every Keyed in the program, since a copy made through MakeCopy must
    // record into the same place as its original. It outlives a test, so SetUp and the tests clear
    // it before they compare it.
    static std::vector<std::string> calls;
    return calls;
}

/**
    An assembled cue with timing control whose particles the test sets: a section keyframe at
    1 s into it with the given flag word, and a slot from 0 to 0.8 s that can be clicked.
*/
class Keyed : public SSeqElementSmart
{
public:
    // Timing control is switched on per element here. The lane side is switched on separately,
    // through the header's timing flag in MakeLane.
    explicit Keyed(std::uint32_t keyFlags) : m_KeyFlags(keyFlags) { SetTimingControlEnabled(true); }
    SElementPtr MakeCopy() const override
    {
        // The flag word goes through the constructor because the inherited Copy knows nothing of
        // m_KeyFlags. Without it a copy would generate a keyframe with other flags than its
        // original.
        auto copy = std::make_shared<Keyed>(m_KeyFlags);
        copy->Copy(*this);
        return copy;
    }
    void GenerateParticles() override
    {
        // Particle times count from the element's start: with the cue placed at 1 s, this keyframe
        // lies at 2 s on the timeline, x 200 at the fixture's scale.
        SParticle key(1.0, SParticle::eParticleSection);
        key.m_Flags = SBitFlags(m_KeyFlags);
        AddParticle(key);
        SParticle slot(0.0, SParticle::eParticleSlot);
        // This flag word lets the slot be clicked but not slid, whatever word the keyframe has.
        slot.m_Flags = SBitFlags(1);
        slot.m_ExtraTime = 0.8;
        AddParticle(slot);
    }
    bool SlideParticle(const SParticle& particle, const STime& t, const SBitFlags&) override
    {
        // The time is relative to the element and std::to_string prints six decimals. A release at
        // x 250 is 2.5 s on the timeline, less the cue's start at 1 s, so the entry ends in
        // "1.500000".
        Calls().push_back("slide " + std::to_string(particle.m_Type) + " to " + std::to_string(t.GetSeconds()));
        // The rename gives the operation a real change to the element. The keyframe test expects
        // one undo step for each recorded call.
        return SetName(SString(u"slid"));
    }
    bool ClickParticle(const SParticle& particle, const SBitFlags&) override
    {
        Calls().push_back("click " + std::to_string(particle.m_Type));
        return SetName(SString(u"clicked"));
    }

private:
    std::uint32_t m_KeyFlags;
};

// Plain int constants, so that they can be combined with | and stored in MouseStep::keys.
constexpr int kTrackItemMarksShift = juce::ModifierKeys::shiftModifier;
constexpr int kTrackItemMarksCtrl = juce::ModifierKeys::ctrlModifier;
constexpr int kTrackItemMarksLeft = juce::ModifierKeys::leftButtonModifier;

/** One toolkit mouse event: press, drag, release or double click at a point with modifier keys. */
struct MouseStep
{
    char kind;   // 'd' press, 'm' drag, 'u' release, '2' double click
    int x;
    int y;
    // Modifier keys only. Play adds the left button to each step itself.
    int keys = 0;
};

// Hosts a lane in a real pane and feeds it mouse events made by hand. A test calls MakeLane, adds
// elements or points, calls Flush, notes Undos() and then runs Play. At the fixture's scale x is
// 100 times the time in seconds, which is how the pixel positions in the case tables turn into
// expected times.
class LaneMarksTest : public ControllerTest
{
protected:
    static constexpr long kLaneHeight = 60;
    static constexpr long kGroupHeight = 100;

    void SetUp() override
    {
        ControllerTest::SetUp();
        // The list is static, so entries of the previous test would still be in it.
        Calls().clear();
        // Snapping is off unless a test asks for it, so a drag to x 260 means exactly 2.6 s.
        // Setting it here also undoes what an earlier test left in the preferences.
        SUserPrefs::Get()->SetAutoSnap(false);
        m_Controller.Initialize();
        m_View = m_Controller.GetViewController();
        m_Command = dynamic_cast<SQVRCommandController*>(m_Controller.GetCommandController());
        m_Pane.SetMaxRange(0.0, 600.0);
        // The scale is in seconds per pixel.
        m_Pane.SetScale(0.01);   // 100 px/s
        m_Pane.SetController(&m_Controller, m_View);
        // The width covers 14 s at this scale, so the longest element used, from 1 to 11 s, fits
        // with room beside it for presses that must miss it.
        m_Host.setSize(1400, 400);
        m_Host.addToDesktop(0);
        m_Host.setVisible(true);
        m_Cue.SetFileLength(40.0);
        // Layer numbers start at 1. The 40 s length is well above the 10 s elements cut from the
        // cue.
        for (long k = 1; k <= 3; ++k)
        {
            auto layer = std::make_shared<SSoundFile>();
            layer->SetLayerNumber(k);
            layer->SetFileLength(40.0);
            m_Cue.GetCreateFileVector().push_back(layer);
        }
        // The link is made in both directions: the blocking gets its sound file and the file gets
        // its blocking.
        m_Blocking.Cue()->SetSoundFile(&m_Cue, 3);
        m_Cue.SetBlocking(m_Blocking.Cue());
    }
    void TearDown() override
    {
        // The lane goes before the header, because it was given a raw pointer to that header in
        // MakeLane. The base class is torn down last, after everything built on top of it.
        m_Pane.RemoveAll();
        m_Host.removeFromDesktop();
        m_Header.reset();
        STrackGroup::StaticPurge();
        SImage::Destroy();
        ControllerTest::TearDown();
    }

    /** A fresh track with one lane of the kind; the header's timing flag as given. */
    template <typename Lane> Lane& MakeLane(bool timing, long height)
    {
        // The old lane must leave the pane before m_Header is replaced below, since it holds a raw
        // pointer to the old header. This is what lets a test call MakeLane once per case in a
        // loop.
        m_Pane.RemoveAll();
        m_Header = std::make_unique<lanes::TestHeader>();
        if constexpr (std::is_same_v<Lane, STrackGroup>)
        {
            // A group track of the cue with its layer tracks.
            m_Track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, &m_Cue);
            // The group track joins the project's root track before its layer tracks are created.
            m_Project.GetRootTrack()->AddChildTrack(m_Track, SSeqTrack::kAppend);
            m_Track->CreateLayerTracks();
        }
        else
            m_Track = AddTrack(m_Project);
        m_Header->track = m_Track;
        // The cast yields null if the track's volume is not an SParamTrack, and Volume()
        // dereferences the result without a check.
        m_Header->volume = std::dynamic_pointer_cast<SParamTrack>(m_Track->GetVolumeTrackSP());
        m_Header->timing = timing;
        m_Header->SetHeight(height);
        // The pane takes ownership and hands back a base pointer. The static_cast is valid because
        // the item was created as Lane on this very line.
        auto* lane = static_cast<Lane*>(m_Pane.AddItem(std::make_unique<Lane>()));
        // The lane gets its header and controller before InitializeItem, and the header already
        // has its height when ArrangeItems lays the lanes out.
        lane->SetHeader(m_Header.get());
        lane->SetProjectController(&m_Controller);
        m_Header->SetLaneItem(lane);
        m_Pane.InitializeItem(lane);
        m_Pane.ArrangeItems();
        // Building the track must not count as an edit, so each lane starts with an empty undo
        // list.
        m_Controller.GetUndoController().ClearUndos();
        // The pane owns the lane, so the reference must not be used after the next MakeLane or
        // RemoveAll.
        return *lane;
    }

    // Calls the host's mouse handlers directly, one per step, with a Flush after each so that the
    // next step meets the state the previous one left. Points are in the host's coordinates.
    void Play(const std::vector<MouseStep>& steps)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        // The press point lives for one call only. A list that starts with a drag or a release, as
        // after a press sent separately, reports the origin as its press point.
        juce::Point<float> down;
        for (const MouseStep& s : steps)
        {
            const juce::Point<float> at(static_cast<float>(s.x), static_cast<float>(s.y));
            if (s.kind == 'd' || s.kind == '2')
                down = at;
            // The toolkit's release carries the button that went up.
            const int buttons = kTrackItemMarksLeft;
            // The last two arguments are the click count and the dragged flag. The flag is set for
            // a move of a single pixel, so the 5 px a drag needs before it takes effect must come
            // from the code under test.
            const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at,
                                     juce::ModifierKeys(s.keys | buttons), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &m_Host,
                                     &m_Host, now, down, now, s.kind == '2' ? 2 : 1, at != down);
            if (s.kind == 'd')
                m_Host.mouseDown(e);
            else if (s.kind == 'm')
                m_Host.mouseDrag(e);
            else if (s.kind == 'u')
                m_Host.mouseUp(e);
            else
                m_Host.mouseDoubleClick(e);
            Flush();
        }
    }

    // Tests compare this with a count taken after their setup, because some setup calls, such as
    // AddVolumePoint, may add steps of their own.
    long Undos() { return m_Controller.GetUndoController().GetUndoCount(); }
    SParamTrack& Volume() { return *m_Header->volume; }
    /** The volume points as (time, gain), in order. */
    std::vector<std::pair<double, float>> VolumePoints()
    {
        std::vector<std::pair<double, float>> seen;
        // The static_cast relies on a volume track holding nothing but SParam points.
        for (const SParamPtr& p : Volume().GetParamList())
            seen.emplace_back(p->GetStart(false).GetSeconds(), static_cast<const SParam&>(*p).GetValue());
        return seen;
    }

    /** The three-layer cue of the assembled cues whose mixes are sized. */
    BlockingFixture m_Blocking{cues::SongCue()};
    // Members are destroyed in reverse order, so the cue and the project, to which others hold raw
    // pointers, are declared before the controller and the host.
    SSoundFile m_Cue;
    SDocumentData m_Project;
    SQVRProjectController m_Controller{&m_Project};
    SQVRViewController* m_View = nullptr;
    SQVRCommandController* m_Command = nullptr;
    /** The lanes host the toolkit's events go to, and its pane. */
    SJuceTimelineViewElements m_Host;
    // A reference into m_Host, so it has to be declared after it.
    STimelineViewElements& m_Pane = m_Host.GetPane();
    std::unique_ptr<lanes::TestHeader> m_Header;
    std::shared_ptr<SSeqTrack> m_Track;
};

// Each case gets its own lane and cue, so neither a selection nor an undo step carries over. The
// slide is recorded once, on release, with the last position, not for every drag event.
TEST_F(LaneMarksTest, KeyframesSlideWhenDraggedAndAreClickedOtherwise)
{
    // The cue spans 1 to 5 s (x 100 to 500); its keyframe sits at 2 s (x 200), its slot from
    // x 100 to 180. Rows are offsets from the lane's timing strip (k) or structure strip (s).
    struct Case
    {
        const char* what;
        // As the cases show, 1 allows a click, 8 allows a slide and 9 allows both.
        std::uint32_t keyFlags;
        std::vector<MouseStep> steps;
        char strip;   // 'k' timing strip, 's' structure strip
        std::vector<std::string> calls;
    };
    // Limits in cue time: a release at x 900 is 9 s, past the cue's end at 5 s, so the slide stops
    // at 5 - 1 = 4 s. A release at x 20 is 0.2 s, before the start at 1 s, so it stops at 0.
    // Moving 4 px still counts as a click and 5 px starts the slide.
    const Case cases[] = {
        {"pressed and released: a click", 9, {{'d', 200, 5}, {'u', 200, 5}}, 'k', {"click 2"}},
        {"dragged 4 px: still a click", 9, {{'d', 200, 5}, {'m', 204, 5}, {'u', 204, 5}}, 'k', {"click 2"}},
        {"dragged 5 px: a slide", 9, {{'d', 200, 5}, {'m', 205, 5}, {'m', 250, 5}, {'u', 250, 5}}, 'k',
         {"slide 2 to 1.500000"}},
        {"dragged past the end: stops there", 9, {{'d', 200, 5}, {'m', 205, 5}, {'m', 900, 5}, {'u', 900, 5}}, 'k',
         {"slide 2 to 4.000000"}},
        {"dragged before the start: stops there", 9, {{'d', 200, 5}, {'m', 195, 5}, {'m', 20, 5}, {'u', 20, 5}}, 'k',
         {"slide 2 to 0.000000"}},
        {"taken out of the band: returns, nothing slides", 9,
         {{'d', 200, 5}, {'m', 205, 5}, {'m', 250, 5}, {'m', 250, -200}, {'u', 250, -200}}, 'k', {}},
        {"only clickable: a drag still clicks", 1, {{'d', 200, 5}, {'m', 205, 5}, {'m', 250, 5}, {'u', 250, 5}}, 'k',
         {"click 2"}},
        {"only slidable: a press alone does nothing", 8, {{'d', 200, 5}, {'u', 200, 5}}, 'k', {}},
        {"beside the keyframe: nothing", 9, {{'d', 300, 5}, {'m', 350, 5}, {'u', 350, 5}}, 'k', {}},
        {"a slot is clicked in the structure strip", 9, {{'d', 150, 4}, {'u', 150, 4}}, 's', {"click 1"}},
        {"past the slot: nothing", 9, {{'d', 300, 4}, {'u', 300, 4}}, 's', {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Calls().clear();
        SAudioItem& lane = MakeLane<SAudioItem>(true, kLaneHeight);
        auto cue = std::make_shared<Keyed>(c.keyFlags);
        cue->SetDuration(4.0);
        m_Track->AddElement(cue, 1.0);
        Flush();
        ASSERT_TRUE(lane.AreSubItemsShown());
        const long keyRow = lane.GetTimingAreaRect().Top();
        // The structure strip lies below the timing strip. The two checks on the strip areas below
        // confirm that the rows used really fall inside them.
        const long slotRow = keyRow + 10;
        std::vector<MouseStep> steps = c.steps;
        for (MouseStep& s : steps)
            s.y += static_cast<int>(c.strip == 'k' ? keyRow : slotRow);
        ASSERT_TRUE(lane.IsPointInsideTimingPtArea(SPoint(200, keyRow + 5)));
        ASSERT_TRUE(lane.IsPointInsideStructurePtArea(SPoint(150, slotRow + 4)));
        // Taken after the cue is added, so that only the steps played are counted.
        const long before = Undos();
        Play(steps);
        EXPECT_EQ(Calls(), c.calls);
        // A case that records nothing must leave no undo step either, including the drag taken out
        // of the band.
        EXPECT_EQ(Undos() - before, static_cast<long>(c.calls.size()));
        // This holds for the misses too: x 300 is beside the keyframe and the slot but still
        // inside the cue, which spans x 100 to 500.
        EXPECT_TRUE(cue->IsSelected()) << "a press in the strips selects the element";
        EXPECT_FALSE(lane.IsSizingContents());
    }
}

TEST_F(LaneMarksTest, APressInTheStripsBesideEveryElementDeselects)
{
    SAudioItem& lane = MakeLane<SAudioItem>(true, kLaneHeight);
    auto cue = std::make_shared<Keyed>(9);
    cue->SetDuration(4.0);
    m_Track->AddElement(cue, 1.0);
    Flush();
    const int row = static_cast<int>(lane.GetTimingAreaRect().Top()) + 5;
    Play({{'d', 200, row}, {'u', 200, row}});
    ASSERT_TRUE(cue->IsSelected());
    // The first press landed on the keyframe and was recorded as a click, so the list is emptied
    // before the press that must record nothing.
    Calls().clear();
    // x 800 is 8 s, past the cue's end at 5 s. The 50 px drag shows that a press on nothing starts
    // no slide either.
    Play({{'d', 800, row}, {'m', 850, row}, {'u', 850, row}});
    EXPECT_FALSE(cue->IsSelected());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(LaneMarksTest, ARightPressInTheStripsSelectsAndHoldsNoParticle)
{
    SAudioItem& lane = MakeLane<SAudioItem>(true, kLaneHeight);
    auto cue = std::make_shared<Keyed>(9);
    cue->SetDuration(4.0);
    m_Track->AddElement(cue, 1.0);
    Flush();
    const int row = static_cast<int>(lane.GetTimingAreaRect().Top()) + 5;
    // Play presses with the left button in every step, so the right press is built by hand.
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    const auto press = [&](int x) {
        const juce::Point<float> at(static_cast<float>(x), static_cast<float>(row));
        const juce::Time now = juce::Time::getCurrentTime();
        m_Host.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, right, 1.0f, 0.0f, 0.0f,
                                          0.0f, 0.0f, &m_Host, &m_Host, now, at, now, 1, false));
        Flush();
    };
    // On the keyframe: the cue is selected, and a following drag and release slide nothing.
    press(200);
    EXPECT_TRUE(cue->IsSelected());
    // The drag ends 60 px from the press, far more than the 5 px a slide needs, so a held keyframe
    // would show up in Calls().
    Play({{'m', 260, row}, {'u', 260, row}});
    EXPECT_TRUE(Calls().empty());
    // Beside every element: all deselected.
    press(900);
    EXPECT_FALSE(cue->IsSelected());
}

TEST_F(LaneMarksTest, VolumePointsAreDraggedBetweenTheirNeighboursAndSnapToUnity)
{
    // Points at 0 s (0.25), 2 s (0.5) and 4 s (0.5): x 0, 200 and 400.
    struct Case
    {
        const char* what;
        bool autoSnap;
        double pressAt;        // the point pressed
        int toX;
        // Rows grow downwards, so a positive offset lies below unity, at a lower gain.
        int toRowFromUnity;   // the drag's row relative to the unity row; 999: out of the band
        int keys;
        double time;           // the pressed point afterwards
        float gain;            // < 0: the axis's gain of the row, not exactly 1.0
        long undoSteps;
    };
    // Shift reverses the auto-snap preference for unity: it switches the snap off when the
    // preference is on and on when it is off. The neighbours limit the time by one pixel, 0.01 s:
    // x 700 is held at 399, so 3.99 s, and x 0 is held at 1, so 0.01 s.
    const Case cases[] = {
        {"within 5 px of unity with auto-snap: exactly 1.0", true, 2.0, 260, 5, 0, 2.6, 1.0f, 1},
        {"within 5 px above unity too", true, 2.0, 260, -5, 0, 2.6, 1.0f, 1},
        {"shift turns the unity snap off", true, 2.0, 260, 5, kTrackItemMarksShift, 2.6, -1.0f, 1},
        {"without auto-snap no unity snap", false, 2.0, 260, 5, 0, 2.6, -1.0f, 1},
        {"without auto-snap shift snaps", false, 2.0, 260, 5, kTrackItemMarksShift, 2.6, 1.0f, 1},
        {"6 px from unity does not snap", true, 2.0, 260, 6, 0, 2.6, -1.0f, 1},
        {"stops a pixel before the next point", false, 2.0, 700, 20, 0, 3.99, -1.0f, 1},
        {"stops a pixel after the previous point", false, 2.0, 0, 20, 0, 0.01, -1.0f, 1},
        {"the point at 0 s keeps its time", false, 0.0, 150, 20, 0, 0.0, -1.0f, 1},
        {"out of the band it returns", false, 2.0, 260, 999, 0, 2.0, 0.5f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SUserPrefs::Get()->SetAutoSnap(c.autoSnap);
        SAudioItem& lane = MakeLane<SAudioItem>(false, kLaneHeight);
        for (const auto& [t, g] : {std::pair{0.0, 0.25f}, std::pair{2.0, 0.5f}, std::pair{4.0, 0.5f}})
            ASSERT_TRUE(m_View->AddVolumePoint(&Volume(), t, g));
        Flush();
        ASSERT_EQ(VolumePoints().size(), 3u);
        const float pressedGain = c.pressAt == 0.0 ? 0.25f : 0.5f;
        const int x0 = static_cast<int>(lane.GetPos(c.pressAt));
        const int y0 = static_cast<int>(lane.VolumeValueToV(pressedGain));
        const long unity = lane.VolumeValueToV(lane.GetUnityValue());
        // The marker value 999 becomes a row 150 px below the lane's bottom edge.
        const int y = c.toRowFromUnity == 999 ? static_cast<int>(lane.GetTop() + lane.GetHeight() + 150)
                                              : static_cast<int>(unity + c.toRowFromUnity);
        // Adding the three points went through the view controller, so the count is taken after
        // it.
        const long before = Undos();
        // Pressed 3 px off the point's centre: inside its square.
        Play({{'d', x0 + 3, y0 - 3}, {'m', c.toX, y, c.keys}, {'u', c.toX, y, c.keys}});
        EXPECT_EQ(Undos() - before, c.undoSteps);
        const auto points = VolumePoints();
        ASSERT_EQ(points.size(), 3u);
        // The index stays right after the drag, because a point cannot pass its neighbours.
        const auto& moved = c.pressAt == 0.0 ? points[0] : points[1];
        EXPECT_NEAR(moved.first, c.time, 1e-6);
        // Compared exactly: a snapped gain must be 1.0 itself, and a drag that returned must leave
        // 0.5 untouched.
        if (c.gain >= 0.0f)
            EXPECT_EQ(moved.second, c.gain);
        else
        {
            EXPECT_NE(moved.second, 1.0f);
            // Without a snap the gain is what the lane's axis gives for the pointer's row.
            EXPECT_FLOAT_EQ(moved.second, lane.VolumeVToValue(y));
        }
        EXPECT_TRUE(Volume().GetParamList()[c.pressAt == 0.0 ? 0 : 1]->IsSelected()) << "the press selects the point";
    }
}

TEST_F(LaneMarksTest, AKeyframeAVolumePointOrAMixEndHeldWhenTheRowsGoChangesNothing)
{
    // The document's rows go while the mark is dragged (as when the document closes): the drag
    // ends without its edit, no undo step is added and the release that follows does nothing.
    for (const char kind : {'k', 'v', 'm'})
    {
        SCOPED_TRACE(std::string(1, kind));
        const long before = Undos();
        if (kind == 'k')
        {
            Calls().clear();
            SAudioItem& lane = MakeLane<SAudioItem>(true, kLaneHeight);
            auto cue = std::make_shared<Keyed>(9);
            cue->SetDuration(4.0);
            m_Track->AddElement(cue, 1.0);
            Flush();
            const int y = static_cast<int>(lane.GetTimingAreaRect().Top()) + 5;
            // No release yet: the drag is past its threshold and the keyframe is still held when
            // the pane is emptied.
            Play({{'d', 200, y}, {'m', 205, y}, {'m', 250, y}});
            m_Pane.RemoveAll();
            Play({{'u', 250, y}});
            EXPECT_TRUE(Calls().empty()) << "neither slid nor clicked";
        }
        else if (kind == 'v')
        {
            SAudioItem& lane = MakeLane<SAudioItem>(false, kLaneHeight);
            ASSERT_TRUE(m_View->AddVolumePoint(&Volume(), 2.0, 0.5f));
            Flush();
            // The point added above may have its own undo step, so this case compares with a count
            // taken here. The mix case below does the same.
            const long points = Undos();
            const std::vector<std::pair<double, float>> held = VolumePoints();
            const int x0 = static_cast<int>(lane.GetPos(2.0));
            const int y0 = static_cast<int>(lane.VolumeValueToV(0.5f));
            Play({{'d', x0, y0}, {'m', x0 + 60, y0 + 10}});
            m_Pane.RemoveAll();
            Play({{'u', x0 + 60, y0 + 10}});
            // Emptying the pane leaves m_Header and its volume track alive, so the points can
            // still be read.
            EXPECT_EQ(VolumePoints(), held);
            EXPECT_EQ(Undos(), points);
            continue;
        }
        else
        {
            STrackGroup& lane = MakeLane<STrackGroup>(false, kGroupHeight);
            std::shared_ptr<SSeqElementSmart> cue = SSeqElementSmart::Make(10.0, &m_Cue, true);
            m_Track->AddElement(cue, 1.0);
            Flush();
            SMixTrack* mixes = cue->GetMixTrackAsMix();
            ASSERT_TRUE(mixes->AddParam(4.0, 1UL, true));
            Flush();
            const long mixesAdded = Undos();
            const int y = static_cast<int>(lane.MixRangeToMargin(cue->GetRange()).Top()) + 8;
            // The press is 3 px before the first region's end at x 500. Had the edit gone through,
            // that end would be at 7 s instead of 5 s.
            Play({{'d', 497, y}, {'m', 503, y}, {'m', 700, y}});
            m_Pane.RemoveAll();
            Play({{'u', 700, y}});
            EXPECT_NEAR(mixes->GetParam(0UL)->GetEnd(false).GetSeconds(), 5.0, 1e-6);
            EXPECT_EQ(Undos(), mixesAdded);
            continue;
        }
        EXPECT_EQ(Undos(), before);
        EXPECT_FALSE(m_Pane.GetDrags().IsActive());
    }
}

TEST_F(LaneMarksTest, ADoubleClickAddsAVolumePointOutsideTheStrips)
{
    struct Case
    {
        const char* what;
        char where;   // 'e' element area, 't' timing strip, 's' structure strip
        bool locked;
        size_t added;
    };
    const Case cases[] = {
        {"in the element area", 'e', false, 1},
        {"in the timing strip", 't', false, 0},
        {"in the structure strip", 's', false, 0},
        {"on a locked track", 'e', true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SAudioItem& lane = MakeLane<SAudioItem>(true, kLaneHeight);
        auto cue = std::make_shared<Keyed>(9);
        cue->SetDuration(4.0);
        m_Track->AddElement(cue, 1.0);
        Flush();
        // Locked after the cue is in place, so the lock bears on the double click alone.
        m_Track->SetLocked(c.locked);
        const size_t before = Volume().GetParamList().size();
        const long strip = lane.GetTimingAreaRect().Top();
        // The structure strip starts 10 px below the top of the timing strip, so 16 px down is
        // inside it.
        const int y = static_cast<int>(c.where == 'e' ? lane.GetTop() + 20 : c.where == 't' ? strip + 5 : strip + 16);
        Play({{'2', 300, y}});
        ASSERT_EQ(Volume().GetParamList().size(), before + c.added);
        if (c.added == 1)
        {
            // x 300 is 3 s. The point is looked up by that time, which checks its position along
            // with its existence.
            const SParamPtr point = Volume().GetParam(STime(3.0), SParamTrackBase::eParamAt, false);
            ASSERT_NE(point, nullptr);
            EXPECT_FLOAT_EQ(static_cast<const SParam&>(*point).GetValue(), lane.VolumeVToValue(y));
            EXPECT_TRUE(cue->IsSelected()) << "the element under the point is selected";
        }
    }
}

TEST_F(LaneMarksTest, AMixRegionsEndIsDraggedWithinItsElement)
{
    // The cue spans 1 to 11 s (x 100 to 1100) with mixes from 1 s and 5 s: regions x 100 to
    // 500 and 500 to 1100, the second the last.
    struct Case
    {
        const char* what;
        std::vector<MouseStep> steps;   // rows are offsets from the mix strip's top
        double firstEnd;
        double lastEnd;
        long undoSteps;
    };
    // The press must fall within the last 4 px of the region: 497 arms the sizing and 495 does
    // not. From 497, a drag to 501 is 4 px and changes nothing. Dragging to x 20 does not shrink
    // the region to nothing: the end stays at 5 s without an undo step. In the Ctrl case the key
    // is up at the release and the edit still goes through.
    const Case cases[] = {
        {"the last 4 px arm the sizing", {{'d', 497, 8}, {'m', 503, 8}, {'m', 700, 8}, {'u', 700, 8}}, 7.0, 11.0, 1},
        {"4 px of drag do nothing", {{'d', 497, 8}, {'m', 500, 8}, {'m', 501, 8}, {'u', 501, 8}}, 5.0, 11.0, 0},
        {"it stops at the element's end", {{'d', 497, 8}, {'m', 503, 8}, {'m', 1300, 8}, {'u', 1300, 8}}, 11.0, 11.0, 1},
        {"it stops at its own start", {{'d', 497, 8}, {'m', 490, 8}, {'m', 20, 8}, {'u', 20, 8}}, 5.0, 11.0, 0},
        {"5 px before the end does not arm", {{'d', 495, 8}, {'m', 490, 8}, {'m', 700, 8}, {'u', 700, 8}}, 5.0, 11.0, 0},
        {"the last region is never sized", {{'d', 1097, 8}, {'m', 1090, 8}, {'m', 900, 8}, {'u', 900, 8}}, 5.0, 11.0, 0},
        {"Ctrl sizes too", {{'d', 497, 8, kTrackItemMarksCtrl}, {'m', 503, 8, kTrackItemMarksCtrl}, {'m', 600, 8, kTrackItemMarksCtrl}, {'u', 600, 8}}, 6.0, 11.0, 1},
        {"out of the band it returns", {{'d', 497, 8}, {'m', 503, 8}, {'m', 600, 8}, {'m', 600, 300}, {'u', 600, 300}},
         5.0, 11.0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        STrackGroup& lane = MakeLane<STrackGroup>(false, kGroupHeight);
        std::shared_ptr<SSeqElementSmart> cue = SSeqElementSmart::Make(10.0, &m_Cue, true);
        m_Track->AddElement(cue, 1.0);
        Flush();
        SMixTrack* mixes = cue->GetMixTrackAsMix();
        ASSERT_NE(mixes, nullptr);
        // The time is relative to the element: 4 s into a cue that starts at 1 s puts the boundary
        // at 5 s, as checked below.
        ASSERT_TRUE(mixes->AddParam(4.0, 1UL, true));
        Flush();
        ASSERT_EQ(mixes->GetNumParams(), 2u);
        ASSERT_NEAR(mixes->GetParam(0UL)->GetEnd(false).GetSeconds(), 5.0, 1e-6);
        const long top = lane.MixRangeToMargin(cue->GetRange()).Top();
        std::vector<MouseStep> steps = c.steps;
        for (MouseStep& s : steps)
            s.y += static_cast<int>(top);
        const long before = Undos();
        Play(steps);
        EXPECT_EQ(Undos() - before, c.undoSteps);
        EXPECT_NEAR(mixes->GetParam(0UL)->GetEnd(false).GetSeconds(), c.firstEnd, 1e-6);
        // The index comes from the current count, so the check holds whether or not the second mix
        // remains once the first has reached the element's end.
        EXPECT_NEAR(mixes->GetParam(mixes->GetNumParams() - 1)->GetEnd(false).GetSeconds(), c.lastEnd, 1e-6);
        // Sizing a mix, with Ctrl or without, must not cut the element in two.
        EXPECT_EQ(m_Track->GetElementList().size(), 1u);
    }
}

TEST_F(LaneMarksTest, MixStripPressesSelectCutOrAddNothing)
{
    STrackGroup& lane = MakeLane<STrackGroup>(false, kGroupHeight);
    std::shared_ptr<SSeqElementSmart> cue = SSeqElementSmart::Make(10.0, &m_Cue, true);
    m_Track->AddElement(cue, 1.0);
    Flush();
    SMixTrack* mixes = cue->GetMixTrackAsMix();
    ASSERT_TRUE(mixes->AddParam(4.0, 1UL, true));
    Flush();
    const int y = static_cast<int>(lane.MixRangeToMargin(cue->GetRange()).Top()) + 8;

    // A plain press selects the mix under it and sizes nothing.
    Play({{'d', 700, y}, {'m', 750, y}, {'u', 750, y}});
    EXPECT_TRUE(mixes->GetParam(1UL)->IsSelected());
    EXPECT_FALSE(mixes->GetParam(0UL)->IsSelected());
    EXPECT_NEAR(mixes->GetParam(0UL)->GetEnd(false).GetSeconds(), 5.0, 1e-6);

    // A double click there adds no volume point.
    const size_t points = Volume().GetParamList().size();
    Play({{'2', 300, y}});
    EXPECT_EQ(Volume().GetParamList().size(), points);

    // A press beside every element deselects the mixes.
    Play({{'d', 1250, y}, {'u', 1250, y}});
    EXPECT_FALSE(mixes->GetParam(1UL)->IsSelected());

}

TEST_F(LaneMarksTest, CtrlShiftInTheMixStripCutsTheElement)
{
    // A 1 s clip from 1 s (x 100 to 200) on the group lane; cut at x 150.
    STrackGroup& lane = MakeLane<STrackGroup>(false, kGroupHeight);
    const std::shared_ptr<Piece> clip = Place(*m_Track, 1.0);
    Flush();
    const int y = static_cast<int>(lane.MixRangeToMargin(clip->GetRange()).Top()) + 8;
    // The row is derived from the clip's range, so this confirms that the press reaches the mix
    // strip and not the element area.
    ASSERT_TRUE(lane.IsPointInsideMixArea(SPoint(150, y)));
    const long before = Undos();
    Play({{'d', 150, y, kTrackItemMarksCtrl | kTrackItemMarksShift}, {'u', 150, y, kTrackItemMarksCtrl | kTrackItemMarksShift}});
    // The cut leaves two elements but is a single undo step.
    EXPECT_EQ(Undos() - before, 1);
    ASSERT_EQ(m_Track->GetElementList().size(), 2u);
    // The left part comes first in the list and ends at the cut: x 150 is 1.5 s.
    EXPECT_NEAR(m_Track->GetElementList().front()->GetEnd().GetSeconds(), 1.5, 1e-6);
    // Beside the clip nothing is cut.
    Play({{'d', 600, y, kTrackItemMarksCtrl | kTrackItemMarksShift}, {'u', 600, y, kTrackItemMarksCtrl | kTrackItemMarksShift}});
    EXPECT_EQ(m_Track->GetElementList().size(), 2u);
}
} // namespace

namespace track_item_marks_test
{
TEST_F(LaneMarksTest, ANarrowMixRegionIsNeverSizedAndShowsTheArrow)
{
    // Three mixes at 20 px/s; the middle one's region is narrower than 16 px.
    STrackGroup& lane = MakeLane<STrackGroup>(false, kGroupHeight);
    // At 0.05 s per pixel x is 20 times the time, so the positions below are asked of the lane.
    m_Pane.SetScale(0.05);
    std::shared_ptr<SSeqElementSmart> cue = SSeqElementSmart::Make(10.0, &m_Cue, true);
    m_Track->AddElement(cue, 1.0);
    Flush();
    SMixTrack* mixes = cue->GetMixTrackAsMix();
    ASSERT_TRUE(mixes->AddParam(4.0, 1UL, true));
    ASSERT_TRUE(mixes->AddParam(4.1, 2UL, true));
    Flush();
    ASSERT_EQ(mixes->GetNumParams(), 3u);
    // The end is read back from the track and not worked out from the times passed to AddParam.
    const STime narrowEnd = mixes->GetParam(1UL)->GetEnd(false);
    const int firstEnd = static_cast<int>(lane.GetPos(mixes->GetParam(0UL)->GetEnd(false)));
    const int secondEnd = static_cast<int>(lane.GetPos(narrowEnd));
    const int lastEnd = static_cast<int>(lane.GetPos(cue->GetEnd()));
    ASSERT_LT(secondEnd - firstEnd, STrackGroup::kMinSizableMix);
    // The region must be wider than the 4 px that arm a sizing. The press then falls inside it,
    // and its small width is the only reason why nothing is sized.
    ASSERT_GT(secondEnd - firstEnd, 4);
    const int y = static_cast<int>(lane.MixRangeToMargin(cue->GetRange()).Top()) + 8;

    const long before = Undos();
    // The press is 2 px before the end and the drag goes 42 px, which would size a region that is
    // wide enough.
    Play({{'d', secondEnd - 2, y}, {'m', secondEnd + 5, y}, {'m', secondEnd + 40, y}, {'u', secondEnd + 40, y}});
    EXPECT_EQ(Undos() - before, 0);
    EXPECT_EQ(mixes->GetParam(1UL)->GetEnd(false), narrowEnd);

    using Cursor = juce::MouseCursor;
    const struct
    {
        int x;
        Cursor::StandardCursorType cursor;
    } cases[] = {
        {firstEnd - 3, Cursor::LeftRightResizeCursor},   // 3 px before a region's end that is not the last
        {firstEnd - 1, Cursor::LeftRightResizeCursor},
        {firstEnd - 5, Cursor::NormalCursor},            // 5 px before it
        {secondEnd - 2, Cursor::NormalCursor},           // the narrow region's end
        {lastEnd - 3, Cursor::NormalCursor},             // the last region's end
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        // The crosshair is none of the expected cursors, so a pass proves that AdjustCursor set
        // the cursor in this case and that it was not left from the one before.
        m_Host.setMouseCursor(Cursor(Cursor::CrosshairCursor));
        // The result is true for the normal arrow as well, so it does not tell whether a region
        // can be sized.
        EXPECT_TRUE(lane.AdjustCursor(SPoint(c.x, y)));
        EXPECT_TRUE(m_Host.getMouseCursor() == Cursor(c.cursor));
    }
}
} // namespace
