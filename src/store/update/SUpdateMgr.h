#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/system/SLocation.h"
#include "store/packages/SLibraryUpdateBase.h"
#include "store/update/SUpdateHost.h"
#include "store/account/SPurchaseItemInfo.h"
#include "store/update/SUpdateInfo.h"
#include "store/packages/SXMLCryptoBase.h"

namespace juce
{
class Component;
}

class SAccountMgr;
class SCueInfo;
class SFileDownloader;
class SProgressBoxBase;
class SStringPak;
class SUserPrefs;

inline constexpr unichar FILE_UPDATE_DATABASE_FILE[] = u"updatesystem.xml";
inline constexpr unichar FILE_UPDATE_DATABASE_ENCRYPTED_FILE[] = u"updatesystem.sxml";
inline constexpr unichar FILE_MASTER_UPDATES[] = u"Master Updates.sxml";
inline constexpr unichar FILE_BACKGROUND_UPDATES[] = u"BG Updates.sxml";
inline constexpr unichar UI_ATTR_BACKGROUND[] = u"background";
inline constexpr unichar UI_ATTR_PACK_NAME[] = u"packname";
inline constexpr unichar UI_NODE_ITEMINFO[] = u"ItemInfo";
inline constexpr unichar UI_ATTR_NAME[] = u"name";
inline constexpr unichar UI_ATTRVAL_MOVE_FILES[] = u"MoveFiles";
inline constexpr unichar UI_NODE_MOVE[] = u"Move";
inline constexpr unichar UI_NODE_REMOVE[] = u"Remove";
inline constexpr unichar XMLATTRVAL_LANG_ENGLISH[] = u"en";
/** The purchase an entry or an ItemInfo belongs to, so that each purchase is told apart in one queue. */
inline constexpr unichar UI_ATTR_ITEM_TIE[] = u"item";
/** "True" on an entry that did not pass the updater's checks. */
inline constexpr unichar UI_ATTR_REFUSED[] = u"refused";
/** "True" on a queue entry that may not install program code: the list that brought it could not. */
inline constexpr unichar UI_ATTR_NO_CODE[] = u"nocode";
/** The tie of the pending-download list's entries. */
inline constexpr unichar UI_ATTRVAL_DISPLAY_TIE[] = u"display";
inline constexpr unichar FOLDER_TEMP_EXTRACTED_PACKAGE[] = u"_Ex";
inline constexpr unichar FOLDER_TEMP_LIBRARY_DOWNLOAD[] = u"_twdl";
/** How a name the updater writes in the update-packs folder begins while the file (or an
    archive unpacked aside) waits to bear its own name. */
inline constexpr unichar FILE_PLACING_PREFIX[] = u".placing-";
inline constexpr unichar USERINFO_TWDL_FILENAME[] = u"userinformation.xml";
inline constexpr unichar FILETYPE_LIBRARY_SOUND_FILE[] = u"SDS";

/**
    The content updater: the process-wide document of the update list or of its own queue
    file, the filter that decides which entries of a list this installation needs, where each
    entry's file goes, and the writers of the queue.

    Whatever a list says is outside input. Program code (the application and plug-in folders,
    a search of the application folder, binary files) is installed only from a list that can be
    trusted with it: the back end's list read from the store over TLS with its certificate
    checked, or the queue, whose entries come from packages the user opened or the store sent.
    A code entry's file is fetched only from the store, and so is every package file (".twup",
    ".twdl", or an archive that unpacks one) whatever type its entry declares; a package the
    updater writes into the update-packs folder keeps the trust of the list that brought it.
    Wherever a list gives a file's size or SHA-256 digest the file must match it. Folder and file names must stay inside the folder
    of their location (no "..", no link followed out), and nothing outside the updater's own
    update-packs folder and the library folders is ever deleted on a list's word.
*/
class SUpdateMgr : public SXMLCryptoBase
{
public:
    /** How a package is installed; the library installs downloads with handling 3. */
    enum EHandling
    {
        eHandlingNone = 0,
        eHandlingLibraryDownload = 3
    };
    enum eRunMode
    {
        eRunNormal = 0,
        eRunBackground = 1,
        eRunPurchase = 2,
        eRunStartupCheck = 3
    };
    /** The lines the list filter reports through the report hooks. */
    enum eReportLineType
    {
        eReportVersionNotNewer = 0,
        eReportWrongPlatform = 1,
        eReportWrongProduct = 2,
        eReportWrongProductTag = 3,
        eReportWrongLanguage = 4,
        eReportRequired = 5,
        eReportNotRequired = 6,
        eReportFileUpToDate = 7,
        eReportFileNeedsUpdate = 8,
        eReportDatabaseRebuilt = 9,
        eReportNoRebuild = 10,
        eReportFileShown = 11,
        eReportFilterStarted = 12,
        eReportRefused = 13
    };
    /** Caps on the list's archive. */
    static constexpr uint64_t kMaxListEntries = 16;
    static constexpr int64_t kMaxListBytes = int64_t(64) << 20;
    /** How long the message thread handles events between looks at a fetch made aside. */
    static constexpr int kEventSliceMilliseconds = 10;

