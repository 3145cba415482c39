// The library block's part of its `Element` node.
#include "sequence/cues/SSeqElementBlock.h"

namespace
{
const SString kRangeStartValue(u"RangeStart");
const SString kRangeEndValue(u"RangeEnd");
const SString kSmartIndexValue(u"SmartIndex");
const SString kAnchorValue(u"Anchor");
} // namespace

bool SSeqElementBlock::Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version)
{
    if (!SElementGroup::Serialize(load, xml, node, files, version))
        return false;
    if (!load)
    {
        xml->SetValueDouble(m_SourceRange.GetStart().GetSeconds(), kRangeStartValue);
        xml->SetValueDouble(m_SourceRange.GetEnd().GetSeconds(), kRangeEndValue);
        xml->SetValueLong(m_lBlockNum, kSmartIndexValue);
        if (m_Anchor > STime(0.0))
            xml->SetValueDouble(m_Anchor.GetSeconds(), kAnchorValue);
        return true;
    }
    // Stored as they are: the base part already gave the element its length and duration.
    m_SourceRange = SRangeTime(xml->GetValueDouble(kRangeStartValue), xml->GetValueDouble(kRangeEndValue));
    m_lBlockNum = static_cast<std::int32_t>(xml->GetValueLong(kSmartIndexValue));
    m_Anchor = xml->GetValueDouble(kAnchorValue);
    return true;
}
