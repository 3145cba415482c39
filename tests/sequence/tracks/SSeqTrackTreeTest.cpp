/*
 * Checks the tree that sequence tracks form: the volume track a sequence track brings along, the
 * depth-first numbering, queries and moves of children, the marks that pass between a group and
 * its layers, the layer and beat queries over placed cues, and the restoring of a track from a
 * snapshot. Most tests build a tree from scratch or take the nine-track one below, change it
 * through a track's own methods and compare child lists, indices and parents. The snapshot tests
 * need an order: copy first, then edit, then restore. Where announcements are compared, waiting
 * broadcasts are flushed and the recorder emptied before the restore, so that only the restore is
 * seen.
 */
#include "sequence/SequenceFixture.h"

#include <algorithm>
#include <functional>

#include "assembly/blocking/SLayerMix.h"
#include "foundation/messaging/SStSuspendChanges.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/AudioFixture.h"
#include "support/TempTree.h"

namespace
{
using TrackTreeTest = SequenceFixture;

// Or-ing two plain enumerators gives an integer, so the cast back is needed to pass the pair where
// a usage is expected.
constexpr auto kSeqTrackTreeVolume = static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsageVolume);

// Gives null for a track of another class as well as for a null pointer, so callers use it both to
// convert and to test the class. The result shares ownership with the argument.
std::shared_ptr<SSeqTrack> AsSequence(const std::shared_ptr<SSeqTrackBase>& track)
{
    return std::dynamic_pointer_cast<SSeqTrack>(track);
}

/**
    root → [volume, markers, group G → [volume, layer L → [volume]], audio A → [volume]]:
    the numbers 0 to 8 in that order.
*/
struct SeqTrackTreeProjectTree
{
    SeqTrackTreeProjectTree()
    {
        // The number marks this file as a layer's, which the track made from it below then reports
        // as its own layer number.
        layerFile.SetLayerNumber(1);
        markers = root.CreateChildTrack(SSeqTrackBase::eTrackClassEdit, SSeqTrackBase::eUsageMarkers, SSeqTrack::kAppend);
        // Each SSeqTrack made here brings its own volume track as first child, so what is appended
        // to the root, the group or a layer starts at index 1.
        group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, &cueFile);
        root.AddChildTrack(group, SSeqTrack::kAppend);
        layer = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio, &layerFile);
        group->AddChildTrack(layer, SSeqTrack::kAppend);
        audio = AsSequence(root.CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio,
                                                 SSeqTrack::kAppend));
    }

    /** The tracks in depth-first order. */
    std::vector<const SSeqTrackBase*> Numbered()
    {
        // The place in this list is the track's number, so it has to be kept in step with the
        // constructor. The pointers are plain ones and last only as long as the tree.
        return {&root,         root.GetVolumeTrack(), markers.get(),          group.get(), group->GetVolumeTrack(),
                layer.get(), layer->GetVolumeTrack(), audio.get(), audio->GetVolumeTrack()};
    }

    // Declared ahead of the tracks, so destroyed after them: members go in reverse order, and the
    // tracks refer to these files by plain pointer.
    SSoundFile cueFile, layerFile;
    SSeqTrack root{SSeqTrackBase::eUsageGroup};
    std::shared_ptr<SSeqTrackBase> markers;
    std::shared_ptr<SSeqTrack> group, layer, audio;
};

// The volume track is there from construction, and there must be just one whichever way the track
// came about: by default, as a copy, from an edit track, or after its children were cleared.
TEST_F(TrackTreeTest, EverySequenceTrackHasOneVolumeTrack)
{
    SSeqTrack track;
    ASSERT_EQ(track.GetChildTrackList().size(), 1u);
    const SParamTrack* volume = track.GetVolumeTrack();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetUsage(), kSeqTrackTreeVolume);
    EXPECT_EQ(volume->GetParentTrack(), &track);
    EXPECT_EQ(track.GetVolumeTrackSP().get(), volume) << "asked again, the same track";
    // With no point added, the volume at 3 s is full level, 1.0.
    EXPECT_EQ(track.GetVolumeAtTime(3.0), 1.0f);

    // A new track makes a volume track itself and the source has one to copy. Keeping both would
    // give two children, so a count of 1 shows that the copied one took the place of the other.
    const auto copy = AsSequence(track.MakeCopy());
    EXPECT_EQ(copy->GetChildTrackList().size(), 1u) << "the copy brings the copied volume track only";
    EXPECT_NE(copy->GetVolumeTrack(), volume);

    // An edit track has elements but no volume track. Building a sequence track from it has to
    // carry over usage and elements and still end up with the one volume child.
    SSeqTrackEdit elements(SSeqTrackBase::eUsageAudio);
    elements.AddElement(Clip(2.0), 1.0);
    const SSeqTrack fromElements(elements);
    EXPECT_EQ(fromElements.GetUsage(), SSeqTrackBase::eUsageAudio);
    EXPECT_EQ(fromElements.GetNumElements(), 1u);
    EXPECT_EQ(fromElements.GetChildTrackList().size(), 1u);

    // A volume track that is gone comes back when asked for.
    SSeqTrack bare;
    bare.ClearChildTracks();
    EXPECT_NE(bare.GetVolumeTrack(), nullptr);
    EXPECT_EQ(bare.GetChildTrackList().size(), 1u);
}

