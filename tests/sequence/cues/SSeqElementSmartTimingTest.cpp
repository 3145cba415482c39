// Timing control of the assembled cue: every edit's arrangement compared slot by slot with what
// the assembly engine gives for the same request, the section lock, snapping, the particles'
// clicks and drags, and the razor inside the cue.
#include "sequence/cues/CueFixture.h"

#include <atomic>
#include <cmath>
#include <thread>

#include "assembly/blocking/SBlockInfo.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/elements/SParticleKeys.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace seq_element_smart_timing_test
{
using namespace cues;

struct Slot
{
    long block;
    double slotStart;
    double sourceStart;
    double sourceEnd;
};

std::vector<Slot> SlotsOf(const KELO& arrangement, long from = 0, long to = -1)
{
    std::vector<Slot> slots;
    const long last = to < 0 ? arrangement.GetNumSourceClips() - 1 : to;
    for (long i = from; i <= last; ++i)
    {
        const SKeloSlot& s = *arrangement.GetSlot(i);
        slots.push_back({s.blockNum, s.slotRange.GetStart().GetSeconds(), s.sourceRange.GetStart().GetSeconds(),
                         s.sourceRange.GetEnd().GetSeconds()});
    }
    return slots;
}

/** The slots of b laid end to end after a head of the given length. */
std::vector<Slot> After(std::vector<Slot> slots, double headLength)
{
    double at = headLength;
    for (Slot& s : slots)
    {
        s.slotStart = at;
        at += s.sourceEnd - s.sourceStart;
    }
    return slots;
}

std::vector<Slot> Join(std::vector<Slot> a, const std::vector<Slot>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void ExpectSlots(const std::vector<Slot>& got, const std::vector<Slot>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ(got[i].block, want[i].block) << "slot " << i;
        EXPECT_NEAR(got[i].slotStart, want[i].slotStart, 1e-6) << "slot " << i;
        EXPECT_NEAR(got[i].sourceStart, want[i].sourceStart, 1e-6) << "slot " << i;
        EXPECT_NEAR(got[i].sourceEnd, want[i].sourceEnd, 1e-6) << "slot " << i;
    }
}

/** The song cue with its sections and beats, and cues of it on an audio track. */
class TimingTest : public CueFixture
{
protected:
    explicit TimingTest(bool beats = true)
    {
        Blocking()->IdentifySections();
        if (beats)
            Blocking()->LoadBeatData(false);
    }

    /** A cue of the song at a duration on the track, arranged, with timing control on. */
    std::shared_ptr<SSeqElementSmart> Placed(double duration, double at = 0.0)
    {
        auto cue = SSeqElementSmart::Make(duration, &m_Cue, false);
        m_Track.AddElement(cue, at);
        Flush();
        cue->SetTimingControlEnabled(true);
        Flush();
        return cue;
    }

    /** What the engine gives for a middle from block b that ends by itself near r. */
    std::vector<Slot> EngineMiddle(long block, double r)
    {
        KELO engine;
        engine.SetBlocking(Blocking());
        engine.SetCurrentSlot(0);
        bool found = engine.SegmentSearch(block, 0, r - 1.0, r + 1.0, 1);
        if (!found)
        {
            engine.SetCurrentSlot(0);
            found = engine.SegmentSearch(block, 0, 1.0, r, 1);
        }
        EXPECT_TRUE(found) << "the engine finds a middle from block " << block;
        return SlotsOf(engine);
    }

    /** The beats of a block as element times of the slot that plays it. */
    std::vector<std::pair<double, int>> BeatsIn(const SKeloSlot& slot)
    {
        std::vector<std::pair<double, int>> beats;
        for (const auto& [t, kind] : Blocking()->Get(static_cast<unsigned long>(slot.blockNum))->GetBeatData())
            beats.emplace_back((t - slot.sourceRange.GetStart() + slot.slotRange.GetStart()).GetSeconds(), kind);
        return beats;
    }

    SSeqTrackEdit m_Track{SSeqTrackBase::eUsageAudio};
};

class NoBeatsTimingTest : public TimingTest
{
protected:
    NoBeatsTimingTest() : TimingTest(false) {}
};

SString Name(const char16_t* text)
{
    return SString(text);
}

TEST_F(TimingTest, ASectionRequestKeepsTheHeadAndTakesTheEnginesMiddle)
{
    auto cue = Placed(36.0);
    const std::vector<Slot> before = SlotsOf(*cue->GetArrangement());
    ASSERT_GE(before.size(), 3u);

    // Each section the slot may take, requested in turn on the arrangement as it then is.
    for (const char16_t* section : {u"Chorus", u"Verse"})
    {
        SCOPED_TRACE(Utf8(Name(section)));
        cue->SetFocusedSlot(1);
        const std::vector<Slot> head = SlotsOf(*cue->GetArrangement(), 0, 0);
        const double headLength = head[0].sourceEnd - head[0].sourceStart;
        const long block = Name(section) == Name(u"Chorus") ? 4 : 3;
        ASSERT_TRUE(cue->SetSectionRequest(Name(section)));
        ExpectSlots(SlotsOf(*cue->GetArrangement()), Join(head, After(EngineMiddle(block, 36.0 - headLength), headLength)));
        EXPECT_TRUE(cue->IsCustomVariation());
        EXPECT_EQ(cue->GetFocusSlot(), 1);
        EXPECT_TRUE(cue->GetArrangement()->GetSlot(1)->sectionMark);
    }
    Flush();
    EXPECT_EQ(Utf8(cue->GetName(false)), "Intro *") << "the custom variation's name";

    // A section the cue does not have: the search finds nothing and the slots stay, cut to length.
    cue->SetFocusedSlot(1);
    const std::vector<Slot> kept = SlotsOf(*cue->GetArrangement());
    ASSERT_TRUE(cue->SetSectionRequest(Name(u"Bridge")));
    ExpectSlots(SlotsOf(*cue->GetArrangement()), kept);

    // Nothing to focus, nothing to request.
    auto bare = SSeqElementSmart::Make(36.0, &m_Cue, false);
    EXPECT_FALSE(bare->SetSectionRequest(Name(u"Verse")));
}

TEST_F(TimingTest, ShortMovesLengthenTheSlotBeforeLongOnesSearchTheHeadAgain)
{
    auto cue = Placed(36.0);
    const KELO original(*cue->GetArrangement());
    const SKeloSlot& second = *original.GetSlot(1);
    const double s = second.slotRange.GetStart().GetSeconds();

    // 3.3 s later snaps to the nearest bar start of the block under it, and the slot before grows.
    double p = s;
    for (const auto& [t, kind] : BeatsIn(second))
        if (kind == kBeatDataBar && std::fabs(t - (s + 3.3)) < std::fabs(p - (s + 3.3)))
            p = t;
    ASSERT_GT(p, s) << "a bar start lies nearer than the slot start";
    cue->NewSectionForSlot(1, s + 3.3, -1, 0, 0, false, true, 3);
    const KELO& moved = *cue->GetArrangement();
    EXPECT_NEAR(moved.GetSlot(0)->sourceRange.GetEnd().GetSeconds(),
                original.GetSlot(0)->sourceRange.GetEnd().GetSeconds() + (p - s), 1e-9);
    EXPECT_NEAR(moved.GetSlot(1)->slotRange.GetStart().GetSeconds(), p, 1e-9);
    EXPECT_EQ(moved.GetSlot(1)->blockNum, second.blockNum);
    ExpectSlots(SlotsOf(moved, 1), After(EngineMiddle(second.blockNum, 36.0 - p), p));

    // With shift the drag may land on any beat: 1.0 s after the slot start is a plain beat.
    auto shifted = Placed(36.0, 100.0);
    std::vector<std::pair<double, int>> beats = BeatsIn(*shifted->GetArrangement()->GetSlot(1));
    const auto plain = std::find_if(beats.begin(), beats.end(), [](const auto& b) { return b.second == kBeatDataBeat; });
    ASSERT_NE(plain, beats.end());
    SParticle mark(s, SParticle::eParticleSection);
    mark.m_lNumber = 1;
    EXPECT_TRUE(shifted->SlideParticle(mark, plain->first + 0.1, SBitFlags(SParticleKeys::kKeyShift)));
    EXPECT_NEAR(shifted->GetArrangement()->GetSlot(shifted->GetFocusSlot())->slotRange.GetStart().GetSeconds(),
                plain->first, 1e-9);

    // 8 s or more: the head is searched again from its first block to lead into the section's block.
    auto far = Placed(36.0, 200.0);
    const double t = s + 9.0;
    KELO head;
    head.CopyFrom(*far->GetArrangement(), 0, 0);
    bool quantise = false;
    double q = t;
    {
        const SKeloSlot& under = *far->GetArrangement()->GetSlot(far->GetArrangement()->FindSlotForTime(t + 0.01));
        double best = std::fabs(under.slotRange.GetStart().GetSeconds() - t);
        q = under.slotRange.GetStart().GetSeconds();
        for (const auto& [b, kind] : BeatsIn(under))
            if (kind == kBeatDataBar && std::fabs(b - t) < best - 1e-5)
            {
                best = std::fabs(b - t);
                q = b;
            }
    }
    const KELO copied(head);
    const long firstBlock = head.GetSlot(0)->blockNum;
    head.SetCurrentSlot(0);
    if (!head.SegmentSearch(firstBlock, second.blockNum, q, q + 2.0, 0))
    {
        head.SetCurrentSlot(0);
        // When every search fails the head keeps its slots.
        if (!head.BasicSegment(firstBlock, q))
            head.CopyFrom(copied, 0, -1);
    }
    head.TrimSlotsAfterTime(q, quantise, true);
    far->NewSectionForSlot(1, t, -1, 0, 0, false, true, 3);
    const std::vector<Slot> wantHead = SlotsOf(head);
    const double headLength = head.GetLength().GetSeconds();
    ExpectSlots(SlotsOf(*far->GetArrangement()),
                Join(wantHead, After(EngineMiddle(second.blockNum, 36.0 - headLength), headLength)));
}

TEST_F(NoBeatsTimingTest, WithoutBeatsAnEarlierStartCutsTheHeadOnTheBeatGrid)
{
    auto cue = Placed(36.0);
    const KELO original(*cue->GetArrangement());
    ASSERT_TRUE(original.HasBeatInfo());
    const double s = original.GetSlot(1)->slotRange.GetStart().GetSeconds();
    const double t = s - 2.3;
    const double p = original.QuantizeToBeat(t).GetSeconds();
    ASSERT_NE(p, t) << "the grid moves the cut";
    cue->NewSectionForSlot(1, t, -1, 0, 0, false, true, 3);
    const KELO& cut = *cue->GetArrangement();
    EXPECT_NEAR(cut.GetSlot(0)->sourceRange.GetEnd().GetSeconds() - cut.GetSlot(0)->sourceRange.GetStart().GetSeconds(),
                p, 1e-9);
    ExpectSlots(SlotsOf(cut, 1), After(EngineMiddle(original.GetSlot(1)->blockNum, 36.0 - p), p));
}

TEST_F(TimingTest, TheLockProtectsTheTailAndFollowsItWhereItNowStarts)
{
    auto cue = Placed(44.0);
    const long used = cue->GetArrangement()->GetNumSourceClips();
    ASSERT_GE(used, 4);
    const long lock = used - 2;
    cue->SetSectionLock(true, lock);
    EXPECT_NEAR(cue->GetSectionLockTime().GetSeconds(), cue->GetArrangement()->GetSlot(lock)->slotRange.GetStart().GetSeconds(),
                1e-9);
    const std::vector<Slot> tail = SlotsOf(*cue->GetArrangement(), lock);
    const double tailLength = tail.back().sourceEnd - tail.back().sourceStart + tail.back().slotStart - tail.front().slotStart;

    // An edit before the lock: head kept, middle from the engine into the tail's first block, tail as it was.
    cue->SetFocusedSlot(1);
    const std::vector<Slot> head = SlotsOf(*cue->GetArrangement(), 0, 0);
    const double headLength = head[0].sourceEnd - head[0].sourceStart;
    KELO middle;
    middle.CopyFrom(*cue->GetArrangement(), 1, lock - 1);
    ASSERT_TRUE(cue->SetSectionRequest(Name(u"Chorus")));
    const KELO& edited = *cue->GetArrangement();

    const KELO copied(middle);
    middle.SetCurrentSlot(0);
    const double l = 44.0 - headLength - tailLength;
    if (!middle.SegmentSearch(4, tail.front().block, l, l + 3.0, 0))
    {
        middle.SetCurrentSlot(0);
        // When every search fails the middle keeps its slots.
        if (!middle.BasicSegment(4, l))
            middle.CopyFrom(copied, 0, -1);
    }
    middle.TrimSlotsAfterTime(l, false, true);
    const std::vector<Slot> wantMiddle = After(SlotsOf(middle), headLength);
    const double tailStart = headLength + middle.GetLength().GetSeconds();
    ExpectSlots(SlotsOf(edited), Join(Join(head, wantMiddle), After(tail, tailStart)));
    EXPECT_EQ(cue->GetLockSlot(), 1 + static_cast<long>(wantMiddle.size()));
    EXPECT_TRUE(edited.GetSlot(cue->GetLockSlot())->sectionMark);
    SString info;
    EXPECT_TRUE(cue->GetSectionLockInfo(info)) << "the lock is on";
    EXPECT_EQ(Utf8(info), "Protect: " + Utf8(Blocking()->Get(static_cast<unsigned long>(tail.front().block))->GetName()));

    // The protected slots offer no choices and take no edits.
    cue->SetFocusedSlot(cue->GetLockSlot());
    long current = -1;
    EXPECT_TRUE(cue->GetSectionChoices(current).empty());
    const std::vector<Slot> locked = SlotsOf(edited);
    cue->NewSectionForSlot(cue->GetLockSlot(), cue->GetSectionLockTime(), 3, 0, 0, false, true, 2);
    ExpectSlots(SlotsOf(*cue->GetArrangement()), locked);
}

TEST_F(TimingTest, CommandClicksToggleTheLockAndMoveASectionToTheNextOne)
{
    auto cue = Placed(36.0);
    const KELO& arrangement = *cue->GetArrangement();
    SParticle box(arrangement.GetSlot(2)->slotRange.GetStart(), SParticle::eParticleSlot);
    const SBitFlags command(SParticleKeys::kKeyCommand);

    EXPECT_FALSE(cue->ClickParticle(box, command));
    EXPECT_TRUE(cue->IsSectionLocked());
    EXPECT_EQ(cue->GetLockSlot(), 2);
    EXPECT_EQ(cue->GetFocusSlot(), 2);
    EXPECT_TRUE(cue->GetArrangement()->GetSlot(2)->sectionMark);
    EXPECT_FALSE(cue->ClickParticle(box, command));
    EXPECT_FALSE(cue->IsSectionLocked());
    EXPECT_EQ(cue->GetLockSlot(), 0);
    EXPECT_FALSE(cue->GetArrangement()->GetSlot(2)->sectionMark) << "the mark toggles too";
    EXPECT_FALSE(cue->ClickParticle(box, SBitFlags(0)));
    EXPECT_FALSE(cue->IsSectionLocked()) << "without command the lock stays";

    // A command click on a section mark gives the slot the section after its own.
    SParticle mark(arrangement.GetSlot(1)->slotRange.GetStart(), SParticle::eParticleSection);
    mark.m_lNumber = 1;
    const long recommended = cue->RecommendBlockForSlot(1);
    const long current = arrangement.GetSlot(1)->blockNum;
    EXPECT_EQ(recommended, current == 5 ? 1 : current + 1) << "every block heads a section of the song";
    EXPECT_FALSE(cue->ClickParticle(mark, SBitFlags(0)));
    EXPECT_EQ(cue->GetFocusSlot(), 1);
    EXPECT_TRUE(cue->ClickParticle(mark, command));
    EXPECT_EQ(cue->GetArrangement()->GetSlot(1)->blockNum, recommended);
    EXPECT_EQ(cue->RecommendBlockForSlot(40), 0);

    // The particle queries follow focus and lock.
    SParticle first(0.0, SParticle::eParticleSection);
    EXPECT_TRUE(cue->IsParticleSelected(mark));
    EXPECT_FALSE(cue->IsParticleActive(first)) << "before the focused slot";
    EXPECT_TRUE(cue->IsParticleActive(mark));
    EXPECT_EQ(Utf8(cue->GetParticleLabel(mark)), Utf8(Blocking()->Get(static_cast<unsigned long>(recommended))->GetName()));
}

TEST_F(TimingTest, ChoicesRequestsAndTheNextSegmentOfADrag)
{
    auto cue = Placed(36.0);
    cue->SetFocusedSlot(1);
    long current = -1;
    const std::vector<SBlockInfo*> choices = cue->GetSectionChoices(current);
    ASSERT_EQ(choices.size(), 5u) << "every block of the song heads a section";
    EXPECT_EQ(choices[static_cast<std::size_t>(current)]->GetBlockNum(), cue->GetArrangement()->GetSlot(1)->blockNum);

    // The drag's next segment: a section head three or more blocks past the slot's block, unless the drag went three slots on.
    const long block = cue->GetArrangement()->GetSlot(0)->blockNum;
    const SString next = cue->GetNextTCSegment(0, 1.0);
    if (block + 3 <= 5)
    {
        EXPECT_EQ(Utf8(next), Utf8(Blocking()->Get(static_cast<unsigned long>(block + 3))->GetName()));
    }
    const double third = cue->GetArrangement()->GetSlot(3)->slotRange.GetStart().GetSeconds();
    EXPECT_TRUE(cue->GetNextTCSegment(0, third + 0.5).IsEmpty());

    SString untouched(u"as it was");
    auto off = SSeqElementSmart::Make(36.0, &m_Cue, false);
    off->PerformElementChangedTasks();
    EXPECT_FALSE(off->GetSectionLockInfo(untouched));
    EXPECT_EQ(Utf8(untouched), "as it was");
}

TEST_F(TimingTest, TheEndingFitFindsAnEndingOrPutsBackTheSlotsOwnSection)
{
    // No section fits the 26 s left after a 2 s drag of the second slot: the slot's own section
    // comes back, as the same edit without the fit gives it.
    auto cue = Placed(36.0);
    auto plain = Placed(36.0, 100.0);
    const double s = cue->GetArrangement()->GetSlot(1)->slotRange.GetStart().GetSeconds();
    SParticle mark(s, SParticle::eParticleSection);
    mark.m_lNumber = 1;
    EXPECT_TRUE(cue->SlideParticle(mark, s + 2.0, SBitFlags(0)));
    plain->NewSectionForSlot(1, s + 2.0, -1, 0, 0, false, true, 3);
    ExpectSlots(SlotsOf(*cue->GetArrangement()), SlotsOf(*plain->GetArrangement()));

    // A drag of the fourth slot to the last one's start leaves 4 s that only the End block fills.
    auto fitted = Placed(36.0, 200.0);
    const KELO& before = *fitted->GetArrangement();
    ASSERT_EQ(before.GetNumSourceClips(), 5);
    const double s3 = before.GetSlot(3)->slotRange.GetStart().GetSeconds();
    SParticle fourth(s3, SParticle::eParticleSection);
    fourth.m_lNumber = 3;
    EXPECT_TRUE(fitted->SlideParticle(fourth, s3 + 8.2, SBitFlags(0)));
    const KELO& after = *fitted->GetArrangement();
    const SBlockInfo* last = Blocking()->Get(static_cast<unsigned long>(after.GetSlot(after.GetNumSourceClips() - 1)->blockNum));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->IsEnding());
    EXPECT_LE(std::fabs(after.GetLength().GetSeconds() - 36.0), 0.51 + 1e-9);

    // The same drag on another cue gives the same arrangement, also while the machine is busy.
    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (int i = 0; i < 2; ++i)
        load.emplace_back([&busy] {
            volatile double x = 0.0;
            while (busy)
                x = x + 1.0;
        });
    auto again = Placed(36.0, 300.0);
    again->SlideParticle(fourth, s3 + 8.2, SBitFlags(0));
    busy = false;
    for (std::thread& t : load)
        t.join();
    ExpectSlots(SlotsOf(*again->GetArrangement()), SlotsOf(after));
}

