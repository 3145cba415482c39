/*
 * Holds the process-wide update manager and the answers its parts ask it for: what this
 * installation is, which folders and hosts apply, and what the library can do. The list, queue,
 * package and entry work is forwarded to part objects that the constructor builds, each given a
 * reference back to the manager. Control therefore goes from a caller through a one-line forward
 * into a part, which can come back here for preferences, texts, folders or library calls. The
 * parts share the manager's state, such as the error text, the progress box and the update
 * version. Most of the questions about the surroundings are virtual, so a derived manager can
 * answer them differently.
 */
#include "store/update/SUpdateMgr.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "JuceHeader.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/log/SLogFile.h"
#include "foundation/prefs/SAppDefaults.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/system/SInternet.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/SText.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "library/records/SLibraryInfo.h"
#include "store/account/SAccountMgr.h"
#include "store/packages/SLibraryUpdates.h"
#include "store/requests/SPurchaseBrowser.h"
#include "store/transport/SStoreHost.h"
#include "store/update/SUpdateEntryProcessor.h"
#include "store/update/SUpdateFileRules.h"
#include "store/update/SUpdateListFetcher.h"
#include "store/update/SUpdateListReader.h"
#include "store/update/SUpdatePackages.h"
#include "store/update/SUpdatePaths.h"
#include "store/update/SUpdateQueueRun.h"
#include "store/update/SUpdateQueueWriter.h"

namespace fs = std::filesystem;

bool SUpdateMgr::s_bInstallLock = false;

namespace {

// The pointer lives inside a function so that it is constructed on the first call, whatever the
// order in which other static objects start. It is returned by reference because Get fills it and
// Destroy empties it.
std::unique_ptr<SUpdateMgr>& UpdateMgrInstance()
{
    static std::unique_ptr<SUpdateMgr> instance;
    return instance;
}

} // namespace

// A call after Destroy makes a new manager with fresh state. A pointer kept from before Destroy is
// then dangling, so ask again instead of storing it.
SUpdateMgr* SUpdateMgr::Get()
{
    if (!UpdateMgrInstance())
        UpdateMgrInstance() = std::make_unique<SUpdateMgr>();
    return UpdateMgrInstance().get();
}

// Resetting an empty pointer does nothing, so this may be called when no manager was made, or
// twice.
void SUpdateMgr::Destroy()
{
    UpdateMgrInstance().reset();
}

SUpdateMgr::SUpdateMgr(SUserPrefs* prefs)
    : m_pStringPak(SText::Get()->GetStringPak(__FILE__)), m_pPrefs(prefs)
{
    // Prefs() reads m_pPrefs, which the initializer list has already set; the version must not be
    // loaded before that.
    m_lUpdateVersion = Prefs()->GetUpdateVersion();
    // The parts receive a manager that is still being built. Their constructors must not use a
    // part created further down, whose pointer is still null, and a virtual call made from them
    // would reach this class's version, not an override. As the last declared members, the parts
    // are destroyed first, in reverse order, while the manager's other fields still exist.
    m_pRules = std::make_unique<SUpdateFileRules>(*this);
    m_pLists = std::make_unique<SUpdateListReader>(*this);
    m_pFetcher = std::make_unique<SUpdateListFetcher>(*this);
    m_pQueue = std::make_unique<SUpdateQueueWriter>(*this);
    m_pPackages = std::make_unique<SUpdatePackages>(*this);
    m_pEntries = std::make_unique<SUpdateEntryProcessor>(*this);
    m_pQueueRun = std::make_unique<SUpdateQueueRun>(*this);
}

// Defined here because the header only forward-declares the part classes, and deleting them
// through unique_ptr needs their full definitions, which this file includes.
SUpdateMgr::~SUpdateMgr() = default;

SUserPrefs* SUpdateMgr::Prefs() const
{
    // The shared preferences may be made again (a purge of the preferences) while the manager lives.
    return m_pPrefs != nullptr ? m_pPrefs : SUserPrefs::Get();
}

// Without a string pack the id itself is returned, so the caller gets a recognisable text instead
// of an empty one; the two fill-in values are then dropped.
SString SUpdateMgr::Text(const char* id, const SString& first, const SString& second) const
{
    // The pack binds itself to the string database on its first lookup once that is open.
    return m_pStringPak ? m_pStringPak->GetString(id, first, second) : SString(juce::String(id));
}

SAccountMgr* SUpdateMgr::GetAccount() const
{
    return SAccountMgr::Get();
}

void SUpdateMgr::AddLibraryUpdate(std::unique_ptr<SLibraryUpdateBase> update)
{
    // A null update is dropped here, so code walking the list gets no null entry from this method.
    if (update)
        m_LibraryUpdates.push_back(std::move(update));
}