// The two searches are each other's inverse: FindTrackIndex turns a track into its number,
// FindChildTrack a number into its track. Both move a counter that the caller passes in, and its
// starting value decides what the numbers mean.
TEST_F(TrackTreeTest, TracksAreNumberedDepthFirst)
{
    SeqTrackTreeProjectTree tree;
    const std::vector<const SSeqTrackBase*> numbered = tree.Numbered();
    for (unsigned long n = 0; n < numbered.size(); ++n)
    {
        // Starting at 0 lets the root count itself as 0. For the layer the counter passes root,
        // volume, markers, group and the group's volume track, and stops at 5.
        unsigned long counter = 0;
        EXPECT_TRUE(tree.root.FindTrackIndex(numbered[n], counter)) << n;
        EXPECT_EQ(counter, n);
        // Number 0 is the root itself, which a search among its children cannot return.
        if (n == 0)
            continue;
        // The child search begins below the root, so its counter starts at 1, the number of the
        // root's first child.
        unsigned long first = 1;
        EXPECT_EQ(tree.root.FindChildTrack(n, first).get(), numbered[n]) << n;
    }
    // The highest number is 8, so 9 is one past the end: the search walks the eight tracks below
    // the root, taking the counter from 1 to 9, and returns null.
    unsigned long counter = 1;
    EXPECT_EQ(tree.root.FindChildTrack(9, counter), nullptr);
    EXPECT_EQ(counter, 9u) << "the counter stands after the tree";
    // A track outside the tree is reported by the return value, so the counter means a number only
    // when the call gave true.
    SSeqTrack stranger;
    counter = 0;
    EXPECT_FALSE(tree.root.FindTrackIndex(&stranger, counter));
}

// Usage, selection and depth are separate conditions of a query. Results come in depth-first
// order, and the searched track is not among them.
TEST_F(TrackTreeTest, ChildQueriesWalkTheTreeInOrder)
{
    SeqTrackTreeProjectTree tree;
    tree.group->SetSelected(true);
    SSeqTrack::TrackList found;
    // The layer, number 5, comes before the audio track, number 7, although it lies one level
    // deeper. The volume tracks have a usage of their own and do not match Audio.
    tree.root.GetChildTracks(found, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny, true);
    EXPECT_EQ(found, (SSeqTrack::TrackList{tree.layer, tree.audio}));
    // The list is emptied by hand between the two queries, so that the second comparison sees the
    // second result only.
    found.clear();
    tree.root.GetChildTracks(found, SSeqTrackBase::eUsageNone, SSeqTrackBase::eTrackSearchSelected, true);
    EXPECT_EQ(found, SSeqTrack::TrackList{tree.group});
    // With eUsageNone no usage is asked for, so the deep count is the nine tracks less the root,
    // 8. Without descending it is volume, markers, group and audio, 4. The volume usage is met
    // four times: below root, group, layer and audio.
    EXPECT_EQ(tree.root.GetNumChildTracks(SSeqTrackBase::eUsageNone, true), 8u);
    EXPECT_EQ(tree.root.GetNumChildTracks(SSeqTrackBase::eUsageNone, false), 4u);
    EXPECT_EQ(tree.root.GetNumChildTracks(kSeqTrackTreeVolume, true), 4u);
    // The local index counts direct children only: volume 0, markers 1, group 2, audio 3. The
    // layer is a grandchild and gives -1.
    EXPECT_EQ(tree.root.GetChildLocalIndex(tree.audio.get()), 3);
    EXPECT_EQ(tree.root.GetChildLocalIndex(tree.layer.get()), -1);
}

