// The element on its track: joining and leaving it, change handling, the layer tracks, clips,
// and the edits that cut, extend and copy an element.
#include "sequence/elements/SElementBase.h"

#include <cmath>

#include "sequence/sound/SSoundClip.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
/** The shortest duration an element may keep: one sample at 44100 Hz. */
constexpr double kOneSample = 1.0 / 44100.0;

/** Whether an element may last d: at least one sample, equal within the tolerance allowed. */
bool SElementBaseEditLastsASample(const STime& d)
{
    return !(d < STime(kOneSample));
}
} // namespace

void SElementBase::SetTrack(SSeqTrackEdit* track)
{
    if (track == m_pTrack)
        return;
    if (m_pTrack != nullptr)
    {
        // The old track learns of the removal before the pointer changes.
        m_pTrack->CacheRange(*this);
        if (m_bSelected)
            Changed(kChangeSelection, true);
        Changed(kChangeLeftTrack, false);
    }
    m_pTrack = track;
    if (m_pTrack != nullptr)
    {
        SetMessageID(m_pTrack->GetMessageID());
        m_pTrack->CacheRange(*this);
        Changed(0, true);
    }
}

void SElementBase::HandleChange()
{
    const std::uint32_t flags = GetChangeFlags();
    if ((flags & kChangeLeftTrack) == 0)
    {
        if ((flags & (kChangeTiming | kChangeContent)) != 0)
        {
            PerformElementChangedTasks();
            if (std::fabs((GetDuration() - GetLength()).GetSeconds()) > STime::kTolerance)
            {
                SetLength(GetDuration());
                if (m_pTrack != nullptr)
                    m_pTrack->FixElementOverlap(0);
            }
            PropagateIntoLayeredTracks(SBitFlags(kPropagateElements | kPropagateMix), true);
        }
        else if ((flags & kChangeMix) != 0)
        {
            PropagateIntoLayeredTracks(SBitFlags(kPropagateMix), true);
        }
    }
    if (m_pTrack != nullptr)
        m_pTrack->Changed(flags, true);
}

bool SElementBase::ElementIsOnLayerTrack() const
{
    const auto* sequence = dynamic_cast<const SSeqTrack*>(m_pTrack);
    return sequence != nullptr && sequence->IsLayerTrack();
}

void SElementBase::PropagateIntoLayeredTracks(const SBitFlags& what, bool insert)
{
    if ((GetChangeFlags() & kChangeLoading) != 0)
        return;
    auto* sequence = dynamic_cast<SSeqTrack*>(m_pTrack);
    if (sequence == nullptr)
        return;
    for (const std::shared_ptr<SSeqTrackBase>& child : sequence->GetChildTrackList())
    {
        auto* layer = dynamic_cast<SSeqTrack*>(child.get());
        if (layer != nullptr && layer->IsLayerTrack())
            PropagateIntoLayer(what, *layer, static_cast<unsigned long>(layer->GetLayerNumber()), insert);
    }
}

SElementPtr SElementBase::NextContiguousElement() const
{
    if (m_pTrack == nullptr)
        return nullptr;
    SElementPtr next = m_pTrack->GetNextElement(*this);
    if (next != nullptr && next->GetStart() <= m_End + Spacing())
        return next;
    return nullptr;
}

SElementPtr SElementBase::PrevContiguousElement() const
{
    if (m_pTrack == nullptr)
        return nullptr;
    SElementPtr previous = m_pTrack->GetPrevElement(*this);
    if (previous != nullptr && previous->GetEnd() + previous->Spacing() >= m_Start)
        return previous;
    return nullptr;
}

STime SElementBase::GetSoundClip(long index, SSoundClip& clip) const
{
    if (index < 0 || index >= GetNumSoundClips())
        return 0.0;
    const STime length = GetSoundClipTimings(index, clip);
    if (m_pTrack != nullptr)
        clip.SetDestination(clip.GetDestination() + m_Start);
    return length;
}

bool SElementBase::ExtendLeft(const STime& d)
{
    if (std::fabs(d.GetSeconds()) < STime::kTolerance)
        return false;
    // As on the right: the start never passes the end.
    if (!SElementBaseEditLastsASample(GetDuration() - d))
        return false;
    SetStart(m_Start + d);
    const bool changed = SetDuration(GetDuration() - d);
    if (changed)
        m_bParticlesStale = true;
    return changed;
}

bool SElementBase::ExtendRight(const STime& d)
{
    if (!SElementBaseEditLastsASample(GetDuration() + d))
        return false;
    const bool changed = SetDuration(GetDuration() + d);
    if (changed)
        m_bParticlesStale = true;
    return changed;
}

SElementPtr SElementBase::Razor(const STime& t, bool copy)
{
    if (std::fabs(t.GetSeconds()) < STime::kTolerance)
        return nullptr;
    // Both sides must last a sample, or one of the two edits below would refuse after the
    // other had acted: the element cut short with its copy still whole, the sound doubled.
    if (!SElementBaseEditLastsASample(t) || !SElementBaseEditLastsASample(GetDuration() - t))
        return nullptr;
    SElementPtr rest = copy ? MakeCopy() : nullptr;
    ExtendRight(-(GetDuration() - t));
    if (rest != nullptr)
        rest->ExtendLeft(t);
    return rest;
}

void SElementBase::Copy(const SElementBase& other)
{
    SetTrack(nullptr);
    SetSourceFile(other.m_pSourceFile);
    SetDuration(other.GetDuration());
    SetName(other.GetName(false));
    SetSelected(other.m_bSelected);
    SetEnabled(other.m_bEnabled);
    m_FlagWord = other.m_FlagWord;
    SetStart(other.m_Start);
    SetEnd(other.m_End);
    m_LeftFade = other.m_LeftFade;
    m_RightFade = other.m_RightFade;
    m_fGain = other.m_fGain;
    m_bEmptyFileIndex = other.m_bEmptyFileIndex;
    // The particles follow from the fields just copied: marked stale, they are made again
    // from them when first asked for (every making starts from an empty set), so the other's
    // are not copied.
    m_Particles.clear();
    m_bParticlesStale = true;
}
