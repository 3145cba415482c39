#pragma once

#include "foundation/files/SFileSpec.h"
#include "foundation/sql/SSQLDatabase.h"
#include "foundation/text/SString.h"

/** One place where library sound files lie, filled from a `Locations` row. */
class SLocationInfo
{
public:
    SLocationInfo() = default;

    /**
     * Assigns the columns the row has: `LocationID`, `Path` (a folder), `RefName`, the flags
     * `IsOnline`, `IsWritable`, `OldStyle` and `IsDefault` (above 0), and bit 0 of `Flags`
     * as the read-only flag.
     */
    void SetLocationInfoValues(const SSQLRow& row);

    /** Sets the folder, online to whether it exists and writable to whether it can be written; returns writable. */
    bool SetFolder(const SFileSpec& folder);

    const SFileSpec& GetFolder() const { return m_Folder; }
    const SString& GetRefName() const { return m_RefName; }
    void SetRefName(const SString& name) { m_RefName = name; }
    long GetLocationID() const { return m_LocationID; }
    void SetLocationID(long id) { m_LocationID = id; }
    bool IsDefault() const { return m_Default; }
    void SetDefault(bool value) { m_Default = value; }
    bool IsOldStyle() const { return m_OldStyle; }
    void SetOldStyle(bool value) { m_OldStyle = value; }
    bool IsOnline() const { return m_Online; }
    void SetOnline(bool value) { m_Online = value; }
    bool IsReadOnly() const { return m_ReadOnly; }
    void SetReadOnly(bool value) { m_ReadOnly = value; }
    bool IsWritable() const { return m_Writable; }
    void SetWritable(bool value) { m_Writable = value; }

private:
    SFileSpec m_Folder;
    SString m_RefName;
    long m_LocationID = 0;
    bool m_Default = false;
    bool m_OldStyle = false;
    bool m_Online = false;
    bool m_ReadOnly = false;
    bool m_Writable = false;
};