// Edit, sequence and param tracks can be made as children; for the mix class and for no class the
// call gives null and leaves the child list as it was.
TEST_F(TrackTreeTest, ChildTracksOfEachClass)
{
    SSeqTrack root;
    const struct
    {
        SSeqTrackBase::eTrackClass trackClass;
        bool made;
        // Compared only for tracks that turn out to be sequence tracks. There the 1 is the new
        // track's own volume track.
        std::size_t children;
    } cases[] = {{SSeqTrackBase::eTrackClassEdit, true, 0},
                 {SSeqTrackBase::eTrackClassSequence, true, 1},
                 {SSeqTrackBase::eTrackClassParam, true, 0},
                 {SSeqTrackBase::eTrackClassMix, false, 0},
                 {SSeqTrackBase::eTrackClassNone, false, 0}};
    for (const auto& c : cases)
    {
        // Index 0 puts the new track in front of the rest, so the root's volume track moves up by
        // one with every success and does not stay the first child.
        const auto track = root.CreateChildTrack(c.trackClass, SSeqTrackBase::eUsageAudio, 0);
        EXPECT_EQ(track != nullptr, c.made) << c.trackClass;
        if (track == nullptr)
            continue;
        EXPECT_EQ(track->GetClass(), c.trackClass);
        EXPECT_EQ(track->GetParentTrack(), &root);
        EXPECT_EQ(root.GetChildLocalIndex(track.get()), 0) << "inserted at the index";
        if (const auto sequence = AsSequence(track))
        {
            EXPECT_EQ(sequence->GetChildTrackList().size(), c.children);
        }
    }
    // Three tracks made plus the root's own volume track; the two refused classes added nothing.
    EXPECT_EQ(root.GetChildTrackList().size(), 4u);
}

// For both methods the last argument picks the side: true places the track after the other one,
// false before it. A refused call returns false.
TEST_F(TrackTreeTest, MovingAndAddingSiblings)
{
    SeqTrackTreeProjectTree tree;
    const auto volume = tree.root.GetVolumeTrackSP();
    EXPECT_FALSE(tree.root.MoveChildTrack(volume, volume, true));
    EXPECT_FALSE(tree.root.MoveChildTrack(tree.layer, tree.audio, true)) << "not a child of the root";
    EXPECT_FALSE(tree.root.MoveChildTrack(nullptr, tree.audio, true));
    // From [volume, markers, group, audio] the volume track goes behind audio, giving [markers,
    // group, audio, volume]. Audio then goes in front of markers, giving [audio, markers, group,
    // volume].
    EXPECT_TRUE(tree.root.MoveChildTrack(volume, tree.audio, true));
    EXPECT_EQ(tree.root.GetChildTrackList().back(), volume) << "the first child moved after the last";
    EXPECT_TRUE(tree.root.MoveChildTrack(tree.audio, tree.markers, false));
    EXPECT_EQ(tree.root.GetChildTrackList(), (SSeqTrack::TrackList{tree.audio, tree.markers, tree.group, volume}));

    const auto before = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    const auto after = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    // The group stands at index 2. The track put before it takes 2 and pushes the group to 3, so
    // the one put after it lands at 4, with the volume track behind at 5.
    EXPECT_TRUE(tree.group->AddSiblingTrack(before, false));
    EXPECT_TRUE(tree.group->AddSiblingTrack(after, true));
    EXPECT_EQ(tree.root.GetChildLocalIndex(before.get()), 2);
    EXPECT_EQ(tree.root.GetChildLocalIndex(after.get()), 4);
    EXPECT_EQ(after->GetParentTrack(), &tree.root);
    EXPECT_FALSE(tree.root.AddSiblingTrack(before, true)) << "the root has no parent";
    EXPECT_FALSE(tree.group->AddSiblingTrack(nullptr, true));
}

// A group and its layers keep their marks in step in both directions. Upwards the group is
// enabled, or solo, while at least one layer is; downwards a change to the group is handed to its
// audio children.
TEST_F(TrackTreeTest, EnabledAndSoloGoBetweenAGroupAndItsLayers)
{
    SSoundFile cue, one, two;
    one.SetLayerNumber(1);
    two.SetLayerNumber(2);
    SSeqTrack group(SSeqTrackBase::eUsageGroup, &cue);
    const auto first = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio, &one);
    const auto second = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio, &two);
    group.AddChildTrack(first, SSeqTrack::kAppend);
    group.AddChildTrack(second, SSeqTrack::kAppend);

    EXPECT_TRUE(first->SetEnabled(false));
    EXPECT_TRUE(group.IsEnabled()) << "the other layer is still enabled";
    EXPECT_TRUE(second->SetEnabled(false));
    EXPECT_FALSE(group.IsEnabled()) << "the last enabled layer went";
    // Enabling one layer is enough to bring the group back, but that change must not run down
    // again, or the first layer would be enabled as well.
    EXPECT_TRUE(second->SetEnabled(true));
    EXPECT_TRUE(group.IsEnabled());
    EXPECT_FALSE(first->IsEnabled()) << "one level: the sibling is left alone";

    EXPECT_TRUE(group.SetEnabled(false));
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_FALSE(second->IsEnabled());
    EXPECT_TRUE(group.GetVolumeTrack()->IsEnabled()) << "only Audio children follow";
    EXPECT_TRUE(group.SetEnabled(true));
    EXPECT_TRUE(first->IsEnabled());
    // The return value tells whether the mark changed. The group is already enabled here, so the
    // call gives false.
    EXPECT_FALSE(group.SetEnabled(true)) << "no change, no cascade";

    // Solo follows the same rule as enabled: the first layer raises the group's mark, and only
    // when the last soloed layer is released does the group lose it.
    EXPECT_TRUE(first->SetSolo(true));
    EXPECT_TRUE(group.IsSolo());
    EXPECT_TRUE(second->SetSolo(true));
    EXPECT_TRUE(first->SetSolo(false));
    EXPECT_TRUE(group.IsSolo()) << "the other layer still solos";
    EXPECT_TRUE(second->SetSolo(false));
    EXPECT_FALSE(group.IsSolo());
    // Set on the group itself, solo goes down to both layers, whose marks were just cleared.
    EXPECT_TRUE(group.SetSolo(true));
    EXPECT_TRUE(first->IsSolo());
    EXPECT_TRUE(second->IsSolo());

    // A plain audio track (no source file) is no layer: it leaves its parent alone.
    SSeqTrack root(SSeqTrackBase::eUsageAudio);
    const auto plain = AsSequence(root.CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio,
                                                        SSeqTrack::kAppend));
    EXPECT_TRUE(plain->SetEnabled(false));
    EXPECT_TRUE(root.IsEnabled());
}

