// What the assembled cue's arrangement yields: its clips, particles, the fade-out, the blocks
// of its layers and of the smart razor.
#include "sequence/cues/SSeqElementSmart.h"

#include <cmath>

#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "sequence/cues/SKeloSequence.h"
#include "sequence/sound/SSoundClip.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
constexpr std::uint32_t kSlotTimingControl = 0x1;
constexpr std::uint32_t kSectionMovable = 0x1;
constexpr std::uint32_t kSectionHasBoundary = 0x8;
} // namespace

long SSeqElementSmart::GetNumSoundClips() const
{
    return m_pCurrent != nullptr ? m_pCurrent->GetNumSourceClips() : 0;
}

STime SSeqElementSmart::GetSoundClipTimings(long index, SSoundClip& clip) const
{
    // The file is set before the slot is looked up, so an index with no slot in use still leaves
    // the clip with its source file, but with its range and destination untouched and a length of
    // 0.
    clip.SetSourceFile(GetSourceFile());
    const SKeloSlot* slot = m_pCurrent != nullptr && m_pCurrent->IsSlotInUse(index) ? m_pCurrent->GetSlot(index) : nullptr;
    if (slot == nullptr)
        return 0.0;
    clip.SetSourceRange(slot->sourceRange.GetStart(), slot->sourceRange.GetEnd());
    clip.SetDestination(slot->slotRange.GetStart());
    // The length returned is the slot's span in the arrangement, taken from the slot range and not
    // from the source range.
    return slot->slotRange.GetEnd() - slot->slotRange.GetStart();
}

STime SSeqElementSmart::CalcRightFadeLength() const
{
    const STime base = SElementGroup::CalcRightFadeLength();
    // The arrangement's fadeable length can only lengthen the fade: a base of 0.5 s with 2 s
    // fadeable gives 2 s, while a base of 3 s stays 3 s.
    if (m_pCurrent != nullptr && m_pCurrent->GetFadeableLength() > STime(0.0) && m_pCurrent->GetFadeableLength() > base)
        return m_pCurrent->GetFadeableLength();
    return base;
}

std::unique_ptr<SSeqTrackEdit> SSeqElementSmart::BustForLayers(long layer) const
{
    if (m_pCurrent == nullptr)
        return nullptr;
    auto track = std::make_unique<SSeqTrackEdit>();
    // Built from time 0, so the blocks' starts count from the start of the arrangement, and a
    // caller placing them on a real track must add the element's start.
    SKeloSequence::MakeSequence(*m_pCurrent, *track, 0.0, layer);
    return track;
}

std::unique_ptr<SSeqTrackEdit> SSeqElementSmart::SmartRazor()
{
    return BustForLayers(0);
}

void SSeqElementSmart::PropagateIntoLayer(const SBitFlags& what, SSeqTrack& layerTrack, unsigned long layer,
                                          bool insert)
{
    // Without an arrangement the base class is not reached either, so nothing at all is
    // propagated.
    if (m_pCurrent == nullptr)
        return;
    if ((what.m_Flags & kPropagateElements) != 0 && layerTrack.GetSourceFile() != nullptr)
    {
        // The range is cleared even when insert is false, which is how the element's blocks are
        // taken out of the layer track.
        layerTrack.ClearElements(GetRange());
        if (insert)
            if (std::unique_ptr<SSeqTrackEdit> blocks = BustForLayers(static_cast<long>(layer)))
            {
                // A copy of the list: each block leaves the temporary track as it moves.
                const SElementList moved = blocks->GetElementList();
                // With the element at 10 s, a block starting at 4 s on the temporary track lands
                // at 14 s on the layer track.
                for (const SElementPtr& block : moved)
                    layerTrack.AddElement(block, GetStart() + block->GetStart());
            }
    }
    SElementGroup::PropagateIntoLayer(what, layerTrack, layer, insert);
}

