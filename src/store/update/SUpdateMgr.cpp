#include "store/update/SUpdateMgr.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "JuceHeader.h"
#include "foundation/files/SReplacementFile.h"
#include "foundation/jobs/SFileDecompressor.h"
#include "foundation/jobs/SFileDownloader.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/log/SLogFile.h"
#include "foundation/prefs/SAppDefaults.h"
#include "foundation/prefs/SDebugOptions.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/sql/SSQLDatabase.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/SText.h"
#include "library/database/SFileVersioner.h"
#include "library/manager/SLibraryMgr.h"
#include "store/account/SAccountMgr.h"
#include "store/packages/SPlacedPackages.h"
#include "store/packages/SPrivateFolder.h"
#include "store/transport/SStoreHost.h"

namespace fs = std::filesystem;

bool SUpdateMgr::s_bInstallLock = false;

namespace {

std::unique_ptr<SUpdateMgr>& UpdateMgrInstance()
{
    static std::unique_ptr<SUpdateMgr> instance;
    return instance;
}

std::string ToUtf8(const SString& text)
{
    return text.GetJuceString().toStdString();
}

SString Utf8ToText(const std::string& text)
{
    return SString(juce::String::fromUTF8(text.c_str()));
}

/** Whether `path` lies strictly inside `folder`, both already resolved. */
bool IsStrictlyInside(const fs::path& path, const fs::path& folder)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    {
        if (f->empty() && std::next(f) == folder.end())
            break; // a trailing separator
        if (p == path.end() || *p != *f)
            return false;
    }
    return p != path.end() && !p->empty();
}

fs::path Resolved(const SFileSpec& file)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::path(file.GetNativePath()), error);
    if (!resolved.empty() && !resolved.has_filename())
        resolved = resolved.parent_path(); // a folder's trailing separator
    return error ? fs::path() : resolved;
}

} // namespace

SUpdateMgr* SUpdateMgr::Get()
{
    if (!UpdateMgrInstance())
        UpdateMgrInstance() = std::make_unique<SUpdateMgr>();
    return UpdateMgrInstance().get();
}

void SUpdateMgr::Destroy()
{
    UpdateMgrInstance().reset();
}

SUpdateMgr::SUpdateMgr(SUserPrefs* prefs)
    : m_pStringPak(SText::Get()->GetStringPak(__FILE__)), m_pPrefs(prefs)
{
    m_lUpdateVersion = Prefs()->GetUpdateVersion();
}

SUpdateMgr::~SUpdateMgr() = default;

SUserPrefs* SUpdateMgr::Prefs() const
{
    // The shared preferences may be made again (a purge of the preferences) while the manager lives.
    return m_pPrefs != nullptr ? m_pPrefs : SUserPrefs::Get();
}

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
    if (update)
        m_LibraryUpdates.push_back(std::move(update));
}

// ----- strings -----

void SUpdateMgr::InitUpdateStrings(const SString& title, const SString& text)
{
    m_WindowTitle = title;
    m_WindowText = text;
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
    const SUpdateInfo::eUpdateProduct product =
        SUpdateInfo::StringToUpdateProduct(SAppInfo::Get()->GetProductShortCode());
    return product == SUpdateInfo::eProductAny ? SUpdateInfo::eProductQVR : product;
}

double SUpdateMgr::GetApplicationVersion() const
{
    return SAppInfo::Get()->GetVersion();
}

void SUpdateMgr::ReportLine(const SString&) const {}
void SUpdateMgr::ReportName(const SUpdateInfo&) const {}
void SUpdateMgr::ReportLine(eReportLineType, const SUpdateInfo&) const {}
void SUpdateMgr::ReportLine(eReportLineType) const {}
void SUpdateMgr::ReportMasterFileVersion(const SFileSpec&) const {}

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
    folders.clear();
    SLibraryMgr* manager = SLibraryMgr::Get();
    if (all)
        manager->GetSupportSubFolders(kind, static_cast<SLibraryMgr::eSupportProperties>(10), folders);
    else if (const SFileSpec folder = manager->GetDefaultSubFolder(kind); folder.IsValid())
        folders.push_back(folder);
}

bool SUpdateMgr::ResolveTarget(const SFileSpec& folder, const SString& subFolder, const SString& fileName,
                               SFileSpec& target, SString& reason)
{
    target = SFileSpec();
    if (!folder.IsValid() || !folder.IsLocal())
    {
        reason = SString(u"the location has no folder");
        return false;
    }
    const std::string sub = ToUtf8(subFolder);
    const std::string name = ToUtf8(fileName);
    if (!sub.empty() && (sub.front() == '/' || sub.find('\\') != std::string::npos || sub.find(':') != std::string::npos))
    {
        reason = SString(u"the sub folder is not a relative path");
        return false;
    }
    for (const fs::path& component : fs::path(sub))
        if (component == "..")
        {
            reason = SString(u"the sub folder leads out of its location");
            return false;
        }
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
    {
        reason = SString(u"the file name is not a plain name");
        return false;
    }
    if (IsDatabaseJournalName(fileName))
    {
        // SQLite would roll such a file into the database beside it at its next opening.
        reason = SString(u"the file name is that of a library database's journal");
        return false;
    }
    const fs::path base = Resolved(folder);
    fs::path joined = fs::path(folder.GetNativePath());
    if (!sub.empty())
        joined /= fs::path(sub);
    joined /= name;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(joined, error);
    if (base.empty() || error || !IsStrictlyInside(resolved, base))
    {
        reason = SString(u"the target lies outside its location");
        return false;
    }
    target = SFileSpec::FromNativePath(resolved.string());
    return true;
}

