/*
 * Fills a location record from a database row, or points it at a new folder and derives its online
 * and writable flags from the disk. Columns missing from the row leave their fields unchanged.
 */
#include "library/records/SLocationInfo.h"

void SLocationInfo::SetLocationInfoValues(const SSQLRow& row)
{
    if (const SString* value = FindColumn(row, u"LocationID"))
        m_LocationID = value->GetLongValue();
    if (const SString* value = FindColumn(row, u"Path"))
        m_Folder = value->IsEmpty() ? SFileSpec() : SFileSpec(*value, true);
    if (const SString* value = FindColumn(row, u"RefName"))
        m_RefName = *value;
    if (const SString* value = FindColumn(row, u"IsOnline"))
        m_Online = value->GetLongValue() > 0;
    if (const SString* value = FindColumn(row, u"OldStyle"))
        m_OldStyle = value->GetLongValue() > 0;
    if (const SString* value = FindColumn(row, u"IsWritable"))
        m_Writable = value->GetLongValue() > 0;
    if (const SString* value = FindColumn(row, u"IsDefault"))
        m_Default = value->GetLongValue() > 0;
    // Only the lowest bit counts: 3 sets read-only, 2 clears it.
    if (const SString* value = FindColumn(row, u"Flags"))
        m_ReadOnly = (value->GetLongValue() & 1) != 0;
}

// Writability is asked only of a folder that exists; the folder is kept even when the result is
// false.
bool SLocationInfo::SetFolder(const SFileSpec& folder)
{
    m_Folder = folder;
    m_Online = folder.Exists();
    m_Writable = m_Online && folder.IsWritable();
    return m_Writable;
}
