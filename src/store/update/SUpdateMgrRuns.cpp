// The updater's public operations: checks, installs, the passes of a run (in the background,
// or the update window's passes without a window) and the steps after a run.
#include "store/update/SUpdateMgr.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>

#include "JuceHeader.h"
#include "foundation/jobs/SCryptoBase.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/log/SLogFile.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/text/FileText.h"
#include "foundation/time/SDateTime.h"
#include "library/manager/SLibraryMgr.h"
#include "store/account/SAccountMgr.h"
#include "store/packages/SLibraryUpdates.h"
#include "store/packages/SPlacedPackages.h"
#include "store/update/SUpdatePassRunner.h"

namespace fs = std::filesystem;

namespace {

/** Restores the run mode when it goes. */
class SRunModeScope
{
public:
    SRunModeScope(SUpdateMgr& manager, SUpdateMgr::eRunMode mode) : m_Manager(manager) { m_Manager.SetRunMode(mode); }
    ~SRunModeScope() { m_Manager.SetRunMode(SUpdateMgr::eRunNormal); }
    SRunModeScope(const SRunModeScope&) = delete;
    SRunModeScope& operator=(const SRunModeScope&) = delete;

private:
    SUpdateMgr& m_Manager;
};

/** Holds the install lock while it lives. */
class SInstallLock
{
public:
    SInstallLock() { SUpdateMgr::s_bInstallLock = true; }
    ~SInstallLock() { SUpdateMgr::s_bInstallLock = false; }
    SInstallLock(const SInstallLock&) = delete;
    SInstallLock& operator=(const SInstallLock&) = delete;
};

bool AnyWith(const std::vector<SUpdateInfo>& list, bool (SUpdateInfo::*test)() const)
{
    for (const SUpdateInfo& entry : list)
        if (entry.GetUpdateStatus() == SUpdateInfo::eStatusSuccess && (entry.*test)())
            return true;
    return false;
}

/** Whether `path` lies inside `folder` (both made absolute and normal). */
bool IsUnder(const fs::path& path, const fs::path& folder)
{
    const fs::path p = path.lexically_normal();
    const fs::path f = folder.lexically_normal();
    auto it = p.begin();
    for (const auto& part : f)
    {
        if (part.empty())
            break;
        if (it == p.end() || *it != part)
            return false;
        ++it;
    }
    return true;
}

} // namespace

// ----- checks -----

void SUpdateMgr::SetUpdateTimes()
{
    SDateTime now;
    now.SetCurrentDateTime();
    Prefs()->SetLastUpdateTime(now.GetDateTimeNative());
    now.AddWeek();
    Prefs()->SetNextUpdateTime(now.GetDateTimeNative());
}

bool SUpdateMgr::PerformUpdate(juce::Component* window)
{
    if (m_bFetchingAside)
    {
        // The user's check runs once the automatic one has its list; it is never dropped.
        m_bCheckAskedDuringFetch = true;
        SLogFile::Get()->LogDate(SString(u"Update check asked for while the automatic check runs: it follows that check."));
        return false;
    }
    bool checkFailed = false;
    m_bQueuedDuringCheck = false;
    SUpdatePassRunner runner(*this);
    runner.SetCheckServer(true);
    const bool result = RunPassesAndOpenProject(runner, window);
    checkFailed = runner.GetCheckFailed();
    if (!checkFailed)
        SetUpdateTimes();
    DeleteDatabase();
    if (runner.GetCancelled())
        m_bQueuedDuringCheck = false; // what it queued waits for the next start
    return InstallQueuedDuringCheck(window) && result;
}

