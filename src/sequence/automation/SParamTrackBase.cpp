#include "sequence/automation/SParamTrackBase.h"

#include <algorithm>

#include "foundation/messaging/SStSuspendChanges.h"
#include "sequence/elements/SElementBase.h"

SParamTrackBase::SParamTrackBase(eTrackUsage usage)
    : SSeqTrackBase(usage)
{
}

SParamTrackBase::SParamTrackBase(const SParamTrackBase& other)
    : SSeqTrackBase(other)
    , m_pOwner(other.m_pOwner)
{
    const SStSuspendChanges quiet;
    for (const SParamPtr& point : other.m_Params)
        SParamTrackBase::AddParam(point->MakeCopy());
}

SParamTrackBase::~SParamTrackBase()
{
    for (const SParamPtr& point : m_Params)
        if (point->GetParentTrack() == this)
            point->SetParentTrack(nullptr);
}

// ----- the kinds' operations -----

bool SParamTrackBase::AddParam(const SParamPtr& point)
{
    if (point == nullptr)
        return false;
    point->SetParentTrack(this);
    const auto place = std::lower_bound(m_Params.begin(), m_Params.end(), point, SParamBaseSPLess());
    // A point already at that position (within 1e-5 s) keeps its place.
    if (place != m_Params.end() && !SParamBaseSPLess()(point, *place))
        return false;
    m_Params.insert(place, point);
    point->Changed(SParamBase::kChangeAdded, true);
    return true;
}

bool SParamTrackBase::CanMoveParam(const SParamBase&) const { return true; }
void SParamTrackBase::AddDefaultParam() {}
bool SParamTrackBase::PreRemoveParam(const SParamBase&) { return true; }
void SParamTrackBase::PostRemoveParam() {}

// ----- removing -----

SParamList::iterator SParamTrackBase::Find(const SParamBase* point)
{
    return std::find_if(m_Params.begin(), m_Params.end(), [point](const SParamPtr& p) { return p.get() == point; });
}

void SParamTrackBase::Remove(SParamList::iterator at)
{
    // Keep the point alive while it leaves, even when the list held its last reference.
    const SParamPtr point = *at;
    point->Changed(SParamBase::kChangeRemoving, false);
    m_Params.erase(Find(point.get()));
    point->SetParentTrack(nullptr);
}

template <typename Test> void SParamTrackBase::RemoveIf(Test test)
{
    const SParamList points = m_Params;
    for (const SParamPtr& point : points)
        if (test(point->GetStart(true)))
        {
            const auto at = Find(point.get());
            if (at != m_Params.end())
                Remove(at);
        }
}

bool SParamTrackBase::DetachParam(const SParamPtr& point)
{
    if (point == nullptr || !PreRemoveParam(*point))
        return false;
    const auto at = Find(point.get());
    if (at == m_Params.end())
        return false;
    Remove(at);
    PostRemoveParam();
    return true;
}

bool SParamTrackBase::DeleteParam(const SParamPtr& point)
{
    if (point == nullptr)
        return false;
    const auto at = Find(point.get());
    if (at == m_Params.end())
        return false;
    Remove(at);
    return true;
}

void SParamTrackBase::ClearAllParams()
{
    RemoveIf([](const STime&) { return true; });
}

void SParamTrackBase::ClearParams()
{
    ClearAllParams();
    AddDefaultParam();
}

void SParamTrackBase::ClearParams(const SRangeTime& range, bool trackRelative)
{
    const STime start = GetTrackPos(range.GetStart(), trackRelative);
    const STime end = GetTrackPos(range.GetEnd(), trackRelative);
    RemoveIf([&](const STime& t) { return t >= start && t < end; });
}

void SParamTrackBase::ClearParamsAfter(const STime& t, bool trackRelative)
{
    const STime limit = GetTrackPos(t, trackRelative);
    RemoveIf([&](const STime& start) { return start > limit; });
}

// ----- finding -----

