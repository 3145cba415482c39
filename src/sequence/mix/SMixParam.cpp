/*
 * Implements one point of a mix track: its layer gains hold from its start, then ramp to the next
 * point's gains over a transition at the end of its segment. The gains come from the cue's preset
 * mixes, reached through the parent track's source file, or are set directly as a custom mix. A
 * point therefore needs its track before presets, transitions or copying work. CalcMixAtTime
 * evaluates the segment at one moment, and PropagateIntoLayer writes it as volume points for one
 * layer.
 */
#include "sequence/mix/SMixParam.h"

#include "assembly/blocking/SCueBlockingInfo.h"
#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/mix/SMixTrack.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
/** The transition a new point gets. */
constexpr double kDefaultTransition = 2.0;
/** "No mix number": SetLayerInfo keeps the stored one. */
constexpr unsigned long kKeepMixNumber = static_cast<unsigned long>(-1);
/** The hold ends this long before a transition, so the ramp starts from the held gain. */
constexpr double kTransitionLead = 0.01;

const SString kMixParamMixIndexValue(u"MixIndex");
const SString kMixParamCustomMixValue(u"CustomMix");
const SString kMixParamTransDurationValue(u"TransDuration");
const SString kNameValue(u"Name");
} // namespace

SMixParam::SMixParam(const STime& start)
    : SParamBase(start)
{
}

// The transition duration is not in this list; MakeCopy sets it through Initialize once the copy
// has its track.
SMixParam::SMixParam(const SMixParam& other)
    : SParamBase(other)
    , m_lMixNumber(other.m_lMixNumber)
    , m_Mix(other.m_Mix)
    , m_bCustom(other.m_bCustom)
    , m_Name(other.m_Name)
{
}

SMixTrack* SMixParam::GetMixTrack() const
{
    return dynamic_cast<SMixTrack*>(GetParentTrack());
}

SSoundFile* SMixParam::GetSourceFile() const
{
    const SMixTrack* track = GetMixTrack();
    return track != nullptr ? track->GetSourceFile() : nullptr;
}

bool SMixParam::Attach(SMixTrack* track)
{
    // Both tests come before the parent is set, so a refused point keeps the parent it had. The
    // file is required because the preset mixes and the layer count are read from it.
    if (track == nullptr || track->GetSourceFile() == nullptr)
        return false;
    SetParentTrack(track);
    return true;
}

bool SMixParam::Initialize(SMixTrack* track)
{
    if (!Attach(track))
        return false;
    m_Mix.SetAll(1.0f);
    m_Name = SString(u"Full Mix");
    SetTransitionDuration(kDefaultTransition);
    return true;
}

bool SMixParam::Initialize(SMixTrack* track, unsigned long mixNumber)
{
    if (!Attach(track))
        return false;
    // Without preset mixes the point keeps its gains and its empty name.
    SetToMixNumber(mixNumber);
    // Comes after the preset, because applying one can replace the whole mix, including a layer
    // count set earlier.
    m_Mix.SetLayerCount(static_cast<std::int32_t>(track->GetSourceFile()->NumberOfChildLayers()));
    SetTransitionDuration(kDefaultTransition);
    return true;
}

bool SMixParam::Initialize(SMixTrack* track, const SMixParam& other)
{
    if (!Attach(track))
        return false;
    SetTransitionDuration(other.m_TransitionDuration);
    return true;
}

SParamPtr SMixParam::MakeCopy() const
{
    SMixTrack* track = GetMixTrack();
    if (track == nullptr)
        return nullptr;
    auto copy = std::make_shared<SMixParam>(*this);
    if (!copy->Initialize(track, *this))
        return nullptr;
    return copy;
}

long SMixParam::GetMixes(std::vector<SLayerMix>& mixes) const
{
    const SSoundFile* file = GetSourceFile();
    if (file == nullptr || file->GetBlocking() == nullptr)
        return 0;
    return file->GetBlocking()->GetMixes(mixes, true);
}

bool SMixParam::SetToMixNumber(unsigned long mixNumber)
{
    std::vector<SLayerMix> mixes;
    const long count = GetMixes(mixes);
    // Testing for a count of 0 or less first keeps a negative one from turning into a huge
    // unsigned number. With 4 mixes, numbers 0 to 3 pass.
    if (count <= 0 || mixNumber >= static_cast<unsigned long>(count))
        return false;
    return SetLayerInfo(mixes[mixNumber], mixNumber, false);
}

bool SMixParam::SetLayerInfo(const SLayerMix& mix, unsigned long mixNumber, bool custom)
{
    bool changed = custom != m_bCustom;
    m_bCustom = custom;
    if (m_Mix != mix)
    {
        m_Mix = mix;
        changed = true;
    }
    // A new number is enough to go on, even with equal gains. With number 2 stored, a call with 2,
    // the same gains and the same custom flag returns false and announces nothing, while a call
    // with 3 stores it and announces the change.
    if (mixNumber != kKeepMixNumber && static_cast<std::int32_t>(mixNumber) != m_lMixNumber)
        m_lMixNumber = static_cast<std::int32_t>(mixNumber);
    else if (!changed)
        return false;
    // The star marks a custom mix: "Full Mix" becomes "Full Mix*".
    m_Name = custom ? mix.GetName() + SString(u"*") : mix.GetName();
    CacheRangeInTrack();
    Changed(kChangeValue, true);
    return true;
}