TEST_F(TimingTest, RazorCutsInsideTheCueWhileTimingControlIsOn)
{
    auto cue = SSeqElementSmart::Make(36.0, &m_Cue, false);
    m_Track.AddElement(cue, 10.0);
    Flush();
    const double length = cue->GetLength().GetSeconds();
    const struct
    {
        double t;
        bool allowed;
    } margins[] = {{10.0 + 2.4, false}, {10.0 + 2.5, true}, {10.0 + length - 2.5, true}, {10.0 + length - 2.4, false}};
    for (const auto& m : margins)
        EXPECT_EQ(cue->CanRazor(m.t), m.allowed) << m.t;

    cue->SetTimingControlEnabled(true);
    Flush();
    for (const auto& m : margins)
        EXPECT_TRUE(cue->CanRazor(m.t)) << m.t;
    const long slots = cue->GetArrangement()->GetNumSourceClips();
    const double cut = cue->GetArrangement()->GetSlot(1)->slotRange.GetStart().GetSeconds() + 3.0;
    EXPECT_FALSE(m_Track.RazorElements(10.0 + cut)) << "the element is not split";
    Flush();
    EXPECT_EQ(m_Track.GetNumElements(), 1u);
    const KELO& split = *cue->GetArrangement();
    ASSERT_EQ(split.GetNumSourceClips(), slots + 1);
    EXPECT_EQ(cue->GetFocusSlot(), 2);
    EXPECT_TRUE(split.GetSlot(2)->sectionMark);
    EXPECT_NEAR(split.GetSlot(2)->slotRange.GetStart().GetSeconds(), split.QuantizeToBeat(cut).GetSeconds(), 1e-9);
    EXPECT_EQ(split.GetSlot(2)->blockNum, split.GetSlot(1)->blockNum);
    EXPECT_NEAR(cue->GetLength().GetSeconds(), length, 1e-9);
}
} // namespace

} // namespace seq_element_smart_timing_test