bool SUpdateMgr::PerformUpdateIfRequired(juce::Component* window)
{
    if (!Prefs()->GetAutoUpdate())
        return false;
    const double next = Prefs()->GetNextUpdateTime();
    SDateTime now;
    now.SetCurrentDateTime();
    if (next != 0 && !(now.GetDateTimeNative() > next))
        return false;
    if (m_bFetchingAside)
        return false;
    // The wait on the network is a thread's of its own; the list it fetched is read here and,
    // when it offers something, by the update window's check without fetching it again.
    m_bFetchingAside = true;
    {
        // The events handled meanwhile start no install: the manager is the fetch's.
        const bool locked = s_bInstallLock;
        s_bInstallLock = true;
        m_FetchedList = DownloadUpdateFileAside();
        s_bInstallLock = locked;
    }
    m_bFetchingAside = false;
    std::vector<SUpdateInfo> list;
    const bool fetched = GetUpdates(list, false);
    bool result = false;
    const bool listShown = fetched && !list.empty();
    if (listShown)
    {
        list.clear();
        m_FetchedList = m_CurrentUpdateFile;
        result = PerformUpdate(window);
        m_FetchedList.reset();
    }
    else
    {
        // A list that could not be fetched is asked for again at the next start, and no check is
        // recorded: the Internet page's last-update date would name a check that was not made.
        if (fetched)
            SetUpdateTimes();
        result = fetched;
    }
    DeleteDatabase();
    RunRequestsMadeDuringFetch(listShown, window);
    return result;
}

void SUpdateMgr::RunRequestsMadeDuringFetch(bool listShown, juce::Component* window)
{
    const bool checkAsked = std::exchange(m_bCheckAskedDuringFetch, false);
    std::vector<std::pair<SFileSpec, EHandling>> packages;
    packages.swap(m_PackagesOpenedDuringFetch);
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && manager->hasStopMessageBeenSent())
        return;
    // The list the automatic check showed answers the user's check too; one that showed
    // nothing (no update needed, or no list) leaves the user's check to run and say so.
    if (checkAsked && !listShown)
        PerformUpdate(window);
    for (const auto& [package, handling] : packages)
        InstallFile(package, handling, window);
}

bool SUpdateMgr::PerformStartupUpdate()
{
    bool checkFailed = false;
    m_bQueuedDuringCheck = false;
    SUpdatePassRunner runner(*this);
    runner.SetCheckServer(true);
    runner.SetInstallWithoutAsking(true);
    const bool result = RunPassesAndOpenProject(runner, nullptr);
    checkFailed = runner.GetCheckFailed();
    if (!checkFailed)
        SetUpdateTimes();
    DeleteDatabase();
    if (runner.GetCancelled())
        m_bQueuedDuringCheck = false;
    return InstallQueuedDuringCheck(nullptr) && result;
}

bool SUpdateMgr::InstallQueuedDuringCheck(juce::Component* window)
{
    if (!m_bQueuedDuringCheck)
        return true;
    m_bQueuedDuringCheck = false;
    // The user chose to install the entries that downloaded these; while another install
    // runs they wait in the queue for the next start.
    if (s_bInstallLock)
        return false;
    const SInstallLock lock;
    m_CurrentTie.Clear();
    const bool result = RunUpdateLoop(true, window);
    if (result)
        ScanAfterInstall();
    return result;
}

bool SUpdateMgr::StartupUpdateCheck(bool installWithoutAsking, juce::Component* window)
{
    {
        const SRunModeScope mode(*this, eRunStartupCheck);
        InitUpdateStrings(Text("TITLE_UPDATE_STARTUP"), Text("TEXT_UPDATE_STARTUP"));
        RemoveLeftWork();
        ProcessPendingUpdates(installWithoutAsking, window);
        if (m_lProcessedCount > 0)
            RescanCuePaths();
    }
    ResetUpdateStrings();
    return true;
}

// ----- installs -----

bool SUpdateMgr::InstallFile(const SFileSpec& package, EHandling handling, juce::Component* window)
{
    const SString extension = package.GetFileNameExtension();
    const bool twup = extension.CompareIgnoreCase(SString(u"twup")) == 0;
    const bool twdl = extension.CompareIgnoreCase(SString(u"twdl")) == 0;
    if (!twup && !twdl)
    {
        if (extension.IsEmpty())
            std::cout << "No filetype information for '" << FileText::ToUTF8(package.GetFileName()) << "'\n";
        else
            std::cout << "Unrecognized filetype '" << FileText::ToUTF8(extension) << "'\n";
        return false;
    }
    if (m_bFetchingAside)
    {
        // The user said yes to installing it: it installs once the automatic check has its list.
        m_PackagesOpenedDuringFetch.emplace_back(package, handling);
        SLogFile::Get()->LogDate(SString(u"Package opened while the automatic update check runs, installed after it: ") +
                                 package.GetPath());
        return false;
    }
    if (s_bInstallLock)
        return false;
    m_eRunMode = eRunNormal;
    InitUpdateStrings(Text("TITLE_UPDATE_LOCAL"), Text("TEXT_UPDATE_LOCAL"));
    const bool result = OpenUpdatePackFile(package, twdl, window);
    ResetUpdateStrings();
    return result;
}

