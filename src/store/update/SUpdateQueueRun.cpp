/*
 * Runs the update queue in the background or on behalf of a caller, and closes it down afterwards.
 * Packages found in the packs folder are queued first, passes then install ready entries, and the
 * steps after a run read the statuses those passes left in the manager's open document.
 * FinishQueueRun comes last, because it deletes the finished entries that the rebuild, display and
 * restart steps depend on. Library changes made in background mode are collected in the manager
 * and applied later by ApplyLibraryUpdates.
 */
#include "store/update/SUpdateQueueRun.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "JuceHeader.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/log/SLogFile.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/text/FileText.h"
#include "library/manager/SLibraryMgr.h"
#include "store/account/SAccountMgr.h"
#include "store/packages/SLibraryUpdates.h"
#include "store/packages/SPlacedPackages.h"
#include "store/update/SUpdateEntryProcessor.h"
#include "store/update/SUpdateFileRules.h"
#include "store/update/SUpdateListReader.h"
#include "store/update/SUpdateMgr.h"
#include "store/update/SUpdateQueueWriter.h"

namespace fs = std::filesystem;

namespace {

// The test is a member function pointer, so one loop serves both the rebuild and the restart
// question. Entries that did not succeed are passed over, since they changed nothing that would
// need either.
bool QueueRunAnyWith(const std::vector<SUpdateInfo>& list, bool (SUpdateInfo::*test)() const)
{
    for (const SUpdateInfo& entry : list)
        if (entry.GetUpdateStatus() == SUpdateInfo::eStatusSuccess && (entry.*test)())
            return true;
    return false;
}

/** Whether `path` lies inside `folder` (both made absolute and normal). */
bool QueueRunIsUnder(const fs::path& path, const fs::path& folder)
{
    // Paths are compared component by component: "/a/bc" is not under "/a/b", although a plain
    // text prefix test would say so. A path counts as being under itself.
    const fs::path p = path.lexically_normal();
    const fs::path f = folder.lexically_normal();
    auto it = p.begin();
    for (const auto& part : f)
    {
        // A folder written with a trailing separator ends in an empty component, which must not be
        // compared.
        if (part.empty())
            break;
        if (it == p.end() || *it != part)
            return false;
        ++it;
    }
    return true;
}

} // namespace

SUpdateQueueRun::SUpdateQueueRun(SUpdateMgr& mgr) : m_Mgr(mgr) {}

// Reads the document afresh, so entries added while the previous pass ran are picked up, then
// removes those that this run must not process again before requirements are determined for the
// rest.
void SUpdateQueueRun::LoadPass(std::vector<SUpdateInfo>& list)
{
    m_Mgr.Lists().ReadXMLUpdates(list);
    for (auto it = list.begin(); it != list.end();)
    {
        const SUpdateInfo::eUpdateStatus status = it->GetUpdateStatus();
        // Failed entries are dropped from the list but stay in the document. Without this a
        // failing entry could be tried again in each pass; as it is, it waits for a later run.
        if (status == SUpdateInfo::eStatusFailed || status == SUpdateInfo::eStatusSuccess || status == SUpdateInfo::eStatusDiscarded ||
            it->GetAttributeString(SString(UI_ATTR_ITEM_TIE), it->GetDefaultNode()) == SString(UI_ATTRVAL_DISPLAY_TIE))
            it = list.erase(it);
        else
            ++it;
    }
    m_Mgr.Lists().DetermineRequiredUpdates(list);
}

