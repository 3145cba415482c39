// The element track's editing operations: slides, razor, gap closing, insertion, placing a
// sound file, and that layer tracks stay in step with what the operations move.
#include "sequence/cues/CueFixture.h"

#include <utility>

#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
using Range = std::pair<double, double>;
using Ranges = std::vector<Range>;

/** The ranges of the track's elements in list order. */
Ranges RangesOf(const SSeqTrackEdit& track)
{
    // List order is kept on purpose, with no sorting here, so a comparison also catches elements
    // that ended up in the wrong place in the list.
    Ranges ranges;
    for (const SElementPtr& e : track.GetElementList())
        ranges.emplace_back(e->GetStart().GetSeconds(), e->GetEnd().GetSeconds());
    return ranges;
}

/** A track of test clips over the ranges. */
std::unique_ptr<SSeqTrackEdit> TrackOf(const Ranges& ranges)
{
    // AddElement sorts each clip in and pushes overlapping ones on. The track therefore matches
    // the given ranges only if they are in time order and do not overlap.
    auto track = std::make_unique<SSeqTrackEdit>(SSeqTrackBase::eUsageAudio);
    for (const auto& [start, end] : ranges)
        track->AddElement(Clip(end - start), start);
    return track;
}

// Starts and ends are results of additions, so they are compared within 1e-9 s.
void ExpectRanges(const SSeqTrackEdit& track, const Ranges& want)
{
    const Ranges got = RangesOf(track);
    // A fatal check, because the loop indexes both lists. It leaves only this helper; the calling
    // test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << "element " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << "element " << i;
    }
}

using EditOpsTest = SequenceFixture;

struct SlideCase
{
    const char* what;
    Ranges before;
    Range stretch;
    double offset;
    // What SlideElements returns: the offset the stretch really moved by, which may be smaller
    // than the one asked for.
    double applied;
    Ranges after;
};

// To the left, the free space before the stretch limits the move for all of it: with a gap from 5
// to 10, an offset of -30 becomes -5, and 25 to 35 lands on 20 to 30. To the right there is no
// limit, and a following element moves only as far as it is overlapped: the one at 25 goes to 30,
// the one at 40 stays.
TEST_F(EditOpsTest, SlidesGoLeftNoFurtherThanTheGapAndPushWhatFollowsOnTheRight)
{
    // Two cases differ in what they return without moving anything: a range that holds no element
    // gives 0, while an offset of 5e-6 s, too small to act on, is handed back as it came.
    const SlideCase cases[] = {
        {"left, stopped by the previous end", {{0, 5}, {10, 20}, {25, 35}}, {10, 35}, -30, -5,
         {{0, 5}, {5, 15}, {20, 30}}},
        {"left, stopped at time 0", {{10, 20}, {25, 35}}, {10, 35}, -30, -10, {{0, 10}, {15, 25}}},
        {"left within the gap", {{0, 5}, {10, 20}}, {10, 20}, -2, -2, {{0, 5}, {8, 18}}},
        {"right, the next one is left alone", {{0, 10}, {10, 20}, {40, 50}}, {0, 20}, 10, 10,
         {{10, 20}, {20, 30}, {40, 50}}},
        {"right, the next one is pushed", {{0, 10}, {10, 20}, {25, 35}}, {0, 20}, 10, 10,
         {{10, 20}, {20, 30}, {30, 40}}},
        {"nothing in the range", {{0, 10}}, {20, 30}, 5, 0, {{0, 10}}},
        {"no offset", {{10, 20}}, {10, 20}, 5e-6, 5e-6, {{10, 20}}},
    };
    for (const SlideCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto track = TrackOf(c.before);
        const STime applied = track->SlideElements(SRangeTime(c.stretch.first, c.stretch.second), c.offset);
        EXPECT_NEAR(applied.GetSeconds(), c.applied, 1e-9);
        ExpectRanges(*track, c.after);
    }

    // The ripple form: everything from a time on.
    auto track = TrackOf({{0, 10}, {20, 30}, {40, 50}});
    // The elements at 20 and 40 lie after 15. The gap before the first of them is 10 s, so -20 is
    // cut to -10 and both move by that.
    EXPECT_NEAR(track->SlideElements(STime(15.0), STime(-20.0)).GetSeconds(), -10.0, 1e-9);
    ExpectRanges(*track, {{0, 10}, {10, 20}, {30, 40}});
    SSeqTrackEdit empty;
    // With nothing to move the result is 0, not the requested 5.
    EXPECT_EQ(empty.SlideElements(STime(0.0), STime(5.0)), STime(0.0));
}

