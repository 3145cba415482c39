#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/messaging/SChanges.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/system/SLocation.h"
#include "foundation/types/SResult.h"
#include "foundation/text/SString.h"
#include "library/manager/SLibraryLocations.h"
#include "library/records/SCueFile.h"
#include "library/database/SLibSQLDatabase.h"
#include "library/records/SLibraryInfo.h"
#include "library/records/SLocationInfo.h"
#include "library/records/SPurchaseInfo.h"
#include "library/search/SLibrarySearch.h"

namespace juce
{
class Component;
}

class SCueInfo;
class SCuratorSupport;
class SStringPak;
class SUICueLibrary;
class SVolume;

/**
 * The music-library service: the only way the rest of the program reads or changes the
 * catalogue.
 *
 * Each instance owns one connection to the working library database ("Local.twdb" in the
 * "Libraries" folder). The process-wide instance (Get) lives on the main thread: it checks,
 * upgrades and rebuilds the database when it opens it, keeps the user interface's cue list in
 * step through its change record (message 12 carries the change flags below), and runs the
 * background scan that records where cue files lie. The scan thread makes an instance of its
 * own whose change record announces nothing; the content updater makes one with a live record.
 *
 * Operations report failure as false or a count of 0; those that name a message show it only
 * when the run mode allows message boxes.
 */
class SLibraryMgr : public SChanges
{
public:
    /** The location or path of cues changed. */
    static constexpr unsigned long kLibChangeCuePaths = 0x00800000;
    /** Reload every cue of the user interface's list. */
    static constexpr unsigned long kLibChangeReloadAll = 0x01000000;
    /** Reload the cues whose ids the manager collected. */
    static constexpr unsigned long kLibChangeReloadCues = 0x02000000;

    /** Which user-data file of an earlier product version to migrate; the filter of GetSupportSubFolders. */
    using eMigrationType = SLibraryLocations::eMigrationType;
    using enum SLibraryLocations::eMigrationType;
    using eSupportProperties = SLibraryLocations::eSupportProperties;
    using enum SLibraryLocations::eSupportProperties;

    // Life cycle

    /** The process-wide instance, created on first use with a live change record. */
    static SLibraryMgr* Get();
    /** The process-wide instance when it exists; never creates it. */
    static SLibraryMgr* GetExisting();
    /** Deletes the process-wide instance. */
    static void Destroy();

    /** @param inert true for a thread's own instance: its change record announces nothing. Opens nothing. */
    explicit SLibraryMgr(bool inert);
    /** Stops the scan, writes back the remembered search categories that are set, closes the database. */
    ~SLibraryMgr() override;

    /**
        Reads the remembered search categories (once per process), then OpenDatabase(false).
        With `rebuild` (the second attempt of the start-up, after CleanupLibraryFiles) a missing
        master database is handled as for a rebuilt working database and the whole catalogue is
        merged again.
    */
    bool Initialize(bool rebuild = false);
    /**
     * Opens the working database. For a thread's use the file is opened as it is; otherwise
     * it is checked, repaired or upgraded, the library databases of the shared locations are
     * brought in, and the catalogue is rebuilt when needed. A failure leaves it closed.
     */
    bool OpenDatabase(bool forThread, bool rebuild = false);
    /**
        Clears the way for the start-up's second attempt to open the library database: of
        "Local.twdb" and "Master.twdb" in the Libraries folder, each that cannot be used (not a
        database, damaged by SQLite's quick check, not a file; a working database of an unknown
        structure) is moved aside as a backup ("<name>.bak", never replacing an earlier one);
        a readable one stays: the working database with the user's favourites, notes and
        ownerships, the master whatever rows it holds (a library brings its own cues). Nothing
        is ever deleted, and nothing is moved while either file is in use by another program
        or out of reach (busy, locked, no permission, disk full). True when something was
        moved aside.
    */
    bool CleanupLibraryFiles();
    /**
        The SQLite code that made the last OpenDatabase(false) fail; 0 after one that succeeded
        and when the catalogue opened but holds nothing to work with.
    */
    long GetOpenFailure() const { return m_lOpenFailure; }
    /** Whether the last OpenDatabase(false) failed because another program holds the working database. */
    bool IsInUseByAnotherProgram() const;
    /** Why the last OpenDatabase(false) failed, in words for the user ("the disk is full", …). */
    SString DescribeOpenFailure() const;
    /**
        How long each read of the start's check of the working database waits for another
        program's lock before it tries again (ten times) and gives up: 100 ms unless set. For
        tests, which shorten it.
    */
    static void SetCheckBusyTimeout(long milliseconds);
    /**
        How often a library database that another program held at the opening is looked at
        again (every second unless set); once all are free the catalogue merges them. For tests.
    */
    static void SetHeldLibraryRetryInterval(long milliseconds);
    /** The library databases left out of the catalogue because another program holds them. */
    const std::vector<SFileSpec>& GetHeldLibraries() const { return m_Database.GetHeldLibraries(); }
    /** What the main-thread database runs when it must be rebuilt without a master database (see SLibSQLDatabase). */
    void SetMissingMasterHandler(std::function<void()> handler);
    /** Brings the library databases in, rebuilds the catalogue when one is newer, restarts the scan. True. */
    bool BuildWorkingLibraryFile(juce::Component* window, const SRunModeInfo* runMode, SResult* result);
    /** (Re)starts the scan thread. */
    void UpdateAllCuePaths();

