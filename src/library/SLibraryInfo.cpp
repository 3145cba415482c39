/*
 * Fills a library record from a database row and converts format values to names and back. Row
 * values are looked up by column name, so column order does not matter. Both format functions
 * index one name table by the enum's numeric value.
 */
#include "library/SLibraryInfo.h"

SLibraryInfo::SLibraryInfo(const SLibraryInfo& other)
    : m_BlockingFileName(other.m_BlockingFileName),
      m_BlockingURL(other.m_BlockingURL),
      m_Company(other.m_Company),
      m_Description(other.m_Description),
      m_LicenseCode(other.m_LicenseCode),
      m_PurchaseLicenseCode(other.m_PurchaseLicenseCode),
      m_LibraryName(other.m_LibraryName),
      m_VolumeName(other.m_VolumeName),
      m_LibraryID(other.m_LibraryID),
      m_Owned(other.m_Owned)
{
}

void SLibraryInfo::SetLibInfoValues(const SSQLRow& row)
{
    if (const SString* value = FindColumn(row, u"LibID"))
        m_LibraryID = value->GetLongValue();
    const struct
    {
        const char16_t* column;
        SString SLibraryInfo::*field;
    } texts[] = {
        {u"LibName", &SLibraryInfo::m_LibraryName},
        {u"Description", &SLibraryInfo::m_Description},
        {u"Company", &SLibraryInfo::m_Company},
        {u"VolName", &SLibraryInfo::m_VolumeName},
        {u"BlockingFilename", &SLibraryInfo::m_BlockingFileName},
        {u"BlockingURL", &SLibraryInfo::m_BlockingURL},
        {u"LicAgree", &SLibraryInfo::m_LicenseCode},
        {u"LicAgreePurchase", &SLibraryInfo::m_PurchaseLicenseCode},
    };
    // A column for which FindColumn gives null leaves its field at the earlier value.
    for (const auto& text : texts)
        if (const SString* value = FindColumn(row, text.column))
            this->*text.field = *value;
    // Zero or a negative number counts as not owned.
    if (const SString* value = FindColumn(row, u"IsOwned"))
        m_Owned = value->GetLongValue() > 0;
}

namespace {

// Position is the enum value, so reordering changes both conversions; a new entry also needs the
// bound 6 raised in both functions.
const char16_t* const kFormatNames[] = {u"Undefined", u"22k", u"44k", u"48k", u"Streaming", u"LocalAndLocked",
                                        u"User File"};

} // namespace

SString FormatToString(eFormatType format)
{
    const int index = static_cast<int>(format);
    // Values such as -1 or 7 give an empty text, not "Undefined".
    if (index < 0 || index > 6)
        return SString();
    return SString(kFormatNames[index]);
}

eFormatType StringToFormat(const SString& name)
{
    // "44k" matches at index 2; "Undefined" is skipped because it ends in the same fallback as an
    // unknown name.
    for (int index = 1; index <= 6; ++index)
        if (name == SString(kFormatNames[index]))
            return static_cast<eFormatType>(index);
    return eFormatUndefined;
}
