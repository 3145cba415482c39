/*
 * Plays an audio file over a chosen length through one or two inner blocks. The setters clamp a
 * field and store it, then report the change; PerformElementChangedTasks turns the fields into the
 * source ranges of the head and tail, and GetSoundClipTimings reads its clips from those parts.
 * The parts are therefore only as current as the last rebuild. DoAutoFit is the switch that the
 * rebuild, the clip count, the razor and the particles share, and they must agree on it.
 */
#include "sequence/cues/SSeqElementFile.h"

#include "foundation/messaging/SStSuspendChanges.h"
#include "sequence/sound/SSoundClip.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
/** A request shorter than this takes the whole file. */
constexpr double kShortestRequest = 1.0;
} // namespace

SSeqElementFile::SSeqElementFile()
{
    SElementBase::SetFlag(kBeginningFlag, true);
}

SSeqElementFile::~SSeqElementFile() = default;

std::shared_ptr<SSeqElementFile> SSeqElementFile::Make(const STime& duration, SSoundFile* file)
{
    if (file == nullptr)
        return nullptr;
    auto clip = std::make_shared<SSeqElementFile>();
    // The file has to be set before the duration, because SetDuration limits the length by the
    // file's.
    clip->SetSourceFile(file);
    const STime length = file->GetFileLength();
    STime d = duration < STime(kShortestRequest) ? length : duration;
    if (d > length)
        d = length;
    clip->SetDuration(d);
    clip->SetCrossfadeTime(clip->GetDuration().GetSeconds() / 2.0);
    // Re-clamps the default crossfade to what the duration leaves.
    clip->SetCrossfadeLength(clip->m_CrossfadeLength);
    clip->SetName(file->GetDisplayName());
    return clip;
}

SElementPtr SSeqElementFile::MakeCopy() const
{
    auto copy = std::make_shared<SSeqElementFile>();
    copy->Copy(*this);
    copy->m_CrossfadeTime = m_CrossfadeTime;
    copy->m_CrossfadeLength = m_CrossfadeLength;
    copy->m_TrimStart = m_TrimStart;
    copy->m_TrimEnd = m_TrimEnd;
    // The parts are not copied; they are rebuilt from the fields, which must all be in place by
    // now.
    copy->PerformElementChangedTasks();
    return copy;
}

bool SSeqElementFile::CanSmartExtend() const
{
    return GetDuration() < GetSourceFileLength();
}

std::unique_ptr<SSeqTrackEdit> SSeqElementFile::SmartRazor()
{
    const SStSuspendChanges quiet;
    auto track = std::make_unique<SSeqTrackEdit>();
    if (const SSoundFile* file = GetSourceFile())
        track->SetName(file->GetDisplayName());
    track->AppendElement(m_Head.MakeCopy());
    // Outside auto fit the tail is not kept up to date and may hold an old range, so it must not
    // be handed out.
    if (DoAutoFit())
        track->AppendElement(m_Tail.MakeCopy());
    return track;
}

// ----- derived values -----

STime SSeqElementFile::MaxDuration() const
{
    const std::uint32_t flags = GetElementFlags();
    STime max = GetSourceFileLength();
    // A trim counts only when its end is played. For a 60 s file with trims of 5 and 3 s, both
    // flags give 52 s, the ending alone 57 s and neither 60 s.
    if ((flags & kBeginningFlag) != 0)
        max -= m_TrimStart;
    if ((flags & kEndingFlag) != 0)
        max -= m_TrimEnd;
    return max;
}

bool SSeqElementFile::DoAutoFit() const
{
    const std::uint32_t both = kBeginningFlag | kEndingFlag;
    // At exactly the maximum there is nothing to skip, so one part plays straight through without
    // a crossfade.
    return (GetElementFlags() & both) == both && GetDuration() < MaxDuration();
}

long SSeqElementFile::GetNumSoundClips() const
{
    return DoAutoFit() ? 2 : 1;
}

// ----- setters -----

void SSeqElementFile::FieldChanged()
{
    SetParticlesStale();
    CacheRangeInTrack();
    Changed(kChangeContent, true);
}

