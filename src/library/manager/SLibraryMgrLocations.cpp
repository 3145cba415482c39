// Library locations: the default one, listing, adding and removing them, and their state at start-up.
#include "library/manager/SLibraryMgr.h"

#include <sqlite3.h>

#include "foundation/volumes/SVolume.h"
#include "library/dialogs/SRequestSupportFolderDlg.h"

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

void SetResult(SResult* result, long code)
{
    // Callers may pass null when they do not want the code.
    if (result != nullptr)
        result->m_lErrorCode = code;
}

/** The last component of a folder's path, without an extension of 1 to 4 characters. */
SString FolderNameOf(const SFileSpec& folder)
{
    SString path = folder.GetPath();
    // Trailing slashes go first, otherwise the last component would be empty; the length test
    // leaves the root "/" alone.
    while (path.Length() > 1 && path.GetCharAtIndex(path.Length() - 1) == u'/')
        path = path.Left(path.Length() - 1);
    const long slash = path.ReverseFind(u'/');
    SString name = slash >= 0 ? path.Middle(static_cast<unsigned long>(slash + 1), 0) : path;
    const long point = name.ReverseFind(u'.');
    const long extension = point >= 0 ? static_cast<long>(name.Length()) - point - 1 : 0;
    // "Sounds.lib" has length 10 and its point at 6, so the extension counts 3 characters and the
    // name becomes "Sounds". "My.Collection" keeps its 10-character ending, and ".cache" stays
    // whole because its point is at 0.
    if (point > 0 && extension >= 1 && extension <= 4)
        name = name.Left(static_cast<unsigned long>(point));
    return name;
}

} // namespace

// Gives the location that can be used now, not simply the stored choice: if that folder is missing
// or not writable, location 1 stands in. The check is made on every call, so the answer can change
// as volumes come and go.
SLocationInfo SLibraryMgr::GetDefaultLocation() const
{
    SLocationInfo location;
    const long code = m_Database.QueryLocationByDefault(location);
    if (code != SQLITE_OK || location.GetLocationID() == 0 || !location.GetFolder().Exists() ||
        !location.GetFolder().IsWritable())
    {
        location = SLocationInfo();
        // If even location 1 cannot be read, the result is a blank record with ID 0. Callers treat
        // IDs up to 1 alike, as the common folder.
        if (m_Database.QueryLocationById(location, 1) != SQLITE_OK)
            return SLocationInfo();
    }
    // The common folder's path is taken from the system each time, whatever path the database
    // holds for it.
    if (location.GetLocationID() == 1)
        location.SetFolder(SLocation::Get()->GetCommonFolder());
    return location;
}

SFileSpec SLibraryMgr::GetDefaultFolder(bool* oldStyle) const
{
    const SLocationInfo location = GetDefaultLocation();
    // Set only for an added location; the built-in one is reported as not old-style.
    if (oldStyle != nullptr)
        *oldStyle = location.GetLocationID() > 1 && location.IsOldStyle();
    if (location.GetLocationID() <= 1)
        return SLocation::Get()->GetCommonFolder();
    return location.GetFolder();
}

// Old-style locations are a bare sound folder, while others hold a sub-folder for each kind.
// inLocation becomes true only in the second case, so it stays false for an old-style location
// even when its own folder is returned.
SFileSpec SLibraryMgr::GetDefaultSubFolder(eFolderLocation kind, bool* inLocation) const
{
    if (inLocation != nullptr)
        *inLocation = false;
    const SLocationInfo location = GetDefaultLocation();
    if (location.GetLocationID() <= 1)
        return SLocation::Get()->GetFolder(kind);
    // An old-style location can serve only sound files; other kinds come from the common folder.
    if (location.IsOldStyle())
        return kind == eSoundFilesFolder ? location.GetFolder() : SLocation::Get()->GetFolder(kind);
    if (inLocation != nullptr)
        *inLocation = true;
    return SLocation::Get()->GetFolder(location.GetFolder(), kind);
}

bool SLibraryMgr::IsDefaultFolderShared() const
{
    return !GetDefaultLocation().IsOldStyle();
}

