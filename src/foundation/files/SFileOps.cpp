/*
 * Copies, moves and deletes the objects of a list on Linux and reports each outcome as an
 * SFileError number. Set fills the list; the copying methods go through CopyInto, which builds the
 * copy with CopyTo under a temporary name and renames it into place, while moves are plain renames
 * in MoveTo. SmartMove chooses between a rename and a copy followed by a delete, depending on the
 * volumes. Deleting goes through DeleteObject, which refuses files that are locked elsewhere and
 * is retried for a while. Copying and moving stop at the first failure and keep what was done
 * before it, whereas the delete methods try the whole list and return the first error.
 */
#include "foundation/files/SFileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>

#include "foundation/text/FileText.h"
#include "foundation/files/SFileDescriptors.h"
#include "foundation/files/SFileErrors.h"
#include "foundation/files/SFolder.h"

namespace
{
// The root already ends with "/", so "/" and "a" give "/a" and not "//a".
std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? folder + name : folder + "/" + name;
}

// "/a/b" gives "b". Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole text
// is the name.
std::string NameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// Expects an absolute path: "/a/b" gives "/a", and "/a" gives "/" instead of an empty text.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// True when another holder keeps the file open with an exclusive lock. The probe's descriptor
// is closed so that no record lock of the process on the file is lost.
bool IsBusy(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOFOLLOW makes it fail on a symbolic
    // link. A file that cannot be opened counts as not busy, so the caller goes on and gets the
    // real error from its own call.
    const int fd = SFileDescriptors::Open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool busy = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    // The lock has to be dropped by hand: Close may park the descriptor instead of closing it, and
    // a parked descriptor would go on holding the exclusive lock.
    if (!busy)
        flock(fd, LOCK_UN);
    SFileDescriptors::Close(fd);
    return busy;
}

// Deletes one object without following links: a file or link, or an empty folder.
int DeleteObject(const std::string& path)
{
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return SFileError::kNotFound;
    if (S_ISDIR(st.st_mode))
    {
        if (rmdir(path.c_str()) == 0)
            return SFileError::kNoErr;
        // POSIX lets rmdir report a folder with contents as EEXIST or ENOTEMPTY. FromErrno would
        // turn the first into kDuplicateName, so it is mapped to kBusy here, as ENOTEMPTY is
        // there.
        return errno == EEXIST ? SFileError::kBusy : SFileError::FromErrno(errno);
    }
    if (IsBusy(path))
        return SFileError::kBusy;
    return unlink(path.c_str()) == 0 ? SFileError::kNoErr : SFileError::FromErrno(errno);
}

