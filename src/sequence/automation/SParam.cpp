/*
 * Adds a single float to the base point and copies, changes and stores it. Loading goes through
 * SetValue, so a loaded value that differs also refreshes the cached range and raises the change.
 * Saving and loading share one key.
 */
#include "sequence/automation/SParam.h"

namespace
{
const SString kValueValue(u"value");
} // namespace

SParam::SParam(const STime& start, float value)
    : SParamBase(start)
    , m_fValue(value)
{
}

SParam::SParam(const SParam& other)
    : SParamBase(other)
    , m_fValue(other.m_fValue)
{
}

SParamPtr SParam::MakeCopy() const
{
    return std::make_shared<SParam>(*this);
}

bool SParam::SetValue(float value)
{
    if (value == m_fValue)
        return false;
    m_fValue = value;
    // The range is recached before the change is announced.
    CacheRangeInTrack();
    Changed(kChangeValue, true);
    return true;
}

bool SParam::Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long version)
{
    if (!SParamBase::Serialize(load, xml, node, version))
        return false;
    if (!load)
        xml->SetValueDouble(static_cast<double>(m_fValue), kValueValue);
    else
        SetValue(static_cast<float>(xml->GetValueDouble(kValueValue)));
    return true;
}