bool SSeqElementFile::SetDuration(const STime& duration)
{
    STime d = duration;
    const STime max = MaxDuration();
    if (d > max)
        d = max;
    // A crossfade that no longer fits moves to the middle, its length cut to what the middle
    // leaves, as a read of the element cuts it: the clip plays the crossfade it saves.
    if (d < m_CrossfadeTime + m_CrossfadeLength)
    {
        // With a crossfade of 5 s at 30 s, a new duration of 8 s puts it at 4 s and cuts it to 4
        // s.
        m_CrossfadeTime = d.GetSeconds() / 2.0;
        if (m_CrossfadeLength > d - m_CrossfadeTime)
            m_CrossfadeLength = d - m_CrossfadeTime;
    }
    return SElementBase::SetDuration(d);
}

bool SSeqElementFile::SetCrossfadeTime(const STime& t)
{
    STime time = t;
    if (time > GetDuration())
        time = GetDuration();
    if (time == m_CrossfadeTime)
        return false;
    m_CrossfadeTime = time;
    // With a duration of 20 s, moving the crossfade to 18 s cuts a length of 5 s to 2 s. Moving it
    // back does not restore the old length.
    if (m_CrossfadeLength > GetDuration() - m_CrossfadeTime)
        m_CrossfadeLength = GetDuration() - m_CrossfadeTime;
    FieldChanged();
    return true;
}

bool SSeqElementFile::SetCrossfadeLength(const STime& length)
{
    STime l = length;
    if (l > STime(kMaxCrossfadeLength))
        l = kMaxCrossfadeLength;
    // This limit depends on the crossfade time, so set the time first when both change. With a
    // duration of 20 s and a time of 16 s, a request of 12 s becomes 10, then 4.
    if (l > GetDuration() - m_CrossfadeTime)
        l = GetDuration() - m_CrossfadeTime;
    if (l == m_CrossfadeLength)
        return false;
    m_CrossfadeLength = l;
    FieldChanged();
    return true;
}

bool SSeqElementFile::SetClipStart(const STime& t)
{
    STime trim = t < STime(0.0) ? STime(0.0) : t;
    const STime room = GetSourceFileLength() - m_TrimEnd;
    if (trim > room)
        trim = room;
    if (trim == m_TrimStart)
        return false;
    m_TrimStart = trim;
    // The new trim must be stored first, since MaxDuration reads it. With both flags, a 60 s file,
    // an end trim of 5 s and a new start trim of 10 s, a 50 s clip shrinks to 45 s.
    if (MaxDuration() < GetDuration())
        SetDuration(MaxDuration());
    FieldChanged();
    return true;
}

bool SSeqElementFile::SetClipEnd(const STime& t)
{
    STime trim = t < STime(0.0) ? STime(0.0) : t;
    const STime room = GetSourceFileLength() - m_TrimStart;
    if (trim > room)
        trim = room;
    if (trim == m_TrimEnd)
        return false;
    m_TrimEnd = trim;
    // SetDuration also refits the crossfade, so the shortened clip keeps it within its length.
    if (MaxDuration() < GetDuration())
        SetDuration(MaxDuration());
    FieldChanged();
    return true;
}

void SSeqElementFile::SetClipStartFromSequenceTime(const STime& t)
{
    // The clip's left edge already plays from the present trim, so the distance from it is added
    // on top: a clip at 100 s trimmed by 2 s and cut at 103 s gets a trim of 5 s.
    if (TimeInRange(t))
        SetClipStart(m_TrimStart + (t - GetStart()));
}

void SSeqElementFile::SetClipEndFromSequenceTime(const STime& t)
{
    // Measured back from the right edge: a clip from 100 to 150 s with an end trim of 4 s, cut at
    // 140 s, gets 14 s.
    if (TimeInRange(t))
        SetClipEnd(m_TrimEnd + (GetDuration() - (t - GetStart())));
}

// ----- parts, clips, particles -----

