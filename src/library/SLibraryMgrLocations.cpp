// Library locations: the default one, the list of all of them, and the support folders they share.
#include "library/SLibraryMgr.h"

#include <sqlite3.h>

namespace {

/** The built-in location: id 1, the common folder, online and writable. */
SLocationInfo BuiltInLocation()
{
    SLocationInfo location;
    location.SetLocationID(1);
    location.SetFolder(SLocation::Get()->GetCommonFolder());
    location.SetOnline(true);
    location.SetWritable(true);
    return location;
}

} // namespace

// Tries the stored default first and falls back to location 1 when there is none or its folder is
// missing or not writable. If that query fails too, the caller gets a default-constructed record.
SLocationInfo SLibraryMgr::GetDefaultLocation() const
{
    SLocationInfo location;
    const long code = m_Database.QueryLocationByDefault(location);
    if (code != SQLITE_OK || location.GetLocationID() == 0 || !location.GetFolder().Exists() ||
        !location.GetFolder().IsWritable())
    {
        // Drops whatever the first query left, so no field of the rejected location mixes with
        // those of location 1.
        location = SLocationInfo();
        if (m_Database.QueryLocationById(location, 1) != SQLITE_OK)
            return SLocationInfo();
    }
    // Location 1 follows the current common folder, whatever path its row holds.
    if (location.GetLocationID() == 1)
        location.SetFolder(SLocation::Get()->GetCommonFolder());
    return location;
}

SFileSpec SLibraryMgr::GetDefaultFolder(bool* oldStyle) const
{
    const SLocationInfo location = GetDefaultLocation();
    if (oldStyle != nullptr)
        *oldStyle = location.GetLocationID() > 1 && location.IsOldStyle();
    // IDs below 1 get the common folder too, the same as location 1.
    if (location.GetLocationID() <= 1)
        return SLocation::Get()->GetCommonFolder();
    return location.GetFolder();
}

long SLibraryMgr::GetSupportLocations(bool onlineOnly, std::vector<SLocationInfo>& locations) const
{
    locations.clear();
    // Without an open database callers still get one location to work with, whereas a failed query
    // below gives an empty list.
    if (!m_Database.IsOpen())
    {
        locations.push_back(BuiltInLocation());
        return 1;
    }
    const long code = onlineOnly ? m_Database.QueryLocationOnline(locations) : m_Database.QueryLocations(locations);
    if (code != SQLITE_OK)
    {
        // Rows read before the failure are dropped, so the list agrees with the returned 0.
        locations.clear();
        return 0;
    }
    for (SLocationInfo& location : locations)
        if (location.GetLocationID() == 1)
            location.SetFolder(SLocation::Get()->GetCommonFolder());
    return static_cast<long>(locations.size());
}

int SLibraryMgr::SynchronizeAllSupportOfType(const SString&, eFolderLocation, const SRunModeInfo*, SResult*) const
{
    // Temporary: shared locations are not synchronised yet.
    return 0;
}