void SSeqElementSmart::GetBeatDataInSlotRange(const SKeloSlot& slot, std::set<std::pair<STime, unsigned long>>& out) const
{
    // Cleared first, so each early return leaves only this slot's beats, or none.
    out.clear();
    const SSoundFile* file = GetSourceFile();
    const SCueBlockingInfo* blocking = file != nullptr ? file->GetBlocking() : nullptr;
    if (blocking == nullptr)
        return;
    const STime end = slot.sourceRange.GetEnd();
    // A block number below 1 yields no beats. The walk runs on through consecutive blocks, since a
    // slot's source range may span several of them.
    for (long n = slot.blockNum; n >= 1; ++n)
    {
        const SBlockInfo* block = blocking->Get(static_cast<unsigned long>(n));
        if (block == nullptr)
            return;
        for (const auto& [t, kind] : block->GetBeatData())
        {
            // The end is exclusive, and the first beat at or past it stops the whole walk, not
            // just this block.
            if (t >= end)
                return;
            out.insert({t, static_cast<unsigned long>(kind)});
        }
    }
}

void SSeqElementSmart::GenerateParticles()
{
    SElementGroup::GenerateParticles();
    AddParticle(SParticle(0.0, SParticle::eParticleStart, true, true));
    AddParticle(SParticle(GetLength(), SParticle::eParticleEnd, true, true));
    AddParticle(SParticle(0.0, SParticle::eParticleBadge));
    const std::uint32_t flags = GetElementFlags();
    if ((flags & kBeginningFlag) != 0)
        AddParticle(SParticle(0.0, SParticle::eParticleBeginning));
    // Ending wins over loop if both bits are set, though SetFlag keeps them apart.
    if ((flags & kEndingFlag) != 0)
        AddParticle(SParticle(0.0, SParticle::eParticleEnding));
    else if ((flags & kLoopFlag) != 0)
        AddParticle(SParticle(0.0, SParticle::eParticleLoop));
    // The marks above appear even when no version fits; everything below needs slots.
    if (m_pCurrent == nullptr)
        return;

    const SSoundFile* file = GetSourceFile();
    const bool beatData = file != nullptr && file->GetBlocking() != nullptr && file->GetBlocking()->HasBeatData();
    for (long i = 0; i < m_pCurrent->GetNumSourceClips(); ++i)
    {
        const SKeloSlot& slot = *m_pCurrent->GetSlot(i);
        const STime s = slot.slotRange.GetStart();
        const STime e = slot.slotRange.GetEnd();
        SParticle box(s, SParticle::eParticleSlot, false, true);
        // Here the number holds the slot's layer usage bits, whereas a section particle's number
        // holds its slot index.
        box.m_lNumber = static_cast<std::int32_t>(m_pCurrent->GetClipLayerUsageFlags(i).m_Flags);
        box.m_ExtraTime = e - s;
        if (m_bTimingControl)
            box.m_Flags.m_Flags = kSlotTimingControl;
        AddParticle(box);
        if (!m_bTimingControl)
            continue;

        if (slot.newSection || slot.sectionMark)
        {
            SParticle section(s, SParticle::eParticleSection, true, true);
            section.m_lNumber = static_cast<std::int32_t>(i);
            section.m_ExtraTime = e - s;
            // The lock covers its slot and all later ones. With the lock on slot 3, sections at
            // slots 1 and 2 get both flags, slot 0 is movable without a boundary, and slots 3
            // onward get neither.
            const bool isProtected = m_bSectionLock && i >= m_lLockSlot;
            if (!isProtected)
                section.m_Flags.m_Flags |= kSectionMovable;
            if (!isProtected && i > 0)
                section.m_Flags.m_Flags |= kSectionHasBoundary;
            AddParticle(section);
        }
        if (beatData)
        {
            std::set<std::pair<STime, unsigned long>> beats;
            GetBeatDataInSlotRange(slot, beats);
            // Moves the beat from source time to element time: a beat at 32.5 s in a slot whose
            // source starts at 30 s and which sits at 8 s is drawn at 10.5 s.
            for (const auto& [b, kind] : beats)
                AddParticle(SParticle(b - slot.sourceRange.GetStart() + s, SParticle::eParticleBeat, false, kind == 8));
        }
        else if (m_pCurrent->HasBeatInfo())
        {
            const double beat = m_pCurrent->GetOneBeat();
            // Leaves out a beat closer than half a beat to the slot's end, where the next slot
            // begins. With 0.5 s beats, a 2 s slot gives floor(1.75 / 0.5) = 3 marks, at 0.5, 1.0
            // and 1.5 s; a slot under one and a half beats gets none.
            const auto count = static_cast<long>(std::floor((-0.5 * beat + (e - s).GetSeconds()) / beat));
            for (long k = 1; k <= count; ++k)
                AddParticle(SParticle(s + STime(k * beat), SParticle::eParticleBeat, false, true));
        }
    }
}