bool SUpdateMgr::IsInOwnFolders(const SFileSpec& file) const
{
    if (!file.IsValid() || !file.IsLocal())
        return false;
    const fs::path path = Resolved(file);
    if (path.empty())
        return false;
    std::vector<SFileSpec> roots{GetStandardFolder(eUpdatePacksFolder)};
    for (const eFolderLocation kind : {eLibrariesFolder, eSoundFilesFolder, eEncodingFolder})
    {
        std::vector<SFileSpec> folders;
        GetLibraryFolders(kind, true, folders);
        roots.insert(roots.end(), folders.begin(), folders.end());
        GetLibraryFolders(kind, false, folders);
        roots.insert(roots.end(), folders.begin(), folders.end());
    }
    return std::any_of(roots.begin(), roots.end(), [&](const SFileSpec& root) {
        const fs::path resolvedRoot = root.IsValid() ? Resolved(root) : fs::path();
        return !resolvedRoot.empty() && IsStrictlyInside(path, resolvedRoot);
    });
}

void SUpdateMgr::DetermineFileLocations(const SUpdateInfo& entry, std::vector<SFileSpec>& targets) const
{
    targets.clear();
    using U = SUpdateInfo;
    const U::eUpdateType mode = entry.GetFileUpdateType();
    const bool everyLocation = mode == U::eTypeReplace || mode == U::eTypeUpdate || mode == U::eTypeAdd;
    std::vector<SFileSpec> folders;
    const U::eUpdateLocation location = entry.GetFileLocation();
    if ((location == U::eLocationFind || location == U::eLocationInstallDir || location == U::eLocationExporters) &&
        !EntryMayInstallCode(entry))
    {
        Refuse(&entry, SString(u"program code is installed only from the store's list or a package"));
        targets.emplace_back();
        return;
    }
    switch (location)
    {
    case U::eLocationFind:
        if (const SFileSpec found = FindInApplicationFolder(entry.GetFile()); found.IsValid())
            folders.push_back(found);
        else
        {
            targets.emplace_back();
            return;
        }
        break;
    case U::eLocationInstallDir: folders.push_back(GetStandardFolder(eApplicationFolder)); break;
    case U::eLocationExporters: folders.push_back(GetStandardFolder(ePlugInsFolder)); break;
    case U::eLocationLibraries:
        GetLibraryFolders(eLibrariesFolder, everyLocation, folders);
        break;
    case U::eLocationSoundFiles:
        GetLibraryFolders(eSoundFilesFolder, mode == U::eTypeReplace || mode == U::eTypeUpdate, folders);
        break;
    case U::eLocationBlocking:
        GetLibraryFolders(eEncodingFolder, everyLocation, folders);
        break;
    case U::eLocationDocumentation: folders.push_back(GetStandardFolder(eHelpFolder)); break;
    case U::eLocationNews: folders.push_back(GetStandardFolder(eNewsFolder)); break;
    case U::eLocationProjects: folders.push_back(GetStandardFolder(eDemoProjectsFolder)); break;
    case U::eLocationUpdatePackages: folders.push_back(GetStandardFolder(eUpdatePacksFolder)); break;
    case U::eLocationHitFiles: folders.push_back(GetStandardFolder(eHitSoundFilesFolder)); break;
    case U::eLocationPreviews: folders.push_back(GetStandardFolder(ePreviewsFolder)); break;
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
        if (!ResolveTarget(folder, subFolder, fileName, target, reason))
        {
            Refuse(&entry, reason);
            targets.emplace_back();
            continue;
        }
        if (IsUpdaterOwnPath(target))
        {
            Refuse(&entry, SString(u"the target is one of the updater's own files"));
            targets.emplace_back();
            continue;
        }
        // Checked before anything is made: only a target that stays inside gets its folders.
        std::error_code error;
        fs::create_directories(fs::path(target.GetNativePath()).parent_path(), error);
        targets.push_back(target);
    }
}

bool SUpdateMgr::IsCodeEntry(const SUpdateInfo& entry)
{
    using U = SUpdateInfo;
    if (entry.FindOneOf(SString(UI_XPATH_FILE)) == nullptr)
        return false;
    const U::eUpdateLocation location = entry.GetFileLocation();
    return entry.GetFileType() == U::eFileBinary || location == U::eLocationFind ||
           location == U::eLocationInstallDir || location == U::eLocationExporters;
}

bool SUpdateMgr::MayInstallCode() const
{
    return IsOpen() && (m_bQueueOpen || m_bListFromStore);
}

bool SUpdateMgr::EntryMayInstallCode(const SUpdateInfo& entry) const
{
    return MayInstallCode() &&
           !SUpdateInfo::StringToBoolean(entry.GetAttributeString(SString(UI_ATTR_NO_CODE), entry.GetDefaultNode()));
}

bool SUpdateMgr::IsPackageFileName(const SString& name)
{
    std::string extension = fs::path(ToUtf8(name)).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".twup" || extension == ".twdl";
}

bool SUpdateMgr::IsDatabaseJournalName(const SString& name)
{
    return SSQLDatabase::IsJournalName(ToUtf8(name), ".twdb");
}

bool SUpdateMgr::IsDatabaseFileName(const SString& name)
{
    std::string extension = fs::path(ToUtf8(name)).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".twdb" || IsDatabaseJournalName(name);
}

bool SUpdateMgr::IsUpdaterOwnPath(const SFileSpec& file) const
{
    const SFileSpec packs = GetStandardFolder(eUpdatePacksFolder);
    const fs::path folder = packs.IsValid() ? Resolved(packs) : fs::path();
    const fs::path path = file.IsValid() ? Resolved(file) : fs::path();
    if (folder.empty() || path.empty() || !IsStrictlyInside(path, folder))
        return false;
    const std::string first = path.lexically_relative(folder).begin()->string();
    auto endsWith = [&first](const std::string& end) {
        return first.size() >= end.size() && first.compare(first.size() - end.size(), end.size(), end) == 0;
    };
    return first == ToUtf8(SString(FILE_MASTER_UPDATES)) || first == ToUtf8(SString(FILE_BACKGROUND_UPDATES)) ||
           first == SPlacedPackages::kFileName || first.rfind(ToUtf8(SString(FILE_PLACING_PREFIX)), 0) == 0 ||
           endsWith(ToUtf8(SString(FOLDER_TEMP_EXTRACTED_PACKAGE))) || endsWith(ToUtf8(SString(FOLDER_TEMP_LIBRARY_DOWNLOAD)));
}