bool SUpdateQueueRun::RunBackgroundUpdateLoop()
{
    SUpdateHost& host = SUpdateHost::Get();
    // The manager's progress box is borrowed for the length of the run and put back just before
    // returning, so an added early return would have to restore it too.
    SProgressBoxBase* saved = m_Mgr.m_pProgressBox;
    if (SProgressBoxBase* monitor = host.GetMonitor())
        m_Mgr.m_pProgressBox = monitor;
    host.InitializeMonitor(true, false);
    // PerformDBRebuild appends to this collection in background mode, so leftovers of an earlier
    // run are dropped first.
    m_Mgr.m_LibraryUpdates.clear();
    bool allSucceeded = true;
    bool ended = false;
    std::vector<SUpdateInfo> list;
    for (bool first = true; !ended; first = false)
    {
        if (first)
        {
            // A list that cannot be read is treated as empty, which leaves the loop at the check
            // below and goes on to the closing steps.
            if (!m_Mgr.Lists().GetUpdates(list, true))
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
            // The interrupt is looked at between entries, so an installation that has begun runs
            // to its end.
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
                result = m_Mgr.Entries().ProcessUpdate(entry);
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
        // Another pass is worthwhile only if this one installed something, as that may have made
        // further entries ready or added new ones. This condition is also what ends the loop when
        // the remaining entries cannot proceed.
        if (!progress)
            break;
    }
    m_Mgr.m_bFileMoves = false;
    host.SetMonitorPhase(7);
    host.SetMonitorCanCancel(false);
    // An interrupted run skips the rebuild and the messages, but still goes through FinishQueueRun
    // below, which saves what is left for the next run.
    if (!host.IsInterruptRequested())
    {
        list.clear();
        m_Mgr.Lists().ReadXMLUpdates(list);
        PerformDBRebuild(list);
        if (!allSucceeded)
            host.ShowMessage("ERR_UPDATE_FAIL", m_Mgr.m_ErrorText);
        ShowRestart(list);
    }
    // The entries refer to nodes of the open document, so they are released before FinishQueueRun
    // deletes nodes and closes it.
    list.clear();
    FinishQueueRun();
    m_Mgr.m_pProgressBox = saved;
    return allSucceeded;
}

bool SUpdateQueueRun::ProcessPendingUpdates(bool installWithoutAsking, juce::Component* window)
{
    m_Mgr.m_lProcessedCount = 0;
    // Must come before the list is read, so that packages queued here are part of what is checked
    // and installed.
    CheckForPendingLocalFiles();
    std::vector<SUpdateInfo> list;
    const bool read = m_Mgr.Lists().GetUpdates(list, true);
    bool todo = false;
    // One entry that is not yet successful is enough to start a run; failed ones left by an
    // earlier run count as well.
    for (const SUpdateInfo& entry : list)
        todo = todo || entry.GetUpdateStatus() != SUpdateInfo::eStatusSuccess;
    list.clear();
    // Even with nothing to install the queue is finished, which removes entries that succeeded
    // earlier together with their work items.
    if (!read || !todo)
    {
        FinishQueueRun();
        return true;
    }
    // At a startup check the account is given the purchase details saved in the queue, so that
    // they are available during the run. They are cleared again once the loop has returned.
    if (m_Mgr.m_eRunMode == SUpdateMgr::eRunStartupCheck)
        m_Mgr.Queue().RebuildItemInfo();
    m_Mgr.RunUpdateLoop(installWithoutAsking, window);
    if (m_Mgr.m_eRunMode == SUpdateMgr::eRunStartupCheck)
        if (SAccountMgr* account = m_Mgr.GetAccount())
            account->ClearSavedPurchaseInfo();
    return true;
}

long SUpdateQueueRun::CheckForPendingLocalFiles()
{
    std::vector<SUpdateInfo> list;
    m_Mgr.Lists().GetUpdates(list, true);
    // Builds the full path of each package the queue already names, by joining its local folder
    // and file name, so the scan below does not queue it a second time.
    std::vector<fs::path> named;
    {
        std::vector<SUpdateInfo> all;
        m_Mgr.Lists().ReadXMLUpdates(all);
        for (const SUpdateInfo& entry : all)
            if (const SFileSpec folder = entry.GetLocalPath(); folder.IsValid())
                named.push_back(fs::path(folder.GetNativePath()) / FileText::ToUTF8(entry.GetUpdateFile().GetFileName()));
    }
    list.clear();
    const SFileSpec packs = m_Mgr.GetStandardFolder(eUpdatePacksFolder);
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(fs::path(packs.GetNativePath()), error))
    {
        const std::string name = item.path().filename().string();
        std::string extension = item.path().extension().string();
        // The cast to unsigned char matters: std::tolower is undefined for negative values, which
        // a plain char can hold for bytes outside ASCII.
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // "Pack.TWUP" is accepted because the extension was lower-cased; hidden files, folders and
        // other types are skipped.
        if (name.empty() || name.front() == '.' || extension != ".twup" || !item.is_regular_file(error))
            continue;
        if (std::find(named.begin(), named.end(), item.path()) == named.end())
            found.push_back(item.path());
    }
    // Directory iteration has no defined order, so sorting makes the packages enter the queue in
    // the same order on each run.
    std::sort(found.begin(), found.end());
    // A package the updater wrote there from a list keeps that list's trust; any other is the user's.
    const SPlacedPackages placed(packs);
    placed.Prune();
    long queued = 0;
    for (const fs::path& file : found)
    {
        const SFileSpec package = SFileSpec::FromNativePath(file.string());
        // The default of true applies to a package without a record; Find can replace it with what
        // was recorded for a placed one.
        bool mayInstallCode = true;
        if (placed.Find(package, mayInstallCode))
            SLogFile::Get()->LogDate(SString(u"Update: a package the updater placed from a list is queued with that list's trust: ") +
                                     package.GetFileName());
        const bool saved = m_Mgr.m_bCurrentMayInstallCode;
        // NewUpdateNode reads this flag and marks the new entry when code may not be installed. It
        // is swapped in for this one package and then restored, so that it does not carry over to
        // the next.
        m_Mgr.m_bCurrentMayInstallCode = mayInstallCode;
        // The package is queued with clean-up on, so its file is recorded for deletion once the
        // entry is done. Only packages that were really written to the queue add to the returned
        // number.
        queued += m_Mgr.Queue().PrepareUpdate(package, true, 0) ? 1 : 0;
        m_Mgr.m_bCurrentMayInstallCode = saved;
    }
    return queued;
}