    /** The singleton, created on first use. */
    static SUpdateMgr* Get();
    /** Deletes the singleton. */
    static void Destroy();

    /** A manager over the given per-user preferences (the shared ones when null). */
    explicit SUpdateMgr(SUserPrefs* prefs = nullptr);
    ~SUpdateMgr() override;

    // ----- checks, installs and runs -----

    /**
        A check of the back end's list, asking before it installs; true when a run completed
        without a failed entry. Asked for while the automatic check fetches its list, it waits:
        the check runs once that fetch has ended, and the answer now is false.
    */
    bool PerformUpdate(juce::Component* window);
    /**
        The automatic check: only with "auto_update" and after "next_update_time". The checks
        and packages asked for while it fetches its list are carried out after it.
    */
    bool PerformUpdateIfRequired(juce::Component* window);
    /** Fetches the back end's list and installs every required entry without asking. */
    bool PerformStartupUpdate();
    /** The last check is now, the next one in a week. */
    void SetUpdateTimes();
    /** Installs the packages left in the queue or dropped into the update-packs folder. True. */
    bool StartupUpdateCheck(bool installWithoutAsking, juce::Component* window);
    /**
        Installs a package of type "twup" (asking first) or "twdl" (without asking); false when it
        was not installed. One opened while the automatic check fetches its list waits for it
        and is installed after it (false now).
    */
    bool InstallFile(const SFileSpec& package, EHandling handling, juce::Component* window);
    bool OpenUpdatePackFile(const SFileSpec& package, bool installWithoutAsking, juce::Component* window);
    /** Installs a store purchase: its listing address is built ("build") or fetched. */
    bool InstallFromURL(const SString& address, bool build, juce::Component* window);
    bool OpenUpdateURL(const SString& address, bool build, juce::Component* window);
    /** Offers the pending store downloads; the user's choice (an SUpdateHost::EChoice). */
    int DisplayPendingList(const std::vector<SPurchaseItemInfo>& items, juce::Component* window);
    /** The user's choice in the pending-downloads list: "remove" tells the store. */
    void DisplayCallback(int choice);
    /** The library announces the end of a scan and scans every cue path again. */
    static void AfterInstallScan();

    /** The passes over the queue (or the list): in the background, or the update window's passes. */
    bool RunUpdateLoop(bool installWithoutAsking, juce::Component* window);
    /** Runs the passes through the host, then opens the project the run installed for display. */
    bool RunPassesAndOpenProject(SUpdatePassRunner& runner, juce::Component* window);
    bool RunBackgroundUpdateLoop();
    /**
        After a check of the back end's list: the packages its entries downloaded into the
        queue install now, without asking again. True when there were none or all installed.
    */
    bool InstallQueuedDuringCheck(juce::Component* window);
    /**
        After the automatic check: the check and the packages the user asked for while it fetched
        its list. The check is left out when the automatic one already showed the list; nothing
        runs once the program is ending.
    */
    void RunRequestsMadeDuringFetch(bool listShown, juce::Component* window);
    /** Installs what the queue still holds and the packages in the update-packs folder. True. */
    bool ProcessPendingUpdates(bool installWithoutAsking, juce::Component* window);
    /** Queues each package of the update-packs folder the queue does not name; their number. */
    long CheckForPendingLocalFiles();
    /** Resumes a background run left in the background queue; true when a worker runs it. */
    bool RestartBackgroundUpdates();

