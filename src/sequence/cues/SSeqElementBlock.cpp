/*
 * Builds and edits elements that play one stretch of a source file. The makers feed one another: a
 * blocking yields a block, the block a source range, and the range an element. The source range
 * decides the length, but the base class holds a duration of its own, so an edit of the range has
 * to pass the new length on to the base. The block number ties the element to an entry in its
 * file's blocking, which answers questions about compatibility and layer silence; number 0 means
 * no such tie.
 */
#include "sequence/cues/SSeqElementBlock.h"

#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "sequence/hitfiles/SHitFileInfo.h"
#include "sequence/sound/SSoundClip.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
// These two values must stay equal to the flags of the same names in SSeqElementFile, which hands
// its own flags to a block unchanged.
constexpr unsigned long kBeginningFlag = 0x10;
constexpr unsigned long kEndingFlag = 0x20;
/** An anchor this close to the start is no anchor. */
constexpr double kMinAnchor = 0.05;
} // namespace

SSeqElementBlock::SSeqElementBlock() = default;

// ----- makers -----

std::shared_ptr<SSeqElementBlock> SSeqElementBlock::Make(const SRangeTime& sourceRange, SSoundFile* file)
{
    auto block = std::make_shared<SSeqElementBlock>();
    block->SetSourceFile(file);
    block->m_SourceRange = SRangeTime(sourceRange.GetStart(), sourceRange.GetEnd());
    block->SetDuration(sourceRange.GetEnd() - sourceRange.GetStart());
    // The source range already has this length, so the override has nothing to change; the base
    // class duration is stored here.
    block->SElementBase::SetDuration(block->GetDuration());
    if (file != nullptr && file->HasUsageFlag(SSoundFileFlags::eHitFile))
    {
        block->SetFlag(kHitFileFlag, true);
        SHitFileInfo info;
        // When the lookup fails the anchor stays 0, which GetAnchorTime reports as no anchor.
        if (SSoundFileMgr::Get()->GetHitFileInfo(file->GetFile(), info))
            block->m_Anchor = info.GetHitOffset();
    }
    return block;
}

std::shared_ptr<SSeqElementBlock> SSeqElementBlock::Make(const SBlockInfo& block, SSoundFile* file)
{
    return Make(SRangeTime(block.GetStart(), block.GetStart() + block.GetLength()), file);
}

std::shared_ptr<SSeqElementBlock> SSeqElementBlock::MakeFromBlock(const SBlockInfo& block, SSoundFile* file,
                                                                  bool withMixTrack)
{
    std::shared_ptr<SSeqElementBlock> element = Make(block, file);
    element->SetName(block.GetName());
    element->m_lBlockNum = static_cast<std::int32_t>(block.GetBlockNum());
    element->SetFlag(kBeginningFlag, block.IsBeginning());
    // A block that may be faded out ends the music as well as an ending block does.
    element->SetFlag(kEndingFlag, block.IsEnding() || block.IsFadeable());
    if (withMixTrack)
        element->CreateMixTrack(file);
    return element;
}

std::shared_ptr<SSeqElementBlock> SSeqElementBlock::MakeFromCueBlocking(const SCueBlockingInfo* blocking, long n,
                                                                        bool withMixTrack)
{
    // Checked before the cast below, which would turn a negative number into a huge unsigned one.
    if (blocking == nullptr || n < 1)
        return nullptr;
    const SBlockInfo* block = blocking->Get(static_cast<unsigned long>(n));
    if (block == nullptr)
        return nullptr;
    return MakeFromBlock(*block, blocking->GetSoundFile(), withMixTrack);
}

// ----- kind -----

void SSeqElementBlock::CopyBlockFields(const SSeqElementBlock& other)
{
    m_SourceRange = SRangeTime(other.m_SourceRange.GetStart(), other.m_SourceRange.GetEnd());
    m_lBlockNum = other.m_lBlockNum;
    m_Anchor = other.m_Anchor;
}

SElementPtr SSeqElementBlock::MakeCopy() const
{
    auto copy = std::make_shared<SSeqElementBlock>();
    copy->Copy(*this);
    copy->CopyBlockFields(*this);
    return copy;
}

bool SSeqElementBlock::CanSmartExtend() const
{
    return m_lBlockNum != 0 && NextContiguousElement() == nullptr;
}

bool SSeqElementBlock::CanJoin(SElementBase& other) const
{
    return other.GetType() == GetType();
}

bool SSeqElementBlock::IsCompatibleToElement(const SElementBase& other) const
{
    // The type test has to come before the static_cast below, and the null test keeps two elements
    // without a file from counting as a match.
    if (GetSourceFile() == nullptr || other.GetSourceFile() != GetSourceFile() || other.GetType() != eElementBlock)
        return false;
    const SBlockInfo* block = LookupBlockInfo();
    return block != nullptr && block->IsCompatible(static_cast<const SSeqElementBlock&>(other).m_lBlockNum);
}

bool SSeqElementBlock::JoinElement(SElementBase& other)
{
    if (!CanJoin(other))
        return false;
    // Only the other's duration counts, not its source range. The sum is still cut at the end of
    // the file: a block over 54 to 58 s of a 60 s file that takes on 5 s ends at 60 and lasts 6 s,
    // not 9.
    SetDuration(GetDuration() + other.GetDuration());
    return true;
}

STime SSeqElementBlock::GetDuration() const
{
    return m_SourceRange.GetEnd() - m_SourceRange.GetStart();
}