bool SUpdateQueueRun::RestartBackgroundUpdates()
{
    if (!SUpdateMgr::s_bInstallLock)
    {
        // The run mode decides which queue file GetMasterUpdatesFile names, so it has to be
        // changed before the default file is set. While the install lock is held, mode and file
        // stay as they are.
        m_Mgr.m_eRunMode = SUpdateMgr::eRunBackground;
        m_Mgr.Queue().SetDefaultUpdateFile();
    }
    const SFileSpec queue = m_Mgr.Queue().GetMasterUpdatesFile();
    if (m_Mgr.m_eRunMode == SUpdateMgr::eRunBackground && queue.Exists())
    {
        std::vector<SUpdateInfo> list;
        if (m_Mgr.Lists().GetUpdates(list, true))
        {
            bool todo = false;
            for (const SUpdateInfo& entry : list)
                todo = todo || entry.GetUpdateStatus() != SUpdateInfo::eStatusSuccess;
            list.clear();
            if (todo)
            {
                // The pack name is an attribute of the open document, so it is read before Close.
                const SString pack = m_Mgr.GetAttributeString(SString(UI_ATTR_PACK_NAME), SString(u"/Updates"));
                m_Mgr.Close();
                // On success the function returns here and the manager stays in background mode;
                // otherwise control falls through to the reset below.
                if (SUpdateHost::Get().BackgroundProcessUpdates(pack))
                    return true;
            }
            else
                m_Mgr.Queue().CleanupUpdates(true);
        }
    }
    if (!SUpdateMgr::s_bInstallLock)
    {
        m_Mgr.m_eRunMode = SUpdateMgr::eRunNormal;
        m_Mgr.Queue().SetDefaultUpdateFile();
    }
    return false;
}

