/*
 * Lists, counts, creates and deletes folders on the POSIX file system, and filters lists of
 * references by extension. The listings and counts of SFolder go through ListInto, which hands a
 * ListingRequest to the recursive List. The lookups by index or name in SFolderBase call the
 * virtual listings and search the result, so an index holds only while the folder stays unchanged.
 * The recursive delete resolves its root once; DeleteTree then checks each folder against that
 * root and draws on one budget shared by reference.
 */
#include "foundation/files/SFolder.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "foundation/files/FileURL.h"
#include "foundation/files/SFileErrors.h"
#include "foundation/files/SFileOps.h"
#include "platform/files/MountTable.h"

namespace
{
enum class Kind
{
    Entries,
    Folders,
    Files
};

struct ListingRequest
{
    Kind kind;
    bool recursive;
    bool includeHidden;
};

// The names in a folder, sorted so that listings come in a stable order.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    // A folder that cannot be opened gives no names, just like an empty one.
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir.get()))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Appends the matching entries; symbolic links are never followed, so a link to a folder is
// listed as a file and a recursive listing stays inside the tree.
void List(const std::string& folder, const ListingRequest& request, std::vector<SFileSpec>& out)
{
    // The root already ends in a slash: "/" and "tmp" give "/tmp", "/Music" and "Lib" give
    // "/Music/Lib".
    const std::string prefix = folder == "/" ? folder : folder + "/";
    for (const std::string& name : NamesIn(folder))
    {
        const std::string path = prefix + name;
        struct stat st {};
        // An entry removed since the names were read is skipped, and the listing goes on.
        if (lstat(path.c_str(), &st) != 0)
            continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        // For Folders this asks whether isFolder is true, for Files whether it is false, so links,
        // sockets and devices pass as files.
        const bool wanted = request.kind == Kind::Entries || (request.kind == Kind::Folders) == isFolder;
        if (wanted && (request.includeHidden || name[0] != '.'))
            out.push_back(SFileSpec::FromNativePath(path, isFolder));
        // Does not depend on wanted: a recursive listing of files must pass through folders it
        // does not list. A folder comes before its contents.
        if (isFolder && request.recursive)
            List(path, request, out);
    }
}

unsigned long ListInto(const SFileSpec& folder, const ListingRequest& request, std::vector<SFileSpec>& list)
{
    if (folder.IsValid() && folder.IsLocal())
        List(folder.GetNativePath(), request, list);
    return static_cast<unsigned long>(list.size());
}

unsigned long CountOf(const SFileSpec& folder, const ListingRequest& request)
{
    // Starts empty, so the size that ListInto returns is the number of matches alone.
    std::vector<SFileSpec> list;
    return ListInto(folder, request, list);
}

// Calls the listing through a member pointer, which still dispatches virtually, so the base class
// lookups use the derived class's listing. The item is left untouched when the index is out of
// range.
bool ItemAt(SFolderBase& folder, SFileSpec& item, unsigned long index,
            unsigned long (SFolderBase::*listing)(std::vector<SFileSpec>&, bool))
{
    std::vector<SFileSpec> list;
    (folder.*listing)(list, false);
    if (index >= list.size())
        return false;
    item = list[index];
    return true;
}

// The absolute path with links and dots resolved; empty when realpath fails, for example because
// the path does not exist.
std::string ResolvedPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// Compares whole components: for the root /a/b, /a/b/c is inside and /a/bc is not. An empty path
// from a failed ResolvedPath is not inside a non-empty root.
bool IsInside(const std::string& path, const std::string& root)
{
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            (root == "/" || path[root.size()] == '/'));
}

// Creates the folder and its missing parents. New folders take the umask's mode but are never
// left writable by others.
bool CreateFolder(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t slash = path.rfind('/');
    // Parents come first: for /a/b/c with only /a present, the calls go back to /a, then make /a/b
    // and /a/b/c. The recursion also ends at a name directly under the root or one without a
    // slash.
    if (slash != std::string::npos && slash > 0 && !CreateFolder(path.substr(0, slash)))
        return false;
    // Something else may have made the folder since the stat above; that counts as success as long
    // as it is a folder.
    if (mkdir(path.c_str(), 0777) != 0)
        return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (stat(path.c_str(), &st) != 0)
        return false;
    // Clears only the write bit for others and keeps the rest: 0777 becomes 0775.
    if ((st.st_mode & S_IWOTH) != 0)
        return chmod(path.c_str(), st.st_mode & 07777 & ~S_IWOTH) == 0;
    return true;
}