    // ----- after a run -----

    bool PerformDBRebuild(const std::vector<SUpdateInfo>& list);
    bool ShowRestart(const std::vector<SUpdateInfo>& list);
    bool ShowFile(const std::vector<SUpdateInfo>& list, juce::Component* window);
    /** Applies the library changes left for later to the background updater's library manager. */
    bool ApplyLibraryUpdates();
    /**
        Ends a run over the queue: finished entries (installed or discarded) leave it with their
        work items, failed ones and the purchases they belong to stay for the next run, and a
        queue left empty is deleted. The queue is closed.
    */
    void FinishQueueRun();
    /** The entries of the open document still to install in the next pass, filtered. */
    void LoadPass(std::vector<SUpdateInfo>& list);

    // ----- installing one entry -----

    /** Installs one entry: 0 done, 1 failed (the run goes on), 2 the run stops. */
    long ProcessUpdate(SUpdateInfo& entry);
    long ProcessInstruction(SUpdateInfo& entry);
    long ProcessTWUPFile(SUpdateInfo& entry, const SFileSpec& package);
    long ProcessTWDLFile(SUpdateInfo& entry, const SFileSpec& package);
    long ProcessSoundFile(SUpdateInfo& entry, const SFileSpec& source);
    long ProcessFileMoves(SUpdateInfo& entry);
    long ProcessFile(SUpdateInfo& entry, const SFileSpec& source);
    /** Deciphers ("…enc.TWUP") and queues the packages of a library download. */
    bool DecryptAddTWUPFiles(const std::vector<SFileSpec>& files, const SString& tie = SString());
    bool DownloadFile(const SFileSpec& address, const SFileSpec& destination, bool encrypted);
    /** Unpacks an archive after checking every entry: 0 done, 1 failed, 2 no room or stopped. */
    long DecompressFile(const SFileSpec& archive, const SFileSpec& folder, bool deleteArchive);
    SFileSpec CreateTWUPWorkFolder(const SFileSpec& package) const;
    /**
        The library download's own step: reads the user-information file of the unpacked
        download and fetches the files it lists from the store with the session cookie into the
        work folder. False, with nothing listed, when the file is missing or names a path that
        is not a plain store path.
    */
    bool FetchLibraryDownload(const SFileSpec& workFolder, std::vector<SFileSpec>& files);

    // ----- the list -----

    /**
        Fetches the back end's list: the zip archive is downloaded into a new private folder,
        checked entry by entry, unpacked there, and the list it holds ("updatesystem.xml" or
        "updatesystem.sxml") is put into the common folder. The list file, invalid when there
        is none. A plain list already in the common folder is used instead only under the
        developer option "local_update_list".
    */
    SFileSpec DownloadUpdateFile() const;
    /**
        DownloadUpdateFile on a thread of its own, without a progress box: the caller only waits
        for its answer, and on the message thread the toolkit's events are handled meanwhile, so
        a back end that is slow to answer never holds the window. Installs asked for meanwhile
        are refused as while another install runs. Once the message loop is told to quit, the
        transfer is cancelled and the answer is an invalid reference.
    */
    SFileSpec DownloadUpdateFileAside() const;
    /** DownloadUpdateFile reporting to the given progress box (null: none). */
    SFileSpec DownloadUpdateFile(SProgressBoxBase* box) const;
    /** Fills the list with the entries to install, from the queue file when `local`. */
    bool GetUpdates(std::vector<SUpdateInfo>& list, bool local);
    /** One descriptor per Update element of the open document, in document order; their number. */
    long ReadXMLUpdates(std::vector<SUpdateInfo>& list) const;
    /** Removes from the list, and marks "Discarded" in the document, the entries that do not apply. */
    void DetermineRequiredUpdates(std::vector<SUpdateInfo>& list) const;
    /** The entry's target files; an invalid reference for every target that is refused. */
    void DetermineFileLocations(const SUpdateInfo& entry, std::vector<SFileSpec>& targets) const;
    /** Raises the update version to a successful entry's version. */
    void UpdateVersionNumber(const SUpdateInfo& entry);