// Because of lstat a link to a folder is not a folder here, which matches DeleteObject, where such
// a link is unlinked.
bool IsFolderPath(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A name for a copy in progress: hidden, so that listings pass it by, and unique.
std::string TemporaryName()
{
    // The process id separates processes and the atomic counter separates threads and calls, as in
    // ".twcopy-4711-0". A leftover with the same name is still possible once a process id is used
    // again, hence the retries in CopyInto.
    static std::atomic<unsigned> counter{0};
    return ".twcopy-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

// Removes a tree this code made itself (a copy that failed half-way), never following links.
void RemoveOwnTree(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
    {
        // The handle lives just for this if statement, so the folder is closed again before rmdir.
        // Errors are ignored: this is cleanup after a failure that the caller already reports.
        if (std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir); dir)
            while (const dirent* entry = readdir(dir.get()))
            {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    RemoveOwnTree(Join(path, name));
            }
        rmdir(path.c_str());
    }
    else
        unlink(path.c_str());
}

using CopyProgress = SFileOps::CopyProgress;

// Copies one object to a path that does not exist yet, telling the hook (when there is one)
// of each file's bytes as they are written.
int CopyTo(const std::string& source, const std::string& target, const CopyProgress* progress)
{
    struct stat st {};
    if (lstat(source.c_str(), &st) != 0)
        return SFileError::FromErrno(errno);
    // Keeps the permission and special bits but takes write access away from others: 0666 becomes
    // 0664.
    const mode_t mode = st.st_mode & 07777 & ~S_IWOTH;

    if (S_ISLNK(st.st_mode))
    {
        // Some file systems report size 0 for a link, so 4096 bytes stand in for it. readlink
        // writes no terminator and returns the length, to which the text is then cut. The link
        // itself is copied, not what it points to.
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t length = readlink(source.c_str(), link.data(), link.size());
        if (length < 0)
            return SFileError::FromErrno(errno);
        link.resize(static_cast<size_t>(length));
        return symlink(link.c_str(), target.c_str()) == 0 ? SFileError::kNoErr : SFileError::FromErrno(errno);
    }

    if (S_ISDIR(st.st_mode))
    {
        // The owner gets full access while the folder is being filled; otherwise the copy of a
        // read-only folder could not take its own entries. The chmod after the loop sets the final
        // mode.
        if (mkdir(target.c_str(), mode | S_IRWXU) != 0)
            return SFileError::FromErrno(errno);
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(source.c_str()), closedir);
        if (!dir)
            return SFileError::FromErrno(errno);
        while (const dirent* entry = readdir(dir.get()))
        {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            if (const int err = CopyTo(Join(source, name), Join(target, name), progress); err != 0)
                return err;
        }
        return chmod(target.c_str(), mode) == 0 ? SFileError::kNoErr : SFileError::FromErrno(errno);
    }

    if (!S_ISREG(st.st_mode))
        return SFileError::kBadParam;

    // The source may be a database another connection of the process holds locked: its
    // descriptor is closed in a way that keeps those locks.
    const int in = SFileDescriptors::Open(source, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (in < 0)
        return SFileError::FromErrno(errno);
    // O_EXCL makes an existing target fail with EEXIST, which becomes kDuplicateName and lets
    // CopyInto try another temporary name.
    const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode | S_IRUSR | S_IWUSR);
    if (out < 0)
    {
        const int err = SFileError::FromErrno(errno);
        SFileDescriptors::Close(in);
        return err;
    }
    int result = SFileError::kNoErr;
    const auto total = static_cast<std::uint64_t>(st.st_size > 0 ? st.st_size : 0);
    std::uint64_t copied = 0;
    // The call with 0 bytes comes before any reading, so the hook can cancel before data is copied
    // and is told of empty files too.
    if (progress != nullptr && !(*progress)(0, total))
        result = SFileError::kUserCanceled;
    char buffer[1 << 16];
    while (result == SFileError::kNoErr)
    {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            result = SFileError::FromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        // write may take fewer bytes than asked, so the rest of the block is offered again until
        // all n bytes are out.
        for (ssize_t done = 0; done < n;)
        {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
            {
                // A write that takes nothing without an error is treated as a full disk; otherwise
                // this loop would not end.
                result = SFileError::FromErrno(w < 0 ? errno : ENOSPC);
                break;
            }
            done += w;
        }
        if (result != SFileError::kNoErr)
            break;
        copied += static_cast<std::uint64_t>(n);
        // With full reads, a file of 150000 bytes is reported at 0, 65536, 131072 and 150000. A
        // refusal at the last step still cancels, although all bytes are written.
        if (progress != nullptr && !(*progress)(copied, total))
            result = SFileError::kUserCanceled;
    }
    if (result == SFileError::kNoErr)
    {
        // The times are set after the last write, since writing would change the modification time
        // again. A failure to set them is not reported.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        // Removes the owner bits added at open, and restores bits that the umask took away there.
        if (fchmod(out, mode) != 0)
            result = SFileError::FromErrno(errno);
    }
    // Some file systems report a delayed write error at close, so it counts as a failed copy
    // unless an earlier error is already recorded.
    if (close(out) != 0 && result == SFileError::kNoErr)
        result = SFileError::FromErrno(errno);
    SFileDescriptors::Close(in);
    return result;
}

