/*
 * Judges names, paths and files for the updater: where a listed file may be written, which files a
 * queue step may move or delete, which entries count as program code, and whether a source agrees
 * with the size and digest of its list. Path checks resolve links first and then compare whole
 * components, so a name is judged by where it leads. Rules that turn on a name or an entry alone
 * are static, the others ask the manager for its folders or its state. ResolveTarget, CheckSource
 * and MayStepFile answer false with a reason the caller passes on, while DeleteOwnFile reports its
 * refusal itself. RemoveLeftWork clears what broken runs left in the update packs folder, once it
 * has read what the queues still name.
 */
#include "store/update/SUpdateFileRules.h"

#include <cryptopp/sha.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "JuceHeader.h"
#include "foundation/files/SReplacementFile.h"
#include "foundation/log/SLogFile.h"
#include "foundation/sql/SSQLDatabase.h"
#include "foundation/text/FileText.h"
#include "store/packages/SPlacedPackages.h"
#include "store/update/SUpdateMgr.h"
#include "store/update/SUpdatePaths.h"

namespace fs = std::filesystem;

namespace {

/** Whether `path` lies strictly inside `folder`, both already resolved. */
bool FileRulesIsStrictlyInside(const fs::path& path, const fs::path& folder)
{
    // Walks both paths component by component: "/a/bc" is not inside "/a/b", though a comparison
    // of the texts as prefixes would say so.
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    {
        // A folder written as "/a/b/" ends in an empty component, which has no match in the path
        // and must not count as a difference.
        if (f->empty() && std::next(f) == folder.end())
            break; // a trailing separator
        if (p == path.end() || *p != *f)
            return false;
    }
    // At least one more named component is needed, so neither "/a/b" nor "/a/b/" is inside "/a/b".
    return p != path.end() && !p->empty();
}

} // namespace

SUpdateFileRules::SUpdateFileRules(SUpdateMgr& mgr) : m_Mgr(mgr) {}

// Tests the parts as text first and then where the joined path really leads. With the folder
// "/lib", the sub folder "a/b" and the name "x.wav" the target is "/lib/a/b/x.wav". The target is
// set only on true, the reason only on false.
bool SUpdateFileRules::ResolveTarget(const SFileSpec& folder, const SString& subFolder, const SString& fileName,
                               SFileSpec& target, SString& reason)
{
    // Emptied at once, so that a refusal leaves no earlier path in the caller's variable.
    target = SFileSpec();
    if (!folder.IsValid() || !folder.IsLocal())
    {
        reason = SString(u"the location has no folder");
        return false;
    }
    const std::string sub = SUpdatePaths::ToUtf8(subFolder);
    const std::string name = SUpdatePaths::ToUtf8(fileName);
    // A sub folder that starts with "/" would replace the base instead of extending it when the
    // two are joined.
    if (!sub.empty() && (sub.front() == '/' || sub.find('\\') != std::string::npos || sub.find(':') != std::string::npos))
    {
        reason = SString(u"the sub folder is not a relative path");
        return false;
    }
    // Compares whole components, so "a..b" passes and "a/../b" does not.
    for (const fs::path& component : fs::path(sub))
        if (component == "..")
        {
            reason = SString(u"the sub folder leads out of its location");
            return false;
        }
    // A zero inside the name would cut it short in the system's file calls, so the file opened
    // would not be the one tested.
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
    const fs::path base = SUpdatePaths::Resolved(folder);
    fs::path joined = fs::path(folder.GetNativePath());
    if (!sub.empty())
        joined /= fs::path(sub);
    joined /= name;
    std::error_code error;
    // Resolves the links in the part that exists and normalizes the rest, so the target itself
    // need not exist yet. A sub folder that is a link to a place elsewhere shows its real path
    // here and fails the test below.
    const fs::path resolved = fs::weakly_canonical(joined, error);
    if (base.empty() || error || !FileRulesIsStrictlyInside(resolved, base))
    {
        reason = SString(u"the target lies outside its location");
        return false;
    }
    // Hands back the resolved path, the one that was tested, and not the joined one.
    target = SFileSpec::FromNativePath(resolved.string());
    return true;
}