// Unlike enabling, which reaches audio children only, a lock goes through the whole subtree,
// volume tracks included. Unlocking takes the same way.
TEST_F(TrackTreeTest, LockingAGroupLocksEveryTrackBelowIt)
{
    SeqTrackTreeProjectTree tree;
    auto marker = std::make_shared<SElementMarker>();
    tree.layer->AddElement(marker, 1.0);
    // Selected beforehand, so that the deselection by the lock can be seen.
    marker->SetSelected(true);
    EXPECT_TRUE(tree.group->SetLocked(true));
    // The casts give the list one element type; without them the braces would mix SSeqTrack and
    // SParamTrack pointers and no list type could be deduced.
    for (const SSeqTrackBase* track : {static_cast<const SSeqTrackBase*>(tree.group.get()),
                                       static_cast<const SSeqTrackBase*>(tree.group->GetVolumeTrack()),
                                       static_cast<const SSeqTrackBase*>(tree.layer.get()),
                                       static_cast<const SSeqTrackBase*>(tree.layer->GetVolumeTrack())})
        EXPECT_TRUE(track->IsLocked());
    EXPECT_FALSE(marker->IsSelected()) << "locking deselects the elements";
    // The audio track is the group's sibling, so the lock on the group does not reach it.
    EXPECT_FALSE(tree.audio->IsLocked());
    EXPECT_TRUE(tree.group->SetLocked(false));
    EXPECT_FALSE(tree.layer->GetVolumeTrack()->IsLocked());
}

// Follows a cue with two layer files from the making of its layer tracks to the mix that their
// volumes add up to. Layers are counted from 1 while the file vector counts from 0.
TEST_F(TrackTreeTest, LayerTracksOfAMultiLayerCue)
{
    SSoundFile cue;
    cue.SetDisplayName(SString(u"Big Cue"));
    for (const char16_t* name : {u"Drums", u"Bass"})
    {
        auto layer = std::make_shared<SSoundFile>();
        layer->SetDisplayName(SString(name));
        // The size is read before the file is pushed, so Drums gets 0 + 1 = 1 and Bass 1 + 1 = 2.
        layer->SetLayerNumber(static_cast<long>(cue.GetCreateFileVector().size() + 1));
        cue.GetCreateFileVector().push_back(layer);
    }
    SSeqTrack group(SSeqTrackBase::eUsageGroup, &cue);
    group.CreateLayerTracks();
    EXPECT_EQ(group.GetName(), SString(u"Big Cue"));
    // The group's volume track and one track per layer file. As the volume track holds index 0, a
    // child's index equals its layer number, and its file is at that index less 1.
    ASSERT_EQ(group.GetChildTrackList().size(), 3u);
    for (unsigned long i = 1; i <= 2; ++i)
    {
        const auto layer = AsSequence(group.GetChildTrackList()[i]);
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(layer->IsLayerTrack());
        EXPECT_EQ(layer->GetLayerNumber(), static_cast<long>(i));
        EXPECT_EQ(layer->GetSourceFile(), cue.GetCreateFileVector()[i - 1].get());
        EXPECT_EQ(layer->GetName(), cue.GetLayerName(i));
        EXPECT_NE(layer->GetVolumeTrack(), nullptr);
    }

    // An element placed on a layer track plays the layer's file.
    const auto drums = AsSequence(group.GetChildTrackList()[1]);
    auto clip = Clip(2.0);
    // The clip starts out with the cue's own file so that the change to the layer's file on adding
    // can be seen.
    clip->SetSourceFile(&cue);
    drums->AddElement(clip, 0.0);
    EXPECT_EQ(clip->GetSourceFile(), cue.GetCreateFileVector()[0].get());
    // The clip has let go of the cue file, and the group's pointer to it is not counted, so the
    // count is back at 0.
    EXPECT_EQ(cue.GetRefCount(), 0);

    // The layers' volumes at a time make a layer mix.
    drums->GetVolumeTrack()->AddParam(4.0, 0.5f, true);
    const auto bass = AsSequence(group.GetChildTrackList()[2]);
    // Changing the bass track's first and only point makes its volume 0.25 at any time.
    static_cast<SParam&>(*bass->GetVolumeTrack()->GetParam(0UL)).SetValue(0.25f);
    SLayerMix mix;
    EXPECT_EQ(group.GetLayerVolumeMixAtTime(mix, 2.0), 2);
    EXPECT_EQ(mix.GetLayerCount(), 2);
    EXPECT_FLOAT_EQ(mix.GetLayerValue(1), 0.75f);
    EXPECT_FLOAT_EQ(mix.GetLayerValue(2), 0.25f);
    EXPECT_FLOAT_EQ(mix.GetLayerValue(3), 1.0f) << "layers without a track stay";

    SSeqTrack plain;
    plain.CreateLayerTracks();
    EXPECT_EQ(plain.GetChildTrackList().size(), 1u) << "nothing without a source file";
    // The same mix is passed again on purpose: its two layers from the call above must be gone, as
    // a track without layer tracks gives an empty mix.
    EXPECT_EQ(plain.GetLayerVolumeMixAtTime(mix, 1.0), 0);
    EXPECT_EQ(mix.GetLayerCount(), 0);
}

