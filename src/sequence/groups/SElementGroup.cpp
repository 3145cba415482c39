/*
 * Binds a mix automation track to the life of its element. The element shares ownership of the
 * track and gives it a raw pointer back to itself, so that pointer is cleared before a track is
 * replaced or the element goes. Whenever the element's track or sender id changes, the base
 * handles the change first and the mix track is then parented again from the result. Saving nests
 * the mix track's node inside the element's, and loading builds a fresh mix track from it.
 */
#include "sequence/groups/SElementGroup.h"

#include <vector>

#include "sequence/mix/SMixTrack.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
const SString kSeqTrackNode(u"SeqTrack");
} // namespace

SElementGroup::SElementGroup() = default;

SElementGroup::~SElementGroup()
{
    if (m_pMixTrack == nullptr)
        return;
    // Listeners drop the mix track before it goes, as they drop a track leaving the tree.
    if (!SChanges::s_bDestructionInProgress)
        m_pMixTrack->Changed(SSeqTrackBase::kChangeDetached, false);
    // The track may outlive the element (held by a listener or undo); it forgets its owner.
    GetMixTrack()->SetOwnerElement(nullptr);
    m_pMixTrack->SetParentTrack(nullptr);
}

SParamTrackBase* SElementGroup::GetMixTrack() const
{
    return static_cast<SParamTrackBase*>(GetMixTrackAsMix());
}

SMixTrack* SElementGroup::GetMixTrackAsMix() const
{
    // The static cast holds because only CreateMixTrack fills the pointer, and it makes an
    // SMixTrack.
    return static_cast<SMixTrack*>(m_pMixTrack.get());
}

void SElementGroup::CreateMixTrack(SSoundFile* file)
{
    auto track = std::make_shared<SMixTrack>(file);
    track->SetOwnerElement(this);
    // Others may still hold the old track, so it must stop pointing at this element before it is
    // let go.
    if (m_pMixTrack != nullptr)
        GetMixTrack()->SetOwnerElement(nullptr);
    m_pMixTrack = track;
    ParentMixTrack();
}

void SElementGroup::ParentMixTrack()
{
    if (m_pMixTrack == nullptr)
        return;
    // The cast gives null for no track or for one that is not a sequence track, so this call also
    // clears an outdated parent.
    m_pMixTrack->SetParentTrack(dynamic_cast<SSeqTrack*>(GetTrack()));
}

void SElementGroup::SetTrack(SSeqTrackEdit* track)
{
    SElementBase::SetTrack(track);
    // A mix track made earlier is kept, so its points survive a move from one Group track to
    // another.
    if (track != nullptr && track->IsUsage(SSeqTrackBase::eUsageGroup) && m_pMixTrack == nullptr)
        CreateMixTrack(GetSourceFile());
    ParentMixTrack();
}

void SElementGroup::SetMessageID(SMessageId* id)
{
    SElementBase::SetMessageID(id);
    if (m_pMixTrack == nullptr)
        return;
    m_pMixTrack->SetMessageID(id);
    ParentMixTrack();
}

void SElementGroup::TrackDropped()
{
    if (m_pMixTrack == nullptr)
        return;
    // Read before the parent is cleared and put back after, so the project does not depend on what
    // clearing the parent does to it.
    SProjectDataBase* const project = m_pMixTrack->GetParentProject();
    m_pMixTrack->SetParentTrack(nullptr);
    m_pMixTrack->SetParentProject(project);
}

void SElementGroup::Copy(const SElementBase& other)
{
    SElementBase::Copy(other);
    const auto* group = dynamic_cast<const SElementGroup*>(&other);
    // A source without a mix track leaves this element's own one as it is; its points are not
    // cleared.
    if (group == nullptr || group->m_pMixTrack == nullptr)
        return;
    if (m_pMixTrack == nullptr)
        CreateMixTrack(group->GetSourceFile());
    GetMixTrack()->ClearAllParams();
    m_pMixTrack->CopyInternally(group->m_pMixTrack.get());
}

void SElementGroup::PropagateIntoLayer(const SBitFlags& what, SSeqTrack& layerTrack, unsigned long layer, bool insert)
{
    SMixTrack* const mix = GetMixTrackAsMix();
    if (mix != nullptr && (what.m_Flags & kPropagateMix) != 0)
        mix->PropagateIntoLayer(layerTrack, layer, insert);
}

bool SElementGroup::Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version)
{
    if (!SElementBase::Serialize(load, xml, node, files, version))
        return false;
    DOMNode* const element = xml->GetDefaultNode();
    if (!load)
    {
        if (m_pMixTrack == nullptr)
            return true;
        const bool ok = m_pMixTrack->Serialize(false, xml, element, files, version, false);
        // Puts the default node back on the element, so whatever the caller writes next does not
        // land in the mix track's node.
        xml->SetDefaultNode(element);
        return ok;
    }
    std::vector<DOMNode*> tracks;
    xml->Query(kSeqTrackNode);
    xml->GetQueryResults(tracks);
    // Only the first track node is read. Without a source file no mix track is made, and loading
    // still succeeds.
    if (GetSourceFile() != nullptr && !tracks.empty())
    {
        CreateMixTrack(GetSourceFile());
        // A mix track that cannot be read leaves the element as it is.
        m_pMixTrack->Serialize(true, xml, tracks.front(), files, version, false);
        xml->SetDefaultNode(element);
    }
    return true;
}
