/*
 * Holds the state common to all track kinds and turns edits into change flags that climb the tree.
 * A setter that finds a new value stores it and queues a flag; on delivery HandleChange translates
 * the flags and passes them one level up, until a direct child of the root hands them to the
 * project. SetParentTrack is the entry point for linking: it derives the project from the parent,
 * and SetParentProject takes the sender id from the project. Without a project, edits are stored
 * but no track message goes out.
 */
#include "sequence/tracks/SSeqTrackBase.h"

#include "foundation/messaging/SBroadcast.h"
#include "sequence/tracks/SProjectDataBase.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/STrackChange.h"

SSeqTrackBase::SSeqTrackBase(eTrackUsage usage)
    : m_Usage(usage)
{
}

// The change record starts fresh, so flags still pending on the other track are not inherited.
SSeqTrackBase::SSeqTrackBase(const SSeqTrackBase& other)
    : SChanges()
    , m_bDefaultName(other.m_bDefaultName)
    , m_Name(other.m_Name)
    , m_pViewExtras(other.m_pViewExtras != nullptr ? other.m_pViewExtras->Copy() : nullptr)
    , m_bEnabled(other.m_bEnabled)
    , m_bSelected(other.m_bSelected)
    , m_bLocked(other.m_bLocked)
{
    // The cloned settings must be told that they belong to this track rather than to the one they
    // were copied from.
    if (m_pViewExtras != nullptr)
        m_pViewExtras->SetParentSeqTrack(this, false);
}

SSeqTrackBase::~SSeqTrackBase()
{
    // The view settings go first, so a message about this track queued while they are destroyed is
    // removed as well. GetIfExists avoids creating a broadcaster just for this cleanup.
    m_pViewExtras.reset();
    if (!SChanges::s_bDestructionInProgress)
        if (SBroadcast* broadcaster = SBroadcast::GetIfExists())
            broadcaster->DeleteMsgsHavingParam1(static_cast<SChanges*>(this));
}

// ----- change record -----

eBroadcastMessage SSeqTrackBase::ChangeMessage() const
{
    return m_pProject != nullptr ? kMsgTrackChanged : kMsgNone;
}

std::uint32_t SSeqTrackBase::TranslateFlagsForParent(std::uint32_t flags)
{
    // An enabled change with a target range, 0x4020, becomes 0x80020. The sub-track bits are not
    // own bits of any step, so the order of steps does not matter and flags that have already been
    // translated pass further levels unchanged.
    for (const STrackChange::SubFlag& step : STrackChange::kPassedUp)
        if ((flags & step.own) != 0)
            flags = (flags & ~step.own) | step.sub;
    return flags;
}

void SSeqTrackBase::HandleChange()
{
    // A direct child of the root, and the root itself, report to the project.
    SChanges* recipient = nullptr;
    // Enabling a layer in a group sends 0x80000 to the group, because the group has a parent. The
    // group's parent is the root, which has none, so the group reports to the project and the
    // root's own record stays untouched.
    if (m_pParentTrack != nullptr && m_pParentTrack->GetParentTrack() != nullptr)
        recipient = m_pParentTrack;
    else
        recipient = m_pProject;
    if (recipient == nullptr)
        return;
    recipient->Changed(TranslateFlagsForParent(GetChangeFlags()), true);
}

// ----- marks -----

void SSeqTrackBase::SetUsage(eTrackUsage usage)
{
    m_Usage = usage;
}

bool SSeqTrackBase::SetEnabled(bool enabled)
{
    if (enabled == m_bEnabled)
        return false;
    m_bEnabled = enabled;
    Changed(kChangeEnabled, true);
    return true;
}

bool SSeqTrackBase::SetLocked(bool locked)
{
    if (locked == m_bLocked)
        return false;
    m_bLocked = locked;
    // The lock shares the name flag, so a receiver cannot tell a lock from a rename by the flag
    // alone.
    Changed(kChangeName, true);
    return true;
}

bool SSeqTrackBase::IsSolo() const { return false; }
bool SSeqTrackBase::SetSolo(bool) { return false; }

void SSeqTrackBase::GetElements(SElementList&, SElementBase::eElementType, SElementBase::eElementSearchCriteria) const
{
}

void SSeqTrackBase::GetElements(SElementList&, SElementBase::eElementType, SElementBase::eElementSearchCriteria,
                                const SRangeTime&) const
{
}

void SSeqTrackBase::LogObject() const {}