bool SUpdateMgr::OpenUpdatePackFile(const SFileSpec& package, bool installWithoutAsking, juce::Component* window)
{
    if (s_bInstallLock)
        return false;
    const SInstallLock lock;
    m_lProcessedCount = 0;
    m_bFailureSeen = false;
    if (m_eRunMode == eRunBackground)
        SUpdateHost::Get().SetMonitorPackName(package.GetFileNameNoExtension());
    // The queue stays: what failed before, and purchases not yet finished, are tried again with it.
    // Deleting it would leave the unpacked work of a stopped run on disk, named by nothing, its
    // downloaded package already gone.
    m_CurrentTie.Clear();
    if (!PrepareUpdate(package, false, 0))
        return false;
    const bool result = RunUpdateLoop(installWithoutAsking, window);
    if (result)
        ScanAfterInstall();
    return result;
}

bool SUpdateMgr::InstallFromURL(const SString& address, bool build, juce::Component* window)
{
    if (s_bInstallLock)
        return false;
    bool result = false;
    {
        const SRunModeScope mode(*this, eRunPurchase);
        InitUpdateStrings(Text("TITLE_UPDATE_PURCHASE"), Text("TEXT_UPDATE_PURCHASE"));
        result = OpenUpdateURL(address, build, window);
    }
    ResetUpdateStrings();
    return result;
}

bool SUpdateMgr::OpenUpdateURL(const SString& address, bool build, juce::Component* window)
{
    if (s_bInstallLock)
        return false;
    const SInstallLock lock;
    m_lProcessedCount = 0;
    m_bFailureSeen = false;
    SPurchaseItemInfo item;
    SAccountMgr* account = GetAccount();
    const bool haveItem = account && account->GetItemInfo(item);
    // The purchase's entries and its record carry one tie, so that its report names it alone.
    SPurchaseItemInfo named;
    named.m_ListingURL = haveItem ? item.m_ListingURL : address;
    SString tie = named.GetRemovalCode();
    if (tie.IsEmpty())
        tie = SString(u"purchase");
    bool opened = false;
    if (!StartUpdateFile(opened))
        return false;
    RemoveEntriesOfTie(tie); // an interrupted try of this purchase starts again
    FinishWriter(opened);
    m_CurrentTie = tie;
    bool queued = PrepareDownloadUpdate(address, build);
    if (queued && haveItem)
        queued = AddDownloadInfo(item);
    m_CurrentTie.Clear();
    return queued && RunUpdateLoop(true, window);
}

int SUpdateMgr::DisplayPendingList(const std::vector<SPurchaseItemInfo>& items, juce::Component*)
{
    if (s_bInstallLock || m_eRunMode == eRunBackground)
        return SUpdateHost::eChoiceLater;
    const SInstallLock lock;
    bool opened = false;
    if (!StartUpdateFile(opened))
        return SUpdateHost::eChoiceLater;
    RemoveEntriesOfTie(SString(UI_ATTRVAL_DISPLAY_TIE));
    FinishWriter(opened);
    m_CurrentTie = SString(UI_ATTRVAL_DISPLAY_TIE);
    for (const SPurchaseItemInfo& item : items)
        PrepareDisplayUpdate(item);
    m_CurrentTie.Clear();
    InitUpdateStrings(Text("TITLE_PENDING_DOWNLOAD"), Text("TEXT_PENDING_DOWNLOAD"));
    std::vector<SUpdateInfo> shown;
    SetDefaultUpdateFile();
    if (Open(&m_CurrentUpdateFile))
    {
        m_bQueueOpen = true;
        std::vector<SUpdateInfo> all;
        ReadXMLUpdates(all);
        for (const SUpdateInfo& entry : all)
            if (entry.GetAttributeString(SString(UI_ATTR_ITEM_TIE), entry.GetDefaultNode()) == SString(UI_ATTRVAL_DISPLAY_TIE))
                shown.push_back(entry);
    }
    // A queue that could not be kept (no content key to encipher it, a folder that cannot be
    // written) holds none of the purchases: the user is told which wait, never that none do.
    SUpdateHost::EChoice choice = SUpdateHost::eChoiceLater;
    if (shown.empty() && !items.empty())
    {
        // By their titles, in quotes: "A", "B" and "C".
        SString names;
        for (size_t i = 0; i < items.size(); ++i)
        {
            const SString title = SString(u"\u201c") + items[i].m_Name + SString(u"\u201d");
            names = i == 0 ? title : names + SString(i + 1 == items.size() ? u" and " : u", ") + title;
        }
        // Without the content pass phrase nothing enciphered can be kept: that is the cause to name.
        Message(SCryptoBase::IsContentKeyConfigured() ? "PENDING_DOWNLOADS_NOT_OFFERED" : "PENDING_DOWNLOADS_NO_CONTENT_KEY",
                names);
    }
    else
        choice = SUpdateHost::Get().OfferPendingDownloads(*this, shown);
    shown.clear();
    // Only the list's own entries go; whatever else the queue holds stays.
    RemoveEntriesOfTie(SString(UI_ATTRVAL_DISPLAY_TIE));
    FinishQueueRun();
    ResetUpdateStrings();
    return choice;
}