// True for a file below the update packs folder or below a library, sound or encoding folder,
// links resolved. Such a folder itself does not count, only what lies in it.
bool SUpdateFileRules::IsInOwnFolders(const SFileSpec& file) const
{
    if (!file.IsValid() || !file.IsLocal())
        return false;
    const fs::path path = SUpdatePaths::Resolved(file);
    if (path.empty())
        return false;
    std::vector<SFileSpec> roots{m_Mgr.GetStandardFolder(eUpdatePacksFolder)};
    for (const eFolderLocation kind : {eLibrariesFolder, eSoundFilesFolder, eEncodingFolder})
    {
        std::vector<SFileSpec> folders;
        m_Mgr.GetLibraryFolders(kind, true, folders);
        roots.insert(roots.end(), folders.begin(), folders.end());
        m_Mgr.GetLibraryFolders(kind, false, folders);
        roots.insert(roots.end(), folders.begin(), folders.end());
    }
    return std::any_of(roots.begin(), roots.end(), [&](const SFileSpec& root) {
        // An empty root must be dropped: with no components to compare, FileRulesIsStrictlyInside
        // would find every path inside it.
        const fs::path resolvedRoot = root.IsValid() ? SUpdatePaths::Resolved(root) : fs::path();
        return !resolvedRoot.empty() && FileRulesIsStrictlyInside(path, resolvedRoot);
    });
}

bool SUpdateFileRules::IsCodeEntry(const SUpdateInfo& entry)
{
    using U = SUpdateInfo;
    // An entry that places no file cannot place code.
    if (entry.FindOneOf(SString(UI_XPATH_FILE)) == nullptr)
        return false;
    const U::eUpdateLocation location = entry.GetFileLocation();
    // The place is enough by itself: a file of any type that goes to the install folder or the
    // exporters counts as code.
    return entry.GetFileType() == U::eFileBinary || location == U::eLocationFind ||
           location == U::eLocationInstallDir || location == U::eLocationExporters;
}

bool SUpdateFileRules::MayInstallCode() const
{
    // Needs an open document that is either the queue or a list that came from the store.
    return m_Mgr.IsOpen() && (m_Mgr.m_bQueueOpen || m_Mgr.m_bListFromStore);
}

bool SUpdateFileRules::EntryMayInstallCode(const SUpdateInfo& entry) const
{
    // The entry's mark can only take the permission away: without MayInstallCode it makes no
    // difference.
    return MayInstallCode() &&
           !SUpdateInfo::StringToBoolean(entry.GetAttributeString(SString(UI_ATTR_NO_CODE), entry.GetDefaultNode()));
}

bool SUpdateFileRules::IsPackageFileName(const SString& name)
{
    // Looks at the last extension in lower case: "Kit.TWUP" is a package, "kit.twup.zip" is not.
    std::string extension = fs::path(SUpdatePaths::ToUtf8(name)).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".twup" || extension == ".twdl";
}

bool SUpdateFileRules::IsDatabaseJournalName(const SString& name)
{
    return SSQLDatabase::IsJournalName(SUpdatePaths::ToUtf8(name), ".twdb");
}

bool SUpdateFileRules::IsDatabaseFileName(const SString& name)
{
    std::string extension = fs::path(SUpdatePaths::ToUtf8(name)).extension().string();
    // The cast to unsigned char is needed because tolower is undefined for the negative values a
    // plain char can have.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".twdb" || IsDatabaseJournalName(name);
}

// Judges the first component below the update packs folder, so everything inside a work folder
// counts with it. A path outside that folder, or one that cannot be resolved, is not the updater's
// own.
bool SUpdateFileRules::IsUpdaterOwnPath(const SFileSpec& file) const
{
    const SFileSpec packs = m_Mgr.GetStandardFolder(eUpdatePacksFolder);
    const fs::path folder = packs.IsValid() ? SUpdatePaths::Resolved(packs) : fs::path();
    const fs::path path = file.IsValid() ? SUpdatePaths::Resolved(file) : fs::path();
    if (folder.empty() || path.empty() || !FileRulesIsStrictlyInside(path, folder))
        return false;
    // The test above guarantees a component below the folder, so there is a first one to read.
    const std::string first = path.lexically_relative(folder).begin()->string();
    auto endsWith = [&first](const std::string& end) {
        // With >= a name that consists of the ending alone counts here too; MayStepFile and
        // RemoveLeftWork ask for a longer one.
        return first.size() >= end.size() && first.compare(first.size() - end.size(), end.size(), end) == 0;
    };
    // rfind with position 0 tests only the start of the name, so it asks whether the name begins
    // with the prefix.
    return first == SUpdatePaths::ToUtf8(SString(FILE_MASTER_UPDATES)) || first == SUpdatePaths::ToUtf8(SString(FILE_BACKGROUND_UPDATES)) ||
           first == SPlacedPackages::kFileName || first.rfind(SUpdatePaths::ToUtf8(SString(FILE_PLACING_PREFIX)), 0) == 0 ||
           endsWith(SUpdatePaths::ToUtf8(SString(FOLDER_TEMP_EXTRACTED_PACKAGE))) || endsWith(SUpdatePaths::ToUtf8(SString(FOLDER_TEMP_LIBRARY_DOWNLOAD)));
}

