#include "sequence/tracks/SSeqTrack.h"

#include <algorithm>

#include "sequence/sound/SSoundFile.h"

namespace
{
/** A child of one of these usages announces that it was attached. */
bool AnnouncesAttach(std::uint32_t usage)
{
    const std::uint32_t kind = usage & SSeqTrackBase::kUsageCopyMask;
    return kind == SSeqTrackBase::eUsageGroup || kind == SSeqTrackBase::eUsageAudio
        || kind == SSeqTrackBase::eUsageMarkers;
}
} // namespace

SSeqTrack::SSeqTrack(eTrackUsage usage, SSoundFile* sourceFile)
    : SSeqTrackEdit(usage)
    , m_pSourceFile(sourceFile)
{
    SetClass(eTrackClassSequence);
}

SSeqTrack::SSeqTrack(const SSeqTrack& other)
    : SSeqTrackEdit(other)
    , m_pSourceFile(other.m_pSourceFile)
    , m_bHitFile(other.m_bHitFile)
{
    SetClass(eTrackClassSequence);
    for (const std::shared_ptr<SSeqTrackBase>& child : other.m_Children)
    {
        std::shared_ptr<SSeqTrackBase> copy = child->MakeCopy();
        copy->SetParentTrack(this);
        m_Children.push_back(std::move(copy));
    }
}

SSeqTrack::~SSeqTrack()
{
    ClearChildTracks();
}

bool SSeqTrack::AddChildTrack(const std::shared_ptr<SSeqTrackBase>& track, unsigned long index)
{
    if (track == nullptr)
        return false;
    const auto place = index < m_Children.size() ? m_Children.begin() + static_cast<long>(index) : m_Children.end();
    m_Children.insert(place, track);
    track->SetParentTrack(this);
    if (AnnouncesAttach(track->GetUsage()))
        track->Changed(kChangeAttached, false);
    return true;
}

bool SSeqTrack::DetachChildTrack(const std::shared_ptr<SSeqTrackBase>& track)
{
    const auto found = std::find(m_Children.begin(), m_Children.end(), track);
    if (track == nullptr || found == m_Children.end())
        return false;
    // The child tells its parent and project before it loses them.
    const std::shared_ptr<SSeqTrackBase> keep = track;
    keep->Changed(kChangeDetached, false);
    keep->SetParentTrack(nullptr);
    m_Children.erase(std::find(m_Children.begin(), m_Children.end(), keep));
    return true;
}

void SSeqTrack::ClearChildTracks()
{
    const TrackList leaving = m_Children;
    for (const std::shared_ptr<SSeqTrackBase>& child : leaving)
    {
        child->Changed(kChangeDetached, false);
        child->SetParentTrack(nullptr);
    }
    m_Children.clear();
}

long SSeqTrack::GetChildLocalIndex(const SSeqTrackBase* track) const
{
    for (std::size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i].get() == track)
            return static_cast<long>(i);
    return -1;
}

long SSeqTrack::GetLayerNumber() const
{
    return m_pSourceFile != nullptr ? m_pSourceFile->GetLayerNumber() : 0;
}

bool SSeqTrack::IsLayerTrack() const
{
    return (GetUsage() & kUsageCopyMask) == eUsageAudio && m_pSourceFile != nullptr;
}

void SSeqTrack::SetMessageID(SMessageId* id)
{
    SSeqTrackEdit::SetMessageID(id);
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
        child->SetMessageID(GetMessageID());
}

void SSeqTrack::SetParentProject(SProjectDataBase* project)
{
    SSeqTrackEdit::SetParentProject(project);
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
        child->SetParentProject(GetParentProject());
}

bool SSeqTrack::FindTrackIndex(const SSeqTrackBase* track, unsigned long& counter) const
{
    if (track == this)
        return true;
    ++counter;
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
        if (child->FindTrackIndex(track, counter))
            return true;
    return false;
}

std::shared_ptr<SSeqTrackBase> SSeqTrack::MakeCopy() const
{
    return std::make_shared<SSeqTrack>(*this);
}

void SSeqTrack::LogObject() const
{
    SSeqTrackEdit::LogObject();
    for (const std::shared_ptr<SSeqTrackBase>& child : m_Children)
        child->LogObject();
}