bool SUpdateMgr::MayStepFile(const SFileSpec& file, bool source, SString& reason) const
{
    const fs::path path = file.IsValid() && file.IsLocal() ? fs::path(file.GetNativePath()) : fs::path();
    const bool plainPath = path.is_absolute() && std::none_of(path.begin(), path.end(), [](const fs::path& part) {
                               return part == "." || part == "..";
                           });
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    // Where the file really is: a linked folder on the way is judged by where it leads.
    const fs::path real = plainPath ? Resolved(file) : fs::path();
    if (real.empty() || fs::is_symlink(status) || (fs::exists(status) && !fs::is_regular_file(status)))
    {
        reason = SString(u"the file is not named plainly or is reached through a link: ") + file.GetPath();
        return false;
    }
    if (IsPackageFileName(Utf8ToText(real.filename().string())) || IsPackageFileName(file.GetFileName()) ||
        IsDatabaseFileName(Utf8ToText(real.filename().string())) || IsDatabaseFileName(file.GetFileName()))
    {
        reason = SString(u"a package or a library database (or its journal) is never moved or deleted on a list's word: ") +
                 file.GetPath();
        return false;
    }
    const SFileSpec packs = GetStandardFolder(eUpdatePacksFolder);
    const fs::path folder = packs.IsValid() ? Resolved(packs) : fs::path();
    const bool inPacks = !folder.empty() && IsStrictlyInside(real, folder);
    if (source)
    {
        // Only what an update unpacked into a package's work folder.
        const fs::path relative = inPacks ? real.lexically_relative(folder) : fs::path();
        const std::string first = relative.empty() ? std::string() : relative.begin()->string();
        auto endsWith = [&first](const SString& end) {
            const std::string tail = ToUtf8(end);
            return first.size() > tail.size() && first.compare(first.size() - tail.size(), tail.size(), tail) == 0;
        };
        const bool inWork = std::distance(relative.begin(), relative.end()) >= 2 &&
                            (endsWith(SString(FOLDER_TEMP_EXTRACTED_PACKAGE)) || endsWith(SString(FOLDER_TEMP_LIBRARY_DOWNLOAD)));
        if (!inWork)
        {
            reason = SString(u"only a file an update unpacked may be moved away or deleted: ") + file.GetPath();
            return false;
        }
        return true;
    }
    if (inPacks || !IsInOwnFolders(SFileSpec::FromNativePath(real.string())))
    {
        reason = SString(u"a move puts a file only into a library folder: ") + file.GetPath();
        return false;
    }
    return true;
}

void SUpdateMgr::RemoveLeftWork() const
{
    const SFileSpec packs = GetStandardFolder(eUpdatePacksFolder);
    const fs::path folder = packs.IsValid() ? Resolved(packs) : fs::path();
    std::error_code error;
    if (s_bInstallLock || folder.empty() || !fs::is_directory(fs::symlink_status(folder, error)))
        return;
    // Every path a queue holds, in any element's text or any attribute.
    std::vector<std::string> named;
    for (const unichar* name : {FILE_MASTER_UPDATES, FILE_BACKGROUND_UPDATES})
    {
        SFileSpec file = packs;
        file.AppendToPath(SString(name));
        if (!file.Exists())
            continue;
        SXMLCryptoBase queue;
        if (!queue.Open(&file) || queue.GetDocument() == nullptr)
        {
            Refuse(nullptr, SString(u"a queue could not be read, so the work it may name is kept: ") + file.GetFileName());
            return;
        }
        std::vector<xmlNodePtr> nodes{xmlDocGetRootElement(queue.GetDocument())};
        while (!nodes.empty())
        {
            const xmlNodePtr node = nodes.back();
            nodes.pop_back();
            if (node == nullptr)
                continue;
            if (node->type == XML_TEXT_NODE && node->content != nullptr)
                named.emplace_back(reinterpret_cast<const char*>(node->content));
            for (xmlAttrPtr attribute = node->type == XML_ELEMENT_NODE ? node->properties : nullptr; attribute; attribute = attribute->next)
                if (xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute)))
                {
                    named.emplace_back(reinterpret_cast<const char*>(value));
                    xmlFree(value);
                }
            for (xmlNodePtr child = node->children; child; child = child->next)
                nodes.push_back(child);
        }
        queue.Close();
    }
    // A queue names a folder as the standard folder gives it, which may differ from its resolved path.
    const fs::path given = fs::path(packs.GetNativePath()).lexically_normal();
    const auto isNamed = [&named, &given](const fs::path& work) {
        for (const fs::path& form : {work, given.has_filename() ? given / work.filename() : given.parent_path() / work.filename()})
        {
            const std::string text = form.string();
            if (std::any_of(named.begin(), named.end(), [&text](const std::string& held) {
                    return held.compare(0, text.size(), text) == 0 && (held.size() == text.size() || held[text.size()] == '/');
                }))
                return true;
        }
        return false;
    };
    const std::string placing = ToUtf8(SString(FILE_PLACING_PREFIX));
    const std::string extracted = ToUtf8(SString(FOLDER_TEMP_EXTRACTED_PACKAGE));
    const std::string download = ToUtf8(SString(FOLDER_TEMP_LIBRARY_DOWNLOAD));
    std::vector<fs::path> doomed;
    for (const auto& item : fs::directory_iterator(folder, error))
    {
        const std::string name = item.path().filename().string();
        auto endsWith = [&name](const std::string& end) {
            return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
        };
        const fs::file_status status = item.symlink_status(error);
        const bool work = fs::is_directory(status) && (endsWith(extracted) || endsWith(download)) && !isNamed(item.path());
        if (work || name.rfind(placing, 0) == 0)
            doomed.push_back(item.path());
    }
    for (const fs::path& path : doomed)
    {
        SLogFile::Get()->LogDate(SString(u"Update: work a run left unfinished is deleted: ") + Utf8ToText(path.filename().string()));
        fs::remove_all(path, error);
    }
    // The temporaries of files written whole (the record of placed packages, a queue, a
    // download), ".name.twpart" and digits, whose writer died before it renamed them. One a
    // live writer still holds is kept.
    const std::string partial = ".twpart";
    std::vector<std::string> written;
    for (const auto& item : fs::directory_iterator(folder, error))
    {
        const std::string name = item.path().filename().string();
        const std::string::size_type at = name.rfind(partial);
        if (name.size() > 1 && name.front() == '.' && at != std::string::npos && at > 1)
            written.push_back(name.substr(1, at - 1));
    }
    std::sort(written.begin(), written.end());
    written.erase(std::unique(written.begin(), written.end()), written.end());
    for (const std::string& name : written)
        if (const int removed = SReplacementFile::RemoveStaleTemporaries(SFileSpec::FromNativePath((folder / name).string()),
                                                                         SReplacementFile::eNaming::eHidden);
            removed > 0)
            SLogFile::Get()->LogDate(SString(u"Update: the temporary files a write left unfinished are deleted: ") + Utf8ToText(name));
}

