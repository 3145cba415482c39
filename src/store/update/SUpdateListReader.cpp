/*
 * Turns the open update document into a list of entries that this installation still needs.
 * GetUpdates picks the source, either the local queue or the store's list, opens it if necessary,
 * has ReadXMLUpdates wrap its Update elements and lets DetermineRequiredUpdates drop the rest.
 * That filter asks IsRequired about an entry, which resolves the target paths through
 * DetermineFileLocations and compares the files found there through TargetNeedsUpdate. All state
 * lives in the manager: the document, the stored update version and the flags telling which list
 * is open. The filter is not a pure query, since it writes statuses into the document, creates
 * target folders and deletes sources of dropped local entries.
 */
#include "store/update/SUpdateListReader.h"

#include <filesystem>
#include <system_error>

#include "foundation/prefs/SUserPrefs.h"
#include "library/database/SFileVersioner.h"
#include "store/update/SUpdateFileRules.h"
#include "store/update/SUpdateListFetcher.h"
#include "store/update/SUpdateMgr.h"
#include "store/update/SUpdateQueueWriter.h"

namespace fs = std::filesystem;

SUpdateListReader::SUpdateListReader(SUpdateMgr& mgr) : m_Mgr(mgr) {}

// Fills targets with one reference per candidate folder. A refused folder leaves an invalid
// reference in its place and the loop goes on, while an unknown location or a failed search gives
// a single invalid one. Callers must therefore test IsValid on each element; a non-empty vector
// does not mean there is somewhere to write.
void SUpdateListReader::DetermineFileLocations(const SUpdateInfo& entry, std::vector<SFileSpec>& targets) const
{
    targets.clear();
    using U = SUpdateInfo;
    const U::eUpdateType mode = entry.GetFileUpdateType();
    const bool everyLocation = mode == U::eTypeReplace || mode == U::eTypeUpdate || mode == U::eTypeAdd;
    std::vector<SFileSpec> folders;
    const U::eUpdateLocation location = entry.GetFileLocation();
    if ((location == U::eLocationFind || location == U::eLocationInstallDir || location == U::eLocationExporters) &&
        !m_Mgr.Rules().EntryMayInstallCode(entry))
    {
        m_Mgr.Refuse(&entry, SString(u"program code is installed only from the store's list or a package"));
        targets.emplace_back();
        return;
    }
    switch (location)
    {
    case U::eLocationFind:
        if (const SFileSpec found = m_Mgr.Rules().FindInApplicationFolder(entry.GetFile()); found.IsValid())
            folders.push_back(found);
        else
        {
            targets.emplace_back();
            return;
        }
        break;
    case U::eLocationInstallDir: folders.push_back(m_Mgr.GetStandardFolder(eApplicationFolder)); break;
    case U::eLocationExporters: folders.push_back(m_Mgr.GetStandardFolder(ePlugInsFolder)); break;
    case U::eLocationLibraries:
        m_Mgr.GetLibraryFolders(eLibrariesFolder, everyLocation, folders);
        break;
    case U::eLocationSoundFiles:
        // An Add entry passes false here, unlike for libraries and the encoding folder, where Add
        // counts together with Replace and Update.
        m_Mgr.GetLibraryFolders(eSoundFilesFolder, mode == U::eTypeReplace || mode == U::eTypeUpdate, folders);
        break;
    case U::eLocationBlocking:
        m_Mgr.GetLibraryFolders(eEncodingFolder, everyLocation, folders);
        break;
    case U::eLocationDocumentation: folders.push_back(m_Mgr.GetStandardFolder(eHelpFolder)); break;
    case U::eLocationNews: folders.push_back(m_Mgr.GetStandardFolder(eNewsFolder)); break;
    case U::eLocationProjects: folders.push_back(m_Mgr.GetStandardFolder(eDemoProjectsFolder)); break;
    case U::eLocationUpdatePackages: folders.push_back(m_Mgr.GetStandardFolder(eUpdatePacksFolder)); break;
    case U::eLocationHitFiles: folders.push_back(m_Mgr.GetStandardFolder(eHitSoundFilesFolder)); break;
    case U::eLocationPreviews: folders.push_back(m_Mgr.GetStandardFolder(ePreviewsFolder)); break;
    default:
        targets.emplace_back();
        return;
    }
    const SString subFolder = entry.GetSubFolder();
    const SString fileName = entry.GetFile();
    for (const SFileSpec& folder : folders)
    {
        SFileSpec target;
        SString reason;
        if (!SUpdateFileRules::ResolveTarget(folder, subFolder, fileName, target, reason))
        {
            m_Mgr.Refuse(&entry, reason);
            targets.emplace_back();
            continue;
        }
        if (m_Mgr.Rules().IsUpdaterOwnPath(target))
        {
            m_Mgr.Refuse(&entry, SString(u"the target is one of the updater's own files"));
            targets.emplace_back();
            continue;
        }
        // Checked before anything is made: only a target that stays inside gets its folders.
        std::error_code error;
        // The error is ignored, so a target is listed even when its folder could not be made.
        // Because IsRequired comes through here, merely testing an entry can leave new empty
        // folders behind.
        fs::create_directories(fs::path(target.GetNativePath()).parent_path(), error);
        targets.push_back(target);
    }
}

