// Timing control of the assembled cue: the user edits the arrangement section by section.
#include "sequence/cues/SSeqElementSmart.h"

#include <cmath>

#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "sequence/elements/SParticleKeys.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
constexpr unsigned long kChangeLock = 0x20;
constexpr unsigned long kChangeFocus = 0x30;
constexpr unsigned long kChangeSplit = 0x28;

/** The probe past a time that finds the slot a time at a slot's start belongs to. */
constexpr double kSlotProbe = 0.01;
/** A move of a section's start by less than this lengthens the slot before it instead of a new search. */
constexpr double kHeadSearchDistance = 8.0;
/** The head's search window above the edit point; the protected tail's above the middle's length. */
constexpr double kHeadWindow = 2.0;
constexpr double kTailWindow = 3.0;
/** Half the first window of a middle that runs to the end. */
constexpr double kMiddleWindow = 1.0;
/** Beats this far away are no candidates. */
constexpr double kFarBeat = 10000.0;
/** An ending that misses the length by more than this is fitted again. */
constexpr double kEndingSlack = 0.51;
/** The margin a cut keeps from either end while timing control is off. */
constexpr double kRazorMargin = 2.5;
/** Section heads at least this many blocks on count as the next section of a drag. */
constexpr long kNextSectionDistance = 3;

constexpr long kSnapAnyBeat = 2;

/** The number of the last section head named name exactly; 0 when none. */
long LastHeadNamed(const std::vector<SBlockInfo*>& heads, const SString& name)
{
    long block = 0;
    for (const SBlockInfo* head : heads)
        if (head->GetName() == name)
            block = head->GetBlockNum();
    return block;
}
} // namespace

// ----- helpers -----

const SCueBlockingInfo* SSeqElementSmart::Blocking() const
{
    const SSoundFile* file = GetSourceFile();
    return file != nullptr ? file->GetBlocking() : nullptr;
}

bool SSeqElementSmart::HasBeatData() const
{
    const SCueBlockingInfo* blocking = Blocking();
    return blocking != nullptr && blocking->HasBeatData();
}

const SBlockInfo* SSeqElementSmart::BlockOf(long n) const
{
    const SCueBlockingInfo* blocking = Blocking();
    if (blocking == nullptr || n < 1)
        return nullptr;
    return blocking->Get(static_cast<unsigned long>(n));
}

// ----- focus and lock -----

void SSeqElementSmart::SetFocusedSlot(long slot)
{
    const bool inUse = m_pCurrent != nullptr && m_pCurrent->IsSlotInUse(slot);
    m_lFocusSlot = static_cast<std::int32_t>(inUse ? slot : 0);
    SetChangeFlags(kChangeFocus);
}

STime SSeqElementSmart::GetFocusedSlotTime() const
{
    if (m_pCurrent == nullptr || !m_pCurrent->IsSlotInUse(m_lFocusSlot))
        return 0.0;
    return m_pCurrent->GetSlot(m_lFocusSlot)->slotRange.GetStart();
}

void SSeqElementSmart::SetSectionLock(bool on, long slot)
{
    if (slot == -1)
        slot = m_lFocusSlot;
    m_bSectionLock = on;
    m_lLockSlot = static_cast<std::int32_t>(on ? slot : 0);
    SetChangeFlags(kChangeLock);
}

STime SSeqElementSmart::GetSectionLockTime() const
{
    if (!m_bSectionLock || m_lLockSlot == 0 || m_pCurrent == nullptr || !m_pCurrent->IsSlotInUse(m_lLockSlot))
        return 0.0;
    return m_pCurrent->GetSlot(m_lLockSlot)->slotRange.GetStart();
}

bool SSeqElementSmart::GetSectionLockInfo(SString& out)
{
    if (IsPlaceHolder() || !m_bTimingControl || m_pCurrent == nullptr)
        return false;
    long named = m_lFocusSlot;
    if (m_bSectionLock)
    {
        if (m_pCurrent->IsSlotInUse(m_lLockSlot))
            named = m_lLockSlot;
        else
        {
            // The arrangement no longer reaches the protected slot: the lock goes.
            m_bSectionLock = false;
            m_lLockSlot = 0;
            SetChangeFlags(kChangeLock);
        }
    }
    SString name;
    if (m_pCurrent->IsSlotInUse(named))
        if (const SBlockInfo* block = BlockOf(m_pCurrent->GetSlot(named)->blockNum))
            name = block->GetName();
    out = SString(u"Protect: ") + name;
    return m_bSectionLock;
}

