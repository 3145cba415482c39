/*
 * Checks how a sequence track keeps its elements: in start order, without overlaps, and with each
 * element pointing back at the track that holds it. Several tests query, clear or copy a track of
 * five evenly spaced clips; the others build small tracks by hand. Additions, removals and overlap
 * repairs show at once, while a changed duration and the sound clips of an audio track appear
 * after Flush has delivered the pending changes, so Flush stands between such a change and the
 * checks on its result.
 */
#include "sequence/SequenceFixture.h"

#include "sequence/markers/SElementMarker.h"
#include "sequence/sound/SEnvelope.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/AudioFixture.h"
#include "support/TempTree.h"

namespace
{
using ElementTrackTest = SequenceFixture;

// Serves as result and argument: GetElementIndex and GetElementIndexes give it when nothing is
// found, and GetTimeBetweenElements takes it as the left index to measure from time zero.
constexpr unsigned long kNone = SSeqTrackEdit::kNoElement;

/** The starts of the track's elements in list order. */
std::vector<double> SeqTrackEditStarts(const SSeqTrackEdit& track)
{
    std::vector<double> starts;
    for (const SElementPtr& e : track.GetElementList())
        starts.push_back(e->GetStart().GetSeconds());
    return starts;
}

/** Five 30.1 s elements added at 120, 0, 60, 240 and 180 s. */
struct FiveElements
{
    // The track has its own initializer, so it exists before this body runs although it is
    // declared further down. Sorted, the elements cover 0 to 30.1, 60 to 90.1, 120 to 150.1, 180
    // to 210.1 and 240 to 270.1 s, with 29.9 s between neighbours. The expected values in the
    // tests rest on this layout.
    FiveElements()
    {
        for (double start : {120.0, 0.0, 60.0, 240.0, 180.0})
            track.AddElement(Clip(30.1), start);
    }
    SSeqTrackEdit track{SSeqTrackBase::eUsageAudio};
};

TEST_F(ElementTrackTest, ElementsAreKeptInStartOrder)
{
    FiveElements five;
    EXPECT_EQ(SeqTrackEditStarts(five.track), (std::vector<double>{0, 60, 120, 180, 240}));
    // The end of the last element in time order, 240 + 30.1, not the sum of the lengths.
    EXPECT_EQ(five.track.GetLength(), STime(270.1));
    for (const SElementPtr& e : five.track.GetElementList())
        EXPECT_EQ(e->GetTrack(), &five.track);
    EXPECT_EQ(five.track.GetElementIndex(five.track.GetElement(3)), 3u);
    EXPECT_EQ(five.track.GetElementIndex(Clip(1.0)), kNone);
}

TEST_F(ElementTrackTest, ElementAtTimeHoldsItsStartButNotItsEnd)
{
    FiveElements five;
    const struct
    {
        double t;
        long index;   // -1: none
    } cases[] = {{75, 1}, {60, 1}, {45, -1}, {59.99, -1}, {0, 0}, {30.09, 0}, {30.1, -1}, {270.09, 4}, {270.1, -1}};
    for (const auto& c : cases)
    {
        const SElementPtr found = five.track.GetElementAtTime(c.t);
        // The -1 is sorted out before the cast, which would turn it into a huge unsigned index.
        EXPECT_EQ(found, c.index < 0 ? nullptr : five.track.GetElement(static_cast<unsigned long>(c.index))) << c.t;
    }
}

TEST_F(ElementTrackTest, NeighboursAndIndexesOutOfRange)
{
    FiveElements five;
    SSeqTrackEdit& t = five.track;
    EXPECT_EQ(t.GetElement(45), nullptr);
    EXPECT_EQ(t.GetNextElement(*t.GetElement(4)), nullptr);
    EXPECT_EQ(t.GetPrevElement(*t.GetElement(0)), nullptr);
    EXPECT_EQ(t.GetNextElement(*t.GetElement(1)), t.GetElement(2));
    EXPECT_EQ(t.GetPrevElement(*t.GetElement(1)), t.GetElement(0));
    EXPECT_EQ(t.GetNextElement(*Clip(1.0)), nullptr) << "an element of no track";
}

TEST_F(ElementTrackTest, ElementIndexesOfARange)
{
    FiveElements five;
    // A range may begin inside an element but has to reach the end of each element it counts. With
    // 70 to 215 the element from 60 to 90.1 counts although 70 cuts it; with 65 to 70 it does not,
    // since 90.1 lies past the range. Meeting the end exactly is enough, as 150.1 and 90.1 show.
    const struct
    {
        double start, end;
        bool found;
        unsigned long first, last;
    } cases[] = {
        {50, 55, false, kNone, kNone},   // a gap
        {70, 215, true, 1, 3},           // from the element under 70 s to the one ending at 210.1 s
        {300, 400, false, kNone, kNone},
        {0, 400, true, 0, 4},
        {65, 70, false, kNone, kNone},   // under one element that ends after the range
        {31, 150.1, true, 1, 2},         // starts in a gap: the first element after it
        {10, 10.000005, false, kNone, kNone},   // no length
        {60, 90.1, true, 1, 1},
    };
    for (const auto& c : cases)
    {
        // No case expects 7, so the checks also show that a failed search still writes both
        // results, as kNone.
        unsigned long first = 7, last = 7;
        EXPECT_EQ(five.track.GetElementIndexes(SRangeTime(c.start, c.end), first, last), c.found) << c.start;
        EXPECT_EQ(first, c.first) << c.start;
        EXPECT_EQ(last, c.last) << c.start;
    }
}

TEST_F(ElementTrackTest, ElementQueriesByKindCriteriaAndRange)
{
    FiveElements five;
    SSeqTrackEdit& t = five.track;
    auto marker = std::make_shared<SElementMarker>();
    // The marker lies past the last clip, so it becomes index 5 and the clips keep indexes 0 to 4.
    t.AddElement(marker, 300.0);
    t.GetElement(1)->SetSelected(true);
    t.GetElement(3)->SetSelected(true);
    t.GetElement(2)->SetEnabled(false);

    // Kind, criteria and range all have to match. For enabled elements from 70 to 215 s the range
    // gives those at 60, 120 and 180, and the disabled one at 120 drops out. The unknown criteria
    // value 9 matches nothing rather than everything.
    const struct
    {
        SElementBase::eElementType mask;
        SElementBase::eElementSearchCriteria criteria;
        double start, end;
        std::vector<double> starts;
    } cases[] = {
        {SElementBase::eElementAll, SElementBase::eSearchAny, 0, kInfinityEnd, {0, 60, 120, 180, 240, 300}},
        {SElementBase::eElementAudio, SElementBase::eSearchAny, 0, kInfinityEnd, {0, 60, 120, 180, 240}},
        {SElementBase::eElementMarker, SElementBase::eSearchAny, 0, kInfinityEnd, {300}},
        {SElementBase::eElementAll, SElementBase::eSearchSelected, 0, kInfinityEnd, {60, 180}},
        {SElementBase::eElementAll, SElementBase::eSearchNotSelected, 0, 200, {0, 120}},
        {SElementBase::eElementAll, SElementBase::eSearchDisabled, 0, kInfinityEnd, {120}},
        {SElementBase::eElementAll, SElementBase::eSearchEnabled, 70, 215, {60, 180}},
        {SElementBase::eElementAll, static_cast<SElementBase::eElementSearchCriteria>(9), 0, kInfinityEnd, {}},
        {SElementBase::eElementAll, SElementBase::eSearchAny, 50, 55, {}},
    };
    for (const auto& c : cases)
    {
        SElementList out{Clip(1.0)};   // the list is appended to, not cleared
        t.GetElements(out, c.mask, c.criteria, SRangeTime(c.start, c.end));
        std::vector<double> starts;
        // Index 0 is the clip put in before the call; the results follow it.
        for (std::size_t i = 1; i < out.size(); ++i)
            starts.push_back(out[i]->GetStart().GetSeconds());
        EXPECT_EQ(starts, c.starts) << c.mask << " " << c.criteria << " " << c.start;
    }
    EXPECT_EQ(t.GetFirstSelectedElement(), t.GetElement(1));
    EXPECT_EQ(t.GetLastSelectedElement(), t.GetElement(3));
    EXPECT_TRUE(t.IsCriteria(SSeqTrackBase::eTrackSearchHasSelectedElement));
    SSeqTrackEdit empty;
    EXPECT_FALSE(empty.IsCriteria(SSeqTrackBase::eTrackSearchHasSelectedElement));
    EXPECT_EQ(empty.GetFirstSelectedElement(), nullptr);
}

TEST_F(ElementTrackTest, RangesAndGapsBetweenElements)
{
    FiveElements five;
    SSeqTrackEdit& t = five.track;
    SRangeTime range;
    EXPECT_TRUE(t.GetElementRange(range, 1, 3));
    EXPECT_EQ(range.GetStart(), STime(60));
    EXPECT_EQ(range.GetEnd(), STime(210.1));
    EXPECT_TRUE(t.GetElementRange(range, 3, 99)) << "an index past the end means the last";
    EXPECT_EQ(range.GetEnd(), STime(270.1));
    EXPECT_TRUE(t.GetElementRange(range, 50, 99));
    EXPECT_EQ(range.GetStart(), STime(240)) << "the first index stops at the last";
    // Reversed indexes fail, yet the range is still overwritten, so the values of the call before
    // do not linger.
    EXPECT_FALSE(t.GetElementRange(range, 3, 1));
    EXPECT_EQ(range.GetStart(), STime(-1));
    EXPECT_EQ(range.GetEnd(), STime(0));

    EXPECT_EQ(t.GetTimeBetweenElements(0, 1), STime(60 - 30.1));
    // No element follows index 4, so the gap counts as endless and comes back as 10000000 s.
    EXPECT_EQ(t.GetTimeBetweenElements(4, 5), STime(10000000.0));
    // With kNone on the left the time runs from zero to the start of element 2; the elements at 0
    // and 60 do not shorten it.
    EXPECT_EQ(t.GetTimeBetweenElements(kNone, 2), STime(120.0));
    // Neither index exists. A negative result cannot be mistaken for a gap, which is zero or more.
    EXPECT_EQ(t.GetTimeBetweenElements(7, 8), STime(-1.0));

    SSeqTrackEdit one;
    one.AddElement(Clip(10.0), 5.0);
    EXPECT_EQ(one.GetTimeBetweenElements(0, 1), STime(10000000.0));
    EXPECT_EQ(one.GetTimeBetweenElements(kNone, 0), STime(5.0));
}

TEST_F(ElementTrackTest, OverlapsPushLaterElementsToTheRight)
{
    SSeqTrackEdit track;
    auto first = Clip(10.0), second = Clip(10.0), added = Clip(10.0);
    track.AddElement(first, 0.0);
    track.AddElement(second, 10.0);
    // The start asked for decides the place, and the repair comes after. At 5 the new clip sorts
    // between the starts 0 and 10; the first clip ends at 10, so the new one moves there, and its
    // end at 20 pushes the second clip on.
    track.AddElement(added, 5.0);
    EXPECT_EQ(track.GetElement(1), added) << "sorted between the two";
    EXPECT_EQ(added->GetStart(), STime(10.0));
    EXPECT_EQ(added->GetEnd(), STime(20.0));
    EXPECT_EQ(second->GetStart(), STime(20.0));
    EXPECT_EQ(second->GetEnd(), STime(30.0));
    EXPECT_EQ(first->GetEnd(), STime(10.0)) << "never shortened";

    SSeqTrackEdit equalStart;
    auto existing = Clip(10.0), before = Clip(4.0);
    equalStart.AddElement(existing, 0.0);
    // A start 4 microseconds away counts as equal. The new clip keeps that start and ends at
    // 4.000004, which is where the existing clip is pushed.
    equalStart.AddElement(before, 0.000004);
    EXPECT_EQ(equalStart.GetElement(0), before) << "an equal start goes before the existing element";
    EXPECT_EQ(existing->GetStart(), STime(4.000004));
    EXPECT_EQ(existing->GetEnd(), STime(14.000004));

    // A push ripples on until a gap takes it.
    SSeqTrackEdit ripple;
    auto a = Clip(10.0), b = Clip(5.0), c = Clip(5.0), d = Clip(5.0);
    ripple.AddElement(a, 0.0);
    ripple.AddElement(b, 10.0);
    ripple.AddElement(c, 15.0);
    ripple.AddElement(d, 40.0);
    // The new clip covers 10 to 17 and goes before b. That pushes b to 17 to 22 and c to 22 to 27;
    // d at 40 stays, since the gap before it takes up the rest.
    ripple.AddElement(Clip(7.0), 10.0);
    EXPECT_EQ(SeqTrackEditStarts(ripple), (std::vector<double>{0, 10, 17, 22, 40}));
}

/** A clip that counts how often the overlap repair asks where it ends. */
class CountedClip : public TestClip
{
public:
    using TestClip::TestClip;
    // Counts, then answers as the base class does, so the repair gives the same positions as with
    // ordinary clips.
    STime SnapAfterTime() const override
    {
        ++s_nAsked;
        return TestClip::SnapAfterTime();
    }
    // Shared by all clips of this class, so it has to be set to zero before a measurement.
    static inline long s_nAsked = 0;
};

// Adding elements in time order repairs overlaps from the new element on: each addition costs
// the same however long the track already is (an import adds tens of thousands), and the
// elements end up exactly where a repair from the first element puts them.
TEST_F(ElementTrackTest, AddingInTimeOrderCostsTheSameForEachElement)
{
    SSeqTrackEdit track;
    CountedClip::s_nAsked = 0;
    constexpr int kCount = 3000;
    // Clips are added 10 s apart and last 12, 5 and 5 s in turn. The first runs to 12 and moves
    // the second from 10 to 12; that one ends at 17, before the third starts at 20.
    for (int i = 0; i < kCount; ++i)
        track.AddElement(std::make_shared<CountedClip>(i % 3 == 0 ? 12.0 : 5.0), STime(i * 10.0));
    // Allows 6000 questions in all. Asking every element from the first on at each addition would
    // take about 4.5 million.
    EXPECT_LE(CountedClip::s_nAsked, 2L * kCount) << "the repair walked the whole track at each addition";

    // Every third element is longer than the gap: each pushes the next, which pushes no further.
    std::vector<double> expected;
    for (int i = 0; i < kCount; ++i)
        expected.push_back(i * 10.0 + (i % 3 == 1 ? 2.0 : 0.0));
    EXPECT_EQ(SeqTrackEditStarts(track), expected);

    // Added out of order, the repair still ripples on from the new element.
    SSeqTrackEdit ripple;
    for (double start : {0.0, 10.0, 15.0, 40.0})
        ripple.AddElement(std::make_shared<CountedClip>(start == 0.0 ? 10.0 : 5.0), STime(start));
    ripple.AddElement(std::make_shared<CountedClip>(7.0), STime(10.0));
    EXPECT_EQ(SeqTrackEditStarts(ripple), (std::vector<double>{0, 10, 17, 22, 40}));
}

TEST_F(ElementTrackTest, LengthFollowsTheDurationWhenTheChangeIsHandled)
{
    SSeqTrackEdit track;
    auto first = Clip(10.0), second = Clip(10.0);
    track.AddElement(first, 0.0);
    track.AddElement(second, 10.0);
    // Delivers the changes from the two additions, so the next Flush is left with the new
    // duration.
    Flush();
    EXPECT_TRUE(first->ExtendRight(5.0));
    EXPECT_EQ(first->GetEnd(), STime(10.0)) << "until the change is handled";
    Flush();
    EXPECT_EQ(first->GetEnd(), STime(15.0));
    EXPECT_EQ(second->GetStart(), STime(15.0));
    EXPECT_EQ(second->GetEnd(), STime(25.0));
}

TEST_F(ElementTrackTest, LockingDeselectsAndRefusesSelection)
{
    SSeqTrackEdit track;
    auto a = Clip(5.0), b = Clip(5.0);
    track.AddElement(a, 0.0);
    track.AddElement(b, 5.0);
    a->SetSelected(true);
    b->SetSelected(true);
    // Delivers the selection changes made above, so the selection flag checked below comes from
    // the locking.
    Flush();
    EXPECT_TRUE(track.SetLocked(true));
    EXPECT_FALSE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_NE(a->GetChangeFlags() & SElementBase::kChangeSelection, 0u);
    EXPECT_FALSE(a->SetSelected(true)) << "refused on a locked track";
    EXPECT_FALSE(a->IsSelected());
    // The track is locked already, and false reports that nothing changed.
    EXPECT_FALSE(track.SetLocked(true));
    EXPECT_TRUE(track.SetLocked(false));
    EXPECT_TRUE(a->SetSelected(true));
}

TEST_F(ElementTrackTest, LeavingTheTrackIsToldAtOnce)
{
    SSeqTrackEdit track;
    auto a = Clip(5.0), b = Clip(5.0);
    track.AddElement(a, 0.0);
    track.AddElement(b, 5.0);
    a->SetSelected(true);
    Flush();
    EXPECT_TRUE(track.DetachElement(a));
    EXPECT_EQ(a->GetTrack(), nullptr);
    EXPECT_NE(track.GetChangeFlags() & SElementBase::kChangeLeftTrack, 0u) << "before any delivery";
    EXPECT_EQ(track.GetNumElements(), 1u);
    // Refused for an element that is no longer on this track, and for null.
    EXPECT_FALSE(track.DetachElement(a));
    EXPECT_FALSE(track.DetachElement(nullptr));

    // Moving an element to another track takes it off the first.
    SSeqTrackEdit other;
    // b is still on the first track, and adding it here is enough to move it. With a already
    // detached, the first track ends up empty.
    other.AddElement(b, 20.0);
    EXPECT_TRUE(track.IsEmpty());
    EXPECT_EQ(b->GetTrack(), &other);
    EXPECT_EQ(other.GetElement(0), b);
}

TEST_F(ElementTrackTest, ClearingARange)
{
    FiveElements five;
    SSeqTrackEdit& t = five.track;
    // Held here so that the elements survive their removal and can still be asked for their track.
    const SElementPtr kept = t.GetElement(0);
    const SElementPtr gone = t.GetElement(1);
    EXPECT_FALSE(t.ClearElements(SRangeTime(50, 55)));
    EXPECT_FALSE(t.ClearElements(SRangeTime(70, 70)));
    // Whole elements are removed, never cut: these are indexes 1 to 3, so the one starting at 60
    // goes although the range begins at 70.
    EXPECT_TRUE(t.ClearElements(SRangeTime(70, 215)));
    EXPECT_EQ(SeqTrackEditStarts(t), (std::vector<double>{0, 240}));
    EXPECT_EQ(gone->GetTrack(), nullptr);
    EXPECT_EQ(kept->GetTrack(), &t);
    t.ClearElements();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(kept->GetTrack(), nullptr);
    EXPECT_EQ(t.GetLength(), STime(0.0));
}

TEST_F(ElementTrackTest, CopiesKeepTheElementsInOrderOnTheCopy)
{
    FiveElements five;
    five.track.SetSolo(true);
    five.track.SetName(SString(u"Strings"));
    five.track.SetTargetRange(SRangeTime(10, 20));
    const std::shared_ptr<SSeqTrackBase> copy = five.track.MakeCopy();
    auto* edit = dynamic_cast<SSeqTrackEdit*>(copy.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(SeqTrackEditStarts(*edit), SeqTrackEditStarts(five.track));
    EXPECT_TRUE(edit->IsSolo());
    EXPECT_EQ(edit->GetName(), SString(u"Strings"));
    EXPECT_EQ(edit->GetUsage(), SSeqTrackBase::eUsageAudio);
    // The target range is not carried over: its end reads 0 instead of 20.
    EXPECT_EQ(edit->GetTargetRange().GetEnd(), STime(0.0));
    // The elements are copied rather than shared, since an element belongs to one track at a time.
    for (unsigned long i = 0; i < edit->GetNumElements(); ++i)
    {
        EXPECT_EQ(edit->GetElement(i)->GetTrack(), edit);
        EXPECT_NE(edit->GetElement(i), five.track.GetElement(i));
        EXPECT_NE(edit->GetElement(i)->GetChangeFlags() & SElementBase::kChangeLoading, 0u);
    }
    Flush();

    // Undo restores a track in place: elements held elsewhere no longer belong to it.
    const SElementPtr heldByUndo = five.track.GetElement(2);
    SSeqTrackEdit other;
    other.AddElement(Clip(3.0), 1.0);
    five.track.CopyInternally(&other);
    EXPECT_EQ(heldByUndo->GetTrack(), nullptr);
    EXPECT_EQ(SeqTrackEditStarts(five.track), (std::vector<double>{1}));
    EXPECT_EQ(five.track.GetElement(0)->GetTrack(), &five.track);
}

TEST_F(ElementTrackTest, ElementsOutliveTheirTrackSafely)
{
    SElementPtr survivor = Clip(5.0);
    {
        SSeqTrackEdit track;
        track.AddElement(survivor, 0.0);
    }
    // The track has to clear this pointer when it is destroyed. Adding an element takes it off its
    // former track, so a leftover pointer would lead the next AddElement to a track that no longer
    // exists.
    EXPECT_EQ(survivor->GetTrack(), nullptr);
    SSeqTrackEdit next;
    next.AddElement(survivor, 3.0);
    EXPECT_EQ(next.GetElement(0), survivor);
}

TEST_F(ElementTrackTest, AudioTracksBuildClipsOfOpenEnabledElements)
{
    TempTree tree;
    ASSERT_TRUE(WriteAudioFile(tree.Path("tone.wav"), AudioFileKind::Wav, 48000, 2, 4800, SineSignal(48000, 440)));
    SSoundFile open, closed;
    ASSERT_EQ(open.Open(tree.Spec("tone.wav")), 0);
    EXPECT_EQ(closed.Open(tree.Spec("missing.wav")), 2);

    SSeqTrackEdit track(SSeqTrackBase::eUsageAudio);
    // Only faded and plain qualify for sound: disabled is switched off, unopened has a file that
    // did not open, and none gets no file at all.
    auto faded = Clip(4.0), plain = Clip(2.0), disabled = Clip(2.0), unopened = Clip(2.0), none = Clip(2.0);
    for (const auto& e : {faded, plain, disabled})
        e->SetSourceFile(&open);
    unopened->SetSourceFile(&closed);
    faded->SetLeftFadeLength(1.0);
    faded->SetBlockVolume(0.5f);
    disabled->SetEnabled(false);
    track.AddElement(faded, 2.0);
    track.AddElement(plain, 10.0);
    track.AddElement(disabled, 20.0);
    track.AddElement(unopened, 30.0);
    track.AddElement(none, 40.0);
    EXPECT_TRUE(track.GetSoundClips().empty()) << "built when the change is handled";
    Flush();

    const std::vector<SSoundClip>& clips = track.GetSoundClips();
    // Stops the test on a wrong count, since the entries are read by index below.
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].GetDestination(), STime(2.0)) << "in track time";
    EXPECT_EQ(clips[0].GetSourceRange().GetEnd(), STime(4.0));
    EXPECT_EQ(clips[0].GetSourceFile(), &open);
    const SEnvelope& envelope = clips[0].GetEnvelope();
    EXPECT_TRUE(envelope.IsActive());
    EXPECT_EQ(envelope.GetRange().GetStart(), STime(2.0));
    EXPECT_EQ(envelope.GetRange().GetEnd(), STime(6.0));
    EXPECT_EQ(envelope.GetFadeIn(), STime(1.0));
    EXPECT_FLOAT_EQ(envelope.GetFirstMidLevel(), 0.5f);
    // 5 s on the track is 3 s into the clip, past the 1 s fade, so the block volume alone sets the
    // level.
    EXPECT_FLOAT_EQ(envelope.GetValueAtTime(5.0), 0.5f) << "the gain plays even where there is no fade";
    EXPECT_EQ(clips[1].GetDestination(), STime(10.0));
    EXPECT_FALSE(clips[1].GetEnvelope().IsActive());
    EXPECT_FALSE(track.IsBuilding());

    // A track that is not an audio track keeps no clips.
    SSeqTrackEdit markers(SSeqTrackBase::eUsageMarkers);
    // Enabled and with an open file, this clip meets the other conditions, so the track's usage is
    // what keeps it out.
    auto elsewhere = Clip(2.0);
    elsewhere->SetSourceFile(&open);
    markers.AddElement(elsewhere, 0.0);
    Flush();
    EXPECT_TRUE(markers.GetSoundClips().empty());

    plain->SetEnabled(false);
    Flush();
    EXPECT_EQ(track.GetSoundClips().size(), 1u) << "rebuilt after a content change";
    // The clips were given plain pointers to files that are locals of this test, so they let go of
    // them before the files are destroyed.
    track.ClearElements();
    markers.ClearElements();
    for (const auto& e : {faded, plain, disabled, unopened, elsewhere})
        e->SetSourceFile(nullptr);
}
} // namespace
