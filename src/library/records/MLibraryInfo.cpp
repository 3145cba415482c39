/*
 * Replaces the whole library record within one announcement of its four keys.
 */
#include "library/records/MLibraryInfo.h"

void MLibraryInfo::SetLibraryInfo(const SLibraryInfo* library)
{
    Announce({"valid", "libraryInfo", "name", "status"},
             [&] { m_LibraryInfo = library != nullptr ? *library : SLibraryInfo(); });
}