TEST_F(EditOpsTest, ASlidElementIsSortedInAndPushedOnAndForeignElementsAreRefused)
{
    auto track = TrackOf({{0, 10}, {10, 20}});
    const SElementPtr first = track->GetElement(0);
    // Moved by 15, the first clip would cover 15 to 25. The other one starts earlier, at 10, so it
    // now comes first, and its end at 20 pushes the moved clip on to 20 to 30.
    ASSERT_TRUE(track->SlideElement(first, 15.0));
    ExpectRanges(*track, {{10, 20}, {20, 30}});
    EXPECT_EQ(track->GetElement(1), first);

    // An offset below the tolerance counts as no move and returns false, as does an element that
    // belongs to no track or to another one.
    EXPECT_FALSE(track->SlideElement(first, 5e-6));
    EXPECT_FALSE(track->SlideElement(Clip(5.0), 5.0));
    EXPECT_FALSE(track->SlideElementGroup({Clip(5.0)}, 5.0)) << "none of the list is on the track";
    EXPECT_FALSE(track->SlideElementGroup({}, 5.0));

    // A group moves together, re-sorted once: both pass the element in their way.
    auto three = TrackOf({{0, 5}, {5, 10}, {20, 30}});
    // The elements are taken from the track before the move, because their indexes change once the
    // list is sorted again.
    const SElementList pair{three->GetElement(0), three->GetElement(1)};
    ASSERT_TRUE(three->SlideElementGroup(pair, 30.0));
    ExpectRanges(*three, {{20, 30}, {30, 35}, {35, 40}});
}

TEST_F(EditOpsTest, EdgeMovesAndLengthsReshapeAndPushWhenTheChangeIsHandled)
{
    auto track = TrackOf({{0, 10}, {10, 20}});
    SElementBase* first = track->GetElement(0).get();
    // A null element, a zero offset and an element that is not on the track are each refused. The
    // temporary clip lives until its whole statement ends, so its plain pointer is valid during
    // the call.
    EXPECT_FALSE(track->ElementExtendLeft(nullptr, 1.0));
    EXPECT_FALSE(track->ElementExtendRight(first, 0.0));
    EXPECT_FALSE(track->ElementExtendRight(Clip(3.0).get(), 1.0));

    ASSERT_TRUE(track->ElementExtendRight(first, 5.0));
    // The following element is pushed when the queued change is delivered, not inside the call, so
    // the ranges are right only after the flush.
    Flush();
    ExpectRanges(*track, {{0, 15}, {15, 25}});

    // Moving the left edge by 2 shortens the clip from 15 s to 13 s. Its end is still 15, so
    // nothing after it has to move.
    ASSERT_TRUE(track->ElementExtendLeft(first, 2.0));
    Flush();
    ExpectRanges(*track, {{2, 15}, {15, 25}}); // the end stays

    track->SetElementLength(track->GetElement(1), 4.0);
    Flush();
    ExpectRanges(*track, {{2, 15}, {15, 19}});
    track->SetElementLength(track->GetElement(1), 4.0 + 1e-6);
    EXPECT_NEAR(track->GetElement(1)->GetDuration().GetSeconds(), 4.0, 1e-12) << "within 1e-5 s nothing changes";
}