// The layers in use at a time come from the latest slot particle at or before it, in the cue under
// that time. Particle times count from the cue's start, track times do not.
TEST_F(TrackTreeTest, LayerUsageAtATime)
{
    SSeqTrack group(SSeqTrackBase::eUsageGroup);
    auto cue = Cue(10.0);
    cue->AddTestParticle(0.0, SParticle::eParticleSlot, 0x3);
    cue->AddTestParticle(2.0, SParticle::eParticleSection);
    cue->AddTestParticle(4.0, SParticle::eParticleSlot, 0x5);
    // Placed at 10 s with length 10, the cue covers 10 to 20. Track time 13 is 3 in the cue, where
    // the slot at 0 still holds with 0x3: the section at 2 does not end it. Track time 14 is 4 in
    // the cue, where the second slot begins with 0x5.
    group.AddElement(cue, 10.0);
    const struct
    {
        double t;
        bool found;
        // The start of the cue belongs to it and its end does not: 10 is found, 20 is not. A miss
        // still writes a value, the same one before and after the cue.
        std::uint32_t layers;
    } cases[] = {{9.0, false, 0x0FFFFFFF}, {10.0, true, 0x3}, {13.0, true, 0x3},
                 {14.0, true, 0x5},        {19.0, true, 0x5}, {20.0, false, 0x0FFFFFFF}};
    for (const auto& c : cases)
    {
        // Filled with a value that no row expects, so a call that left the flags untouched would
        // fail.
        SBitFlags layers(0x1234);
        EXPECT_EQ(group.GetLayerUsageUsageAtTime(layers, c.t), c.found) << c.t;
        EXPECT_EQ(layers.m_Flags, c.layers) << c.t;
    }

    SSeqTrack audio(SSeqTrackBase::eUsageAudio);
    audio.AddElement(Clip(5.0), 0.0);
    SBitFlags layers;
    // A clip on an audio track counts as found although it has no layer bits to give. The same
    // clip on a markers track is not found.
    EXPECT_TRUE(audio.GetLayerUsageUsageAtTime(layers, 1.0));
    EXPECT_EQ(layers.m_Flags, 0u);
    SSeqTrack markers(SSeqTrackBase::eUsageMarkers);
    markers.AddElement(Clip(5.0), 0.0);
    EXPECT_FALSE(markers.GetLayerUsageUsageAtTime(layers, 1.0));
}