    /**
        The target `folder`/`subFolder`/`fileName`, when the sub folder is relative without "..",
        the file name a plain name and not that of a library database's journal, and the joined path, resolved, stays inside the folder;
        otherwise false with the reason. Nothing is created.
    */
    static bool ResolveTarget(const SFileSpec& folder, const SString& subFolder, const SString& fileName,
                              SFileSpec& target, SString& reason);
    /** Whether an entry installs program code: into the application or plug-in folder, by a
        search of the application folder, or a binary file. */
    static bool IsCodeEntry(const SUpdateInfo& entry);
    /** Whether the open document may install program code: the queue, or the back end's list
        read from the store over TLS. */
    bool MayInstallCode() const;
    /** Whether one entry of the open document may install program code: the document may, and
        the entry is not marked as brought by a list that may not. */
    bool EntryMayInstallCode(const SUpdateInfo& entry) const;
    /** Whether a file name is a package's: the extension "twup" or "twdl" in any case. */
    static bool IsPackageFileName(const SString& name);
    /** Whether a file name is a library database's (the extension "twdb" in any case) or that of
        one of its journals ("Master.twdb-journal", "-wal", "-shm"), which are part of it. */
    static bool IsDatabaseFileName(const SString& name);
    /** Whether a file name is that of a library database's journal. */
    static bool IsDatabaseJournalName(const SString& name);
    /** Whether a path is one of the updater's own in the update-packs folder: a queue file, the
        record of placed packages, a file waiting under its temporary name, or inside a
        package's work folder. */
    bool IsUpdaterOwnPath(const SFileSpec& file) const;
    /**
        Whether a queued file step (a move, a copy or a removal) may touch a file: `source` for
        the file a move takes or a removal deletes, else the place a move puts it. Both must be
        plain files named without "." or ".." and reached through no link; neither may be one of
        the updater's own files, a package, a library database or one of its journals. A file taken or deleted lies
        in a package's work folder (what an update unpacked there); a file put lies in a library
        folder. False with the reason otherwise.
    */
    bool MayStepFile(const SFileSpec& file, bool source, SString& reason) const;
    /**
        At start, before any run: deletes what a run that ended unseen left in the update-packs
        folder, the package work folders that neither queue names, the files left under
        their temporary name and the temporaries of files written whole whose writer died (the
        record of placed packages, a queue). Nothing is deleted when a queue there cannot be read.
    */
    void RemoveLeftWork() const;
    /** The folder of the first file of that name (in any case) in the application folder and
        its sub folders, level by level and by name; links are not followed. Invalid when none. */
    SFileSpec FindInApplicationFolder(const SString& name) const;
    /** Whether a source file has the size and SHA-256 digest its entry gives (when it gives them). */
    static bool CheckSource(const SUpdateInfo& entry, const SFileSpec& source, SString& reason);
    /** The SHA-256 digest of a file in lower-case hexadecimal; empty when it cannot be read. */
    static SString Sha256OfFile(const SFileSpec& file);
    /** The list's address: the defaults' "UpdateURL", else the back end's update-list address. */
    virtual SString GetUpdateListAddress() const;
    /** Whether the list may be fetched from an address: https on a configured store or back-end host. */
    virtual bool IsAllowedAddress(const SString& address) const;
    /** The file name a download gets: the address's last path component without query or
        fragment; "download" when that is empty, "." or "..". */
    static SString CleanDownloadName(const SString& address);
    /** Whether a path lies inside the update-packs folder or a library folder (after resolving). */
    bool IsInOwnFolders(const SFileSpec& file) const;