bool SSeqElementBlock::SetDuration(const STime& duration)
{
    // Compared with the source range, not with the base class duration. Code that has already
    // changed the range must therefore call the base version itself.
    if (duration == GetDuration())
        return false;
    const STime start = m_SourceRange.GetStart();
    STime end = start + duration;
    // A negative duration gives an empty range instead of one that runs backwards. At the other
    // end, a start of 10 s and a duration of 55 s in a 60 s file stop at 60, and the base gets 50
    // s.
    if (end < start)
        end = start;
    if (GetSourceFile() != nullptr && end > GetSourceFile()->GetFileLength())
        end = GetSourceFile()->GetFileLength();
    m_SourceRange.SetEnd(end);
    return SElementBase::SetDuration(end - start);
}

bool SSeqElementBlock::UserMayControlQuickFades() const
{
    return !ElementIsOnLayerTrack();
}

long SSeqElementBlock::GetNumSoundClips() const
{
    return GetSourceFile() != nullptr ? 1 : 0;
}

void SSeqElementBlock::GetEnvelope(SEnvelope& envelope) const
{
    if (ElementIsOnLayerTrack())
    {
        const SSeqTrack* group = GetTrack()->GetParentTrack();
        // The group track is asked at this element's start, so the two tracks must line up in
        // time. Without an assembled cue there, the element's own envelope is used.
        const SElementPtr cue = group != nullptr ? group->GetElementAtTime(GetStart()) : nullptr;
        if (cue != nullptr && (cue->GetType() & eElementSmart) != 0)
        {
            cue->GetEnvelope(envelope);
            return;
        }
    }
    SElementBase::GetEnvelope(envelope);
}

bool SSeqElementBlock::IsHitFile() const
{
    return (GetElementFlags() & kHitFileFlag) != 0;
}

SBlockInfo* SSeqElementBlock::LookupBlockInfo() const
{
    const SSoundFile* file = GetSourceFile();
    if (file == nullptr || file->GetBlocking() == nullptr || m_lBlockNum == 0)
        return nullptr;
    return file->GetBlocking()->Get(static_cast<unsigned long>(m_lBlockNum));
}

STime SSeqElementBlock::GetAnchorTime() const
{
    // Both limits are strict. An anchor outside them stays stored and is just not reported, so it
    // can count again once an edit brings it back inside.
    if (IsHitFile() && m_Anchor > STime(kMinAnchor) && m_Anchor < GetLength())
        return m_Anchor;
    return 0.0;
}

// ----- edits -----

bool SSeqElementBlock::ExtendLeft(const STime& d)
{
    const STime old = m_SourceRange.GetStart();
    STime start = old + d;
    if (start > m_SourceRange.GetEnd())
        start = m_SourceRange.GetEnd();
    if (start < STime(0.0))
        start = 0.0;
    if (start == old)
        return false;
    // The shift actually made, after clamping, moves everything by the same amount, so the right
    // edge stays put. With a source of 10 to 30 s and d = -15, the start stops at 0 and the shift
    // is -10: the element starts 10 s earlier, lasts 30 s, and an anchor at 4 s moves to 14 s.
    const STime shift = start - old;
    // Zero stands for no anchor and must not be shifted into a real time.
    if (m_Anchor != STime(0.0))
        m_Anchor = m_Anchor - shift;
    m_SourceRange.SetStart(start);
    SetStart(GetStart() + shift);
    SElementBase::SetDuration(GetDuration());
    SetParticlesStale();
    return true;
}

void SSeqElementBlock::GenerateParticles()
{
    SElementGroup::GenerateParticles();
    AddParticle(SParticle(0.0, SParticle::eParticleStart, true, true));
    AddParticle(SParticle(GetLength(), SParticle::eParticleEnd, false, true));
    if ((GetElementFlags() & kBeginningFlag) != 0)
        AddParticle(SParticle(0.0, SParticle::eParticleBeginning));
    if ((GetElementFlags() & kEndingFlag) != 0)
        AddParticle(SParticle(0.0, SParticle::eParticleEnding));
    const STime anchor = GetAnchorTime();
    if (anchor > STime(0.0))
        AddParticle(SParticle(anchor, SParticle::eParticleHitAnchor, true, true));
    const SBlockInfo* block = LookupBlockInfo();
    // A block found here implies a source file, so the file needs no null test of its own.
    if (block != nullptr && GetSourceFile()->NumberOfChildLayers() != 0)
    {
        SParticle box(0.0, SParticle::eParticleSlot);
        box.m_lNumber = static_cast<std::int32_t>(block->GetLayerSilence().m_Flags);
        AddParticle(box);
    }
}

void SSeqElementBlock::PropagateIntoLayer(const SBitFlags& what, SSeqTrack& layerTrack, unsigned long layer,
                                          bool insert)
{
    if (layerTrack.GetSourceFile() != nullptr)
    {
        // Cleared even when nothing is inserted, so a removed or silent block leaves no old copy
        // behind in the layer.
        layerTrack.ClearElements(GetRange());
        const SBlockInfo* block = LookupBlockInfo();
        if (insert && (block == nullptr || !block->IsLayerSilence(static_cast<long>(layer))))
        {
            auto copy = std::make_shared<SSeqElementBlock>();
            // The qualified call copies at the SElementBase level, not the group's; the block
            // fields have to be added by hand.
            copy->SElementBase::Copy(*this);
            copy->CopyBlockFields(*this);
            copy->SetSelected(false);
            layerTrack.AddElement(copy, GetStart());
        }
    }
    SElementGroup::PropagateIntoLayer(what, layerTrack, layer, insert);
}

STime SSeqElementBlock::GetSoundClipTimings(long, SSoundClip& clip) const
{
    clip.SetSourceFile(GetSourceFile());
    clip.SetSourceRange(m_SourceRange.GetStart(), m_SourceRange.GetEnd());
    // The destination is in element time, and the one clip begins with the element.
    clip.SetDestination(0.0);
    return GetDuration();
}
