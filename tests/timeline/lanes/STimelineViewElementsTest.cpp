// The lanes pane of a document with its header column: drags from other windows (the payload
// set up by kind, the preview below the lowest lane, the drop as one undoable insertion and
// its result in the model), the rubber band, the context-menu type of a right click and the
// insertion at a clicked point.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/windows/SDragDropContainer.h"
#include "app/snap/SSnapMgr.h"
#include "foundation/system/SLocation.h"
#include "library/records/SCueInfo.h"
#include "support/AudioFixture.h"
#include "timeline/gestures/SRubberBandDrag.h"
#include "timeline/headers/HeaderFixture.h"
#include "timeline/lanes/SAudioItem.h"
#include "timeline/lanes/STrackItem.h"

namespace
{
using headers::HeaderTest;

/** Every element of the document's audio and group tracks (their layers too), as "track@start". */
std::string Placed(SProjectData& project)
{
    std::vector<std::string> seen;
    const std::function<void(const SSeqTrack&)> walk = [&](const SSeqTrack& track) {
        for (const SElementPtr& element : track.GetElementList())
        {
            char at[32];
            std::snprintf(at, sizeof at, "%.2f", element->GetStart().GetSeconds());
            seen.push_back(Utf8(track.GetName()) + "@" + at);
        }
        for (const auto& child : track.GetChildTrackList())
            if (const auto* sequence = dynamic_cast<const SSeqTrack*>(child.get()))
                walk(*sequence);
    };
    for (const auto& child : project.GetRootTrack()->GetChildTrackList())
        if (const auto* sequence = dynamic_cast<const SSeqTrack*>(child.get()))
            walk(*sequence);
    std::string text;
    for (const std::string& s : seen)
        text += (text.empty() ? "" : " ") + s;
    return text;
}

/** Rows: audio "Music", a group of the three-layer cue, and audio "Locked" with its lock on; at 100 px/s. */
class LanesPaneTest : public HeaderTest
{
protected:
    void SetUp() override
    {
        HeaderTest::SetUp();
        m_Music = Named(m_Document, u"Music");
        m_Group = AddGroup(m_Document);
        m_Group->SetName(SString(u"Group"));
        m_Locked = Named(m_Document, u"Locked");
        m_Locked->SetLocked(true);
        Open();
        ASSERT_EQ(m_Panes->Rows(), "A Music|G Group|A Locked");
        Lanes().Initialize();
    }

    STimelineViewElements& Lanes() { return m_Panes->lanes; }
    /** The named track of the document now (an undo puts back copies). */
    SSeqTrack& Track(const char16_t* name)
    {
        for (const auto& child : m_Document.GetRootTrack()->GetChildTrackList())
            if (child->GetName() == SString(name))
                return *dynamic_cast<SSeqTrack*>(child.get());
        ADD_FAILURE() << "no track " << Utf8(SString(name));
        return *m_Music;
    }
    /** A row inside lane i's element area; below the lowest lane for −1. */
    long Row(long i)
    {
        if (i < 0)
        {
            const STimelineItem* last = Lanes().GetItemFromPos(Lanes().GetItemCount() - 1);
            return last->GetTop() + last->GetHeight() + 20;
        }
        return Lanes().GetItemFromPos(i)->GetTop() + 8;
    }

