/*
 * Turns update archives and library downloads into files on disk and entries in the update queue.
 * A package is unpacked into a work folder, the entries of its list are copied into the queue with
 * that folder as their local path, and the queue is saved. A library download is unpacked first,
 * then the store paths it lists are fetched and the resulting files queued. Archives are checked
 * in full before anything is written. A package bound for the update-packs folder is written under
 * a temporary name, recorded, and only then renamed. The tie and the install-code permission of
 * the current entry are read from the manager, so both must be set before these methods run.
 */
#include "store/update/SUpdatePackages.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/jobs/SCryptoBase.h"
#include "foundation/jobs/SFileDecompressor.h"
#include "foundation/text/FileText.h"
#include "store/packages/SPlacedPackages.h"
#include "store/update/SUpdateEntryProcessor.h"
#include "store/update/SUpdateFileRules.h"
#include "store/update/SUpdateListFetcher.h"
#include "store/update/SUpdateMgr.h"
#include "store/update/SUpdatePaths.h"
#include "store/update/SUpdateQueueRun.h"
#include "store/update/SUpdateQueueWriter.h"

namespace fs = std::filesystem;

namespace {

SString PackagesUpper(SString text)
{
    text.MakeUpper();
    return text;
}

SString PackagesLower(SString text)
{
    text.MakeLower();
    return text;
}

/** A path of the store host: "/" then plain components of letters, digits and "-._~%". */
bool PackagesIsPlainStorePath(const std::string& path)
{
    // The length is tested first, so front() and back() are never called on an empty string.
    // Accepted paths have 2 to 1024 characters and do not end in a slash.
    if (path.size() < 2 || path.front() != '/' || path.back() == '/' || path.size() > 1024)
        return false;
    std::string::size_type start = 1;
    while (start <= path.size())
    {
        // find() gives npos at the last component, and min() turns that into the path's length.
        // For "/a/b" (length 4) the first round has start 1 and end 2 and yields "a"; the second
        // has start 3 and end 4 and yields "b"; start becomes 5 and the loop ends. A double slash
        // gives an empty component and is rejected below.
        const std::string::size_type end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (const char c : part)
            if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-' && c != '.' && c != '_' && c != '~' && c != '%')
                return false;
        start = end + 1;
    }
    return true;
}

} // namespace

SUpdatePackages::SUpdatePackages(SUpdateMgr& mgr) : m_Mgr(mgr) {}

// Only a package lying directly in the update-packs folder counts, because its parent must equal
// that folder; one in a sub folder does not. Both sides are compared in resolved form. With no
// valid packs folder the answer is false, and files are then placed without a record.
bool SUpdatePackages::NeedsPlacedRecord(const SFileSpec& file) const
{
    const SFileSpec packs = m_Mgr.GetStandardFolder(eUpdatePacksFolder);
    return packs.IsValid() && file.IsValid() && SUpdateFileRules::IsPackageFileName(file.GetFileName()) &&
           SUpdatePaths::Resolved(file).parent_path() == SUpdatePaths::Resolved(packs);
}

bool SUpdatePackages::RememberPlacedPackage(const SFileSpec& content, const SFileSpec& named) const
{
    if (!NeedsPlacedRecord(named))
        return true;
    // The content is read from wherever it lies now, usually the temporary name, but is recorded
    // under its final file name. The trust written is the manager's current permission to install
    // code, so this must run while the entry that brought the package is still the current one.
    if (SPlacedPackages(m_Mgr.GetStandardFolder(eUpdatePacksFolder)).Remember(content, named.GetFileName(), m_Mgr.m_bCurrentMayInstallCode))
        return true;
    m_Mgr.Refuse(nullptr, SString(u"a package's trust could not be recorded, so it was not placed: ") + named.GetFileName());
    return false;
}

SFileSpec SUpdatePackages::PlacingName(const SFileSpec& file)
{
    const fs::path path(file.GetNativePath());
    // The temporary name stays in the same folder so that the later rename does not cross file
    // systems, where it would fail. Only the file name gets the prefix; the folder part is
    // unchanged.
    return SFileSpec::FromNativePath((path.parent_path() / (SUpdatePaths::ToUtf8(SString(FILE_PLACING_PREFIX)) + path.filename().string())).string());
}