// ----- sections -----

std::vector<SBlockInfo*> SSeqElementSmart::GetSectionChoices(long& current)
{
    current = 0;
    const SCueBlockingInfo* blocking = Blocking();
    if (m_pCurrent == nullptr || blocking == nullptr)
        return {};
    if (!m_pCurrent->IsSlotInUse(m_lFocusSlot))
        m_lFocusSlot = 0;
    if (m_bSectionLock && m_lFocusSlot >= m_lLockSlot)
        return {};
    if (!m_pCurrent->IsSlotInUse(m_lFocusSlot))
        return {};
    const SBlockInfo* focused = BlockOf(m_pCurrent->GetSlot(m_lFocusSlot)->blockNum);
    if (focused == nullptr)
        return {};

    std::vector<SBlockInfo*> heads = blocking->GetSectionHeads();
    long named = -1;
    for (std::size_t i = 0; i < heads.size(); ++i)
        if (heads[i]->GetName() == focused->GetName())
        {
            named = static_cast<long>(i);
            break;
        }
    current = named;
    if (named <= 0)
    {
        current = 0;
        for (std::size_t i = 0; i < heads.size(); ++i)
            if (heads[i]->GetSectionIndex() == focused->GetSectionIndex())
            {
                current = static_cast<long>(i);
                break;
            }
    }
    return heads;
}

bool SSeqElementSmart::SetSectionRequest(const SString& name)
{
    if (m_pCurrent == nullptr || !m_pCurrent->IsSlotInUse(m_lFocusSlot))
        return false;
    const SCueBlockingInfo* blocking = Blocking();
    const long block = blocking != nullptr ? LastHeadNamed(blocking->GetSectionHeads(), name) : 0;
    NewSectionForSlot(m_lFocusSlot, GetFocusedSlotTime(), block, 0, 0, false, true, kSnapAnyBeat);
    return true;
}

bool SSeqElementSmart::SetSectionRequest(const SString& name, bool)
{
    return SetSectionRequest(name);
}

long SSeqElementSmart::RecommendBlockForSlot(long slot)
{
    if (m_pCurrent == nullptr || !m_pCurrent->IsSlotInUse(slot))
        return 0;
    const long cur = m_pCurrent->GetSlot(slot)->blockNum;
    long r = cur;
    if (const SCueBlockingInfo* blocking = Blocking())
    {
        const std::vector<SBlockInfo*>& heads = blocking->GetSectionHeads();
        for (std::size_t i = 0; i < heads.size(); ++i)
            if (heads[i]->GetBlockNum() == cur)
            {
                r = heads[(i + 1) % heads.size()]->GetBlockNum();
                break;
            }
    }
    if (r == cur)
    {
        // The engine's next candidate for the slot, asked of a copy so the arrangement keeps its search state.
        KELO probe(*m_pCurrent);
        probe.SetCurrentSlot(slot);
        probe.SetFirstTry(-1);
        r = probe.NextBlockToTry(cur);
    }
    if (r == -1 || r == cur)
        r = cur + 2;
    return r;
}

SString SSeqElementSmart::GetNextTCSegment(long slot, const STime& t)
{
    const long j = m_pCurrent != nullptr ? m_pCurrent->FindSlotForTime(t + STime(kSlotProbe)) : 0;
    if (j - slot >= kNextSectionDistance)
        return SString();
    const SCueBlockingInfo* blocking = Blocking();
    if (m_pCurrent == nullptr || blocking == nullptr || !m_pCurrent->IsSlotInUse(slot))
        return SString();
    const long cur = m_pCurrent->GetSlot(slot)->blockNum;
    const SBlockInfo* block = BlockOf(cur);
    const SString curName = block != nullptr ? block->GetName() : SString();
    bool passed = false;
    for (const SBlockInfo* head : blocking->GetSectionHeads())
    {
        if (passed && head->GetBlockNum() - cur >= kNextSectionDistance)
            return head->GetName();
        if (head->GetName() == curName)
            passed = true;
    }
    return SString();
}

// ----- the edit -----

