#pragma once

#include <memory>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/system/SLocation.h"
#include "store/SLibraryUpdateBase.h"
#include "store/SPurchaseItemInfo.h"
#include "store/SUpdateInfo.h"
#include "store/SXMLCryptoBase.h"

namespace juce
{
class Component;
}

class SAccountMgr;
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

/**
    The content updater: the process-wide document of the update list or of its own queue
    file, the filter that decides which entries of a list this installation needs, where each
    entry's file goes, and the writers of the queue.

    Whatever a list says is outside input. Its entries never name code to install (the
    application and plug-in folders, "Find" and binary files are refused), their folder and file
    names must stay inside the folder of their location, and nothing outside the updater's own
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
    /** A failed queue entry is offered again this many times before it is discarded. */
    static constexpr long kMaxRetries = 3;
    /** Caps on the list's archive. */
    static constexpr uint64_t kMaxListEntries = 16;
    static constexpr int64_t kMaxListBytes = int64_t(64) << 20;

    /** The singleton, created on first use. */
    static SUpdateMgr* Get();
    /** Deletes the singleton. */
    static void Destroy();

    /** A manager over the given per-user preferences (the shared ones when null). */
    explicit SUpdateMgr(SUserPrefs* prefs = nullptr);
    ~SUpdateMgr() override;

    /** Installs a package; false when it was not installed (always, while packages are not installed here). */
    bool InstallFile(const SFileSpec& package, EHandling handling, juce::Component* window);
    /** Runs the update of start-up; the dialog's result (0: nothing ran). */
    long PerformStartupUpdate();

    // ----- the list -----

    /**
        Fetches the back end's list: the zip archive is downloaded into a new private folder,
        checked entry by entry, unpacked there, and the list it holds ("updatesystem.xml" or
        "updatesystem.sxml") is put into the common folder. The list file, invalid when there
        is none. A plain list already in the common folder is used instead only under the
        developer option "local_update_list".
    */
    SFileSpec DownloadUpdateFile() const;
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
        The target `folder`/`subFolder`/`fileName`, when the sub folder is relative without ".."
        and the file name a plain name, and the joined path, resolved, stays inside the folder;
        otherwise false with the reason. Nothing is created.
    */
    static bool ResolveTarget(const SFileSpec& folder, const SString& subFolder, const SString& fileName,
                              SFileSpec& target, SString& reason);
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

private:
    /** Whether one valid target needs the entry (the content rules of the filter). */
    bool TargetNeedsUpdate(const SUpdateInfo& entry, const SFileSpec& target) const;
    bool IsRequired(const SUpdateInfo& entry) const;
    /** Saves and closes the queue when the writer opened it. */
    bool FinishWriter(bool opened);
    DOMNode* NewUpdateNode(DOMNode* root);
    void AddMessage(DOMNode* update, const SString& text, const SString& title, const SString& language);
    SString Text(const char* id, const SString& first = SString()) const;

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
    SUserPrefs* m_pPrefs;
};