// A cut needs a time strictly inside an element. At its very start the left part would have no
// length, so the call returns false and leaves the track as it was.
TEST_F(EditOpsTest, RazorLeavesTheLeftPartDeselectedAndAddsTheRest)
{
    auto track = TrackOf({{2, 12}});
    track->GetElement(0)->SetSelected(true);
    EXPECT_FALSE(track->RazorElements(2.0)) << "at the start";
    EXPECT_FALSE(track->RazorElements(20.0)) << "under no element";
    ExpectRanges(*track, {{2, 12}});

    // The clip from 2 to 12 becomes 2 to 4 and 4 to 12. The left part keeps the first place in the
    // list but loses the selection it had.
    ASSERT_TRUE(track->RazorElements(4.0));
    ExpectRanges(*track, {{2, 4}, {4, 12}});
    EXPECT_FALSE(track->GetElement(0)->IsSelected());
}

// The first element in the range is the anchor and the ones after it close up to it in turn. Here
// 15 moves to 10, a shift of -5, and then 30 moves to 15, a shift of -15; the last shift is what
// the call returns.
TEST_F(EditOpsTest, CompactingClosesTheGapsInsideTheRangeOnly)
{
    auto track = TrackOf({{0, 10}, {15, 20}, {30, 40}});
    // The last difference is measured after the element before it moved.
    EXPECT_NEAR(track->CompactElements(SRangeTime(0.0, 40.0)).GetSeconds(), -15.0, 1e-9);
    ExpectRanges(*track, {{0, 10}, {10, 15}, {15, 25}});

    // The gap from 10 to 15 stays open because the element at 15 is the first one in the range.
    // The element at 30 closes up to 20, and the one at 50 lies outside.
    auto partly = TrackOf({{0, 10}, {15, 20}, {30, 40}, {50, 60}});
    partly->CompactElements(SRangeTime(12.0, 40.0));
    // The first of the stretch and what follows it stay.
    ExpectRanges(*partly, {{0, 10}, {15, 20}, {20, 30}, {50, 60}});
    EXPECT_EQ(TrackOf({})->CompactElements(SRangeTime(0.0, 10.0)), STime(0.0));
}

TEST_F(EditOpsTest, InsertMakesRoomAndPlacesCopiesOrTheElementsThemselves)
{
    // Copies: the source keeps its elements.
    auto source = TrackOf({{0, 10}, {10, 30}});
    auto track = TrackOf({{105, 115}});
    // The inserted clips take 100 to 130. The clip that was at 105 moves to 130, just far enough
    // to clear them, rather than by the full 30 s inserted.
    track->Insert(*source, 100.0, nullptr, false);
    ExpectRanges(*track, {{100, 110}, {110, 130}, {130, 140}});
    EXPECT_EQ(source->GetNumElements(), 2u);
    EXPECT_NE(track->GetElement(0), source->GetElement(0));

    // Moved: they leave the source.
    auto moving = TrackOf({{0, 10}, {10, 30}});
    const SElementPtr first = moving->GetElement(0);
    auto target = TrackOf({{0, 50}});
    target->Insert(*moving, 50.0, nullptr, true);
    ExpectRanges(*target, {{0, 50}, {50, 60}, {60, 80}});
    EXPECT_EQ(moving->GetNumElements(), 0u);
    EXPECT_EQ(target->GetElement(1), first);
    EXPECT_EQ(first->GetTrack(), target.get());

    // An empty source changes nothing.
    auto none = TrackOf({});
    target->Insert(*none, 0.0, nullptr, false);
    EXPECT_EQ(target->GetNumElements(), 3u);
}

class InsertSoundFileTest : public cues::CueFixture
{
};