bool SSeqTrackBase::SetName(const SString& name)
{
    // Entering the name the track already has changes nothing, so a default name stays marked as
    // default.
    if (name == m_Name)
        return false;
    m_Name = name;
    m_bDefaultName = false;
    Changed(kChangeName, true);
    return true;
}

void SSeqTrackBase::SetNameToDefault()
{
    // The name is stored directly because SetName would clear the default mark. The flag is raised
    // even if the name comes out the same.
    m_Name = m_pProject != nullptr ? m_pProject->NextDefaultTrackName() : SString(u"Track");
    m_bDefaultName = true;
    Changed(kChangeName, true);
}

bool SSeqTrackBase::SetSelected(bool selected)
{
    if (selected == m_bSelected)
        return false;
    m_bSelected = selected;
    Changed(kChangeSelected, true);
    return true;
}

bool SSeqTrackBase::IsUsage(std::uint32_t mask) const
{
    // A track of usage 0 matches only mask 0; usage 0x2 matches mask 0x3 through the shared bit.
    return mask == 0 || (m_Usage & mask) != 0;
}

bool SSeqTrackBase::IsCriteria(eTrackSearchCriteria criteria) const
{
    switch (criteria)
    {
    case eTrackSearchAny: return true;
    case eTrackSearchSelected: return m_bSelected;
    case eTrackSearchNotSelected: return !m_bSelected;
    case eTrackSearchEnabled: return m_bEnabled;
    case eTrackSearchDisabled: return !m_bEnabled;
    // The search for a selected element ends here as false, since this class has no elements to
    // look at.
    default: return false;
    }
}

void SSeqTrackBase::SetClass(eTrackClass trackClass)
{
    m_Class = trackClass;
}

// ----- links -----

void SSeqTrackBase::SetParentTrack(SSeqTrack* parent)
{
    m_pParentTrack = parent;
    SProjectDataBase* project = parent != nullptr ? parent->GetParentProject() : nullptr;
    // The call is virtual, so a sequence track passes the project on to its children. Without a
    // project the sender id comes from the parent instead; a track that is detached keeps its last
    // id.
    SetParentProject(project);
    if (parent != nullptr && project == nullptr && parent->GetMessageID() != nullptr)
        SetMessageID(parent->GetMessageID());
}

void SSeqTrackBase::SetParentProject(SProjectDataBase* project)
{
    m_pProject = project;
    if (project != nullptr)
        SetMessageID(project->GetMessageID());
}

SViewExtrasBase* SSeqTrackBase::GetViewExtras()
{
    if (m_pViewExtras == nullptr)
        CreateViewExtras();
    return m_pViewExtras.get();
}

SViewExtrasBase* SSeqTrackBase::CreateViewExtras()
{
    // Without a project this gives null even if the track already has settings, while
    // GetViewExtras still returns those. If the project supplies none, the next request asks
    // again.
    if (m_pProject == nullptr)
        return nullptr;
    if (m_pViewExtras == nullptr)
    {
        m_pViewExtras = m_pProject->CreateViewExtras();
        if (m_pViewExtras != nullptr)
            m_pViewExtras->SetParentSeqTrack(this, true);
    }
    return m_pViewExtras.get();
}

bool SSeqTrackBase::FindTrackIndex(const SSeqTrackBase* track, unsigned long& counter) const
{
    if (track == this)
        return true;
    ++counter;
    return false;
}

void SSeqTrackBase::CopyInternally(const SSeqTrackBase* other)
{
    if (other == nullptr)
        return;
    // SetName clears the default mark, so the other's mark must be restored after it. The enabled
    // and locked marks and the links are not touched here, which keeps the track in its place in
    // the tree.
    SetName(other->m_Name);
    if (m_bSelected != other->m_bSelected)
    {
        m_bSelected = other->m_bSelected;
        Changed(kChangeSelected, true);
    }
    // The top eight usage bits are dropped: 0x01010010 would arrive as 0x00010010.
    SetUsage(static_cast<eTrackUsage>(other->m_Usage & kUsageCopyMask));
    m_bDefaultName = other->m_bDefaultName;
    // If the other track has no view settings, this one loses its own, and GetViewExtras asks the
    // project for new ones when next called.
    m_pViewExtras = other->m_pViewExtras != nullptr ? other->m_pViewExtras->Copy() : nullptr;
    if (m_pViewExtras != nullptr)
        m_pViewExtras->SetParentSeqTrack(this, false);
}
