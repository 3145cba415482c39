/*
 * Reads and copies the older mood marker, whose layer mix, mix number, custom flag and transition
 * length lie on top of the common element. A new one is named "Full Mix".
 */
#include "sequence/mix/SElementMixLegacy.h"

namespace
{
const SString kMixIndexValue(u"MixIndex");
const SString kCustomMixValue(u"CustomMix");
const SString kTransDurationValue(u"TransDuration");
} // namespace

SElementMixLegacy::SElementMixLegacy()
{
    SetName(SString(u"Full Mix"));
}

SElementPtr SElementMixLegacy::MakeCopy() const
{
    auto copy = std::make_shared<SElementMixLegacy>();
    copy->Copy(*this);
    // Copy covers the common element part, so the mix fields follow one by one.
    copy->m_Mix = m_Mix;
    copy->m_lMixNumber = m_lMixNumber;
    copy->m_bCustom = m_bCustom;
    copy->m_TransitionDuration = m_TransitionDuration;
    return copy;
}

bool SElementMixLegacy::Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version)
{
    const bool ok = SElementBase::Serialize(load, xml, node, files, version);
    // Saving ends here, after the common part; only loading goes on to the mix values.
    if (!ok || !load)
        return ok;
    m_Mix.LoadMixFromXML(xml, node);
    m_lMixNumber = static_cast<std::int32_t>(xml->GetValueLong(kMixIndexValue));
    m_bCustom = xml->GetValueBool(kCustomMixValue);
    m_TransitionDuration = xml->GetValueDouble(kTransDurationValue);
    return true;
}
