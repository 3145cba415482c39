#pragma once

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
class SUpdateEntryProcessor;
class SUpdateFileRules;
class SUpdateListFetcher;
class SUpdateListReader;
class SUpdatePackages;
class SUpdateQueueRun;
class SUpdateQueueWriter;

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
    bool ProcessPendingUpdates(bool installWithoutAsking, juce::Component* window);
    long CheckForPendingLocalFiles();
    bool RestartBackgroundUpdates();

    // ----- after a run -----

    bool PerformDBRebuild(const std::vector<SUpdateInfo>& list);
    bool ShowRestart(const std::vector<SUpdateInfo>& list);
    bool ShowFile(const std::vector<SUpdateInfo>& list, juce::Component* window);
    bool ApplyLibraryUpdates();

    // ----- installing one entry -----

    long ProcessUpdate(SUpdateInfo& entry);
    long ProcessInstruction(SUpdateInfo& entry);
    long ProcessTWUPFile(SUpdateInfo& entry, const SFileSpec& package);
    long ProcessTWDLFile(SUpdateInfo& entry, const SFileSpec& package);
    long ProcessSoundFile(SUpdateInfo& entry, const SFileSpec& source);
    long ProcessFileMoves(SUpdateInfo& entry);
    long ProcessFile(SUpdateInfo& entry, const SFileSpec& source);
    bool DecryptAddTWUPFiles(const std::vector<SFileSpec>& files, const SString& tie = SString());
    bool DownloadFile(const SFileSpec& address, const SFileSpec& destination, bool encrypted);
    long DecompressFile(const SFileSpec& archive, const SFileSpec& folder, bool deleteArchive);
    SFileSpec CreateTWUPWorkFolder(const SFileSpec& package) const;

    // ----- the list -----

    SFileSpec DownloadUpdateFile() const;
    SFileSpec DownloadUpdateFile(SProgressBoxBase* box) const;
    bool GetUpdates(std::vector<SUpdateInfo>& list, bool local);
    long ReadXMLUpdates(std::vector<SUpdateInfo>& list) const;
    void DetermineRequiredUpdates(std::vector<SUpdateInfo>& list) const;
    void DetermineFileLocations(const SUpdateInfo& entry, std::vector<SFileSpec>& targets) const;
    void UpdateVersionNumber(const SUpdateInfo& entry);

    /** The list's address: the defaults' "UpdateURL", else the back end's update-list address. */
    virtual SString GetUpdateListAddress() const;
    /** Whether the list may be fetched from an address: https on a configured store or back-end host. */
    virtual bool IsAllowedAddress(const SString& address) const;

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

    SFileSpec GetMasterUpdatesFile() const;
    void SetDefaultUpdateFile();
    void DeleteMasterUpdatesFile();
    DOMNode* StartUpdateFile(bool& opened);
    void CleanupUpdates(bool deleteWork);
    void DeleteArchiveWorkItems() const;
    bool RebuildItemInfo() const;

    bool PrepareUpdate(const SFileSpec& file, bool cleanup, long cueId);
    bool AddBackgroundFileHeader(const SFileSpec& file);
    bool PrepareDownloadUpdate(const SString& address, bool build);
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

    // ----- the parts the manager's work is cut into -----

    SUpdateFileRules& Rules() const { return *m_pRules; }
    SUpdateListReader& Lists() const { return *m_pLists; }
    SUpdateListFetcher& Fetcher() const { return *m_pFetcher; }
    SUpdateQueueWriter& Queue() const { return *m_pQueue; }
    SUpdatePackages& Packages() const { return *m_pPackages; }
    SUpdateEntryProcessor& Entries() const { return *m_pEntries; }
    SUpdateQueueRun& QueueRun() const { return *m_pQueueRun; }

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
    friend class SUpdateEntryProcessor;
    friend class SUpdateFileRules;
    friend class SUpdateListFetcher;
    friend class SUpdateListReader;
    friend class SUpdatePackages;
    friend class SUpdateQueueRun;
    friend class SUpdateQueueWriter;
    /** The per-user preferences the manager reads and writes. */
    SUserPrefs* Prefs() const;
    /** A text of the updater's string pack with its "%s" filled in order. */
    SString Text(const char* id, const SString& first = SString(), const SString& second = SString()) const;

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

    std::unique_ptr<SUpdateFileRules> m_pRules;
    std::unique_ptr<SUpdateListReader> m_pLists;
    std::unique_ptr<SUpdateListFetcher> m_pFetcher;
    std::unique_ptr<SUpdateQueueWriter> m_pQueue;
    std::unique_ptr<SUpdatePackages> m_pPackages;
    std::unique_ptr<SUpdateEntryProcessor> m_pEntries;
    std::unique_ptr<SUpdateQueueRun> m_pQueueRun;
};