void SUpdateMgr::DisplayCallback(int choice)
{
    if (choice == SUpdateHost::eChoiceRemove)
        if (SAccountMgr* account = GetAccount())
            account->RemovePendingInstalls(m_pProgressBox);
}

void SUpdateMgr::AfterInstallScan()
{
    SLibraryMgr* library = SLibraryMgr::Get();
    library->Changed(SLibraryMgr::kLibChangeCuePaths | SLibraryMgr::kLibChangeReloadAll, true);
    library->UpdateAllCuePaths();
}

// ----- runs -----

bool SUpdateMgr::RunUpdateLoop(bool installWithoutAsking, juce::Component* window)
{
    if (m_eRunMode == eRunBackground)
        return RunBackgroundUpdateLoop();
    SUpdatePassRunner runner(*this);
    runner.SetInstallWithoutAsking(installWithoutAsking);
    return RunPassesAndOpenProject(runner, window);
}

bool SUpdateMgr::RunPassesAndOpenProject(SUpdatePassRunner& runner, juce::Component* window)
{
    m_ProjectToOpen = SFileSpec();
    const bool result = SUpdateHost::Get().RunPasses(runner, window);
    // The project a run installed for display opens once its window has closed.
    const SFileSpec project = m_ProjectToOpen;
    m_ProjectToOpen = SFileSpec();
    if (project.IsValid() && !SUpdateHost::Get().OpenProject(project))
        SLogFile::Get()->LogDate(SString(u"Update: the installed project could not be opened: ") + project.GetPath());
    return result;
}

void SUpdateMgr::LoadPass(std::vector<SUpdateInfo>& list)
{
    ReadXMLUpdates(list);
    for (auto it = list.begin(); it != list.end();)
    {
        const SUpdateInfo::eUpdateStatus status = it->GetUpdateStatus();
        if (status == SUpdateInfo::eStatusFailed || status == SUpdateInfo::eStatusSuccess || status == SUpdateInfo::eStatusDiscarded ||
            it->GetAttributeString(SString(UI_ATTR_ITEM_TIE), it->GetDefaultNode()) == SString(UI_ATTRVAL_DISPLAY_TIE))
            it = list.erase(it);
        else
            ++it;
    }
    DetermineRequiredUpdates(list);
}