// ----- strings -----

void SUpdateMgr::InitUpdateStrings(const SString& title, const SString& text)
{
    m_WindowTitle = title;
    m_WindowText = text;
    // An empty error text is what lets the next unforced SetErrorString take effect, so a new run
    // must not start with the previous run's error.
    m_ErrorText.Clear();
}

void SUpdateMgr::ResetUpdateStrings()
{
    m_WindowTitle.Clear();
    m_WindowText.Clear();
    m_ErrorText.Clear();
}

void SUpdateMgr::SetErrorString(const SString& text, bool force)
{
    // The first error wins, since later ones are often its consequences. After "A" then "B", both
    // unforced, the text stays "A"; forcing "B" replaces it, and forcing an empty text clears it.
    if (m_ErrorText.IsEmpty() || force)
        m_ErrorText = text;
}

// ----- what this installation is -----

SString SUpdateMgr::GetLanguageCode() const
{
    return SUpdateInfo::CurrentLanguageCode();
}

SUpdateInfo::eUpdatePlatform SUpdateMgr::GetPlatform() const
{
    return SUpdateInfo::StringToUpdatePlatform(SString(u"LINUX"));
}

SUpdateInfo::eUpdateProduct SUpdateMgr::GetProduct() const
{
    // A short code that maps to eProductAny is replaced by eProductQVR, so this method does not
    // return the wildcard as the installed product.
    const SUpdateInfo::eUpdateProduct product =
        SUpdateInfo::StringToUpdateProduct(SAppInfo::Get()->GetProductShortCode());
    return product == SUpdateInfo::eProductAny ? SUpdateInfo::eProductQVR : product;
}

double SUpdateMgr::GetApplicationVersion() const
{
    return SAppInfo::Get()->GetVersion();
}

// These hooks do nothing by default; a derived manager overrides them to show what the list filter
// decides.
void SUpdateMgr::ReportLine(const SString&) const {}
void SUpdateMgr::ReportName(const SUpdateInfo&) const {}
void SUpdateMgr::ReportLine(eReportLineType, const SUpdateInfo&) const {}
void SUpdateMgr::ReportLine(eReportLineType) const {}
void SUpdateMgr::ReportMasterFileVersion(const SFileSpec&) const {}

// The entry may be null when the refusal concerns no single entry. With title "Strings" and reason
// "bad size" the line reads "Update refused: Strings: bad size"; without an entry the title part
// is left out. The log gets it in either case, and an overridden ReportLine sees the same text.
void SUpdateMgr::Refuse(const SUpdateInfo* entry, const SString& reason) const
{
    SString line(u"Update refused: ");
    if (entry)
        line += entry->GetMessageTitle() + SString(u": ");
    line += reason;
    SLogFile::Get()->LogDate(line);
    ReportLine(line);
}

// ----- folders -----

SFileSpec SUpdateMgr::GetStandardFolder(eFolderLocation location) const
{
    return SLocation::Get()->GetFolder(location);
}

void SUpdateMgr::GetLibraryFolders(eFolderLocation kind, bool all, std::vector<SFileSpec>& folders) const
{
    // The result replaces whatever the caller passed in. Without `all` it holds one folder, or
    // none when the default location is invalid, so callers must cope with an empty list.
    folders.clear();
    SLibraryMgr* manager = SLibraryMgr::Get();
    if (all)
        manager->GetSupportSubFolders(kind, static_cast<SLibraryMgr::eSupportProperties>(10), folders);
    else if (const SFileSpec folder = manager->GetDefaultSubFolder(kind); folder.IsValid())
        folders.push_back(folder);
}

// ----- the list's address -----

SString SUpdateMgr::GetUpdateListAddress() const
{
    const SString address = SAppDefaults::Get()->GetUpdateSystemURL();
    // An address in the application defaults takes precedence; the built-in location is used only
    // when that one is empty.
    return address.IsEmpty() ? SLocation::Get()->GetURL(eUrlUpdateSystem) : address;
}

bool SUpdateMgr::IsAllowedAddress(const SString& address) const
{
    return SStoreHost::IsConfiguredAddress(address);
}

// ----- what the installs reach -----