// The order is record, then rename: if the run ends between the two, the file still has its
// temporary name and no unrecorded package stands under a real one. For a file that needs no
// record the first step succeeds at once and this is a plain rename.
bool SUpdatePackages::NamePlacedFile(const SFileSpec& placing, const SFileSpec& named) const
{
    std::error_code error;
    if (RememberPlacedPackage(placing, named))
    {
        fs::rename(placing.GetNativePath(), named.GetNativePath(), error);
        if (!error)
            return true;
    }
    // Reached when either step failed. The outcome of the removal does not matter, as the result
    // is false in both cases.
    fs::remove_all(placing.GetNativePath(), error);
    return false;
}

// Files that need no record go straight to PlaceFile. For the others a PlaceFile error is passed
// on unchanged, while a failed record or rename gives -1, so callers should test for non-zero
// rather than for one value.
int SUpdatePackages::PlaceRecordedFile(const SFileSpec& source, const SFileSpec& destination, bool copy)
{
    if (!NeedsPlacedRecord(destination))
        return m_Mgr.Entries().PlaceFile(source, destination, copy);
    // A package bears its name only once its record is written.
    const SFileSpec placing = PlacingName(destination);
    if (const int error = m_Mgr.Entries().PlaceFile(source, placing, copy); error != 0)
        return error;
    return NamePlacedFile(placing, destination) ? 0 : -1;
}

long SUpdatePackages::DecompressFile(const SFileSpec& archive, const SFileSpec& folder, bool deleteArchive)
{
    return Unpack(archive, folder, deleteArchive, false);
}

// Works in two passes with two decompressor objects: the first only checks, the second writes.
// Both get the same limits and the same folder setting, and these must stay equal, or the second
// pass would work under rules the first did not check. The result is 0 when done, 1 on failure and
// 2 when there is no room or the run was interrupted.
long SUpdatePackages::Unpack(const SFileSpec& archive, const SFileSpec& folder, bool deleteArchive, bool makeFolders)
{
    // Every entry is checked before anything, the destination folder included, is made.
    {
        SFileDecompressor check(archive, folder);
        check.SetLimits(SUpdateMgr::kMaxPackageEntries, SUpdateMgr::kMaxPackageBytes);
        check.SetMakeFolders(makeFolders);
        SString reason;
        const bool opened = check.Open();
        const bool checked = opened && check.CheckArchive(&reason);
        // Closed before the results are looked at, so that no return below leaves the archive
        // open. The reason text outlives the close because it is a local string.
        check.Close();
        if (!opened)
        {
            m_Mgr.Entries().Message("UPDMGR_DECOMPRESS_FAILED_OPEN", archive.GetPath());
            return 1;
        }
        if (!checked)
        {
            m_Mgr.Refuse(nullptr, SString(u"the archive ") + archive.GetFileName() + SString(u" was not unpacked: ") + reason);
            m_Mgr.Entries().Message("UPDMGR_DECOMPRESSION_FAILED", folder.GetPath());
            return 1;
        }
    }
    std::error_code error;
    fs::create_directories(SUpdatePaths::Native(folder), error);
    // The folder is tested as well as the error code, since what counts is that a directory stands
    // there, whether it was just made or existed before.
    if (error || !fs::is_directory(SUpdatePaths::Native(folder), error))
    {
        m_Mgr.Entries().Message("UPDMGR_COULDNT_CREATE_DESTINATION_FOLDER", folder.GetPath());
        return 1;
    }
    // The comparison uses the size of the archive itself, not of its unpacked content. A negative
    // size is raised to 0 first, because -1 cast to uint64_t would become 18446744073709551615 and
    // any disk would seem full.
    if (m_Mgr.GetFreeSpace(folder) < static_cast<uint64_t>(std::max<int64_t>(archive.Size(), 0)))
    {
        m_Mgr.Entries().Message("UPDMGR_OUT_OF_DISK_SPACE", folder.GetPath());
        return 2;
    }
    SFileDecompressor unzip(archive, folder);
    unzip.SetProgressBox(m_Mgr.m_pProgressBox, m_Mgr.Text("TEXT_DECOMPRESSING_UPDATE_FILE", archive.GetFileName()));
    unzip.SetCheckFirst(true);
    unzip.SetLimits(SUpdateMgr::kMaxPackageEntries, SUpdateMgr::kMaxPackageBytes);
    unzip.SetMakeFolders(makeFolders);
    if (m_Mgr.m_eRunMode == SUpdateMgr::eRunBackground && SUpdateHost::Get().IsInterruptRequested())
        return 2;
    if (!unzip.Open())
    {
        m_Mgr.Entries().Message("UPDMGR_DECOMPRESS_FAILED_OPEN", archive.GetPath());
        return 1;
    }
    const bool expanded = unzip.Process();
    unzip.Close();
    if (!expanded)
    {
        // A background run that was told to stop is reported as 2 without a message, so that an
        // interruption is not shown as a broken archive.
        if (m_Mgr.m_eRunMode == SUpdateMgr::eRunBackground && SUpdateHost::Get().IsInterruptRequested())
            return 2;
        m_Mgr.Entries().Message("UPDMGR_DECOMPRESSION_FAILED", folder.GetPath());
        return 1;
    }
    // Only a complete unpacking gets this far, so after a failure or an interruption the archive
    // is still there for another try.
    if (deleteArchive)
        m_Mgr.Rules().DeleteOwnFile(archive);
    return 0;
}

