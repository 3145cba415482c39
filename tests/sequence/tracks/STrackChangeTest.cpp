// Each edit of the model reaches the readers of the track-changed message under the name they
// test for: the views redraw, and the sound controller lays the mix out again, by these names.

#include "sequence/SequenceFixture.h"

#include <functional>

#include "sequence/automation/SParamTrack.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/STrackChange.h"

namespace
{
using C = STrackChange;
using TrackChangeTest = SequenceFixture;

/**
    A project with root (group) → group (audio sequence track) → lane (element track) holding
    one clip from 4 to 6 s, and a recorder of what the tracks announce.
*/
struct STrackChangeTree
{
    STrackChangeTree()
    {
        project.SetMessageID(&document);
        root->SetUsage(SSeqTrackBase::eUsageGroup);
        root->SetParentProject(&project);
        root->AddChildTrack(group, SSeqTrack::kAppend);
        group->AddChildTrack(lane, SSeqTrack::kAppend);
        lane->AddElement(std::make_shared<TestClip>(2.0), 4.0);
        group->GetVolumeTrack()->AddParam(3.0, 0.5f, true);
        SBroadcast::Get()->BroadcastAllWaiting();
        recorder.m_Seen.clear();
    }

    /** The one announcement of a track since the last clear, without the bit every change sets. */
    std::uint32_t Announced(const SSeqTrackBase* track) const
    {
        const std::vector<std::uint32_t> flags = recorder.FlagsOf(track);
        EXPECT_LE(flags.size(), 1u);
        if (flags.empty())
            return 0;
        EXPECT_TRUE(C::Has(SBitFlags(flags.front()), C::kAnyChange));
        return flags.front() & ~C::kAnyChange;
    }