    /** This instance's connection. */
    const SLibSQLDatabase& GetDatabase() const { return m_Database; }
    SLibSQLDatabase& GetDatabase() { return m_Database; }

    // The catalogue

    /** False at once for -1; else fills the record by id. */
    bool GetCueFromID(long cueId, SCueInfo& cue) const;
    /** The cue whose main audio file has that name; false for an empty name or when none has it. */
    bool GetCueFromFileName(const SString& name, SCueInfo& cue) const;
    /** The cues of a library; -1 gives the cues bought singly. */
    bool GetCuesFromLibraryID(long libId, std::vector<SCueInfo>& cues) const;
    /** The main files of a cue (the list is emptied first). */
    bool GetFilesForCue(std::vector<SCueFilePtr>& files, long cueId) const;
    /** The layer files of a cue (the list is emptied first). */
    bool GetLayersForCue(std::vector<SCueFilePtr>& files, long cueId) const;
    /** The owned libraries; their number. */
    long GetLibrariesOwned(std::vector<SLibraryInfo>& libraries) const;
    bool GetLibraryFromID(long libId, SLibraryInfo& library) const;
    /** The library whose disc carries the volume's name, ignoring case. */
    bool GetLibraryFromVolume(const SVolume& volume, SLibraryInfo& library) const;
    /** The number of cues of a library; -1 counts the cues bought singly. */
    long GetNumCuesForLibrary(long libId) const;
    /** The number of a library's cues whose file lies on an online location; -1 as above. */
    long GetNumLocalCuesForLibrary(long libId) const;
    /** The pseudo-library of the cues bought singly. */
    bool GetSinglesLibrary(SLibraryInfo& library) const;
    /** A new record with library id -1 and the texts of the library of online purchases. */
    SLibraryInfo CreateOnlinePurchaseLibrary() const;
    /** The cue's contributors of one type as one text, one line each. */
    bool GetContributors(SLibSQLDatabase::eContributorType type, long cueId, SString& text) const;
    /** The same as parallel lists. */
    bool GetContributors(SLibSQLDatabase::eContributorType type, long cueId, std::vector<SString>& names,
                         std::vector<SString>& affiliations, std::vector<SString>& shares) const;
    bool GetContributorIds(SLibSQLDatabase::eContributorType type, long cueId, std::list<long>& ids) const;
    /** The purchase options of the cue; their number (0 and an empty list on failure). */
    long GetAllPurchaseOptions(const SCueInfo& cue, std::vector<SPurchaseInfo>& options) const;
    /** The music licence-agreement text of a code. */
    bool GetLicenseFromCode(const SString& code, SString& text) const;
    /** The link of the music licence agreement of a code. */
    bool GetLicenseLinkFromCode(const SString& code, SString& link) const;
    /** What is shown when a library or cue has no licence-agreement text. */
    SString GetLicenseAgreementError() const;
    /** The web page about licences. */
    SString GetLicenseLinkError() const;
    /** Marks a library and its cues owned or not. */
    bool SetLibOwned(long libId, bool owned) const;
    /** Sets the favourite flag of the cue's row in the user interface's list, then writes it. */
    bool SetFavorite(long cueId, bool favourite) const;
    bool SetUserNotes(long cueId, const SString& notes) const;
    bool SetLicenseCode(long cueId, const SString& code) const;
    /** Begin and end one transaction around many per-user writes. */
    bool BeginBulkSet() const;
    bool EndBulkSet() const;
    /** The names of audio drivers that crashed the application. */
    bool AddBlacklistDriver(const SString& name) { return m_Database.AddBlacklistDriver(name); }
    bool RemoveBlacklistDriver(const SString& name) { return m_Database.RemoveBlacklistDriver(name); }
    bool BlacklistDriverExists(const SString& name) { return m_Database.QueryBlacklistDriverExists(name); }
    bool QueryBlacklistDrivers(std::vector<SString>& names) { return m_Database.QueryBlacklistDrivers(names); }
    void RemoveAllBlacklistDrivers() { m_Database.ClearBlacklistDrivers(); }
    /** Deletes the "Previews" folder with everything in it. */
    void ClearPreviewCache() const;