SFileSpec SUpdatePackages::CreateTWUPWorkFolder(const SFileSpec& package) const
{
    SFileSpec folder = m_Mgr.GetStandardFolder(eUpdatePacksFolder);
    folder.AppendToPath(package.GetFileNameNoExtension() + SString(FOLDER_TEMP_EXTRACTED_PACKAGE), true);
    return folder;
}

// Runs in three stages: list the archive's names, check each against the rules for files, then
// unpack. If no file needs a record, the archive is unpacked directly into the target's folder;
// otherwise it goes through a temporary folder and each file is renamed into place. One forbidden
// name refuses the whole archive before anything is written.
long SUpdatePackages::UnpackEntryArchive(SUpdateInfo& entry, const SFileSpec& archive, const SFileSpec& target)
{
    const SFileSpec folder = target.GetSpecNoFileName();
    std::vector<std::string> names;
    {
        SFileDecompressor check(archive, folder);
        check.SetLimits(SUpdateMgr::kMaxPackageEntries, SUpdateMgr::kMaxPackageBytes);
        check.SetMakeFolders(true);
        SString reason;
        const bool opened = check.Open();
        const bool listed = opened && check.CheckArchive(&reason) && check.GetEntryNames(names);
        check.Close();
        if (!opened)
        {
            m_Mgr.Entries().Message("UPDMGR_DECOMPRESS_FAILED_OPEN", archive.GetPath());
            return 1;
        }
        if (!listed)
        {
            m_Mgr.Refuse(&entry, SString(u"its archive was not unpacked: ") + reason);
            m_Mgr.Entries().Message("UPDMGR_DECOMPRESSION_FAILED", folder.GetPath());
            return 1;
        }
    }
    // Each file of the archive is checked as one the list named, before anything is unpacked.
    const bool fromStore = entry.IsUpdateFileLocal() || m_Mgr.IsAllowedAddress(entry.GetUpdateFileText());
    const std::string named = FileText::ToUTF8(target.GetFileName());
    bool holdsNamed = false;
    std::vector<SFileSpec> files;
    std::vector<std::string> fileNames;
    for (std::string name : names)
    {
        // Folder entries are recognised by their trailing slash, which is removed before the path
        // is built. They are still checked against the updater's own paths, but skip the file
        // rules and are not added to the lists below.
        const bool isFolder = !name.empty() && name.back() == '/';
        if (isFolder)
            name.pop_back();
        const SFileSpec placed = SUpdatePaths::Spec(SUpdatePaths::Native(folder) / name, isFolder);
        if (m_Mgr.Rules().IsUpdaterOwnPath(placed))
        {
            m_Mgr.Entries().RefuseEntry(entry, SString(u"its archive holds one of the updater's own files: ") + FileText::FromUTF8(name));
            return 1;
        }
        if (isFolder)
            continue;
        if (SUpdateFileRules::IsDatabaseJournalName(FileText::FromUTF8(fs::path(name).filename().string())))
        {
            // SQLite would roll it into the database beside it at its next opening.
            m_Mgr.Entries().RefuseEntry(entry, SString(u"its archive holds a library database's journal: ") + FileText::FromUTF8(name));
            return 1;
        }
        if (!fromStore && SUpdateFileRules::IsPackageFileName(FileText::FromUTF8(fs::path(name).filename().string())))
        {
            // A package is program code: it comes from the store only.
            m_Mgr.Entries().RefuseEntry(entry, SString(u"its archive holds a package and is not an https address of the store: ") +
                                   entry.GetUpdateFileText());
            return 1;
        }
        // The full name inside the archive is compared, so the named file must lie at its top
        // level. If the list names "a.dat", an entry "a.dat" counts and "sub/a.dat" does not.
        holdsNamed = holdsNamed || name == named;
        // The two lists are filled together and must stay in step: the same index gives a file's
        // final place in one and its name inside the archive in the other.
        files.push_back(placed);
        fileNames.push_back(name);
    }
    if (!holdsNamed)
    {
        m_Mgr.Refuse(&entry, SString(u"its archive does not hold the file its list names"));
        return 1;
    }
    if (std::none_of(files.begin(), files.end(), [this](const SFileSpec& file) { return NeedsPlacedRecord(file); }))
    {
        if (const long code = Unpack(archive, folder, false, true); code != 0)
            return code;
        if (!target.Exists())
            return 1;
        for (const SFileSpec& file : files)
        {
            std::error_code error;
            // Modes are set after unpacking, with errors ignored; a file whose mode cannot be
            // changed does not make the entry fail.
            fs::permissions(SUpdatePaths::Native(file), SUpdatePaths::InstalledMode(entry, file), fs::perm_options::replace, error);
        }
        return 0;
    }
    // A package among the update packs bears its name only once its record is written: the
    // archive is unpacked aside in the folder, and each file takes its place from there.
    const std::string asideName = FileText::ToUTF8(SString(FILE_PLACING_PREFIX)) + FileText::ToUTF8(archive.GetFileName());
    const SFileSpec aside = SUpdatePaths::Spec(SUpdatePaths::Native(folder) / asideName, true);
    std::error_code error;
    // Clears what an earlier run may have left under the same name, so that no old file mixes with
    // the new content.
    fs::remove_all(SUpdatePaths::Native(aside), error);
    long code = Unpack(archive, aside, false, true);
    for (size_t i = 0; code == 0 && i < files.size(); ++i)
    {
        const SFileSpec unpacked = SUpdatePaths::Spec(SUpdatePaths::Native(aside) / fileNames[i]);
        fs::create_directories(SUpdatePaths::Native(files[i]).parent_path(), error);
        // The mode is set while the file is still aside, so it already has it when it appears
        // under its final name.
        fs::permissions(SUpdatePaths::Native(unpacked), SUpdatePaths::InstalledMode(entry, files[i]), fs::perm_options::replace, error);
        // A failure sets the code and thereby ends the loop. Files renamed before it stay in
        // place, while the rest are deleted with the temporary folder.
        if (!NamePlacedFile(unpacked, files[i]))
            code = 1;
    }
    fs::remove_all(SUpdatePaths::Native(aside), error);
    if (code != 0)
        return code;
    return target.Exists() ? 0 : 1;
}