bool SUpdateMgr::NeedsPlacedRecord(const SFileSpec& file) const
{
    const SFileSpec packs = GetStandardFolder(eUpdatePacksFolder);
    return packs.IsValid() && file.IsValid() && IsPackageFileName(file.GetFileName()) &&
           Resolved(file).parent_path() == Resolved(packs);
}

bool SUpdateMgr::RememberPlacedPackage(const SFileSpec& content, const SFileSpec& named) const
{
    if (!NeedsPlacedRecord(named))
        return true;
    if (SPlacedPackages(GetStandardFolder(eUpdatePacksFolder)).Remember(content, named.GetFileName(), m_bCurrentMayInstallCode))
        return true;
    Refuse(nullptr, SString(u"a package's trust could not be recorded, so it was not placed: ") + named.GetFileName());
    return false;
}

SFileSpec SUpdateMgr::PlacingName(const SFileSpec& file)
{
    const fs::path path(file.GetNativePath());
    return SFileSpec::FromNativePath((path.parent_path() / (ToUtf8(SString(FILE_PLACING_PREFIX)) + path.filename().string())).string());
}

bool SUpdateMgr::NamePlacedFile(const SFileSpec& placing, const SFileSpec& named) const
{
    std::error_code error;
    if (RememberPlacedPackage(placing, named))
    {
        fs::rename(placing.GetNativePath(), named.GetNativePath(), error);
        if (!error)
            return true;
    }
    fs::remove_all(placing.GetNativePath(), error);
    return false;
}

