/*
 * Checks the mix track that an element owns once it has been on a group track. Adding the element
 * to such a track creates the mix track, which then follows the element: its parent and project
 * links change as the element moves, it is copied and saved with it, and it is announced as
 * leaving when the element is destroyed. Its points are kept in element time, while callers may
 * pass or ask for track time instead. Points beyond the element's end are removed when a change is
 * handled, so Flush matters here too.
 */
#include "sequence/SequenceFixture.h"

#include "sequence/mix/SMixTrack.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
using ElementGroupTest = SequenceFixture;

/** A mix track's points as starts. */
std::vector<double> ElementGroupStarts(const SParamTrackBase& track)
{
    std::vector<double> starts;
    // Passing true asks for the time from the element's start; false would give the track time.
    for (const SParamPtr& point : track.GetParamList())
        starts.push_back(point->GetStart(true).GetSeconds());
    return starts;
}

TEST_F(ElementGroupTest, TheMixTrackComesWithAGroupTrackAndStaysWithTheElement)
{
    SSoundFile cueFile;
    SSeqTrack root(SSeqTrackBase::eUsageGroup);
    const auto audio = std::static_pointer_cast<SSeqTrack>(
        root.CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend));
    const auto group = std::static_pointer_cast<SSeqTrack>(
        root.CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageGroup, SSeqTrack::kAppend));
    auto cue = Cue(10.0);
    // Set before the element reaches the group track, and the mix track made there takes over this
    // file.
    cue->SetSourceFile(&cueFile);

    audio->AddElement(cue, 0.0);
    EXPECT_EQ(cue->GetMixTrack(), nullptr) << "a plain audio track makes none";

    // The element is still on the audio track, so this call moves it.
    group->AddElement(cue, 0.0);
    SParamTrackBase* mix = cue->GetMixTrack();
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->GetClass(), SSeqTrackBase::eTrackClassMix);
    EXPECT_EQ(mix->GetUsage(), SSeqTrackBase::eUsageMix);
    EXPECT_EQ(mix->GetOwnerElement(), cue.get());
    // The link goes one way. The mix track knows the group track as its parent, but the group does
    // not list it among its children, so a walk over child tracks does not meet it.
    EXPECT_EQ(mix->GetParentTrack(), group.get());
    EXPECT_EQ(group->GetChildLocalIndex(mix), -1) << "the mix track is no child of the tree";
    EXPECT_EQ(cue->GetMixTrackAsMix()->GetSourceFile(), &cueFile);
    EXPECT_EQ(ElementGroupStarts(*mix), std::vector<double>{0.0}) << "a new mix track has its point at 0";

    audio->AddElement(cue, 0.0);
    // The same pointer shows that the track was kept and not made anew, so its points survive a
    // move between tracks.
    EXPECT_EQ(cue->GetMixTrack(), mix) << "leaving the group track keeps the mix track";
    EXPECT_EQ(mix->GetParentTrack(), audio.get());
    audio->DetachElement(cue);
    EXPECT_EQ(mix->GetParentTrack(), nullptr);

    // Uses the group usage on purpose: the class of the track decides here, not its usage.
    SSeqTrackEdit blocks(SSeqTrackBase::eUsageGroup);
    blocks.AddElement(cue, 0.0);
    EXPECT_EQ(mix->GetParentTrack(), nullptr) << "an element track is no sequence track";
}

TEST_F(ElementGroupTest, MixPointsAreElementTimes)
{
    SSoundFile cueFile;
    SSeqTrack group(SSeqTrackBase::eUsageGroup);
    auto cue = Cue(10.0);
    cue->SetSourceFile(&cueFile);
    group.AddElement(cue, 20.0);
    SMixTrack& mix = *cue->GetMixTrackAsMix();
    // The last argument says whether the time is element time. With false, 24 s on the track is 24
    // - 20 = 4 s into the element.
    EXPECT_TRUE(mix.AddParam(24.0, 0UL, false));
    EXPECT_EQ(ElementGroupStarts(mix), (std::vector<double>{0.0, 4.0}));
    const SParamPtr point = mix.GetParam(1UL);
    EXPECT_EQ(point->GetStart(false), STime(24.0));
    // A segment runs to the next point or, for the last one, to the element's end at 20 + 10 = 30
    // s, which makes this one 6 s long.
    EXPECT_EQ(point->GetEnd(false), STime(30.0)) << "the last segment ends with the element";
    EXPECT_EQ(point->GetLength(), STime(6.0));
    EXPECT_EQ(mix.GetParam(24.0, SParamTrackBase::eParamAt, false), point);
    // 45 s would be 25 s into a 10 s element, so the point is placed at 10 s instead of being
    // refused.
    EXPECT_TRUE(mix.AddParam(45.0, 0UL, false));
    EXPECT_EQ(ElementGroupStarts(mix), (std::vector<double>{0.0, 4.0, 10.0})) << "clamped to the element's length";
    EXPECT_FALSE(mix.SlideParam(mix.GetParam(0UL), 3.0, true)) << "the point at 0 stays";
}

