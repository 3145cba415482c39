/*
 * Copies a purchase row into the record. A column that FindColumn does not find leaves its member
 * as it was, and the two ids pass through setters that turn text into numbers.
 */
#include "library/records/SPurchaseInfo.h"

void SPurchaseInfo::SetPurchaseInfoValues(const SSQLRow& row)
{
    if (const SString* value = FindColumn(row, u"CueID"))
        SetCueID(*value);
    if (const SString* value = FindColumn(row, u"LibID"))
        SetLibraryID(*value);
    if (const SString* value = FindColumn(row, u"Description"))
        m_Description = *value;
    if (const SString* value = FindColumn(row, u"URL"))
        m_URL = *value;
    if (const SString* value = FindColumn(row, u"Price"))
        m_Price = *value;
}

void SPurchaseInfo::SetCueID(const SString& id)
{
    // An empty text keeps the earlier id, which is 0 on a fresh record.
    if (!id.IsEmpty())
        m_CueID = id.GetLongValue();
}

void SPurchaseInfo::SetLibraryID(const SString& id)
{
    if (!id.IsEmpty())
        m_LibraryID = id.GetLongValue();
}
