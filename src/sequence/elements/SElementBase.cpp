/*
 * Holds the state of a timeline element: its start and end on a track, a separately stored
 * duration, two fades, gain, name, flags, selection and a counted source file. A setter for these
 * values first tests whether the value really changes, then hands the element to its track through
 * CacheRangeInTrack and reports the kind of change through Changed. Setters that affect the
 * particles also mark them stale, and GetParticles rebuilds them on the next request. The fade
 * setters and FixFadeLengthsIfInvalid together keep the two fades from overlapping.
 */
#include "sequence/elements/SElementBase.h"

#include <cmath>

#include "sequence/sound/SEnvelope.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
/** Whether two times differ by more than the tolerance. */
bool Differs(const STime& a, const STime& b)
{
    return std::fabs((a - b).GetSeconds()) > STime::kTolerance;
}

/** The fades never exceed this unless one was already longer. */
constexpr double kSuggestedMaxFade = 10.0;
} // namespace

SElementBase::SElementBase() = default;

// The counted reference taken in SetSourceFile is given back here, except while
// s_bDestructionInProgress is set; then the file is not touched at all.
SElementBase::~SElementBase()
{
    if (m_pSourceFile != nullptr && !SChanges::s_bDestructionInProgress)
        m_pSourceFile->DecrementRefCount();
}

// ----- range -----

void SElementBase::CacheRangeInTrack()
{
    // An element without a track has nothing to report to, so setters may be called before it is
    // placed.
    if (m_pTrack != nullptr)
        m_pTrack->CacheRange(*this);
}

void SElementBase::SetStart(const STime& start)
{
    if (Differs(start, m_Start))
    {
        CacheOriginalRangeOnce(*this);
        // The track sees the element while m_Start still holds the old value and again after the
        // assignment. A move from 5 s to 8 s is thus handed over once at 5 and once at 8;
        // assigning first would lose the old range.
        CacheRangeInTrack();
        Changed(kChangeTiming, true);
        m_bParticlesStale = true;
    }
    // Stored even when the difference is within the tolerance, but then without a change report or
    // stale particles.
    m_Start = start;
    CacheRangeInTrack();
}

void SElementBase::SetEnd(const STime& end)
{
    if (Differs(end, m_End))
    {
        CacheOriginalRangeOnce(*this);
        CacheRangeInTrack();
        Changed(kChangeTiming, true);
        m_bParticlesStale = true;
    }
    m_End = end;
    CacheRangeInTrack();
}

STime SElementBase::GetLength() const
{
    // Measured from the range on the track, not from m_Duration: SetStart and SetEnd leave the
    // duration alone, and SetDuration leaves the end alone.
    return m_End - m_Start;
}

bool SElementBase::TimeInRange(const STime& t) const
{
    // The end is exclusive, so of two elements that meet at 4 s only the later one contains 4 s.
    return m_Start <= t && t < m_End;
}

// ----- what the kinds may change -----

bool SElementBase::CanRazor(const STime&) const { return true; }
// Base answers for element kinds without special behaviour: plain cuts and extending are allowed,
// while joining and the smart edits are refused, with a null track edit from SmartRazor.
bool SElementBase::CanSmartRazor() const { return false; }
bool SElementBase::CanSmartExtend() const { return false; }
bool SElementBase::CanExtendLeft() const { return true; }
bool SElementBase::CanExtendRight() const { return true; }
bool SElementBase::CanJoin(SElementBase&) const { return false; }
bool SElementBase::IsCompatibleToElement(const SElementBase&) const { return false; }
bool SElementBase::JoinElement(SElementBase&) { return false; }
std::unique_ptr<SSeqTrackEdit> SElementBase::SmartRazor() { return nullptr; }
bool SElementBase::UserMayControlQuickFades() const { return false; }
bool SElementBase::IsHitFile() const { return false; }
long SElementBase::GetNumSoundClips() const { return 0; }
bool SElementBase::SlideParticle(const SParticle&, const STime&, const SBitFlags&) { return false; }
bool SElementBase::ClickParticle(const SParticle&, const SBitFlags&) { return false; }
void SElementBase::PerformElementChangedTasks() {}
void SElementBase::PropagateIntoLayer(const SBitFlags&, SSeqTrack&, unsigned long, bool) {}
STime SElementBase::GetSoundClipTimings(long, SSoundClip&) const { return 0.0; }
void SElementBase::LogObject() const {}