// Decides for one resolved target from the entry's mode first, and only then from the file's
// content. A missing file is wanted by Replace and Add, and Remove wants only a file that exists.
bool SUpdateListReader::TargetNeedsUpdate(const SUpdateInfo& entry, const SFileSpec& target) const
{
    using U = SUpdateInfo;
    const U::eUpdateType mode = entry.GetFileUpdateType();
    const bool exists = target.Exists();
    if ((mode == U::eTypeReplace || mode == U::eTypeAdd) && !exists)
        return true;
    if (mode == U::eTypeRemove)
        return exists;
    // Replace compares an existing file only if the entry carries a version; with version 0 the
    // existing file stays as it is.
    const bool compare = mode == U::eTypeUpdate || (mode == U::eTypeAdd && exists) ||
                         (mode == U::eTypeReplace && exists && entry.GetVersion() != 0);
    if (!compare)
        return false;
    const U::eUpdateFileType type = entry.GetFileType();
    if (type == U::eFileTWDB)
    {
        // Only an Update entry can get here with a missing file. A missing database is wanted,
        // whereas Update for other file types skips a missing target.
        if (!exists)
            return true;
        const SDateTime current = SFileVersioner::GetTWDBFileDate(target);
        const SDateTime offered = entry.GetDate();
        return !current.IsValid() || current.GetDateTimeNative() < offered.GetDateTimeNative();
    }
    if (!exists)
        return false;
    long version = 0;
    if (type == U::eFileXML)
        version = SFileVersioner::GetXMLVersion(target);
    const long offered = entry.GetUpdateFileVersion();
    // Only XML files have a version to compare, so another existing file always counts as outdated
    // at this point. For XML, a file at 3 with 5 offered is updated, and with 3 offered it is up
    // to date; a 0 on either side means unknown and forces the update.
    const bool needs = type != U::eFileXML || version == 0 || offered == 0 || version < offered;
    m_Mgr.ReportLine(needs ? SUpdateMgr::eReportFileNeedsUpdate : SUpdateMgr::eReportFileUpToDate, entry);
    return needs;
}