/*
    The parts follow the fields. In auto fit the head plays from the trimmed start to the middle
    of the crossfade and the tail from there on to the trimmed end, so that the two together
    fill the duration; the clips then overlap both by half the crossfade. Otherwise one part
    plays the duration from the end the flags name, or from the middle of the file.
*/
void SSeqElementFile::PerformElementChangedTasks()
{
    const SStSuspendChanges quiet;
    SSoundFile* const file = GetSourceFile();
    const STime length = GetSourceFileLength();
    const STime d = GetDuration();
    // The middle of the crossfade in element time, where head and tail meet.
    const STime h = m_CrossfadeTime + m_CrossfadeLength.GetSeconds() / 2.0;

    if (DoAutoFit())
    {
        STime headEnd = m_TrimStart + h;
        if (headEnd > length)
            headEnd = length;
        m_Head.SetSourceFile(file);
        m_Head.SetSourceRange(m_TrimStart, headEnd);

        const STime tailEnd = length - m_TrimEnd;
        // The tail gets what the head leaves of the duration. In an untrimmed 60 s file, with d =
        // 30 and a crossfade of 4 s at 14 s, h is 16: the head plays 0 to 16 and the tail 46 to
        // 60, together 30 s.
        STime tailStart = tailEnd - (d - h);
        if (tailStart < STime(0.0))
            tailStart = 0.0;
        m_Tail.SetSourceFile(file);
        m_Tail.SetSourceRange(tailStart, tailEnd);
        m_Tail.SetName(GetName(false) + SString(u" 2"));

        // The outer fades belong to the outer ends; the crossfade shapes the join.
        const STime none = 0.0;
        m_Head.SetLeftFadeLength(GetLeftFadeLength() > none ? GetLeftFadeLength() : none);
        m_Head.SetRightFadeLength(none);
        m_Tail.SetLeftFadeLength(none);
        m_Tail.SetRightFadeLength(GetRightFadeLength() > none ? GetRightFadeLength() : none);
    }
    else
    {
        const std::uint32_t flags = GetElementFlags();
        STime start;
        STime end;
        // The ending is tested first, yet a clip with both flags at full length comes out the same
        // either way: trims of 5 and 3 s in a 60 s file give 57 - 52 = 5, the trimmed start.
        if ((flags & kEndingFlag) != 0)
        {
            end = length - m_TrimEnd;
            start = end - d;
        }
        else if ((flags & kBeginningFlag) != 0)
        {
            start = m_TrimStart;
            end = start + d;
        }
        else
        {
            // Centred in the whole file, without regard to the trims: 20 s of a 60 s file play
            // from 20 to 40.
            start = (length - d).GetSeconds() / 2.0;
            if (start < STime(0.0))
                start = 0.0;
            end = start + d;
        }
        if (start < STime(0.0))
            start = 0.0;
        if (end > length)
            end = length;
        m_Head.SetSourceFile(file);
        m_Head.SetSourceRange(start, end);
        m_Head.SetFlags(flags);
        m_Head.SetLeftFadeLength(GetLeftFadeLength());
        m_Head.SetRightFadeLength(GetRightFadeLength());
    }
    SetParticlesStale();
    m_Head.SetName(GetName(false));
}

STime SSeqElementFile::GetSoundClipTimings(long index, SSoundClip& clip) const
{
    if (index == 0)
    {
        m_Head.GetSoundClip(0, clip);
        clip.SetDestination(0.0);
        if (DoAutoFit())
            clip.ExtendForCrossfadeOut(m_CrossfadeLength);
    }
    else if (index == 1)
    {
        m_Tail.GetSoundClip(0, clip);
        // The same point as h in the rebuild, so the tail joins where the head's range ends,
        // before the crossfade shifts it.
        clip.SetDestination(m_CrossfadeTime + m_CrossfadeLength.GetSeconds() / 2.0);
        clip.SlideEarlierForCrossfadeIn(m_CrossfadeLength);
    }
    // Read back last, so that it includes what the crossfade calls did to the clip.
    return clip.GetSourceRange().GetLength();
}

void SSeqElementFile::GenerateParticles()
{
    SElementBase::GenerateParticles();
    const std::uint32_t flags = GetElementFlags();
    AddParticle(SParticle(0.0, SParticle::eParticleStart, true, true));
    if ((flags & kBeginningFlag) != 0)
        AddParticle(SParticle(0.0, SParticle::eParticleBeginning, false, false));
    if (DoAutoFit())
    {
        // The marker sits where the crossfade begins, not at its middle, and carries the length as
        // extra time.
        SParticle crossfade(m_CrossfadeTime, SParticle::eParticleCrossfade, true, true);
        crossfade.m_ExtraTime = m_CrossfadeLength;
        AddParticle(crossfade);
    }
    if ((flags & kEndingFlag) != 0)
        AddParticle(SParticle(0.0, SParticle::eParticleEnding, false, false));
    AddParticle(SParticle(GetLength(), SParticle::eParticleEnd, true, true));
}