    void InitUpdateStrings(const SString& title, const SString& text);
    void ResetUpdateStrings();
    void SetErrorString(const SString& text, bool force);
    const SString& GetWindowTitle() const { return m_WindowTitle; }
    const SString& GetWindowText() const { return m_WindowText; }
    const SString& GetErrorString() const { return m_ErrorText; }

    long GetUpdateVersion() const { return m_lUpdateVersion; }
    SProgressBoxBase* GetProgressBox() const { return m_pProgressBox; }
    void SetProgressBox(SProgressBoxBase* box) { m_pProgressBox = box; }
    eRunMode GetRunMode() const { return m_eRunMode; }
    void SetRunMode(eRunMode mode) { m_eRunMode = mode; }
    bool GetFailureSeen() const { return m_bFailureSeen; }
    void SetFailureSeen(bool seen) { m_bFailureSeen = seen; }
    long GetProcessedCount() const { return m_lProcessedCount; }
    void SetProcessedCount(long count) { m_lProcessedCount = count; }
    const SFileSpec& GetProjectToOpen() const { return m_ProjectToOpen; }
    void SetProjectToOpen(const SFileSpec& project) { m_ProjectToOpen = project; }
    const SString& GetProductTag() const { return m_ProductTag; }
    /** Library changes left for later, in the order they were left; the manager owns them. */
    void AddLibraryUpdate(std::unique_ptr<SLibraryUpdateBase> update);
    const std::vector<std::unique_ptr<SLibraryUpdateBase>>& GetLibraryUpdates() const { return m_LibraryUpdates; }

    static bool s_bInstallLock;
    /** Caps on a package's archive. */
    static constexpr uint64_t kMaxPackageEntries = 10000;
    static constexpr int64_t kMaxPackageBytes = int64_t(8) << 30;
    /** Files placed by a run are saved in the queue together, this many at a time (and at the run's end). */
    static constexpr long kEntriesPerSave = 16;
    /** Caps on a library download's user-information file. */
    static constexpr long kMaxLibraryDownloadFiles = 1000;
    /** The tie the queue writers stamp on new entries and purchases; empty for none. */
    void SetCurrentTie(const SString& tie) { m_CurrentTie = tie; }
    const SString& GetCurrentTie() const { return m_CurrentTie; }
    bool GetFileMoves() const { return m_bFileMoves; }

    // ----- the queue -----

    /** "BG Updates.sxml" in background runs, else "Master Updates.sxml", in the update-packs folder. */
    SFileSpec GetMasterUpdatesFile() const;
    void SetDefaultUpdateFile();
    void DeleteMasterUpdatesFile();
    /** Opens the queue unless it is open (`opened` tells whether this call opened it); its root. */
    DOMNode* StartUpdateFile(bool& opened);
    void CleanupUpdates(bool deleteWork);
    /** Deletes every entry's clean-up folder and file that lie in the updater's own folders. */
    void DeleteArchiveWorkItems() const;
    /** Hands the store item the queue records as being installed back to the account; false
        when the queue records none. */
    bool RebuildItemInfo() const;

    bool PrepareUpdate(const SFileSpec& file, bool cleanup, long cueId);
    bool AddBackgroundFileHeader(const SFileSpec& file);
    /** A download to build or fetch, titled with the name of the account's current item. */
    bool PrepareDownloadUpdate(const SString& address, bool build);
    /** Records the store item being installed. */
    bool AddDownloadInfo(const SPurchaseItemInfo& item);
    bool AddNotifyStep();
    bool PrepareDisplayUpdate(const SPurchaseItemInfo& item);
    DOMNode* GetFileUpdatesNode(const SFileSpec& file);
    bool AddFileMoveUpdate(const SFileSpec& destination, const SFileSpec& source, bool copy);
    bool AddFileDeleteUpdate(const SFileSpec& file);

    // ----- what this installation is -----

    virtual SString GetLanguageCode() const;
    virtual SUpdateInfo::eUpdatePlatform GetPlatform() const;
    virtual SUpdateInfo::eUpdateProduct GetProduct() const;
    /** This application's version in the list's decimal form (a.b.c reads a + b/10 + c/100). */
    virtual double GetApplicationVersion() const;

