// The assembled cue's part of its `Element` node: the version index, the arrangement that plays
// and, for a custom variation, the focused slot.
//
// A custom variation's arrangement is the `KeloSlotArray` child of the node. A preset's is kept
// too, inside a `VersionArrangement` child that readers before it pass over (they look for the
// direct `KeloSlotArray` child only): the version index alone does not bring the same music
// back, since the versions a read finds at the saved length may be others than those the element
// chose from. A node without it is read by its index, as before.
#include "sequence/cues/SSeqElementSmart.h"

#include "assembly/blocking/SCueBlockingInfo.h"

namespace
{
const SString kVersionIndexValue(u"VersionIndex");
const SString kKeloSlotArrayNode(u"KeloSlotArray");
const SString kVersionArrangementNode(u"VersionArrangement");
const SString kFocusSlotValue(u"FocusSlot");
const SString kKeptSlotArrayPath(u"VersionArrangement/KeloSlotArray");
} // namespace

bool SSeqElementSmart::Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version)
{
    if (!SElementGroup::Serialize(load, xml, node, files, version))
        return false;
    DOMNode* const element = xml->GetDefaultNode();
    if (!load)
    {
        xml->SetValueLong(m_lVersionIndex, kVersionIndexValue);
        if (m_pCurrent == nullptr)
            return true;
        DOMNode* const under = m_bCustomVariation ? element : xml->CreateNode(kVersionArrangementNode, element);
        const bool ok = under != nullptr && m_pCurrent->Serialize(false, xml, under, version);
        xml->SetDefaultNode(element);
        if (!ok)
            return false;
        if (m_bCustomVariation)
            xml->SetValueLong(m_lFocusSlot, kFocusSlotValue);
        return true;
    }

    // A read finds the same arrangements on every machine: its searches are bounded by their
    // passes, not by the clock.
    const KELO_New::StCountedSearches counted;
    const long index = xml->GetValueLong(kVersionIndexValue);
    const long focus = xml->GetValueLong(kFocusSlotValue);
    DOMNode* const slots = xml->FindOneOf(kKeloSlotArrayNode, element);
    DOMNode* const kept = slots == nullptr ? xml->FindOneOf(kKeptSlotArrayPath, element) : nullptr;
    SetFlag(kBeginningFlag, true);
    ChooseVersion(index);
    if (kept != nullptr)
        m_pCurrent = ReadArrangement(*xml, kept, version);
    xml->SetDefaultNode(element);
    PerformElementChangedTasks();
    if (slots == nullptr)
    {
        m_bTimingControl = false;
        return true;
    }
    if (m_pCurrent == nullptr && (GetElementFlags() & kLoopFlag) != 0)
    {
        // A loop that no version fits: the custom arrangement is read onto an ending version.
        SetFlag(kLoopFlag, false);
        ChooseVersion(index);
        PerformElementChangedTasks();
    }
    // Without any version at this length the custom arrangement is read all the same.
    std::shared_ptr<KELO> custom = m_pCurrent != nullptr ? m_pCurrent : ReadArrangement(*xml, slots, version);
    xml->SetDefaultNode(element);
    if (custom == nullptr)
    {
        m_bTimingControl = false;
        return true;
    }
    m_bTimingControl = true;
    if (custom == m_pCurrent)
    {
        xml->SetDefaultNode(slots);
        m_pCurrent->Serialize(true, xml, slots, version);
        xml->SetDefaultNode(element);
    }
    m_pCurrent = std::move(custom);
    MakeCustomVariation(true);
    m_lFocusSlot = static_cast<std::int32_t>(focus);
    PerformElementChangedTasks();
    return true;
}

std::shared_ptr<KELO> SSeqElementSmart::ReadArrangement(SXMLBase& xml, DOMNode* slots, unsigned long version) const
{
    const SCueBlockingInfo* blocking = Blocking();
    if (blocking == nullptr || !blocking->IsValid())
        return nullptr;
    auto arrangement = std::make_shared<KELO>();
    arrangement->SetBlocking(blocking);
    arrangement->SetLoop((GetElementFlags() & kLoopFlag) != 0);
    xml.SetDefaultNode(slots);
    if (!arrangement->Serialize(true, &xml, slots, version) || arrangement->GetNumSourceClips() == 0)
        return nullptr;
    // Slots of blocks the cue no longer has (its blocking changed since the save) are not played.
    for (long i = 0; i < arrangement->GetNumSourceClips(); ++i)
        if (arrangement->GetBlockInfo(arrangement->GetSlot(i)->blockNum) == nullptr)
            return nullptr;
    return arrangement;
}