    // The music search and the intensity and tempo bands (see SLibrarySearch)

    /** The search side, on this instance's connection and remembered categories. */
    const SLibrarySearch& GetSearch() const { return m_Search; }
    bool GetDistinctWords(const std::list<long>& cueSet, SLibSQLDatabase::eWordType type, std::vector<std::pair<SString, long>>& words) const { return m_Search.GetDistinctWords(cueSet, type, words); }
    static long IntensityToIntensityID(long intensity) { return SLibrarySearch::IntensityToIntensityID(intensity); }
    static SString IntensityToString(long intensity) { return SLibrarySearch::IntensityToString(intensity); }
    static SString TempoDisplayString(float tempo, float secondTempo, bool longForm) { return SLibrarySearch::TempoDisplayString(tempo, secondTempo, longForm); }
    void GetScopeValues(std::vector<SStringIDValueContainer>& switches) const { m_Search.GetScopeValues(switches); }
    long GetSearch1Types(const std::list<long>& scopes, std::vector<std::pair<SString, long>>& types) const { return m_Search.GetSearch1Types(scopes, types); }
    bool GetSearch1Values(const std::list<long>& cueSet, eQueryCueType type, std::vector<std::pair<SString, long>>& values) const { return m_Search.GetSearch1Values(cueSet, type, values); }
    bool GetCues(std::list<long>& result, const std::list<long>& scope, eQueryCueType first, long firstValue, eQueryCueType second, long secondValue) const { return m_Search.GetCues(result, scope, first, firstValue, second, secondValue); }
    bool GetCues(SCuratorSupport& state, const std::list<long>& scope, eQueryCueType first, long firstValue, eQueryCueType second, long secondValue) const { return m_Search.GetCues(state, scope, first, firstValue, second, secondValue); }
    bool GetCuesFromString(SCuratorSupport& state, const SString& text, const std::list<long>& scope) const { return m_Search.GetCuesFromString(state, text, scope); }

    // The user interface's cue list and change handling

    /** Creates the list when absent and loads every cue into it; the load's result. */
    int CreateUILibrary();
    /** The list; null before CreateUILibrary. */
    SUICueLibrary* GetLibrary() const { return m_pUILibrary.get(); }
    /** Queues the reload of one cue's row (nothing on an inert instance). */
    void RequestLoadUIObject(long cueId);
    /**
     * Writes the cue's location and path (a location of 1 or more also makes the cue owned),
     * requests the reload of its row, and with `resetOwnership` announces that cue paths changed.
     */
    bool UpdateUserInfoForLocationIdAndPath(long cueId, long locationId, const SFileSpec& path,
                                            bool resetOwnership);
    /** 12: the library manager's message. */
    eBroadcastMessage ChangeMessage() const override;
    /** Reloads the rows the change flags ask for, with their cart states. */
    void HandleChange() override;
    /** The cue ids whose rows the next partial reload brings up to date. */
    const std::set<long>& GetPendingCueIds() const { return m_PendingCueIds; }