bool SUpdateMgr::RunBackgroundUpdateLoop()
{
    SUpdateHost& host = SUpdateHost::Get();
    SProgressBoxBase* saved = m_pProgressBox;
    if (SProgressBoxBase* monitor = host.GetMonitor())
        m_pProgressBox = monitor;
    host.InitializeMonitor(true, false);
    m_LibraryUpdates.clear();
    bool allSucceeded = true;
    bool ended = false;
    std::vector<SUpdateInfo> list;
    for (bool first = true; !ended; first = false)
    {
        if (first)
        {
            if (!GetUpdates(list, true))
                list.clear();
        }
        else
            LoadPass(list);
        host.SetMonitorCounts(0, static_cast<long>(list.size()));
        if (list.empty())
            break;
        bool progress = false;
        for (size_t index = 0; index < list.size() && !ended; ++index)
        {
            if (host.IsInterruptRequested())
            {
                ended = true;
                allSucceeded = false;
                break;
            }
            SUpdateInfo& entry = list[index];
            long result = 0;
            if (entry.GetUpdateStatus() == SUpdateInfo::eStatusReady)
            {
                result = ProcessUpdate(entry);
                host.DidInstall(entry, result);
                if (entry.GetUpdateStatus() == SUpdateInfo::eStatusSuccess)
                    progress = true;
            }
            host.SetMonitorCounts(static_cast<long>(index + 1), static_cast<long>(list.size()));
            if (entry.GetUpdateStatus() != SUpdateInfo::eStatusSuccess)
                allSucceeded = false;
            if (result == 2)
                ended = true;
        }
        if (!progress)
            break;
    }
    m_bFileMoves = false;
    host.SetMonitorPhase(7);
    host.SetMonitorCanCancel(false);
    if (!host.IsInterruptRequested())
    {
        list.clear();
        ReadXMLUpdates(list);
        PerformDBRebuild(list);
        if (!allSucceeded)
            host.ShowMessage("ERR_UPDATE_FAIL", m_ErrorText);
        ShowRestart(list);
    }
    list.clear();
    FinishQueueRun();
    m_pProgressBox = saved;
    return allSucceeded;
}

bool SUpdateMgr::ProcessPendingUpdates(bool installWithoutAsking, juce::Component* window)
{
    m_lProcessedCount = 0;
    CheckForPendingLocalFiles();
    std::vector<SUpdateInfo> list;
    const bool read = GetUpdates(list, true);
    bool todo = false;
    for (const SUpdateInfo& entry : list)
        todo = todo || entry.GetUpdateStatus() != SUpdateInfo::eStatusSuccess;
    list.clear();
    if (!read || !todo)
    {
        FinishQueueRun();
        return true;
    }
    if (m_eRunMode == eRunStartupCheck)
        RebuildItemInfo();
    RunUpdateLoop(installWithoutAsking, window);
    if (m_eRunMode == eRunStartupCheck)
        if (SAccountMgr* account = GetAccount())
            account->ClearSavedPurchaseInfo();
    return true;
}

long SUpdateMgr::CheckForPendingLocalFiles()
{
    std::vector<SUpdateInfo> list;
    GetUpdates(list, true);
    std::vector<fs::path> named;
    {
        std::vector<SUpdateInfo> all;
        ReadXMLUpdates(all);
        for (const SUpdateInfo& entry : all)
            if (const SFileSpec folder = entry.GetLocalPath(); folder.IsValid())
                named.push_back(fs::path(folder.GetNativePath()) / FileText::ToUTF8(entry.GetUpdateFile().GetFileName()));
    }
    list.clear();
    const SFileSpec packs = GetStandardFolder(eUpdatePacksFolder);
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(fs::path(packs.GetNativePath()), error))
    {
        const std::string name = item.path().filename().string();
        std::string extension = item.path().extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name.empty() || name.front() == '.' || extension != ".twup" || !item.is_regular_file(error))
            continue;
        if (std::find(named.begin(), named.end(), item.path()) == named.end())
            found.push_back(item.path());
    }
    std::sort(found.begin(), found.end());
    // A package the updater wrote there from a list keeps that list's trust; any other is the user's.
    const SPlacedPackages placed(packs);
    placed.Prune();
    long queued = 0;
    for (const fs::path& file : found)
    {
        const SFileSpec package = SFileSpec::FromNativePath(file.string());
        bool mayInstallCode = true;
        if (placed.Find(package, mayInstallCode))
            SLogFile::Get()->LogDate(SString(u"Update: a package the updater placed from a list is queued with that list's trust: ") +
                                     package.GetFileName());
        const bool saved = m_bCurrentMayInstallCode;
        m_bCurrentMayInstallCode = mayInstallCode;
        queued += PrepareUpdate(package, true, 0) ? 1 : 0;
        m_bCurrentMayInstallCode = saved;
    }
    return queued;
}