// The cue's file gives a smart element, a plain file a file element, and a file flagged as a cue
// preview a block. The first two fill the requested span, here 28 s and 30 s, but the block
// ignores the end of its 1 s span and takes the file's 12 s.
TEST_F(InsertSoundFileTest, TheFileDecidesTheKindOfElement)
{
    // The files are declared before the tracks, so they outlive the elements made from them.
    SSoundFile user;
    user.SetFileLength(60.0);
    SSoundFile preview;
    preview.SetFileLength(12.0);
    preview.SetFlag(SSoundFileFlags::eCuePreview, true);

    SSeqTrackEdit track(SSeqTrackBase::eUsageAudio);
    const SElementPtr cue = track.InsertSoundFile(m_Cue, SRangeTime(60.0, 88.0));
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->GetType(), SElementBase::eElementSmart);
    EXPECT_NEAR(cue->GetStart().GetSeconds(), 60.0, 1e-9);
    EXPECT_NEAR(cue->GetLength().GetSeconds(), 28.0, 1e-9) << "arranged for the span before the call returns";
    EXPECT_EQ(static_cast<SSeqElementSmart&>(*cue).GetMixTrack(), nullptr) << "not a Group track";

    SSeqTrackEdit clips(SSeqTrackBase::eUsageAudio);
    const SElementPtr clip = clips.InsertSoundFile(user, SRangeTime(60.0, 90.0));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetType(), SElementBase::eElementFile);
    EXPECT_NEAR(clip->GetStart().GetSeconds(), 60.0, 1e-9);
    EXPECT_NEAR(clip->GetLength().GetSeconds(), 30.0, 1e-9);

    const SElementPtr block = clips.InsertSoundFile(preview, SRangeTime(100.0, 101.0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetType(), SElementBase::eElementBlock);
    EXPECT_NEAR(block->GetStart().GetSeconds(), 100.0, 1e-9);
    EXPECT_NEAR(block->GetLength().GetSeconds(), 12.0, 1e-9) << "the whole file";
}

// The same call as on a plain element track, but a Group track can hold further tracks, so here
// the cue does get a mix track.
TEST_F(InsertSoundFileTest, OnAGroupTrackTheCueGetsItsMixTrack)
{
    std::shared_ptr<SSeqTrack> group = GroupTrack();
    const SElementPtr cue = group->InsertSoundFile(m_Cue, SRangeTime(0.0, 20.0));
    ASSERT_NE(cue, nullptr);
    EXPECT_NE(static_cast<SSeqElementSmart&>(*cue).GetMixTrack(), nullptr);
}

/** The layer tracks of a group, in layer order. */
std::vector<SSeqTrack*> LayersOf(SSeqTrack& group)
{
    // A group's children also include tracks that are not layers. The cast drops those of another
    // class and IsLayerTrack the remaining ones. The result holds plain pointers, valid only while
    // the group keeps these tracks.
    std::vector<SSeqTrack*> layers;
    for (const std::shared_ptr<SSeqTrackBase>& child : group.GetChildTrackList())
        if (auto* layer = dynamic_cast<SSeqTrack*>(child.get()); layer != nullptr && layer->IsLayerTrack())
            layers.push_back(layer);
    return layers;
}

/** The blocks of each layer track as (start, end) pairs. */
std::vector<Ranges> LayerContent(SSeqTrack& group)
{
    std::vector<Ranges> content;
    for (SSeqTrack* layer : LayersOf(group))
        content.push_back(RangesOf(*layer));
    return content;
}

class LayeredEditsTest : public cues::CueFixture
{
protected:
    /** The layers' content shifted by d: what they should hold after the cue moved by d. */
    static std::vector<Ranges> Shifted(const std::vector<Ranges>& content, double d)
    {
        // Works on a copy, because the first content serves as the reference for all later
        // comparisons.
        std::vector<Ranges> shifted = content;
        for (Ranges& layer : shifted)
            for (Range& range : layer)
                range = {range.first + d, range.second + d};
        return shifted;
    }
};