// Gathers the times of elements in the tracks below the root into one ordered set, where a time
// keeps a single kind. The first half tests the minimum spacing, the second which kind wins.
TEST_F(TrackTreeTest, BeatTimesOfTheCuesBelow)
{
    SSeqTrack root(SSeqTrackBase::eUsageGroup);
    const auto audio = AsSequence(root.CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio,
                                                        SSeqTrack::kAppend));
    audio->AddElement(Clip(10.0), 0.0);
    // The second clip starts 0.05 s after the first one ends and runs to 20, so the edges are 0,
    // 10, 10.05 and 20.
    audio->AddElement(Clip(9.95), 10.05);
    SBeatTimeSet spaced;
    root.GetBeatTimes(spaced, kBeatDataEdge, true, 0.1);
    std::vector<double> times;
    for (const auto& [t, kind] : spaced)
        times.push_back(t.GetSeconds());
    EXPECT_EQ(times, (std::vector<double>{0.0, 10.0, 20.0})) << "10.05 lies within 0.1 s of 10";

    // Passes run edges, sections, blocks, bars, beats: the first kind at a time stays.
    const auto group = AsSequence(root.CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageGroup,
                                                        SSeqTrack::kAppend));
    // Placed at 30, this cue runs to 38. Its slot at 0 falls on the edge at 30 and is not listed
    // as a block; at 32 the section comes before the flagged beat. The flagged beat at 3 becomes
    // the bar at 33, and the plain one at 5 the beat at 35.
    auto cue = Cue(8.0);
    cue->AddTestParticle(0.0, SParticle::eParticleSlot);
    cue->AddTestParticle(2.0, SParticle::eParticleSection);
    cue->AddTestParticle(2.0, SParticle::eParticleBeat, 0, true);
    cue->AddTestParticle(3.0, SParticle::eParticleBeat, 0, true);
    cue->AddTestParticle(4.0, SParticle::eParticleSlot);
    cue->AddTestParticle(5.0, SParticle::eParticleBeat);
    cue->AddTestParticle(9.0, SParticle::eParticleBeat); // past the element's end
    group->AddElement(cue, 30.0);
    // The block element covers 40 to 42 and yields edges and beats just as a cue does. The clip
    // after it has no particles and gives its two edges only.
    auto block = Cue(2.0, SElementBase::eElementBlock);
    block->AddTestParticle(1.0, SParticle::eParticleBeat);
    group->AddElement(block, 40.0);
    auto file = Clip(2.0);
    group->AddElement(file, 50.0);

    SBeatTimeSet all;
    // All five kinds come back for this mask. With spacing turned off, 10.05 stays beside 10.
    root.GetBeatTimes(all, 0x1F, false, 0.0);
    const std::vector<std::pair<double, eBeatData>> expected = {
        {0.0, kBeatDataEdge},     {10.0, kBeatDataEdge},   {10.05, kBeatDataEdge}, {20.0, kBeatDataEdge},
        {30.0, kBeatDataEdge},    {32.0, kBeatDataSection}, {33.0, kBeatDataBar},  {34.0, kBeatDataBlock},
        {35.0, kBeatDataBeat},    {38.0, kBeatDataEdge},   {40.0, kBeatDataEdge},  {41.0, kBeatDataBeat},
        {42.0, kBeatDataEdge},    {50.0, kBeatDataEdge},   {52.0, kBeatDataEdge}};
    std::vector<std::pair<double, eBeatData>> got;
    for (const auto& [t, kind] : all)
        got.emplace_back(t.GetSeconds(), kind);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        // Times are sums of a placement and a time within the element, so they are compared with a
        // tolerance, the kinds exactly.
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-9) << i;
        EXPECT_EQ(got[i].second, expected[i].second) << i;
    }

    SBeatTimeSet beats;
    // With bars alone asked for, the section no longer takes the time 32, so both flagged beats
    // count: 32 and 33.
    root.GetBeatTimes(beats, kBeatDataBar, false, 0.0);
    EXPECT_EQ(beats.size(), 2u) << "only beats with their second flag are bars";
}

// CopyInternally puts the snapshot's content into a track that stays the same object. The children
// it gets are new copies, so the snapshot keeps its own.
TEST_F(TrackTreeTest, RestoringATrackReplacesItsChildren)
{
    SeqTrackTreeProjectTree tree;
    // Tracks are copied in depth but source files are not: the copies point at the same two files
    // as the originals.
    const auto snapshot = AsSequence(tree.group->MakeCopy());
    ASSERT_EQ(snapshot->GetChildTrackList().size(), 2u);
    EXPECT_EQ(AsSequence(snapshot->GetChildTrackList()[1])->GetSourceFile(), &tree.layerFile);
    EXPECT_EQ(snapshot->GetSourceFile(), &tree.cueFile);

    // Detaching clears the child's parent and reports whether it was a child at all, so the second
    // call gives false.
    tree.group->DetachChildTrack(tree.layer);
    tree.group->SetName(SString(u"changed"));
    EXPECT_EQ(tree.layer->GetParentTrack(), nullptr);
    EXPECT_FALSE(tree.group->DetachChildTrack(tree.layer));
    tree.group->CopyInternally(snapshot.get());
    ASSERT_EQ(tree.group->GetChildTrackList().size(), 2u);
    EXPECT_EQ(tree.group->GetChildTrackList()[1]->GetParentTrack(), tree.group.get());
    // Had the snapshot's own child been hung into the tree, it would have two owners and one
    // parent pointer.
    EXPECT_NE(tree.group->GetChildTrackList()[1], snapshot->GetChildTrackList()[1]);
    EXPECT_EQ(tree.group->GetName(), snapshot->GetName());
    unsigned long counter = 0;
    // Counted again from the root: volume 1, markers 2, group 3, the group's volume 4, the layer
    // 5.
    EXPECT_TRUE(tree.root.FindTrackIndex(tree.group->GetChildTrackList()[1].get(), counter));
    EXPECT_EQ(counter, 5u) << "the restored layer has its number again";
}

