#include "sequence/automation/SParamTrack.h"

#include "foundation/messaging/SStSuspendChanges.h"

namespace
{
constexpr std::uint32_t kVolumeUsage = SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsageVolume;
constexpr std::uint32_t kPanUsage = SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsagePan;

/** A point's value; a point of another kind, added through the shared-pointer insertion, has the default. */
float ValueOf(const SParamBase& point, float fallback)
{
    const auto* valued = dynamic_cast<const SParam*>(&point);
    return valued != nullptr ? valued->GetValue() : fallback;
}
} // namespace

SParamTrack::SParamTrack(eTrackUsage usage)
    : SParamTrackBase(usage)
{
    SetClass(eTrackClassParam);
    SParamTrack::SetUsage(usage);
    const SStSuspendChanges quiet;
    SParamTrack::AddDefaultParam();
}

SParamTrack::SParamTrack(const SParamTrack& other)
    : SParamTrackBase(other)
{
    SetClass(eTrackClassParam);
    SParamTrack::SetUsage(other.GetUsage());
}

void SParamTrack::SetUsage(eTrackUsage usage)
{
    SParamTrackBase::SetUsage(usage);
    if (usage == kVolumeUsage)
    {
        m_Range = SRangeFloat(0.0f, 2.0f);
        m_fDefault = 1.0f;
    }
    else if (usage == kPanUsage)
    {
        m_Range = SRangeFloat(-1.0f, 1.0f);
        m_fDefault = 0.0f;
    }
    else
    {
        m_Range = SRangeFloat(0.0f, 0.0f);
        m_fDefault = 0.0f;
    }
}

std::shared_ptr<SSeqTrackBase> SParamTrack::MakeCopy() const
{
    return std::make_shared<SParamTrack>(*this);
}

// ----- points -----

bool SParamTrack::AddParam(const STime& t, float value, bool trackRelative)
{
    return SParamTrackBase::AddParam(std::make_shared<SParam>(GetTrackPos(t, trackRelative), value));
}

bool SParamTrack::AddParam(const SParamBase& point)
{
    auto copy = std::make_shared<SParam>(point.GetStart(true));
    if (const auto* valued = dynamic_cast<const SParam*>(&point))
        copy = std::make_shared<SParam>(*valued);
    else if (point.IsSelected())
        copy->SetSelected(true);
    return SParamTrackBase::AddParam(SParamPtr(copy));
}

std::shared_ptr<SParam> SParamTrack::CreateParam(const STime& t, float value, bool trackRelative)
{
    STime position = GetTrackPos(t, trackRelative);
    AdjTimeToLimits(position);
    auto point = std::make_shared<SParam>(position, value);
    return SParamTrackBase::AddParam(SParamPtr(point)) ? point : nullptr;
}

void SParamTrack::AddDefaultParam()
{
    AddParam(STime(0.0), m_fDefault, true);
}

bool SParamTrack::CanMoveParam(const SParamBase& point) const
{
    return point.GetStart(true) != STime(0.0);
}

void SParamTrack::PostRemoveParam()
{
    if (IsEmpty() || GetParam(0UL)->GetStart(false) != STime(0.0))
        AddDefaultParam();
}

bool SParamTrack::ToggleParam(const STime& t, bool trackRelative)
{
    STime position = GetTrackPos(t, trackRelative);
    AdjTimeToLimits(position);
    if (const SParamPtr existing = GetParam(position, eParamAt, true))
    {
        DetachParam(existing);
        return true;
    }
    float value = m_fDefault;
    if (const SParamPtr before = GetParam(position, eParamBefore, true))
        value = ValueOf(*before, m_fDefault);
    if (const std::shared_ptr<SParam> created = CreateParam(position, value, true))
        SetOnlyParamSelected(created);
    return true;
}

// ----- values -----

float SParamTrack::ChangeParamValue(SParam& point, float value)
{
    float used = value;
    if (used < m_Range.GetStart())
        used = m_Range.GetStart();
    if (used > m_Range.GetEnd())
        used = m_Range.GetEnd();
    if (used != point.GetValue())
        point.SetValue(used);
    return used;
}

float SParamTrack::GetParamValue(const STime& t, bool trackRelative) const
{
    const STime x = GetTrackPos(t, trackRelative);
    const auto at = GetParamIterator(x, eParamAtOrBefore);
    if (at == GetParamList().end())
        return m_fDefault;
    const SParamBase& first = **at;
    const float y0 = ValueOf(first, m_fDefault);
    const auto next = at + 1;
    if (next == GetParamList().end() || x == first.GetStart(true))
        return y0;
    const SParamBase& second = **next;
    const float y1 = ValueOf(second, m_fDefault);
    const STime s0 = first.GetStart(true);
    const float span = static_cast<float>((second.GetStart(true) - s0).GetSeconds());
    const float c = span == 0.0f ? 0.5f : static_cast<float>((x - s0).GetSeconds()) / span;
    return (y1 - y0) * c + y0;
}

float SParamTrack::GetFirstParamValue() const
{
    const SParamPtr first = GetParam(0UL);
    return first != nullptr ? ValueOf(*first, m_fDefault) : m_fDefault;
}