    SMessageId document;
    TestProject project;
    std::shared_ptr<SSeqTrack> root = std::make_shared<SSeqTrack>();
    std::shared_ptr<SSeqTrack> group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    std::shared_ptr<SSeqTrackEdit> lane = std::make_shared<SSeqTrackEdit>(SSeqTrackBase::eUsageAudio);
    AnnouncementRecorder recorder;
};

// The edits of a lane's elements and of the lane itself, announced by the lane and passed up by
// its group: what each reader learns, and whether the mix is laid out again.
TEST_F(TrackChangeTest, EveryEditIsAnnouncedUnderTheNameItsReadersTest)
{
    struct Case
    {
        const char* what;
        std::function<void(STrackChangeTree&)> edit;
        std::uint32_t lane;    ///< what the lane announces
        std::uint32_t group;   ///< what its group passes up
        bool mixLayout;        ///< whether the mix is laid out again
    };
    const auto clip = [](STrackChangeTree& t) { return t.lane->GetElement(0); };
    const Case cases[] = {
        {"a clip moved", [&](STrackChangeTree& t) { clip(t)->SetStart(5.0); }, C::kElementTiming,
         C::kElementTiming, true},
        {"a clip's fade", [&](STrackChangeTree& t) { clip(t)->SetLeftFadeLength(0.5); }, C::kElementSettings,
         C::kElementSettings, true},
        {"a clip muted", [&](STrackChangeTree& t) { clip(t)->SetEnabled(false); }, C::kElementSettings,
         C::kElementSettings, true},
        {"a clip selected", [&](STrackChangeTree& t) { clip(t)->SetSelected(true); }, C::kElementSelection,
         C::kElementSelection, false},
        {"a clip renamed", [&](STrackChangeTree& t) { clip(t)->SetName(SString(u"Hit")); }, C::kNames, C::kNames,
         false},
        {"a clip added", [](STrackChangeTree& t) { t.lane->AddElement(std::make_shared<TestClip>(1.0), 9.0); },
         C::kElementAdded | C::kElementTiming, C::kElementAdded | C::kElementTiming, true},
        {"a clip taken out", [&](STrackChangeTree& t) { t.lane->DetachElement(clip(t)); }, C::kElementLeft,
         C::kElementLeft, true},
        {"the lane's target range", [](STrackChangeTree& t) { t.lane->SetTargetRange(SRangeTime(1.0, 9.0)); },
         C::kNames, C::kNames, false},
        {"the lane disabled", [](STrackChangeTree& t) { t.lane->SetEnabled(false); }, C::kEnabled, C::kSubEnabled,
         false},
        {"the lane soloed", [](STrackChangeTree& t) { t.lane->SetSolo(true); }, C::kEnabled, C::kSubEnabled, false},
        {"the lane selected", [](STrackChangeTree& t) { t.lane->SetSelected(true); }, C::kTrackSelection,
         C::kSubSelection, false},
        {"the lane renamed", [](STrackChangeTree& t) { t.lane->SetName(SString(u"Lead")); }, C::kTrackName,
         C::kSubName, false},
        {"the lane locked", [](STrackChangeTree& t) { t.lane->SetLocked(true); }, C::kTrackName, C::kSubName,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        STrackChangeTree tree;
        c.edit(tree);
        Flush();
        const std::uint32_t lane = tree.Announced(tree.lane.get());
        const std::uint32_t group = tree.Announced(tree.group.get());
        EXPECT_EQ(lane, c.lane) << std::hex << lane;
        EXPECT_EQ(group, c.group) << std::hex << group;
        EXPECT_EQ(C::Has(SBitFlags(lane), C::kMixLayout), c.mixLayout);
        EXPECT_EQ(C::Has(SBitFlags(group), C::kMixLayout), c.mixLayout);
        EXPECT_EQ(tree.Announced(tree.root.get()), 0u) << "the root's direct child reports to the project";
    }
}

// The points of a track's volume are announced by the track that owns them, under the point
// names; only added, removed and moved points change the mix.
TEST_F(TrackChangeTest, PointEditsAreAnnouncedByTheirTrackUnderThePointNames)
{
    struct Case
    {
        const char* what;
        std::function<void(SParamTrack&)> edit;
        std::uint32_t announced;
        bool mixLayout;
    };
    const Case cases[] = {
        {"a point added", [](SParamTrack& v) { v.AddParam(7.0, 0.25f, true); }, C::kPointAdded, true},
        {"a point taken out", [](SParamTrack& v) { v.DetachParam(v.GetParam(1UL)); }, C::kPointRemoved, true},
        {"a point moved", [](SParamTrack& v) { v.GetParam(1UL)->SetStart(4.0, true); }, C::kPointMoved, true},
        {"a point's value", [](SParamTrack& v) { std::static_pointer_cast<SParam>(v.GetParam(1UL))->SetValue(0.75f); },
         C::kPointMoved, true},
        {"a point selected", [](SParamTrack& v) { v.GetParam(1UL)->SetSelected(true); }, C::kPointSelection, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        STrackChangeTree tree;
        c.edit(*tree.group->GetVolumeTrack());
        Flush();
        const std::uint32_t group = tree.Announced(tree.group.get());
        EXPECT_TRUE(C::Has(SBitFlags(group), c.announced)) << std::hex << group;
        EXPECT_FALSE(C::Has(SBitFlags(group), C::kPointChanges & ~c.announced)) << std::hex << group;
        EXPECT_FALSE(C::Has(SBitFlags(group), C::kElementChanges)) << std::hex << group;
        EXPECT_EQ(C::Has(SBitFlags(group), C::kPointEdits), c.mixLayout);
    }
}

// A track arriving or leaving is announced at once by the track itself and passed up by its
// parent as a sub-track's; either way the mix is laid out again.
TEST_F(TrackChangeTest, ATrackComingOrGoingIsAStructureChangeAtEveryDepth)
{
    STrackChangeTree tree;
    auto added = std::make_shared<SSeqTrackEdit>(SSeqTrackBase::eUsageAudio);
    tree.group->AddChildTrack(added, SSeqTrack::kAppend);
    Flush();
    const std::uint32_t arrived = tree.Announced(added.get()), arrivedUp = tree.Announced(tree.group.get());
    EXPECT_EQ(arrived, C::kStructure);
    EXPECT_EQ(arrivedUp, C::kSubStructure);
    EXPECT_TRUE(C::Has(SBitFlags(arrived), C::kMixLayout));
    EXPECT_TRUE(C::Has(SBitFlags(arrivedUp), C::kMixLayout));

    tree.recorder.m_Seen.clear();
    ASSERT_TRUE(tree.group->DetachChildTrack(added));
    Flush();
    const std::uint32_t left = tree.Announced(added.get()), leftUp = tree.Announced(tree.group.get());
    EXPECT_EQ(left, C::kDetached);
    EXPECT_EQ(leftUp, C::kSubDetached);
    for (const std::uint32_t flags : {left, leftUp})
    {
        EXPECT_TRUE(C::Has(SBitFlags(flags), C::kAnyDetached));
        EXPECT_TRUE(C::Has(SBitFlags(flags), C::kMixLayout));
    }
}
} // namespace
