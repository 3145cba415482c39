/*
 * Turns a request into a row of placed blocks: Initialize resets the state, works out a length
 * window and hands over to the recorded-order builder or the core search. Both act on one current
 * slot through shared steps that place a block, move on or step back. These steps keep the current
 * slot, the number of slots used and the total length in agreement, so a change to the search
 * should go through them. SegmentSearch repeats the core search on shifted windows, and
 * s_GetOriginalLength compares recorded-order rows built by engines of its own.
 */
#include "assembly/kelo/KELO_New.h"

#include <cmath>

#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/XName.h"
#include "foundation/time/STimer.h"
#include "foundation/xml/SXMLDatabase.h"

namespace
{
// An upper bound closer to zero than this, in seconds, counts as not given.
constexpr double kKELONewTolerance = 1e-5;
/** The passes a core search of this thread may take; 0 while the clock bounds it. */
thread_local long s_KELONewCountedPasses = 0;
} // namespace

KELO_New::StCountedSearches::StCountedSearches(long passes) : m_Outer(s_KELONewCountedPasses)
{
    // The initializer list has already saved the outer value. Scopes of 100 and then 50 passes
    // unwind to 100 and then to 0, provided they end in reverse order on the thread that made
    // them.
    s_KELONewCountedPasses = passes;
}

KELO_New::StCountedSearches::~StCountedSearches()
{
    s_KELONewCountedPasses = m_Outer;
}

long KELO_New::StCountedSearches::Passes()
{
    return s_KELONewCountedPasses;
}

KELO_New::KELO_New() = default;

KELO_New::KELO_New(const KELO_New& other) : SSlotArray()
{
    SetBlocking(other.m_Blocking);
    m_FadeLength = other.m_FadeLength;
    m_Loop = other.m_Loop;
    SSlotArray::CopyFrom(other, 0, -1);
}

KELO_New::~KELO_New() = default;

bool KELO_New::HasBeatInfo() const
{
    return m_BeatLength != 0.0;
}

void KELO_New::CopyFrom(const KELO_New& other, long first, long last)
{
    SetBlocking(other.m_Blocking);
    // The fade length and loop flag describe how a whole arrangement ends, so a partial copy
    // leaves this object's own values alone.
    if (last == -1)
    {
        m_FadeLength = other.m_FadeLength;
        m_Loop = other.m_Loop;
    }
    SSlotArray::CopyFrom(other, first, last);
}

void KELO_New::SetBlocking(const SCueBlockingInfo* blocking)
{
    m_Blocking = blocking;
    // With a null blocking the count stays 0, and NextBlockToTry then gives up at once instead of
    // dividing by it in After.
    m_BlockCount = 0;
    if (blocking == nullptr)
        return;
    m_BlockCount = blocking->GetBlockCount();
    const double bpm = blocking->GetBPM();
    // At 120 beats per minute one beat lasts 60 / 120 = 0.5 s.
    if (bpm > 30.0)
        m_BeatLength = 60.0 / bpm;
}

SBlockInfo* KELO_New::GetBlockInfo(long n) const
{
    // Blocks count from 1, so the empty-slot marker -1 also yields null. Callers rely on this to
    // treat an empty slot as having no block.
    if (m_Blocking == nullptr || n < 1 || n > m_BlockCount)
        return nullptr;
    return m_Blocking->Get(static_cast<unsigned long>(n));
}

bool KELO_New::Initialize(const SKeloID& id, STime upper)
{
    SetBlocking(id.blocking);
    m_Loop = id.loop;
    m_SlotsUsed = 0;
    m_TotalLength = STime(0.0);
    SetCurrentSlot(0);

    // A target of 30 s without an upper bound gives the window 29.5 to 30.5. A bound that is given
    // is an absolute time, and the lower one still follows the target.
    if (std::fabs(upper.GetSeconds()) < kKELONewTolerance)
        upper = id.target + STime(kWindowHalfWidth);
    const STime lower = id.target - STime(kWindowHalfWidth);

    const SBlockInfo* start = GetBlockInfo(id.startBlock);
    if (start == nullptr)
        return false;
    // For such a start block the window is ignored: the row gets whatever length the recorded
    // order yields.
    if (start->NotLengthable())
        return BuildOriginalLength(id.startBlock);
    return K_E_L_O_X(id.startBlock, id.endBlock, lower, upper);
}