    virtual void ReportLine(const SString& text) const;
    virtual void ReportName(const SUpdateInfo& entry) const;
    virtual void ReportLine(eReportLineType type, const SUpdateInfo& entry) const;
    virtual void ReportLine(eReportLineType type) const;
    virtual void ReportMasterFileVersion(const SFileSpec& file) const;

protected:
    /** The folders of a library kind (1, 2 or 7): of every online, writable location when `all`,
        else of the default location. */
    virtual void GetLibraryFolders(eFolderLocation kind, bool all, std::vector<SFileSpec>& folders) const;
    /** The folder of a standard location. */
    virtual SFileSpec GetStandardFolder(eFolderLocation location) const;
    /** Logs a refusal of outside input. */
    void Refuse(const SUpdateInfo* entry, const SString& reason) const;
    /** The store account whose purchases the queue installs. */
    virtual SAccountMgr* GetAccount() const;

    // What the installs reach: free space, the store host, the library.
    /** The bytes free for this user on the volume of a folder (statvfs); 0 when unknown. */
    virtual uint64_t GetFreeSpace(const SFileSpec& folder) const;
    virtual bool IsHostReachable() const;
    /** The host the library download's store paths are fetched from ("host" or "host:port"). */
    virtual SString GetStoreHost() const;
    /** Tells the store the purchase of a removal code installed; true when it answered. */
    virtual bool ReportInstalled(const SString& removalCode);
    /** Builds a purchase: the store browser's result (7 built, 8 failed) and its error text. */
    virtual int BuildPurchase(const SString& address, SString& error);
    virtual bool HasLibraryCatalogue() const;
    virtual bool MergeLibraryDatabase(const SFileSpec& database);
    virtual void RebuildLibraryDatabase();
    virtual bool FindCue(long cueId, SCueInfo& cue) const;
    virtual void VerifyCue(SCueInfo& cue);
    virtual bool HasLibrary(long libraryId) const;
    virtual void MarkLibraryOwned(long libraryId);
    virtual void RescanCuePaths();
    virtual void ScanAfterInstall();

private:
    friend class SUpdatePassRunner;
    /** The per-user preferences the manager reads and writes. */
    SUserPrefs* Prefs() const;
    /** Whether one valid target needs the entry (the content rules of the filter). */
    bool TargetNeedsUpdate(const SUpdateInfo& entry, const SFileSpec& target) const;
    bool IsRequired(const SUpdateInfo& entry) const;
    /** DownloadUpdateFile with the box its texts go to and the box the transfer reports to
        (and is cancelled through); either may be null. */
    SFileSpec FetchUpdateList(SProgressBoxBase* box, SProgressBoxBase* transfer) const;
    /** Whether a file the updater writes under this name is a package in the update-packs folder,
        which bears its name only once it is recorded. */
    bool NeedsPlacedRecord(const SFileSpec& file) const;
    /** Records `content` as the package `named` is to be, with the trust of the entry being
        installed; true when `named` needs no record or the record was written. */
    bool RememberPlacedPackage(const SFileSpec& content, const SFileSpec& named) const;
    /** The temporary name in a file's own folder under which the updater writes it first. */
    static SFileSpec PlacingName(const SFileSpec& file);
    /** Gives a file written under its temporary name its own: a package is recorded first. False,
        and the temporary file deleted, when the record could not be written or the rename failed. */
    bool NamePlacedFile(const SFileSpec& placing, const SFileSpec& named) const;
    /** PlaceFile, through the temporary name when the destination needs a record; 0 on success. */
    int PlaceRecordedFile(const SFileSpec& source, const SFileSpec& destination, bool copy);
    /** DecompressFile, making the archive's folders inside the destination when asked. */
    long Unpack(const SFileSpec& archive, const SFileSpec& folder, bool deleteArchive, bool makeFolders);
    /**
        Unpacks a compressed entry's archive into its target's folder: every file of it is
        checked as a named one (inside the folder, none of the updater's own, a package only
        from the store), sub folders are kept, and the file the list names must be among them.
        The result code of a processor.
    */
    long UnpackEntryArchive(SUpdateInfo& entry, const SFileSpec& archive, const SFileSpec& target);
    /** Saves and closes the queue when the writer opened it. */
    bool FinishWriter(bool opened);
    /**
        Has a writer add to the queue under its root: the manager's own document when that is
        the queue (or nothing is open), else the queue file opened beside the back end's list,
        which stays loaded. The writer's answer.
    */
    bool WriteToQueue(const std::function<bool(SXMLBase& queue, DOMNode* root)>& write);
    DOMNode* NewUpdateNode(SXMLBase& queue, DOMNode* root, bool tied = true);
    void AddMessage(SXMLBase& queue, DOMNode* update, const SString& text, const SString& title, const SString& language);
    /** Refuses an entry that did not pass the updater's checks: logged, the run's error text
        names it, and it is discarded as refused. */
    void RefuseEntry(SUpdateInfo& entry, const SString& reason);
    /** A text of the updater's string pack with its "%s" filled in order. */
    SString Text(const char* id, const SString& first = SString(), const SString& second = SString()) const;
    /** Whether an entry of this tie failed in the open document. */
    bool TieHasFailure(const SString& tie) const;
    DOMNode* FindItemInfo(const SString& tie) const;
    /** Deletes the entries of a tie (or, for the pending list, marked for display). */
    void RemoveEntriesOfTie(const SString& tie);
    void Message(const char* key, const SString& text) const;
    /** The progress box's lines, when there is one. */
    void Progress(const SString& message) const;
    /** Moves (or copies) a file into place framed by message 38; 0 on success. */
    int PlaceFile(const SFileSpec& source, const SFileSpec& destination, bool copy);
    /** Deletes a file the updater may delete: only in its own folders. */
    bool DeleteOwnFile(const SFileSpec& file) const;
    /** The entries of a package's list copied into the queue, stripped of what a package may not say. */
    long ImportPackageEntries(SXMLCryptoBase& packageList, SXMLBase& target, const SFileSpec& workFolder,
                              eFormatType format, const SString& tie);