/*
    With beats, the edit point is the nearest of the slot's start and its block's beats (bar
    starts only unless snapMode is 2), the slot start winning ties; cuts are then exact. Without
    beats the point is t itself and cuts snap to the arrangement's beat grid.
*/
STime SSeqElementSmart::SnapEditPoint(const STime& t, long snapMode, bool& quantise) const
{
    quantise = true;
    if (!HasBeatData())
        return t;
    quantise = false;
    const long j = m_pCurrent->FindSlotForTime(t + STime(kSlotProbe));
    if (j == -1)
        return t;
    const SKeloSlot& slot = *m_pCurrent->GetSlot(j);
    STime p = t;
    double best = kFarBeat;
    auto consider = [&](const STime& candidate) {
        const double distance = std::fabs((candidate - t).GetSeconds());
        if (distance >= kFarBeat)
            return;
        if (distance < best - STime::kTolerance)
        {
            best = distance;
            p = candidate;
        }
    };
    consider(slot.slotRange.GetStart());
    if (const SBlockInfo* block = BlockOf(slot.blockNum))
        for (const auto& [beat, kind] : block->GetBeatData())
            if (kind == kBeatDataBar || snapMode == kSnapAnyBeat)
                consider(beat - slot.sourceRange.GetStart() + slot.slotRange.GetStart());
    return p;
}

/*
    NewSectionForSlot rebuilds the arrangement as head + middle + tail:
    - the head (slots before k, kept when the edit is not at the very start) is left alone for
      an edit at the slot's start, cut for an earlier one, lengthened for a move under 8 s, and
      searched again from its first block to lead into the new block for a longer move;
    - the tail (slots from keepFrom on) stays as it is, and the middle is searched to lead from
      the new block into the tail's first block over the length left between them;
    - without a tail the middle is searched from the new block to an ending over what is left.
    A search that fails leaves its piece as copied, cut to the length it should have. The new
    middle's first slot gets a section mark and the focus; the lock follows the tail.
*/
void SSeqElementSmart::NewSectionForSlot(long k, const STime& t, long block, long keepFrom, long excludeBlock,
                                         bool fitEnding, bool autoAdjust, long snapMode)
{
    if (m_pCurrent == nullptr || !m_pCurrent->IsSlotInUse(k))
        return;
    if (keepFrom == 0 && m_bSectionLock)
        keepFrom = m_lLockSlot;
    if (!m_pCurrent->IsSlotInUse(keepFrom))
        keepFrom = 0;
    // The protected tail is not edited: an edit at or after its first slot does nothing.
    if (keepFrom > 0 && keepFrom <= k)
        return;

    MakeCustomVariation(true);
    KELO& current = *m_pCurrent;
    const STime d = GetDuration();
    const STime s = current.GetSlot(k)->slotRange.GetStart();
    const long newBlock = block == -1 ? current.GetSlot(k)->blockNum : block;
    const bool keepHead = k > 0 && t.GetSeconds() > STime::kTolerance;

    bool quantise = true;
    const STime p = SnapEditPoint(t, snapMode, quantise);

    // The head.
    KELO head;
    if (keepHead)
    {
        head.CopyFrom(current, 0, k - 1);
        const STime delta = t - s;
        // An edit at the slot's own start keeps the head as it is.
        const bool moved = std::fabs(delta.GetSeconds()) > STime::kTolerance;
        if (moved && delta.GetSeconds() < 0.0)
            head.TrimSlotsAfterTime(p, quantise, true);
        else if (moved && delta.GetSeconds() < kHeadSearchDistance)
            head.ShortenSlot(head.GetNumSourceClips() - 1, -(p - s));
        else if (moved)
        {
            const KELO copied(head);
            const long first = head.GetSlot(0)->blockNum;
            head.SetCurrentSlot(0);
            bool found = head.SegmentSearch(first, newBlock, p, p + STime(kHeadWindow), 0);
            if (!found)
            {
                head.SetCurrentSlot(0);
                found = head.BasicSegment(first, p);
            }
            if (!found)
                head.CopyFrom(copied, 0, -1);
            head.TrimSlotsAfterTime(p, quantise, true);
        }
    }
    const STime headLength = keepHead ? head.GetLength() : STime(0.0);

    // The middle and the protected tail.
    KELO middle;
    KELO tail;
    if (keepFrom > 0)
    {
        middle.CopyFrom(current, k, keepFrom - 1);
        tail.CopyFrom(current, keepFrom, -1);
        const STime l = d - (headLength + tail.GetLength());
        const KELO copied(middle);
        middle.SetCurrentSlot(0);
        bool found = middle.SegmentSearch(newBlock, tail.GetSlot(0)->blockNum, l, l + STime(kTailWindow), 0);
        if (!found)
        {
            middle.SetCurrentSlot(0);
            found = middle.BasicSegment(newBlock, l);
        }
        if (!found)
            middle.CopyFrom(copied, 0, -1);
        middle.TrimSlotsAfterTime(l, quantise, true);
    }
    else
    {
        middle.CopyFrom(current, k, -1);
        const STime r = d - headLength;
        const KELO copied(middle);
        middle.SetCurrentSlot(0);
        bool found = middle.SegmentSearch(newBlock, 0, r - STime(kMiddleWindow), r + STime(kMiddleWindow), 1);
        if (!found)
        {
            middle.SetCurrentSlot(0);
            found = middle.SegmentSearch(newBlock, 0, STime(kMiddleWindow), r, 1);
        }
        if (!found)
        {
            middle.SetCurrentSlot(0);
            if (!middle.BasicSegment(newBlock, r))
                middle.CopyFrom(copied, 0, -1);
            middle.TrimSlotsAfterTime(r, quantise, true);
        }
    }

    // The arrangement again, piece by piece.
    current.Empty();
    if (keepHead)
        current.AppendSlots(head, 0, -1);
    const long f = current.GetNumSourceClips();
    current.AppendSlots(middle, 0, -1);
    const long g = current.GetNumSourceClips();
    if (keepFrom > 0)
        current.AppendSlots(tail, 0, -1);
    else
        current.SetFadeableLength(middle.GetFadeableLength());
    current.AnalizeSlots();

    current.SetSectionMark(f, true);
    if (m_bSectionLock)
    {
        m_lLockSlot = static_cast<std::int32_t>(g);
        SetChangeFlags(kChangeLock);
        current.SetSectionMark(g, true);
    }
    SetFocusedSlot(f);
    if (!keepHead)
    {
        SString name;
        if (GetCustomVariationInfo(name))
            SetName(name);
    }

    if (fitEnding && autoAdjust && HasBeatData())
        FitEnding(excludeBlock);
    SetChangeFlags(kChangeContent);
}