bool KELO_New::BuildOriginalLength(long start)
{
    const SBlockInfo* first = GetBlockInfo(start);
    if (first == nullptr)
        return false;

    SetCurrentSlot(0);
    PutBlockInCurrentSlot(start);
    // This picks between two ways to finish: stop at the first ending block, or walk to the last
    // block and then cut back to the last ending seen.
    const bool stopAtFirstEnding = first->NotLengthable();
    if (stopAtFirstEnding && first->IsEnding())
        return true;

    PrimeNextSlot();
    if (start == m_BlockCount)
        return false;

    long lastEndingSlot = -1;
    for (long n = start + 1; n <= m_BlockCount; ++n)
    {
        // A block that may not follow is skipped: the slot stays empty for the next block.
        if (!BlockIsCompatible(n))
            continue;
        PutBlockInCurrentSlot(n);
        const bool ending = GetBlockInfo(n)->IsEnding();
        if (stopAtFirstEnding && ending)
            return true;
        // The slot is remembered, not the block number, because skipped blocks make them drift
        // apart: with block 3 skipped, blocks 1, 2 and 4 fill slots 0, 1 and 2.
        if (ending)
            lastEndingSlot = m_CurrentSlot;
        PrimeNextSlot();
    }

    if (lastEndingSlot < 1)
        return false;
    // An ending in slot 4 keeps slots 0 to 4, five in all. The total length still covers the
    // blocks dropped here, so the times are rebuilt afterwards.
    m_SlotsUsed = lastEndingSlot + 1;
    RebuildSlotTimes();
    return true;
}

// Backtracks without recursion: the slots serve as the stack. Each slot holds its present
// candidate in blockNum and the start of its cycle in firstTry, while `a` is the block after which
// the next try begins. After a false result the slots hold whatever the search had reached.
bool KELO_New::K_E_L_O_X(long start, long endBlock, STime lower, STime upper)
{
    // The budget: the clock's, or a count of passes inside a counted scope.
    const long most = StCountedSearches::Passes();
    const double searchStart = most > 0 ? 0.0 : STimer().GetTime();
    long passes = 0;
    const SBlockInfo* startInfo = GetBlockInfo(start);
    if (startInfo == nullptr)
        return false;

    m_NoLoopDampers = startInfo->NoLoopDampers();
    PutBlockInCurrentSlot(start);
    // This slot is the floor for backtracking. Coming back to it means that no continuation of the
    // start block is left, and slots before it are not changed.
    const long firstSlot = m_CurrentSlot;
    if (endBlock == 0 && CheckForEnding(lower, upper))
        return true;

    PrimeNextSlot();
    bool exhausted = false;
    long a = start;
    for (;;)
    {
        a = NextBlockToTry(a);
        if (a == -1)
        {
            // Stepping back makes the previous slot current, and `a` takes its block, so the next
            // pass tries the one after it. That slot's firstTry is kept, which lets its cycle
            // continue rather than begin again.
            PullBlockFromCurrentSlot();
            a = GetBlockNum();
            if (m_CurrentSlot <= firstSlot)
                exhausted = true;
        }
        else
        {
            const STime length = PutBlockInCurrentSlot(a);
            // With a required block, d takes the candidate's own length out of both length tests
            // below. For a window of 29.5 to 30.5 and a required block of 4 s, a total of 34 is
            // accepted because 33.5 < 34 < 34.5. The required block stays in the last slot and
            // counts in the total length.
            const STime d = endBlock > 0 ? GetBlockInfo(a)->GetLength() : STime(0.0);
            if (endBlock == 0 && CheckForEnding(lower, upper))
                return true;
            // Leading into the required block: the arrangement without it fits the window.
            if (a == endBlock && lower + d < length && length < upper + d)
                return true;
            if (length < upper + d)
            {
                a = GetBlockNum();
                PrimeNextSlot();
            }
            else
            {
                // Too long: the candidate stays recorded and the next pass tries the one after it.
                m_TotalLength = PreviousSlotEnd();
            }
        }

        // Tested at the end of a pass, so at least one pass runs. Callers cannot tell a spent
        // budget from an exhausted search, as both return false.
        if (most > 0 ? ++passes >= most : STimer().GetTime() - searchStart > kSearchBudget)
            return false;
        if (exhausted)
            return false;
    }
}