bool SUpdateMgr::RestartBackgroundUpdates()
{
    if (!s_bInstallLock)
    {
        m_eRunMode = eRunBackground;
        SetDefaultUpdateFile();
    }
    const SFileSpec queue = GetMasterUpdatesFile();
    if (m_eRunMode == eRunBackground && queue.Exists())
    {
        std::vector<SUpdateInfo> list;
        if (GetUpdates(list, true))
        {
            bool todo = false;
            for (const SUpdateInfo& entry : list)
                todo = todo || entry.GetUpdateStatus() != SUpdateInfo::eStatusSuccess;
            list.clear();
            if (todo)
            {
                const SString pack = GetAttributeString(SString(UI_ATTR_PACK_NAME), SString(u"/Updates"));
                Close();
                if (SUpdateHost::Get().BackgroundProcessUpdates(pack))
                    return true;
            }
            else
                CleanupUpdates(true);
        }
    }
    if (!s_bInstallLock)
    {
        m_eRunMode = eRunNormal;
        SetDefaultUpdateFile();
    }
    return false;
}

// ----- after a run -----

bool SUpdateMgr::PerformDBRebuild(const std::vector<SUpdateInfo>& list)
{
    if (!HasLibraryCatalogue())
        return true;
    const bool rebuild = AnyWith(list, &SUpdateInfo::UpdateRequiresDBRebuild);
    bool hitFiles = false;
    for (const SUpdateInfo& entry : list)
        hitFiles = hitFiles || (entry.GetUpdateStatus() == SUpdateInfo::eStatusSuccess &&
                                entry.GetFileLocation() == SUpdateInfo::eLocationHitFiles &&
                                entry.FindOneOf(SString(UI_XPATH_FILE)) != nullptr);
    if (m_eRunMode == eRunBackground)
    {
        if (rebuild || hitFiles)
            AddLibraryUpdate(std::make_unique<SLibraryUpdateDBRebuild>(rebuild, hitFiles));
    }
    else
    {
        if (rebuild)
            RebuildLibraryDatabase();
        if (hitFiles)
            SUpdateHost::Get().LoadHitFileInfo();
    }
    ReportLine(rebuild ? eReportDatabaseRebuilt : eReportNoRebuild);
    return true;
}

bool SUpdateMgr::ShowRestart(const std::vector<SUpdateInfo>& list)
{
    if (AnyWith(list, &SUpdateInfo::UpdateRequiresRestart))
        SUpdateHost::Get().ShowMessage("UPDMGR_RESTART_RECOMMENDED", SString());
    return true;
}

bool SUpdateMgr::ShowFile(const std::vector<SUpdateInfo>& list, juce::Component*)
{
    m_ProjectToOpen = SFileSpec();
    for (const SUpdateInfo& entry : list)
    {
        if (entry.GetUpdateStatus() != SUpdateInfo::eStatusSuccess || !entry.UpdateRequiresDisplay())
            continue;
        std::vector<SFileSpec> targets;
        DetermineFileLocations(entry, targets);
        if (targets.empty() || !targets.front().IsValid() || !targets.front().Exists())
            continue;
        const SFileSpec& file = targets.front();
        if (file.GetFileNameExtension().CompareIgnoreCase(SString(u"SEQ")) == 0)
            m_ProjectToOpen = file;
        else
        {
            ReportLine(eReportFileShown, entry);
            // A file is deleted only once it was shown.
            if (SUpdateHost::Get().ShowHTMLFile(file))
            {
                std::error_code ignored;
                fs::remove(fs::path(file.GetNativePath()), ignored);
            }
        }
    }
    return true;
}

bool SUpdateMgr::ApplyLibraryUpdates()
{
    if (m_LibraryUpdates.empty())
        return true;
    SLibraryMgr* library = SUpdateHost::Get().GetBackgroundLibraryMgr();
    if (!library)
        return false;
    SBroadcast* broadcaster = SBroadcast::Get();
    const bool wasPaused = broadcaster->m_bPauseBroadcast.exchange(true);
    bool all = true;
    for (std::unique_ptr<SLibraryUpdateBase>& update : m_LibraryUpdates)
    {
        if (!update)
            continue;
        if (update->ApplyUpdate(library))
            update.reset();
        else
            all = false;
    }
    broadcaster->m_bPauseBroadcast = wasPaused;
    if (all)
        m_LibraryUpdates.clear();
    return true;
}

// ----- the queue between runs -----

DOMNode* SUpdateMgr::FindItemInfo(const SString& tie) const
{
    if (!IsOpen())
        return nullptr;
    std::vector<DOMNode*> infos;
    Query(SString(u"/Updates/ItemInfo"));
    GetQueryResults(infos);
    for (DOMNode* info : infos)
        if (GetAttributeString(SString(UI_ATTR_ITEM_TIE), info) == tie)
            return info;
    return nullptr;
}