TEST_F(ElementGroupTest, PointsPastTheElementGoWhenTheChangeIsHandled)
{
    SSoundFile cueFile;
    SSeqTrack group(SSeqTrackBase::eUsageGroup);
    auto cue = Cue(10.0);
    cue->SetSourceFile(&cueFile);
    group.AddElement(cue, 0.0);
    // Handles what the setup raised, so that the later Flush deals with the inserted point.
    Flush();
    SMixTrack& mix = *cue->GetMixTrackAsMix();
    auto beyond = std::make_shared<SMixParam>(12.0);
    ASSERT_TRUE(beyond->Initialize(&mix, 0UL));
    // The qualified name calls the base class version directly. SMixTrack's own AddParam would
    // clamp 12 s to 10 s and there would be nothing to remove.
    ASSERT_TRUE(mix.SParamTrackBase::AddParam(SParamPtr(beyond))) << "the plain insertion does not clamp";
    EXPECT_EQ(ElementGroupStarts(mix), (std::vector<double>{0.0, 12.0}));
    // The point stays in the list until here, so code that runs between an insertion and its
    // handling can meet points past the end.
    Flush();
    EXPECT_EQ(ElementGroupStarts(mix), std::vector<double>{0.0});
}

TEST_F(ElementGroupTest, CopyingTakesExactlyTheOthersPoints)
{
    SSoundFile cueFile;
    SSeqTrack group(SSeqTrackBase::eUsageGroup);
    auto source = Cue(20.0), target = Cue(20.0);
    source->SetSourceFile(&cueFile);
    target->SetSourceFile(&cueFile);
    group.AddElement(source, 0.0);
    group.AddElement(target, 30.0);
    for (double t : {3.0, 8.0})
        source->GetMixTrackAsMix()->AddParam(t, 0UL, true);
    // Together with the point at 0 this makes five points, more than the source has. Leftovers
    // would show if the copy merged the lists or only overwrote the first entries.
    for (double t : {1.0, 2.0, 4.0, 6.0})
        target->GetMixTrackAsMix()->AddParam(t, 0UL, true);
    ASSERT_EQ(target->GetMixTrack()->GetNumParams(), 5u);
    target->Copy(*source);
    // Each element keeps a mix track of its own, so later edits to one do not reach the other.
    ASSERT_NE(target->GetMixTrack(), source->GetMixTrack());
    EXPECT_EQ(ElementGroupStarts(*target->GetMixTrack()), (std::vector<double>{0.0, 3.0, 8.0}));
    // Copied points must name the new track as their parent, or they would still lead back to the
    // source's track.
    EXPECT_EQ(target->GetMixTrack()->GetParam(1UL)->GetParentTrack(), target->GetMixTrack());

    auto fresh = Cue(20.0);
    // This element has been on no track at all, so the mix track comes from the copy alone.
    fresh->Copy(*source);
    ASSERT_NE(fresh->GetMixTrack(), nullptr) << "made for the copy";
    EXPECT_EQ(ElementGroupStarts(*fresh->GetMixTrack()), (std::vector<double>{0.0, 3.0, 8.0}));
    EXPECT_EQ(fresh->GetMixTrack()->GetOwnerElement(), fresh.get());

    const SElementPtr copy = source->MakeCopy();
    const auto* copied = static_cast<const TestCue*>(copy.get());
    ASSERT_NE(copied->GetMixTrack(), nullptr);
    EXPECT_EQ(copied->GetMixTrack()->GetNumParams(), 3u);
}