// ----- content -----

bool SElementBase::SetFlag(unsigned long mask, bool on)
{
    if (!m_FlagWord.SetFlag(mask, on))
        return false;
    m_bParticlesStale = true;
    CacheRangeInTrack();
    Changed(kChangeContent, true);
    return true;
}

bool SElementBase::SetFlags(unsigned long flags)
{
    // Narrowed to the stored 32 bits before comparing, so higher bits of a wider unsigned long
    // cannot pass for a change.
    const auto word = static_cast<std::uint32_t>(flags);
    if (word == m_FlagWord.m_Flags)
        return false;
    m_FlagWord.m_Flags = word;
    m_bParticlesStale = true;
    CacheRangeInTrack();
    Changed(kChangeContent, true);
    return true;
}

STime SElementBase::GetDuration() const
{
    return m_Duration;
}

bool SElementBase::SetDuration(const STime& duration)
{
    if (!Differs(duration, m_Duration))
        return false;
    m_bParticlesStale = true;
    CacheOriginalRangeOnce(*this);
    CacheRangeInTrack();
    Changed(kChangeTiming, true);
    m_Duration = duration;
    // Must follow the assignment, since the fades are checked against the new m_Duration.
    FixFadeLengthsIfInvalid();
    return true;
}

bool SElementBase::SetEnabled(bool enabled)
{
    if (enabled == m_bEnabled)
        return false;
    m_bEnabled = enabled;
    CacheRangeInTrack();
    Changed(kChangeContent, true);
    return true;
}

bool SElementBase::SetBlockVolume(float gain)
{
    if (gain == m_fGain)
        return false;
    m_fGain = gain;
    CacheRangeInTrack();
    Changed(kChangeContent, true);
    return true;
}

bool SElementBase::SetName(const SString& name)
{
    if (name == m_Name)
        return false;
    m_Name = name;
    CacheRangeInTrack();
    Changed(kChangeName, true);
    return true;
}

bool SElementBase::SetSelected(bool selected)
{
    if (selected == m_bSelected)
        return false;
    // A locked track blocks deselecting as well as selecting.
    if (m_pTrack != nullptr && m_pTrack->IsLocked())
        return false;
    m_bSelected = selected;
    CacheRangeInTrack();
    Changed(kChangeSelection, true);
    return true;
}

// ----- fades -----

bool SElementBase::SetLeftFadeLength(const STime& length)
{
    const STime duration = GetDuration();
    STime fade = length.GetSeconds() < 0.0 ? STime(0.0) : length;
    if (fade > duration)
        fade = duration;
    if (fade == m_LeftFade)
        return false;
    m_LeftFade = fade;
    // The fade being set wins and the other gives way. With a duration of 10 s and a right fade of
    // 4 s, a left fade of 8 s cuts the right one to 2 s; a request for 12 s is capped at 10 and
    // leaves 0.
    if (m_LeftFade + m_RightFade > duration)
        m_RightFade = duration - m_LeftFade;
    m_bParticlesStale = true;
    CacheRangeInTrack();
    Changed(kChangeContent, true);
    return true;
}

bool SElementBase::SetRightFadeLength(const STime& length)
{
    const STime duration = GetDuration();
    STime fade = length.GetSeconds() < 0.0 ? STime(0.0) : length;
    if (fade > duration)
        fade = duration;
    if (fade == m_RightFade)
        return false;
    m_RightFade = fade;
    // Mirror of the left setter: here the left fade gives up the overlap.
    if (m_LeftFade + m_RightFade > duration)
        m_LeftFade = duration - m_RightFade;
    m_bParticlesStale = true;
    CacheRangeInTrack();
    Changed(kChangeContent, true);
    return true;
}

STime SElementBase::CalcRightFadeLength() const
{
    return m_RightFade;
}

STime SElementBase::SuggestedMaxFadeLength() const
{
    // One fade already above 10 s lifts the limit to the whole duration. The plain 10 s may exceed
    // a short element's duration; the fade setters clamp to that themselves.
    if (m_LeftFade > STime(kSuggestedMaxFade) || m_RightFade > STime(kSuggestedMaxFade))
        return GetDuration();
    return kSuggestedMaxFade;
}