// Copies an object into a folder under a name. The copy is made under a temporary name and
// renamed into place when complete; replaceFile lets it take the place of a file of that name.
int CopyInto(const std::string& source, const std::string& folder, const std::string& name, bool replaceFile,
             const CopyProgress* progress)
{
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return SFileError::kNotFound;
    const std::string target = Join(folder, name);
    struct stat existing {};
    // Checked before the copy so that a long one is not made in vain. A folder is not replaced
    // even with replaceFile; a link of that name counts as a file and is itself replaced.
    if (lstat(target.c_str(), &existing) == 0 && (!replaceFile || S_ISDIR(existing.st_mode)))
        return SFileError::kDuplicateName;

    std::string temporary;
    // Starting with kDuplicateName gets the loop into its first round; after that it means that
    // the temporary name was taken.
    int err = SFileError::kDuplicateName;
    for (int attempt = 0; attempt < 100 && err == SFileError::kDuplicateName; ++attempt)
    {
        // The temporary lies in the destination folder itself, so the final rename stays on one
        // file system and puts the finished copy in place in one step.
        temporary = Join(folder, TemporaryName());
        err = CopyTo(source, temporary, progress);
    }
    if (err != SFileError::kNoErr)
    {
        // A taken name belongs to another object and must not be removed; after other failures the
        // partial copy is cleared away.
        if (err != SFileError::kDuplicateName)
            RemoveOwnTree(temporary);
        return err;
    }
    // RENAME_NOREPLACE lets the kernel refuse a target that appeared during the copy, which the
    // check further up could not see.
    int renamed = replaceFile ? rename(temporary.c_str(), target.c_str())
                              : renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    // Either the file system does not know the flag (EINVAL) or the kernel lacks the call
    // (ENOSYS). The fallback looks first and then renames; the comma expression sets EEXIST so
    // that a taken name ends as kDuplicateName here too.
    if (renamed != 0 && !replaceFile && (errno == EINVAL || errno == ENOSYS))
    {
        struct stat again {};
        renamed = lstat(target.c_str(), &again) == 0 ? (errno = EEXIST, -1) : rename(temporary.c_str(), target.c_str());
    }
    if (renamed != 0)
    {
        err = SFileError::FromErrno(errno);
        RemoveOwnTree(temporary);
        return err;
    }
    return SFileError::kNoErr;
}

// Moves an object to a path on the same volume; replaceFile lets it take the place of a file.
int MoveTo(const std::string& source, const std::string& target, bool replaceFile)
{
    // Needed for the case without replacement, where renaming an object to its own path would fail
    // because the name exists.
    if (source == target)
        return SFileError::kNoErr;
    int moved = replaceFile ? rename(source.c_str(), target.c_str())
                            : renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && !replaceFile && (errno == EINVAL || errno == ENOSYS))
    {
        struct stat existing {};
        moved = lstat(target.c_str(), &existing) == 0 ? (errno = EEXIST, -1) : rename(source.c_str(), target.c_str());
    }
    return moved == 0 ? SFileError::kNoErr : SFileError::FromErrno(errno);
}

// The device number as text, or "" when the path is empty or cannot be examined. It follows links,
// so a link counts for the volume of its target.
std::string VolumeID(const SFileSpec& item)
{
    struct stat st {};
    const std::string path = item.GetNativePath();
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return {};
    return std::to_string(static_cast<unsigned long long>(st.st_dev));
}

