/*
 * Answers the element factory's value queries by passing each to the first entry of that type in
 * the wrapped atom, which must outlive this object.
 */
#include "project/legacy/SLegacyAtomParams.h"

#include "media/movie/SAtomBase.h"

bool SLegacyAtomParams::HasValue(std::uint32_t type) const
{
    long size = 0;
    return m_Atom.GetParamData(type, 1, &size) != nullptr;
}

long SLegacyAtomParams::GetLong(std::uint32_t type) const
{
    return m_Atom.GetLongParam(type, 1);
}

SRangeTime SLegacyAtomParams::GetRange(std::uint32_t type) const
{
    return m_Atom.GetRangeParam(type, 1);
}

SString SLegacyAtomParams::GetText(std::uint32_t type) const
{
    SString text;
    m_Atom.GetStringParam(type, 1, text);
    return text;
}