STime SMixParam::GetTransitionDuration() const
{
    const SParamTrackBase* track = GetParentTrack();
    if (track == nullptr || track->GetNextParam(*this) == nullptr)
        return 0.0;
    // The stored duration counts only when the segment is longer than it. A stored 2 s gives 2 s
    // in a 5 s segment but 0 in a 1.5 s one; the stored value is kept and applies again when the
    // segment grows.
    return GetLength() > m_TransitionDuration ? m_TransitionDuration : STime(0.0);
}

bool SMixParam::SetTransitionDuration(const STime& duration)
{
    STime limited = duration;
    const STime length = GetLength();
    // A segment without a finite end sets no limit on the duration.
    if (length.GetSeconds() < kInfinityEnd && limited.GetSeconds() > length.GetSeconds())
        limited = length;
    if (limited == GetTransitionDuration())
        return false;
    m_TransitionDuration = limited;
    CacheRangeInTrack();
    Changed(kChangeValue, true);
    return true;
}

void SMixParam::CalcMixAtTime(const STime& t, SLayerMix& out) const
{
    const STime u = t - GetStart(false);
    const STime transition = GetTransitionDuration();
    // The moment within the segment at which the ramp begins. For a point at 10 s with length 8 s
    // and transition 2 s it is 6 s; at t = 17 s, u is 7 s and x below is (7 - 6) / 2 = 0.5.
    const STime from = GetLength() - transition;
    const SParamTrackBase* track = GetParentTrack();
    const SParamPtr next = track != nullptr ? track->GetNextParam(*this) : nullptr;
    const auto* nextMix = dynamic_cast<const SMixParam*>(next.get());
    // The test for a zero transition also protects the division below.
    if (u <= from || transition == STime(0.0) || nextMix == nullptr)
    {
        out.CopyMix(m_Mix, false);
        return;
    }
    const auto x = static_cast<float>((u - from).GetSeconds() / transition.GetSeconds());
    SLayerMix::CalcMix(x, m_Mix, nextMix->m_Mix, out);
}

void SMixParam::PropagateIntoLayer(SSeqTrack& layerTrack, unsigned long layer, bool insert) const
{
    SParamTrack* volume = layerTrack.GetVolumeTrack();
    if (volume == nullptr)
        return;
    const STime start = GetStart(false);
    // The segment's old volume points go first, in either mode; with insert false, no gains are
    // written in their place.
    volume->ClearParams(SRangeTime(start, GetEnd(false)), false);
    if (insert)
    {
        const STime transition = GetTransitionDuration();
        // With start 10 s, length 8 s and transition 2 s the hold ends at 16 s, or 15.99 s after
        // the lead is taken off. Without a transition it reaches the segment's end at 18 s.
        STime holdEnd = start + GetLength() - transition;
        if (transition != STime(0.0))
            holdEnd = holdEnd - STime(kTransitionLead);
        SLayerMix mix;
        // A transition is always shorter than its segment, so at the start this gives the point's
        // own gains, not a blend.
        CalcMixAtTime(start, mix);
        const float gain = mix.GetLayerValue(layer);
        // A point left at the segment's end (the clearing keeps it) takes the gain instead.
        const auto place = [volume, gain](const STime& t) {
            if (volume->AddParam(t, gain, false))
                return;
            if (auto* existing = dynamic_cast<SParam*>(volume->GetParam(t, SParamTrackBase::eParamAt, false).get()))
                volume->ChangeParamValue(*existing, gain);
        };
        place(start);
        // The lead can put the hold's end before the start: length 2.005 s with transition 2 s
        // gives 0.005 s too early, and then the start point alone carries the gain.
        if (holdEnd > start)
            place(holdEnd);
    }
    volume->AddDefaultParam();
}

bool SMixParam::Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long version)
{
    if (!SParamBase::Serialize(load, xml, node, version))
        return false;
    DOMNode* const param = xml->GetDefaultNode();
    if (!load)
    {
        xml->SetValueLong(m_lMixNumber, kMixParamMixIndexValue);
        if (m_bCustom)
            xml->SetValueBool(true, kMixParamCustomMixValue);
        // Writes the duration in effect, not the stored one, so a point with no next point saves
        // 0.
        xml->SetValueDouble(GetTransitionDuration().GetSeconds(), kMixParamTransDurationValue);
        xml->SetValueString(m_Name, kNameValue);
        m_Mix.SaveMixToXML(xml, param);
        return true;
    }
    m_Mix.LoadMixFromXML(xml, param);
    m_lMixNumber = static_cast<std::int32_t>(xml->GetValueLong(kMixParamMixIndexValue));
    m_bCustom = xml->GetValueBool(kMixParamCustomMixValue);
    // Set directly, past SetTransitionDuration, so loading neither limits it nor raises a change;
    // GetTransitionDuration checks it against the segment at each call.
    m_TransitionDuration = xml->GetValueDouble(kMixParamTransDurationValue);
    m_Name = xml->GetValueString(kNameValue);
    return true;
}
