#pragma once
// A library record for the views that bind to its name and state by name.

#include "library/records/MKeyValueSubject.h"
#include "library/records/SLibraryInfo.h"

/**
    A library record as a view binds to it: "valid" (an id other than 0), "libraryInfo",
    "name" and "status" (whether its cues are online: "Yes", "No" or "Partial"), and whether
    the user may remove it (an id above 0).
*/
class MLibraryInfo final : public MKeyValueSubject
{
public:
    MLibraryInfo() = default;
    explicit MLibraryInfo(const SLibraryInfo& library) { SetLibraryInfo(&library); }

    const SLibraryInfo& GetLibraryInfo() const { return m_LibraryInfo; }
    /** A copy of the record (null: an empty one); announces "valid", "libraryInfo", "name" and "status". */
    void SetLibraryInfo(const SLibraryInfo* library);

    const SString& GetName() const { return m_LibraryInfo.GetLibraryName(); }
    const SString& GetDescriptionText() const { return m_LibraryInfo.GetDescription(); }
    SString GetOnlineStatus() const { return m_LibraryInfo.IsOnlineString(); }
    bool IsRemovable() const { return m_LibraryInfo.GetLibraryID() > 0; }
    bool IsValid() const { return m_LibraryInfo.GetLibraryID() != 0; }

private:
    SLibraryInfo m_LibraryInfo;
};
