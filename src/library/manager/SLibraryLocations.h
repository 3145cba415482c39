#pragma once

#include <functional>
#include <set>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/SString.h"
#include "foundation/types/SResult.h"
#include "library/records/SLocationInfo.h"

class SLibSQLDatabase;
class SVolume;

/**
 * The library manager's locations: which one is the default and where its sub-folders are,
 * listing locations and their sub-folders, adding and removing them, checking their online and
 * writable state at start-up, keeping the support files of shared locations in step with the
 * local support folders, and bringing the user's data in from earlier product versions.
 *
 * It works on its manager's database connection; messages are shown only when the run mode
 * allows message boxes.
 */
class SLibraryLocations
{
public:
    /** Which user-data file of an earlier product version to migrate. */
    enum eMigrationType
    {
        eMigrationQVR3 = 0, ///< "UserData.SXL"
        eMigrationQVR4 = 1  ///< "UserData4.sxl"
    };

    /** Bits of GetSupportSubFolders' filter: each drops the locations that have the property. */
    enum eSupportProperties
    {
        eSupportAll = 0,
        eSupportDropOnline = 1,
        eSupportDropOffline = 2,
        eSupportDropWritable = 4,
        eSupportDropNotWritable = 8
    };

    /**
     * @param database     the manager's connection, which outlives this object
     * @param setFavorite  the manager's favourite write, which also updates the cue's row in the list
     */
    SLibraryLocations(const SLibSQLDatabase& database, std::function<bool(long cueId, bool favourite)> setFavorite);

    /** The default location; the built-in one (with the common folder) when it is unusable. */
    SLocationInfo GetDefaultLocation() const;
    /** The default location's folder; `oldStyle` receives its old-style flag. */
    SFileSpec GetDefaultFolder(bool* oldStyle = nullptr) const;
    /** The folder of one kind for the default location; `inLocation` tells whether it lies in that location. */
    SFileSpec GetDefaultSubFolder(eFolderLocation kind, bool* inLocation = nullptr) const;
    /** The default location is not old-style. */
    bool IsDefaultFolderShared() const;
    /** The new-style locations but the built-in one (online ones when asked); their number. */
    long GetSharedLocations(bool onlineOnly, std::vector<SLocationInfo>& locations) const;
    /** Every location (online ones when asked), the built-in one with the common folder; their number. */
    long GetSupportLocations(bool onlineOnly, std::vector<SLocationInfo>& locations) const;
    /** The folders of one kind of every location that passes the filter; their number. */
    long GetSupportSubFolders(eFolderLocation kind, eSupportProperties filter, std::vector<SFileSpec>& folders) const;
    /** Appends one folder of the kind per location that has one. */
    void ConvertLocationsToSubFolders(eFolderLocation kind, const std::vector<SLocationInfo>& locations,
                                      std::vector<SFileSpec>& folders) const;
    /** False for an empty path or a failed lookup; else true unless that path's location is old-style. */
    bool IsSharedFolder(const SFileSpec& folder) const;
    /** The folder exists with the "Encoding", "Libraries" and "Sound Files" sub-folders. */
    bool IsSharedStructurePresent(const SFileSpec& folder) const;
    /** Not shared: the folder is writable; shared: its location is marked writable. */
    bool IsSharedFolderWritable(const SFileSpec& folder, bool shared) const;
    bool IsAcceptableAsDefaultFolder(const SFileSpec& folder, bool shared) const;
    /** A location other than the built-in one has that reference name, ignoring case. */
    bool IsSubNamePresent(const SString& name) const;
    bool CanAddFolder(const SFileSpec& folder, bool oldStyle) const;
    /** Whether the volume carries a library (a library with an id other than 0): no location can lie on it. */
    bool IsLibraryVolume(const SVolume& volume) const;
    /** Adds a location; an existing one for the folder counts as added. */
    bool AddSupportFolder(const SFileSpec& folder, bool oldStyle, bool readOnly, const SRunModeInfo* runMode,
                          SResult* result) const;
    /** Adds a new-style location. */
    bool AddSupportFolder(const SFileSpec& folder, bool readOnly, const SRunModeInfo* runMode,
                          SResult* result) const;
    /** Removes a location but the standard one and the default one. */
    bool RemoveLocation(const SLocationInfo& location, const SRunModeInfo* runMode, SResult* result) const;
    /** Makes a location the default (0 stands for the built-in one); a read-only one is refused. */
    bool SetDefaultLocation(SLocationInfo& location) const;
    /**
     * Checks every location's online and writable state; true when a location was removed. A
     * missing read-only location is removed; for any other the user is asked to mount it.
     */
    bool UpdateAllLocationsStatuses(const SRunModeInfo* runMode, SResult* result) const;
    /** Synchronises one support-file type of every online shared location with the local folder. */
    int SynchronizeAllSupportOfType(const SString& type, eFolderLocation kind, const SRunModeInfo* runMode,
                                    SResult* result) const;
    /** 1 when a newer shared file came in, 0 when none did, -1 when the location cannot be synchronised. */
    int SynchronizeSharedWithLocal(const SLocationInfo& location, eFolderLocation kind, SString type,
                                   const SRunModeInfo* runMode, SResult* result) const;
    /** Copies the newer of each named file both ways; the number copied into the local folder. */
    long SynchronizeFilesWithinFolders(const std::set<SString>& names, const SFileSpec& local,
                                       const SFileSpec& shared, bool copyBack) const;
    /** Brings favourites, notes, owned libraries and folders in from an earlier version's user data. */
    bool MigrateUserData(eMigrationType type, const SRunModeInfo* runMode, SResult* result) const;
    bool MigrateUserDataFromQVR3(const SRunModeInfo* runMode, SResult* result) const;
    bool MigrateUserDataFromQVR4(const SRunModeInfo* runMode, SResult* result) const;

private:
    const SLibSQLDatabase& m_Database;
    std::function<bool(long cueId, bool favourite)> m_SetFavorite;
};