bool SUpdateQueueRun::PerformDBRebuild(const std::vector<SUpdateInfo>& list)
{
    // Without a catalogue there is nothing to bring up to date, which counts as success.
    if (!m_Mgr.HasLibraryCatalogue())
        return true;
    const bool rebuild = QueueRunAnyWith(list, &SUpdateInfo::UpdateRequiresDBRebuild);
    bool hitFiles = false;
    // Looks for at least one installed entry that has a file element and belongs to the hit files,
    // because those need their information loaded again even when no full rebuild is due.
    for (const SUpdateInfo& entry : list)
        hitFiles = hitFiles || (entry.GetUpdateStatus() == SUpdateInfo::eStatusSuccess &&
                                entry.GetFileLocation() == SUpdateInfo::eLocationHitFiles &&
                                entry.FindOneOf(SString(UI_XPATH_FILE)) != nullptr);
    // A background run only records the work for ApplyLibraryUpdates; in the other modes it is
    // carried out at once.
    if (m_Mgr.m_eRunMode == SUpdateMgr::eRunBackground)
    {
        if (rebuild || hitFiles)
            m_Mgr.AddLibraryUpdate(std::make_unique<SLibraryUpdateDBRebuild>(rebuild, hitFiles));
    }
    else
    {
        if (rebuild)
            m_Mgr.RebuildLibraryDatabase();
        if (hitFiles)
            SUpdateHost::Get().LoadHitFileInfo();
    }
    m_Mgr.ReportLine(rebuild ? SUpdateMgr::eReportDatabaseRebuilt : SUpdateMgr::eReportNoRebuild);
    return true;
}

bool SUpdateQueueRun::ShowRestart(const std::vector<SUpdateInfo>& list)
{
    if (QueueRunAnyWith(list, &SUpdateInfo::UpdateRequiresRestart))
        SUpdateHost::Get().ShowMessage("UPDMGR_RESTART_RECOMMENDED", SString());
    return true;
}