/*
    The ending fit tries each section choice for the focused slot and keeps the one whose
    arrangement ends nearest the element's length on an ending block, provided the new section
    may stand there; without an improvement the slot's own section is requested again, so the
    fit never makes things worse.
*/
void SSeqElementSmart::FitEnding(long excludeBlock)
{
    const STime e = GetLength();
    auto endsBadly = [this]() {
        const long used = m_pCurrent->GetNumSourceClips();
        const SBlockInfo* last = used > 0 ? BlockOf(m_pCurrent->GetSlot(used - 1)->blockNum) : nullptr;
        return last != nullptr && !last->IsEnding();
    };
    auto over = [this, &e]() { return std::fabs((m_pCurrent->GetLength() - e).GetSeconds()); };
    const bool badEnding = endsBadly();
    if (!(over() > kEndingSlack + STime::kTolerance) && !badEnding)
        return;

    long current = 0;
    const std::vector<SBlockInfo*> choices = GetSectionChoices(current);
    double best = badEnding ? kEndingSlack : over();
    SString accepted;
    SString fallback;
    for (std::size_t i = 0; i < choices.size(); ++i)
    {
        const SBlockInfo* choice = choices[i];
        if (static_cast<long>(i) == current)
            fallback = choice->GetName();
        if (choice->GetBlockNum() == excludeBlock)
            continue;
        SetSectionRequest(choice->GetName());
        if (m_pCurrent == nullptr)
            return;
        const double fit = over();
        if (!(fit < best - STime::kTolerance) || !m_pCurrent->IsSlotInUse(m_lFocusSlot))
            continue;
        const long focusedBlock = m_pCurrent->GetSlot(m_lFocusSlot)->blockNum;
        const SBlockInfo* focused = BlockOf(focusedBlock);
        if (focused != nullptr && focused->IsBeginning() && focused->GetNumReferences() == 0)
            continue;
        if (endsBadly())
            continue;
        long sectionBlock = -1;
        for (long j = m_lFocusSlot - 1; j >= 0; --j)
            if (m_pCurrent->GetSlot(j)->newSection)
            {
                sectionBlock = m_pCurrent->GetSlot(j)->blockNum;
                break;
            }
        if (sectionBlock == focusedBlock)
            continue;
        best = fit;
        accepted = choice->GetName();
    }
    const SString& name = accepted.IsEmpty() ? fallback : accepted;
    if (!name.IsEmpty())
        SetSectionRequest(name);
}