// Copies each update entry into the target document and then edits the copy, leaving the package's
// own list as it was. Returns the number of entries taken over; refused ones and those that could
// not be imported are left out.
long SUpdatePackages::ImportPackageEntries(SXMLCryptoBase& packageList, SXMLBase& target, const SFileSpec& workFolder,
                                      eFormatType format, const SString& tie)
{
    std::vector<DOMNode*> nodes;
    packageList.Query(SString(UI_XPATH_UPDATES));
    packageList.GetQueryResults(nodes);
    long imported = 0;
    for (DOMNode* node : nodes)
    {
        SUpdateInfo offered(&packageList, node);
        // Both the attribute and the derived update type are tested, so an entry that shows itself
        // as a move in only one of the two is refused as well.
        if (offered.GetAttributeString(SString(UI_ATTR_DB_NAME), node) == SString(UI_ATTRVAL_MOVE_FILES) ||
            offered.GetFileUpdateType() == SUpdateInfo::eTypeMove)
        {
            m_Mgr.Refuse(&offered, SString(u"a package may not move files"));
            continue;
        }
        DOMNode* copy = target.ImportNode(node, SString(u"/Updates"));
        if (!copy)
            continue;
        SXMLBase view(target.GetDatabase(), copy);
        // What only the updater itself writes: clean-up paths, moves and removals, purchases.
        for (const char* name : {"CleanupPath", "CleanupFile", "Move", "Remove", "ItemInfo", "LocalPath"})
            for (xmlNodePtr child : SUpdatePaths::Children(copy, name))
                view.Delete(child);
        xmlUnsetProp(copy, reinterpret_cast<const xmlChar*>("item"));
        xmlUnsetProp(copy, reinterpret_cast<const xmlChar*>("retries"));
        xmlUnsetProp(copy, reinterpret_cast<const xmlChar*>("refused"));
        SUpdateInfo entry(target.GetDatabase(), copy);
        // Set after the package's own LocalPath elements were deleted above, so the entry's files
        // are looked for in the work folder and not at a place the package chose.
        entry.SetLocalPath(workFolder);
        entry.SetUpdateStatus(SUpdateInfo::eStatusReady);
        const SUpdateInfo::eUpdateFileType type = entry.GetFileType();
        // The format of the entry that brought the package replaces the one in the list, but only
        // for WAV and OGG files and only if that format is defined.
        if (format != eFormatUndefined && (type == SUpdateInfo::eFileWAV || type == SUpdateInfo::eFileOGG))
            entry.SetFormat(format);
        if (!tie.IsEmpty())
            view.CreateAttribute(SString(UI_ATTR_ITEM_TIE), tie, copy);
        // A package keeps the trust of the list that brought it.
        if (!m_Mgr.m_bCurrentMayInstallCode)
            view.CreateAttribute(SString(UI_ATTR_NO_CODE), SString(UI_ATTRVAL_TRUE), copy);
        ++imported;
    }
    return imported;
}