    // Cue status

    /** Verifies once per record where the cue's file lies, and looks for it when it is not there. */
    bool VerifyAndUpdateCueStatus(SCueInfo& cue);
    /** Looks for the cue's main file in every online location; true when one was found. */
    bool UpdateCueLocation(SCueInfo& cue);

    // The store

    /** Adds the cue to the store cart; refused with a message when the default location is offline. */
    bool PurchaseCue(const SCueInfo& cue, juce::Component* window);
    /** Starts the cue's upgrade purchase. */
    bool UpgradeCue(const SCueInfo& cue, juce::Component* window);
    /** Fetches the licences of the music the user's account owns. */
    void GetMusicLicenses();

    // Locations and support folders (see SLibraryLocations)

    /** The locations, on this instance's connection. */
    const SLibraryLocations& GetLocations() const { return m_Locations; }
    SFileSpec GetDefaultSubFolder(eFolderLocation kind, bool* inLocation = nullptr) const { return m_Locations.GetDefaultSubFolder(kind, inLocation); }
    long GetSupportLocations(bool onlineOnly, std::vector<SLocationInfo>& locations) const { return m_Locations.GetSupportLocations(onlineOnly, locations); }
    long GetSupportSubFolders(eFolderLocation kind, eSupportProperties filter, std::vector<SFileSpec>& folders) const { return m_Locations.GetSupportSubFolders(kind, filter, folders); }
    bool IsAcceptableAsDefaultFolder(const SFileSpec& folder, bool shared) const { return m_Locations.IsAcceptableAsDefaultFolder(folder, shared); }
    bool AddSupportFolder(const SFileSpec& folder, bool oldStyle, bool readOnly, const SRunModeInfo* runMode, SResult* result) const { return m_Locations.AddSupportFolder(folder, oldStyle, readOnly, runMode, result); }
    bool AddSupportFolder(const SFileSpec& folder, bool readOnly, const SRunModeInfo* runMode, SResult* result) const { return m_Locations.AddSupportFolder(folder, readOnly, runMode, result); }
    bool RemoveLocation(const SLocationInfo& location, const SRunModeInfo* runMode, SResult* result) const { return m_Locations.RemoveLocation(location, runMode, result); }
    bool SetDefaultLocation(SLocationInfo& location) const { return m_Locations.SetDefaultLocation(location); }
    bool UpdateAllLocationsStatuses(const SRunModeInfo* runMode, SResult* result) const { return m_Locations.UpdateAllLocationsStatuses(runMode, result); }
    int SynchronizeAllSupportOfType(const SString& type, eFolderLocation kind, const SRunModeInfo* runMode, SResult* result) const { return m_Locations.SynchronizeAllSupportOfType(type, kind, runMode, result); }
    bool MigrateUserDataFromQVR3(const SRunModeInfo* runMode, SResult* result) const { return m_Locations.MigrateUserDataFromQVR3(runMode, result); }
    bool MigrateUserDataFromQVR4(const SRunModeInfo* runMode, SResult* result) const { return m_Locations.MigrateUserDataFromQVR4(runMode, result); }

    // Library detection, adding and removal

    /** Which enabler files GetEnablerFiles lists, by extension (ignoring case). */
    enum eEnablerType
    {
        eEnablerTWDB = 0, ///< "TWDB": the library's own database
        eEnablerSDX = 1,  ///< "SDX"
        eEnablerSDI = 2,  ///< "SDI"
        eEnablerAll = 3   ///< any of the three
    };

    /** The folder at a volume's root that announces its library. */
    static constexpr const char16_t* kEnablerFolderName = u"Library Enablers";
    /** The folder at the root of the hard-drive library product's volume. */
    static constexpr const char16_t* kHDInstallFolderName = u"Tunewright Files";
    /** The volume name of the hard-drive library product, compared ignoring case. */
    static constexpr const char16_t* kHDVolumeName = u"Tunewright HD";