bool KELO_New::SegmentSearch(long start, long endBlock, STime lower, STime upper, long outward)
{
    // Every window starts again from the segment's first slot, also after a search that
    // ran out of time part-way through the arrangement.
    const long firstSlot = m_CurrentSlot;
    auto tryWindow = [&](STime from) {
        SetCurrentSlot(firstSlot);
        return K_E_L_O_X(start, endBlock, from, from + STime(1.0));
    };

    if (outward == 0)
    {
        // Bounds of 60 and 64 try 60–61, 61–62, 62–63 and 63–64. When the span is not a whole
        // number of seconds, the last window reaches past the upper bound.
        for (STime x = lower; x < upper; x = x + STime(1.0))
            if (tryWindow(x))
                return true;
        return false;
    }

    const STime mid = STime((lower.GetSeconds() + upper.GetSeconds()) / 2.0);
    // Bounds of 60 and 64 have the middle 62 and try 62–63, 61–62, 63–64 and 60–61, in that order.
    // The second condition keeps the upper edge of each downward window, mid − k, above zero.
    for (long k = 0; mid + STime(static_cast<double>(k)) < upper && STime(static_cast<double>(k)) < mid; ++k)
    {
        const STime offset(static_cast<double>(k));
        if (tryWindow(mid + offset))
            return true;
        if (tryWindow(mid - offset - STime(1.0)))
            return true;
    }
    return false;
}

bool KELO_New::BasicSegment(long start, STime t)
{
    // The search aims a minute or more past t, so for t = 20 the row first runs to between 80 and
    // 84 s.
    if (!SegmentSearch(start, 0, t + STime(60.0), t + STime(64.0), 0))
        return false;
    // The slot holding t is kept whole, so the row may end later than t. If no slot holds t,
    // nothing is trimmed.
    const long holder = FindSlotForTime(t);
    if (holder != -1)
        TrimSlotsAfter(holder + 1);
    return true;
}

STime KELO_New::s_GetOriginalLength(const SCueBlockingInfo* blocking, long& startBlock)
{
    if (blocking == nullptr)
        return STime(kFallbackLength);

    const long count = blocking->GetBlockCount();
    bool found = false;
    STime best(0.0);
    for (long n = 1; n <= count; ++n)
    {
        const SBlockInfo* block = blocking->Get(static_cast<unsigned long>(n));
        if (block == nullptr || !block->IsBeginning())
            continue;
        // Each beginning block gets a fresh engine, so no slots or lengths carry over from the
        // attempt before.
        KELO_New engine;
        engine.SetBlocking(blocking);
        if (!engine.BuildOriginalLength(n))
            continue;
        // The comparison is strict, so among equally long rows the lowest start block wins.
        // startBlock is written only here and keeps the caller's value when the fallback length is
        // returned.
        if (!found || engine.GetLength() > best)
        {
            found = true;
            best = engine.GetLength();
            startBlock = n;
        }
    }
    return found ? best : STime(kFallbackLength);
}

STime KELO_New::PreviousSlotEnd() const
{
    return m_CurrentSlot == 0 ? STime(0.0) : Slot(m_CurrentSlot - 1).slotRange.GetEnd();
}

STime KELO_New::PutBlockInCurrentSlot(long n)
{
    const STime t = PreviousSlotEnd();
    // If the previous slot ends at 8 and the block spans 12 to 16 in the source, the slot covers 8
    // to 12 and the total becomes 12. firstTry is left alone, because NextBlockToTry needs it to
    // see when the cycle closes.
    SKeloSlot& slot = Slot(m_CurrentSlot);
    slot.blockNum = n;
    if (const SBlockInfo* block = GetBlockInfo(n))
    {
        const STime start = block->GetStart();
        slot.sourceRange.SetStart(start);
        slot.sourceRange.SetEnd(start + block->GetLength());
    }
    else
    {
        // An unknown block number gets an empty range, so it takes no time in the row.
        slot.sourceRange.SetStart(STime(0.0));
        slot.sourceRange.SetEnd(STime(0.0));
    }
    slot.slotRange.SetStart(t);
    slot.slotRange.SetEnd(t + slot.sourceRange.GetLength());
    m_TotalLength = slot.slotRange.GetEnd();
    m_SlotsUsed = m_CurrentSlot + 1;
    return m_TotalLength;
}