bool OnReadOnlyMedia(const SFileSpec& item)
{
    struct statvfs vfs {};
    const std::string path = item.GetNativePath();
    return !path.empty() && statvfs(path.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// SFileOpsBase

int SFileOpsBase::Set(const SFileSpec& item)
{
    // The new list replaces the old one. A single file is listed itself, while for anything else
    // the list is filled from the folder's contents and does not hold the folder.
    m_list.clear();
    if (item.IsFile())
        m_list.push_back(item);
    else
        SFolder(item).GetFiles(m_list, false);
    return SFileError::kNoErr;
}

int SFileOpsBase::Set(const std::vector<SFileSpec>& list)
{
    m_list = list;
    return SFileError::kNoErr;
}

int SFileOpsBase::SmartMove(const SFileSpec& destination, const SString& name, juce::Component* window)
{
    if (m_list.empty())
        return SFileError::kBadParam;
    const SFileSpec folder = destination.GetSpecNoFileName();
    // The first item decides for the whole list, so the items are expected to share a volume. In
    // SFileOps::Move an item from another one ends as kDifferentVolume.
    if (VolumeID(folder) == VolumeID(m_list.front()))
        return Move(folder, name, window);
    // Nothing is deleted unless the whole copy succeeded.
    if (const int err = Copy(destination, name, window); err != SFileError::kNoErr)
        return err;
    // The sources are gone only when they could be deleted; on a disc they stay, as they must.
    const int deleted = Delete(window);
    if (deleted != SFileError::kNoErr && (deleted == SFileError::kWriteProtected || OnReadOnlyMedia(m_list.front())))
        return SFileError::kNoErr;
    return deleted;
}

// ---------------------------------------------------------------------------------------------
// SFileOps

SFileOps::SFileOps(const SFileSpec& item)
{
    // An invalid item leaves the list empty; the copies with a new name then return kNoErr and
    // SmartMove returns kBadParam.
    if (item.IsValid())
        Set(item);
}

int SFileOps::Copy(const SFileSpec& destination, const SString&, juce::Component*)
{
    return CopyNoUI(destination);
}

int SFileOps::CopyNoUI(const SFileSpec& destination)
{
    // A destination that is no folder stands for the folder it lies in; its file name is not used,
    // and each item keeps its own.
    const SFileSpec folder = destination.IsFolder() ? destination : destination.GetSpecNoFileName();
    if (!folder.Exists() || !folder.IsFolder())
        return SFileError::kMissingDestination;
    const std::string folderPath = folder.GetNativePath();
    for (const SFileSpec& item : m_list)
    {
        const std::string path = item.GetNativePath();
        struct stat st {};
        if (path.empty() || lstat(path.c_str(), &st) != 0)
            return SFileError::kNotFound;
        const std::string name = NameOf(path);
        // Hidden files named in the list are skipped without an error. Hidden folders are copied,
        // and so are hidden files inside a copied folder, since CopyTo does not filter names.
        if (!S_ISDIR(st.st_mode) && !name.empty() && name[0] == '.')
            continue;
        // A file of the same name is replaced only once the copy is complete.
        if (const int err = CopyInto(path, folderPath, name, !S_ISDIR(st.st_mode), Hook());
            err != SFileError::kNoErr)
            return err;
    }
    return SFileError::kNoErr;
}

int SFileOps::CopyRenameNoUI(const SFileSpec& destination)
{
    if (m_list.empty())
        return SFileError::kNoErr;
    // The spec is asked whether it has a file name, but the name itself is cut from the native
    // path.
    const std::string name = destination.GetFileName().IsEmpty() ? std::string() : NameOf(destination.GetNativePath());
    if (name.empty())
        return SFileError::kMissingDestination;
    const std::string source = m_list.front().GetNativePath();
    struct stat st {};
    if (source.empty() || lstat(source.c_str(), &st) != 0)
        return SFileError::kNotFound;
    // Just the first item of the list is copied, and an existing object of that name gives
    // kDuplicateName.
    return CopyInto(source, destination.GetSpecNoFileName().GetNativePath(), name, false, Hook());
}

int SFileOps::DuplicateInPlace(const SString& newName)
{
    if (m_list.empty())
        return SFileError::kNoErr;
    const std::string name = FileText::ToUTF8(newName);
    if (name.empty())
        return SFileError::kMissingDestination;
    // The name must stay a single component, or the copy would land outside the source's folder.
    if (name == "." || name == ".." || name.find('/') != std::string::npos)
        return SFileError::kBadName;
    const std::string source = m_list.front().GetNativePath();
    struct stat st {};
    if (source.empty() || lstat(source.c_str(), &st) != 0)
        return SFileError::kNotFound;
    return CopyInto(source, FolderOf(source), name, false, Hook());
}

int SFileOps::Move(const SFileSpec& destination, const SString&, juce::Component*)
{
    // Files going into an existing folder may replace files there; folders, and items moved to a
    // new name, take the other branch, which does not replace.
    const bool intoFolder = destination.Exists() && destination.IsFolder();
    for (const SFileSpec& item : m_list)
    {
        const std::string path = item.GetNativePath();
        struct stat st {};
        if (path.empty() || lstat(path.c_str(), &st) != 0)
            return SFileError::kNotFound;
        int err;
        if (intoFolder && !S_ISDIR(st.st_mode))
        {
            // A file of the same name in the folder is replaced in one step, so that nothing is
            // lost when the move fails, and moving a file onto itself changes nothing.
            err = MoveTo(path, Join(destination.GetNativePath(), NameOf(path)), true);
        }
        else
        {
            const std::string folder = destination.GetSpecNoFileName().GetNativePath();
            std::string name = destination.GetFileName().IsEmpty() ? std::string() : NameOf(destination.GetNativePath());
            if (name.empty())
                name = NameOf(path); // a folder destination gives no name: the item keeps its own
            err = MoveTo(path, Join(folder, name), false);
        }
        if (err != SFileError::kNoErr)
            return err;
    }
    return SFileError::kNoErr;
}

int SFileOps::DeleteWithPersistence(const SFileSpec& item)
{
    // A folder with contents also reports kBusy, so it goes through all the retries as a locked
    // file does. The calling thread sleeps between attempts, kBusyRetries times at most.
    const std::string path = item.GetNativePath();
    int result = DeleteObject(path);
    for (int attempt = 0; result == SFileError::kBusy && attempt < kBusyRetries; ++attempt)
    {
        usleep(kBusyRetryPauseMicros);
        result = DeleteObject(path);
    }
    return result;
}

int SFileOps::Delete(juce::Component*)
{
    // Every file is attempted; the result is the first failure, so that one file left behind is
    // never hidden by the files deleted after it.
    int result = SFileError::kNoErr;
    // Folders are passed over without counting as a failure; DeleteIncludeDirectories is the
    // method that removes them.
    for (const SFileSpec& item : m_list)
    {
        const std::string path = item.GetNativePath();
        struct stat st {};
        int err;
        if (path.empty() || lstat(path.c_str(), &st) != 0)
            err = SFileError::kNotFound;
        else if (S_ISDIR(st.st_mode))
            continue;
        else
        {
            err = DeleteWithPersistence(item);
            // After the retries a file that is still locked is unlinked anyway: on Linux its
            // holder can go on using the open file, and the result is that of the unlink.
            if (err == SFileError::kBusy)
                err = unlink(path.c_str()) == 0 ? SFileError::kNoErr : SFileError::FromErrno(errno);
        }
        if (result == SFileError::kNoErr)
            result = err;
    }
    return result;
}

int SFileOps::DeleteIncludeDirectories(juce::Component*)
{
    int result = SFileError::kNoErr;
    // Runs backwards so that a folder listed before its contents is empty when its turn comes:
    // "/a", "/a/b", "/a/b/c" is deleted as c, b, a. Folders that still hold something stay and
    // give kBusy.
    for (auto it = m_list.rbegin(); it != m_list.rend(); ++it)
    {
        const std::string path = it->GetNativePath();
        int err = DeleteWithPersistence(*it);
        if (err == SFileError::kBusy && !IsFolderPath(path))
            unlink(path.c_str()); // removed, but reported as busy
        if (result == SFileError::kNoErr)
            result = err;
    }
    return result;
}