    /**
     * Detects and adds the libraries of every mounted volume but "/net"; when none was added
     * and `askWhenNone` is set, lets the user choose an enabler file. False without database
     * access for the calling thread.
     */
    bool DetectNewLibraries(bool askWhenNone, juce::Component* window);
    /**
     * Installs the hard-drive library product from its volume, or identifies the volume's
     * library by its "Library Enablers" folder or its name, announces message 14 and adds it
     * when it is not owned yet. True when a library was added or installed.
     */
    bool DetectAndAddLibrary(const SVolume& volume, juce::Component* window);
    /**
     * Adds the given library, or the library of an enabler file or folder: the licence
     * agreement, the enabler files copied into the default location, the library owned, and
     * the offer to copy its music from the disc. False when nothing was added.
     */
    bool DetectAndAddLibrary(const SFileSpec& enabler, const SLibraryInfo* library, juce::Component* window);
    /** Replaces the list by the enabler files of the kind in the folder and its sub-folders; their number. */
    long GetEnablerFiles(const SFileSpec& folder, std::vector<SFileSpec>& files, eEnablerType kind) const;
    /** The library of the first enabler of a folder, TWDB before SDX before SDI. */
    bool GetLibraryFromEnablerFolder(const SFileSpec& folder, SLibraryInfo& library);
    /** The library an enabler file names; a TWDB file the catalogue lacks is merged into it first. */
    bool GetLibraryFromEnablerFile(const SFileSpec& file, SLibraryInfo& library);
    /** Copies the library's enabler files into the default location, marks it owned and synchronises. */
    bool AddLibrary(SLibraryInfo& library, const SFileSpec& enablerFolder) const;
    /**
     * Adding: copies the library database (replacing) and a newer blocking file from the
     * enabler folder into the target location's (else the default location's) "Libraries" and
     * "Encoding". Removing: deletes the library database from the target "Libraries".
     */
    bool TransferEnablerFiles(const SLibraryInfo& library, bool add, const SFileSpec* enablerFolder,
                              SFileSpec* targetLocation) const;
    /** Merges one library database into the working database; on success every cue is reloaded. */
    bool ImportDatabase(const SFileSpec& file);
    /** Installs the hard-drive library product's folder ("Encoding", "Libraries", "Sound Files"). */
    bool InstallTunewrightHD(const SFileSpec& installFolder, juce::Component* window);
    /** Copies each file missing from the folder or older there; the number copied. */
    long CopyFilesWithVersionChecking(const std::vector<SFileSpec>& files, const SFileSpec& folder) const;
    /** Asks whether to remove the library (and its local cue files) and does it; true when it was given up. */
    bool AskRemoveLibrary(SLibraryInfo& library, juce::Component* window);
    /** Deletes the local files of every cue of the library (see the list form). */
    bool RemoveCues(const SLibraryInfo& library, SLibSQLDatabase::eScope scope, juce::Component* window);
    /**
     * Deletes the cues' local and stretched files, asking before a purchased single goes, and
     * clears the location of every cue whose files went. False when the deletion failed.
     */
    bool RemoveCues(std::vector<SCueInfo>& cues, SLibSQLDatabase::eScope scope, juce::Component* window);
    /** Copies one cue from its disc (see CopyCues); on success the record is read again. */
    short CopyCue(SCueInfo& cue, juce::Component* window, const SRunModeInfo* runMode);
    /**
     * Copies the cues that are not all local from their discs into the default location's
     * "Sound Files", asking for a disc that is not mounted. 0 for success or nothing to do,
     * -128 when cancelled or no dialog may be shown, else the copy's error; a failed copy
     * deletes the files it made and none that were there before. On success the records are
     * read again.
     */
    short CopyCues(std::vector<SCueInfo>& cues, juce::Component* window, const SRunModeInfo* runMode);
    /** Copies every cue of a library from its disc; -128 for library id 0 or a silent run. */
    short CopyCues(const SLibraryInfo& library, juce::Component* window);
    /** Whether the hard-drive library product is being installed. */
    bool IsInstalling() const { return m_bInstalling; }

