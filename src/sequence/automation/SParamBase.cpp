#include "sequence/automation/SParamBase.h"

#include <cmath>

#include "sequence/automation/SParamTrackBase.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/tracks/SProjectDataBase.h"

namespace
{
const SString kParamNode(u"Param");
const SString kSelectedAttribute(u"selected");
const SString kStartValue(u"start");
const SString kHere;
} // namespace

SParamBase::SParamBase(const STime& start)
    : m_Start(start)
{
}

SParamBase::SParamBase(const SParamBase& other)
    : SChanges()
    , m_pTrack(other.m_pTrack)
    , m_Start(other.m_Start)
    , m_bSelected(other.m_bSelected)
{
}

SParamBase::~SParamBase() = default;

bool SParamBaseSPLess::operator()(const SParamPtr& a, const SParamPtr& b) const
{
    return a->GetStart(true) < b->GetStart(true);
}

void SParamBase::HandleChange()
{
    if (m_pTrack != nullptr)
        m_pTrack->Changed(GetChangeFlags(), true);
}

STime SParamBase::GetStart(bool trackRelative) const
{
    if (!trackRelative && m_pTrack != nullptr)
        if (const SElementBase* owner = m_pTrack->GetOwnerElement())
            return m_Start + owner->GetStart();
    return m_Start;
}

STime SParamBase::GetEnd(bool trackRelative) const
{
    if (m_pTrack == nullptr)
        return kInfinityEnd;
    if (const SParamPtr next = m_pTrack->GetNextParam(*this))
        return next->GetStart(trackRelative);
    const SElementBase* owner = m_pTrack->GetOwnerElement();
    if (trackRelative || owner == nullptr)
    {
        const SProjectDataBase* project = m_pTrack->GetParentProject();
        return project != nullptr ? project->GetProjectEnd() : STime(kInfinityEnd);
    }
    return owner->GetEnd();
}

STime SParamBase::GetLength() const
{
    if (m_pTrack == nullptr)
        return kInfinityEnd;
    if (const SParamPtr next = m_pTrack->GetNextParam(*this))
        return next->GetStart(true) - m_Start;
    if (const SElementBase* owner = m_pTrack->GetOwnerElement())
        return owner->GetEnd() - GetStart(false);
    return kInfinityEnd;
}

void SParamBase::CacheRangeInTrack()
{
    if (m_pTrack != nullptr)
        m_pTrack->CacheRange(SRangeTime(GetStart(false), GetEnd(false)));
}

void SParamBase::SetStart(const STime& start, bool /*trackRelative*/)
{
    if (std::fabs((start - m_Start).GetSeconds()) <= STime::kTolerance)
        return;
    m_Start = start;
    CacheRangeInTrack();
    Changed(kChangeValue, true);
}

bool SParamBase::SetSelected(bool selected)
{
    if (selected == m_bSelected)
        return false;
    if (selected && m_pTrack != nullptr && m_pTrack->IsLocked())
        return false;
    m_bSelected = selected;
    CacheRangeInTrack();
    Changed(kChangeSelection, true);
    return true;
}

void SParamBase::SetParentTrack(SParamTrackBase* track)
{
    m_pTrack = track;
    if (track != nullptr)
        SetMessageID(track->GetMessageID());
}

STime SParamBase::TrackTime2ParamTime(const STime& t) const
{
    return m_pTrack != nullptr ? t - GetStart(false) : t;
}

bool SParamBase::Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long /*version*/)
{
    if (xml == nullptr || node == nullptr)
        return false;
    if (!load)
    {
        DOMNode* param = xml->CreateNode(kParamNode, node);
        if (param == nullptr)
            return false;
        xml->SetDefaultNode(param);
        xml->SetAttributeBool(kSelectedAttribute, m_bSelected, kHere);
        xml->SetValueDouble(m_Start.GetSeconds(), kStartValue);
        return true;
    }
    xml->SetDefaultNode(node);
    SetSelected(xml->GetAttributeBool(kSelectedAttribute, kHere));
    SetStart(xml->GetValueDouble(kStartValue));
    return true;
}