// Lists the locations that are not old-style, leaving out the built-in one. A failed query gives
// an empty list and 0, the same as having none.
long SLibraryMgr::GetSharedLocations(bool onlineOnly, std::vector<SLocationInfo>& locations) const
{
    const long code = onlineOnly ? m_Database.QueryLocationByOldStyleOnline(locations, false)
                                 : m_Database.QueryLocationByOldStyle(locations, false);
    if (code != SQLITE_OK)
    {
        locations.clear();
        return 0;
    }
    std::erase_if(locations, [](const SLocationInfo& location) { return location.GetLocationID() <= 1; });
    return static_cast<long>(locations.size());
}

long SLibraryMgr::GetSupportLocations(bool onlineOnly, std::vector<SLocationInfo>& locations) const
{
    locations.clear();
    // Without an open database the built-in location is still offered, so callers have one folder
    // to work with. A query that fails on an open database gives none.
    if (!m_Database.IsOpen())
    {
        locations.push_back(BuiltInLocation());
        return 1;
    }
    const long code = onlineOnly ? m_Database.QueryLocationOnline(locations) : m_Database.QueryLocations(locations);
    if (code != SQLITE_OK)
    {
        locations.clear();
        return 0;
    }
    for (SLocationInfo& location : locations)
        if (location.GetLocationID() == 1)
        {
            // Its stored flags stand: the folder itself is always the common folder.
            const bool online = location.IsOnline();
            // Both flags are read before SetFolder and put back after it, so they hold even if
            // setting the folder changes them.
            const bool writable = location.IsWritable();
            location.SetFolder(SLocation::Get()->GetCommonFolder());
            location.SetOnline(online);
            location.SetWritable(writable);
        }
    return static_cast<long>(locations.size());
}

// The filter's bits name what to leave out, and one match is enough: eSupportDropOffline with
// eSupportDropNotWritable keeps the locations that are both online and writable.
long SLibraryMgr::GetSupportSubFolders(eFolderLocation kind, eSupportProperties filter,
                                       std::vector<SFileSpec>& folders) const
{
    folders.clear();
    std::vector<SLocationInfo> locations;
    // Offline locations are requested too, as the filter alone decides whether they stay.
    GetSupportLocations(false, locations);
    std::erase_if(locations, [filter](const SLocationInfo& location) {
        return ((filter & eSupportDropOnline) && location.IsOnline()) ||
               ((filter & eSupportDropOffline) && !location.IsOnline()) ||
               ((filter & eSupportDropWritable) && location.IsWritable()) ||
               ((filter & eSupportDropNotWritable) && !location.IsWritable());
    });
    ConvertLocationsToSubFolders(kind, locations, folders);
    return static_cast<long>(folders.size());
}

// Appends to folders without clearing it. An old-style location adds an entry only for sound
// files, so there can be fewer folders than locations and their indexes need not match.
void SLibraryMgr::ConvertLocationsToSubFolders(eFolderLocation kind, const std::vector<SLocationInfo>& locations,
                                               std::vector<SFileSpec>& folders) const
{
    for (const SLocationInfo& location : locations)
    {
        if (location.GetLocationID() == 1)
            folders.push_back(SLocation::Get()->GetFolder(kind));
        else if (!location.IsOldStyle())
            folders.push_back(SLocation::Get()->GetFolderNoCreate(location.GetFolder(), kind));
        else if (kind == eSoundFilesFolder)
            folders.push_back(location.GetFolder());
    }
}

// Only a location recorded as old-style makes this false once the query succeeds. A folder the
// database does not know also gives true, so the answer does not prove that it is registered.
bool SLibraryMgr::IsSharedFolder(const SFileSpec& folder) const
{
    if (folder.GetPath().IsEmpty())
        return false;
    SLocationInfo location;
    if (m_Database.QueryLocationByPath(location, folder.GetPath()) != SQLITE_OK)
        return false;
    return !(location.GetLocationID() != 0 && location.IsOldStyle());
}