// Each step is compared with the content as first placed, so the shifts add up: 50, then 50 - 20 =
// 30, then 30 + 10 = 40. The flush before each comparison lets the layers catch up with the cue. A
// block left at its old place would show up as an extra range.
TEST_F(LayeredEditsTest, LayerTracksFollowEveryMoveWithoutLeavingOldContentBehind)
{
    std::shared_ptr<SSeqTrack> group = GroupTrack();
    auto cue = SSeqElementSmart::Make(20.0, &m_Cue, false);
    group->AddElement(cue, 0.0);
    Flush();
    const std::vector<Ranges> placed = LayerContent(*group);
    // Guards the comparisons below, which would also hold for layers that never received a block.
    ASSERT_FALSE(placed.front().empty());

    ASSERT_TRUE(group->SlideElement(cue, 50.0));
    Flush();
    EXPECT_EQ(LayerContent(*group), Shifted(placed, 50.0)) << "SlideElement";

    EXPECT_NEAR(group->SlideElements(SRangeTime(0.0, 100.0), -20.0).GetSeconds(), -20.0, 1e-9);
    Flush();
    EXPECT_EQ(LayerContent(*group), Shifted(placed, 30.0)) << "SlideElements";

    ASSERT_TRUE(group->SlideElementGroup({cue}, 10.0));
    Flush();
    EXPECT_EQ(LayerContent(*group), Shifted(placed, 40.0)) << "SlideElementGroup";

    // A second cue with a gap before it, closed up to the first.
    auto second = SSeqElementSmart::Make(20.0, &m_Cue, false);
    // The first cue now covers 40 to 60, so closing the gap brings this one from 100 to 60 and its
    // end to 80. Blocks still lying from 100 on would break the bound checked below.
    group->AddElement(second, 100.0);
    Flush();
    group->CompactElements(SRangeTime(0.0, 200.0));
    Flush();
    EXPECT_NEAR(second->GetStart().GetSeconds(), cue->GetEnd().GetSeconds(), 1e-9);
    for (SSeqTrack* layer : LayersOf(*group))
        for (const SElementPtr& block : layer->GetElementList())
            EXPECT_LT(block->GetEnd().GetSeconds(), second->GetEnd().GetSeconds() + 1e-9)
                << "nothing left where the second cue was";
}

// A version can be chosen by its index, counted from 0, or by the number of the block it starts
// with. Here version 0 starts with block 1 and version 1 with block 2. Choosing what is already
// playing returns false either way.
TEST_F(LayeredEditsTest, ChoosingAVersionSwitchesTheArrangementAndItsLayers)
{
    std::shared_ptr<SSeqTrack> group = GroupTrack();
    auto cue = SSeqElementSmart::Make(20.0, &m_Cue, false);
    group->AddElement(cue, 0.0);
    Flush();
    ASSERT_EQ(cue->GetNumOfVersions(), 2);
    EXPECT_FALSE(group->ChooseElementVersion(nullptr, 1));
    EXPECT_FALSE(group->ChooseElementVersion(cue.get(), 0)) << "already playing";
    EXPECT_FALSE(group->ChooseElementVersionUsingBlockNum(cue.get(), 1)) << "already starts with block 1";

    ASSERT_TRUE(group->ChooseElementVersionUsingBlockNum(cue.get(), 2));
    Flush();
    EXPECT_EQ(cue->GetVersionIndex(), 1);
    EXPECT_EQ(cue->GetArrangement()->GetSlot(0)->blockNum, 2);
    // The cue's own arrangement has switched by now; this checks that the layers were filled again
    // from it and do not still hold the blocks of version 0.
    for (SSeqTrack* layer : LayersOf(*group))
    {
        ASSERT_GT(layer->GetNumElements(), 0u);
        const auto* block = dynamic_cast<const SSeqElementBlock*>(layer->GetElement(0).get());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetBlockNum(), 2) << "the layer holds the new version's first block";
    }

    // Going back by index has to undo a choice made by block number, so both ways act on the same
    // state.
    ASSERT_TRUE(group->ChooseElementVersion(cue.get(), 0));
    Flush();
    EXPECT_EQ(cue->GetArrangement()->GetSlot(0)->blockNum, 1);
}
} // namespace
