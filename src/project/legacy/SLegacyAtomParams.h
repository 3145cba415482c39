#pragma once

#include "sequence/elements/SLegacyAtomValues.h"

class SAtomParams;

/** The values of one atom of a legacy project's containers, as the element factory reads them (index 1 of each type). */
class SLegacyAtomParams : public SLegacyAtomValues
{
public:
    explicit SLegacyAtomParams(const SAtomParams& atom)
        : m_Atom(atom)
    {
    }

    bool HasValue(std::uint32_t type) const override;
    long GetLong(std::uint32_t type) const override;
    SRangeTime GetRange(std::uint32_t type) const override;
    SString GetText(std::uint32_t type) const override;

private:
    const SAtomParams& m_Atom;
};