bool SElementBase::FixFadeLengthsIfInvalid()
{
    if (!(m_LeftFade + m_RightFade > m_Duration))
        return false;
    // Capping each fade at half makes the sum fit whatever the two were. For a duration of 6 s
    // with fades of 5 and 2, the left becomes 3 and the right stays 2. Nothing is reported from
    // here; SetDuration has already done so.
    const STime half = GetDuration().GetSeconds() / 2.0;
    if (m_LeftFade > half)
        m_LeftFade = half;
    if (m_RightFade > half)
        m_RightFade = half;
    return true;
}

void SElementBase::GetEnvelope(SEnvelope& envelope) const
{
    envelope.SetDefaults();
    envelope.SetRange(m_Start, m_End);
    envelope.SetFadeIn(m_LeftFade);
    envelope.SetFadeOut(CalcRightFadeLength());
    // A gain of exactly 1 leaves the mid level that SetDefaults gave.
    if (m_fGain != 1.0f)
        envelope.SetMidLevel(m_fGain);
}

// ----- particles -----

void SElementBase::GenerateParticles()
{
    m_Particles.clear();
    if (m_LeftFade.GetSeconds() > STime::kTolerance)
        AddParticle(SParticle(m_LeftFade, SParticle::eParticleLeftFade));
    // Both particles carry the fade's length, so the right one is not a position counted from the
    // start. Fades within the tolerance get no particle.
    if (m_RightFade.GetSeconds() > STime::kTolerance)
        AddParticle(SParticle(m_RightFade, SParticle::eParticleRightFade));
}

void SElementBase::GenerateParticlesIfNeeded()
{
    if (!m_bParticlesStale)
        return;
    GenerateParticles();
    m_bParticlesStale = false;
}

const SParticleSet& SElementBase::GetParticles()
{
    GenerateParticlesIfNeeded();
    return m_Particles;
}

// ----- names, source, queries -----

SString SElementBase::GetName(bool withFile) const
{
    if (!withFile || m_pSourceFile == nullptr)
        return m_Name;
    // With a file shown as "Song" and an element named "Intro" the result is "Song / Intro"; an
    // empty display name leaves the bare name.
    const SString fileName = m_pSourceFile->GetDisplayName();
    if (fileName.IsEmpty())
        return m_Name;
    return fileName + SString(u" / ") + m_Name;
}

bool SElementBase::IsPlaceHolder() const
{
    return m_pSourceFile == nullptr;
}

bool SElementBase::IsCriteria(eElementSearchCriteria criteria) const
{
    switch (criteria)
    {
    case eSearchAny: return true;
    case eSearchSelected: return m_bSelected;
    case eSearchNotSelected: return !m_bSelected;
    case eSearchEnabled: return m_bEnabled;
    case eSearchDisabled: return !m_bEnabled;
    default: return false;
    }
}

void SElementBase::SetSourceFile(SSoundFile* file)
{
    // Setting the same file again must stop here, or its count would drop before being raised
    // again.
    if (file == m_pSourceFile)
        return;
    if (m_pSourceFile != nullptr)
        m_pSourceFile->DecrementRefCount();
    m_pSourceFile = file;
    if (m_pSourceFile != nullptr)
        m_pSourceFile->IncrementRefCount();
    // Runs once the new pointer and its count are in place, also when the file was cleared to
    // null.
    SourceFileChanged();
}

STime SElementBase::GetSourceFileLength() const
{
    return m_pSourceFile != nullptr ? m_pSourceFile->GetFileLength() : STime(0.0);
}

STime SElementBase::TrackTime2ElementTime(const STime& t) const
{
    // On a track, time 12 s with a start of 5 s gives 7 s; without a track the time is taken as
    // already relative to the element.
    return m_pTrack != nullptr ? t - m_Start : t;
}

SString SElementBase::ElementTypeToString(eElementType type)
{
    switch (type)
    {
    case eElementSmart: return SString(u"SmartBlock");
    case eElementFile: return SString(u"FileBlock");
    case eElementBlock: return SString(u"ElementBlock");
    case eElementMarker: return SString(u"Marker");
    case eElementMixLegacy: return SString(u"MoodMarker");
    default: return {};
    }
}

SElementBase::eElementType SElementBase::StringToElementType(const SString& text)
{
    // Inverts ElementTypeToString by trying each type it names, so a new type has to be added to
    // both. Unmatched text gives eElementNone.
    for (eElementType type : {eElementSmart, eElementFile, eElementBlock, eElementMarker, eElementMixLegacy})
        if (text == ElementTypeToString(type))
            return type;
    return eElementNone;
}
