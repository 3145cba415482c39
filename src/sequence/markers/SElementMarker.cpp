/*
 * Extends the common element with a marker type and subtype, which are copied and stored beside
 * the base state. The type also supplies the name shown for a marker without one of its own, so a
 * new type is announced as a name change.
 */
#include "sequence/markers/SElementMarker.h"

namespace
{
const SString kMarkerTypeValue(u"MarkerType");
const SString kMarkerSubTypeValue(u"MarkerSubType");
} // namespace

SElementPtr SElementMarker::MakeCopy() const
{
    auto copy = std::make_shared<SElementMarker>();
    copy->Copy(*this);
    // The base copy does not know these two fields, so they are set here, directly and without
    // SetMarkerType's notification.
    copy->m_Type = m_Type;
    copy->m_SubType = m_SubType;
    copy->Changed(0, true);
    return copy;
}

SString SElementMarker::GetName(bool /*withFile*/) const
{
    SString name = SElementBase::GetName(false);
    return name.IsEmpty() ? s_GetMarkerTypeName(m_Type) : name;
}

bool SElementMarker::Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version)
{
    if (!SElementBase::Serialize(load, xml, node, files, version))
        return false;
    if (!load)
    {
        xml->SetValueLong(m_Type, kMarkerTypeValue);
        xml->SetValueLong(m_SubType, kMarkerSubTypeValue);
        return true;
    }
    // Loading goes through the setter, so a type that differs from the current one refreshes the
    // track's cached range and raises the name change.
    SetMarkerType(static_cast<eMarkerType>(xml->GetValueLong(kMarkerTypeValue)));
    m_SubType = static_cast<eMarkerSubType>(xml->GetValueLong(kMarkerSubTypeValue));
    return true;
}

void SElementMarker::GenerateParticles()
{
    SElementBase::GenerateParticles();
    AddParticle(SParticle(0.0, SParticle::eParticleStart, true, true));
}

bool SElementMarker::SetMarkerType(eMarkerType type)
{
    if (type == m_Type)
        return false;
    m_Type = type;
    CacheRangeInTrack();
    Changed(kChangeName, true);
    return true;
}

SString SElementMarker::s_GetMarkerTypeName(eMarkerType type)
{
    switch (type)
    {
    case eMarkerMusicIn: return SString(u"Music In");
    case eMarkerMusicOut: return SString(u"Music Out");
    default: return {};
    }
}