/**
    A project root with two audio tracks of clips on an open file, the second with an audio
    child of its own, and a recorder of what is announced.
*/
struct RestoredProject
{
    explicit RestoredProject(SSoundFile& file)
    {
        // The announcements are told apart by this address, so it is set before the tree is built.
        project.SetMessageID(&document);
        root->SetUsage(SSeqTrackBase::eUsageGroup);
        root->SetParentProject(&project);
        for (int t = 0; t < 2; ++t)
        {
            auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio, &file);
            track->SetName(SString(t == 0 ? u"First" : u"Second"));
            for (int c = 0; c < 3; ++c)
            {
                auto clip = Clip(0.05);
                clip->SetSourceFile(&file);
                // The first track's clips start at 0, 0.2 and 0.4, the second's at 0.01, 0.21 and
                // 0.41, so the two tracks differ in the saved text.
                track->AddElement(clip, 0.2 * c + 0.01 * t);
            }
            root->AddChildTrack(track, SSeqTrack::kAppend);
        }
        auto nested = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio, &file);
        auto clip = Clip(0.05);
        clip->SetSourceFile(&file);
        nested->AddElement(clip, 0.5);
        // Second() finds its track by position, so this has to wait until the loop has appended
        // both.
        Second()->AddChildTrack(nested, SSeqTrack::kAppend);
        // Sends what building the tree has left waiting, so that it does not turn up among later
        // announcements.
        SBroadcast::Get()->BroadcastAllWaiting();
    }

    // Looked up by position at each call, so after a restore these give the tracks now in the
    // tree. They hold only while the root has its volume track followed by both audio tracks.
    std::shared_ptr<SSeqTrack> First() const { return AsSequence(root->GetChildTrackList()[1]); }
    std::shared_ptr<SSeqTrack> Second() const { return AsSequence(root->GetChildTrackList()[2]); }
    std::shared_ptr<SSeqTrack> Nested() const { return AsSequence(Second()->GetChildTrackList()[1]); }

    /** Every track under the root, depth first, so that two projects' tracks can be paired. */
    std::vector<const SSeqTrackBase*> Tracks() const
    {
        std::vector<const SSeqTrackBase*> out;
        // A lambda cannot call itself by name, hence the std::function, which it captures by
        // reference. Tracks that are not sequence tracks have no children to visit.
        std::function<void(const SSeqTrackBase*)> walk = [&](const SSeqTrackBase* track) {
            out.push_back(track);
            if (const auto* tree = dynamic_cast<const SSeqTrack*>(track))
                for (const auto& child : tree->GetChildTrackList())
                    walk(child.get());
        };
        walk(root.get());
        return out;
    }

    /** This project's announcements, each track given as its depth-first number (-1: the project, -2: none of its tracks). */
    std::vector<std::pair<int, std::uint32_t>> NumberedAnnouncements() const
    {
        // Numbered as the tree stands at the time of the call, so an announcement about a track
        // that has since left the tree gives -2.
        const std::vector<const SSeqTrackBase*> tracks = Tracks();
        std::vector<std::pair<int, std::uint32_t>> out;
        for (const Announcement& a : recorder.m_Seen)
        {
            // Both projects' recorders can see the other's messages, so those with another id are
            // dropped.
            if (a.id != &document)
                continue;
            const auto at = std::find(tracks.begin(), tracks.end(), a.track);
            const int number = a.track == nullptr ? -1 : at == tracks.end() ? -2 : static_cast<int>(at - tracks.begin());
            // Track number and message share one integer: track 3 with message 4 gives 34. They
            // stay apart as long as messages are below 10.
            out.emplace_back(number * 10 + a.message, a.flags);
        }
        return out;
    }

    std::string Saved() const
    {
        XmlDocument doc;
        SSoundFileMap files;
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is noted and
        // the text returned all the same.
        EXPECT_TRUE(root->Serialize(false, &doc.Db(), doc.Root(), files, 101, false));
        return doc.Text();
    }

    // The order of the members matters. The root goes before the project and the id it refers to,
    // and the recorder, made last, is ready before the constructor's body runs.
    SMessageId document;
    TestProject project;
    std::shared_ptr<SSeqTrack> root = std::make_shared<SSeqTrack>();
    AnnouncementRecorder recorder;
};