SFileSpec SUpdateMgr::FindInApplicationFolder(const SString& name) const
{
    const SFileSpec root = GetStandardFolder(eApplicationFolder);
    const juce::String wanted = name.GetJuceString();
    if (!root.IsValid() || wanted.isEmpty())
        return SFileSpec();
    std::vector<fs::path> level{fs::path(root.GetNativePath())};
    while (!level.empty())
    {
        std::vector<fs::path> next;
        for (const fs::path& folder : level)
        {
            std::vector<fs::directory_entry> items;
            std::error_code error;
            for (const auto& item : fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, error))
                items.push_back(item);
            std::sort(items.begin(), items.end(),
                      [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
            for (const fs::directory_entry& item : items)
            {
                // Only what lies inside: a link, to a file or a folder, is never followed.
                const fs::file_status status = item.symlink_status(error);
                if (fs::is_directory(status))
                    next.push_back(item.path());
                else if (fs::is_regular_file(status) &&
                         juce::String::fromUTF8(item.path().filename().string().c_str()).equalsIgnoreCase(wanted))
                    return SFileSpec::FromNativePath(folder.string(), true);
            }
        }
        level = std::move(next);
    }
    return SFileSpec();
}

// ----- the filter -----

bool SUpdateMgr::TargetNeedsUpdate(const SUpdateInfo& entry, const SFileSpec& target) const
{
    using U = SUpdateInfo;
    const U::eUpdateType mode = entry.GetFileUpdateType();
    const bool exists = target.Exists();
    if ((mode == U::eTypeReplace || mode == U::eTypeAdd) && !exists)
        return true;
    if (mode == U::eTypeRemove)
        return exists;
    const bool compare = mode == U::eTypeUpdate || (mode == U::eTypeAdd && exists) ||
                         (mode == U::eTypeReplace && exists && entry.GetVersion() != 0);
    if (!compare)
        return false;
    const U::eUpdateFileType type = entry.GetFileType();
    if (type == U::eFileTWDB)
    {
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
    const bool needs = type != U::eFileXML || version == 0 || offered == 0 || version < offered;
    ReportLine(needs ? eReportFileNeedsUpdate : eReportFileUpToDate, entry);
    return needs;
}

bool SUpdateMgr::IsRequired(const SUpdateInfo& entry) const
{
    using U = SUpdateInfo;
    if (entry.GetVersion() != 0 && entry.GetVersion() <= m_lUpdateVersion)
    {
        ReportLine(eReportVersionNotNewer);
        return false;
    }
    if (entry.GetTargetPlatform() != U::ePlatformAny && entry.GetTargetPlatform() != GetPlatform())
    {
        ReportLine(eReportWrongPlatform);
        return false;
    }
    if (entry.GetTargetProduct() != U::eProductAny && entry.GetTargetProduct() != GetProduct())
    {
        ReportLine(eReportWrongProduct);
        return false;
    }
    if (const SString tag = entry.GetTargetProductTag(); !tag.IsEmpty() && tag != m_ProductTag)
    {
        ReportLine(eReportWrongProductTag);
        return false;
    }
    const double version = GetApplicationVersion();
    if (!(entry.GetTargetProductVersionGT() < version && version < entry.GetTargetProductVersionLT()))
        return false;
    if (entry.GetTargetLanguage() != eLanguageNone &&
        LanguageToString(entry.GetTargetLanguage()) != GetLanguageCode())
    {
        ReportLine(eReportWrongLanguage);
        return false;
    }

    const bool hasFile = entry.FindOneOf(SString(UI_XPATH_FILE)) != nullptr;
    const bool hasMessage = entry.FindOneOf(SString(UI_NODE_MESSAGE)) != nullptr;
    if (hasMessage && !hasFile)
        return true;
    if (!entry.GetInstruction().IsEmpty())
        return true;
    if (!hasFile)
        return false;
    // Program code comes only from a list that may install it.
    if (IsCodeEntry(entry) && !EntryMayInstallCode(entry))
    {
        Refuse(&entry, SString(u"program code is installed only from the store's list or a package"));
        return false;
    }
    const U::eUpdateType mode = entry.GetFileUpdateType();
    if (mode == U::eTypeMove || mode == U::eTypeInstall)
        return true;
    std::vector<SFileSpec> targets;
    DetermineFileLocations(entry, targets);
    bool needed = false;
    for (const SFileSpec& target : targets)
        if (target.IsValid() && TargetNeedsUpdate(entry, target))
            needed = true;
    return needed;
}

void SUpdateMgr::DetermineRequiredUpdates(std::vector<SUpdateInfo>& list) const
{
    ReportLine(eReportFilterStarted);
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
        ReportName(entry);
        if (IsRequired(entry))
        {
            entry.SetUpdateStatus(SUpdateInfo::eStatusReady);
            ReportLine(eReportRequired);
            ++it;
            continue;
        }
        ReportLine(eReportNotRequired);
        entry.SetUpdateStatus(SUpdateInfo::eStatusDiscarded);
        if (entry.IsUpdateFileLocal())
        {
            const SFileSpec folder = entry.GetLocalPath();
            SFileSpec source;
            SString reason;
            if (folder.IsValid() && ResolveTarget(folder, SString(), entry.GetFile(), source, reason) &&
                source.Exists())
            {
                if (IsInOwnFolders(source))
                {
                    std::error_code ignored;
                    fs::remove(source.GetNativePath(), ignored);
                }
                else
                    Refuse(&entry, SString(u"its source lies outside the updater's folders and is kept"));
            }
        }
        it = list.erase(it);
    }
}

long SUpdateMgr::ReadXMLUpdates(std::vector<SUpdateInfo>& list) const
{
    list.clear();
    std::vector<DOMNode*> nodes;
    if (IsOpen())
    {
        Query(SString(UI_XPATH_UPDATES));
        GetQueryResults(nodes);
    }
    for (DOMNode* node : nodes)
        list.emplace_back(const_cast<SUpdateMgr*>(this), node, const_cast<SUpdateMgr*>(this));
    return static_cast<long>(list.size());
}

void SUpdateMgr::UpdateVersionNumber(const SUpdateInfo& entry)
{
    const long version = entry.GetVersion();
    if (version != 0 && entry.GetUpdateStatus() == SUpdateInfo::eStatusSuccess && version > m_lUpdateVersion)
    {
        m_lUpdateVersion = version;
        Prefs()->SetUpdateVersion(version);
    }
}

bool SUpdateMgr::GetUpdates(std::vector<SUpdateInfo>& list, bool local)
{
    list.clear();
    bool result = false;
    if (local)
        SetDefaultUpdateFile();
    else
    {
        m_CurrentUpdateFile = m_FetchedList ? *m_FetchedList : DownloadUpdateFile();
        m_FetchedList.reset();
        m_bQueueOpen = false;
    }
    if (m_CurrentUpdateFile.IsValid())
    {
        bool fresh = false;
        bool loaded = true;
        if (!(local ? m_bQueueOpen && IsOpen() : IsOpen()))
        {
            loaded = Open(&m_CurrentUpdateFile);
            fresh = loaded;
            m_bListFromStore = loaded && !local && m_bFetchedOverTLS;
        }
        if (loaded)
        {
            m_bQueueOpen = local;
            if (ReadXMLUpdates(list) > 0)
            {
                ReportMasterFileVersion(m_CurrentUpdateFile);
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
    if (list.empty())
        CleanupUpdates(local);
    return result;
}

SString SUpdateMgr::GetUpdateListAddress() const
{
    const SString address = SAppDefaults::Get()->GetUpdateSystemURL();
    return address.IsEmpty() ? SLocation::Get()->GetURL(eUrlUpdateSystem) : address;
}

bool SUpdateMgr::IsAllowedAddress(const SString& address) const
{
    return SStoreHost::IsConfiguredAddress(address);
}

SString SUpdateMgr::CleanDownloadName(const SString& address)
{
    std::string url = ToUtf8(address);
    url = url.substr(0, url.find_first_of("?#"));
    if (const std::string::size_type scheme = url.find("://"); scheme != std::string::npos)
    {
        const std::string::size_type path = url.find('/', scheme + 3);
        url = path == std::string::npos ? std::string() : url.substr(path);
    }
    std::string name = url.substr(url.find_last_of("/\\") == std::string::npos ? 0 : url.find_last_of("/\\") + 1);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        name = "download";
    return Utf8ToText(name);
}

SFileSpec SUpdateMgr::DownloadUpdateFile() const
{
    return DownloadUpdateFile(m_pProgressBox);
}

SFileSpec SUpdateMgr::DownloadUpdateFile(SProgressBoxBase* box) const
{
    return FetchUpdateList(box, box);
}

SFileSpec SUpdateMgr::FetchUpdateList(SProgressBoxBase* box, SProgressBoxBase* transfer) const
{
    const SFileSpec common = GetStandardFolder(eCommonFolder);
    if (!common.IsValid())
        return SFileSpec();
    SFileSpec plain = common;
    plain.AppendToPath(SString(FILE_UPDATE_DATABASE_FILE));
    SFileSpec enciphered = common;
    enciphered.AppendToPath(SString(FILE_UPDATE_DATABASE_ENCRYPTED_FILE));
    m_bFetchedOverTLS = false;
    if (SDebugOptions::Get()->GetUseLocalUpdateList() && plain.Exists())
        return plain;

    const SString address = GetUpdateListAddress();
    if (address.IsEmpty() || !IsAllowedAddress(address))
    {
        Refuse(nullptr, SString(u"the update list's address is not an https address of the store: ") + address);
        return SFileSpec();
    }
    if (box)
    {
        box->SetTaskMessage(Text("TEXT_DOWNLOADING_UPDATE_FILE_TITLE"));
        box->SetProgressMessage(Text("TEXT_DOWNLOADING_UPDATE_FILE"));
    }

    const SPrivateFolder work;
    if (!work.IsValid())
        return SFileSpec();
    const SFileSpec archive = work.File(ToUtf8(CleanDownloadName(address)));
    SFileDownloader download(SFileSpec(address), archive);
    download.SetAddressRule([this](const std::string& url) { return IsAllowedAddress(Utf8ToText(url)); });
    download.SetShowProgress(transfer);
    const bool fetched = download.Open() && download.Process();
    download.Close();
    if (!fetched)
    {
        SLogFile::Get()->LogDate(SString(u"The update list could not be fetched: ") + download.GetLastError());
        return SFileSpec();
    }
    const std::filesystem::path unpacked = work.GetPath() / "list";
    std::error_code error;
    fs::create_directory(unpacked, error);
    SFileDecompressor unzip(archive, SFileSpec::FromNativePath(unpacked.string(), true));
    unzip.SetCheckFirst(true);
    unzip.SetLimits(kMaxListEntries, kMaxListBytes);
    SString reason;
    const bool opened = unzip.Open();
    const bool checked = opened && unzip.CheckArchive(&reason);
    const bool expanded = checked && unzip.Process();
    unzip.Close();
    if (!expanded)
    {
        Refuse(nullptr, SString(u"the update list's archive was not unpacked: ") + reason);
        return SFileSpec();
    }
    // Only the list itself leaves the private folder; an older list goes first.
    SFileSpec result;
    for (const SFileSpec* target : {&plain, &enciphered})
    {
        fs::remove(target->GetNativePath(), error);
        const fs::path source = unpacked / ToUtf8(target->GetFileName());
        if (fs::is_regular_file(fs::symlink_status(source, error)) &&
            fs::copy_file(source, target->GetNativePath(), fs::copy_options::overwrite_existing, error) &&
            !result.IsValid())
            result = *target;
    }
    // Certificates are always checked: a list fetched over https came from the store's host.
    m_bFetchedOverTLS = result.IsValid() && juce::String(ToUtf8(address)).startsWithIgnoreCase("https://");
    return result;
}

SFileSpec SUpdateMgr::DownloadUpdateFileAside() const
{
    struct Fetch
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        SFileSpec list;
        SUnseenProgressBox cancel; // its cancel, from the message thread, stops the transfer
    };
    const auto fetch = std::make_shared<Fetch>();
    // No progress box is shown: a window's box is the message thread's.
    std::thread worker([this, fetch] {
        const SFileSpec list = FetchUpdateList(nullptr, &fetch->cancel);
        const std::lock_guard<std::mutex> guard(fetch->mutex);
        fetch->list = list;
        fetch->finished = true;
        fetch->done.notify_all();
    });
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    bool handleEvents = manager != nullptr && manager->isThisTheMessageThread();
    {
        std::unique_lock<std::mutex> guard(fetch->mutex);
        while (!fetch->finished)
        {
            if (!handleEvents)
            {
                fetch->done.wait(guard);
                continue;
            }
            guard.unlock();
            // Once the loop has been told to quit there are no more events to handle, and the
            // program is ending: the transfer stops now instead of at the network's time-out.
            handleEvents = manager->runDispatchLoopUntil(kEventSliceMilliseconds) && !manager->hasStopMessageBeenSent();
            if (!handleEvents)
                fetch->cancel.Cancel();
            guard.lock();
        }
    }
    worker.join();
    return fetch->list;
}

// ----- the queue -----

SFileSpec SUpdateMgr::GetMasterUpdatesFile() const
{
    SFileSpec folder = GetStandardFolder(eUpdatePacksFolder);
    if (!folder.IsValid())
        return SFileSpec();
    std::error_code ignored;
    fs::permissions(folder.GetNativePath(), fs::perms::owner_all, fs::perm_options::replace, ignored);
    folder.AppendToPath(SString(m_eRunMode == eRunBackground ? FILE_BACKGROUND_UPDATES : FILE_MASTER_UPDATES));
    return folder;
}

void SUpdateMgr::SetDefaultUpdateFile()
{
    m_CurrentUpdateFile = GetMasterUpdatesFile();
}

void SUpdateMgr::DeleteMasterUpdatesFile()
{
    Close();
    const SFileSpec queue = GetMasterUpdatesFile();
    std::error_code ignored;
    if (queue.IsValid())
        fs::remove(queue.GetNativePath(), ignored);
}

DOMNode* SUpdateMgr::StartUpdateFile(bool& opened)
{
    opened = false;
    SetDefaultUpdateFile();
    if (m_CurrentUpdateFile.IsValid() && !m_bQueueOpen)
    {
        Close();
        if (!Open(&m_CurrentUpdateFile))
            return nullptr;
        m_bQueueOpen = true;
        opened = true;
    }
    if (!IsOpen())
        return nullptr;
    if (DOMNode* root = FindOneOf(SString(u"/Updates")))
        return root;
    DOMNode* element = xmlDocGetRootElement(GetDocument());
    if (!element)
    {
        CreateDocument(GetRootNodeName());
        return xmlDocGetRootElement(GetDocument());
    }
    return CreateNode(SString(UDM_NODE_UPDATES), element);
}

bool SUpdateMgr::FinishWriter(bool opened)
{
    if (!opened)
        return true;
    const bool saved = Save(nullptr, true, false);
    Close();
    return saved;
}

bool SUpdateMgr::WriteToQueue(const std::function<bool(SXMLBase& queue, DOMNode* root)>& write)
{
    if (!IsOpen() || m_bQueueOpen)
    {
        bool opened = false;
        DOMNode* root = StartUpdateFile(opened);
        const bool written = root != nullptr && write(*this, root);
        return FinishWriter(opened) && written;
    }
    // The back end's list is open for the passes of its check: the queue is written beside it.
    SXMLCryptoBase queue;
    SFileSpec file = GetMasterUpdatesFile();
    if (!file.IsValid() || !queue.Open(&file))
        return false;
    DOMNode* root = queue.FindOneOf(SString(u"/Updates"));
    if (root == nullptr)
    {
        DOMNode* element = xmlDocGetRootElement(queue.GetDocument());
        root = element != nullptr ? queue.CreateNode(SString(UDM_NODE_UPDATES), element) : nullptr;
    }
    const bool written = root != nullptr && write(queue, root);
    const bool saved = queue.Save(nullptr, true, false);
    queue.Close();
    if (written && saved)
        m_bQueuedDuringCheck = true;
    return written && saved;
}

void SUpdateMgr::CleanupUpdates(bool deleteWork)
{
    if (deleteWork)
    {
        DeleteArchiveWorkItems();
        DeleteMasterUpdatesFile();
        SPlacedPackages(GetStandardFolder(eUpdatePacksFolder)).Prune();
    }
    Close();
}

void SUpdateMgr::DeleteArchiveWorkItems() const
{
    std::vector<SUpdateInfo> entries;
    ReadXMLUpdates(entries);
    std::vector<SFileSpec> doomed;
    for (const SUpdateInfo& entry : entries)
        for (const SFileSpec& item : {entry.GetCleanupPath(), entry.GetCleanupFile()})
            if (item.IsValid() && item.Exists())
            {
                if (IsInOwnFolders(item))
                    doomed.push_back(item);
                else
                    Refuse(&entry, SString(u"a clean-up path outside the updater's folders is kept"));
            }
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    {
        std::error_code ignored;
        fs::remove_all(it->GetNativePath(), ignored);
    }
}

bool SUpdateMgr::RebuildItemInfo() const
{
    const DOMNode* notify = IsOpen() ? FindOneOf(SString(u"/Updates/ItemInfo/notify")) : nullptr;
    SAccountMgr* account = notify ? GetAccount() : nullptr;
    if (!account)
        return false;
    account->SaveItemInfo(GetChildNodeText(notify), GetAttributeString(SString(UI_ATTR_NAME), notify),
                          GetAttributeString(SString(UI_ATTR_CUE_ID), notify).GetLongValue(),
                          GetAttributeString(SString(UI_ATTR_LIBRARY_ID), notify).GetLongValue());
    return true;
}

DOMNode* SUpdateMgr::NewUpdateNode(SXMLBase& queue, DOMNode* root, bool tied)
{
    DOMNode* update = root ? queue.CreateNode(SString(u"Update"), root) : nullptr;
    if (update && tied && !m_CurrentTie.IsEmpty())
        queue.CreateAttribute(SString(UI_ATTR_ITEM_TIE), m_CurrentTie, update);
    // What an entry of a list that may not install program code adds may not either.
    if (update && !m_bCurrentMayInstallCode)
        queue.CreateAttribute(SString(UI_ATTR_NO_CODE), SString(UI_ATTRVAL_TRUE), update);
    return update;
}

void SUpdateMgr::AddMessage(SXMLBase& queue, DOMNode* update, const SString& text, const SString& title,
                            const SString& language)
{
    if (DOMNode* message = queue.CreateNodeWithValue(SString(UI_NODE_MESSAGE), text, update))
    {
        queue.CreateAttribute(SString(UI_ATTR_MESSAGE_LANGUAGE), language, message);
        queue.CreateAttribute(SString(UI_ATTR_MESSAGE_TITLE), title, message);
    }
}

bool SUpdateMgr::PrepareUpdate(const SFileSpec& file, bool cleanup, long cueId)
{
    if (m_eRunMode == eRunBackground && !AddBackgroundFileHeader(file))
        return false;
    return WriteToQueue([&](SXMLBase& queue, DOMNode* root) {
        DOMNode* update = NewUpdateNode(queue, root);
        if (!update)
            return false;
        const SString name = file.GetFileName();
        SString type = file.GetFileNameExtension();
        type.MakeUpper();
        DOMNode* target = queue.CreateNodeWithValue(SString(UI_XPATH_FILE), name, update);
        queue.CreateAttribute(SString(UI_ATTR_TYPE), cueId > 0 ? SString(u"OGG") : type, target);
        queue.CreateAttribute(SString(UI_ATTR_LOCATION), cueId > 0 ? SString(u"SoundFiles") : SString(u"UpdatePackages"), target);
        queue.CreateAttribute(SString(UI_ATTR_MODE), SString(u"Install"), target);
        DOMNode* source = queue.CreateNodeWithValue(SString(UI_NODE_SOURCE), name, update);
        queue.CreateAttribute(SString(UI_ATTR_LOCAL), SString(UI_ATTRVAL_TRUE), source);
        if (cueId > 0)
            queue.CreateAttribute(SString(UI_ATTR_CUE_ID), SString(cueId), source);
        queue.CreateNodeWithValue(SString(UI_NODE_LOCAL_PATH), file.GetPathNoFileName(), update);
        if (cleanup)
            queue.CreateNodeWithValue(SString(UI_NODE_CLEANUP_FILE), file.GetPath(), update);
        SString title = file.GetFileNameNoExtension();
        if (type == SString(u"TWDL"))
            title = m_pStringPak ? m_pStringPak->GetString("TITLE_FILE_ARCHIVE", title) : title;
        AddMessage(queue, update, file.GetPath(), title, LanguageToString(eLanguageEnglish));
        return true;
    });
}

bool SUpdateMgr::AddBackgroundFileHeader(const SFileSpec& file)
{
    bool opened = false;
    DOMNode* root = StartUpdateFile(opened);
    if (root)
    {
        CreateAttribute(SString(UI_ATTR_BACKGROUND), SString(UI_ATTRVAL_TRUE), root);
        CreateAttribute(SString(UI_ATTR_PACK_NAME), file.GetPath(), root);
    }
    return FinishWriter(opened) && root;
}

bool SUpdateMgr::PrepareDownloadUpdate(const SString& address, bool build)
{
    return WriteToQueue([&](SXMLBase& queue, DOMNode* root) {
        DOMNode* update = NewUpdateNode(queue, root);
        if (!update)
            return false;
        SPurchaseItemInfo item;
        SAccountMgr* account = GetAccount();
        const SString name = account && account->GetItemInfo(item) ? item.m_Name : Text("TEXT_DEFAULT_NAME");
        queue.CreateNodeWithValue(SString(UI_NODE_INSTRUCTION), SString(build ? UI_INSTR_BUILD : UI_INSTR_DOWNLOAD), update);
        queue.CreateNodeWithValue(SString(UI_NODE_SOURCE), address, update);
        AddMessage(queue, update, Text(build ? "MESSAGE_BUILD_DOWNLOAD" : "MESSAGE_DOWNLOAD"),
                   Text(build ? "TITLE_BUILD_DOWNLOAD" : "TITLE_DOWNLOAD", name), LanguageToString(eLanguageEnglish));
        queue.CreateNodeWithValue(SString(UI_NODE_TASK_MESSAGE), Text("TEXT_TASK_DOWNLOAD", name), update);
        return true;
    });
}

bool SUpdateMgr::AddDownloadInfo(const SPurchaseItemInfo& item)
{
    bool opened = false;
    DOMNode* root = StartUpdateFile(opened);
    DOMNode* info = root ? CreateNode(SString(UI_NODE_ITEMINFO), root) : nullptr;
    if (info && !m_CurrentTie.IsEmpty())
        CreateAttribute(SString(UI_ATTR_ITEM_TIE), m_CurrentTie, info);
    if (DOMNode* notify = info ? CreateNodeWithValue(SString(UI_INSTR_NOTIFY), item.m_ListingURL, info) : nullptr)
    {
        CreateAttribute(SString(UI_ATTR_NAME), item.m_Name, notify);
        CreateAttribute(SString(UI_ATTR_CUE_ID), SString(item.m_CueID), notify);
        CreateAttribute(SString(UI_ATTR_LIBRARY_ID), SString(item.m_LibraryID), notify);
    }
    return FinishWriter(opened) && info;
}

bool SUpdateMgr::AddNotifyStep()
{
    bool opened = false;
    DOMNode* update = NewUpdateNode(*this, StartUpdateFile(opened));
    if (update)
    {
        CreateNodeWithValue(SString(UI_NODE_INSTRUCTION), SString(UI_INSTR_NOTIFY), update);
        AddMessage(*this, update, Text("TEXT_UPDATE_DETAIL"), Text("TEXT_UPDATE_ACCOUNT"), LanguageToString(eLanguageEnglish));
    }
    return FinishWriter(opened) && update;
}

bool SUpdateMgr::PrepareDisplayUpdate(const SPurchaseItemInfo& item)
{
    bool opened = false;
    DOMNode* update = NewUpdateNode(*this, StartUpdateFile(opened));
    if (update)
    {
        CreateNodeWithValue(SString(UI_NODE_LISTING), item.m_ListingURL, update);
        AddMessage(*this, update, Text("TEXT_DOWNLOAD_INSTALL", item.m_Name), item.m_Name, LanguageToString(eLanguageEnglish));
    }
    return FinishWriter(opened) && update;
}

DOMNode* SUpdateMgr::GetFileUpdatesNode(const SFileSpec& file)
{
    bool opened = false;
    DOMNode* root = StartUpdateFile(opened);
    if (!root)
        return nullptr;
    if (DOMNode* existing = FindOneOf(SString(u"/Updates/Update[@name=\"MoveFiles\"]")))
        return existing;
    DOMNode* update = NewUpdateNode(*this, root, false);
    if (!update)
        return nullptr;
    const SString folder = file.IsFolder() ? file.GetPath() : file.GetPathNoFileName();
    CreateAttribute(SString(UI_ATTR_DB_NAME), SString(UI_ATTRVAL_MOVE_FILES), update);
    CreateAttribute(SString(UI_ATTR_STATUS), SString(u"Ready"), update);
    DOMNode* source = CreateNodeWithValue(SString(UI_NODE_SOURCE), folder, update);
    CreateAttribute(SString(UI_ATTR_LOCAL), SString(UI_ATTRVAL_TRUE), source);
    DOMNode* target = CreateNodeWithValue(SString(UI_XPATH_FILE), folder, update);
    CreateAttribute(SString(UI_ATTR_LOCATION), SString(u"SoundFiles"), target);
    CreateAttribute(SString(UI_ATTR_MODE), SString(u"Move"), target);
    AddMessage(*this, update, Text("UPDMGR_MOVE_NODE_TEXT"), Text("UPDMGR_MOVE_NODE_TITLE"), SString(XMLATTRVAL_LANG_ENGLISH));
    return update;
}

bool SUpdateMgr::AddFileMoveUpdate(const SFileSpec& destination, const SFileSpec& source, bool copy)
{
    const bool wasOpen = m_bQueueOpen;
    DOMNode* moves = GetFileUpdatesNode(source);
    if (DOMNode* move = moves ? CreateNodeWithValue(SString(UI_NODE_MOVE), destination.GetPath(), moves) : nullptr)
    {
        CreateAttribute(SString(UI_NODE_SOURCE), source.GetPath(), move);
        if (copy)
            CreateAttribute(SString(UI_ATTR_COPY), SString(UI_ATTRVAL_TRUE), move);
    }
    return FinishWriter(!wasOpen) && moves;
}

bool SUpdateMgr::AddFileDeleteUpdate(const SFileSpec& file)
{
    const bool wasOpen = m_bQueueOpen;
    DOMNode* moves = GetFileUpdatesNode(file);
    if (moves)
        CreateNodeWithValue(SString(UI_NODE_REMOVE), file.GetPath(), moves);
    return FinishWriter(!wasOpen) && moves;
}
