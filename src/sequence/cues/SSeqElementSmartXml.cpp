// The assembled cue's part of its `Element` node: the version index and, for a custom
// variation, the arrangement itself and the focused slot.
#include "sequence/cues/SSeqElementSmart.h"

namespace
{
const SString kVersionIndexValue(u"VersionIndex");
const SString kKeloSlotArrayNode(u"KeloSlotArray");
const SString kFocusSlotValue(u"FocusSlot");
} // namespace

bool SSeqElementSmart::Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version)
{
    if (!SElementGroup::Serialize(load, xml, node, files, version))
        return false;
    DOMNode* const element = xml->GetDefaultNode();
    if (!load)
    {
        xml->SetValueLong(m_lVersionIndex, kVersionIndexValue);
        if (m_bCustomVariation && m_pCurrent != nullptr)
        {
            const bool ok = m_pCurrent->Serialize(false, xml, element, version);
            xml->SetDefaultNode(element);
            if (!ok)
                return false;
            xml->SetValueLong(m_lFocusSlot, kFocusSlotValue);
        }
        return true;
    }

    const long index = xml->GetValueLong(kVersionIndexValue);
    const long focus = xml->GetValueLong(kFocusSlotValue);
    DOMNode* const slots = xml->FindOneOf(kKeloSlotArrayNode, element);
    SetFlag(kBeginningFlag, true);
    ChooseVersion(index);
    PerformElementChangedTasks();
    if (slots == nullptr)
    {
        m_bTimingControl = false;
        return true;
    }
    if (m_pCurrent == nullptr)
    {
        // A loop that no version fits: the custom arrangement is read onto an ending version.
        if ((GetElementFlags() & kLoopFlag) == 0)
        {
            m_bTimingControl = false;
            return true;
        }
        SetFlag(kLoopFlag, false);
        ChooseVersion(index);
        PerformElementChangedTasks();
        if (m_pCurrent == nullptr)
        {
            m_bTimingControl = false;
            return true;
        }
    }
    m_bTimingControl = true;
    xml->SetDefaultNode(slots);
    m_pCurrent->Serialize(true, xml, slots, version);
    xml->SetDefaultNode(element);
    MakeCustomVariation(true);
    m_lFocusSlot = static_cast<std::int32_t>(focus);
    PerformElementChangedTasks();
    return true;
}