    long m_lUpdateVersion = 1;
    SProgressBoxBase* m_pProgressBox = nullptr;
    SString m_WindowTitle;
    SString m_WindowText;
    SString m_ErrorText;
    bool m_bFileMoves = false;
    eRunMode m_eRunMode = eRunNormal;
    bool m_bFailureSeen = false;
    long m_lProcessedCount = 0;
    SFileSpec m_ProjectToOpen;
    SString m_ProductTag;
    std::vector<std::unique_ptr<SLibraryUpdateBase>> m_LibraryUpdates;
    std::unique_ptr<SStringPak> m_pStringPak;
    /** The manager's own preferences; null: the shared ones, asked for at each use. */
    SUserPrefs* m_pPrefs;
    SString m_CurrentTie;
    /** The trust the queue writers stamp on new entries: whether the entry being installed may
        install program code (true outside an install: the user's, or the store's). */
    bool m_bCurrentMayInstallCode = true;
    long m_lUnsavedEntries = 0;
    /** A list fetched for this check, which the next read of the back end's list takes instead of fetching. */
    std::optional<SFileSpec> m_FetchedList;
    /** While the automatic check fetches its list aside, no other check starts. */
    bool m_bFetchingAside = false;
    /** A check asked for while the automatic check fetched its list: it runs after. */
    bool m_bCheckAskedDuringFetch = false;
    /** The packages opened while the automatic check fetched its list, installed after it in order. */
    std::vector<std::pair<SFileSpec, EHandling>> m_PackagesOpenedDuringFetch;
    /** The last list fetched came from the store over TLS (written by the fetch, read after it). */
    mutable bool m_bFetchedOverTLS = false;
    /** The open document is the back end's list, read from the store over TLS. */
    bool m_bListFromStore = false;
    /** A check of the back end's list added packages to the queue. */
    bool m_bQueuedDuringCheck = false;
};
