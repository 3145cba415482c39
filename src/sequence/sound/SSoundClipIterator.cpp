#include "sequence/sound/SSoundClipIterator.h"

#include <algorithm>
#include <cmath>

#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
constexpr long kMinAssemblyRate = 22050;
constexpr long kMaxAssemblyRate = 192000;
/** The rate of a clip whose file and assembly rate are both unknown: the engine session's. */
constexpr long kFallbackRate = 48000;
} // namespace

SSoundClipIterator::~SSoundClipIterator()
{
    const std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_pClips.reset();
}

void SSoundClipIterator::Initialize(SSeqTrackEdit* track, unsigned long rematchCount)
{
    m_pTrack = track;
    m_uRematchCount = static_cast<std::uint32_t>(rematchCount);
}

short SSoundClipIterator::SetAssemblySRate(long rate)
{
    if (rate < kMinAssemblyRate || rate > kMaxAssemblyRate)
        return 1;
    m_lAssemblyRate = static_cast<std::int32_t>(rate);
    return 0;
}

std::size_t SSoundClipIterator::SeekInVector(const STime& t, const ClipList& clips, std::size_t from)
{
    for (std::size_t i = from; i < clips.size(); ++i)
        if (clips[i].GetStop() > t)
            return i;
    return clips.size();
}

bool SSoundClipIterator::SameClips(const ClipList& a, std::size_t aEnd, const ClipList& b, std::size_t bEnd,
                                   std::size_t count)
{
    if (aEnd < count || bEnd < count || aEnd > a.size() || bEnd > b.size())
        return false;
    for (std::size_t k = 1; k <= count; ++k)
        if (a[aEnd - k] != b[bEnd - k])
            return false;
    return true;
}

/*
    After a rebuild the clips last handed out must be found again, in the same order, in the
    new list. Fewer handed out than the re-match count: they must follow the first clip that
    stops after the seek time. Otherwise the last re-match-count of them must come right before
    the first clip that stops after the last one handed out. Found: the position carries over.
    Not found: the caller seeks again.
*/
bool SSoundClipIterator::OnUpdateClips()
{
    if (m_pTrack == nullptr)
        return false;
    // The model is read outside the lock, on the thread that owns it.
    auto fresh = std::make_unique<ClipList>(m_pTrack->GetSoundClips());
    const bool building = m_pTrack->IsBuilding();

    const std::lock_guard<std::recursive_mutex> lock(m_Lock);
    bool seek = m_bSeekNeeded || m_uRematchCount == 0;
    std::size_t position = m_Position;
    if (!seek)
    {
        static const ClipList kNone;
        const ClipList& old = m_pClips != nullptr ? *m_pClips : kNone;
        const std::size_t handed = m_uHandedOut;
        const std::size_t rematch = m_uRematchCount;
        if (handed < rematch)
        {
            const std::size_t p = SeekInVector(m_SeekTime, *fresh, 0);
            if (fresh->size() - p < handed || !SameClips(*fresh, p + handed, old, m_Position, handed))
                seek = true;
            else
                position = p + handed;
        }
        else
        {
            const std::size_t p = m_Position >= 1 && m_Position <= old.size()
                                    ? SeekInVector(old[m_Position - 1].GetStop(), *fresh, 0)
                                    : 0;
            if (p < rematch || !SameClips(*fresh, p, old, m_Position, rematch))
                seek = true;
            else
                position = p;
        }
        // At the end before: clips added behind it need a seek to be reached.
        if (!seek && m_bAtEnd)
            seek = position != fresh->size();
    }
    m_pClips = std::move(fresh);
    m_bCopiedWhileBuilding = building;
    m_Position = position;
    m_bSeekNeeded = seek;
    return seek;
}

bool SSoundClipIterator::SeekPosition(const STime& t)
{
    const std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_pClips == nullptr || m_bCopiedWhileBuilding)
        return false;
    m_Position = SeekInVector(t, *m_pClips, 0);
    m_SeekTime = t;
    m_uHandedOut = 0;
    m_bAtEnd = m_Position == m_pClips->size();
    m_bSeekNeeded = false;
    return !m_bAtEnd;
}

/*
    The destination is snapped to the nearest frame of the assembly rate R and so is the stop;
    the source start is snapped to a frame of the file's rate F, moved with the destination so
    that the sound stays where it was, and the source length follows the snapped destination
    length. The fades are cut to the clip.
*/
short SSoundClipIterator::GetNextClip(SSoundClip** listClip, SSoundClip** playClip, STime* sourceTime)
{
    const std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_bSeekNeeded)
        return eSeekNeeded;
    if (m_pClips == nullptr || m_Position >= m_pClips->size())
    {
        m_bAtEnd = true;
        return eNoMoreClips;
    }

    SSoundClip& clip = (*m_pClips)[m_Position];
    SSoundFile* file = clip.GetSourceFile();
    double fileRate = file != nullptr ? static_cast<double>(file->GetSampleRate()) : 0.0;
    double rate = m_lAssemblyRate != 0 ? static_cast<double>(m_lAssemblyRate) : fileRate;
    if (rate <= 0.0)
        rate = kFallbackRate;
    if (fileRate <= 0.0)
        fileRate = rate;

    const double destination = clip.GetDestination().GetSeconds();
    const double sourceStart = clip.GetSourceRange().GetStart().GetSeconds();
    const double snappedDestination = std::floor(destination * rate + 0.5) / rate;
    const double stopFrames = std::floor(clip.GetStop().GetSeconds() * rate + 0.5);

    double sourceFrame = 0.0;
    if (sourceTime != nullptr)
    {
        const double b = destination * fileRate;
        const double a = std::floor(sourceStart * fileRate + 0.5);
        sourceFrame = a - (std::floor(b + 0.5) - std::floor(b));
        if (sourceFrame >= 0.0)
            *sourceTime = std::floor(b) / fileRate;
        else
        {
            *sourceTime = std::floor(b + 0.5) / fileRate;
            sourceFrame = 0.0;
        }
    }
    else
    {
        const double moved = snappedDestination - destination + sourceStart;
        sourceFrame = moved < 0.0 ? 0.0 : std::floor(moved * fileRate + 0.5);
    }

    const double start = sourceFrame / fileRate;
    const double end = stopFrames / rate - snappedDestination + start;
    m_CurrentClip.SetSourceRange(start, end);
    m_CurrentClip.SetDestination(snappedDestination);
    m_CurrentClip.SetSourceFile(file);
    m_CurrentClip.SetEnvelope(clip.GetEnvelope());
    m_CurrentClip.SyncEnvelopeWithClip();
    SEnvelope& envelope = m_CurrentClip.GetEnvelope();
    const STime length = m_CurrentClip.GetSourceRange().GetLength();
    const STime fadeIn = std::min(envelope.GetFadeIn().GetSeconds(), length.GetSeconds());
    envelope.SetFadeIn(fadeIn);
    envelope.SetFadeOut(std::min(envelope.GetFadeOut().GetSeconds(), (length - fadeIn).GetSeconds()));

    if (listClip != nullptr)
        *listClip = &clip;
    if (playClip != nullptr)
        *playClip = &m_CurrentClip;
    ++m_Position;
    ++m_uHandedOut;
    return eClipHandedOut;
}