// Runs the conditions in turn and stops at the first that fails, so the target folders are touched
// only for entries meant for this platform, product, version and language.
bool SUpdateListReader::IsRequired(const SUpdateInfo& entry) const
{
    using U = SUpdateInfo;
    // Version 0 means unnumbered and skips this test. With 12 stored, an entry of version 12 is
    // dropped and one of version 13 goes on.
    if (entry.GetVersion() != 0 && entry.GetVersion() <= m_Mgr.m_lUpdateVersion)
    {
        m_Mgr.ReportLine(SUpdateMgr::eReportVersionNotNewer);
        return false;
    }
    if (entry.GetTargetPlatform() != U::ePlatformAny && entry.GetTargetPlatform() != m_Mgr.GetPlatform())
    {
        m_Mgr.ReportLine(SUpdateMgr::eReportWrongPlatform);
        return false;
    }
    if (entry.GetTargetProduct() != U::eProductAny && entry.GetTargetProduct() != m_Mgr.GetProduct())
    {
        m_Mgr.ReportLine(SUpdateMgr::eReportWrongProduct);
        return false;
    }
    if (const SString tag = entry.GetTargetProductTag(); !tag.IsEmpty() && tag != m_Mgr.m_ProductTag)
    {
        m_Mgr.ReportLine(SUpdateMgr::eReportWrongProductTag);
        return false;
    }
    const double version = m_Mgr.GetApplicationVersion();
    // Both bounds are exclusive: with a lower bound of 1.5 and no upper one (read as 999), program
    // version 1.5 is out and 1.6 is in.
    if (!(entry.GetTargetProductVersionGT() < version && version < entry.GetTargetProductVersionLT()))
        return false;
    if (entry.GetTargetLanguage() != eLanguageNone &&
        LanguageToString(entry.GetTargetLanguage()) != m_Mgr.GetLanguageCode())
    {
        m_Mgr.ReportLine(SUpdateMgr::eReportWrongLanguage);
        return false;
    }

    const bool hasFile = entry.FindOneOf(SString(UI_XPATH_FILE)) != nullptr;
    const bool hasMessage = entry.FindOneOf(SString(UI_NODE_MESSAGE)) != nullptr;
    // A pure message has no target to compare, so passing the conditions above is enough.
    if (hasMessage && !hasFile)
        return true;
    if (!entry.GetInstruction().IsEmpty())
        return true;
    if (!hasFile)
        return false;
    // Program code comes only from a list that may install it.
    if (SUpdateFileRules::IsCodeEntry(entry) && !m_Mgr.Rules().EntryMayInstallCode(entry))
    {
        m_Mgr.Refuse(&entry, SString(u"program code is installed only from the store's list or a package"));
        return false;
    }
    const U::eUpdateType mode = entry.GetFileUpdateType();
    // Move and Install entries are not judged by comparing a target file.
    if (mode == U::eTypeMove || mode == U::eTypeInstall)
        return true;
    std::vector<SFileSpec> targets;
    DetermineFileLocations(entry, targets);
    bool needed = false;
    // There is no early exit, so every valid target is tested and gets its own report line.
    for (const SFileSpec& target : targets)
        if (target.IsValid() && TargetNeedsUpdate(entry, target))
            needed = true;
    return needed;
}

// Filters the list in place and records each decision in the entry's status. Discarded entries go
// untested, successful ones stay untested, and all others, failed ones included, are judged
// afresh.
void SUpdateListReader::DetermineRequiredUpdates(std::vector<SUpdateInfo>& list) const
{
    m_Mgr.ReportLine(SUpdateMgr::eReportFilterStarted);
    for (auto it = list.begin(); it != list.end();)
    {
        SUpdateInfo& entry = *it;
        const SUpdateInfo::eUpdateStatus status = entry.GetUpdateStatus();
        if (status == SUpdateInfo::eStatusDiscarded)
        {
            it = list.erase(it);
            continue;
        }
        if (status == SUpdateInfo::eStatusSuccess)
        {
            ++it;
            continue;
        }
        m_Mgr.ReportName(entry);
        if (IsRequired(entry))
        {
            entry.SetUpdateStatus(SUpdateInfo::eStatusReady);
            m_Mgr.ReportLine(SUpdateMgr::eReportRequired);
            ++it;
            continue;
        }
        m_Mgr.ReportLine(SUpdateMgr::eReportNotRequired);
        // The status must be written and the source removed before the erase below, which ends the
        // life of the entry reference.
        entry.SetUpdateStatus(SUpdateInfo::eStatusDiscarded);
        if (entry.IsUpdateFileLocal())
        {
            const SFileSpec folder = entry.GetLocalPath();
            SFileSpec source;
            SString reason;
            // The file name comes from the document, so it is resolved against the folder first,
            // and the result is deleted only if it lies in the updater's own folders.
            if (folder.IsValid() && SUpdateFileRules::ResolveTarget(folder, SString(), entry.GetFile(), source, reason) &&
                source.Exists())
            {
                if (m_Mgr.Rules().IsInOwnFolders(source))
                {
                    std::error_code ignored;
                    fs::remove(source.GetNativePath(), ignored);
                }
                else
                    m_Mgr.Refuse(&entry, SString(u"its source lies outside the updater's folders and is kept"));
            }
        }
        it = list.erase(it);
    }
}