// Judges in three stages: the path must be plain and not a link, the file must not be a package or
// database, and it must lie in the right place. A source must come from a work folder, a
// destination must go to a library folder.
bool SUpdateFileRules::MayStepFile(const SFileSpec& file, bool source, SString& reason) const
{
    const fs::path path = file.IsValid() && file.IsLocal() ? fs::path(file.GetNativePath()) : fs::path();
    const bool plainPath = path.is_absolute() && std::none_of(path.begin(), path.end(), [](const fs::path& part) {
                               return part == "." || part == "..";
                           });
    std::error_code error;
    // Does not follow a link, so a file that is itself one is seen and refused. A missing file
    // passes this stage, as a destination usually does not exist yet.
    const fs::file_status status = fs::symlink_status(path, error);
    // Where the file really is: a linked folder on the way is judged by where it leads.
    const fs::path real = plainPath ? SUpdatePaths::Resolved(file) : fs::path();
    if (real.empty() || fs::is_symlink(status) || (fs::exists(status) && !fs::is_regular_file(status)))
    {
        reason = SString(u"the file is not named plainly or is reached through a link: ") + file.GetPath();
        return false;
    }
    // Both the given and the resolved name are tested, since they may differ once links are
    // followed.
    if (IsPackageFileName(SUpdatePaths::Utf8ToText(real.filename().string())) || IsPackageFileName(file.GetFileName()) ||
        IsDatabaseFileName(SUpdatePaths::Utf8ToText(real.filename().string())) || IsDatabaseFileName(file.GetFileName()))
    {
        reason = SString(u"a package or a library database (or its journal) is never moved or deleted on a list's word: ") +
                 file.GetPath();
        return false;
    }
    const SFileSpec packs = m_Mgr.GetStandardFolder(eUpdatePacksFolder);
    const fs::path folder = packs.IsValid() ? SUpdatePaths::Resolved(packs) : fs::path();
    const bool inPacks = !folder.empty() && FileRulesIsStrictlyInside(real, folder);
    if (source)
    {
        // Only what an update unpacked into a package's work folder.
        const fs::path relative = inPacks ? real.lexically_relative(folder) : fs::path();
        // Outside the packs folder the relative path is empty, so the first name is too, and the
        // file fails the test below.
        const std::string first = relative.empty() ? std::string() : relative.begin()->string();
        auto endsWith = [&first](const SString& end) {
            const std::string tail = SUpdatePaths::ToUtf8(end);
            return first.size() > tail.size() && first.compare(first.size() - tail.size(), tail.size(), tail) == 0;
        };
        // Two components are the work folder and something in it; the work folder by itself has
        // one and is refused.
        const bool inWork = std::distance(relative.begin(), relative.end()) >= 2 &&
                            (endsWith(SString(FOLDER_TEMP_EXTRACTED_PACKAGE)) || endsWith(SString(FOLDER_TEMP_LIBRARY_DOWNLOAD)));
        if (!inWork)
        {
            reason = SString(u"only a file an update unpacked may be moved away or deleted: ") + file.GetPath();
            return false;
        }
        return true;
    }
    // IsInOwnFolders accepts the packs folder as well, so it has to be ruled out first to leave
    // the library folders alone.
    if (inPacks || !IsInOwnFolders(SFileSpec::FromNativePath(real.string())))
    {
        reason = SString(u"a move puts a file only into a library folder: ") + file.GetPath();
        return false;
    }
    return true;
}

