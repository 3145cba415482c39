/*
 * Fills a library record from a database row and answers questions about its cues, licences and
 * ownership through the library manager. The two cue counts are counted on first request and kept
 * in the record, and the online text and the installed check both build on them. A local count
 * taken before files came or went stays in use until RecacheNumCuesLocal runs. The end of the code
 * converts format types to and from their names.
 */
#include "library/records/SLibraryInfo.h"

#include "library/records/SCueInfo.h"
#include "library/manager/SLibraryMgr.h"

const SString ksNotOnline(u"No");
const SString ksFullyOnline(u"Yes");
const SString ksPartiallyOnline(u"Partial");

// The cue counts are left out of the list, so their -1 initialisers apply and the copy counts
// afresh.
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

// A column absent from the row leaves its field as it was, so a partial row updates only what it
// carries.
void SLibraryInfo::SetLibInfoValues(const SSQLRow& row)
{
    if (const SString* value = FindColumn(row, u"LibID"))
        m_LibraryID = value->GetLongValue();
    // Pairs each text column with the member it fills; one loop then serves them all.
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
    for (const auto& text : texts)
        if (const SString* value = FindColumn(row, text.column))
            this->*text.field = *value;
    if (const SString* value = FindColumn(row, u"IsOwned"))
        m_Owned = value->GetLongValue() > 0;
}

long SLibraryInfo::GetCues(std::vector<SCueInfo>& cues) const
{
    SLibraryMgr::Get()->GetCuesFromLibraryID(m_LibraryID, cues);
    return static_cast<long>(cues.size());
}

SString SLibraryInfo::GetLicenseAgreement(bool owned) const
{
    SString text;
    SLibraryMgr::Get()->GetLicenseFromCode(owned ? m_LicenseCode : m_PurchaseLicenseCode, text);
    return text;
}

SString SLibraryInfo::GetLicenseLink(bool owned) const
{
    SString link;
    SLibraryMgr::Get()->GetLicenseLinkFromCode(owned ? m_LicenseCode : m_PurchaseLicenseCode, link);
    return link;
}

long SLibraryInfo::GetNumCues() const
{
    if (m_NumCues == -1)
        m_NumCues = SLibraryMgr::Get()->GetNumCuesForLibrary(m_LibraryID);
    return m_NumCues;
}

long SLibraryInfo::GetNumCuesLocal() const
{
    if (m_NumCuesLocal == -1)
        m_NumCuesLocal = SLibraryMgr::Get()->GetNumLocalCuesForLibrary(m_LibraryID);
    return m_NumCuesLocal;
}

// Only the local count is dropped; the total from GetNumCues stays cached.
long SLibraryInfo::RecacheNumCuesLocal()
{
    m_NumCuesLocal = -1;
    return GetNumCuesLocal();
}

SString SLibraryInfo::IsOnlineString() const
{
    // Zero is tested first, so a library without cues reads "No" although 0 equals its total. With
    // 12 cues, 5 local ones give "Partial" and 12 give "Yes".
    const long local = GetNumCuesLocal();
    if (local == 0)
        return ksNotOnline;
    return local == GetNumCues() ? ksFullyOnline : ksPartiallyOnline;
}

bool SLibraryInfo::IsFullyInstalled() const
{
    if (m_LibraryID == 0 || !m_Owned)
        return false;
    // The cached counts settle most failures before any cue is loaded or any layer file looked up.
    const long local = GetNumCuesLocal();
    if (local == 0 || local != GetNumCues())
        return false;
    std::vector<SCueInfo> cues;
    SLibraryMgr::Get()->GetCuesFromLibraryID(m_LibraryID, cues);
    // Without this test an empty list would pass the loop below and count as installed.
    if (cues.empty())
        return false;
    for (const SCueInfo& cue : cues)
        if (!cue.IsFullyInstalled())
            return false;
    return true;
}

bool SLibraryInfo::SetOwned(bool owned, SLibraryMgr* manager)
{
    if (m_LibraryID == 0)
        return false;
    // The record takes the flag before the write, so it keeps it whatever the manager returns.
    m_Owned = owned;
    return (manager != nullptr ? manager : SLibraryMgr::Get())->SetLibOwned(m_LibraryID, owned);
}

namespace {

// Indexed by the value of eFormatType, so the order must follow the enum.
const char16_t* const kFormatNames[] = {u"Undefined", u"22k", u"44k", u"48k", u"Streaming", u"LocalAndLocked",
                                        u"User File"};

} // namespace

SString FormatToString(eFormatType format)
{
    const int index = static_cast<int>(format);
    if (index < 0 || index > 6)
        return SString();
    return SString(kFormatNames[index]);
}

eFormatType StringToFormat(const SString& name)
{
    // Starts at 1, so "Undefined" reaches the same final return as unknown text.
    for (int index = 1; index <= 6; ++index)
        if (name == SString(kFormatNames[index]))
            return static_cast<eFormatType>(index);
    return eFormatUndefined;
}