TEST_F(ElementGroupTest, DeletingAnElementAnnouncesItsMixTrackLeavingAtOnce)
{
    TestProject project;
    SSoundFile cueFile;
    // Puts a new element on a new group track within the project. The track goes out through the
    // parameter and the element is returned, so the caller decides which of the two lives longer.
    const auto place = [&](std::shared_ptr<SSeqTrack>& track) {
        track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup);
        track->SetParentProject(&project);
        auto cue = Cue(10.0);
        cue->SetSourceFile(&cueFile);
        track->AddElement(cue, 0.0);
        return cue;
    };
    const std::vector<std::uint32_t> leaving{SChanges::kChangedBit | SSeqTrackBase::kChangeDetached};

    // The track goes with the element on it: the mix track is announced before it is released.
    std::shared_ptr<SSeqTrack> first;
    // The returned pointer is a temporary that ends with this statement, which leaves the track as
    // the element's only owner. After the reset the address of the mix track serves only to look
    // up its announcements and must not be dereferenced.
    const SParamTrackBase* mix = place(first)->GetMixTrack();
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->GetParentProject(), &project);
    // Handles the setup's changes before the recorder exists, so that it sees only what the
    // deletion causes.
    Flush();
    AnnouncementRecorder recorder;
    // No Flush follows. A queued change would be handled after the mix track is gone, so the
    // announcement has to arrive during the reset.
    first.reset();
    EXPECT_EQ(recorder.FlagsOf(mix), leaving) << "at once, not queued";

    // An element that outlives its track keeps a mix track that forgot the track.
    std::shared_ptr<SSeqTrack> second;
    std::shared_ptr<TestCue> kept = place(second);
    const SParamTrackBase* keptMix = kept->GetMixTrack();
    second.reset();
    EXPECT_EQ(kept->GetTrack(), nullptr);
    EXPECT_EQ(keptMix->GetParentTrack(), nullptr);
    // Losing the track by its destruction leaves the project link in place, so the mix track can
    // still be announced when the element goes later.
    EXPECT_EQ(keptMix->GetParentProject(), &project);
    Flush();
    // Drops what was recorded so far, so that the comparison covers only the element's own end.
    recorder.m_Seen.clear();
    kept.reset();
    EXPECT_EQ(recorder.FlagsOf(keptMix), leaving);

    // Taken off its track, the mix track leaves the project with the element.
    std::shared_ptr<SSeqTrack> third;
    std::shared_ptr<TestCue> taken = place(third);
    // Taking the element off explicitly also clears the project link, unlike the destruction of
    // the track above.
    third->DetachElement(taken);
    EXPECT_EQ(taken->GetMixTrack()->GetParentProject(), nullptr);
    // The element joins while the track has no project, so the link can only come from the later
    // SetParentProject call.
    third->SetParentProject(nullptr);
    third->AddElement(taken, 0.0);
    EXPECT_EQ(taken->GetMixTrack()->GetParentTrack(), third.get());
    third->SetParentProject(&project);
    EXPECT_EQ(taken->GetMixTrack()->GetParentProject(), &project) << "the project reaches the mix track";
}

TEST_F(ElementGroupTest, TheMixTrackIsWrittenInsideTheElement)
{
    SSoundFile cueFile;
    SSoundFileMap files{{SString(u"1"), &cueFile}};
    SSeqTrack group(SSeqTrackBase::eUsageGroup);
    auto cue = Cue(10.0);
    cue->SetSourceFile(&cueFile);
    group.AddElement(cue, 0.0);
    // With the point at 0 the track now has two points, which is the number of Param nodes
    // expected below.
    cue->GetMixTrackAsMix()->AddParam(4.0, 0UL, true);
    XmlDocument doc;
    ASSERT_TRUE(cue->Serialize(false, &doc.Db(), doc.Root(), files, 101));
    // Writing the nested track must put the current node back, or values written afterwards would
    // land inside the SeqTrack node.
    EXPECT_EQ(doc.Db().GetDefaultNode(), doc.Find(u"/Project/Element")) << "the element's node stays current";
    EXPECT_EQ(doc.Count(u"/Project/Element/SeqTrack[@class='Mix']"), 1u);
    EXPECT_EQ(doc.Count(u"/Project/Element/SeqTrack/Param"), 2u);
    EXPECT_EQ(doc.Db().GetValueString(SString(u"/Project/Element/SeqTrack/SoundFileIndex")), SString(u"1"));
    EXPECT_EQ(doc.Db().GetValueString(SString(u"/Project/Element/SeqTrack/usage")), SString(u"Mix"));

    TestCue loaded;
    ASSERT_TRUE(loaded.Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), files, 101));
    // Loading makes the mix track itself; this element was not added to a group track.
    ASSERT_NE(loaded.GetMixTrack(), nullptr);
    EXPECT_EQ(ElementGroupStarts(*loaded.GetMixTrack()), (std::vector<double>{0.0, 4.0}));
    EXPECT_EQ(loaded.GetMixTrack()->GetOwnerElement(), &loaded);
    EXPECT_EQ(loaded.GetMixTrackAsMix()->GetSourceFile(), &cueFile);

    // Without its sound file found through the index, the element loads no mix track.
    SSoundFileMap missing;
    TestCue orphan;
    ASSERT_TRUE(orphan.Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), missing, 101));
    EXPECT_EQ(orphan.GetSourceFile(), nullptr);
    EXPECT_EQ(orphan.GetMixTrack(), nullptr);

    // An element without a mix track writes no SeqTrack node, not even an empty one.
    TestCue none;
    XmlDocument plain;
    ASSERT_TRUE(none.Serialize(false, &plain.Db(), plain.Root(), files, 101));
    EXPECT_EQ(plain.Count(u"/Project/Element/SeqTrack"), 0u);
}
} // namespace