    SSeqTrack* m_Music = nullptr;
    std::shared_ptr<SSeqTrack> m_Group;
    SSeqTrack* m_Locked = nullptr;
};

TEST_F(LanesPaneTest, DropsByPayloadKindAndTarget)
{
    // A track from another window: two elements, 0 and 3 s into it.
    auto source = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    source->SetName(SString(u"Dragged"));
    Place(*source, 0.0);
    Place(*source, 3.0);
    // One whose first element starts 2 s into it.
    auto late = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    Place(*late, 2.0);
    Place(*late, 5.0);
    const SSeqTrack empty(SSeqTrackBase::eUsageAudio);
    // In the table: a track payload of the later track.
    constexpr long kLaterTrack = 100;

    struct Case
    {
        const char* name;
        long kind;
        bool withObject;
        long row;          // lane index, −1 below the lowest lane
        bool dropped;      // the view controller's answer
        const char* after; // the document's elements afterwards
    };
    // 100 px/s: x = 1000 is 10 s. A sound file or a track lands on the audio lane under it;
    // the group lane (which takes no plain file) and the locked lane refuse the blocks, so
    // they are previewed below the lanes and the drop, like one below the lanes, makes a new
    // track named after the file at the time; never the locked one.
    const std::vector<Case> cases = {
        {"a file on the audio lane", SDragDropContainer::kKindSoundFile, true, 0, true, "Music@10.00"},
        {"a file on the group lane", SDragDropContainer::kKindSoundFile, true, 1, true, "Tone@10.00"},
        {"a file on the locked lane", SDragDropContainer::kKindSoundFile, true, 2, true, "Tone@10.00"},
        {"a file below the lanes", SDragDropContainer::kKindSoundFile, true, -1, true, "Tone@10.00"},
        {"a track on the audio lane", SDragDropContainer::kKindTrack, true, 0, true, "Music@10.00 Music@13.00"},
        {"a track on the locked lane", SDragDropContainer::kKindTrack, true, 2, true, "Tone@10.00 Tone@13.00"},
        {"a track below the lanes", SDragDropContainer::kKindTrack, true, -1, true, "Tone@10.00 Tone@13.00"},
        // Where the preview showed it: on a lane the first element at the pointer, below
        // the lanes the track's own 0 there.
        {"a later track on the audio lane", kLaterTrack, true, 0, true, "Music@10.00 Music@13.00"},
        {"a later track below the lanes", kLaterTrack, true, -1, true, "Tone@12.00 Tone@15.00"},
        {"an unknown kind", 7, true, 0, false, ""},
        {"a file payload without its file", SDragDropContainer::kKindSoundFile, false, 0, false, ""},
        {"a track payload without its track", SDragDropContainer::kKindTrack, false, -1, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SDragDropContainer container(c.kind == kLaterTrack ? SDragDropContainer::kKindTrack : c.kind, false, 0, nullptr);
        if (c.withObject && c.kind == SDragDropContainer::kKindSoundFile)
            container.SetSoundFile(&m_File);
        if (c.withObject && c.kind == SDragDropContainer::kKindTrack)
            container.SetTrack(source.get());
        if (c.kind == kLaterTrack)
            container.SetTrack(late.get());
        if (c.withObject && c.kind == 7)
            container.SetSoundFile(&m_File);
        const long steps = UndoSteps();
        const SPoint at(1000, Row(c.row));
        const bool valid = Lanes().IsValidDropAtPos(SPoint(900, at.y), SBitFlags(), &container);
        EXPECT_EQ(valid, c.dropped);
        EXPECT_EQ(Lanes().DropAtPos(at, SBitFlags(), &container), c.dropped);
        Lanes().DragDropCleanUp();
        Flush();
        EXPECT_EQ(Placed(m_Document), c.after);
        EXPECT_EQ(UndoSteps() - steps, c.dropped ? 1 : 0);
        EXPECT_TRUE(Track(u"Locked").GetElementList().empty());
        EXPECT_TRUE(Lanes().GetMoveTimes().empty());
        EXPECT_FALSE(Lanes().IsShowMoveBlocks());
        EXPECT_FALSE(m_Controller->GetViewController()->IsElementDrag());
        if (c.dropped)
        {
            EXPECT_TRUE(Commands().Undo());
        }
        Flush();
        ASSERT_EQ(Placed(m_Document), "") << "the undo takes the drop back";
    }
    // The source track was copied, not moved.
    EXPECT_EQ(source->GetElementList().size(), 2u);
    EXPECT_FALSE(Lanes().IsValidDropAtPos(SPoint(1000, Row(0)), SBitFlags(),
                                          SDragDropContainer::ForTrack(const_cast<SSeqTrack*>(&empty), 0, false).get()))
        << "a track without elements is refused at the first move";
}
TEST_F(LanesPaneTest, ACueDraggedBelowTheLanesIsPreviewedThereAndSnapsByAutoSnapXorShift)
{
    SUserPrefs::Get()->SetQFDefaultLength(30.0);
    SCueInfo cue;
    // A snap point at 10.03 s, 3 px from the pointer at 10 s.
    SSnapMgr& snaps = m_Controller->GetSnapMgr();
    SSnapItem point;
    point.m_lKind = 4;
    point.m_Time = STime(10.03);
    ASSERT_TRUE(snaps.Add(snaps.Register(kSnapGeneral, 4242), point));
    const STimelineItem* last = Lanes().GetItemFromPos(Lanes().GetItemCount() - 1);
    const long below = last->GetTop() + last->GetHeight();
    struct Case
    {
        bool autoSnap;
        unsigned long keys;
        double dropTime;
    };
    const std::vector<Case> cases = {{true, 0, 10.03}, {true, kMouseFlagShift, 10.0}, {false, 0, 10.0},
                                     {false, kMouseFlagShift, 10.03}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.autoSnap ? "auto snap" : "no auto snap") + (c.keys != 0 ? " with shift" : ""));
        SUserPrefs::Get()->SetAutoSnap(c.autoSnap);
        const SDragDropContainer::Ptr container = SDragDropContainer::ForCue(&cue);
        ASSERT_TRUE(Lanes().IsValidDropAtPos(SPoint(1000, Row(-1)), SBitFlags(c.keys), container.get()));
        EXPECT_TRUE(Lanes().IsShowMoveBlocks());
        ASSERT_EQ(Lanes().GetMoveTimes().size(), 1u);
        EXPECT_NEAR(Lanes().GetDropTime().value().GetSeconds(), c.dropTime, 1e-6);
        EXPECT_NEAR(m_Controller->GetViewController()->GetPlayheadPos().GetSeconds(), c.dropTime, 1e-6);
        EXPECT_TRUE(m_Controller->GetViewController()->IsElementDrag());
        // One block just below the lowest lane, 63 rows high, as long as the recommended length.
        const SMoveTimes& block = Lanes().GetMoveTimes().front();
        const STime length = Commands().GetRecommendedElementLength();
        const double expected = length.GetSeconds() > 1e-5 ? length.GetSeconds() : 30.0;
        EXPECT_NEAR((block.m_End - block.m_Start).GetSeconds(), expected, 1e-6);
        const SRect r = Lanes().GetMoveBlockRect(block);
        EXPECT_EQ(r.Top(), below);
        EXPECT_EQ(r.Height(), 63);
        EXPECT_EQ(r.Left(), Lanes().TimeToPos(STime(c.dropTime)));
        Lanes().DragDropCleanUp();
        EXPECT_FALSE(m_Controller->GetViewController()->IsElementDrag());
    }
    // A pointer left of the pane is taken at x = 0.
    SUserPrefs::Get()->SetAutoSnap(false);
    const SDragDropContainer::Ptr container = SDragDropContainer::ForCue(&cue);
    ASSERT_TRUE(Lanes().IsValidDropAtPos(SPoint(-40, Row(-1)), SBitFlags(), container.get()));
    EXPECT_NEAR(Lanes().GetDropTime().value().GetSeconds(), 0.0, 1e-9);
    Lanes().DragDropCleanUp();
}