// Gathers every path the two queues hold, then deletes work folders that none of them names, files
// with the placing prefix, and stale temporaries. Does nothing while the install lock is set.
void SUpdateFileRules::RemoveLeftWork() const
{
    const SFileSpec packs = m_Mgr.GetStandardFolder(eUpdatePacksFolder);
    const fs::path folder = packs.IsValid() ? SUpdatePaths::Resolved(packs) : fs::path();
    std::error_code error;
    if (SUpdateMgr::s_bInstallLock || folder.empty() || !fs::is_directory(fs::symlink_status(folder, error)))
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
        // One unreadable queue ends the whole clean-up before anything is deleted, since its paths
        // cannot be known.
        if (!queue.Open(&file) || queue.GetDocument() == nullptr)
        {
            m_Mgr.Refuse(nullptr, SString(u"a queue could not be read, so the work it may name is kept: ") + file.GetFileName());
            return;
        }
        // A stack of its own in place of recursion, so a deeply nested document cannot exhaust the
        // call stack.
        std::vector<xmlNodePtr> nodes{xmlDocGetRootElement(queue.GetDocument())};
        while (!nodes.empty())
        {
            const xmlNodePtr node = nodes.back();
            nodes.pop_back();
            if (node == nullptr)
                continue;
            if (node->type == XML_TEXT_NODE && node->content != nullptr)
                named.emplace_back(reinterpret_cast<const char*>(node->content));
            // Attributes hang on their own list and not among the children, so they are read
            // apart. xmlNodeGetContent returns a copy that must be freed.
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
        // Tries the resolved path and the one the standard folder gives. A normalized "/packs/"
        // keeps its separator and has no file name, so its parent path "/packs" is used for the
        // join.
        for (const fs::path& form : {work, given.has_filename() ? given / work.filename() : given.parent_path() / work.filename()})
        {
            const std::string text = form.string();
            if (std::any_of(named.begin(), named.end(), [&text](const std::string& held) {
                    // "/p/Kit" is held by "/p/Kit" itself and by "/p/Kit/a.wav" but not by
                    // "/p/Kit2/a.wav", since the next character must be a separator.
                    return held.compare(0, text.size(), text) == 0 && (held.size() == text.size() || held[text.size()] == '/');
                }))
                return true;
        }
        return false;
    };
    const std::string placing = SUpdatePaths::ToUtf8(SString(FILE_PLACING_PREFIX));
    const std::string extracted = SUpdatePaths::ToUtf8(SString(FOLDER_TEMP_EXTRACTED_PACKAGE));
    const std::string download = SUpdatePaths::ToUtf8(SString(FOLDER_TEMP_LIBRARY_DOWNLOAD));
    // Collected first and deleted afterwards, so the folder does not change while it is being
    // listed.
    std::vector<fs::path> doomed;
    for (const auto& item : fs::directory_iterator(folder, error))
    {
        const std::string name = item.path().filename().string();
        auto endsWith = [&name](const std::string& end) {
            return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
        };
        const fs::file_status status = item.symlink_status(error);
        // A link with a work folder's name is not a directory to symlink_status and is left alone.
        const bool work = fs::is_directory(status) && (endsWith(extracted) || endsWith(download)) && !isNamed(item.path());
        if (work || name.rfind(placing, 0) == 0)
            doomed.push_back(item.path());
    }
    for (const fs::path& path : doomed)
    {
        SLogFile::Get()->LogDate(SString(u"Update: work a run left unfinished is deleted: ") + SUpdatePaths::Utf8ToText(path.filename().string()));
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
        // For ".a.twpart12" the mark is found at 2 and the name is "a". ".twpart12" has it at 0
        // and "..twpart" at 1, which leaves no name, so both are passed over.
        if (name.size() > 1 && name.front() == '.' && at != std::string::npos && at > 1)
            written.push_back(name.substr(1, at - 1));
    }
    // Several temporaries of one file give the same name; unique drops only neighbours, hence the
    // sort before it.
    std::sort(written.begin(), written.end());
    written.erase(std::unique(written.begin(), written.end()), written.end());
    for (const std::string& name : written)
        if (const int removed = SReplacementFile::RemoveStaleTemporaries(SFileSpec::FromNativePath((folder / name).string()),
                                                                         SReplacementFile::eNaming::eHidden);
            removed > 0)
            SLogFile::Get()->LogDate(SString(u"Update: the temporary files a write left unfinished are deleted: ") + SUpdatePaths::Utf8ToText(name));
}