int DeleteTree(const SFileSpec& folder, long& budget, bool deleteFolder, const std::string& root)
{
    if (folder.IsFile() || !folder.Exists())
        return SFileError::kBadParam;
    // Every folder entered must still lie inside the folder asked to clear: a sub-folder that was
    // swapped for a link to somewhere else is refused.
    if (!IsInside(ResolvedPath(folder.GetNativePath()), root))
        return SFileError::kBadParam;

    SFolder view(folder);
    std::vector<SFileSpec> folders;
    view.GetFolders(folders, false);
    // The count is charged before anything is entered: a budget of 10 with 4 sub-folders drops to
    // 6 and they are entered, while 10 sub-folders bring it to 0 and none is. What the sub-folders
    // use up is gone when the files below are counted.
    budget -= static_cast<long>(folders.size());
    if (budget > 0)
        for (const SFileSpec& sub : folders)
            DeleteTree(sub, budget, true, root);

    int result = SFileError::kNoErr;
    std::vector<SFileSpec> files;
    // Takes hidden files too, since any left behind would keep the folder from becoming empty.
    view.GetAllFiles(files, false);
    budget -= static_cast<long>(files.size());
    if (budget > 0)
        result = SFileOps(files).Delete();
    else
        result = static_cast<int>(files.size());

    if (deleteFolder)
        result = SFileOps(std::vector<SFileSpec>{folder}).DeleteIncludeDirectories();
    return result;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// SFolderBase

unsigned long SFolderBase::GetAllFiles(std::vector<SFileSpec>& list, bool recursive)
{
    // The base class has no way to ask for hidden names; SFolder overrides this to include them.
    return GetFiles(list, recursive);
}

bool SFolderBase::GetEntry(SFileSpec& entry, unsigned long index)
{
    return ItemAt(*this, entry, index, &SFolderBase::GetEntries);
}

bool SFolderBase::GetFile(SFileSpec& file, unsigned long index)
{
    return ItemAt(*this, file, index, &SFolderBase::GetFiles);
}

bool SFolderBase::GetFolder(SFileSpec& folder, unsigned long index)
{
    return ItemAt(*this, folder, index, &SFolderBase::GetFolders);
}

bool SFolderBase::Contains(SFileSpec& entry, bool recursive)
{
    std::vector<SFileSpec> list;
    GetEntries(list, recursive);
    return std::find(list.begin(), list.end(), entry) != list.end();
}

SFileSpec SFolderBase::Contains(const SString& name, bool recursive)
{
    SString wanted = name;
    wanted.MakeUpper();
    // Only what GetFiles lists is searched, so a folder or a hidden file of that name is not
    // found.
    std::vector<SFileSpec> list;
    GetFiles(list, recursive);
    for (const SFileSpec& file : list)
    {
        SString fileName = file.GetFileName();
        fileName.MakeUpper();
        if (fileName == wanted)
            return file;
    }
    return SFileSpec();
}

int SFolderBase::DeleteAllRecursive(const SFileSpec& folder, long& budget, bool deleteFolder, juce::Component*)
{
    if (folder.IsFile() || !folder.Exists())
        return SFileError::kBadParam;
    // Resolved before anything is deleted, so every level is measured against the same place, even
    // when the folder is reached through a link.
    const std::string root = ResolvedPath(folder.GetNativePath());
    if (root.empty())
        return SFileError::kBadParam;
    return DeleteTree(folder, budget, deleteFolder, root);
}

// ---------------------------------------------------------------------------------------------
// SFolder

unsigned long SFolder::CountEntries(bool recursive)
{
    return CountOf(m_folder, {Kind::Entries, recursive, false});
}

unsigned long SFolder::CountFolders(bool recursive)
{
    return CountOf(m_folder, {Kind::Folders, recursive, false});
}

unsigned long SFolder::CountFiles(bool recursive)
{
    return CountOf(m_folder, {Kind::Files, recursive, false});
}

unsigned long SFolder::GetEntries(std::vector<SFileSpec>& list, bool recursive)
{
    return ListInto(m_folder, {Kind::Entries, recursive, false}, list);
}

unsigned long SFolder::GetFiles(std::vector<SFileSpec>& list, bool recursive)
{
    return ListInto(m_folder, {Kind::Files, recursive, false}, list);
}

unsigned long SFolder::GetAllFiles(std::vector<SFileSpec>& list, bool recursive)
{
    return ListInto(m_folder, {Kind::Files, recursive, true}, list);
}

unsigned long SFolder::GetFolders(std::vector<SFileSpec>& list, bool recursive)
{
    return ListInto(m_folder, {Kind::Folders, recursive, false}, list);
}

bool SFolder::CreatePathToFolder()
{
    if (!m_folder.IsValid() || !m_folder.IsLocal())
        return false;
    const std::string path = m_folder.GetNativePath();
    // Nothing is created inside a volume that is not mounted: its folder must be there.
    const std::string volume = platform::VolumeFolderOfPath(path);
    struct stat st {};
    // An empty volume path skips this test.
    if (!volume.empty() && stat(volume.c_str(), &st) != 0)
        return false;
    return CreateFolder(path);
}

// ---------------------------------------------------------------------------------------------
// SFileSpecExtensionFilter

void SFileSpecExtensionFilter::Filter(std::vector<SFileSpec>& list)
{
    Filter(m_extensions, list);
}

void SFileSpecExtensionFilter::Filter(const std::vector<SString>& extensions, std::vector<SFileSpec>& list)
{
    // Upper-cased in a copy, so the caller's extensions keep their case.
    std::vector<SString> wanted = extensions;
    for (SString& ext : wanted)
        ext.MakeUpper();
    std::erase_if(list, [&wanted](const SFileSpec& file) {
        SString ext = file.GetFileNameExtension();
        // A reference without an extension is dropped even if the wanted list holds an empty
        // string.
        if (ext.IsEmpty())
            return true;
        ext.MakeUpper();
        return std::find(wanted.begin(), wanted.end(), ext) == wanted.end();
    });
}