TEST_F(LanesPaneTest, TheRubberBandSelectsWhatItMeetsOnEveryLane)
{
    const auto a = Place(*m_Music, 1.0);   // 100..200 px
    const auto b = Place(*m_Music, 5.0);   // 500..600 px
    Flush();
    m_Panes->headers.Initialize();
    b->SetSelected(true);
    const long y0 = Row(0);
    // A press in the empty part of a lane deselects everything and starts the band.
    ASSERT_TRUE(Lanes().OnLButtonDown(SPoint(50, y0), SBitFlags(kMouseFlagLeftButton)));
    const auto band = [&] { return Lanes().GetDrags().GetActiveAs<SRubberBandDrag>(); };
    ASSERT_NE(band(), nullptr);
    EXPECT_FALSE(b->IsSelected());
    struct Step
    {
        long x;
        long y;
        bool a;
        bool b;
    };
    const std::vector<Step> steps = {{90, y0 + 2, false, false}, {150, y0 + 2, true, false}, {550, y0 + 2, true, true},
                                     {120, y0 + 2, true, false}, {30, y0 + 2, false, false}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.x);
        Lanes().OnMouseMove(SPoint(step.x, step.y), SBitFlags(kMouseFlagLeftButton));
        EXPECT_EQ(a->IsSelected(), step.a);
        EXPECT_EQ(b->IsSelected(), step.b);
        ASSERT_NE(band(), nullptr);
        EXPECT_EQ(band()->GetRect().Left(), std::min(50L, step.x));
        EXPECT_EQ(band()->GetRect().Width(), std::labs(step.x - 50));
    }
    Lanes().OnLButtonUp(SPoint(30, y0 + 2), SBitFlags());
    EXPECT_EQ(band(), nullptr);
}