bool SUpdateMgr::TieHasFailure(const SString& tie) const
{
    std::vector<SUpdateInfo> all;
    ReadXMLUpdates(all);
    for (const SUpdateInfo& entry : all)
        if (entry.GetAttributeString(SString(UI_ATTR_ITEM_TIE), entry.GetDefaultNode()) == tie &&
            entry.GetInstruction() != SString(UI_INSTR_NOTIFY))
        {
            const SUpdateInfo::eUpdateStatus status = entry.GetUpdateStatus();
            const bool refused = !entry.GetAttributeString(SString(UI_ATTR_REFUSED), entry.GetDefaultNode()).IsEmpty();
            if (status != SUpdateInfo::eStatusSuccess && (status != SUpdateInfo::eStatusDiscarded || refused))
                return true;
        }
    return false;
}

void SUpdateMgr::RemoveEntriesOfTie(const SString& tie)
{
    if (!IsOpen() || tie.IsEmpty())
        return;
    std::vector<DOMNode*> nodes;
    Query(SString(u"/Updates/*"));
    GetQueryResults(nodes);
    for (DOMNode* node : nodes)
        if (GetAttributeString(SString(UI_ATTR_ITEM_TIE), node) == tie)
            Delete(node);
}

void SUpdateMgr::FinishQueueRun()
{
    if (!m_bQueueOpen || !IsOpen())
    {
        Close();
        return;
    }
    std::vector<SUpdateInfo> all;
    ReadXMLUpdates(all);
    std::vector<fs::path> stillNeeded;
    for (const SUpdateInfo& entry : all)
    {
        const SUpdateInfo::eUpdateStatus status = entry.GetUpdateStatus();
        if (status != SUpdateInfo::eStatusSuccess && status != SUpdateInfo::eStatusDiscarded)
            if (const SFileSpec folder = entry.GetLocalPath(); folder.IsValid())
                stillNeeded.push_back(fs::path(folder.GetNativePath()));
    }
    std::vector<DOMNode*> finished;
    for (const SUpdateInfo& entry : all)
    {
        const SUpdateInfo::eUpdateStatus status = entry.GetUpdateStatus();
        if (status != SUpdateInfo::eStatusSuccess && status != SUpdateInfo::eStatusDiscarded)
            continue;
        bool keep = false;
        for (const SFileSpec& item : {entry.GetCleanupPath(), entry.GetCleanupFile()})
        {
            if (!item.IsValid() || !item.Exists())
                continue;
            const fs::path path(item.GetNativePath());
            bool needed = false;
            for (const fs::path& folder : stillNeeded)
                needed = needed || IsUnder(folder, path);
            if (needed)
            {
                // Kept with its work items until the entries that need them are done too.
                keep = true;
                continue;
            }
            if (IsInOwnFolders(item))
            {
                std::error_code ignored;
                fs::remove_all(path, ignored);
            }
            else
                Refuse(&entry, SString(u"a clean-up path outside the updater's folders is kept"));
        }
        if (!keep)
            finished.push_back(entry.GetDefaultNode());
    }
    all.clear();
    for (DOMNode* node : finished)
        Delete(node);
    // Records of purchases whose entries have all gone are finished too.
    std::vector<DOMNode*> infos;
    Query(SString(u"/Updates/ItemInfo"));
    GetQueryResults(infos);
    for (DOMNode* info : infos)
    {
        const SString tie = GetAttributeString(SString(UI_ATTR_ITEM_TIE), info);
        bool used = false;
        std::vector<SUpdateInfo> left;
        ReadXMLUpdates(left);
        for (const SUpdateInfo& entry : left)
            used = used || entry.GetAttributeString(SString(UI_ATTR_ITEM_TIE), entry.GetDefaultNode()) == tie;
        if (!used)
            Delete(info);
    }
    const bool empty = GetCountOf(SString(u"/Updates/*")) == 0;
    if (empty)
        DeleteMasterUpdatesFile();
    else
    {
        Save(nullptr, true, false);
        Close();
    }
    // The packages the run used up need no record any more.
    SPlacedPackages(GetStandardFolder(eUpdatePacksFolder)).Prune();
}