bool SUpdateQueueRun::ShowFile(const std::vector<SUpdateInfo>& list, juce::Component*)
{
    // Cleared first so that a project from an earlier run is not opened again. If several
    // installed entries bring a project, the last one in the list is kept.
    m_Mgr.m_ProjectToOpen = SFileSpec();
    for (const SUpdateInfo& entry : list)
    {
        if (entry.GetUpdateStatus() != SUpdateInfo::eStatusSuccess || !entry.UpdateRequiresDisplay())
            continue;
        std::vector<SFileSpec> targets;
        m_Mgr.Lists().DetermineFileLocations(entry, targets);
        // Only the first location of an entry is shown, and it must exist on disk; otherwise the
        // entry is passed over without an error.
        if (targets.empty() || !targets.front().IsValid() || !targets.front().Exists())
            continue;
        const SFileSpec& file = targets.front();
        if (file.GetFileNameExtension().CompareIgnoreCase(SString(u"SEQ")) == 0)
            m_Mgr.m_ProjectToOpen = file;
        else
        {
            m_Mgr.ReportLine(SUpdateMgr::eReportFileShown, entry);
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

bool SUpdateQueueRun::ApplyLibraryUpdates()
{
    if (m_Mgr.m_LibraryUpdates.empty())
        return true;
    SLibraryMgr* library = SUpdateHost::Get().GetBackgroundLibraryMgr();
    // The recorded changes stay in place when no library is available, so a later call can still
    // apply them.
    if (!library)
        return false;
    SBroadcast* broadcaster = SBroadcast::Get();
    // The exchange returns the previous state, which is put back after the loop, so a pause that
    // was already in force is not lifted here.
    const bool wasPaused = broadcaster->m_bPauseBroadcast.exchange(true);
    bool all = true;
    for (std::unique_ptr<SLibraryUpdateBase>& update : m_Mgr.m_LibraryUpdates)
    {
        if (!update)
            continue;
        // An applied change is released at once and leaves an empty slot. If one of three fails,
        // the collection is kept, and a later call skips the two empty slots and tries the third
        // alone.
        if (update->ApplyUpdate(library))
            update.reset();
        else
            all = false;
    }
    broadcaster->m_bPauseBroadcast = wasPaused;
    if (all)
        m_Mgr.m_LibraryUpdates.clear();
    return true;
}

DOMNode* SUpdateQueueRun::FindItemInfo(const SString& tie) const
{
    // A closed document gives null, the same answer as a tie without a record.
    if (!m_Mgr.IsOpen())
        return nullptr;
    std::vector<DOMNode*> infos;
    m_Mgr.Query(SString(u"/Updates/ItemInfo"));
    m_Mgr.GetQueryResults(infos);
    for (DOMNode* info : infos)
        if (m_Mgr.GetAttributeString(SString(UI_ATTR_ITEM_TIE), info) == tie)
            return info;
    return nullptr;
}

bool SUpdateQueueRun::TieHasFailure(const SString& tie) const
{
    std::vector<SUpdateInfo> all;
    m_Mgr.Lists().ReadXMLUpdates(all);
    // Anything short of success counts here, including an entry that is still waiting. A discarded
    // entry counts only if it carries the refused mark, and notify steps are left out, so a
    // pending notify does not itself read as a failure of its tie.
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

void SUpdateQueueRun::RemoveEntriesOfTie(const SString& tie)
{
    // An empty tie is rejected because it would match nodes whose tie attribute reads as empty,
    // and so delete unrelated entries.
    if (!m_Mgr.IsOpen() || tie.IsEmpty())
        return;
    std::vector<DOMNode*> nodes;
    m_Mgr.Query(SString(u"/Updates/*"));
    m_Mgr.GetQueryResults(nodes);
    // The nodes were collected before the first deletion, so the query is not walked while the
    // tree changes. The query covers purchase records as well as update entries.
    for (DOMNode* node : nodes)
        if (m_Mgr.GetAttributeString(SString(UI_ATTR_ITEM_TIE), node) == tie)
            m_Mgr.Delete(node);
}

void SUpdateQueueRun::FinishQueueRun()
{
    // When the open document is not the queue, for example a list from the back end, it is closed
    // without removing entries.
    if (!m_Mgr.m_bQueueOpen || !m_Mgr.IsOpen())
    {
        m_Mgr.Close();
        return;
    }
    std::vector<SUpdateInfo> all;
    m_Mgr.Lists().ReadXMLUpdates(all);
    // Folders of unfinished entries are gathered before anything is deleted, since a finished
    // entry anywhere in the queue may share its work folder with one that still has to run.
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
            // If an unfinished entry needs "/packs/work/a", a clean-up path of "/packs/work" is
            // held back, because deleting it would take the needed folder along.
            for (const fs::path& folder : stillNeeded)
                needed = needed || QueueRunIsUnder(folder, path);
            if (needed)
            {
                // Kept with its work items until the entries that need them are done too.
                keep = true;
                continue;
            }
            // Deletion is recursive, so it is confined to the updater's own folders. A path
            // elsewhere is refused and left on disk, but that alone does not keep the entry in the
            // queue.
            if (m_Mgr.Rules().IsInOwnFolders(item))
            {
                std::error_code ignored;
                fs::remove_all(path, ignored);
            }
            else
                m_Mgr.Refuse(&entry, SString(u"a clean-up path outside the updater's folders is kept"));
        }
        if (!keep)
            finished.push_back(entry.GetDefaultNode());
    }
    // The entries go before their nodes are deleted; only the node pointers gathered in finished
    // are used from here on.
    all.clear();
    for (DOMNode* node : finished)
        m_Mgr.Delete(node);
    // Records of purchases whose entries have all gone are finished too.
    std::vector<DOMNode*> infos;
    m_Mgr.Query(SString(u"/Updates/ItemInfo"));
    m_Mgr.GetQueryResults(infos);
    for (DOMNode* info : infos)
    {
        const SString tie = m_Mgr.GetAttributeString(SString(UI_ATTR_ITEM_TIE), info);
        bool used = false;
        // Read after the deletions above, so a purchase whose entries have just gone is recognised
        // as unused.
        std::vector<SUpdateInfo> left;
        m_Mgr.Lists().ReadXMLUpdates(left);
        for (const SUpdateInfo& entry : left)
            used = used || entry.GetAttributeString(SString(UI_ATTR_ITEM_TIE), entry.GetDefaultNode()) == tie;
        if (!used)
            m_Mgr.Delete(info);
    }
    // The count includes purchase records, so the file is deleted only when neither entries nor
    // records remain.
    const bool empty = m_Mgr.GetCountOf(SString(u"/Updates/*")) == 0;
    if (empty)
        m_Mgr.Queue().DeleteMasterUpdatesFile();
    else
    {
        m_Mgr.Save(nullptr, true, false);
        m_Mgr.Close();
    }
    // The packages the run used up need no record any more.
    SPlacedPackages(m_Mgr.GetStandardFolder(eUpdatePacksFolder)).Prune();
}