// The status is set to failed at the start and to success only at the very end, so every early
// return leaves the entry failed. A result of 2 can come from the unpacking, or mean that the
// queue could not be opened or has no Updates element.
long SUpdatePackages::ProcessTWUPFile(SUpdateInfo& entry, const SFileSpec& package)
{
    if (m_Mgr.m_eRunMode == SUpdateMgr::eRunBackground)
        SUpdateHost::Get().SetMonitorPhase(5);
    entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
    const SFileSpec work = CreateTWUPWorkFolder(package);
    // The work folder is the entry's clean-up, saved, before anything is unpacked into it: a run
    // that ends meanwhile leaves nothing the queue does not name.
    entry.SetCleanupPath(work);
    m_Mgr.Save(nullptr, true, false);
    // An archive that was downloaded is deleted once unpacked, while a local one is left alone
    // here.
    if (const long code = DecompressFile(package, work, !entry.IsUpdateFileLocal()); code != 0)
        return code;
    SFileSpec listFile = work;
    listFile.AppendToPath(SString(FILE_UPDATE_DATABASE_ENCRYPTED_FILE));
    // The encrypted list is preferred; the plain one is looked for only when the encrypted one is
    // absent.
    if (!listFile.Exists())
    {
        listFile = work;
        listFile.AppendToPath(SString(FILE_UPDATE_DATABASE_FILE));
    }
    if (!listFile.Exists())
        return 1;
    SXMLCryptoBase packageList;
    if (!packageList.Open(&listFile))
        return 1;

    std::unique_ptr<SXMLCryptoBase> separate;
    SXMLDatabase* targetDocument = &m_Mgr;
    // With the manager's queue open, entries go straight into its document. Otherwise the queue
    // file is opened as a separate document, which must be saved and closed by this method itself.
    if (!m_Mgr.m_bQueueOpen)
    {
        separate = std::make_unique<SXMLCryptoBase>();
        SFileSpec queue = m_Mgr.Queue().GetMasterUpdatesFile();
        if (!separate->Open(&queue))
            return 2;
        targetDocument = separate.get();
    }
    SXMLBase& target = *targetDocument;
    if (!target.FindOneOf(SString(u"/Updates")))
        return 2;
    const SString tie = m_Mgr.m_CurrentTie;
    ImportPackageEntries(packageList, target, work, entry.GetFormat(), tie);
    packageList.Close();

    if (!separate && m_Mgr.QueueRun().FindItemInfo(tie))
    {
        // One report per purchase, after the last of its packages' entries.
        std::vector<DOMNode*> updates;
        m_Mgr.Query(SString(UI_XPATH_UPDATES));
        m_Mgr.GetQueryResults(updates);
        for (DOMNode* update : updates)
        {
            SUpdateInfo other(&m_Mgr, update);
            // Removes the notify entries of this purchase that have not succeeded yet, so that the
            // step added below is the only one pending. With two packages under one tie, the first
            // adds a step, and the second deletes it and adds a new one behind its own entries.
            if (other.GetInstruction() == SString(UI_INSTR_NOTIFY) &&
                m_Mgr.GetAttributeString(SString(UI_ATTR_ITEM_TIE), update) == tie &&
                other.GetUpdateStatus() != SUpdateInfo::eStatusSuccess)
                m_Mgr.Delete(update);
        }
        m_Mgr.Queue().AddNotifyStep();
    }
    if (separate)
    {
        separate->Save(nullptr, true, false);
        separate->Close();
    }
    else
        m_Mgr.Save(nullptr, true, false);
    std::error_code ignored;
    // The list files go only after the queue holding their entries was saved. The work folder
    // itself stays, because the imported entries still take their files from it.
    fs::remove(SUpdatePaths::Native(work) / "updatesystem.xml", ignored);
    fs::remove(SUpdatePaths::Native(work) / "updatesystem.sxml", ignored);
    // Existence is checked because the unpacking above may already have deleted the package.
    if (const SFileSpec cleanup = entry.GetCleanupFile(); cleanup.IsValid() && cleanup == package && cleanup.Exists())
        m_Mgr.Rules().DeleteOwnFile(package);
    entry.SetUpdateStatus(SUpdateInfo::eStatusSuccess);
    return 0;
}

