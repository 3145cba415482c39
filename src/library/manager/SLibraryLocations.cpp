// Library locations: the default one, listing, adding and removing them, their state at
// start-up, keeping the support files of shared locations in step with the local support
// folders, and bringing the user's data in from the user-data files of the two earlier
// product versions.
#include "library/manager/SLibraryLocations.h"

#include <sqlite3.h>

#include "foundation/files/SFileOps.h"
#include "foundation/files/SFolder.h"
#include "foundation/volumes/SVolume.h"
#include "foundation/xml/SXMLBase.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/database/SFileVersioner.h"
#include "library/database/SLibSQLDatabase.h"
#include "library/dialogs/SRequestSupportFolderDlg.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "library/records/SLibraryInfo.h"
namespace {

/** The built-in location: id 1, the common folder, online and writable. */
SLocationInfo LibraryLocationsBuiltIn()
{
    SLocationInfo location;
    location.SetLocationID(1);
    location.SetFolder(SLocation::Get()->GetCommonFolder());
    location.SetOnline(true);
    location.SetWritable(true);
    return location;
}

// Accepts a null result, so callers may leave it out and the failure paths need no check of their
// own.
void LibraryLocationsSetResult(SResult* result, long code)
{
    if (result != nullptr)
        result->m_lErrorCode = code;
}

/** The last component of a folder's path, without an extension of 1 to 4 characters. */
SString LibraryLocationsFolderName(const SFileSpec& folder)
{
    SString path = folder.GetPath();
    // Stopping at length 1 keeps the root path "/" from being stripped to nothing.
    while (path.Length() > 1 && path.GetCharAtIndex(path.Length() - 1) == u'/')
        path = path.Left(path.Length() - 1);
    const long slash = path.ReverseFind(u'/');
    SString name = slash >= 0 ? path.Middle(static_cast<unsigned long>(slash + 1), 0) : path;
    const long point = name.ReverseFind(u'.');
    const long extension = point >= 0 ? static_cast<long>(name.Length()) - point - 1 : 0;
    // "/mnt/Audio.lib/" first loses its last slash, then yields "Audio.lib"; the point is at 5 and
    // 3 characters follow it, so "Audio" remains. "Sounds.backup" stays whole because 6 characters
    // follow the point, and ".abc" stays whole because its point is at 0.
    if (point > 0 && extension >= 1 && extension <= 4)
        name = name.Left(static_cast<unsigned long>(point));
    return name;
}


/** The files directly in a folder, of one extension when it is not empty. */
std::vector<SFileSpec> LibraryLocationsFilesOf(const SFileSpec& folder, const SString& type)
{
    std::vector<SFileSpec> files;
    SFolder(folder).GetFiles(files, false);
    if (!type.IsEmpty())
        SFileSpecExtensionFilter({type}).Filter(files);
    return files;
}

SFileSpec LibraryLocationsFileIn(const SFileSpec& folder, const SString& name)
{
    SFileSpec file = folder;
    file.AppendToPath(name, false);
    return file;
}


// Accepts "true" and "yes" in any letter case, and "1"; other text counts as false.
bool LibraryLocationsIsTrueText(const SString& text)
{
    return text.CompareIgnoreCase(SString(u"true")) == 0 || text.CompareIgnoreCase(SString(u"yes")) == 0 ||
           text == SString(u"1");
}

} // namespace

// The callback receives a cue's id and the wanted favourite state. MigrateUserData calls it
// without testing it, so an empty function must not be passed to an object that will migrate.
SLibraryLocations::SLibraryLocations(const SLibSQLDatabase& database, std::function<bool(long, bool)> setFavorite)
    : m_Database(database), m_SetFavorite(std::move(setFavorite))
{
}

// Matches by volume name alone. A query can succeed without finding a row, which leaves the id at
// 0, so both the code and the id are tested.
bool SLibraryLocations::IsLibraryVolume(const SVolume& volume) const
{
    SLibraryInfo library;
    return m_Database.QueryLibByVolumeName(library, volume.GetName()) == SQLITE_OK && library.GetLibraryID() != 0;
}