STime KELO_New::PullBlockFromCurrentSlot()
{
    SKeloSlot& slot = Slot(m_CurrentSlot);
    slot.blockNum = -1;
    slot.firstTry = -1;
    PrevSlot();
    // The slot now current still counts as used, but its block is left out of the total length,
    // since the search is about to replace it.
    m_SlotsUsed = m_CurrentSlot + 1;
    m_TotalLength = PreviousSlotEnd();
    return m_TotalLength;
}

void KELO_New::PrimeNextSlot()
{
    m_TotalLength = Slot(m_CurrentSlot).slotRange.GetEnd();
    NextSlot();
    SKeloSlot& slot = Slot(m_CurrentSlot);
    // The slot may hold values from an abandoned branch. An old firstTry would end the new cycle
    // too early.
    slot.blockNum = -1;
    slot.firstTry = -1;
}

long KELO_New::After(long b) const
{
    // Before the first block (no block yet, or a block number below 1) comes block 1.
    if (b < 1)
        return 1;
    if (b < m_BlockCount)
        return b + 1;
    // Wraps into 1..block count; values outside the blocks wrap the same way.
    const long r = (b % m_BlockCount + m_BlockCount) % m_BlockCount;
    // With 8 blocks, 8 gives 0 + 1 = 1 and 10 gives 2 + 1 = 3.
    return r + 1;
}

long KELO_New::NextBlockToTry(long after)
{
    if (m_BlockCount < 1)
        return -1;
    SKeloSlot& slot = Slot(m_CurrentSlot);
    long candidate = After(after);
    // Every candidate is examined at most once per call: the cycle ends at the first try.
    for (long examined = 0; examined <= m_BlockCount; ++examined)
    {
        // With 4 blocks and a start after block 2, the order is 3, 4, 1, 2; meeting 3 again means
        // that all were tried. Rejected candidates also set firstTry, so the cycle closes even if
        // none fits.
        if (candidate == slot.firstTry)
            return -1;
        if (slot.firstTry == -1)
            slot.firstTry = candidate;
        const SBlockInfo* block = GetBlockInfo(candidate);
        if (block != nullptr && !block->IsUnused() && BlockIsCompatible(candidate) && BlockNotDuplicate(candidate))
            return candidate;
        candidate = After(candidate);
    }
    return -1;
}

bool KELO_New::BlockIsCompatible(long n) const
{
    if (m_CurrentSlot == 0)
        return true;
    const SBlockInfo* previous = GetBlockInfo(Slot(m_CurrentSlot - 1).blockNum);
    return previous != nullptr && previous->IsCompatible(n);
}

bool KELO_New::BlockNotDuplicate(long n) const
{
    if (m_NoLoopDampers || m_CurrentSlot < 3)
        return true;
    // With block 5 in both preceding slots another 5 is refused, while 5 and then 6 before it let
    // 5 through.
    return !(Slot(m_CurrentSlot - 1).blockNum == n && Slot(m_CurrentSlot - 2).blockNum == n);
}

bool KELO_New::BlockIsEnding() const
{
    const SBlockInfo* block = GetBlockInfo(GetBlockNum());
    return block != nullptr && block->IsEnding();
}

bool KELO_New::BlockIsFadeable() const
{
    const SBlockInfo* block = GetBlockInfo(GetBlockNum());
    return block != nullptr && block->IsFadeable();
}