TEST_F(LanesPaneTest, ARightClickAsksForTheMenuOfWhatIsSelected)
{
    const auto a = Place(*m_Music, 1.0);
    const auto b = Place(*m_Music, 5.0);
    const auto other = Place(*m_Group, 1.0);
    Place(*m_Locked, 1.0);
    Flush();
    struct Case
    {
        const char* name;
        std::vector<SElementPtr> selected;
        long row;
        bool mixArea;
        unsigned long type;
    };
    const std::vector<Case> cases = {
        {"nothing selected", {}, 0, false, 8},
        {"one element", {a}, 0, false, 4},
        {"two on one track", {a, b}, 0, false, 6},
        {"one on each of two tracks", {a, other}, 0, false, 7},
        {"the group lane's mix area", {a}, 1, true, 3},
        {"the group lane above its mix area", {a}, 1, false, 4},
        {"a locked lane", {}, 2, false, 0},
        {"below the lanes", {}, -1, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Controller->GetViewController()->DeselectAllElements(true);
        for (const SElementPtr& e : c.selected)
            m_Controller->GetViewController()->AddToSelectionElement(e, true);
        Flush();
        long y = Row(c.row);
        if (c.mixArea)
        {
            const STimelineItem* group = Lanes().GetItemFromPos(1);
            y = group->GetTop() + group->GetHeight() - group->GetBottomMargin() - 10;
        }
        EXPECT_EQ(Lanes().GetContextMenuType(SPoint(300, y)), c.type);
    }
    EXPECT_EQ(Lanes().GetItemTagFromPoint(SPoint(300, Row(2))), 0u) << "a locked lane has no tag";
    EXPECT_EQ(Lanes().GetItemTagFromPoint(SPoint(300, Row(0))), static_cast<unsigned long>(kTimelineItemAudio));
}

TEST_F(LanesPaneTest, ASoundFileIsInsertedAtTheClickedPointOfAnAudioLaneOnly)
{
    const long steps = UndoSteps();
    Lanes().InsertSoundFile(&m_File, SPoint(250, Row(1)));   // the group lane: nothing
    Lanes().InsertSoundFile(&m_File, SPoint(250, Row(-1)));  // no lane: nothing
    Flush();
    EXPECT_EQ(Placed(m_Document), "");
    Lanes().InsertSoundFile(&m_File, SPoint(250, Row(0)));
    Flush();
    EXPECT_EQ(Placed(m_Document), "Music@2.50");
    EXPECT_EQ(UndoSteps() - steps, 1);
}
/** The lanes pane with the hit-file sets Booms (Boom, its anchor 0.4 s in) and Whooshes installed. */
class LanesPaneHitTest : public LanesPaneTest
{
protected:
    void SetUp() override
    {
        LanesPaneTest::SetUp();
        m_Environment.Set("TW_COMMON_FOLDER", m_Tree.Folder("common"));
        SLocation::Destroy();
        SLocation::Get()->SetToDefaultFolder(eHitSoundFilesFolder);
        for (const char* path : {"Booms/Boom [400].wav", "Whooshes/Whoosh [1500].wav"})
        {
            const std::string file = m_Tree.Path(std::string("common/Sound Files Hits/") + path);
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            ASSERT_TRUE(WriteAudioFile(file, AudioFileKind::Wav, 48000.0, 2, 48000, SineSignal(48000.0, 330.0)));
        }
    }
    void TearDown() override
    {
        LanesPaneTest::TearDown();
        SLocation::Destroy();
    }
};

TEST_F(LanesPaneHitTest, AFileOrAHitIsInsertedAtTheClickedPointAsOneStep)
{
    struct Case
    {
        const char* what;
        bool hit;          // the hit Boom of Booms, else the document's sound file
        long row;          // lane index, -1 below the lowest lane
        const char* after; // the document's elements afterwards
    };
    // x 250 is 2.5 s; the hit's anchor lands there, so it starts at 2.1 s. A plain file takes
    // only an audio lane; a hit takes the audio lane and goes to the hit track from a group
    // lane. Neither ever lands on the locked track: the file makes a track of its own and the
    // hit goes to the hit track. Below the lanes nothing is inserted.
    const Case cases[] = {
        {"a file on the audio lane", false, 0, "Music@2.50"},
        {"a file on the group lane", false, 1, ""},
        {"a file on the locked lane", false, 2, "Tone@2.50"},
        {"a file below the lanes", false, -1, ""},
        {"a hit on the audio lane", true, 0, "Music@2.10"},
        {"a hit on the group lane", true, 1, "Hit Track@2.10"},
        {"a hit on the locked lane", true, 2, "Hit Track@2.10"},
        {"a hit below the lanes", true, -1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const long steps = UndoSteps();
        if (c.hit)
            Lanes().InsertHitFile(SString(u"Booms"), SString(u"Boom"), SPoint(250, Row(c.row)));
        else
            Lanes().InsertSoundFile(&m_File, SPoint(250, Row(c.row)));
        Flush();
        EXPECT_EQ(Placed(m_Document), c.after);
        const bool inserted = *c.after != '\0';
        ASSERT_EQ(UndoSteps() - steps, inserted ? 1 : 0);
        if (!inserted)
            continue;
        // The one step takes the insertion back whole.
        ASSERT_TRUE(m_Controller->GetUndoController().Undo());
        Flush();
        EXPECT_EQ(Placed(m_Document), "");
    }
}

/** Keeps the areas a component is asked to repaint. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++whole;
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.push_back(area);
        return false;
    }
    void releaseResources() override {}
    std::vector<juce::Rectangle<int>> areas;
    int whole = 0;
};

TEST_F(LanesPaneTest, EachDragStepRepaintsThePreviewAtItsOldAndNewPlaceOnly)
{
    SUserPrefs::Get()->SetAutoSnap(false);
    SCueInfo cue;
    const SDragDropContainer::Ptr container = SDragDropContainer::ForCue(&cue);
    ASSERT_TRUE(Lanes().IsValidDropAtPos(SPoint(300, Row(-1)), SBitFlags(), container.get()));
    const SRect first = Lanes().GetMoveBlockRect(Lanes().GetMoveTimes().front());
    auto owned = std::make_unique<RepaintRecorder>();
    RepaintRecorder& recorder = *owned;
    m_Panes->lanesHost.setCachedComponentImage(owned.release());
    recorder.whole = 0;   // the installation repaints
    recorder.areas.clear();
    ASSERT_TRUE(Lanes().IsValidDropAtPos(SPoint(450, Row(-1)), SBitFlags(), container.get()));
    const SRect second = Lanes().GetMoveBlockRect(Lanes().GetMoveTimes().front());
    const RepaintRecorder seen = recorder;   // the host deletes its own
    m_Panes->lanesHost.setCachedComponentImage(nullptr);
    // From the lowest lane's last row, 65 rows, and a pixel around (within the host); besides
    // them only the playhead's 4 px columns.
    const juce::Rectangle<int> bounds = m_Panes->lanesHost.getLocalBounds();
    const auto preview = [&](const SRect& block) {
        return juce::Rectangle<int>(static_cast<int>(block.Left()) - 1, static_cast<int>(block.Top()) - 2,
                                    static_cast<int>(block.Width()) + 2, 65 + 2)
            .getIntersection(bounds);
    };
    EXPECT_EQ(seen.whole, 0);
    std::vector<juce::Rectangle<int>> blocks;
    for (const juce::Rectangle<int>& r : seen.areas)
    {
        if (r.getWidth() == 4)
            continue;
        blocks.push_back(r);
    }
    EXPECT_EQ(blocks, (std::vector<juce::Rectangle<int>>{preview(first), preview(second)}));
    Lanes().DragDropCleanUp();
}

TEST_F(LanesPaneTest, AMoveThatLeftItsLaneAndCameBackSlidesOrWithAltCopiesWithinTheLane)
{
    struct Case
    {
        const char* name;
        unsigned long keys;
        const char* after;
    };
    const std::vector<Case> cases = {{"a plain release slides", 0, "Music@3.00"},
                                     {"alt copies within the lane", kMouseFlagAlt, "Music@2.00 Music@3.00"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto element = Place(Track(u"Music"), 2.0);
        Flush();
        m_Controller->GetViewController()->SelectElement(element, true);
        Flush();
        const long y = Row(0);
        const long steps = UndoSteps();
        const SBitFlags left(kMouseFlagLeftButton);
        Lanes().OnLButtonDown(SPoint(250, y), left);
        Lanes().OnMouseMove(SPoint(250, Row(1)), left);   // over the group lane, which refuses a plain clip
        ASSERT_TRUE(Lanes().IsMovingElements());
        Lanes().OnMouseMove(SPoint(350, y), left);         // back over its own lane, 1 s later
        EXPECT_EQ(Lanes().GetDropTargetItem(), Lanes().GetItemFromPos(0));
        Lanes().OnLButtonUp(SPoint(350, y), SBitFlags(c.keys));
        Flush();
        EXPECT_EQ(Placed(m_Document), c.after);
        EXPECT_EQ(UndoSteps() - steps, 1);
        EXPECT_FALSE(Lanes().IsMovingElements());
        EXPECT_TRUE(Commands().Undo());
        Flush();
        EXPECT_EQ(Placed(m_Document), "Music@2.00");
        SSeqTrack& music = Track(u"Music");
        while (!music.GetElementList().empty())
            music.DetachElement(music.GetElementList().front());
        Flush();
    }
}
TEST_F(LanesPaneTest, AMoveOverALockedLaneIsRefusedThereAndTheLockedTrackStaysUnselected)
{
    const auto element = Place(Track(u"Music"), 2.0);
    Flush();
    m_Controller->GetViewController()->SelectElement(element, true);
    Flush();
    const long steps = UndoSteps();
    const SBitFlags left(kMouseFlagLeftButton);
    Lanes().OnLButtonDown(SPoint(250, Row(0)), left);
    Lanes().OnMouseMove(SPoint(250, Row(1)), left);
    ASSERT_TRUE(Lanes().IsMovingElements());
    Lanes().OnMouseMove(SPoint(350, Row(2)), left);
    EXPECT_EQ(Lanes().GetDropTargetItem(), nullptr);
    EXPECT_FALSE(Track(u"Locked").IsSelected());
    // Released there, nothing takes the blocks: the move is cancelled.
    Lanes().OnLButtonUp(SPoint(350, Row(2)), SBitFlags());
    Flush();
    EXPECT_EQ(Placed(m_Document), "Music@2.00");
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_FALSE(Lanes().IsMovingElements());
    EXPECT_TRUE(Lanes().GetMoveTimes().empty());
}
} // namespace