// Searches level by level, so the match nearest the application folder wins over a deeper one. The
// name is compared without regard to case, and an invalid spec comes back when nothing fits.
SFileSpec SUpdateFileRules::FindInApplicationFolder(const SString& name) const
{
    const SFileSpec root = m_Mgr.GetStandardFolder(eApplicationFolder);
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
            // The system lists a folder in no set order; sorting makes the choice between equal
            // matches the same each time.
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

// Gives 64 lower-case hex digits, or an empty text when the file cannot be opened or read.
// CheckSource compares it only with a digest that is not empty, so a failed read counts as a
// difference.
SString SUpdateFileRules::Sha256OfFile(const SFileSpec& file)
{
    std::ifstream in(SUpdatePaths::Native(file), std::ios::binary);
    if (!in)
        return SString();
    CryptoPP::SHA256 hash;
    std::vector<char> buffer(1 << 16);
    while (in)
    {
        // The last read usually comes up short and ends the loop, but gcount still tells how many
        // bytes it got, and these must be hashed too.
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (const std::streamsize read = in.gcount(); read > 0)
            hash.Update(reinterpret_cast<const CryptoPP::byte*>(buffer.data()), static_cast<size_t>(read));
    }
    // The end of the file is the normal way out of the loop; bad marks a real read error, where
    // the digest would cover a part of the file.
    if (in.bad())
        return SString();
    std::vector<CryptoPP::byte> digest(CryptoPP::SHA256::DIGESTSIZE);
    hash.Final(digest.data());
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    for (const CryptoPP::byte b : digest)
    {
        // The high half of the byte goes first: 0xA3 gives "a3".
        text += kHex[b >> 4];
        text += kHex[b & 0x0F];
    }
    return FileText::FromUTF8(text);
}

bool SUpdateFileRules::CheckSource(const SUpdateInfo& entry, const SFileSpec& source, SString& reason)
{
    const SString size = entry.GetSourceSize();
    const SString digest = entry.GetSourceDigest();
    // A list that gives neither size nor digest leaves nothing to compare, and the entry passes.
    if (size.IsEmpty() && digest.IsEmpty())
        return true;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(SUpdatePaths::Native(source), error)))
    {
        reason = SString(u"its file is missing or not a plain file");
        return false;
    }
    if (!size.IsEmpty())
    {
        const std::string text = FileText::ToUTF8(size);
        // At most 19 digits keep the number below the limit of 64 bits, about 1.8e19, so stoull
        // cannot overflow. Its call below comes after this test in the || chain, so a text such as
        // "12x" never reaches it.
        const bool digits = !text.empty() && text.size() <= 19 &&
                            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        const uintmax_t actual = fs::file_size(SUpdatePaths::Native(source), error);
        if (!digits || error || actual != std::stoull(text))
        {
            reason = SString(u"its file's size differs from the list's");
            return false;
        }
    }
    // The letters' case is ignored, as a list may write its digest in capitals while Sha256OfFile
    // uses small ones.
    if (!digest.IsEmpty() && Sha256OfFile(source).CompareIgnoreCase(digest) != 0)
    {
        reason = SString(u"its file's digest differs from the list's");
        return false;
    }
    return true;
}

// True means that the file is gone, so one that was not there counts as deleted. Outside the
// updater's folders the file is kept and the refusal reported.
bool SUpdateFileRules::DeleteOwnFile(const SFileSpec& file) const
{
    if (!file.IsValid() || !file.Exists())
        return true;
    const SFileSpec common = m_Mgr.GetStandardFolder(eCommonFolder);
    // Only files directly in the common folder qualify, where ProcessUpdate puts its downloads:
    // "/c/a.zip" does, "/c/sub/a.zip" does not.
    const bool inCommon = common.IsValid() && SUpdatePaths::Native(file).parent_path() == SUpdatePaths::Native(common);
    if (!IsInOwnFolders(file) && !inCommon)
    {
        m_Mgr.Refuse(nullptr, SString(u"a file outside the updater's folders is kept: ") + file.GetPath());
        return false;
    }
    std::error_code error;
    return fs::remove(SUpdatePaths::Native(file), error) && !error;
}