bool KELO_New::CheckForEnding(STime lower, STime upper)
{
    if (!(m_TotalLength > lower))
        return false;
    // Cleared so that a fade set by an earlier attempt does not remain on a row that ends without
    // one.
    m_FadeLength = STime(0.0);

    SKeloSlot& slot = Slot(m_CurrentSlot);
    const SBlockInfo* block = GetBlockInfo(slot.blockNum);
    // A looped row is judged by its way back to the first block alone; endings and fades play no
    // part.
    if (m_Loop)
        return block != nullptr && block->IsCompatible(Slot(0).blockNum);

    // A natural ending is tested before the fade, so an ending block that fits the window is never
    // cut.
    if (m_TotalLength <= upper && BlockIsEnding())
        return true;

    const STime s = slot.slotRange.GetStart();
    if (BlockIsFadeable() && upper - s > STime(kMinFadeableLength))
    {
        // End in the middle of the window, cutting the block but never below the fade's length.
        STime m = STime((lower.GetSeconds() + upper.GetSeconds()) / 2.0) - s;
        // For a window of 29.5 to 30.5 and a slot starting at 24, m is 6 and the row ends at 30. A
        // start at 28.4 gives 1.6, raised to 2, so the end is 30.4. The room test above guarantees
        // that the raised cut still ends before the upper bound.
        if (m < STime(kMinFadeableLength))
            m = STime(kMinFadeableLength);
        // A block is not stretched past its source: one that ends at 29.8 stays there instead of
        // reaching the middle at 30.
        if (m > slot.sourceRange.GetLength())
            m = slot.sourceRange.GetLength();
        // Both ranges are cut by the same amount, which keeps the slot as long as the source it
        // plays.
        slot.sourceRange.SetEnd(slot.sourceRange.GetStart() + m);
        slot.slotRange.SetEnd(slot.slotRange.GetStart() + m);
        m_TotalLength = slot.slotRange.GetEnd();
        m_FadeLength = STime(kMinFadeableLength);
        return true;
    }
    return false;
}

SString KELO_New::GetName()
{
    const SBlockInfo* block = GetBlockInfo(Slot(0).blockNum);
    if (block == nullptr)
        return SString();
    m_Name = block->GetName();
    return m_Name;
}

SBitFlags KELO_New::GetClipLayerUsageFlags(long slot)
{
    const SKeloSlot* s = GetSlot(slot);
    const SBlockInfo* block = s == nullptr ? nullptr : GetBlockInfo(s->blockNum);
    return block == nullptr ? SBitFlags() : block->GetLayerSilence();
}

bool KELO_New::IsSlotSameAsOriginal(long slot)
{
    const SKeloSlot* s = GetSlot(slot);
    const SBlockInfo* block = s == nullptr ? nullptr : GetBlockInfo(s->blockNum);
    if (block == nullptr)
        return false;
    // A block that CheckForEnding shortened for a fade fails the second comparison.
    return s->sourceRange.GetStart() == block->GetStart() && s->sourceRange.GetEnd() == block->GetEnd();
}

void KELO_New::AnalizeSlots()
{
    // No section index from 0 up equals -1, so the first valid block opens a new section.
    long previous = -1;
    for (long i = 0; i < m_SlotsUsed; ++i)
    {
        SKeloSlot& slot = Slot(i);
        const SBlockInfo* block = GetBlockInfo(slot.blockNum);
        if (block == nullptr)
        {
            slot.newSection = true;
            // The previous index survives a slot without a block: sections 2, none, 2 are flagged
            // new, new, not new.
            continue;
        }
        slot.sectionIndex = block->GetSectionIndex();
        slot.newSection = slot.sectionIndex != previous;
        previous = slot.sectionIndex;
    }
}

bool KELO_New::Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long version)
{
    if (xml == nullptr)
        return false;
    SStDefaultNode keep(xml, xml->GetDefaultNode());
    // The name is that of the arrangement being saved, not of an earlier one the cache
    // remembers; without a block in slot 0 the cache (a loaded name) stays.
    if (!load)
        GetName();
    // When the slots fail to load, the name and fade length keep their present values.
    if (!SSlotArray::Serialize(load, xml, node, version))
        return false;
    // The loop flag is not among the values handled here; SetLoop sets it for an arrangement that
    // was read back.
    if (load)
    {
        m_Name = xml->GetAttributeString(XNAME("Name"), SString(), SString());
        m_FadeLength = STime(xml->GetAttributeDouble(XNAME("FadeOut"), SString(), SString()));
    }
    else
    {
        xml->SetAttributeString(XNAME("Name"), m_Name, SString(), SString());
        xml->SetAttributeDouble(XNAME("FadeOut"), m_FadeLength.GetSeconds(), SString(), SString());
    }
    return true;
}