STime SParamTrackBase::GetTrackPos(const STime& t, bool trackRelative) const
{
    if (trackRelative || m_pOwner == nullptr)
        return t;
    return t - m_pOwner->GetStart();
}

SParamList::const_iterator SParamTrackBase::GetParamIterator(const STime& t, ePositionalQualifier q) const
{
    const auto none = m_Params.end();
    // The first point at or after t, and the first one after it, both within the tolerance.
    const auto atOrAfter = std::partition_point(m_Params.begin(), m_Params.end(),
                                                [&](const SParamPtr& p) { return p->GetStart(true) < t; });
    const auto after = std::partition_point(m_Params.begin(), m_Params.end(),
                                            [&](const SParamPtr& p) { return p->GetStart(true) <= t; });
    switch (q)
    {
    case eParamAt: return atOrAfter != none && (*atOrAfter)->GetStart(true) == t ? atOrAfter : none;
    case eParamAtOrAfter: return atOrAfter;
    case eParamAfter: return after;
    case eParamAtOrBefore: return after != m_Params.begin() ? after - 1 : none;
    case eParamBefore: return atOrAfter != m_Params.begin() ? atOrAfter - 1 : none;
    default: return none;
    }
}

SParamPtr SParamTrackBase::GetParam(const STime& t, ePositionalQualifier q, bool trackRelative) const
{
    const auto at = GetParamIterator(GetTrackPos(t, trackRelative), q);
    return at != m_Params.end() ? *at : nullptr;
}

SParamPtr SParamTrackBase::GetParam(unsigned long n) const
{
    return n < m_Params.size() ? m_Params[n] : nullptr;
}

SParamPtr SParamTrackBase::GetNextParam(const SParamBase& point) const
{
    return GetParam(point.GetStart(true), eParamAfter, true);
}

SParamPtr SParamTrackBase::GetNextParam(const SParamPtr& point) const
{
    return point != nullptr ? GetNextParam(*point) : nullptr;
}

// ----- selection and lock -----

void SParamTrackBase::SetAllParamsSelected(bool selected)
{
    for (const SParamPtr& point : m_Params)
        point->SetSelected(selected);
}

void SParamTrackBase::SetOnlyParamSelected(const SParamPtr& point)
{
    for (const SParamPtr& other : m_Params)
        other->SetSelected(other == point);
}

bool SParamTrackBase::SetLocked(bool locked)
{
    if (!SSeqTrackBase::SetLocked(locked))
        return false;
    if (locked)
        SetAllParamsSelected(false);
    return true;
}

// ----- track overrides -----

void SParamTrackBase::SetMessageID(SMessageId* id)
{
    SSeqTrackBase::SetMessageID(id);
    for (const SParamPtr& point : m_Params)
        point->SetMessageID(id);
}

void SParamTrackBase::SetParentProject(SProjectDataBase* project)
{
    SSeqTrackBase::SetParentProject(project);
    for (const SParamPtr& point : m_Params)
        point->SetMessageID(GetMessageID());
}

void SParamTrackBase::HandleChange()
{
    if (m_pOwner == nullptr)
    {
        SSeqTrackBase::HandleChange();
        return;
    }
    const std::uint32_t flags = GetChangeFlags();
    if ((flags & SParamBase::kChangeAdded) != 0)
        ClearParamsAfter(m_pOwner->GetLength(), true);
    m_pOwner->Changed(TranslateFlagsForParent(flags), true);
}

void SParamTrackBase::CopyInternally(const SSeqTrackBase* other)
{
    if (other == nullptr)
        return;
    SSeqTrackBase::CopyInternally(other);
    for (const SParamPtr& point : m_Params)
        if (point->GetParentTrack() == this)
            point->SetParentTrack(nullptr);
    m_Params.clear();
    if (const auto* source = dynamic_cast<const SParamTrackBase*>(other))
        for (const SParamPtr& point : source->m_Params)
            AddParam(*point);
}

STime SParamTrackBase::GetLength() const
{
    return m_Params.empty() ? STime(0.0) : m_Params.back()->GetStart(true);
}