// All three sub-folders must be there; one missing is enough for false. They are looked up with
// GetFolderNoCreate.
bool SLibraryMgr::IsSharedStructurePresent(const SFileSpec& folder) const
{
    if (!folder.Exists() || !folder.IsFolder())
        return false;
    for (const eFolderLocation kind : {eEncodingFolder, eLibrariesFolder, eSoundFilesFolder})
    {
        const SFileSpec sub = SLocation::Get()->GetFolderNoCreate(folder, kind);
        if (!sub.IsValid() || !sub.Exists())
            return false;
    }
    return true;
}

// For a shared folder the flag stored in the database answers, as last written by
// UpdateAllLocationsStatuses, and an unregistered folder counts as not writable. Otherwise the
// folder itself is asked.
bool SLibraryMgr::IsSharedFolderWritable(const SFileSpec& folder, bool shared) const
{
    if (!shared)
        return folder.IsWritable();
    SLocationInfo location;
    if (m_Database.QueryLocationByPath(location, folder.GetPath()) != SQLITE_OK || location.GetLocationID() == 0)
        return false;
    return location.IsWritable();
}

// The common folder is accepted without a look at the database. Any other folder must be
// registered, not marked read-only, and writable.
bool SLibraryMgr::IsAcceptableAsDefaultFolder(const SFileSpec& folder, bool shared) const
{
    if (folder == SLocation::Get()->GetCommonFolder())
        return true;
    SLocationInfo location;
    if (m_Database.QueryLocationByPath(location, folder.GetPath()) != SQLITE_OK || location.GetLocationID() == 0)
        return false;
    return !location.IsReadOnly() && IsSharedFolderWritable(folder, shared);
}

// The built-in location's name does not count as taken. A failed query also gives false, which
// ends the search for a free name in AddSupportFolder.
bool SLibraryMgr::IsSubNamePresent(const SString& name) const
{
    SLocationInfo location;
    return m_Database.QueryLocationByRefName(location, name) == SQLITE_OK && location.GetLocationID() > 1;
}

// The common folder cannot be added, nor its sound folder as an old-style location, since the
// built-in location covers them.
bool SLibraryMgr::CanAddFolder(const SFileSpec& folder, bool oldStyle) const
{
    if (oldStyle ? folder == SLocation::Get()->GetFolder(eSoundFilesFolder)
                 : folder == SLocation::Get()->GetCommonFolder())
        return false;
    if (folder.GetPath().IsEmpty())
        return false;
    SLocationInfo location;
    // Only a failed query refuses the folder here. One that is already registered passes;
    // AddSupportFolder has handled that case before calling.
    if (m_Database.QueryLocationByPath(location, folder.GetPath()) != SQLITE_OK)
        return false;
    // These tests need the folder at hand, so one that does not exist is let through. An old-style
    // folder that is not writable passes only with the shared structure inside, and network
    // volumes are refused.
    if (oldStyle && folder.Exists())
    {
        if (!folder.IsWritable() && !IsSharedStructurePresent(folder))
            return false;
        if (SVolume(folder).IsNetwork())
            return false;
    }
    return true;
}

// Registers a folder under a unique name. Refusals show a message and set code 4 for a library
// volume or 5 for a folder that cannot be added; on success result is not touched.
bool SLibraryMgr::AddSupportFolder(const SFileSpec& folder, bool oldStyle, bool readOnly,
                                   const SRunModeInfo* runMode, SResult* result) const
{
    const SVolume volume(folder);
    if (volume.IsValid() && IsLibraryVolume(volume))
    {
        ShowMessage("SM_CANT_BE_CDROM_PATH", folder.GetPath(), SString(), runMode);
        SetResult(result, 4);
        return false;
    }
    // A folder already registered counts as success and keeps its stored settings, even if
    // oldStyle or readOnly differ in this call.
    std::vector<SLocationInfo> locations;
    m_Database.QueryLocations(locations);
    for (const SLocationInfo& location : locations)
        if (location.GetLocationID() > 1 && location.GetFolder() == folder)
            return true;

    SLocationInfo location;
    location.SetFolder(folder);
    location.SetOldStyle(oldStyle);
    location.SetReadOnly(readOnly);
    // The name comes from the volume, else from the folder's last component, else it is
    // "SubFolder".
    SString name = volume.IsValid() ? volume.GetName() : SString();
    if (name.IsEmpty())
        name = FolderNameOf(folder);
    if (name.IsEmpty())
        name = u"SubFolder";
    SString unique = name;
    // With "Audio" and "Audio_1" taken, the loop stops at "Audio_2".
    for (long counter = 1; IsSubNamePresent(unique); ++counter)
        unique = name + SString(u"_") + SString(counter);
    location.SetRefName(unique);

    // The order matters: AddLocation writes to the database, so it runs only after CanAddFolder
    // has agreed.
    if (!CanAddFolder(folder, oldStyle) || m_Database.AddLocation(location) != SQLITE_OK)
    {
        ShowMessage("SM_CANT_ADD_SHARED_FOLDER", folder.GetPath(), SString(), runMode);
        SetResult(result, 5);
        return false;
    }
    return true;
}