// Returns the number of entries, 0 when no document is open. The descriptors point into the
// manager's document and become unusable once it is closed.
long SUpdateListReader::ReadXMLUpdates(std::vector<SUpdateInfo>& list) const
{
    list.clear();
    std::vector<DOMNode*> nodes;
    if (m_Mgr.IsOpen())
    {
        m_Mgr.Query(SString(UI_XPATH_UPDATES));
        m_Mgr.GetQueryResults(nodes);
    }
    for (DOMNode* node : nodes)
        list.emplace_back(&m_Mgr, node, &m_Mgr);
    return static_cast<long>(list.size());
}

// Raises the stored version and never lowers it: after a success with 12, a success with 11
// changes nothing. Since IsRequired drops numbered entries up to this value, it may move only for
// an entry that succeeded.
void SUpdateListReader::UpdateVersionNumber(const SUpdateInfo& entry)
{
    const long version = entry.GetVersion();
    if (version != 0 && entry.GetUpdateStatus() == SUpdateInfo::eStatusSuccess && version > m_Mgr.m_lUpdateVersion)
    {
        m_Mgr.m_lUpdateVersion = version;
        m_Mgr.Prefs()->SetUpdateVersion(version);
    }
}

// True means the document held entries, even if the filter then dropped them all, so callers must
// look at the list as well.
bool SUpdateListReader::GetUpdates(std::vector<SUpdateInfo>& list, bool local)
{
    list.clear();
    bool result = false;
    if (local)
        m_Mgr.Queue().SetDefaultUpdateFile();
    else
    {
        // A list fetched beforehand is used once and then forgotten, so the next call downloads
        // again.
        m_Mgr.m_CurrentUpdateFile = m_Mgr.m_FetchedList ? *m_Mgr.m_FetchedList : m_Mgr.Fetcher().DownloadUpdateFile();
        m_Mgr.m_FetchedList.reset();
        m_Mgr.m_bQueueOpen = false;
    }
    if (m_Mgr.m_CurrentUpdateFile.IsValid())
    {
        bool fresh = false;
        bool loaded = true;
        // For the queue, an open document counts only if it is marked as the queue; otherwise the
        // store's list could be read in its place.
        if (!(local ? m_Mgr.m_bQueueOpen && m_Mgr.IsOpen() : m_Mgr.IsOpen()))
        {
            loaded = m_Mgr.Open(&m_Mgr.m_CurrentUpdateFile);
            fresh = loaded;
            // Set only when a document is really opened, so the flag keeps describing the one in
            // use. A local queue never gets it.
            m_Mgr.m_bListFromStore = loaded && !local && m_Mgr.m_bFetchedOverTLS;
        }
        if (loaded)
        {
            m_Mgr.m_bQueueOpen = local;
            if (ReadXMLUpdates(list) > 0)
            {
                m_Mgr.ReportMasterFileVersion(m_Mgr.m_CurrentUpdateFile);
                // A failed entry is offered again at every run until it installs or the user
                // removes the queue: giving it up would drop what a purchase brought.
                if (fresh && local)
                    for (SUpdateInfo& entry : list)
                        if (entry.GetUpdateStatus() == SUpdateInfo::eStatusFailed)
                            entry.SetUpdateStatus(SUpdateInfo::eStatusNone);
                DetermineRequiredUpdates(list);
                result = true;
            }
        }
    }
    // Tested after filtering, so cleanup also runs when every entry was dropped or no list could
    // be opened.
    if (list.empty())
        m_Mgr.Queue().CleanupUpdates(local);
    return result;
}