// Gives the location in effect, which may differ from the recorded default. When the recorded one
// is missing, or its folder does not exist or is not writable, location 1 stands in. The database
// is not changed, so a default on an unplugged drive takes effect again once the drive is back. If
// location 1 cannot be read either, an empty record is returned; callers therefore treat ids of 1
// and below alike, as the common folder.
SLocationInfo SLibraryLocations::GetDefaultLocation() const
{
    SLocationInfo location;
    const long code = m_Database.QueryLocationByDefault(location);
    if (code != SQLITE_OK || location.GetLocationID() == 0 || !location.GetFolder().Exists() ||
        !location.GetFolder().IsWritable())
    {
        // Cleared first so that nothing of the rejected default is left in the fallback record.
        location = SLocationInfo();
        if (m_Database.QueryLocationById(location, 1) != SQLITE_OK)
            return SLocationInfo();
    }
    // The path stored for location 1 is not relied on; the common folder is asked for afresh.
    if (location.GetLocationID() == 1)
        location.SetFolder(SLocation::Get()->GetCommonFolder());
    return location;
}

SFileSpec SLibraryLocations::GetDefaultFolder(bool* oldStyle) const
{
    const SLocationInfo location = GetDefaultLocation();
    // The built-in location is reported as not old-style, whatever its record says.
    if (oldStyle != nullptr)
        *oldStyle = location.GetLocationID() > 1 && location.IsOldStyle();
    if (location.GetLocationID() <= 1)
        return SLocation::Get()->GetCommonFolder();
    return location.GetFolder();
}

// Chooses among three cases: the built-in location uses the local folders, an old-style location
// replaces just the sound files folder, and a shared location holds each kind below its own
// folder. inLocation becomes true in the third case alone, so an old-style sound files folder
// still reports false.
SFileSpec SLibraryLocations::GetDefaultSubFolder(eFolderLocation kind, bool* inLocation) const
{
    if (inLocation != nullptr)
        *inLocation = false;
    const SLocationInfo location = GetDefaultLocation();
    if (location.GetLocationID() <= 1)
        return SLocation::Get()->GetFolder(kind);
    // An old-style location has no subfolders for other kinds: its folder is itself the sound
    // files folder, and the rest stay local.
    if (location.IsOldStyle())
        return kind == eSoundFilesFolder ? location.GetFolder() : SLocation::Get()->GetFolder(kind);
    if (inLocation != nullptr)
        *inLocation = true;
    return SLocation::Get()->GetFolder(location.GetFolder(), kind);
}

bool SLibraryLocations::IsDefaultFolderShared() const
{
    // Judges the location in effect, so an old-style default whose folder is gone is answered for
    // by location 1.
    return !GetDefaultLocation().IsOldStyle();
}

// Lists the locations that are not old-style, without the built-in one. A failed query gives an
// empty list and 0, which a caller cannot tell from having no shared locations.
long SLibraryLocations::GetSharedLocations(bool onlineOnly, std::vector<SLocationInfo>& locations) const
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

long SLibraryLocations::GetSupportLocations(bool onlineOnly, std::vector<SLocationInfo>& locations) const
{
    locations.clear();
    // With no open database the built-in location is still offered, so local support files can be
    // found before or without a library database.
    if (!m_Database.IsOpen())
    {
        locations.push_back(LibraryLocationsBuiltIn());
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
            const bool writable = location.IsWritable();
            // The flags are read before SetFolder and written back after it, so the stored values
            // survive whatever SetFolder does to them.
            location.SetFolder(SLocation::Get()->GetCommonFolder());
            location.SetOnline(online);
            location.SetWritable(writable);
        }
    return static_cast<long>(locations.size());
}

