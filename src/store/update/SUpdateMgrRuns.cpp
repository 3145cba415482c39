// The updater's public operations: checks, installs, the passes of a run (in the background,
// or the update window's passes without a window); the queue runs are SUpdateQueueRun's.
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
#include "store/update/SUpdateQueueWriter.h"
#include "store/update/SUpdateQueueRun.h"
#include "store/update/SUpdateListReader.h"
#include "store/update/SUpdateListFetcher.h"
#include "store/update/SUpdateFileRules.h"
#include "store/update/SUpdateEntryProcessor.h"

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
        m_FetchedList = Fetcher().DownloadUpdateFileAside();
        s_bInstallLock = locked;
    }
    m_bFetchingAside = false;
    std::vector<SUpdateInfo> list;
    const bool fetched = Lists().GetUpdates(list, false);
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
        Rules().RemoveLeftWork();
        QueueRun().ProcessPendingUpdates(installWithoutAsking, window);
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
    if (!Queue().PrepareUpdate(package, false, 0))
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
    if (!Queue().StartUpdateFile(opened))
        return false;
    QueueRun().RemoveEntriesOfTie(tie); // an interrupted try of this purchase starts again
    Queue().FinishWriter(opened);
    m_CurrentTie = tie;
    bool queued = Queue().PrepareDownloadUpdate(address, build);
    if (queued && haveItem)
        queued = Queue().AddDownloadInfo(item);
    m_CurrentTie.Clear();
    return queued && RunUpdateLoop(true, window);
}

int SUpdateMgr::DisplayPendingList(const std::vector<SPurchaseItemInfo>& items, juce::Component*)
{
    if (s_bInstallLock || m_eRunMode == eRunBackground)
        return SUpdateHost::eChoiceLater;
    const SInstallLock lock;
    bool opened = false;
    if (!Queue().StartUpdateFile(opened))
        return SUpdateHost::eChoiceLater;
    QueueRun().RemoveEntriesOfTie(SString(UI_ATTRVAL_DISPLAY_TIE));
    Queue().FinishWriter(opened);
    m_CurrentTie = SString(UI_ATTRVAL_DISPLAY_TIE);
    for (const SPurchaseItemInfo& item : items)
        Queue().PrepareDisplayUpdate(item);
    m_CurrentTie.Clear();
    InitUpdateStrings(Text("TITLE_PENDING_DOWNLOAD"), Text("TEXT_PENDING_DOWNLOAD"));
    std::vector<SUpdateInfo> shown;
    Queue().SetDefaultUpdateFile();
    if (Open(&m_CurrentUpdateFile))
    {
        m_bQueueOpen = true;
        std::vector<SUpdateInfo> all;
        Lists().ReadXMLUpdates(all);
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
        Entries().Message(SCryptoBase::IsContentKeyConfigured() ? "PENDING_DOWNLOADS_NOT_OFFERED" : "PENDING_DOWNLOADS_NO_CONTENT_KEY",
                          names);
    }
    else
        choice = SUpdateHost::Get().OfferPendingDownloads(*this, shown);
    shown.clear();
    // Only the list's own entries go; whatever else the queue holds stays.
    QueueRun().RemoveEntriesOfTie(SString(UI_ATTRVAL_DISPLAY_TIE));
    QueueRun().FinishQueueRun();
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
        return QueueRun().RunBackgroundUpdateLoop();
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