uint64_t SUpdateMgr::GetFreeSpace(const SFileSpec& folder) const
{
    // Zero means either a full volume or a failed query, and the caller cannot tell which.
    struct statvfs info {};
    fs::path path = SUpdatePaths::Native(folder);
    std::error_code error;
    // The target folder may not exist yet, and statvfs needs an existing path, so this climbs to
    // the nearest existing ancestor. If only /data exists, /data/packs/new is measured at /data.
    // The root is its own parent, which ends the loop there. The error_code form of exists returns
    // false instead of throwing, so an unreadable level is climbed past too.
    while (!path.empty() && !fs::exists(path, error) && path.has_parent_path() && path != path.parent_path())
        path = path.parent_path();
    if (path.empty() || ::statvfs(path.c_str(), &info) != 0)
        return 0;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
    // 4096 bytes give 4,096,000. The cast comes before the multiplication so that the product is
    // computed in 64 bits.
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

bool SUpdateMgr::IsHostReachable() const
{
    return SInternet().IsAvailable();
}

SString SUpdateMgr::GetStoreHost() const
{
    return SLocation::Get()->GetWebHosts().shipping;
}

bool SUpdateMgr::ReportInstalled(const SString& removalCode)
{
    // Results below 128 count as an answer from the store: 127 gives true, 128 gives false.
    return SPurchaseBrowserBase::Make()->RemoveFromPendingList(removalCode, SString(SPurchaseBrowserBase::kPendingComplete)) < 128;
}

int SUpdateMgr::BuildPurchase(const SString& address, SString& error)
{
    auto browser = SPurchaseBrowserBase::Make();
    const int result = browser->PrepareDownload(address, m_pProgressBox);
    // Read after PrepareDownload and before the browser goes out of scope. The caller's text is
    // overwritten whatever the result, so judge success by the returned number.
    error = browser->GetErrorText();
    return result;
}

bool SUpdateMgr::HasLibraryCatalogue() const
{
    return SLibraryMgr::Get()->GetDatabase().IsOpen();
}

bool SUpdateMgr::MergeLibraryDatabase(const SFileSpec& database)
{
    return SLibraryMgr::Get()->ImportDatabase(database);
}

void SUpdateMgr::RebuildLibraryDatabase()
{
    SLibraryMgr::Get()->BuildWorkingLibraryFile(nullptr, nullptr, nullptr);
}

bool SUpdateMgr::FindCue(long cueId, SCueInfo& cue) const
{
    return SLibraryMgr::Get()->GetCueFromID(cueId, cue);
}

void SUpdateMgr::VerifyCue(SCueInfo& cue)
{
    SLibraryMgr::Get()->VerifyAndUpdateCueStatus(cue);
}

bool SUpdateMgr::HasLibrary(long libraryId) const
{
    // The lookup needs somewhere to put the record; only its success matters here and the record
    // is discarded.
    SLibraryInfo library;
    return SLibraryMgr::Get()->GetLibraryFromID(libraryId, library);
}

void SUpdateMgr::MarkLibraryOwned(long libraryId)
{
    SLibraryInfo library;
    // An id the library does not know changes nothing and is not reported to the caller.
    if (SLibraryMgr::Get()->GetLibraryFromID(libraryId, library))
        library.SetOwned(true, SLibraryMgr::Get());
}

void SUpdateMgr::RescanCuePaths()
{
    SLibraryMgr::Get()->UpdateAllCuePaths();
}

void SUpdateMgr::ScanAfterInstall()
{
    // AfterInstallScan is static and cannot be overridden; this virtual step lets a derived
    // manager replace the scan.
    AfterInstallScan();
}

// ----- the work of the parts -----

bool SUpdateMgr::AddBackgroundFileHeader(const SFileSpec& file) { return Queue().AddBackgroundFileHeader(file); }
// The forwards from here on hold no logic, so a change in behaviour belongs in the part. The
// accessors are const but return a modifiable part, which is why const methods can forward too.
bool SUpdateMgr::AddDownloadInfo(const SPurchaseItemInfo& item) { return Queue().AddDownloadInfo(item); }
bool SUpdateMgr::AddFileDeleteUpdate(const SFileSpec& file) { return Queue().AddFileDeleteUpdate(file); }
bool SUpdateMgr::AddFileMoveUpdate(const SFileSpec& destination, const SFileSpec& source, bool copy) { return Queue().AddFileMoveUpdate(destination, source, copy); }
bool SUpdateMgr::AddNotifyStep() { return Queue().AddNotifyStep(); }
bool SUpdateMgr::ApplyLibraryUpdates() { return QueueRun().ApplyLibraryUpdates(); }
long SUpdateMgr::CheckForPendingLocalFiles() { return QueueRun().CheckForPendingLocalFiles(); }
void SUpdateMgr::CleanupUpdates(bool deleteWork) { Queue().CleanupUpdates(deleteWork); }
SFileSpec SUpdateMgr::CreateTWUPWorkFolder(const SFileSpec& package) const { return Packages().CreateTWUPWorkFolder(package); }
long SUpdateMgr::DecompressFile(const SFileSpec& archive, const SFileSpec& folder, bool deleteArchive) { return Packages().DecompressFile(archive, folder, deleteArchive); }
bool SUpdateMgr::DecryptAddTWUPFiles(const std::vector<SFileSpec>& files, const SString& tie) { return Packages().DecryptAddTWUPFiles(files, tie); }
void SUpdateMgr::DeleteArchiveWorkItems() const { Queue().DeleteArchiveWorkItems(); }
void SUpdateMgr::DeleteMasterUpdatesFile() { Queue().DeleteMasterUpdatesFile(); }
// Refused targets come back as invalid references among the others, so check each one before using
// it.
void SUpdateMgr::DetermineFileLocations(const SUpdateInfo& entry, std::vector<SFileSpec>& targets) const { Lists().DetermineFileLocations(entry, targets); }
// Const covers the manager's own members only: the list shrinks, and dropped entries are marked in
// the open document.
void SUpdateMgr::DetermineRequiredUpdates(std::vector<SUpdateInfo>& list) const { Lists().DetermineRequiredUpdates(list); }
bool SUpdateMgr::DownloadFile(const SFileSpec& address, const SFileSpec& destination, bool encrypted) { return Fetcher().DownloadFile(address, destination, encrypted); }
SFileSpec SUpdateMgr::DownloadUpdateFile() const { return Fetcher().DownloadUpdateFile(); }
SFileSpec SUpdateMgr::DownloadUpdateFile(SProgressBoxBase* box) const { return Fetcher().DownloadUpdateFile(box); }
DOMNode* SUpdateMgr::GetFileUpdatesNode(const SFileSpec& file) { return Queue().GetFileUpdatesNode(file); }
SFileSpec SUpdateMgr::GetMasterUpdatesFile() const { return Queue().GetMasterUpdatesFile(); }
bool SUpdateMgr::GetUpdates(std::vector<SUpdateInfo>& list, bool local) { return Lists().GetUpdates(list, local); }
bool SUpdateMgr::PerformDBRebuild(const std::vector<SUpdateInfo>& list) { return QueueRun().PerformDBRebuild(list); }
bool SUpdateMgr::PrepareDisplayUpdate(const SPurchaseItemInfo& item) { return Queue().PrepareDisplayUpdate(item); }
bool SUpdateMgr::PrepareDownloadUpdate(const SString& address, bool build) { return Queue().PrepareDownloadUpdate(address, build); }
bool SUpdateMgr::PrepareUpdate(const SFileSpec& file, bool cleanup, long cueId) { return Queue().PrepareUpdate(file, cleanup, cueId); }
long SUpdateMgr::ProcessFile(SUpdateInfo& entry, const SFileSpec& source) { return Entries().ProcessFile(entry, source); }
long SUpdateMgr::ProcessFileMoves(SUpdateInfo& entry) { return Entries().ProcessFileMoves(entry); }
long SUpdateMgr::ProcessInstruction(SUpdateInfo& entry) { return Entries().ProcessInstruction(entry); }
bool SUpdateMgr::ProcessPendingUpdates(bool installWithoutAsking, juce::Component* window) { return QueueRun().ProcessPendingUpdates(installWithoutAsking, window); }
long SUpdateMgr::ProcessSoundFile(SUpdateInfo& entry, const SFileSpec& source) { return Entries().ProcessSoundFile(entry, source); }
long SUpdateMgr::ProcessTWDLFile(SUpdateInfo& entry, const SFileSpec& package) { return Packages().ProcessTWDLFile(entry, package); }
long SUpdateMgr::ProcessTWUPFile(SUpdateInfo& entry, const SFileSpec& package) { return Packages().ProcessTWUPFile(entry, package); }
long SUpdateMgr::ProcessUpdate(SUpdateInfo& entry) { return Entries().ProcessUpdate(entry); }
long SUpdateMgr::ReadXMLUpdates(std::vector<SUpdateInfo>& list) const { return Lists().ReadXMLUpdates(list); }
bool SUpdateMgr::RebuildItemInfo() const { return Queue().RebuildItemInfo(); }
bool SUpdateMgr::RestartBackgroundUpdates() { return QueueRun().RestartBackgroundUpdates(); }
bool SUpdateMgr::RunBackgroundUpdateLoop() { return QueueRun().RunBackgroundUpdateLoop(); }
void SUpdateMgr::SetDefaultUpdateFile() { Queue().SetDefaultUpdateFile(); }
bool SUpdateMgr::ShowFile(const std::vector<SUpdateInfo>& list, juce::Component* window) { return QueueRun().ShowFile(list, window); }
bool SUpdateMgr::ShowRestart(const std::vector<SUpdateInfo>& list) { return QueueRun().ShowRestart(list); }
DOMNode* SUpdateMgr::StartUpdateFile(bool& opened) { return Queue().StartUpdateFile(opened); }
void SUpdateMgr::UpdateVersionNumber(const SUpdateInfo& entry) { Lists().UpdateVersionNumber(entry); }