// Works in two rounds: every path is checked before the first is fetched, so one bad path means
// that nothing is downloaded. The first failed download ends the method with false.
bool SUpdatePackages::FetchLibraryDownload(const SFileSpec& workFolder, std::vector<SFileSpec>& files)
{
    files.clear();
    SFileSpec infoFile = workFolder;
    infoFile.AppendToPath(SString(USERINFO_TWDL_FILENAME));
    if (!infoFile.Exists())
        return false;
    SXMLDatabase info;
    if (!info.Open(&infoFile))
        return false;
    const SXMLBase& view = info;
    std::vector<SString> paths;
    std::vector<DOMNode*> nodes;
    view.Query(SString(u"/UserInformation/Download"));
    view.GetQueryResults(nodes);
    for (DOMNode* node : nodes)
        paths.push_back(view.GetAttributeString(SString(u"path"), node));
    // The document can be closed here because the paths were copied out as strings; the nodes must
    // not be used afterwards.
    info.Close();
    const SString host = m_Mgr.GetStoreHost();
    if (paths.empty() || static_cast<long>(paths.size()) > SUpdateMgr::kMaxLibraryDownloadFiles || host.IsEmpty())
        return false;
    for (const SString& path : paths)
        if (!PackagesIsPlainStorePath(FileText::ToUTF8(path)))
        {
            m_Mgr.Refuse(nullptr, SString(u"a library download names a path that is not a store path: ") + path);
            return false;
        }
    for (const SString& path : paths)
    {
        SFileSpec destination;
        SString reason;
        if (!SUpdateFileRules::ResolveTarget(workFolder, SString(), SUpdateListFetcher::CleanDownloadName(path), destination, reason))
            return false;
        // The host always comes from the manager, and the file supplies only the path. The check
        // above guarantees a leading slash, without which the path's text would run on into the
        // host name.
        const SString address = SString(u"https://") + host + path;
        if (!m_Mgr.Fetcher().DownloadFile(SFileSpec(address), destination, false))
            return false;
        files.push_back(destination);
    }
    return true;
}