void SSeqElementSmart::NewSectionForSlotAutoAdjust(long k, const STime& t, long block, long keepFrom, long snapMode)
{
    if (m_pCurrent == nullptr || !m_pCurrent->IsSlotInUse(k))
        return;
    const long excluded = m_pCurrent->GetSlot(k)->blockNum;
    if (HasBeatData())
    {
        SetFocusedSlot(k);
        if (t > m_pCurrent->GetSlot(k)->slotRange.GetStart())
        {
            const SString name = GetNextTCSegment(k, t);
            if (!name.IsEmpty())
                SetSectionRequest(name);
        }
    }
    NewSectionForSlot(k, t, block, keepFrom, excluded, true, true, snapMode);
}

// ----- razor and particles -----

bool SSeqElementSmart::CanRazor(const STime& t) const
{
    if (m_bTimingControl)
        return true;
    const STime u = t - GetStart();
    return u >= STime(kRazorMargin) && u <= GetDuration() - STime(kRazorMargin);
}

SElementPtr SSeqElementSmart::Razor(const STime& t, bool copy)
{
    if (!m_bTimingControl || m_pCurrent == nullptr)
        return SElementGroup::Razor(t, copy);
    // The cut splits the slot inside the arrangement; the element stays whole.
    const long after = m_pCurrent->TrimSlotsAfterTime(t, true, false);
    m_pCurrent->SetSectionMark(after, true);
    SetFocusedSlot(after);
    SetChangeFlags(kChangeSplit);
    return nullptr;
}

bool SSeqElementSmart::SlideParticle(const SParticle& particle, const STime& t, const SBitFlags& keys)
{
    if (particle.m_Type == SParticle::eParticleSection)
    {
        const long snap = (keys.m_Flags & SParticleKeys::kKeyShift) != 0 ? kSnapAnyBeat : 3;
        NewSectionForSlotAutoAdjust(particle.m_lNumber, t, -1, 0, snap);
    }
    return true;
}

bool SSeqElementSmart::ClickParticle(const SParticle& particle, const SBitFlags& keys)
{
    const bool command = (keys.m_Flags & SParticleKeys::kKeyCommand) != 0;
    if (particle.m_Type == SParticle::eParticleSection)
    {
        SetFocusedSlot(particle.m_lNumber);
        if (!command)
            return false;
        NewSectionForSlot(particle.m_lNumber, GetFocusedSlotTime(), RecommendBlockForSlot(particle.m_lNumber), 0, 0,
                          false, true, kSnapAnyBeat);
        return true;
    }
    if (particle.m_Type == SParticle::eParticleSlot)
    {
        if (m_pCurrent == nullptr)
            return false;
        const long j = m_pCurrent->FindSlotForTime(particle.m_Time + STime(kSlotProbe));
        if (j == -1)
            return false;
        m_pCurrent->SetSectionMark(j, !m_pCurrent->GetSlot(j)->sectionMark);
        SetFocusedSlot(j);
        if (command)
        {
            m_bSectionLock = !m_bSectionLock;
            m_lLockSlot = m_bSectionLock ? m_lFocusSlot : 0;
            SetChangeFlags(kChangeLock);
        }
    }
    return false;
}

bool SSeqElementSmart::IsParticleSelected(const SParticle& particle) const
{
    return particle.m_lNumber == m_lFocusSlot;
}

bool SSeqElementSmart::IsParticleLocked(const SParticle& particle) const
{
    return m_bSectionLock && particle.m_Time >= GetSectionLockTime();
}

bool SSeqElementSmart::IsParticleActive(const SParticle& particle) const
{
    return particle.m_Time >= GetFocusedSlotTime() && !IsParticleLocked(particle);
}

SString SSeqElementSmart::GetParticleLabel(const SParticle& particle) const
{
    if (m_pCurrent == nullptr || !m_pCurrent->IsSlotInUse(particle.m_lNumber))
        return SString();
    const SBlockInfo* block = BlockOf(m_pCurrent->GetSlot(particle.m_lNumber)->blockNum);
    return block != nullptr ? block->GetName() : SString();
}