bool SLibraryMgr::AddSupportFolder(const SFileSpec& folder, bool readOnly, const SRunModeInfo* runMode,
                                   SResult* result) const
{
    return AddSupportFolder(folder, false, readOnly, runMode, result);
}

// Removes the database's entry and does not touch the folder's files. Refusals show a message and
// set code 8 or 9, while a database failure gives false alone.
bool SLibraryMgr::RemoveLocation(const SLocationInfo& location, const SRunModeInfo* runMode, SResult* result) const
{
    // The built-in location holds the common folder's sound files: it is never removed either.
    if (location.GetLocationID() <= 1 || location.GetFolder() == SLocation::Get()->GetFolder(eSoundFilesFolder))
    {
        ShowMessage("LIBMGR_CANNOT_REMOVE_COMMON_SOUND_FOLDER", SString(), SString(), runMode);
        SetResult(result, 8);
        return false;
    }
    // Compared with the default in effect: while the stored default is offline, GetDefaultLocation
    // gives location 1, and the offline one can be removed.
    if (location.GetLocationID() == GetDefaultLocation().GetLocationID())
    {
        ShowMessage("LIBMGR_CANNOT_REMOVE_TARGET_SOUND_FOLDER", SString(), SString(), runMode);
        SetResult(result, 9);
        return false;
    }
    return m_Database.RemoveLocation(location.GetLocationID()) == SQLITE_OK;
}

// A blank record stands for the built-in location, so its ID is changed to 1 in the caller's
// object too. A read-only location is refused, as new files are written to the default one.
bool SLibraryMgr::SetDefaultLocation(SLocationInfo& location) const
{
    if (location.GetLocationID() == 0)
        location.SetLocationID(1);
    if (location.IsReadOnly())
        return false;
    return m_Database.SetDefaultLocation(location.GetLocationID()) == SQLITE_OK;
}

// Compares each added location with its folder and stores what changed. The result tells only
// whether a location was removed, not whether a status was updated.
bool SLibraryMgr::UpdateAllLocationsStatuses(const SRunModeInfo* runMode, SResult*) const
{
    std::vector<SLocationInfo> locations;
    // The loop runs over a copy of the list, so removing rows from the database does not disturb
    // it.
    m_Database.QueryLocations(locations);
    bool removed = false;
    for (SLocationInfo& location : locations)
    {
        if (location.GetLocationID() <= 1)
            continue;
        const SFileSpec& folder = location.GetFolder();
        bool exists = folder.IsValid() && folder.Exists();
        if (!exists)
        {
            // A missing read-only location is dropped without asking; one that is not read-only
            // stays registered and is marked offline.
            if (location.IsReadOnly())
            {
                m_Database.RemoveLocation(location.GetLocationID());
                removed = true;
                continue;
            }
            if (SRunModeInfo::AllowsMessages(runMode))
            {
                // The user mounts the folder (or not) and dismisses the request; then it is looked for again.
                SRequestSupportFolderDlg request(nullptr);
                request.SetFolder(folder);
                request.Show(nullptr, nullptr);
                exists = folder.IsValid() && folder.Exists();
            }
        }
        // A missing folder is never recorded as writable, and the database is written only when
        // one of the two flags differs.
        const bool writable = exists && folder.IsWritable();
        if (exists != location.IsOnline() || writable != location.IsWritable())
        {
            location.SetOnline(exists);
            location.SetWritable(writable);
            m_Database.UpdateLocation(location);
        }
    }
    return removed;
}