// Three steps must all succeed: unpack, fetch, then queue. The package itself is not deleted here,
// and the status stays failed unless the end is reached.
long SUpdatePackages::ProcessTWDLFile(SUpdateInfo& entry, const SFileSpec& package)
{
    if (m_Mgr.m_eRunMode == SUpdateMgr::eRunBackground)
        SUpdateHost::Get().SetMonitorPhase(3);
    entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
    if (!package.Exists())
    {
        m_Mgr.Entries().Message("UPDMGR_CANT_FIND_FILE", package.GetPath());
        return 1;
    }
    SFileSpec work = m_Mgr.GetStandardFolder(eUpdatePacksFolder);
    work.AppendToPath(package.GetFileNameNoExtension() + SString(FOLDER_TEMP_LIBRARY_DOWNLOAD), true);
    // Recorded and saved before anything is unpacked or fetched into it, as a package's.
    entry.SetCleanupPath(work);
    m_Mgr.Save(nullptr, true, false);
    if (DecompressFile(package, work, false) != 0)
        return 1;
    std::vector<SFileSpec> files;
    bool done = false;
    // The interruption is tested between fetching and queueing, so a background run that is told
    // to stop during the downloads does not queue them.
    if (FetchLibraryDownload(work, files) && !(m_Mgr.m_eRunMode == SUpdateMgr::eRunBackground && SUpdateHost::Get().IsInterruptRequested()) &&
        !files.empty() && DecryptAddTWUPFiles(files, m_Mgr.m_CurrentTie))
    {
        std::error_code ignored;
        fs::remove(SUpdatePaths::Native(work) / FileText::ToUTF8(SString(USERINFO_TWDL_FILENAME)), ignored);
        done = true;
    }
    if (!done)
        return 1;
    entry.SetUpdateStatus(SUpdateInfo::eStatusSuccess);
    return 0;
}

// Sets the manager's current tie to the given one while the files are queued and puts the old
// value back afterwards. A file that cannot be deciphered ends the loop with break rather than
// return, so that the tie is still restored; files queued before it stay queued.
bool SUpdatePackages::DecryptAddTWUPFiles(const std::vector<SFileSpec>& files, const SString& tie)
{
    const SString savedTie = m_Mgr.m_CurrentTie;
    m_Mgr.m_CurrentTie = tie;
    bool handled = true;
    for (const SFileSpec& file : files)
    {
        const SString base = file.GetFileNameNoExtension();
        const SString lower = PackagesLower(base);
        const long at = lower.Find(SString(u"enc"));
        // Only a base name that ends in "enc" qualifies, in any letter case. For "songenc.TWUP"
        // the base has 7 characters and "enc" is found at 4; 4 + 3 equals 7, so the plain file
        // becomes "song.TWUP".
        if (at >= 0 && at + 3 == static_cast<long>(lower.Length()) && PackagesUpper(file.GetFileNameExtension()) == SString(u"TWUP"))
        {
            SFileSpec plain = file;
            plain.SetFileName(base.Left(static_cast<unsigned long>(at)) + SString(u".") + file.GetFileNameExtension());
            m_Mgr.Entries().Progress(m_Mgr.Text("TITLE_FILE_ARCHIVE", base));
            SFileDecrypt job(file, plain);
            job.SetShowProgress(m_Mgr.m_pProgressBox);
            const bool deciphered = job.Open() && job.Process();
            job.Close();
            if (!deciphered)
            {
                handled = false;
                break;
            }
            m_Mgr.Queue().PrepareUpdate(plain, true, 0);
            // The enciphered file is deleted only after its plain form was written and handed to
            // the queue.
            m_Mgr.Rules().DeleteOwnFile(file);
        }
        else
            m_Mgr.Queue().PrepareUpdate(file, true, PackagesUpper(file.GetFileNameExtension()) == SString(u"OGG") ? 1 : 0);
    }
    m_Mgr.m_CurrentTie = savedTie;
    return handled;
}