// The filter names what to drop, and one matching bit is enough. With eSupportDropOffline and
// eSupportDropNotWritable together, a location has to be online and writable to stay; combining
// eSupportDropOnline with eSupportDropOffline leaves nothing. Offline locations are fetched too,
// because the filter decides about them.
long SLibraryLocations::GetSupportSubFolders(eFolderLocation kind, eSupportProperties filter,
                                             std::vector<SFileSpec>& folders) const
{
    folders.clear();
    std::vector<SLocationInfo> locations;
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

// Appends in the order of the locations and does not clear the list first. Old-style locations add
// nothing unless sound files are asked for, so the result can be shorter than the input and the
// two must not be matched by index.
void SLibraryLocations::ConvertLocationsToSubFolders(eFolderLocation kind, const std::vector<SLocationInfo>& locations,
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

bool SLibraryLocations::IsSharedFolder(const SFileSpec& folder) const
{
    if (folder.GetPath().IsEmpty())
        return false;
    SLocationInfo location;
    if (m_Database.QueryLocationByPath(location, folder.GetPath()) != SQLITE_OK)
        return false;
    // A path without a recorded location has id 0 and counts as shared; the answer is false for a
    // recorded old-style location, an empty path or a failed query.
    return !(location.GetLocationID() != 0 && location.IsOldStyle());
}

// Requires the encoding, libraries and sound files subfolders together; one missing subfolder is
// enough for false.
bool SLibraryLocations::IsSharedStructurePresent(const SFileSpec& folder) const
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

// For a shared folder the answer comes from the recorded flag, not from the disk, so it is as
// fresh as the last UpdateAllLocationsStatuses. An unrecorded shared folder counts as not
// writable.
bool SLibraryLocations::IsSharedFolderWritable(const SFileSpec& folder, bool shared) const
{
    if (!shared)
        return folder.IsWritable();
    SLocationInfo location;
    if (m_Database.QueryLocationByPath(location, folder.GetPath()) != SQLITE_OK || location.GetLocationID() == 0)
        return false;
    return location.IsWritable();
}

// The common folder is accepted without a lookup. Another folder must be recorded, must not be
// marked read-only and must be writable; the mark and the writable state are separate, so both are
// checked.
bool SLibraryLocations::IsAcceptableAsDefaultFolder(const SFileSpec& folder, bool shared) const
{
    if (folder == SLocation::Get()->GetCommonFolder())
        return true;
    SLocationInfo location;
    if (m_Database.QueryLocationByPath(location, folder.GetPath()) != SQLITE_OK || location.GetLocationID() == 0)
        return false;
    return !location.IsReadOnly() && IsSharedFolderWritable(folder, shared);
}

bool SLibraryLocations::IsSubNamePresent(const SString& name) const
{
    SLocationInfo location;
    // Location 1 does not reserve its name, and a failed query also reads as a free name.
    return m_Database.QueryLocationByRefName(location, name) == SQLITE_OK && location.GetLocationID() > 1;
}

bool SLibraryLocations::CanAddFolder(const SFileSpec& folder, bool oldStyle) const
{
    // Each style has its own built-in folder to refuse: the local sound files folder for old-style
    // additions, the common folder for shared ones.
    if (oldStyle ? folder == SLocation::Get()->GetFolder(eSoundFilesFolder)
                 : folder == SLocation::Get()->GetCommonFolder())
        return false;
    if (folder.GetPath().IsEmpty())
        return false;
    SLocationInfo location;
    // Just a failing query refuses here. A path that is already recorded passes, since
    // AddSupportFolder deals with duplicates before it calls this.
    if (m_Database.QueryLocationByPath(location, folder.GetPath()) != SQLITE_OK)
        return false;
    // These tests need a real folder, so an old-style path that does not exist yet skips them.
    if (oldStyle && folder.Exists())
    {
        // A folder that cannot be written to is still accepted when it already holds the shared
        // subfolders.
        if (!folder.IsWritable() && !IsSharedStructurePresent(folder))
            return false;
        if (SVolume(folder).IsNetwork())
            return false;
    }
    return true;
}

// Refuses library volumes, accepts folders that are already recorded, and otherwise finds a free
// name and adds the record. A refusal shows a message and stores a code, 4 for a library volume
// and 5 when the folder cannot be added; on success the result is left untouched.
bool SLibraryLocations::AddSupportFolder(const SFileSpec& folder, bool oldStyle, bool readOnly,
                                         const SRunModeInfo* runMode, SResult* result) const
{
    const SVolume volume(folder);
    if (volume.IsValid() && IsLibraryVolume(volume))
    {
        SLibraryMgr::ShowMessage("SM_CANT_BE_CDROM_PATH", folder.GetPath(), SString(), runMode);
        LibraryLocationsSetResult(result, 4);
        return false;
    }
    std::vector<SLocationInfo> locations;
    m_Database.QueryLocations(locations);
    // A folder that is already recorded counts as success and keeps its stored settings, even when
    // oldStyle or readOnly differ from this call's. Location 1 is left out of the comparison.
    for (const SLocationInfo& location : locations)
        if (location.GetLocationID() > 1 && location.GetFolder() == folder)
            return true;

    SLocationInfo location;
    location.SetFolder(folder);
    location.SetOldStyle(oldStyle);
    location.SetReadOnly(readOnly);
    // The name comes from the volume, then from the folder's last path component, then from a
    // fixed word, so the reference name is not empty.
    SString name = volume.IsValid() ? volume.GetName() : SString();
    if (name.IsEmpty())
        name = LibraryLocationsFolderName(folder);
    if (name.IsEmpty())
        name = u"SubFolder";
    // Numbers are appended to the plain name, not to the previous attempt: if "Audio" and
    // "Audio_1" are taken, the result is "Audio_2".
    SString unique = name;
    for (long counter = 1; IsSubNamePresent(unique); ++counter)
        unique = name + SString(u"_") + SString(counter);
    location.SetRefName(unique);

    // CanAddFolder runs first, so a refused folder does not reach the database.
    if (!CanAddFolder(folder, oldStyle) || m_Database.AddLocation(location) != SQLITE_OK)
    {
        SLibraryMgr::ShowMessage("SM_CANT_ADD_SHARED_FOLDER", folder.GetPath(), SString(), runMode);
        LibraryLocationsSetResult(result, 5);
        return false;
    }
    return true;
}

bool SLibraryLocations::AddSupportFolder(const SFileSpec& folder, bool readOnly, const SRunModeInfo* runMode,
                                         SResult* result) const
{
    return AddSupportFolder(folder, false, readOnly, runMode, result);
}

bool SLibraryLocations::RemoveLocation(const SLocationInfo& location, const SRunModeInfo* runMode, SResult* result) const
{
    // The built-in location holds the common folder's sound files: it is never removed either.
    if (location.GetLocationID() <= 1 || location.GetFolder() == SLocation::Get()->GetFolder(eSoundFilesFolder))
    {
        SLibraryMgr::ShowMessage("LIBMGR_CANNOT_REMOVE_COMMON_SOUND_FOLDER", SString(), SString(), runMode);
        LibraryLocationsSetResult(result, 8);
        return false;
    }
    // The location in effect cannot be removed; another has to become the default first. Code 9
    // tells this refusal apart from the 8 used for the built-in folder.
    if (location.GetLocationID() == GetDefaultLocation().GetLocationID())
    {
        SLibraryMgr::ShowMessage("LIBMGR_CANNOT_REMOVE_TARGET_SOUND_FOLDER", SString(), SString(), runMode);
        LibraryLocationsSetResult(result, 9);
        return false;
    }
    return m_Database.RemoveLocation(location.GetLocationID()) == SQLITE_OK;
}

bool SLibraryLocations::SetDefaultLocation(SLocationInfo& location) const
{
    // An empty record stands for the built-in location. The id is written into the caller's
    // object, which keeps it after the call.
    if (location.GetLocationID() == 0)
        location.SetLocationID(1);
    if (location.IsReadOnly())
        return false;
    return m_Database.SetDefaultLocation(location.GetLocationID()) == SQLITE_OK;
}

// Brings the stored online and writable flags in line with the disk. The return value tells
// whether a location was removed, not whether a flag changed. The loop runs over a list read
// beforehand, so removing rows on the way does not disturb it.
bool SLibraryLocations::UpdateAllLocationsStatuses(const SRunModeInfo* runMode, SResult*) const
{
    std::vector<SLocationInfo> locations;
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
            // A missing read-only location is dropped without asking; other missing locations stay
            // recorded and are marked offline.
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
        // A folder that is missing is recorded as not writable too.
        const bool writable = exists && folder.IsWritable();
        // The record is written only when a flag differs, so an unchanged location costs no
        // database update.
        if (exists != location.IsOnline() || writable != location.IsWritable())
        {
            location.SetOnline(exists);
            location.SetWritable(writable);
            m_Database.UpdateLocation(location);
        }
    }
    return removed;
}

int SLibraryLocations::SynchronizeAllSupportOfType(const SString& type, eFolderLocation kind, const SRunModeInfo*,
                                                   SResult*) const
{
    std::vector<SLocationInfo> locations;
    GetSharedLocations(true, locations);
    int outcome = 0;
    for (const SLocationInfo& location : locations)
    {
        // The stored online flag may be out of date, so the folder itself is looked for again.
        if (!location.GetFolder().Exists())
            continue;
        outcome = SynchronizeSharedWithLocal(location, kind, type, nullptr, nullptr);
        // An error ends the run: locations later in the list are not synchronised in this call.
        if (outcome == -1)
            break;
    }
    return outcome;
}

// Returns 1 when files came in from the shared folder, 0 when none did, and -1 on an error. A
// location whose folder is away counts as 0, because being offline is an ordinary state, while an
// existing location without the wanted subfolder is an error. Files copied the other way do not
// show in the result.
int SLibraryLocations::SynchronizeSharedWithLocal(const SLocationInfo& location, eFolderLocation kind, SString type,
                                                  const SRunModeInfo* runMode, SResult* result) const
{
    if (!location.GetFolder().Exists())
        return 0;
    if (location.IsOldStyle())
        return -1;
    const SFileSpec shared = SLocation::Get()->GetFolderNoCreate(location.GetFolder(), kind);
    if (!shared.IsValid() || !shared.Exists())
    {
        SLibraryMgr::ShowError(-45, "SEfm", runMode);
        LibraryLocationsSetResult(result, 7);
        return -1;
    }
    const SFileSpec local = SLocation::Get()->GetFolder(kind);
    if (!local.IsValid() || !local.Exists())
    {
        SLibraryMgr::ShowError(-45, "SEfn", runMode);
        LibraryLocationsSetResult(result, 7);
        return -1;
    }
    // The working database is never synchronised: it is this computer's own.
    std::set<SString> names;
    // The set joins the names of both folders, so a file present on one side alone is compared as
    // well, and a name found on both sides is handled once.
    for (const SFileSpec& folder : {local, shared})
        for (const SFileSpec& file : LibraryLocationsFilesOf(folder, type))
            if (file.GetFileNameNoExtension().CompareIgnoreCase(ksLocalDatabaseFileName) != 0)
                names.insert(file.GetFileName());
    if (names.empty())
        return 0;
    // A read-only location can still supply newer files, but receives none.
    return SynchronizeFilesWithinFolders(names, local, shared, !location.IsReadOnly()) > 0 ? 1 : 0;
}

// Sorts the names by which side is newer, then copies each group in one operation. A positive
// comparison means the shared file is newer and comes in; a negative one means the local file goes
// back; equal versions are left alone. The return value counts incoming files.
long SLibraryLocations::SynchronizeFilesWithinFolders(const std::set<SString>& names, const SFileSpec& local,
                                                      const SFileSpec& shared, bool copyBack) const
{
    std::vector<SFileSpec> comeIn;
    std::vector<SFileSpec> goBack;
    for (const SString& name : names)
    {
        const SFileSpec sharedFile = LibraryLocationsFileIn(shared, name);
        const SFileSpec localFile = LibraryLocationsFileIn(local, name);
        const int newer = SFileVersioner::CompareVersions(sharedFile, localFile);
        if (newer > 0)
            comeIn.push_back(sharedFile);
        else if (newer < 0)
            goBack.push_back(localFile);
    }
    long copied = 0;
    // The count covers the whole group: three newer shared files give 3 when the copy reports 0,
    // and 0 when it reports an error, even if some were copied before it.
    if (!comeIn.empty() && SFileOps(comeIn).CopyNoUI(local) == 0)
        copied = static_cast<long>(comeIn.size());
    // Copying back needs both the caller's consent and a folder that is writable now. Its outcome
    // is not reported.
    if (copyBack && !goBack.empty() && shared.IsWritable())
        SFileOps(goBack).CopyNoUI(shared);
    return copied;
}

bool SLibraryLocations::MigrateUserDataFromQVR3(const SRunModeInfo* runMode, SResult* result) const
{
    return MigrateUserData(eMigrationQVR3, runMode, result);
}

bool SLibraryLocations::MigrateUserDataFromQVR4(const SRunModeInfo* runMode, SResult* result) const
{
    return MigrateUserData(eMigrationQVR4, runMode, result);
}

// Reads the chosen version's user-data file and carries over folders, owned libraries, favourites
// and notes, in that order. A missing file is success, since there is nothing to bring in; an
// unknown type or a file that does not open gives false. After that the result is true even if
// single entries could not be taken over, so it does not prove that everything arrived.
bool SLibraryLocations::MigrateUserData(eMigrationType type, const SRunModeInfo* runMode, SResult* result) const
{
    if (type != eMigrationQVR3 && type != eMigrationQVR4)
        return false;
    const bool version4 = type == eMigrationQVR4;
    SFileSpec file = SLocation::Get()->GetFolder(eLibrariesFolder);
    file.SetFileName(version4 ? SString(u"UserData4.sxl") : SString(u"UserData.SXL"));
    if (!file.Exists())
        return true;
    SXMLDatabase document(&file);
    if (!document.Open())
        return false;
    SXMLBase view(&document, xmlDocGetRootElement(document.GetDocument()));

    // Folders: locations that are not known yet are added; version 4 also knew the default one.
    std::vector<DOMNode*> nodes;
    view.Query(version4 ? SString(u"/Libraries/SharedFolders/SharedFolder") : SString(u"/Libraries/SoundFolders/SoundFolder"));
    view.GetQueryResults(nodes);
    for (DOMNode* node : nodes)
    {
        const SString path = view.GetChildNodeText(node);
        if (path.IsEmpty())
            continue;
        const SFileSpec folder(path, true);
        SLocationInfo known;
        // Folders that are already recorded are passed over, so their present settings win and
        // running the migration again does not add them twice.
        if (m_Database.QueryLocationByPath(known, folder.GetPath()) != SQLITE_OK || known.GetLocationID() != 0)
            continue;
        // Version 3 entries are all taken as old-style; version 4 entries say so in an attribute.
        const bool oldStyle = !version4 || LibraryLocationsIsTrueText(view.GetAttributeString(u"soundFileFolder", node));
        // The steps below are for a version 4 folder that was added and is marked as the default;
        // others are finished here.
        if (!AddSupportFolder(folder, oldStyle, false, runMode, result) || !version4 ||
            !LibraryLocationsIsTrueText(view.GetAttributeString(u"default", node)))
            continue;
        // AddSupportFolder does not hand back the new id, so the record is looked up by path
        // before it can be made the default.
        SLocationInfo added;
        if (m_Database.QueryLocationByPath(added, folder.GetPath()) == SQLITE_OK && added.GetLocationID() != 0 &&
            !added.IsReadOnly())
            m_Database.SetDefaultLocation(added.GetLocationID());
    }

    // Libraries the user had, in any real format.
    view.Query(u"/Libraries/Library");
    view.GetQueryResults(nodes);
    for (DOMNode* node : nodes)
    {
        const eFormatType format = StringToFormat(view.GetAttributeString(u"status", node));
        // The range test relies on the order of the enumerators: a new format placed between these
        // two would count as owned.
        if (format >= eFormat22k && format <= eFormatLocalAndLocked)
            m_Database.SetLibOwned(view.GetAttributeString(u"LibID", node).GetLongValue(), true);
    }

    // Favourites and notes; notes the cue has already are kept.
    view.Query(u"/Libraries/Library/Cue");
    view.GetQueryResults(nodes);
    for (DOMNode* node : nodes)
    {
        const long cueId = view.GetAttributeString(u"UID", node).GetLongValue();
        if (view.GetAttributeString(u"favorite", node) == SString(u"Yes"))
            m_SetFavorite(cueId, true);
        SCueInfo cue;
        // Notes need an existing cue. A query that succeeds without a row leaves no positive id,
        // so the id is tested as well as the code.
        if (cueId == -1 || m_Database.QueryCueById(cue, cueId) != SQLITE_OK || cue.GetCueID() <= 0)
            continue;
        DOMNode* notesNode = view.FindOneOf(u"UserNotes", node);
        const SString notes = notesNode != nullptr ? view.GetChildNodeText(notesNode) : SString();
        // Migrated notes fill a gap and do not overwrite, so notes written since then survive a
        // second migration.
        if (cue.GetUserNotes().IsEmpty() && !notes.IsEmpty())
            m_Database.SetUserNotes(cueId, notes);
    }
    return true;
}