    // The scan thread

    /** Starts a scan when the library may use the database, stopping a running one first. */
    void StartLibMgrThread();
    /** Stops a running scan and waits for its thread; nothing when none was started. */
    void StopLibMgrThread();
    /** Stops the scan before another owner takes the library-database lock. */
    void PrepareForDatabaseLock();
    /**
        Every tick of the main-thread timer: turns a finished scan into a full reload, and
        merges the library databases another program held at the opening once they are free.
    */
    void OnPeriodicalAction();
    /** The scan: every online location, last first, while `run` holds; then library ownership. True. */
    bool UpdatePathsForAllCues(const std::atomic<bool>& run);
    /** Records the cues whose files lie in one location; true when a file was matched. */
    bool UpdateUserInfoForFilesInLocation(const SLocationInfo& location, const std::atomic<bool>& run);
    /** Looks in one location for the given files of one cue; true when one was found. */
    bool UpdateUserInfoForFilesInLocation(const SLocationInfo& location, std::vector<SCueFilePtr>& files,
                                          SCueInfo& cue);
    /** A library sound file: extension "SDS" in any case, or content that begins with "SDTW". */
    bool IsTunewrightMusicFile(const SFileSpec& file) const;
    /** Whether a scan thread object exists (running, or finished and not yet joined). */
    bool IsScanThreadStarted() const;

    /** Set by a scan when it ends, read and cleared by OnPeriodicalAction. */
    static std::atomic<bool> s_bThreadWorkComplete;
    /** Guards the setting and clearing of s_bThreadWorkComplete. */
    static std::mutex WriteMutex;
    /**
        Called by a scan for each file of a location it looks at, with the scan's run flag,
        before it looks at the flag; for tests, which hold a scan at a known file. Set it
        only while no scan runs.
    */
    static std::function<void(const std::atomic<bool>& run)> s_ScanFileHook;

    /** The library manager's string pack; made on first use (main thread). */
    const SStringPak& GetStringPak() const;
    /** Shows a message of the library manager's pack with two arguments, when the run mode allows it. */
    static void ShowMessage(const char* key, const SString& first, const SString& second, const SRunModeInfo* runMode);
    /** Shows the message of an error code with the code and a four-letter context, when the run mode allows it. */
    static void ShowError(long code, const char* context, const SRunModeInfo* runMode);

private:
    /** Logs, and tells the user once, each library database that failed to merge for the first time. */
    void TellMergeFailures() const;
    /** Logs each damaged library database the last update left out, and tells the user once of each newly found. */
    void TellDamagedLibraries();
    /** Logs, and tells the user in one box, each damaged working database the opening kept aside and rebuilt. */
    void TellKeptDatabases();
    /** Merges the library databases held at the opening when none is held any longer. */
    void MergeReleasedLibraries();

    SLibSQLDatabase m_Database;
    std::unique_ptr<SUICueLibrary> m_pUILibrary;
    mutable std::unique_ptr<SStringPak> m_pStringPak;
    /** Guards the scan thread object: the lock's preparation may stop the scan from another thread. */
    mutable std::mutex m_ScanThreadMutex;
    /** Held by the one caller that joins the scan thread. */
    mutable std::mutex m_ScanJoinMutex;
    std::unique_ptr<std::thread> m_pScanThread;
    std::atomic<bool> m_bRun{true};
    bool m_bInstalling = false;
    std::set<long> m_PendingCueIds;
    /** The remembered first- and second-level search categories (eQueryCueType), 0 when none. */
    long m_lSearch1Type = 0;
    long m_lSearch2Type = 0;
    SLibrarySearch m_Search;
    SLibraryLocations m_Locations;
    long m_lOpenFailure = 0;
    /** When the held library databases are looked at next (milliseconds of the system's counter). */
    unsigned int m_NextHeldLibraryLook = 0;

    static SLibraryMgr* s_pInstance;
    static bool s_bClassInitialized;
};