// TakeInternally moves the snapshot's tracks into the tree where CopyInternally copies them. For
// the saved text, the announcements and the rebuilt clips both must come to the same.
TEST_F(TrackTreeTest, TakingASnapshotRestoresWhatCopyingItDoes)
{
    TempTree dir;
    ASSERT_TRUE(WriteAudioFile(dir.Path("tone.wav"), AudioFileKind::Wav, 48000, 1, 48000, SineSignal(48000, 440)));
    // Declared before the two projects, whose tracks and clips both refer to it, so it outlives
    // them.
    SSoundFile file;
    ASSERT_EQ(file.Open(dir.Spec("tone.wav")), 0);

    // Two equal projects: one is restored from a copy of its snapshot, the other takes it.
    RestoredProject copied(file), taken(file);
    const std::string before = copied.Saved();
    // The two are compared with one another later, which says something only if they start out
    // equal.
    ASSERT_EQ(taken.Saved(), before);
    ASSERT_EQ(copied.First()->GetSoundClips().size(), 3u);

    std::shared_ptr<SSeqTrackBase> copiedSnapshot, takenSnapshot;
    {
        // The braces end the guard's life once both snapshots are made, ahead of the edits below.
        SStSuspendChanges suspend;
        copiedSnapshot = copied.root->MakeCopy();
        takenSnapshot = taken.root->MakeCopy();
    }
    for (RestoredProject* p : {&copied, &taken})
    {
        // First() is detached last, since taking it out shifts the positions by which First() and
        // Second() find their tracks.
        p->First()->DetachElement(p->First()->GetElement(1));
        p->Second()->SetName(SString(u"Renamed"));
        p->Nested()->GetElement(0)->SetStart(0.7);
        p->root->DetachChildTrack(p->First());
        SBroadcast::Get()->BroadcastAllWaiting();
        // Emptied after the flush, so the edits are not counted as part of the restore.
        p->recorder.m_Seen.clear();
    }
    // Makes sure the edits show in the saved text; otherwise the comparison after the restore
    // would prove nothing.
    ASSERT_NE(taken.Saved(), before);
    // A copy of the list, made now because taking the snapshot empties its own.
    const std::vector<std::shared_ptr<SSeqTrackBase>> snapshotChildren = AsSequence(takenSnapshot)->GetChildTrackList();

    // The tracks replaced stay alive, so no new track can take the address of an old one.
    const std::vector<std::shared_ptr<SSeqTrackBase>> replaced[] = {copied.root->GetChildTrackList(),
                                                                     taken.root->GetChildTrackList()};
    taken.root->TakeInternally(*takenSnapshot);
    SBroadcast::Get()->BroadcastAllWaiting();
    copied.root->CopyInternally(copiedSnapshot.get());
    SBroadcast::Get()->BroadcastAllWaiting();

    EXPECT_EQ(copied.Saved(), before);
    EXPECT_EQ(taken.Saved(), before) << "the saved project is the one of the snapshot";
    EXPECT_EQ(taken.NumberedAnnouncements(), copied.NumberedAnnouncements()) << "announced as the copy is";
    EXPECT_FALSE(taken.recorder.m_Seen.empty());
    for (const RestoredProject* p : {&copied, &taken})
    {
        // The edits left the first track with two elements and moved the nested clip to 0.7. Three
        // clips and a destination of 0.5 show that the clips follow the restored elements.
        EXPECT_EQ(p->First()->GetSoundClips().size(), 3u) << "the clips are built again";
        EXPECT_EQ(p->Second()->GetSoundClips().size(), 3u);
        ASSERT_EQ(p->Nested()->GetSoundClips().size(), 1u);
        EXPECT_EQ(p->Nested()->GetSoundClips()[0].GetDestination(), STime(0.5));
    }

    // The snapshot's own tracks are now the live ones, parented and in the project.
    ASSERT_EQ(taken.root->GetChildTrackList(), snapshotChildren);
    EXPECT_TRUE(AsSequence(takenSnapshot)->GetChildTrackList().empty());
    for (const auto& child : taken.root->GetChildTrackList())
    {
        EXPECT_EQ(child->GetParentTrack(), taken.root.get());
        EXPECT_EQ(child->GetParentProject(), &taken.project);
    }
    // The project has to reach the grandchildren too, and elements must point at the track that
    // now holds them.
    EXPECT_EQ(taken.Nested()->GetParentProject(), &taken.project);
    EXPECT_EQ(taken.Nested()->GetElement(0)->GetTrack(), taken.Nested().get());
}
} // namespace
